/*
 * Asks for a new picture width and height and whether the font scales too. Prepare stores the old
 * size as the proportion and fills the edits; with the aspect box checked, a change in either edit
 * recomputes the other through SetRounded, and updating_ stops the second edit's change from
 * echoing back. The caller reads NewWidth, NewHeight and ScaleFont after the dialog closes.
 */
#include "app/ResizeForm.h"

#include <cmath>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "model/Settings.h"

namespace {

QSpinBox* SizeEdit(const char* name, QWidget* parent) {
  auto* edit = new QSpinBox(parent);
  edit->setObjectName(QLatin1String(name));
  // Both edits share the picture-side range, which SetRounded clamps into.
  edit->setRange(ranges::PictureSide.min, ranges::PictureSide.max);
  return edit;
}

// A spin edit takes a real value rounded half to even, within its range.
void SetRounded(QSpinBox* edit, double value) {
  // Clamped first, then rounded: 333.5 becomes 334 and 332.5 becomes 332.
  const double clamped = std::fmin(std::fmax(value, edit->minimum()), edit->maximum());
  edit->setValue(int(std::nearbyint(clamped)));
}

}  // namespace

TResizeForm::TResizeForm(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("ResizeForm"));
  setWindowTitle(QStringLiteral("Change size"));
  breitEdit_ = SizeEdit("BreitEdit", this);
  hochEdit_ = SizeEdit("HochEdit", this);
  sverhCheck_ = new QCheckBox(QStringLiteral("Maintain aspect ratio"), this);
  sverhCheck_->setObjectName(QStringLiteral("SverhCheck"));
  sverhCheck_->setChecked(true);
  skalFont_ = new QCheckBox(QStringLiteral("Also resize font"), this);
  skalFont_->setObjectName(QStringLiteral("SkalFont"));
  skalFont_->setChecked(true);

  auto* form = new QFormLayout;
  auto* widthLabel = new QLabel(QStringLiteral("New width:"), this);
  widthLabel->setBuddy(breitEdit_);
  auto* heightLabel = new QLabel(QStringLiteral("New height:"), this);
  heightLabel->setBuddy(hochEdit_);
  form->addRow(widthLabel, breitEdit_);
  form->addRow(heightLabel, hochEdit_);

  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton(QDialogButtonBox::Ok);
  ok->setObjectName(QStringLiteral("OkBtn"));
  ok->setDefault(true);
  QPushButton* cancel = buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
  cancel->setObjectName(QStringLiteral("CancelBtn"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(sverhCheck_);
  layout->addWidget(skalFont_);
  layout->addWidget(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);

  connect(breitEdit_, &QSpinBox::valueChanged, this, &TResizeForm::BreitEditChange);
  connect(hochEdit_, &QSpinBox::valueChanged, this, &TResizeForm::HochEditChange);
  // Both check boxes recompute the height from the width, as the width field does.
  connect(sverhCheck_, &QCheckBox::clicked, this, &TResizeForm::BreitEditChange);
  connect(skalFont_, &QCheckBox::clicked, this, &TResizeForm::BreitEditChange);
}

void TResizeForm::Prepare(int width, int height) {
  // The proportion is stored before the edits change, since setting the width already fires
  // BreitEditChange, which computes width * height / width = height.
  origWidth_ = width;
  origHeight_ = height;
  breitEdit_->setValue(width);
  hochEdit_->setValue(height);
}

int TResizeForm::NewWidth() const { return breitEdit_->value(); }
int TResizeForm::NewHeight() const { return hochEdit_->value(); }
bool TResizeForm::ScaleFont() const { return skalFont_->isChecked(); }

void TResizeForm::showEvent(QShowEvent* event) {
  // Cleared on each show, so a guard left from an earlier showing cannot block the coupling.
  updating_ = false;
  QDialog::showEvent(event);
  breitEdit_->setFocus();
  breitEdit_->selectAll();
}

void TResizeForm::BreitEditChange() {
  if (!sverhCheck_->isChecked() || updating_) return;
  updating_ = true;
  // Old 640 x 480, width 321: 321 * 480 / 640 = 240.75, so the height becomes 241. Setting it
  // fires HochEditChange, which returns at the guard.
  SetRounded(hochEdit_, double(breitEdit_->value()) * origHeight_ / origWidth_);
  updating_ = false;
}

void TResizeForm::HochEditChange() {
  if (!sverhCheck_->isChecked() || updating_) return;
  updating_ = true;
  // origWidth_ and origHeight_ start at 1, so before Prepare the coupling is one to one.
  SetRounded(breitEdit_, double(hochEdit_->value()) * origWidth_ / origHeight_);
  updating_ = false;
}
