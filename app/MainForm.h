// The main window: holds the design being made in its controls, owns the
// working pictures and the texture gallery, and runs the render driver.
#pragma once

#include <memory>
#include <optional>

#include <QMainWindow>
#include <QPoint>

#include "app/Dialogs.h"
#include "deform/Lines.h"
#include "image/Rastiq.h"
#include "model/Design.h"
#include "render/Textures.h"

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QPlainTextEdit;
class QRadioButton;
class QScrollArea;
class QSpinBox;
class QTabWidget;
class QTimer;
class QUndoStack;
class TResultPage;
class QToolButton;
class TColorShape;
class TEnvelopeEditor;
class TLogoForm;
class TGalleryBox;
class TResizeForm;
class TSurfaceFrame;
class TWorkArea;

class TMainForm : public QMainWindow {
  Q_OBJECT
 public:
  static constexpr int kWidth = 648;
  static constexpr int kHeight = 577;
  static constexpr int kDebounceMs = 1000;

  // dialogs: the modal dialogs and message boxes to use (tests pass their own).
  explicit TMainForm(TDialogs dialogs = StandardDialogs(), QWidget* parent = nullptr);
  ~TMainForm() override;

  // The render driver: reads the controls into one design, renders it and
  // shows it. Does nothing while SettingsLocked.
  void SettingsUpdated();
  // The design as the controls hold it, and the other way round: writes a
  // design into every control with the settings locked, then renders once.
  TDesign ReadDesign() const;
  void WriteDesign(const TDesign& design);

  // Opens a design file into the window; a bad file is reported in a message
  // box and changes nothing. Before the first showing it is remembered and
  // opened once the gallery is there.
  bool OpenDesignFile(const QString& path);
  bool SaveDesignAs(const QString& path);

  // For tests and the benchmark.
  int PassCount() const { return passCount_; }
  void SetDebounceInterval(int ms);
  bool RenderStarted() const { return renderStarted_; }
  const TDib& ResultDib() const { return resultDib_.get(); }
  const TTextureSet& Textures() const { return textures_; }
  TLines& Lines() { return lines_; }
  QPoint CenterHandle() const;
  QPoint TurnHandle() const;
  TEnvelopeEditor* Editor() const { return editor_; }
  TResizeForm* ResizeDialog() const { return resizeForm_; }
  class TPrintForm* PrintDialog() const {
    return printForm_;
  }
  // Loads the texture gallery from dir now (tests: a folder of their own).
  void LoadGallery(const QString& dir);

  // Undo and redo step through finished actions; a burst of typing or spin
  // steps still waiting for its pass is finished first.
  void Undo();
  void Redo();
  QUndoStack* UndoStack() const { return undoStack_; }

  // The handlers named as the window's controls are.
  void NewBtnClick();
  void ResizeBtnClick();
  void ResizePaintBox();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Building the window, page by page.
  QWidget* MakeTopBar();
  QWidget* MakeCreatePage();
  QWidget* MakeTextSheet();
  QWidget* MakeSurfaceSheet();
  QWidget* MakeDeformSheet();
  QWidget* MakeContourSheet();
  QWidget* MakeBorderSheet();
  QWidget* MakeShadowSheet();
  QWidget* MakeEdgeSheet();
  QWidget* MakeBottomBar();
  void ConnectHandlers();

  // The driver's helpers.
  void RestartTimer();
  void Timer1Timer();
  void PaintBox1Painted();
  void ShowPicture();
  void UpdateControlStates();
  void SetMemoFont();
  void SetWorkAreaSize(int width, int height);

  // Surfaces: the target is the surface whose page is in front.
  TSurfaceFrame* ActiveSurfaceFrame() const;
  void SetTexture(int index);
  void LoadOwnTexture(const QString& path);
  void UpdateTexturePreviews();

  // Undo: every pass that shows a changed design is one step.
  struct TUndoState {
    TDesign design;
    QPoint centre, turn;
  };
  friend class TDesignCommand;
  void RecordStep();
  void ApplyUndoState(const TUndoState& state);

  // The result page.
  void ExportBtnClick();
  void Kopieren1Click();
  void PrintBtnClick();

  // The preset galleries.
  TGalleryBox* MakeGallery(const char* name, const QString& accessibleName, int count, int height,
                           QString (*thumbnail)(int));
  void VFormPaintMouseDown(int index);
  void KantePaintMouseDown(int index);
  void SchattenPaintMouseDown(int index);
  void RahmenPaintMouseDown(int index);
  void WriteBevel(const TBevelSettings& bevel);
  void WriteShadow(const TShadowSettings& shadow);
  void PageControl1Change();

  // Effect handlers whose reaction depends on a switch.
  void ChooseColour(TColorShape* shape, bool renderIfOn);
  void OpenDesignClick();
  void SaveDesignClick();

  TDialogs dialogs_;
  TTextureSet textures_;
  TDibOwner resultDib_;  // the picture shown, the work area's size
  TLines lines_;
  TEnvelopeEditor* editor_ = nullptr;

  // State of the driver.
  bool settingsLocked_ = false;
  bool renderStarted_ = false;
  bool formShown_ = false;
  bool inPaint_ = false;
  bool deformPageActive_ = false;
  bool applyingUndo_ = false;
  std::optional<TUndoState> lastState_;
  QUndoStack* undoStack_ = nullptr;
  TResultPage* resultPage_ = nullptr;
  bool modeSwitching_ = false;
  int passCount_ = 0;
  QTimer* timer1_ = nullptr;
  QString pendingDesign_;

  // Settings that no control shows.
  QString fontName_;
  int fontHeight_ = -16;
  TFrameStyle frameStyle_ = TFrameStyle::None;
  TColor lastDialogColour_ = kBlack;  // the shared colour dialog opens with it

  // Controls.
  QTabWidget* pageControl3_ = nullptr;
  QTabWidget* pageControl1_ = nullptr;
  QTabWidget* pageControl2_ = nullptr;
  QScrollArea* scrollBox1_ = nullptr;
  QWidget* scrollContent_ = nullptr;
  TWorkArea* paintBox1_ = nullptr;
  QWidget* deformSheet_ = nullptr;
  QPlainTextEdit* memo1_ = nullptr;
  QComboBox* fontList_ = nullptr;
  QToolButton* fettBtn_ = nullptr;
  QToolButton* kursivBtn_ = nullptr;
  QComboBox* ausrichtBox_ = nullptr;
  TSurfaceFrame* surfaceFrame1_ = nullptr;
  TSurfaceFrame* surfaceFrame2_ = nullptr;
  QRadioButton* moveCheck_ = nullptr;
  QRadioButton* edPointsCheck_ = nullptr;
  QRadioButton* drawFace_ = nullptr;
  QDoubleSpinBox* spiralEd_ = nullptr;
  QRadioButton* noDeform_ = nullptr;
  QRadioButton* sinDeform_ = nullptr;
  QRadioButton* randDeform_ = nullptr;
  QSpinBox* starkEd_ = nullptr;
  QSpinBox* anzahlEd_ = nullptr;
  QCheckBox* kanteCheck_ = nullptr;
  QSpinBox* kWinkEd_ = nullptr;
  QSpinBox* kBreiteEd_ = nullptr;
  QSpinBox* kLichtEd_ = nullptr;
  QComboBox* profil1Box_ = nullptr;
  QComboBox* profil2Box_ = nullptr;
  QCheckBox* bkGnd1_ = nullptr;
  QCheckBox* bkGnd2_ = nullptr;
  QCheckBox* invers1Check_ = nullptr;
  QCheckBox* kFixedWCheck_ = nullptr;
  QCheckBox* kQualCheck_ = nullptr;
  QCheckBox* schattenCheck_ = nullptr;
  TColorShape* sColorShape_ = nullptr;
  QAbstractButton* sColorBtn_ = nullptr;
  QSpinBox* sDeckEd_ = nullptr;
  QSpinBox* sWeichEd_ = nullptr;
  QComboBox* sRichtBox_ = nullptr;
  QSpinBox* sRightEd_ = nullptr;
  QSpinBox* sBottomEd_ = nullptr;
  QCheckBox* rTextcheck_ = nullptr;
  QSpinBox* rBreitEd_ = nullptr;
  QSpinBox* rHochEd_ = nullptr;
  TColorShape* rColorShape_ = nullptr;
  QAbstractButton* rColorBtn_ = nullptr;
  TGalleryBox* vFormPaint_ = nullptr;
  TGalleryBox* kantePaint_ = nullptr;
  TGalleryBox* schattenPaint_ = nullptr;
  TGalleryBox* rahmenPaint_ = nullptr;
  TResizeForm* resizeForm_ = nullptr;
  class TPrintForm* printForm_ = nullptr;
  std::unique_ptr<TLogoForm> logo_;  // the splash window, kept to the end
  bool centred_ = false;
};
