/*
 * Builds the main window, whose controls are the one store of the design's settings: ReadDesign
 * collects them into a TDesign, WriteDesign puts one back, and SettingsUpdated renders the design
 * read and shows the result. Control handlers either render at once or restart the single-shot
 * timer1_, so typing and spinning render once after a pause. Where many controls change together,
 * settingsLocked_ makes SettingsUpdated return at once and the timer is stopped before unlocking.
 * Each successful pass records an undo step when the design differs from the last one, and undo
 * writes a stored design back through WriteDesign. The envelope editor, the galleries, the surface
 * frames and the dialogs reach the window through callbacks set up in the constructor.
 */
#include "app/MainForm.h"

#include <cstring>

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageWriter>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUndoStack>
#include <QVBoxLayout>

#include "app/AboutBox.h"
#include "app/ArtResources.h"
#include "app/EnvelopeEditor.h"
#include "app/GalleryBox.h"
#include "app/ImageButton.h"
#include "app/LogoForm.h"
#include "app/PrintForm.h"
#include "app/ResizeForm.h"
#include "app/ResultPage.h"
#include "app/SurfaceFrame.h"
#include "app/UiHelpers.h"
#include "app/Version.h"
#include "app/WorkArea.h"
#include "deform/Presets.h"
#include "designfile/DesignFile.h"
#include "effects/Presets.h"
#include "image/DibImage.h"
#include "model/Names.h"
#include "render/RenderDesign.h"
#include "render/TextEngine.h"
#include "surface/Gallery.h"

namespace {

const char* const kQuitTitle = "Quit";
const char* const kQuitText = "Hereby you quit the program! All data not saved will be lost!";
const char* const kNewTitle = "File|New";
const char* const kNewText = "All not saved data will be lost!";
// Two filter entries separated by ";;", the form Qt's file dialogs take.
const char* const kDesignFilter = "Zintara designs (*.json);;All files (*)";

// A white picture of the given size, or an empty owner when memory is short.
TDibOwner WhitePicture(int width, int height) {
  TDib d;
  newdib(d, width, height, 24, nullptr, 0);
  if (!d.Bits) return {};
  // Every byte set to 255, row padding included, makes each pixel white in all three channels.
  std::memset(d.Bits, 255, d.Info->biSizeImage);
  return TDibOwner(d);
}

QSpinBox* SpinEdit(const char* name, const TIntRange& range, QWidget* parent) {
  auto* edit = new QSpinBox(parent);
  edit->setObjectName(QLatin1String(name));
  edit->setRange(range.min, range.max);
  // The range is set first, so the start value is taken within it.
  edit->setValue(range.start);
  return edit;
}

QCheckBox* CheckBox(const char* name, const QString& caption, bool checked, QWidget* parent) {
  auto* box = new QCheckBox(caption, parent);
  box->setObjectName(QLatin1String(name));
  box->setChecked(checked);
  return box;
}

QRadioButton* Radio(const char* name, const QString& caption, QWidget* parent) {
  auto* radio = new QRadioButton(caption, parent);
  radio->setObjectName(QLatin1String(name));
  return radio;
}

template <typename E>
QComboBox* EnumBox(const char* name, E start, QWidget* parent) {
  auto* box = new QComboBox(parent);
  box->setObjectName(QLatin1String(name));
  box->addItems(EnumCaptions<E>());
  box->setCurrentIndex(EnumIndex(start));
  return box;
}

template <typename E>
E EnumOf(const QComboBox* box) {
  // The value starts as the first entry's, so it is defined before EnumFromIndex looks at the
  // index.
  E value = TEnumNames<E>::entries[0].value;
  EnumFromIndex(box->currentIndex(), value);
  return value;
}

// A label that is the buddy of its control, so screen readers and the
// keyboard find one from the other.
void AddRow(QFormLayout* form, const QString& caption, QWidget* control) {
  auto* label = new QLabel(caption);
  label->setBuddy(control);
  // The accessible name drops the colon and the mnemonic sign, so "&Width:" would become "Width".
  control->setAccessibleName(QString(caption).remove(QLatin1Char(':')).remove(QLatin1Char('&')));
  form->addRow(label, control);
}

// The scroll box a gallery sits in (the gallery's parent is its viewport).
QWidget* ScrollBoxOf(QWidget* gallery) { return gallery->parentWidget()->parentWidget(); }

QWidget* Named(QWidget* w, const char* name) {
  w->setObjectName(QLatin1String(name));
  return w;
}

}  // namespace

// One finished action: the design (and the envelope's handles) before and after it.
class TDesignCommand : public QUndoCommand {
 public:
  // before_ and after_ are whole copies of the state, so a step does not depend on anything that
  // changes later.
  TDesignCommand(TMainForm* form, TMainForm::TUndoState before, TMainForm::TUndoState after)
      : form_(form), before_(std::move(before)), after_(std::move(after)) {}
  // Writes the state from before the action back into the controls; WriteDesign ends in a render
  // pass.
  void undo() override { form_->ApplyUndoState(before_); }
  // QUndoStack::push calls redo at once, and std::exchange returns the old done_, so that first
  // call only sets the flag; later redos write the after state back.
  void redo() override {
    // Pushed after the action has happened: the first redo has nothing to do.
    if (std::exchange(done_, true)) form_->ApplyUndoState(after_);
  }

 private:
  TMainForm* form_;
  TMainForm::TUndoState before_, after_;
  bool done_ = false;
};

TMainForm::TMainForm(TDialogs dialogs, QWidget* parent) : QMainWindow(parent), dialogs_(std::move(dialogs)) {
  setObjectName(QStringLiteral("MainForm"));
  setWindowTitle(ProgramTitle());
  resize(kWidth, kHeight);

  timer1_ = new QTimer(this);
  timer1_->setObjectName(QStringLiteral("Timer1"));
  // Single shot: each restart within kDebounceMs pushes the pass back, so a burst of typing or
  // spinning renders once after it stops.
  timer1_->setSingleShot(true);
  timer1_->setInterval(kDebounceMs);
  connect(timer1_, &QTimer::timeout, this, &TMainForm::Timer1Timer);

  // The undo stack has to exist before MakeTopBar, which connects the Undo and Redo actions to it.
  undoStack_ = new QUndoStack(this);
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(MakeTopBar());
  pageControl3_ = new QTabWidget(central);
  pageControl3_->setObjectName(QStringLiteral("PageControl3"));
  pageControl3_->addTab(MakeCreatePage(), QStringLiteral("Create Zintara"));
  // The page is created without a parent, and addTab makes the tab widget its owner.
  resultPage_ = new TResultPage;
  pageControl3_->addTab(resultPage_, QStringLiteral("Save and print"));
  connect(resultPage_->SaveAsButton(), &QPushButton::clicked, this, &TMainForm::ExportBtnClick);
  connect(resultPage_->CopyButton(), &QPushButton::clicked, this, &TMainForm::Kopieren1Click);
  auto* printButton = new QPushButton(QStringLiteral("Print picture..."));
  printButton->setObjectName(QStringLiteral("PrintButton"));
  printButton->setToolTip(QStringLiteral("Print the picture, or make a PDF page of it"));
  resultPage_->AddButton(printButton);
  connect(printButton, &QPushButton::clicked, this, &TMainForm::PrintBtnClick);
  // The shortcut is limited to the result page and its children, so Ctrl+C elsewhere, as in the
  // text memo, keeps its usual meaning.
  auto* copy = new QShortcut(QKeySequence::Copy, resultPage_, this, &TMainForm::Kopieren1Click);
  copy->setContext(Qt::WidgetWithChildrenShortcut);
  layout->addWidget(pageControl3_, 1);
  layout->addWidget(MakeBottomBar());
  setCentralWidget(central);
  auto* status = new QStatusBar(this);
  status->setObjectName(QStringLiteral("StatusBar1"));
  setStatusBar(status);

  // Start values that concern rendering.
  fontName_ = QStringLiteral("Arial Black");
  // The editor reaches the window only through these hooks: which mode radio is on, whether the
  // Deform page shows, the two ways to render, and checking Move.
  TEnvelopeEditor::THooks hooks;
  hooks.deformPageActive = [this] { return deformPageActive_; };
  hooks.mode = [this] {
    return drawFace_->isChecked()        ? TEnvelopeEditor::TMode::Draw
           : edPointsCheck_->isChecked() ? TEnvelopeEditor::TMode::EditPoints
                                         : TEnvelopeEditor::TMode::Move;
  };
  hooks.render = [this] { SettingsUpdated(); };
  hooks.renderLater = [this] { RestartTimer(); };
  hooks.selectMove = [this] {
    // modeSwitching_ is true while the editor itself checks Move, and the radios' toggled handler
    // passes it on to MoveCheckClick.
    modeSwitching_ = true;
    moveCheck_->setChecked(true);
    modeSwitching_ = false;
  };
  // paintBox1_ already exists here, because MakeCreatePage ran in the addTab call above.
  editor_ = new TEnvelopeEditor(lines_, paintBox1_, std::move(hooks), this);
  // The centre handle goes to the middle of the start area, and the turn handle a quarter of the
  // height above it.
  editor_->SetHandles(QPoint(ranges::kStartWidth / 2, ranges::kStartHeight / 2),
                      QPoint(ranges::kStartWidth / 2, ranges::kStartHeight / 2 - ranges::kStartHeight / 4));
  // Mouse and key events on the work area go straight to the editor, in work-area coordinates.
  paintBox1_->mouseDown = [this](int x, int y) { editor_->MouseDown(x, y); };
  paintBox1_->mouseMove = [this](int x, int y) { editor_->MouseMove(x, y); };
  paintBox1_->mouseUp = [this](int x, int y) { editor_->MouseUp(x, y); };
  paintBox1_->key = [this](int key, Qt::KeyboardModifiers m) { return editor_->Key(key, m); };
  // The work area marks the keyboard's handle or vertex only on the Deform page, and only when one
  // is chosen.
  paintBox1_->focusMark = [this]() -> std::optional<QPoint> {
    if (!deformPageActive_ || editor_->KeyTarget() < 0) return std::nullopt;
    return editor_->KeyTargetPoint();
  };
  // The order matters: the work area gets its size, the default lines are fitted to that size, and
  // a white picture of the same size stands in until the first pass.
  SetWorkAreaSize(ranges::kStartWidth, ranges::kStartHeight);
  SetDefaultLines(lines_, ranges::kStartWidth, ranges::kStartHeight);
  resultDib_ = WhitePicture(ranges::kStartWidth, ranges::kStartHeight);
  SetMemoFont();

  resizeForm_ = new TResizeForm(this);
  // The print dialog lives as long as the window, so its settings stay from
  // one printing to the next; it asks and tells through the window's dialogs.
  TPrintFormHooks printHooks;
  // The print dialog's modal runs and messages go through dialogs_, so the window's dialog hooks
  // serve printing too.
  printHooks.exec = [this](QDialog& d) { return dialogs_.exec(d); };
  printHooks.pdfFileName = [this](QWidget* owner, const QString& suggestion) {
    Q_UNUSED(suggestion);
    return dialogs_.chooseSaveFile(owner, QStringLiteral("Print to PDF file"), QStringLiteral("PDF (*.pdf)"),
                                   nullptr);
  };
  // A message without a title gets the program's title.
  printHooks.showMessage = [this](QWidget* owner, const TMessage& m) {
    dialogs_.tell(owner, m.title.isEmpty() ? ProgramTitle() : m.title, m.text, QMessageBox::Critical);
  };
  printForm_ = new TPrintForm(this, std::move(printHooks));
  // Both frames keep pointers to dialogs_ and textures_; LoadGallery assigns a new set to the same
  // textures_ member, so the pointer still reaches it.
  surfaceFrame1_->SetServices(&dialogs_, &textures_);
  surfaceFrame2_->SetServices(&dialogs_, &textures_);
  // Handlers are connected only now, after every control has its start value, so building the
  // pages starts no pass.
  ConnectHandlers();
  // Sets the frame controls for the start style, as RahmenPaintMouseDown and WriteDesign do later.
  UpdateControlStates();
}

TMainForm::~TMainForm() = default;

// ---- building -----------------------------------------------------------------

QWidget* TMainForm::MakeTopBar() {
  // A tool bar, so a narrow window folds the buttons it has no room for.
  auto* bar = new QToolBar;
  bar->setObjectName(QStringLiteral("Panel25"));
  bar->setMovable(false);
  // The buttons take the focus only by Tab, so clicking one leaves the focus where the user was
  // working.
  auto button = [&](const char* name, const QString& caption, const QString& hint, auto handler) {
    auto* b = new QToolButton(bar);
    b->setObjectName(QLatin1String(name));
    b->setText(caption);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::TabFocus);
    connect(b, &QToolButton::clicked, this, handler);
    bar->addWidget(b);
    return b;
  };
  button("SpeedButton1", QStringLiteral("&New"), QStringLiteral("Create new Zintara"),
         &TMainForm::NewBtnClick);
  // Ctrl+N as well as the button's Alt+N: the question comes first either way.
  auto* newAction = new QAction(this);
  newAction->setShortcut(QKeySequence::New);
  connect(newAction, &QAction::triggered, this, &TMainForm::NewBtnClick);
  addAction(newAction);
  button("OpenBtn", QStringLiteral("&Resize picture..."), QStringLiteral("Change picture size..."),
         &TMainForm::ResizeBtnClick);
  // Design files: actions of the window, so their shortcuts work wherever the focus is.
  auto action = [&](const char* name, const QString& caption, const QString& hint, QKeySequence key,
                    auto handler) {
    auto* a = new QAction(caption, this);
    a->setObjectName(QLatin1String(name));
    a->setShortcut(key);
    a->setIconText(caption);  // the button shows the caption as written, mnemonic included
    a->setToolTip(hint);
    connect(a, &QAction::triggered, this, handler);
    addAction(a);
    auto* b = new QToolButton(bar);
    b->setObjectName(QLatin1String(name) + QStringLiteral("Btn"));
    // With a default action, the button shows the action's text and hint and follows its enabled
    // state, so Undo and Redo grey out on the bar as well.
    b->setDefaultAction(a);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::TabFocus);
    bar->addWidget(b);
  };
  action("OpenDesign", QStringLiteral("&Open design..."), QStringLiteral("Open a design file (Ctrl+O)"),
         QKeySequence::Open, &TMainForm::OpenDesignClick);
  action("SaveDesign", QStringLiteral("&Save design..."),
         QStringLiteral("Save the design to a file (Ctrl+S)"), QKeySequence::Save,
         &TMainForm::SaveDesignClick);
  action("SavePicture", QStringLiteral("Save &picture as..."),
         QStringLiteral("Save the picture to a file (Ctrl+Shift+S)"),
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), &TMainForm::ExportBtnClick);
  action("UndoAction", QStringLiteral("&Undo"), QStringLiteral("Undo the last change (Ctrl+Z)"),
         QKeySequence::Undo, &TMainForm::Undo);
  action("RedoAction", QStringLiteral("Re&do"), QStringLiteral("Redo the change undone last (Ctrl+Shift+Z)"),
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), &TMainForm::Redo);
  // Both actions start disabled and then follow the stack's canUndo and canRedo; findChild finds
  // them by the object names action() gave them.
  for (const char* name : {"UndoAction", "RedoAction"})
    findChild<QAction*>(QLatin1String(name))->setEnabled(false);
  connect(undoStack_, &QUndoStack::canUndoChanged, findChild<QAction*>(QStringLiteral("UndoAction")),
          &QAction::setEnabled);
  connect(undoStack_, &QUndoStack::canRedoChanged, findChild<QAction*>(QStringLiteral("RedoAction")),
          &QAction::setEnabled);
  return bar;
}

QWidget* TMainForm::MakeCreatePage() {
  auto* page = Named(new QWidget, "TabSheet1");
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(4, 4, 4, 4);
  auto* header =
      Named(new QLabel(QStringLiteral("Create Zintara - enter text - choose your effects")), "Panel6");
  QFont bold = header->font();
  bold.setBold(true);
  header->setFont(bold);
  layout->addWidget(header);

  scrollContent_ = new QWidget;
  // The work area sits inside scrollContent_, which the scroll box scrolls, and ResizePaintBox
  // positions it there.
  paintBox1_ = new TWorkArea(scrollContent_);
  paintBox1_->setObjectName(QStringLiteral("PaintBox1"));
  paintBox1_->setAccessibleName(QStringLiteral("Work area"));
  // Gathers what the work area needs to paint: the current result picture, the envelope lines,
  // both handles and the Deform page's mode; it is read at paint time, after the constructor has
  // made editor_.
  paintBox1_->state = [this] {
    TWorkAreaState s;
    s.result = resultDib_.get();
    s.lines = &lines_;
    s.centerHandle = editor_->CenterHandle();
    s.turnHandle = editor_->TurnHandle();
    s.deformPageActive = deformPageActive_;
    // drawFace_ and edPointsCheck_ are created later, in MakeDeformSheet, hence the null checks.
    s.drawMode = drawFace_ && drawFace_->isChecked();
    s.editPoints = edPointsCheck_ && edPointsCheck_->isChecked();
    return s;
  };
  paintBox1_->painted = [this] { PaintBox1Painted(); };
  scrollBox1_ = ScrollBox(scrollContent_, QStringLiteral("ScrollBox1"), page);
  // The window filters the viewport's resizes so it can centre the work area again (eventFilter).
  scrollBox1_->viewport()->installEventFilter(this);
  layout->addWidget(scrollBox1_, 1);

  // PageControl1Change recognises the Deform page by comparing widgets against deformSheet_, not
  // by tab index, so the order here can change.
  pageControl1_ = new QTabWidget(page);
  pageControl1_->setObjectName(QStringLiteral("PageControl1"));
  pageControl1_->addTab(MakeTextSheet(), QStringLiteral("Text"));
  pageControl1_->addTab(MakeSurfaceSheet(), QStringLiteral("Surface"));
  pageControl1_->addTab(MakeDeformSheet(), QStringLiteral("Deform"));
  pageControl1_->addTab(MakeContourSheet(), QStringLiteral("Contour"));
  pageControl1_->addTab(MakeBorderSheet(), QStringLiteral("3D border"));
  pageControl1_->addTab(MakeShadowSheet(), QStringLiteral("Shadow"));
  pageControl1_->addTab(MakeEdgeSheet(), QStringLiteral("Edge"));
  pageControl1_->setFixedHeight(196);
  layout->addWidget(pageControl1_);
  return page;
}

QWidget* TMainForm::MakeTextSheet() {
  auto* sheet = Named(new QWidget, "TextSheet");
  memo1_ = new QPlainTextEdit(sheet);
  memo1_->setObjectName(QStringLiteral("Memo1"));
  memo1_->setToolTip(QStringLiteral("Enter text"));
  memo1_->setAccessibleName(QStringLiteral("Enter text"));
  // Tab leaves the memo instead of typing a tab character.
  memo1_->setTabChangesFocus(true);
  memo1_->setPlainText(QStringLiteral("Quobrell\nZaZ"));

  fontList_ = new QComboBox(sheet);
  fontList_->setObjectName(QStringLiteral("FontList"));
  fontList_->setToolTip(QStringLiteral("Font"));
  fontList_->setAccessibleName(QStringLiteral("Font"));
  // The families are deduplicated and sorted without regard to case before they fill the list.
  QStringList families = QFontDatabase::families();
  families.removeDuplicates();
  families.sort(Qt::CaseInsensitive);
  fontList_->addItems(families);
  // The list shows the preferred start font when it is installed, else the first family; because
  // the handlers are not connected yet, fontName_ keeps the preferred name either way.
  const int arialBlack = int(families.indexOf(QStringLiteral("Arial Black")));
  fontList_->setCurrentIndex(arialBlack >= 0 ? arialBlack : 0);

  auto toggle = [&](const char* name, const QString& caption, const QString& hint) {
    auto* b = new QToolButton(sheet);
    b->setObjectName(QLatin1String(name));
    b->setText(caption);
    b->setToolTip(hint);
    b->setAccessibleName(hint);
    b->setCheckable(true);
    b->setFocusPolicy(Qt::StrongFocus);
    b->setFixedSize(28, 28);
    return b;
  };
  fettBtn_ = toggle("FettBtn", QStringLiteral("B"), QStringLiteral("Bold"));
  QFont f = fettBtn_->font();
  f.setBold(true);
  fettBtn_->setFont(f);
  kursivBtn_ = toggle("KursivBtn", QStringLiteral("I"), QStringLiteral("Italic"));
  f = kursivBtn_->font();
  f.setItalic(true);
  kursivBtn_->setFont(f);
  ausrichtBox_ = EnumBox("AusrichtBox", TAlign::Left, sheet);
  ausrichtBox_->setAccessibleName(QStringLiteral("Alignment"));

  auto* style = new QHBoxLayout;
  style->addWidget(fettBtn_);
  style->addWidget(kursivBtn_);
  style->addWidget(ausrichtBox_, 1);
  auto* right = new QVBoxLayout;
  right->addWidget(fontList_);
  right->addLayout(style);
  right->addStretch();
  auto* layout = new QHBoxLayout(sheet);
  layout->addWidget(memo1_, 3);
  layout->addLayout(right, 2);
  return sheet;
}

QWidget* TMainForm::MakeSurfaceSheet() {
  auto* sheet = Named(new QWidget, "SurfaceSheet");
  pageControl2_ = new QTabWidget(sheet);
  pageControl2_->setObjectName(QStringLiteral("PageControl2"));
  surfaceFrame1_ = new TSurfaceFrame;
  surfaceFrame1_->setObjectName(QStringLiteral("SurfaceFrame1"));
  surfaceFrame1_->setAccessibleName(QStringLiteral("Font surface"));
  surfaceFrame2_ = new TSurfaceFrame;
  surfaceFrame2_->setObjectName(QStringLiteral("SurfaceFrame2"));
  surfaceFrame2_->setAccessibleName(QStringLiteral("Background"));
  auto wrap = [](QWidget* frame, const char* name) {
    auto* page = Named(new QWidget, name);
    auto* l = new QVBoxLayout(page);
    l->setContentsMargins(2, 2, 2, 2);
    l->addWidget(frame);
    return page;
  };
  pageControl2_->addTab(wrap(surfaceFrame1_, "TabSheet9"), QStringLiteral("Font surface"));
  pageControl2_->addTab(wrap(surfaceFrame2_, "TabSheet10"), QStringLiteral("Background"));
  // The letters start as a blue colour surface and the background as a white one.
  surfaceFrame1_->SetSurface(TSurfaceSettings{TSurfaceKind::Colour, kBlue, -1, {}});
  surfaceFrame2_->SetSurface(TSurfaceSettings{TSurfaceKind::Colour, kWhite, -1, {}});
  auto* layout = new QVBoxLayout(sheet);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->addWidget(pageControl2_);
  return sheet;
}

QWidget* TMainForm::MakeDeformSheet() {
  deformSheet_ = Named(new QWidget, "TabSheet4");
  moveCheck_ = Radio("MoveCheck", QStringLiteral("Move"), deformSheet_);
  edPointsCheck_ = Radio("EdPointsCheck", QStringLiteral("Edit points"), deformSheet_);
  drawFace_ = Radio("DrawFace", QStringLiteral("Draw contour line"), deformSheet_);
  // Move is checked before ConnectHandlers runs, so no handler fires for it.
  moveCheck_->setChecked(true);
  spiralEd_ = new QDoubleSpinBox(deformSheet_);
  spiralEd_->setObjectName(QStringLiteral("SpiralEd"));
  spiralEd_->setRange(ranges::Spiral.min, ranges::Spiral.max);
  spiralEd_->setSingleStep(ranges::Spiral.step);
  // One decimal place with the step from ranges::Spiral; the edit has no handler, so a new value
  // shows at the next envelope preset click, while passes in between still carry it in the
  // design's settings.
  spiralEd_->setDecimals(1);
  spiralEd_->setValue(ranges::Spiral.start);
  auto* modes = new QVBoxLayout;
  modes->addWidget(moveCheck_);
  modes->addWidget(edPointsCheck_);
  modes->addWidget(drawFace_);
  auto* form = new QFormLayout;
  AddRow(form, QStringLiteral("Spiral windings:"), spiralEd_);
  modes->addLayout(form);
  modes->addStretch();
  // 125 pixels hold 125 / 33 = 3 rows of 64 x 32 thumbnails.
  vFormPaint_ =
      MakeGallery("VFormPaint", QStringLiteral("Envelope shapes"), kEnvelopePresetCount, 125, &EnvelopeThumb);
  connect(vFormPaint_, &TGalleryBox::cellClicked, this, &TMainForm::VFormPaintMouseDown);
  auto* layout = new QHBoxLayout(deformSheet_);
  layout->addLayout(modes);
  // The gallery's scroll area, not the gallery itself, goes into the layout.
  layout->addWidget(ScrollBoxOf(vFormPaint_), 1);
  return deformSheet_;
}

QWidget* TMainForm::MakeContourSheet() {
  auto* sheet = Named(new QWidget, "ContourSheet");
  noDeform_ = Radio("NoDeform", EnumCaption(TContourMode::None), sheet);
  sinDeform_ = Radio("SinDeform", EnumCaption(TContourMode::Sine), sheet);
  randDeform_ = Radio("RandDeform", EnumCaption(TContourMode::Random), sheet);
  noDeform_->setChecked(true);
  starkEd_ = SpinEdit("StarkEd", ranges::Strength, sheet);
  anzahlEd_ = SpinEdit("AnzahlEd", ranges::Count, sheet);
  auto* modes = new QVBoxLayout;
  modes->addWidget(noDeform_);
  modes->addWidget(sinDeform_);
  modes->addWidget(randDeform_);
  modes->addStretch();
  auto* form = new QFormLayout;
  AddRow(form, QStringLiteral("Strength:"), starkEd_);
  AddRow(form, QStringLiteral("Count:"), anzahlEd_);
  auto* layout = new QHBoxLayout(sheet);
  layout->addLayout(modes);
  layout->addLayout(form);
  layout->addStretch(1);
  return sheet;
}

QWidget* TMainForm::MakeBorderSheet() {
  auto* sheet = Named(new QWidget, "BorderSheet");
  auto* own = Named(new QWidget, "OwnEdgeSheet");
  kanteCheck_ = CheckBox("KanteCheck", QStringLiteral("Add 3D border"), false, own);
  kWinkEd_ = SpinEdit("KWinkEd", ranges::BevelAngle, own);
  kBreiteEd_ = SpinEdit("KBreiteEd", ranges::BevelWidth, own);
  kLichtEd_ = SpinEdit("KLichtEd", ranges::Candlepower, own);
  profil1Box_ = EnumBox("Profil1Box", TProfile::Convex, own);
  profil2Box_ = EnumBox("Profil2Box", TProfile::Convex, own);
  bkGnd1_ = CheckBox("BkGnd1", QStringLiteral("Background"), false, own);
  bkGnd2_ = CheckBox("BkGnd2", QStringLiteral("Background"), false, own);
  invers1Check_ = CheckBox("Invers1Check", QStringLiteral("Inverse"), false, own);
  kFixedWCheck_ = CheckBox("KFixedWCheck", QStringLiteral("Fixed width"), false, own);
  kQualCheck_ = CheckBox("KQualCheck", QStringLiteral("3 light rays"), true, own);
  bkGnd1_->setAccessibleName(QStringLiteral("Outer part shows the background"));
  bkGnd2_->setAccessibleName(QStringLiteral("Inner part shows the background"));

  auto* values = new QFormLayout;
  AddRow(values, QStringLiteral("Angle:"), kWinkEd_);
  AddRow(values, QStringLiteral("Width (%):"), kBreiteEd_);
  AddRow(values, QStringLiteral("Candlepower:"), kLichtEd_);
  auto* profiles = new QGridLayout;
  auto profileRow = [&](int row, const QString& caption, QComboBox* box, QCheckBox* background) {
    auto* label = new QLabel(caption, own);
    label->setBuddy(box);
    // Only the colon is removed, since these captions have no mnemonic.
    box->setAccessibleName(QString(caption).remove(QLatin1Char(':')));
    profiles->addWidget(label, row, 0);
    profiles->addWidget(box, row, 1);
    profiles->addWidget(background, row, 2);
  };
  profileRow(0, QStringLiteral("Outer profile:"), profil1Box_, bkGnd1_);
  profileRow(1, QStringLiteral("Inner profile:"), profil2Box_, bkGnd2_);
  profiles->addWidget(invers1Check_, 2, 0);
  profiles->addWidget(kFixedWCheck_, 2, 1);
  profiles->addWidget(kQualCheck_, 2, 2);
  profiles->setRowStretch(3, 1);
  auto* left = new QVBoxLayout;
  left->addWidget(kanteCheck_);
  left->addLayout(values);
  left->addStretch();
  auto* ownLayout = new QHBoxLayout(own);
  ownLayout->addLayout(left);
  ownLayout->addLayout(profiles);
  ownLayout->addStretch(1);

  // 94 pixels hold 94 / 33 = 2 rows of thumbnails.
  kantePaint_ =
      MakeGallery("KantePaint", QStringLiteral("3D border presets"), kBevelPresetCount, 94, &BorderThumb);
  connect(kantePaint_, &TGalleryBox::cellClicked, this, &TMainForm::KantePaintMouseDown);
  auto* tabs = new QTabWidget(sheet);
  tabs->setObjectName(QStringLiteral("BorderTabs"));
  // The preset gallery is the first tab, so it is the one that shows at start.
  tabs->addTab(ScrollBoxOf(kantePaint_), QStringLiteral("Default edges"));
  tabs->addTab(own, QStringLiteral("Own edge"));
  auto* layout = new QVBoxLayout(sheet);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->addWidget(tabs);
  return sheet;
}

QWidget* TMainForm::MakeShadowSheet() {
  auto* sheet = Named(new QWidget, "ShadowSheet");
  auto* own = Named(new QWidget, "OwnShadowSheet");
  schattenCheck_ = CheckBox("SchattenCheck", QStringLiteral("Add shadows"), false, own);
  sColorShape_ = new TColorShape(own);
  sColorShape_->setObjectName(QStringLiteral("SColorShape"));
  sColorShape_->setAccessibleName(QStringLiteral("Shadow colour"));
  sColorShape_->SetColour(kBlack);
  auto* colourBtn = new QPushButton(QStringLiteral("Select &colour"), own);
  colourBtn->setObjectName(QStringLiteral("SColorBtn"));
  // The button is kept in a member so that ConnectHandlers can connect it.
  sColorBtn_ = colourBtn;
  sDeckEd_ = SpinEdit("SDeckEd", ranges::Density, own);
  sWeichEd_ = SpinEdit("SWeichEd", ranges::Softness, own);
  sRichtBox_ = EnumBox("SRichtBox", TShadowDirection::Straight, own);
  sRightEd_ = SpinEdit("SRightEd", ranges::ShadowOffset, own);
  sBottomEd_ = SpinEdit("SBottomEd", ranges::ShadowOffset, own);

  auto* colour = new QHBoxLayout;
  colour->addWidget(sColorShape_);
  colour->addWidget(colourBtn);
  colour->addStretch();
  auto* left = new QVBoxLayout;
  left->addWidget(schattenCheck_);
  left->addLayout(colour);
  auto* strength = new QFormLayout;
  AddRow(strength, QStringLiteral("Density:"), sDeckEd_);
  AddRow(strength, QStringLiteral("Softness:"), sWeichEd_);
  left->addLayout(strength);
  left->addStretch();
  auto* place = new QFormLayout;
  AddRow(place, QStringLiteral("Direction:"), sRichtBox_);
  AddRow(place, QStringLiteral("To the right:"), sRightEd_);
  AddRow(place, QStringLiteral("To the bottom:"), sBottomEd_);
  auto* ownLayout = new QHBoxLayout(own);
  ownLayout->addLayout(left);
  ownLayout->addLayout(place);
  ownLayout->addStretch(1);

  schattenPaint_ =
      MakeGallery("SchattenPaint", QStringLiteral("Shadow presets"), kShadowPresetCount, 94, &ShadowThumb);
  connect(schattenPaint_, &TGalleryBox::cellClicked, this, &TMainForm::SchattenPaintMouseDown);
  auto* tabs = new QTabWidget(sheet);
  tabs->setObjectName(QStringLiteral("ShadowTabs"));
  tabs->addTab(ScrollBoxOf(schattenPaint_), QStringLiteral("Default shadow"));
  tabs->addTab(own, QStringLiteral("Own shadow"));
  auto* layout = new QVBoxLayout(sheet);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->addWidget(tabs);
  return sheet;
}

QWidget* TMainForm::MakeEdgeSheet() {
  auto* sheet = Named(new QWidget, "EdgeSheet");
  rTextcheck_ = CheckBox("RTextcheck", QStringLiteral("Also lay over text"), false, sheet);
  rBreitEd_ = SpinEdit("RBreitEd", ranges::FrameWidth, sheet);
  rHochEd_ = SpinEdit("RHochEd", ranges::FrameHeight, sheet);
  rColorShape_ = new TColorShape(sheet);
  rColorShape_->setObjectName(QStringLiteral("RColorShape"));
  rColorShape_->setAccessibleName(QStringLiteral("Frame colour"));
  rColorShape_->SetColour(kBlack);
  auto* colourBtn = new QPushButton(QStringLiteral("Select &colour"), sheet);
  colourBtn->setObjectName(QStringLiteral("RColorBtn"));
  rColorBtn_ = colourBtn;

  auto* form = new QFormLayout;
  AddRow(form, QStringLiteral("Width:"), rBreitEd_);
  AddRow(form, QStringLiteral("Height:"), rHochEd_);
  auto* colour = new QHBoxLayout;
  colour->addWidget(rColorShape_);
  colour->addWidget(colourBtn);
  colour->addStretch();
  auto* right = new QVBoxLayout;
  right->addWidget(rTextcheck_);
  right->addLayout(form);
  right->addLayout(colour);
  right->addStretch();
  rahmenPaint_ =
      MakeGallery("RahmenPaint", QStringLiteral("Frame styles"), kFrameStyleCount, 125, &FrameThumb);
  connect(rahmenPaint_, &TGalleryBox::cellClicked, this, &TMainForm::RahmenPaintMouseDown);
  auto* layout = new QHBoxLayout(sheet);
  layout->addWidget(ScrollBoxOf(rahmenPaint_));
  layout->addLayout(right);
  layout->addStretch(1);
  return sheet;
}

TGalleryBox* TMainForm::MakeGallery(const char* name, const QString& accessibleName, int count, int height,
                                    QString (*thumbnail)(int)) {
  // Every preset gallery uses cells of 64 x 32 pixels.
  auto* gallery = new TGalleryBox(64, 32);
  gallery->setObjectName(QLatin1String(name));
  gallery->setAccessibleName(accessibleName);
  gallery->setFixedHeight(height);
  gallery->SetCount(count);
  // The first preset starts out framed.
  gallery->SetSelection(0);
  // The thumbnails come with the program, made by its own render pass.
  auto thumbnails = std::make_shared<std::vector<QImage>>();
  // Each thumbnail is loaded once here, from the path that the thumbnail function returns for its
  // index.
  for (int i = 0; i < count; ++i) thumbnails->push_back(QImage(thumbnail(i)));
  // The paint callback shares ownership of the images, so they live as long as the callback; i
  // stays below count, the vector's size.
  gallery->SetPaintCell([thumbnails](QPainter& p, int i, const QRect& cell) {
    p.drawImage(cell.topLeft(), (*thumbnails)[size_t(i)]);
  });
  QScrollArea* area = ScrollBox(gallery, QLatin1String(name) + QStringLiteral("Scroll"));
  // Focus given to the scroll area passes on to the gallery, which handles the keys.
  area->setFocusProxy(gallery);
  // Tall enough for the gallery, the frame on both sides and a horizontal scroll bar, so the bar
  // never covers a row of cells.
  area->setFixedHeight(height + 2 * area->frameWidth() + area->horizontalScrollBar()->sizeHint().height());
  return gallery;
}

QWidget* TMainForm::MakeBottomBar() {
  auto* bar = Named(new QWidget, "Panel7");
  auto* layout = new QHBoxLayout(bar);
  layout->setContentsMargins(4, 2, 4, 2);
  auto* www = new QToolButton(bar);
  www->setObjectName(QStringLiteral("wwwBtn"));
  www->setText(QString::fromLatin1(kMakerWebSite));
  www->setToolTip(QStringLiteral("Go to the Quobrell homepage..."));
  www->setAutoRaise(true);
  www->setFocusPolicy(Qt::TabFocus);
  connect(www, &QToolButton::clicked, this, [this] {
    const QUrl site(QString::fromLatin1(kMakerWebSite));
    // openUrl reports whether the browser started; a false result gets an error box naming the
    // address.
    if (!dialogs_.openUrl(site))
      dialogs_.tell(this, QString::fromLatin1(msg::kErrorTitle),
                    QStringLiteral("The web browser could not be started for %1.").arg(site.toString()),
                    QMessageBox::Critical);
  });
  layout->addWidget(www);
  layout->addStretch();
  auto* panel8 = Named(new QWidget, "Panel8");
  auto* buttons = new QHBoxLayout(panel8);
  buttons->setContentsMargins(0, 0, 0, 0);
  TImageButton* about = CreateAboutButton(panel8);
  TImageButton* exit = CreateExitButton(panel8);
  buttons->addWidget(about);
  buttons->addWidget(exit);
  connect(about, &TImageButton::clicked, this, [this] {
    // A new box each time, so its year is always this year's.
    TAboutBox box(this, dialogs_.openUrl);
    dialogs_.exec(box);
  });
  // close() goes through closeEvent, so the exit button asks the same question as the window's
  // close box.
  connect(exit, &TImageButton::clicked, this, &QWidget::close);
  layout->addWidget(panel8);
  return bar;
}

void TMainForm::ConnectHandlers() {
  connect(memo1_, &QPlainTextEdit::textChanged, this, [this] {
    // Before the first pass, typing needs no timer, because that pass reads the memo anyway.
    if (renderStarted_) RestartTimer();  // Memo1Change
  });
  connect(fontList_, &QComboBox::currentIndexChanged, this, [this](int index) {
    // An index of -1 comes when the list has no current item; fontName_ is then left as it was.
    if (index < 0 || fontList_->count() == 0) return;  // FontListChange
    fontName_ = fontList_->itemText(index);
    SetMemoFont();
    SettingsUpdated();
  });
  connect(ausrichtBox_, &QComboBox::currentIndexChanged, this, &TMainForm::SettingsUpdated);
  // Bold and italic change the memo's font as well as the picture, and render at once.
  for (QToolButton* b : {fettBtn_, kursivBtn_})
    connect(b, &QToolButton::toggled, this, [this] {
      SetMemoFont();
      SettingsUpdated();
    });

  // A radio button reports twice when another one of its group is checked:
  // only the one that comes on acts.
  for (QRadioButton* b : {noDeform_, sinDeform_, randDeform_})
    connect(b, &QRadioButton::toggled, this, [this](bool on) {
      if (on) SettingsUpdated();  // NoDeformClick
    });
  for (QSpinBox* e : {starkEd_, anzahlEd_})
    connect(e, &QSpinBox::valueChanged, this, [this] {
      // Strength and count matter only with a contour mode on; their spin steps go through the
      // timer.
      if (!noDeform_->isChecked()) RestartTimer();  // StarkEdChange
    });

  // Switching the border itself on or off always renders at once.
  connect(kanteCheck_, &QCheckBox::toggled, this, &TMainForm::SettingsUpdated);
  for (QSpinBox* e : {kWinkEd_, kBreiteEd_, kLichtEd_})
    connect(e, &QSpinBox::valueChanged, this, [this] {
      // The bevel values matter only with the border on.
      if (kanteCheck_->isChecked()) RestartTimer();  // KWinkEdChange
    });
  auto bkGnd1Click = [this] {
    if (kanteCheck_->isChecked()) SettingsUpdated();
  };
  // Profiles and the five check boxes render at once, again only with the border on.
  for (QComboBox* b : {profil1Box_, profil2Box_})
    connect(b, &QComboBox::currentIndexChanged, this, bkGnd1Click);
  for (QCheckBox* b : {bkGnd1_, bkGnd2_, invers1Check_, kFixedWCheck_, kQualCheck_})
    connect(b, &QCheckBox::toggled, this, bkGnd1Click);

  connect(schattenCheck_, &QCheckBox::toggled, this, &TMainForm::SettingsUpdated);
  auto sRightEdChange = [this] {
    if (schattenCheck_->isChecked()) RestartTimer();
  };
  // Shadow values go through the timer and count only with shadows on; the direction box shares
  // the same handler.
  for (QSpinBox* e : {sDeckEd_, sWeichEd_, sBottomEd_, sRightEd_})
    connect(e, &QSpinBox::valueChanged, this, sRightEdChange);
  connect(sRichtBox_, &QComboBox::currentIndexChanged, this, sRightEdChange);
  // ChooseColour renders only when the shadow is on, but the swatch takes the colour either way.
  connect(sColorBtn_, &QAbstractButton::clicked, this,
          [this] { ChooseColour(sColorShape_, schattenCheck_->isChecked()); });

  connect(rTextcheck_, &QCheckBox::toggled, this, [this] {
    // Frame settings react only while a frame style other than None is chosen.
    if (frameStyle_ != TFrameStyle::None) SettingsUpdated();  // RTextcheckClick
  });
  connect(rBreitEd_, &QSpinBox::valueChanged, this, [this] {
    if (frameStyle_ != TFrameStyle::None) RestartTimer();  // RBreitEdChange
  });
  connect(rHochEd_, &QSpinBox::valueChanged, this, [this] {
    if (frameStyle_ == TFrameStyle::Flat) RestartTimer();  // RHochEdChange
  });
  connect(rColorBtn_, &QAbstractButton::clicked, this,
          [this] { ChooseColour(rColorShape_, frameStyle_ != TFrameStyle::None); });

  for (TSurfaceFrame* frame : {surfaceFrame1_, surfaceFrame2_}) {
    connect(frame, &TSurfaceFrame::renderRequested, this, &TMainForm::SettingsUpdated);
    // A gallery click applies to the frame of the Surface tab now showing (ActiveSurfaceFrame),
    // then renders.
    connect(frame, &TSurfaceFrame::galleryTextureClicked, this, [this](int index) {
      SetTexture(index);
      SettingsUpdated();
    });
    connect(frame, &TSurfaceFrame::textureFileChosen, this, &TMainForm::LoadOwnTexture);
  }

  for (QRadioButton* b : {moveCheck_, edPointsCheck_, drawFace_})
    connect(b, &QRadioButton::toggled, this, [this](bool on) {
      // Only the radio that comes on calls the editor; modeSwitching_ tells it whether the editor
      // itself made the switch.
      if (on) editor_->MoveCheckClick(modeSwitching_);
    });
  connect(pageControl1_, &QTabWidget::currentChanged, this, &TMainForm::PageControl1Change);
}

void TMainForm::PageControl1Change() {
  // Leaving the Deform page in the drawing mode drops a half-drawn envelope.
  if (drawFace_->isChecked()) moveCheck_->setChecked(true);
  // Compared by widget, so the Deform page is found whatever its tab index.
  const bool active = pageControl1_->currentWidget() == deformSheet_;
  // Only entering or leaving the Deform page resets the editor; moving between two other tabs
  // stops here.
  if (active == deformPageActive_) return;
  deformPageActive_ = active;
  editor_->Reset();
  paintBox1_->Invalidate();
  // repaint rather than update, so the handles appear or vanish at once.
  paintBox1_->repaint();
}

QPoint TMainForm::CenterHandle() const { return editor_->CenterHandle(); }
QPoint TMainForm::TurnHandle() const { return editor_->TurnHandle(); }

// ---- the preset galleries ------------------------------------------------------

void TMainForm::VFormPaintMouseDown(int index) {
  // The gallery never moves its own selection; each handler does it, as here.
  vFormPaint_->SetSelection(index);
  // The spiral's windings are read now: the spin edit has no handler of its own.
  TPresetVertices v = PresetVertices(index, paintBox1_->width(), paintBox1_->height(), spiralEd_->value());
  // Both lines take the preset's vertices, fitted to the current work area, and are rasterized
  // before the pass reads them.
  lines_[TopLine].SetPoints(std::move(v.top));
  lines_[BottomLine].SetPoints(std::move(v.bottom));
  lines_[TopLine].Rasterize();
  lines_[BottomLine].Rasterize();
  SettingsUpdated();
}

void TMainForm::KantePaintMouseDown(int index) {
  kantePaint_->SetSelection(index);
  // The preset is applied over the bevel as the controls show it now.
  TBevelSettings bevel = ReadDesign().settings.bevel;
  ApplyBevelPreset(bevel, index);
  // Locked, so the many control changes in WriteBevel do not each render.
  settingsLocked_ = true;
  WriteBevel(bevel);
  timer1_->stop();  // nothing the controls started may follow the one pass below
  settingsLocked_ = false;
  SettingsUpdated();
}

void TMainForm::SchattenPaintMouseDown(int index) {
  schattenPaint_->SetSelection(index);
  TShadowSettings shadow = ReadDesign().settings.shadow;
  ApplyShadowPreset(shadow, index);
  settingsLocked_ = true;
  WriteShadow(shadow);  // the swatch only: the colour dialog keeps its last colour
  timer1_->stop();
  settingsLocked_ = false;
  SettingsUpdated();
}

void TMainForm::RahmenPaintMouseDown(int index) {
  rahmenPaint_->SetSelection(index);
  // Only the style is taken from the preset; the width, height, colour and over-text controls stay
  // as they are.
  TFrameSettings frame;
  ApplyFrameStyle(frame, index);
  // frameStyle_ is the only store of the frame style, and ReadDesign reads it from there.
  frameStyle_ = frame.style;
  // Enables the colour button and the height edit for the new style before the pass.
  UpdateControlStates();
  SettingsUpdated();
}

void TMainForm::WriteBevel(const TBevelSettings& b) {
  // Each setter fires its control's handler; the callers lock the settings and stop the timer
  // around this and around WriteShadow.
  kanteCheck_->setChecked(b.on);
  kQualCheck_->setChecked(b.threeRays);
  kWinkEd_->setValue(b.angle);
  kBreiteEd_->setValue(b.width);
  kLichtEd_->setValue(b.candlepower);
  kFixedWCheck_->setChecked(b.fixedWidth);
  invers1Check_->setChecked(b.inverse);
  profil1Box_->setCurrentIndex(EnumIndex(b.profile1));
  bkGnd1_->setChecked(b.background1);
  profil2Box_->setCurrentIndex(EnumIndex(b.profile2));
  bkGnd2_->setChecked(b.background2);
}

void TMainForm::WriteShadow(const TShadowSettings& sh) {
  schattenCheck_->setChecked(sh.on);
  sColorShape_->SetColour(sh.colour);
  sDeckEd_->setValue(sh.density);
  sWeichEd_->setValue(sh.softness);
  sRichtBox_->setCurrentIndex(EnumIndex(sh.direction));
  sRightEd_->setValue(sh.right);
  sBottomEd_->setValue(sh.bottom);
}

// ---- the render driver --------------------------------------------------------------

void TMainForm::SettingsUpdated() {
  // Locked while many controls change at once; the caller renders once afterwards.
  if (settingsLocked_) return;
  const TWaitCursor wait;
  TMessage message;
  // The design is read fresh from the controls on every pass; on failure the picture is empty and
  // the message says why.
  TDibOwner picture = RenderDesign(ReadDesign(), textures_, &message);
  // Counted for every pass, failed ones included.
  ++passCount_;
  if (picture) {
    // The result page is handed the same picture that resultDib_ now owns.
    resultDib_ = std::move(picture);
    resultPage_->SetPicture(resultDib_.get());
    // Only a design that rendered becomes an undo step.
    RecordStep();
  } else if (dialogs_.tell) {
    // The previous picture stays: better than a half-made one.
    dialogs_.tell(this, message.title.isEmpty() ? ProgramTitle() : message.title, message.text,
                  QMessageBox::Critical);
  }
  // Called after a failure too, so the work area repaints the previous picture.
  ShowPicture();
}

void TMainForm::ShowPicture() {
  paintBox1_->Invalidate();
  // Inside the first paint the picture is drawn by that same paint.
  if (!inPaint_) paintBox1_->repaint();
}

// QTimer::start restarts a running timer, so each change delays the pass by the full interval.
void TMainForm::RestartTimer() { timer1_->start(); }

void TMainForm::SetDebounceInterval(int ms) { timer1_->setInterval(ms); }

void TMainForm::Timer1Timer() {
  // The stop matters when Undo or Redo call this directly while the timer is still pending; a
  // timeout has already stopped it.
  timer1_->stop();
  SettingsUpdated();
}

void TMainForm::PaintBox1Painted() {
  // The first paint of the work area starts the first pass, but not before
  // the gallery is there: a start texture is one of its entries.
  if (renderStarted_ || !formShown_) return;
  // Set first, so memo changes from now on go through the timer.
  renderStarted_ = true;
  // inPaint_ keeps ShowPicture from calling repaint inside this paint.
  inPaint_ = true;
  SettingsUpdated();
  inPaint_ = false;
}

TDesign TMainForm::ReadDesign() const {
  TDesign d;
  TSettings& s = d.settings;
  // The picture size is the work area's fixed size.
  s.width = paintBox1_->width();
  s.height = paintBox1_->height();
  // One text line per memo line; an empty memo yields one empty line.
  s.text.lines = memo1_->toPlainText().split(QLatin1Char('\n'));
  s.text.fontName = fontName_;
  s.text.fontHeight = fontHeight_;
  s.text.bold = fettBtn_->isChecked();
  s.text.italic = kursivBtn_->isChecked();
  s.text.align = EnumOf<TAlign>(ausrichtBox_);
  s.letters = surfaceFrame1_->Surface();
  s.background = surfaceFrame2_->Surface();
  s.spiral = spiralEd_->value();
  // The mode is None unless the sine or the random radio is checked.
  s.contour.mode = sinDeform_->isChecked()    ? TContourMode::Sine
                   : randDeform_->isChecked() ? TContourMode::Random
                                              : TContourMode::None;
  s.contour.strength = starkEd_->value();
  s.contour.count = anzahlEd_->value();
  TBevelSettings& b = s.bevel;
  b.on = kanteCheck_->isChecked();
  b.angle = kWinkEd_->value();
  b.width = kBreiteEd_->value();
  b.candlepower = kLichtEd_->value();
  b.profile1 = EnumOf<TProfile>(profil1Box_);
  b.profile2 = EnumOf<TProfile>(profil2Box_);
  b.background1 = bkGnd1_->isChecked();
  b.background2 = bkGnd2_->isChecked();
  b.inverse = invers1Check_->isChecked();
  b.fixedWidth = kFixedWCheck_->isChecked();
  b.threeRays = kQualCheck_->isChecked();
  TShadowSettings& sh = s.shadow;
  sh.on = schattenCheck_->isChecked();
  sh.colour = sColorShape_->Colour();
  sh.density = sDeckEd_->value();
  sh.softness = sWeichEd_->value();
  sh.direction = EnumOf<TShadowDirection>(sRichtBox_);
  sh.right = sRightEd_->value();
  sh.bottom = sBottomEd_->value();
  TFrameSettings& f = s.frame;
  f.style = frameStyle_;
  f.overText = rTextcheck_->isChecked();
  f.width = rBreitEd_->value();
  f.height = rHochEd_->value();
  f.colour = rColorShape_->Colour();
  // The envelope is the points of the top and bottom lines only.
  d.envelope.top = lines_[TopLine].Points();
  d.envelope.bottom = lines_[BottomLine].Points();
  return d;
}

void TMainForm::WriteDesign(const TDesign& d) {
  const TSettings& s = d.settings;
  // Locked throughout, so the many setters below cause no pass of their own.
  settingsLocked_ = true;
  memo1_->setPlainText(s.text.lines.join(QLatin1Char('\n')));
  fontName_ = s.text.fontName;
  fontHeight_ = s.text.fontHeight;
  {
    // The list shows the design's font where it has it; the name is kept either way.
    const QSignalBlocker block(fontList_);
    const int index = fontList_->findText(s.text.fontName);
    // A font the list lacks leaves the list as it was, while fontName_ still takes the design's
    // name.
    if (index >= 0) fontList_->setCurrentIndex(index);
  }
  fettBtn_->setChecked(s.text.bold);
  kursivBtn_->setChecked(s.text.italic);
  // Called explicitly, because the toggled handlers run only when bold or italic change, and the
  // font name may have changed alone.
  SetMemoFont();
  ausrichtBox_->setCurrentIndex(EnumIndex(s.text.align));
  surfaceFrame1_->SetSurface(s.letters);
  surfaceFrame2_->SetSurface(s.background);
  // The contour radio below is chosen from the mode; any value other than Sine or Random checks
  // noDeform_.
  spiralEd_->setValue(s.spiral);
  (s.contour.mode == TContourMode::Sine     ? sinDeform_
   : s.contour.mode == TContourMode::Random ? randDeform_
                                            : noDeform_)
      ->setChecked(true);
  starkEd_->setValue(s.contour.strength);
  anzahlEd_->setValue(s.contour.count);
  WriteBevel(s.bevel);
  WriteShadow(s.shadow);
  const TFrameSettings& f = s.frame;
  frameStyle_ = f.style;
  rTextcheck_->setChecked(f.overText);
  rBreitEd_->setValue(f.width);
  rHochEd_->setValue(f.height);
  rColorShape_->SetColour(f.colour);
  // The size changes only when it differs, and ResizePaintBox then centres the work area anew.
  if (paintBox1_->width() != s.width || paintBox1_->height() != s.height) {
    SetWorkAreaSize(s.width, s.height);
    ResizePaintBox();
  }
  lines_[TopLine].SetPoints(d.envelope.top);
  lines_[BottomLine].SetPoints(d.envelope.bottom);
  // Every line in lines_ is rasterized, not only the two just set.
  for (TLine& line : lines_) line.Rasterize();
  // The controls' own handlers restarted the timer; their changes are all in the pass below.
  timer1_->stop();
  settingsLocked_ = false;
  // Runs after frameStyle_ is set, so the frame controls' enabled state matches the design.
  UpdateControlStates();
  // The previews follow surfaces that may name textures the design has just brought in.
  UpdateTexturePreviews();
  SettingsUpdated();
}

void TMainForm::UpdateControlStates() {
  rColorBtn_->setEnabled(FrameStyleUsesColour(frameStyle_));
  rHochEd_->setEnabled(FrameStyleUsesHeight(frameStyle_));
}

void TMainForm::SetMemoFont() {
  // The memo shows the typed text in the lettering's own font, smoothed for reading.
  TTextSettings text;
  text.fontName = fontName_;
  text.fontHeight = fontHeight_;
  text.bold = fettBtn_->isChecked();
  text.italic = kursivBtn_->isChecked();
  QFont font = MakeTextFont(text);
  font.setStyleStrategy(QFont::PreferDefault);
  memo1_->setFont(font);
}

// A fixed size, so layouts cannot stretch the work area; ResizePaintBox then places it.
void TMainForm::SetWorkAreaSize(int width, int height) { paintBox1_->setFixedSize(width, height); }

void TMainForm::ResizePaintBox() {
  const QSize client = scrollBox1_->viewport()->size();
  // Example: a viewport 800 wide and a work area 600 wide give left = 100; a work area 1000 wide
  // gives 0.
  const int left = std::max(0, (client.width() - paintBox1_->width()) / 2);
  const int top = std::max(0, (client.height() - paintBox1_->height()) / 2);
  paintBox1_->move(left, top);
  // The content is at least the work area's size, so a larger area brings scroll bars, and at
  // least the viewport's, so a smaller one can be centred.
  scrollContent_->resize(std::max(client.width(), paintBox1_->width()),
                         std::max(client.height(), paintBox1_->height()));
}

// ---- surfaces -------------------------------------------------------------------

TSurfaceFrame* TMainForm::ActiveSurfaceFrame() const {
  // Tab 0 is the font surface; any other tab counts as the background.
  return pageControl2_->currentIndex() == 0 ? surfaceFrame1_ : surfaceFrame2_;
}

void TMainForm::SetTexture(int index) {
  ActiveSurfaceFrame()->SetTexture(index);
  UpdateTexturePreviews();
}

void TMainForm::LoadOwnTexture(const QString& path) {
  TDib picture;
  QString why;
  {
    const TWaitCursor wait;
    // The wait cursor lasts only for the load, so an error box shows the normal cursor.
    OpenDib(picture, path, 0, nullptr, &why);
  }
  // A picture with no bits means the file could not be read.
  if (!picture.Bits) {
    dialogs_.tell(this, QString::fromLatin1(msg::kErrorTitle), QString::fromLatin1(msg::kCouldNotOpenPicture),
                  QMessageBox::Critical);
    return;
  }
  // The texture set keeps the picture under its path, and the active frame then names that path as
  // its texture.
  textures_.AddPicture(path, TDibOwner(picture));
  ActiveSurfaceFrame()->SetTextureFile(path);
  UpdateTexturePreviews();
  SettingsUpdated();
}

void TMainForm::UpdateTexturePreviews() {
  for (auto [frame, role] : {std::pair{surfaceFrame1_, TSurfaceRole::Letters},
                             std::pair{surfaceFrame2_, TSurfaceRole::Background}}) {
    TDib picture;
    // When the set has no texture for the surface, an empty picture clears the preview.
    if (!textures_.SurfaceTexture(frame->Surface(), role, picture)) picture = TDib{};
    frame->SetPreviewPicture(picture);
  }
}

void TMainForm::LoadGallery(const QString& dir) {
  // The loader is handed a callback that runs pending events (processEvents).
  textures_ = TTextureSet(LoadTextureGallery(dir, [] { QCoreApplication::processEvents(); }));
  surfaceFrame1_->RepaintGallery();
  surfaceFrame2_->RepaintGallery();
  UpdateTexturePreviews();
}

void TMainForm::ChooseColour(TColorShape* shape, bool renderIfOn) {
  // The dialog opens on the colour last chosen in either colour dialog, not on the swatch's own
  // colour.
  const auto chosen = dialogs_.chooseColour(this, ToQColor(lastDialogColour_));
  if (!chosen) return;
  lastDialogColour_ = FromQColor(*chosen);
  shape->SetColour(lastDialogColour_);
  if (renderIfOn) SettingsUpdated();
}

// ---- undo -----------------------------------------------------------------------

void TMainForm::RecordStep() {
  // A state is the design plus both handles, but only the design is compared.
  TUndoState now{ReadDesign(), editor_->CenterHandle(), editor_->TurnHandle()};
  // The first call only stores a state, and moving the handles alone never makes a step.
  const bool changed = lastState_ && now.design != lastState_->design;
  // While an undo is applied, its pass still updates lastState_ but pushes nothing, so undoing
  // adds no step of its own.
  if (changed && !applyingUndo_) undoStack_->push(new TDesignCommand(this, *lastState_, now));
  lastState_ = std::move(now);
}

void TMainForm::ApplyUndoState(const TUndoState& state) {
  applyingUndo_ = true;
  // The handles are set first, because the pass inside WriteDesign records them together with the
  // design.
  editor_->SetHandles(state.centre, state.turn);
  WriteDesign(state.design);
  applyingUndo_ = false;
}

void TMainForm::Undo() {
  // Typing or spin steps whose pass is still to come are a step of their own.
  if (timer1_->isActive()) Timer1Timer();
  undoStack_->undo();
}

void TMainForm::Redo() {
  if (timer1_->isActive()) Timer1Timer();
  undoStack_->redo();
}

// ---- the result page ----------------------------------------------------------

void TMainForm::PrintBtnClick() { printForm_->PrintPicture(resultDib_.get()); }

// The clipboard gets the picture last rendered, converted to a QImage.
void TMainForm::Kopieren1Click() { QGuiApplication::clipboard()->setImage(DibToQImage(resultDib_.get())); }

void TMainForm::ExportBtnClick() {
  // Every format Qt writes here, the common ones first.
  const QString transparent = QStringLiteral("Transparent PNG: the lettering alone (*.png)");
  QStringList filters{QStringLiteral("PNG image (*.png)"), transparent,
                      QStringLiteral("JPEG image (*.jpg *.jpeg)"), QStringLiteral("Windows bitmap (*.bmp)")};
  for (const QByteArray& format : QImageWriter::supportedImageFormats()) {
    const QString f = QString::fromLatin1(format).toLower();
    if (f == QLatin1String("png") || f == QLatin1String("jpg") || f == QLatin1String("jpeg") ||
        f == QLatin1String("bmp"))
      continue;
    // Example: a format reported as tiff becomes "TIFF image (*.tiff)".
    filters << QStringLiteral("%1 image (*.%2)").arg(f.toUpper(), f);
  }
  QString selected;
  QString path = dialogs_.chooseSaveFile(this, QStringLiteral("Save picture as"),
                                         filters.join(QStringLiteral(";;")), &selected);
  if (path.isEmpty()) return;
  // Example: "card" with the JPEG type chosen becomes "card.jpg"; when no pattern is found, ".png"
  // is added.
  if (QFileInfo(path).suffix().isEmpty()) {
    // No extension typed: the chosen file type's first one.
    const QRegularExpression pattern(QStringLiteral("\\*\\.(\\w+)"));
    const auto m = pattern.match(selected);
    path += QLatin1Char('.') + (m.hasMatch() ? m.captured(1) : QStringLiteral("png"));
  }
  QString error;
  const TWaitCursor wait;
  bool saved = false;
  // The transparent choice renders the design once more as the lettering alone; every other type
  // writes the picture on screen.
  if (selected == transparent) {
    TMessage message;
    const QImage lettering = RenderTransparent(ReadDesign(), textures_, &message);
    error = message.text;
    // A null image leaves the render message as the error text.
    saved = !lettering.isNull() && SaveImageFile(lettering, path, &error);
  } else {
    saved = SaveDibFile(resultDib_.get(), path, &error);
  }
  if (!saved) dialogs_.tell(this, QString::fromLatin1(msg::kErrorTitle), error, QMessageBox::Critical);
}

// ---- New, Resize, design files ----------------------------------------------

void TMainForm::NewBtnClick() {
  if (!dialogs_.confirm(this, QString::fromLatin1(kNewTitle), QString::fromLatin1(kNewText),
                        QMessageBox::Question))
    return;
  // The resets below would each start a pass or the timer; they all show in
  // the one pass at the end.
  renderStarted_ = false;
  settingsLocked_ = true;
  memo1_->setPlainText(QStringLiteral("Quobrell\nZaZ"));
  // Both surfaces become plain colours, blue letters on white; their other surface fields are kept
  // as they were.
  for (auto [frame, colour] : {std::pair{surfaceFrame1_, kBlue}, std::pair{surfaceFrame2_, kWhite}}) {
    TSurfaceSettings s = frame->Surface();
    s.kind = TSurfaceKind::Colour;
    s.colour = colour;
    frame->SetSurface(s);
    frame->SetMeRight(0);
  }
  // The default lines fit the present work area, whose size is not reset.
  SetDefaultLines(lines_, paintBox1_->width(), paintBox1_->height());
  // Contour, border, shadow and frame are switched off; the font, the alignment and the effects'
  // values are kept.
  noDeform_->setChecked(true);
  kanteCheck_->setChecked(false);
  schattenCheck_->setChecked(false);
  frameStyle_ = TFrameStyle::None;
  timer1_->stop();
  settingsLocked_ = false;
  // Back on before the pass, so typing afterwards goes through the timer again.
  renderStarted_ = true;
  UpdateControlStates();
  UpdateTexturePreviews();
  SettingsUpdated();
}

void TMainForm::ResizeBtnClick() {
  // The old size serves the ratios, and the message should memory run short.
  const int w = paintBox1_->width(), h = paintBox1_->height();
  resizeForm_->Prepare(w, h);
  if (dialogs_.exec(*resizeForm_) != QDialog::Accepted) return;
  const int newWidth = resizeForm_->NewWidth(), newHeight = resizeForm_->NewHeight();
  // Allocated first, so a failure leaves the size, the picture and the lines untouched.
  TDibOwner picture = WhitePicture(newWidth, newHeight);
  if (!picture) {
    dialogs_.tell(
        this, QString::fromLatin1(msg::kErrorTitle),
        QStringLiteral("There is not enough memory for a picture of %1 x %2 pixels. The picture keeps its "
                       "size of %3 x %4 pixels.")
            .arg(newWidth)
            .arg(newHeight)
            .arg(w)
            .arg(h),
        QMessageBox::Critical);
    return;
  }
  // Ratios of new to old size: 400 to 600 wide gives sx = 1.5.
  const double sx = double(newWidth) / w, sy = double(newHeight) / h;
  SetWorkAreaSize(newWidth, newHeight);
  resultDib_ = std::move(picture);
  // The envelope lines are scaled only when the dialog's ScaleFont option is on; otherwise they
  // keep their pixel positions.
  if (resizeForm_->ScaleFont()) {
    ScaleLine(lines_[TopLine], sx, sy);
    ScaleLine(lines_[BottomLine], sx, sy);
  }
  ResizePaintBox();
  SettingsUpdated();
}

bool TMainForm::OpenDesignFile(const QString& path) {
  // Before the first showing the path waits in pendingDesign_ and counts as opened; showEvent
  // opens it once the gallery has loaded.
  if (!formShown_) {
    pendingDesign_ = path;
    return true;
  }
  TDesign design;
  QString error;
  // Loaded into a copy, so a failed file leaves textures_ untouched.
  TTextureSet textures = textures_;
  if (!LoadDesignFile(path, design, &error) || !LoadDesignTextures(design, textures, &error)) {
    dialogs_.tell(this, QString::fromLatin1(msg::kErrorTitle), error, QMessageBox::Critical);
    return false;
  }
  textures_ = std::move(textures);
  // WriteDesign ends in a pass, which also records the opened design as an undo step.
  WriteDesign(design);
  return true;
}

bool TMainForm::SaveDesignAs(const QString& path) {
  QString error;
  if (SaveDesignFile(ReadDesign(), path, &error)) return true;
  dialogs_.tell(this, QString::fromLatin1(msg::kErrorTitle), error, QMessageBox::Critical);
  return false;
}

void TMainForm::OpenDesignClick() {
  const QString path =
      dialogs_.chooseOpenFile(this, QStringLiteral("Open design"), QString::fromLatin1(kDesignFilter));
  if (!path.isEmpty()) OpenDesignFile(path);
}

void TMainForm::SaveDesignClick() {
  QString path = dialogs_.chooseSaveFile(this, QStringLiteral("Save design"),
                                         QString::fromLatin1(kDesignFilter), nullptr);
  if (path.isEmpty()) return;
  // With no extension typed, ".json" is added.
  if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".json");
  SaveDesignAs(path);
}

// ---- window events ------------------------------------------------------------

void TMainForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // centred_ makes the centring happen on the first showing only.
  if (!centred_) {
    centred_ = true;
    // Centre on the screen the window opens on, once; later the user decides.
    if (const QScreen* screen = this->screen()) {
      QRect r = frameGeometry();
      r.moveCenter(screen->availableGeometry().center());
      move(r.topLeft());
    }
  }
  // Every showing centres the work area in the viewport again.
  ResizePaintBox();
  if (formShown_) return;
  // The first showing loads the gallery; the work area's first paint then
  // starts the first pass.
  if (textures_.GalleryCount() == 0) {
    // The splash window stays up while the textures load.
    logo_ = std::make_unique<TLogoForm>();
    logo_->show();
    // Runs pending events so the splash window paints before the load begins.
    QCoreApplication::processEvents();
    const QString dir = TextureDir();
    // An empty texture directory falls back to the program's own directory.
    LoadGallery(dir.isEmpty() ? ProgramDir() : dir);
    logo_->hide();
  }
  // Set before the pending design opens, so OpenDesignFile does not put it back to wait.
  formShown_ = true;
  if (!pendingDesign_.isEmpty()) {
    const QString path = std::exchange(pendingDesign_, QString());
    OpenDesignFile(path);
  }
  // Schedules the work area's first paint, whose PaintBox1Painted starts the first pass now that
  // formShown_ is set.
  paintBox1_->update();
}

void TMainForm::closeEvent(QCloseEvent* event) {
  // Closing goes ahead only when the user confirms the loss of unsaved data.
  if (dialogs_.confirm(this, QString::fromLatin1(kQuitTitle), QString::fromLatin1(kQuitText),
                       QMessageBox::Information))
    event->accept();
  else
    event->ignore();
}

void TMainForm::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  ResizePaintBox();
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
  // The viewport resizes when scroll bars come and go as well as with the window; the event still
  // goes on to the base class.
  if (watched == scrollBox1_->viewport() && event->type() == QEvent::Resize) ResizePaintBox();
  return QMainWindow::eventFilter(watched, event);
}
