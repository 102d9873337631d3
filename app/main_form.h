#pragma once
// TMainForm: the main window. It owns the document (model/form_document.h),
// the view state, the renderer with its off-screen image, the Dirichlet data
// read from the editors, and the widgets: menus, editors, the drawing pane,
// the Draw/Stop button with its progress meter and the status bar InfoBar.
//
// The program-wide engines and drivers and the Data Window are created before
// it and outlive it; it refers to them. It creates the manual and the Edges
// Graph window (windows of their own) after itself and frees them.
//
// Every command handler returns at once while `doc.busy` is set: the engines
// pump the event loop during a computation, so any handler may be entered
// while one runs. Only the Draw/Stop button stays live (as a stop request),
// and the Preferences and View menus.

#include "app/memory_margin.h"
#include "app/yes_not_cancel.h"
#include "dirichlet/dirichlet_data.h"
#include "dirichlet/dirichlet_polyhedron.h"
#include "engine/polyhedral_cone.h"
#include "model/document_file.h"
#include "model/form_document.h"
#include "model/picking.h"
#include "model/view.h"
#include "model/view_state.h"
#include "render/bitmap32.h"
#include "render/render_surface.h"
#include "report/after_computing.h"

#include <QMainWindow>
#include <QString>

#include <chrono>
#include <functional>
#include <random>
#include <string>

class QAction;
class QColor;
class QFrame;
class QLabel;
class QLineEdit;
class QPainter;
class QPlainTextEdit;
class QPrinter;
class QPushButton;
class QStatusBar;
class QWidget;
class QTimer;
class QMouseEvent;
class QKeyEvent;
class QDragEnterEvent;
class QDropEvent;

namespace pc {

class TCursorBox;
class TDataWindow;
class TManualForm;
class TMeterBox;
class TPaintBox;
class TPolyGraph;

// The single engine and driver instances of the program, one per dimension,
// created before any window.
struct TEngines {
    TPolyhedralCone03 cone03;
    TPolyhedralCone02 cone02;
    TDirichletPolyhedron03 dirichlet03;
    TDirichletPolyhedron02 dirichlet02;
};

// The objects of one space, R^4 (N = 4) or R^3 (N = 3), that a computation
// reads and writes. The window picks them in one place (TMainForm::InSpace)
// from the document's mode, and the steps of a computation are written once
// for both spaces.
template <int N> struct TSpace {
    PolyhedralCone<N>& cone;
    DirichletPolyhedron<N>& driver;
    DirichletData<N>& dirichlet; // read from the Dirichlet editors
    VectArrayBIN<N>& input;      // the vectors of the Hyperplanes and Rays modes
    ConeResult<N>& result;
};

class TMainForm : public QMainWindow {
    Q_OBJECT

  public:
    // Creates the manual and the Edges Graph window after itself (both hidden).
    TMainForm(TEngines& engines, TDataWindow& dataWindow, QWidget* parent = nullptr);
    ~TMainForm() override;

    // ---- what the tests replace: the modal dialogs --------------------------------
    std::function<QString()> openDialog; // the chosen file, "" for Cancel
    std::function<QString()> saveDialog; // the chosen file, "" for Cancel
    std::function<TAnswer()> confirmSave;
    // The PDF file when there is no printer, "" for Cancel; proposed: the name offered.
    std::function<QString(const QString& proposed)> printDialog;
    std::function<QString(const QString& proposed)> pictureDialog; // Export Picture's PNG file
    int dirichletWorkers = 0;                                      // 0: one per logical processor

    // ---- commands ----------------------------------------------------------------
    void ComputeAndDraw();
    void OnInputClass(QAction* item);
    // New and Open ask first, as closing does, when typed input is not saved.
    void OnNewFile();
    void OnOpenFile();
    // Opens a document (.t!k) or imports a cdd file (.ine, .ext): Open after
    // its dialog, and the file named on the command line.
    void OpenFileNamed(const QString& name);
    void OnSaveFile();
    void OnSaveAs();
    void Quit1Click();
    void OnPreferences(QAction* item);
    void OnView(QAction* item);
    void OnManual();
    void OnPrintPolyhedron();
    void OnPrintPolyhedronGraph();
    // The drawing as PNG, pixel for pixel as the pane shows it (at the
    // screen's device resolution).
    void OnExportPicture();
    void OnClearDrawing(); // Ctrl+R, unless an editor has the focus

    // ---- the pipeline ----------------------------------------------------------------
    void Inform(const std::string& msg, bool withBeep);
    void InitWatch();
    void EndWatch();
    void UpdateMeter();
    void AdjustWindow();
    bool MainFormCloseQuery();
    bool InputMayGo(); // the close query, when there is unsaved input
    void ResizeMainForm(int h);
    // The pane moved to a screen of another device pixel ratio: the image
    // follows at the new resolution, the view kept.
    void FollowPixelRatio();

    // ---- painting and mouse of the paint boxes (app/paint_box.h) ---------------------
    void PaintBox(QPainter& p);
    void DrawMeter(QPainter& p);
    void OnDrawCursor(int i, QPainter& p);
    void OnDrawSpeedCursor(QPainter& p);
    void MouseDownInBox(QMouseEvent* event);
    void MouseMoveInBox(QMouseEvent* event);
    void MouseUpInBox(QMouseEvent* event);
    void OnMouseDownInCursors(int i, QMouseEvent* event);
    void OnMouseMoveInCursors(int i, QMouseEvent* event);
    void OnMouseUpInCursors(int i, QMouseEvent* event);
    void OnMouseDownSpeedCrs(QMouseEvent* event);
    void OnMouseMoveInSpeedCrs(QMouseEvent* event);
    void OnMouseUpInSpeedCrs(QMouseEvent* event);
    void OnMouseDownPM(int tag);
    void OnMouseUpPM(int tag);
    void OnTimerEvent();

    // The status bar's text.
    QString StatusText() const;
    // Texts drawn on the pane since the last computation ("See Data window",
    // the time), in drawing order.
    QStringList PaneTexts() const;

    // ---- state ------------------------------------------------------------------------
    TFormDocument doc;
    TViewState view;
    DirichletData03 dir03; // DirM03, QForm03, QPoint03, ConjMap03, Adjoint03, det, ...
    DirichletData02 dir02;
    TRenderSurface rst;
    Bitmap32 bm;         // the pane's image, black, in device pixels
    IntRect rc;          // (0, 0, pane width, pane height) in device pixels
    qreal paneRatio = 1; // device pixels per pixel of the pane

    // ---- controls, by their designer names ----------------------------------------------
    QAction* Manual1 = nullptr;
    QAction* Hyperplanes4 = nullptr;
    QAction* Dirichlet4 = nullptr;
    QAction* Hyperplanes3 = nullptr;
    QAction* Dirichlet3 = nullptr;
    QAction* Rays4 = nullptr;
    QAction* Rays3 = nullptr;
    QAction* New1 = nullptr;
    QAction* Open1 = nullptr;
    QAction* Save1 = nullptr;
    QAction* SaveAs1 = nullptr;
    QAction* PrintPolyhedron1 = nullptr;
    QAction* PrintPolyhedronGraph1 = nullptr;
    QAction* ExportPicture1 = nullptr;
    QAction* Quit1 = nullptr;
    QAction* FacetsDataItem1 = nullptr;
    QAction* EdgesGraph1 = nullptr;
    QAction* SortBefore1 = nullptr;
    QAction* sortAfter1 = nullptr;
    QAction* DrawInCube1 = nullptr;
    QAction* EachOrbitPoint1 = nullptr; // Dirichlet: the ball, each point once, not every word

    QPlainTextEdit* ConstraintsEditor1 = nullptr;
    QPlainTextEdit* GenMatrixEditor = nullptr;
    QPlainTextEdit* QFormEdit = nullptr;
    QPlainTextEdit* PointQEdit = nullptr;
    QPlainTextEdit* ConjEdit = nullptr;
    QLineEdit* wrdLenEdit = nullptr;
    QFrame* DirichDataPanel = nullptr;
    QLabel* constrLabel = nullptr;
    QLabel* ConjugLabel = nullptr;
    QLabel* QForm1 = nullptr;
    QLabel* DirichPointLabel = nullptr;
    QLabel* wordLength1 = nullptr;
    QLabel* cutFormLabel = nullptr;
    QLabel* speedLabel = nullptr;
    QLabel* scalesLabel = nullptr;
    QPushButton* LoadData = nullptr;
    QPushButton* M1 = nullptr;
    QPushButton* M2 = nullptr;
    QPushButton* M3 = nullptr;
    QPushButton* P1 = nullptr;
    QPushButton* P2 = nullptr;
    QPushButton* P3 = nullptr;
    TPaintBox* thePaintBox = nullptr;
    TMeterBox* waitMeterBox = nullptr;
    TCursorBox* xScMeter = nullptr;
    TCursorBox* yScMeter = nullptr;
    TCursorBox* zScMeter = nullptr;
    TCursorBox* SpeedCursor = nullptr;
    QStatusBar* InfoBar = nullptr;
    QTimer* Timer1 = nullptr;

    TManualForm* ManualForm = nullptr; // owned, a window of its own
    TPolyGraph* PolyGraph = nullptr;   // owned, a window of its own

  signals:
    // The window has closed for good: the application ends.
    void Closed();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // A file dropped on the window is opened as Open opens it.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    ViewContext Ctx();
    // Carries out what a view handler asks of the window; cursor is the box
    // whose picture the handler changed.
    void Apply(const ViewOutcome& o, QWidget* cursor = nullptr);
    void PaintHighlight(QPainter& p);
    bool ChoosePrinter(QPrinter& printer);
    void PrintWith(const std::function<std::string(QPrinter&)>& print);
    void BuildMenus();
    void BuildControls();
    void ConnectEngines();

    template <int N> TSpace<N> Space();
    // Calls f with the space of the document's mode.
    template <class F> decltype(auto) InSpace(F&& f) {
        if (doc.dim == 2) return f(Space<3>());
        return f(Space<4>());
    }
    template <int N> bool Compute(TSpace<N> s);
    template <int N> bool ReadDataHyperplanes(TSpace<N> s);
    template <int N> void ComputePolyhedron(TSpace<N> s, bool implicit);
    template <int N> bool ReadDataDirichlet(TSpace<N> s);
    template <int N> void ComputePolyhedronDirichlet(TSpace<N> s);
    template <int N> void OnTerminateCtrlThread(const std::string& status);
    template <int N> void DoAfterComputing(TSpace<N> s);
    template <int N>
    QStringList DirichletPaneLines(const DirichletPolyhedron<N>& driver,
                                   const ConeResult<N>& result) const;
    template <int N> std::string StoppedDirichletText(const DirichletPolyhedron<N>& driver) const;
    void WriteReport(const ReportText& report);
    void FailedComputation(const std::string& message);
    void ClearPane();
    void DiscardPendingInput();
    void SetDrawCaption(bool busyCaption);
    void SetButtonCaption(const QString& caption, const QColor& colour);
    void CopyImageToPane();
    void SetModeChecks();
    void SetConstraintsText(const QString& text);
    void InformText(const QString& msg, bool withBeep);
    bool WriteToDisk();
    TDocument DocumentFromEditors() const;
    void EditorsFromDocument(const TDocument& d);
    void ResetScales();
    void ImportCddFile(const QString& name);
    bool ReadOrInform(const QString& name, const std::function<void()>& read);
    // The document's name without folder and extension, for the names the
    // save dialogs propose.
    QString DocumentBaseName() const;
    void ShowOpenedInput(const QString& name);
    QString RunOpenDialog();
    QString RunSaveDialog();

    TEngines& engines;
    TDataWindow& DataWindow;
    TMemoryMargin margin; // given back when a computation runs out of memory

    std::mt19937 rng;
    std::chrono::steady_clock::time_point startTime; // of the last click on the button
    std::chrono::steady_clock::time_point endTime;   // of the last after-computing work
    int meterDrawn = -1;           // green length on screen, -2: erased, -1: unknown
    QString paneCentredText;       // "See Data window" when the result is not drawn
    QStringList paneLines;         // texts at (10, 10), (10, 24), ...
    bool runningDirichlet = false; // the button stops a Dirichlet driver
    bool stoppedDirichlet = false; // the running Dirichlet computation was asked to stop
    bool pendingClose = false;     // closing waits for the computation to stop
    bool shuttingDown = false;     // callbacks of the drivers are ignored from now on
    PaneHighlight paneHighlight;   // the picked vertex or edge, drawn on the pane only
};

// The program keeps no configuration between runs, but Qt's file dialogs
// write their history and layout with QSettings (QtProject.conf): their
// settings go to `folder`, which the program removes when it ends. Call it
// before the first dialog.
void KeepSettingsIn(const QString& folder);

// The program's arguments, Qt's own options already taken out: at most one
// file, opened in the window as Open opens it. More is a usage error: false,
// with the usage on stderr, and nothing opened.
bool OpenCommandLineFile(TMainForm& form, const QStringList& arguments);

} // namespace pc
