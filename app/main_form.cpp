#include "app/main_form.h"

#include "app/manual_form.h"
#include "app/paint_box.h"
#include "app/print/print.h"
#include "core/failure.h"
#include "core/memory.h"
#include "core/reader.h"
#include "graph/poly_graph.h"
#include "model/cdd_file.h"
#include "model/document_file.h"
#include "model/picking.h"
#include "model/view.h"
#include "report/data_window.h"
#include "report/report.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace pc {

namespace {

const QColor kBusyCaption(Qt::red);
const QColor kIdleCaption(0, 0, 128); // navy
const QColor kMeterTrack(187, 187, 187);
const QColor kMeterDone(0, 170, 0);
constexpr uint32_t kBlack = 0xFF000000u;
constexpr qint64 kLargestDocument = 16 * 1024 * 1024; // bytes the Open command reads

constexpr int kEditorWidth = 283;
constexpr int kPanelWidth = 281;
constexpr int kPanelHeight = 159;
constexpr int kChangerSize = 21;
constexpr int kMeterReach = 20; // the progress meter's reach beyond the button's sides

// The editors hold 8-bit text; characters outside Latin-1 become '?', which
// the reader passes over like any other character without meaning.
std::string ToAnsi(const QString& s) {
    const QByteArray b = s.toLatin1();
    return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

QString FromAnsi(const std::string& s) {
    return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
}

// Texts composed with CR LF line ends, for an editor that keeps lines.
QString EditorLinesOf(const std::string& crlfText) {
    return FromAnsi(WithLfLineEnds(crlfText));
}

// The cube item's captions ("Draw in Cube", "Hide Cube", "Show in Cube") keep
// their mnemonic on "Cube".
QString CubeCaption(const std::string& caption) {
    return QString::fromStdString(caption).replace("Cube", "&Cube");
}

int Right(const QWidget* w) {
    return w->x() + w->width();
}
int Bottom(const QWidget* w) {
    return w->y() + w->height();
}

QString PathOf(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}
std::string PathOf(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// Installed on the application, it eats the mouse and key input addressed to
// the program's windows; dialogs opened meanwhile get theirs.
class TInputSwallower : public QObject {
  public:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::ContextMenu:
            break;
        default:
            return false;
        }
        const auto* w = qobject_cast<QWidget*>(receiver);
        if (!w || qobject_cast<const QDialog*>(w->window())) return false;
        // An accepted override keeps the key from reaching a shortcut too.
        if (event->type() == QEvent::ShortcutOverride) event->accept();
        return true;
    }
};

} // namespace

// ---- construction -------------------------------------------------------------------

TMainForm::TMainForm(TEngines& engines0, TDataWindow& dataWindow, QWidget* parent)
    : QMainWindow(parent), engines(engines0), DataWindow(dataWindow) {
    setWindowTitle("Polyhedron in R^3");
    BuildMenus();
    BuildControls();
    ConnectEngines();

    doc.cc03.resize(kInitialInputSlots);
    doc.cc02.resize(kInitialInputSlots);
    doc.poly.cutForm = {1, 0, 0, 0};
    InitViewState(view, doc.poly);
    bm.fillColor = kBlack;
    rng.seed(static_cast<std::mt19937::result_type>(
        std::chrono::steady_clock::now().time_since_epoch().count()));

    // At the top of the screen; as high as the work area allows, at most 800
    // pixels; the layout follows from that height.
    const QRect work = screen()->availableGeometry();
    const int caption = style()->pixelMetric(QStyle::PM_TitleBarHeight);
    const int frame = 4;
    const int height = std::min(800, work.height() - caption - 2 * frame);
    ResizeMainForm(height - 120);
    move(work.left(), work.top());

    ManualForm = new TManualForm;
    PolyGraph = new TPolyGraph;
    PolyGraph->SetGraphFlag(&doc.thereIsGraph);
}

TMainForm::~TMainForm() {
    // A Dirichlet worker may be waiting for its progress call to run on this
    // thread: keep the events flowing until both drivers are idle, ignoring
    // what they deliver.
    shuttingDown = true;
    doc.stop = true;
    while (engines.dirichlet03.Busy() || engines.dirichlet02.Busy()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        engines.dirichlet03.WaitFor(std::chrono::milliseconds(5));
        engines.dirichlet02.WaitFor(std::chrono::milliseconds(5));
    }
    // An idle driver may still be posting its completion to this window: let
    // its controller end, so that the event is queued for this window and
    // goes with it, not to a later window at the same address.
    engines.dirichlet03.Wait();
    engines.dirichlet02.Wait();
    engines.dirichlet03.link = TDirichletLink();
    engines.dirichlet02.link = TDirichletLink();
    engines.cone03.link = TEngineLink();
    engines.cone02.link = TEngineLink();
    delete PolyGraph;
    delete ManualForm;
}

void TMainForm::BuildMenus() {
    QMenu* file = menuBar()->addMenu("&File");
    // Qt would hide the separator that closes the menu after "Quit".
    file->setSeparatorsCollapsible(false);
    Manual1 = file->addAction("&Manual...", this, &TMainForm::OnManual);
    file->addSeparator();
    auto mode = [&](const char* caption) {
        QAction* item = file->addAction(caption);
        item->setCheckable(true);
        connect(item, &QAction::triggered, this, [this, item] { OnInputClass(item); });
        return item;
    };
    // Mnemonics: one letter per item of the menu, none shared.
    Hyperplanes4 = mode("4-dim Polyhedral Cone,  &Hyperplanes");
    Dirichlet4 = mode("4-dim Polyhedral Cone,  &Dirichlet");
    Hyperplanes3 = mode("3-dim Polyhedral Cone,  Hyp&erplanes");
    Dirichlet3 = mode("3-dim Polyhedral Cone, Dir&ichlet");
    Rays4 = mode("4-dim Polyhedral Cone,  &Rays");
    Rays3 = mode("3-dim Polyhedral Cone,  Ra&ys");
    Hyperplanes4->setChecked(true);
    file->addSeparator();
    // The usual keys of these commands; none is taken by the window's own
    // keys (Ctrl+R, the edit keys) or by the editors.
    New1 = file->addAction("&New", this, &TMainForm::OnNewFile);
    New1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    Open1 = file->addAction("&Open...", this, &TMainForm::OnOpenFile);
    Open1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    Save1 = file->addAction("&Save", this, &TMainForm::OnSaveFile);
    Save1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    SaveAs1 = file->addAction("Save &As...", this, &TMainForm::OnSaveAs);
    SaveAs1->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    file->addSeparator();
    PrintPolyhedron1 = file->addAction("&Print polyhedron...", this, &TMainForm::OnPrintPolyhedron);
    PrintPolyhedron1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    PrintPolyhedronGraph1 =
        file->addAction("Print Polyhedron &Graph...", this, &TMainForm::OnPrintPolyhedronGraph);
    ExportPicture1 = file->addAction("Export Pic&ture...", this, &TMainForm::OnExportPicture);
    file->addSeparator();
    Quit1 = file->addAction("&Quit", this, &TMainForm::Quit1Click);
    Quit1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    file->addSeparator();

    QMenu* viewMenu = menuBar()->addMenu("&View");
    FacetsDataItem1 = viewMenu->addAction("&Data Window");
    FacetsDataItem1->setData(0);
    EdgesGraph1 = viewMenu->addAction("&Edges Graph");
    EdgesGraph1->setData(1);
    connect(viewMenu, &QMenu::triggered, this, &TMainForm::OnView);

    QMenu* preferences = menuBar()->addMenu("&Preferences");
    SortBefore1 = preferences->addAction("Sort &before computation");
    SortBefore1->setCheckable(true);
    sortAfter1 = preferences->addAction("Sort &after computation");
    sortAfter1->setCheckable(true);
    DrawInCube1 = preferences->addAction(CubeCaption("Draw in Cube"));
    EachOrbitPoint1 = preferences->addAction("Each &Orbit Point Once");
    EachOrbitPoint1->setCheckable(true);
    connect(preferences, &QMenu::triggered, this, &TMainForm::OnPreferences);

    // The standard edit actions act on the editor that has the focus. An
    // editor with the focus takes these keys itself; the actions serve the
    // rest of the window.
    auto edit = [&](const char* caption, QKeySequence::StandardKey key, auto onEdit, auto onLine) {
        auto* a = new QAction(caption, this);
        a->setShortcut(key);
        addAction(a);
        connect(a, &QAction::triggered, this, [onEdit, onLine] {
            QWidget* w = QApplication::focusWidget();
            if (auto* e = qobject_cast<QPlainTextEdit*>(w))
                onEdit(e);
            else if (auto* l = qobject_cast<QLineEdit*>(w))
                onLine(l);
        });
    };
    edit(
        "Cut", QKeySequence::Cut, [](QPlainTextEdit* e) { e->cut(); },
        [](QLineEdit* l) { l->cut(); });
    edit(
        "Copy", QKeySequence::Copy, [](QPlainTextEdit* e) { e->copy(); },
        [](QLineEdit* l) { l->copy(); });
    edit(
        "Paste", QKeySequence::Paste, [](QPlainTextEdit* e) { e->paste(); },
        [](QLineEdit* l) { l->paste(); });
    edit(
        "Select All", QKeySequence::SelectAll, [](QPlainTextEdit* e) { e->selectAll(); },
        [](QLineEdit* l) { l->selectAll(); });
    edit(
        "Delete", QKeySequence::Delete,
        [](QPlainTextEdit* e) {
            QTextCursor c = e->textCursor();
            c.deleteChar(); // the selection, or the character after the cursor
            e->setTextCursor(c);
        },
        [](QLineEdit* l) { l->del(); });
}

void TMainForm::BuildControls() {
    auto* central = new QWidget(this);
    setCentralWidget(central);
    InfoBar = statusBar();
    InfoBar->setSizeGripEnabled(false);

    QFont editorFont("MS Sans Serif");
    editorFont.setStyleHint(QFont::SansSerif);
    editorFont.setPixelSize(16);

    auto editor = [&](QWidget* parent, const QFont& font, bool wantTabs) {
        auto* e = new QPlainTextEdit(parent);
        e->setFrameShape(QFrame::NoFrame);
        e->setFont(font);
        e->setTabChangesFocus(!wantTabs);
        return e;
    };
    ConstraintsEditor1 = editor(central, editorFont, false);
    ConstraintsEditor1->setObjectName("ConstraintsEditor1");
    ConstraintsEditor1->setLineWrapMode(QPlainTextEdit::NoWrap);
    ConstraintsEditor1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ConstraintsEditor1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    GenMatrixEditor = editor(central, editorFont, false);
    GenMatrixEditor->setObjectName("GenMatrixEditor");
    GenMatrixEditor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    constrLabel = new QLabel("Constraints data", central);
    QFont georgia("Georgia");
    georgia.setStyleHint(QFont::Serif);
    constrLabel->setFont(georgia);

    DirichDataPanel = new QFrame(central);
    DirichDataPanel->setFrameShape(QFrame::StyledPanel);
    ConjEdit = editor(DirichDataPanel, editorFont, true);
    ConjEdit->setGeometry(64, 11, 213, 40);
    QFormEdit = editor(DirichDataPanel, editorFont, false);
    QFormEdit->setGeometry(55, 56, 221, 41);
    PointQEdit = editor(DirichDataPanel, editorFont, true);
    PointQEdit->setGeometry(60, 101, 221, 36);
    // Scroll bars that come and go with the wrapping would make a wrapped
    // editor lay itself out again and again: the small editors have none,
    // the matrices' editor always has its vertical one.
    for (QPlainTextEdit* e : {ConjEdit, QFormEdit, PointQEdit}) {
        e->document()->setDocumentMargin(2);
        e->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        e->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    // The point is one line: it scrolls sideways, under a line's height
    // above its scroll bar, instead of wrapping out of sight.
    PointQEdit->setLineWrapMode(QPlainTextEdit::NoWrap);
    PointQEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    wrdLenEdit = new QLineEdit("2", DirichDataPanel);
    wrdLenEdit->setAlignment(Qt::AlignCenter);
    wrdLenEdit->setFrame(false);
    wrdLenEdit->setGeometry(146, 139, 25, 18);
    auto panelLabel = [&](const char* caption, QWidget* beside) {
        auto* l = new QLabel(caption, DirichDataPanel);
        l->adjustSize();
        l->move(4, beside->y() + 2);
        return l;
    };
    ConjugLabel = panelLabel("Conj Matr", ConjEdit);
    QForm1 = panelLabel("Q Form", QFormEdit);
    DirichPointLabel = panelLabel("Point Q", PointQEdit);
    wordLength1 = panelLabel("Word Length", wrdLenEdit);
    wordLength1->move(wrdLenEdit->x() - wordLength1->width() - 6, wrdLenEdit->y());

    setAcceptDrops(true);
    thePaintBox = new TPaintBox(*this, central);
    QFont paneFont = thePaintBox->font();
    paneFont.setPixelSize(12);
    thePaintBox->setFont(paneFont);

    cutFormLabel = new QLabel("Cut form changers", central);
    speedLabel = new QLabel("Speed", central);
    scalesLabel = new QLabel("Scales", central);
    auto changer = [&](const char* caption, int tag) {
        auto* b = new QPushButton(caption, central);
        b->resize(kChangerSize, kChangerSize);
        connect(b, &QPushButton::pressed, this, [this, tag] { OnMouseDownPM(tag); });
        connect(b, &QPushButton::released, this, [this, tag] { OnMouseUpPM(tag); });
        return b;
    };
    M1 = changer("-", 1);
    P1 = changer("+", 4);
    M2 = changer("-", 2);
    P2 = changer("+", 5);
    M3 = changer("-", 3);
    P3 = changer("+", 6);
    QPushButton* const minus[] = {M1, M2, M3};
    QPushButton* const plus[] = {P1, P2, P3};
    for (int k = 0; k < 3; ++k) {
        minus[k]->setToolTip(QString("Hold to turn the cut form towards coordinate %1").arg(k + 1));
        plus[k]->setToolTip(
            QString("Hold to turn the cut form away from coordinate %1").arg(k + 1));
    }
    SpeedCursor = new TCursorBox(*this, 0, central);
    SpeedCursor->setToolTip("Speed of the cut form changers: drag the mark");
    xScMeter = new TCursorBox(*this, 1, central);
    yScMeter = new TCursorBox(*this, 2, central);
    zScMeter = new TCursorBox(*this, 3, central);
    const char* axes[] = {"x", "y", "z"};
    for (TCursorBox* c : {xScMeter, yScMeter, zScMeter})
        c->setToolTip(QString("Stretch the drawing along its %1 axis, 0.05 to 20 times: drag the "
                              "mark")
                          .arg(axes[c->tag - 1]));

    LoadData = new QPushButton("Draw", central);
    LoadData->setObjectName("LoadData");
    LoadData->resize(75, 25);
    LoadData->setFocusPolicy(Qt::NoFocus);
    LoadData->setToolTip("Compute the cone of the input and draw it; stops a running computation");
    SetDrawCaption(false);
    connect(LoadData, &QPushButton::clicked, this, &TMainForm::ComputeAndDraw);
    waitMeterBox = new TMeterBox(*this, central);
    waitMeterBox->setAutoFillBackground(true);

    Timer1 = new QTimer(this);
    Timer1->setInterval(50);
    connect(Timer1, &QTimer::timeout, this, &TMainForm::OnTimerEvent);

    // Whatever changes the input after an open or a save makes the document
    // unsaved, so that closing asks again; Open and Save set it saved.
    auto unsaved = [this] { doc.saved = false; };
    for (QPlainTextEdit* e : {ConstraintsEditor1, GenMatrixEditor, QFormEdit, PointQEdit, ConjEdit})
        connect(e, &QPlainTextEdit::textChanged, this, unsaved);
    connect(wrdLenEdit, &QLineEdit::textChanged, this, unsaved);

    AdjustWindow();
    constrLabel->setText("Constraints data"); // until the first mode change or open
}

void TMainForm::ConnectEngines() {
    auto meter = [this](double fraction) {
        doc.waitMeter = fraction;
        UpdateMeter();
    };
    for (TEngineLink* link : {&engines.cone03.link, &engines.cone02.link}) {
        link->stop = &doc.stop;
        link->processMessages = [] { QCoreApplication::processEvents(); };
        link->updateMeter = meter;
    }
}

// The pane is a square of h rounded down to a multiple of 8; the changers,
// the speed cursor, the button and the scales sit below it, the editors to its
// right.
void TMainForm::ResizeMainForm(int h) {
    cutFormLabel->adjustSize();
    speedLabel->adjustSize();
    scalesLabel->adjustSize();
    // A small screen shrinks the pane only as far as every control stays in
    // view: below it, the button with its meter (reaching 20 pixels to the
    // left) between the speed cursor and the scales; beside it, the matrices'
    // editor above the Dirichlet panel. The window may then outgrow the screen.
    const int speedRight = 2 + speedLabel->width() + 6 + kSpeedCursorWidth;
    const int rowWidth = speedRight + kScaleCursorWidth + scalesLabel->width() + LoadData->width() +
                         10 + 2 * kMeterReach;
    const int paneToSpeedBottom = 4 + cutFormLabel->height() + 2 + kChangerSize + 2 + kCursorHeight;
    const int columnHeight = 4 + constrLabel->sizeHint().height() + 2 +
                             GenMatrixEditor->minimumSizeHint().height() + 2 + kPanelHeight;
    const int smallest = std::max(rowWidth, columnHeight - 2 - paneToSpeedBottom);
    const int side = std::max({8, h / 8 * 8, (smallest + 7) / 8 * 8});
    thePaintBox->setGeometry(2, 2, side, side);
    // The renderer draws at the screen's device resolution: on a screen of
    // device pixel ratio 2 the image has twice the pane's side, shown 1:1.
    paneRatio = thePaintBox->devicePixelRatioF();
    const int device = qRound(side * paneRatio);
    rc = {0, 0, device, device};
    bm.SetSize(device, device);

    cutFormLabel->move(2, Bottom(thePaintBox) + 4);
    const int buttonsTop = Bottom(cutFormLabel) + 2;
    int x = 2;
    for (QPushButton* b : {M1, P1, M2, P2, M3, P3}) {
        b->move(x, buttonsTop);
        x += kChangerSize + (b == P1 || b == P2 ? 6 : 0);
    }
    speedLabel->move(2, Bottom(M1) + 2);
    SpeedCursor->setGeometry(Right(speedLabel) + 6, Bottom(M1) + 2, kSpeedCursorWidth,
                             kCursorHeight);

    const int g = (side - Right(SpeedCursor) - kScaleCursorWidth - scalesLabel->width() -
                   LoadData->width() - 10) /
                  2;
    LoadData->move(Right(SpeedCursor) + g, buttonsTop);
    const int cursorsLeft = Right(LoadData) + g + scalesLabel->width() + 8;
    xScMeter->setGeometry(cursorsLeft, cutFormLabel->y(), kScaleCursorWidth, kCursorHeight);
    yScMeter->setGeometry(cursorsLeft, Bottom(xScMeter) + 2, kScaleCursorWidth, kCursorHeight);
    zScMeter->setGeometry(cursorsLeft, Bottom(yScMeter) + 2, kScaleCursorWidth, kCursorHeight);
    scalesLabel->move(Right(LoadData) + g, yScMeter->y());

    // The meter spans the button widened by 20 pixels on each side, 4 to 9
    // pixels below it.
    waitMeterBox->setGeometry(LoadData->x() - kMeterReach, Bottom(LoadData) + 4,
                              LoadData->width() + 2 * kMeterReach + 1, 5);

    const int editorLeft = Right(thePaintBox) + 2;
    constrLabel->setGeometry(editorLeft, 4, kEditorWidth, constrLabel->sizeHint().height());
    const int editorTop = Bottom(constrLabel) + 2;
    ConstraintsEditor1->setGeometry(editorLeft, editorTop, kEditorWidth,
                                    Bottom(SpeedCursor) - editorTop);
    DirichDataPanel->setGeometry(editorLeft, Bottom(SpeedCursor) - kPanelHeight, kPanelWidth,
                                 kPanelHeight);
    GenMatrixEditor->setGeometry(editorLeft, editorTop, kPanelWidth,
                                 ConstraintsEditor1->height() - kPanelHeight - 2);

    const int width = Right(ConstraintsEditor1) + 6;
    const int height = std::max(Bottom(SpeedCursor), Bottom(zScMeter)) + 4;
    centralWidget()->setFixedSize(width, height);
    setFixedSize(width, menuBar()->sizeHint().height() + height + InfoBar->sizeHint().height());
}

void TMainForm::FollowPixelRatio() {
    const qreal ratio = thePaintBox->devicePixelRatioF();
    if (ratio == paneRatio) return;
    paneRatio = ratio;
    const int device = qRound(thePaintBox->width() * paneRatio);
    rc = {0, 0, device, device};
    bm.SetSize(device, device);
    paneHighlight = PaneHighlight{};
    if (doc.alreadyDrawn && !doc.busy) {
        // The renderer scales its view to the new rectangle, as for printing.
        if (!rst.ChangeOutputRect(rc).empty()) {
            ClearPane();
            return;
        }
        if (doc.mustGraph)
            PolyGraph->DrawGraph(rst, rc, doc.poly.fData, doc.poly.vData, doc.poly.lastEdge,
                                 doc.poly.edgesListI, doc.poly.edgesListR, doc.res03.ineqs,
                                 doc.res03.rays);
    }
    thePaintBox->update();
}

// ---- messages and the busy state ----------------------------------------------------------

void TMainForm::Inform(const std::string& msg, bool withBeep) {
    InformText(QString::fromLocal8Bit(msg.data(), static_cast<qsizetype>(msg.size())), withBeep);
}

void TMainForm::InformText(const QString& msg, bool withBeep) {
    if (withBeep) QApplication::beep();
    if (msg.isEmpty())
        InfoBar->clearMessage();
    else
        InfoBar->showMessage(msg);
}

QString TMainForm::StatusText() const {
    return InfoBar->currentMessage();
}

QStringList TMainForm::PaneTexts() const {
    QStringList texts;
    if (!paneCentredText.isEmpty()) texts << paneCentredText;
    return texts + paneLines;
}

void TMainForm::SetDrawCaption(bool busyCaption) {
    SetButtonCaption(busyCaption ? "Stop" : "Draw", busyCaption ? kBusyCaption : kIdleCaption);
}

void TMainForm::SetButtonCaption(const QString& caption, const QColor& colour) {
    LoadData->setText(caption);
    QPalette pal = LoadData->palette();
    pal.setColor(QPalette::ButtonText, colour);
    LoadData->setPalette(pal);
}

void TMainForm::InitWatch() {
    doc.alreadyDrawn = false;
    doc.stop = false;
    SetDrawCaption(true);
    LoadData->repaint();
    doc.busy = true;
}

void TMainForm::EndWatch() {
    doc.stop = false;
    doc.busy = false;
    SetDrawCaption(false);
    LoadData->repaint();
    doc.waitMeter = -1;
    UpdateMeter();
    if (pendingClose)
        QTimer::singleShot(0, this, [this] {
            if (!pendingClose || doc.busy) return;
            pendingClose = false;
            close();
        });
}

// After a command that held the window without handling events (the work
// after a computation, printing, opening a large file): the clicks and keys
// given meanwhile were aimed at what the window showed before, so they are
// dropped instead of replayed on what it shows now; a click on "Stop" that
// came too late must not start a new run. Everything else pending is handled.
void TMainForm::DiscardPendingInput() {
    TInputSwallower swallower;
    qApp->installEventFilter(&swallower);
    for (int pass = 0; pass < 4; ++pass)
        if (!QAbstractEventDispatcher::instance()->processEvents(QEventLoop::AllEvents)) break;
    qApp->removeEventFilter(&swallower);
}

// The engines call this at fixed intervals; the meter is repainted only when
// its green part changes length.
void TMainForm::UpdateMeter() {
    const int length = doc.waitMeter < 0 ? -2 : MeterLength(doc.waitMeter, LoadData->width());
    if (length == meterDrawn) return;
    meterDrawn = length;
    waitMeterBox->repaint();
}

void TMainForm::DrawMeter(QPainter& p) {
    if (doc.waitMeter < 0) return; // the box's own background erases the meter
    // Lines 2 pixels wide at y = 6 below the button's bottom edge plus 4.
    const int w = LoadData->width() + 40;
    p.fillRect(QRect(0, 1, w, 2), kMeterTrack);
    const int length = MeterLength(doc.waitMeter, LoadData->width());
    if (length > 0) p.fillRect(QRect(0, 1, length, 2), kMeterDone);
}

// ---- the Draw/Stop button -----------------------------------------------------------------

namespace {

template <int N> void ReleaseStorage(PolyhedralCone<N>& cone) {
    TEngineLink link = std::move(cone.link);
    cone = PolyhedralCone<N>();
    cone.link = std::move(link);
}

} // namespace

void TMainForm::ComputeAndDraw() {
    if (doc.busy) {
        // Re-entered from inside a computation: only a stop request. The
        // time shown afterwards is the whole run's, from its own click.
        doc.stop = LoadData->text() == "Stop";
        if (doc.stop && runningDirichlet) stoppedDirichlet = true;
        return;
    }
    startTime = std::chrono::steady_clock::now();
    rng.seed(static_cast<std::mt19937::result_type>(startTime.time_since_epoch().count()));
    doc.waitMeter = -1;
    UpdateMeter();
    InformText(QString(), false);
    try {
        // Without the reserve a failing GMP allocation could only end the
        // program, without the margin a failing allocation of Qt's after the
        // computation: refuse the computation instead, the document stays.
        if (!RearmMemoryReserve() || !margin.Take()) throw std::bad_alloc();
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                doc.poly.M4[i][j] = i == j ? 1 : 0;
        // Nothing more here when the input is not read, or when a Dirichlet
        // driver has started: its completion does the rest.
        if (!InSpace([this](auto s) { return Compute(s); })) return;
        ThrowIfMemoryExhausted();
    } catch (const std::bad_alloc&) {
        FailedComputation("Not enough memory");
    } catch (const std::exception& e) {
        FailedComputation(e.what());
    }
    if (!doc.busy) DiscardPendingInput();
}

void TMainForm::FailedComputation(const std::string& message) {
    if (MemoryExhausted() || message.rfind("Not enough memory", 0) == 0) {
        // The engines keep their lists from one run to the next; after this
        // failure they are at their largest. Give them back, with the input
        // read for them and the margin, and hand the freed heap back to the
        // system: the editors, the clipboard and the next computation need
        // room, which the freed blocks left in malloc's heap do not give them.
        if (!engines.cone03.Busy()) ReleaseStorage(engines.cone03);
        if (!engines.cone02.Busy()) ReleaseStorage(engines.cone02);
        VectArrayBI03().swap(doc.cc03);
        VectArrayBI02().swap(doc.cc02);
        doc.lastC = -1;
        margin.Release();
        ReturnFreeMemory();
        RearmMemoryReserve();
    }
    Inform(message, true);
    runningDirichlet = false;
    EndWatch();
    doc.waitMeter = -1;
    UpdateMeter();
    DataWindow.ShowFailure();
}

template <int N> TSpace<N> TMainForm::Space() {
    if constexpr (N == 4)
        return {engines.cone03, engines.dirichlet03, dir03, doc.cc03, doc.res03};
    else
        return {engines.cone02, engines.dirichlet02, dir02, doc.cc02, doc.res02};
}

// Reads the input and computes; true when the result is there and the
// after-computing work done.
template <int N> bool TMainForm::Compute(TSpace<N> s) {
    if (doc.iType == InputType::Dirichlet) {
        if (ReadDataDirichlet(s)) {
            InitWatch();
            DiscardPendingInput();
            ComputePolyhedronDirichlet(s);
        }
        return false;
    }
    if (!ReadDataHyperplanes(s)) return false;
    InitWatch();
    // A click given while the input was read (a large paste takes seconds)
    // was aimed at "Draw": delivered now, it would stop the new run.
    DiscardPendingInput();
    ComputePolyhedron(s, doc.iType == InputType::Hyperplanes);
    EndWatch();
    DoAfterComputing(s);
    return true;
}

template <int N> bool TMainForm::ReadDataHyperplanes(TSpace<N> s) {
    doc.thereIsGraph = false;
    return ReadHyperplanes<N>(ToAnsi(ConstraintsEditor1->toPlainText()), s.input, doc.lastC);
}

// ComputePolyhedronHyperplanes (implicit) and ComputePolyhedronParametric:
// the engine runs here, on the interface thread, pumping events as it goes.
template <int N> void TMainForm::ComputePolyhedron(TSpace<N> s, bool implicit) {
    s.cone.link.sortBefore = doc.sortBefore;
    s.cone.link.sortAfter = doc.sortAfter;
    const std::string status = s.cone.ComputePolyhedralCone(doc.lastC, s.input, implicit);
    Inform(status, false);
    if (!status.empty()) throw TPolyError(status);
    s.result = s.cone.TakeResult(doc.iType);
    doc.d = s.result.d;
    doc.pDim = s.result.pDim;
    if constexpr (N == 4)
        doc.mustGraph = GraphWorthDrawing(s.result);
    else
        doc.mustGraph = false;
}

template <int N> bool TMainForm::ReadDataDirichlet(TSpace<N> s) {
    doc.thereIsGraph = false;
    TDirichletTexts texts{ToAnsi(QFormEdit->toPlainText()), ToAnsi(PointQEdit->toPlainText()),
                          ToAnsi(wrdLenEdit->text()), ToAnsi(GenMatrixEditor->toPlainText()),
                          ToAnsi(ConjEdit->toPlainText())};
    const TDirichletTexts before = texts;
    // The reading corrects the word length and drops a conjugating matrix
    // that is not in force, also when it fails half-way.
    auto showCorrections = [&] {
        if (texts.wordLength != before.wordLength) wrdLenEdit->setText(FromAnsi(texts.wordLength));
        if (texts.conj != before.conj) ConjEdit->setPlainText(FromAnsi(texts.conj));
    };
    auto inform = [this](const std::string& msg, bool withBeep) { Inform(msg, withBeep); };
    bool ok = false;
    try {
        ok = pc::ReadDataDirichlet<N>(texts, s.dirichlet, inform);
    } catch (...) {
        showCorrections();
        throw;
    }
    showCorrections();
    return ok;
}

// Starts the driver and returns: the workers run on their own threads, worker
// 0's progress is drawn here while it waits, and the completion is queued to
// this thread.
template <int N> void TMainForm::ComputePolyhedronDirichlet(TSpace<N> s) {
    auto& driver = s.driver;
    driver.link.sortAfter = doc.sortAfter;
    driver.link.sortAfterAtMerge = &doc.sortAfter; // the preference when the workers are done
    driver.link.stop = &doc.stop;
    driver.link.orbit = EachOrbitPoint1->isChecked();
    driver.link.progress = [this](double fraction) {
        QMetaObject::invokeMethod(
            this,
            [this, fraction] {
                if (shuttingDown) return;
                doc.waitMeter = fraction;
                UpdateMeter();
            },
            Qt::BlockingQueuedConnection);
    };
    driver.link.completed = [this](const std::string& status) {
        QMetaObject::invokeMethod(
            this, [this, status] { OnTerminateCtrlThread<N>(status); }, Qt::QueuedConnection);
    };
    stoppedDirichlet = false;
    runningDirichlet = true;
    const std::string status = driver.ComputePolyhedralCone(s.dirichlet, dirichletWorkers);
    if (!status.empty()) {
        runningDirichlet = false;
        throw TPolyError(status);
    }
}

// The driver has merged the workers' results (or failed): take them over,
// leave the busy state, draw and report.
template <int N> void TMainForm::OnTerminateCtrlThread(const std::string& status) {
    if (shuttingDown) return;
    runningDirichlet = false;
    const TSpace<N> s = Space<N>();
    s.result = s.driver.TakeResult();
    doc.d = s.result.d;
    doc.pDim = s.result.pDim;
    doc.mustGraph = false;
    EndWatch();
    try {
        if (!status.empty()) {
            stoppedDirichlet = false;
            FailedComputation(status);
            return;
        }
        DoAfterComputing(s); // the pane says what a stop left out (DirichletPaneLines)
        ThrowIfMemoryExhausted();
        if (stoppedDirichlet) Inform(StoppedDirichletText(s.driver), true);
    } catch (const std::bad_alloc&) {
        FailedComputation("Not enough memory");
    } catch (const std::exception& e) {
        FailedComputation(e.what());
    }
    stoppedDirichlet = false;
    DiscardPendingInput();
}

namespace {

// What a Dirichlet run went through: the points (with conjugation, the
// elements) of the ball in an orbit run, else the words.
template <int N> QString DirichletUnits(const DirichletPolyhedron<N>& driver) {
    if (driver.distinctPoints < 0) return "words";
    return driver.withConj ? "elements" : "points";
}

} // namespace

// The pane's count of a Dirichlet run: the words (R^4 only), or the distinct
// points of an orbit run. After a stop only what was reached counts, and the
// pane says that the drawing is not the whole cone.
template <int N>
QStringList TMainForm::DirichletPaneLines(const DirichletPolyhedron<N>& driver,
                                          const ConeResult<N>& result) const {
    QStringList lines;
    if (driver.distinctPoints >= 0)
        lines << (driver.withConj ? "distinct elements: " : "distinct points: ") +
                     QString::number(driver.distinctPoints);
    else if (N == 4)
        lines << "total hyperplanes: " +
                     QString::number(stoppedDirichlet ? driver.wordsDone : result.words);
    if (stoppedDirichlet)
        lines << "stopped: the cone of the " + DirichletUnits(driver) + " reached";
    return lines;
}

template <int N>
std::string TMainForm::StoppedDirichletText(const DirichletPolyhedron<N>& driver) const {
    const int64_t reached = driver.distinctPoints >= 0 ? driver.distinctPoints : driver.wordsDone;
    std::string text = "Terminated by user: the result is the cone of the " +
                       std::to_string(reached) + " " + DirichletUnits(driver).toStdString() +
                       " reached before the stop";
    if (driver.distinctPoints < 0) text += ", not of all " + std::to_string(driver.processedPlanes);
    return text;
}

void TMainForm::WriteReport(const ReportText& report) {
    DataWindow.WriteData(report.text);
    if (!report.status.empty()) Inform(report.status, false);
}

template <int N> void TMainForm::DoAfterComputing(TSpace<N> s) {
    // A large result takes seconds to extract, report and write back into
    // the editor, with no event handled meanwhile.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const std::unique_ptr<void, void (*)(void*)> cursorBack(
        this, [](void*) { QApplication::restoreOverrideCursor(); });
    paneHighlight = PaneHighlight{}; // it belonged to the picture this result replaces
    paneCentredText.clear();
    paneLines.clear();
    // While a computation runs the Data Window keeps the text it shows.
    const AfterComputingParts parts{.polytope = true, .report = !doc.busy, .editor = true};
    const AfterComputingOutput after = AfterComputing<N>(s.result, doc.poly, parts, &rng);
    if (!after.extracted) {
        // Not a pointed cone spanning R^4: nothing to draw.
        if (!doc.busy) WriteReport(after.report);
        paneCentredText = "See Data window";
        thePaintBox->repaint();
        DataWindow.show();
        DataWindow.raise();
    } else {
        BuildElemRot(view);
        bm.FillRect(rc); // no earlier picture may pass for this result
        if (!after.extraction.placed) {
            Inform(kBadChoiceOfCutForm, true);
        } else {
            doc.mustGraph = GraphWorthDrawing(doc.res03);
            if (doc.poly.trData.last >= 0)
                rst.DrawSurfaceFromTriangles(&bm, kBlack, doc.poly.fData, doc.poly.trData,
                                             doc.poly.vData, rc, view.mi, view.ma, false,
                                             rst.drawAlsoCube);
        }
        doc.waitMeter = -1;
        UpdateMeter();
        doc.alreadyDrawn = true;
        if (!after.extraction.facetsOfEdges) Inform(kFailedEnumerationOfEdges, true);
        if (!doc.busy) WriteReport(after.report);
    }

    SetConstraintsText(EditorLinesOf(after.editorText));
    endTime = std::chrono::steady_clock::now();
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(endTime - startTime).count();
    paneLines << QString::fromStdString(ElapsedTimeText(std::llabs(ms)));
    if (doc.iType == InputType::Dirichlet) paneLines << DirichletPaneLines(s.driver, s.result);
    thePaintBox->repaint();

    if (doc.mustGraph)
        PolyGraph->DrawGraph(rst, rc, doc.poly.fData, doc.poly.vData, doc.poly.lastEdge,
                             doc.poly.edgesListI, doc.poly.edgesListR, doc.res03.ineqs,
                             doc.res03.rays);
    else
        PolyGraph->ShowMessage();
}

// ---- input modes and editors --------------------------------------------------------------

namespace {

struct TModeItem {
    QAction* TMainForm::*item;
    InputType iType;
    int dim;
};

const TModeItem kModes[] = {
    {&TMainForm::Hyperplanes4, InputType::Hyperplanes, 3},
    {&TMainForm::Dirichlet4, InputType::Dirichlet, 3},
    {&TMainForm::Hyperplanes3, InputType::Hyperplanes, 2},
    {&TMainForm::Dirichlet3, InputType::Dirichlet, 2},
    {&TMainForm::Rays4, InputType::Parametric, 3},
    {&TMainForm::Rays3, InputType::Parametric, 2},
};

} // namespace

void TMainForm::OnInputClass(QAction* item) {
    if (!doc.busy)
        for (const TModeItem& m : kModes)
            if (this->*m.item == item && (m.iType != doc.iType || m.dim != doc.dim)) {
                doc.iType = m.iType;
                doc.dim = m.dim;
                doc.saved = false; // a document file stores the mode
                AdjustWindow();
                return;
            }
    SetModeChecks(); // the menu toggled the item's mark by itself
}

void TMainForm::SetModeChecks() {
    for (const TModeItem& m : kModes)
        (this->*m.item)->setChecked(m.iType == doc.iType && m.dim == doc.dim);
}

void TMainForm::AdjustWindow() {
    const bool D = doc.iType == InputType::Dirichlet;
    DirichDataPanel->setVisible(D);
    DirichDataPanel->setEnabled(D);
    for (QWidget* w : std::initializer_list<QWidget*>{DirichPointLabel, PointQEdit, ConjugLabel,
                                                      ConjEdit, QForm1, QFormEdit}) {
        w->setVisible(D);
        w->setEnabled(D);
    }
    wordLength1->setVisible(D);
    wrdLenEdit->setVisible(D);
    SetModeChecks();
    GenMatrixEditor->setVisible(D);
    GenMatrixEditor->setEnabled(D);
    ConstraintsEditor1->setVisible(!D);
    ConstraintsEditor1->setEnabled(!D);
    constrLabel->setText(D                                     ? "Generating Matrices"
                         : doc.iType == InputType::Hyperplanes ? "Hyperplanes Data"
                                                               : "Rays Data");
}

// The whole text in one block. An editor that already holds it is left
// alone: its document stays saved, and a large text is not laid out again.
void TMainForm::SetConstraintsText(const QString& text) {
    if (ConstraintsEditor1->toPlainText() != text) ConstraintsEditor1->setPlainText(text);
    ConstraintsEditor1->repaint();
}

// ---- menus ----------------------------------------------------------------------------------

void TMainForm::OnPreferences(QAction* item) {
    if (item == DrawInCube1) {
        ViewContext c{
            rst,           bm,    rc,      doc.res03, doc.poly, doc.alreadyDrawn, doc.busy,
            doc.mustGraph, doc.d, doc.pDim};
        const ViewOutcome out = OnDrawInCube(c);
        DrawInCube1->setText(CubeCaption(out.cubeCaption));
        if (out.copyToPane) CopyImageToPane();
        if (!out.message.empty()) Inform(out.message, out.beep);
    }
    doc.sortBefore = SortBefore1->isChecked();
    doc.sortAfter = sortAfter1->isChecked();
    // The menu stays live during a computation, and the engines read
    // sortAfter only when they finish (the Dirichlet drivers from the document).
    engines.cone03.link.sortAfter = doc.sortAfter;
    engines.cone02.link.sortAfter = doc.sortAfter;
}

void TMainForm::OnView(QAction* item) {
    QWidget* window = item->data().toInt() == 0 ? static_cast<QWidget*>(&DataWindow) : PolyGraph;
    window->show();
    window->raise();
    window->activateWindow();
}

void TMainForm::OnManual() {
    if (!ManualForm->isVisible()) ManualForm->show();
}

void TMainForm::OnClearDrawing() {
    if (doc.busy) return;
    ClearPane();
}

// OnKeyDownInForm: Ctrl+R is the window's own key, not an editor's: with the
// focus in an editor it does nothing, wherever else the focus is it clears
// the drawing.
void TMainForm::keyPressEvent(QKeyEvent* event) {
    QWidget* focus = focusWidget();
    const bool inEditor = qobject_cast<QPlainTextEdit*>(focus) || qobject_cast<QLineEdit*>(focus);
    if (event->key() == Qt::Key_R && event->modifiers() == Qt::ControlModifier && !inEditor) {
        OnClearDrawing();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void TMainForm::ClearPane() {
    doc.alreadyDrawn = false;
    paneHighlight = PaneHighlight{};
    paneCentredText.clear();
    paneLines.clear();
    thePaintBox->repaint();
}

// ---- documents ----------------------------------------------------------------------------

TDocument TMainForm::DocumentFromEditors() const {
    TDocument d;
    d.iType = doc.iType;
    d.dim = doc.dim;
    d.constraints = ToAnsi(ConstraintsEditor1->toPlainText());
    d.qForm = ToAnsi(QFormEdit->toPlainText());
    d.point = ToAnsi(PointQEdit->toPlainText());
    d.wordLength = ToAnsi(wrdLenEdit->text());
    d.genMatrices = ToAnsi(GenMatrixEditor->toPlainText());
    d.conj = ToAnsi(ConjEdit->toPlainText());
    d.version = doc.version;
    return d;
}

void TMainForm::EditorsFromDocument(const TDocument& d) {
    // Only what the file changed: a large editor is slow to refill.
    const TDocument before = DocumentFromEditors();
    if (d.constraints != before.constraints)
        ConstraintsEditor1->setPlainText(FromAnsi(d.constraints));
    if (d.qForm != before.qForm) QFormEdit->setPlainText(FromAnsi(d.qForm));
    if (d.point != before.point) PointQEdit->setPlainText(FromAnsi(d.point));
    if (d.wordLength != before.wordLength) wrdLenEdit->setText(FromAnsi(d.wordLength));
    if (d.genMatrices != before.genMatrices) GenMatrixEditor->setPlainText(FromAnsi(d.genMatrices));
    if (d.conj != before.conj) ConjEdit->setPlainText(FromAnsi(d.conj));
    doc.iType = d.iType;
    doc.dim = d.dim;
    doc.version = d.version;
}

void TMainForm::ResetScales() {
    pc::ResetScales(view, doc.poly);
    for (QWidget* w : {xScMeter, yScMeter, zScMeter})
        w->update();
}

QString TMainForm::RunOpenDialog() {
    QFileDialog dialog(this, "Abrir fichero de Selvanra");
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile); // the name is not validated here
    dialog.setNameFilters({"Selvandra File (*.t!k)", "cdd File (*.ine *.ext)"});
    dialog.setDefaultSuffix("t!k");
    dialog.setOption(QFileDialog::ReadOnly, false);
    dialog.setSizeGripEnabled(true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    return dialog.selectedFiles().constFirst();
}

QString TMainForm::DocumentBaseName() const {
    if (doc.pathAndName.empty()) return "polyhedron";
    const QString file = QFileInfo(PathOf(doc.pathAndName)).fileName();
    return file.endsWith(".t!k", Qt::CaseInsensitive) ? file.chopped(4) : file;
}

QString TMainForm::RunSaveDialog() {
    QFileDialog dialog(this, "Guardar fichero de Selvandra");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter("Orvellane File (*.t!k)");
    dialog.setDefaultSuffix("t!k");
    dialog.selectFile(DocumentBaseName() + ".t!k");
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    return dialog.selectedFiles().constFirst();
}

// Empty editors in the current mode and no file name, the window as at its
// start; like Open, it clears the drawing.
void TMainForm::OnNewFile() {
    if (doc.busy || !InputMayGo()) return;
    TDocument empty;
    empty.iType = doc.iType;
    empty.dim = doc.dim;
    empty.wordLength = "2";
    EditorsFromDocument(empty);
    doc.pathAndName.clear();
    setWindowTitle("Polyhedron in R^3");
    if (doc.alreadyDrawn) ClearPane();
    doc.thereIsGraph = false;
    ResetScales();
    doc.saved = true; // nothing in it to lose
}

void TMainForm::OnOpenFile() {
    if (doc.busy || !InputMayGo()) return;
    const QString name = openDialog ? openDialog() : RunOpenDialog();
    if (name.isEmpty()) return;
    OpenFileNamed(name);
}

void TMainForm::OpenFileNamed(const QString& name) {
    if (doc.busy) return;
    const bool cdd = HasCddName(PathOf(name));
    if (!cdd && QFileInfo(name).suffix().compare("t!k", Qt::CaseInsensitive) != 0) {
        Inform("Bad file type", false);
        return;
    }
    // A file that cannot be read, or is no document, leaves the window and its
    // file name as they were, so Save never writes over it. The editors lay
    // out a long line as a whole: a file far beyond any real input (a
    // hundred thousand 1-forms take 4 MB) would hold the window for minutes.
    const QFileInfo info(name);
    if (info.isFile() && info.size() > kLargestDocument) {
        InformText(name + ": " + QString::fromLocal8Bit(std::strerror(EFBIG)), true);
        return;
    }
    if (cdd) {
        ImportCddFile(name);
        return;
    }
    TDocument d = DocumentFromEditors();
    TOpenResult result;
    if (!ReadOrInform(name, [&] {
            result = ReadDocumentLines(SplitFileLines(ReadFileBytes(PathOf(name))), d);
        }))
        return;
    if (result.status == TOpenStatus::NotDocument) return;

    doc.pathAndName = PathOf(name);
    EditorsFromDocument(d);
    if (result.status == TOpenStatus::Failed) Inform(result.error, true);
    ShowOpenedInput(name);
}

// A cdd file becomes the input of the Hyperplanes (.ine) or Rays (.ext) mode
// of its dimension. It is no document: the window keeps no file name, so Save
// asks for one instead of writing a document over the cdd file. What cannot
// be read as a cone of R^3 or R^4 leaves the window as it was, with the
// reader's reason in the status bar.
void TMainForm::ImportCddFile(const QString& name) {
    TCddCone cone;
    if (!ReadOrInform(name, [&] { cone = ReadCddFile(PathOf(name)); })) return;
    doc.pathAndName.clear();
    doc.iType = cone.representation == TCddRepresentation::H ? InputType::Hyperplanes
                                                             : InputType::Parametric;
    doc.dim = cone.n == 4 ? 3 : 2;
    SetConstraintsText(EditorLinesOf(RowListText(cone.vectors)));
    // The window computes the cone, not the file's linear program: say so
    // rather than pass it over.
    InformText(cone.objective.present
                   ? QString("%1: the %2 option is not solved in the window; polycone-cli "
                             "solves it")
                         .arg(name, cone.objective.maximize ? "maximize" : "minimize")
                   : QString(),
               cone.objective.present);
    ShowOpenedInput(name);
}

// A failed reading is shown in the status bar with a beep, after the file's
// name unless the reader named it: false.
bool TMainForm::ReadOrInform(const QString& name, const std::function<void()>& read) {
    QString message;
    try {
        read();
        return true;
    } catch (const std::bad_alloc&) {
        message = "Not enough memory";
    } catch (const std::exception& e) {
        message = QString::fromLocal8Bit(e.what());
    }
    if (!message.contains(name)) message = name + ": " + message;
    InformText(message, true);
    return false;
}

// The end of every open: the window shows the new input and nothing of the
// old result; the input counts as saved, since it is in the file.
void TMainForm::ShowOpenedInput(const QString& name) {
    setWindowTitle(name);
    if (doc.alreadyDrawn) ClearPane();
    doc.thereIsGraph = false;
    AdjustWindow();
    ResetScales();
    doc.saved = true;
    DiscardPendingInput();
}

bool TMainForm::WriteToDisk() {
    const std::string bytes = DocumentFileBytes(DocumentFromEditors());
    // Written to a temporary file and renamed over the old one: a failed save
    // leaves the old file whole.
    QSaveFile file(PathOf(doc.pathAndName));
    const bool ok = file.open(QIODevice::WriteOnly) &&
                    file.write(bytes.data(), static_cast<qint64>(bytes.size())) ==
                        static_cast<qint64>(bytes.size()) &&
                    file.commit();
    if (!ok) {
        InformText(file.errorString(), true);
        return false;
    }
    doc.saved = true;
    return true;
}

void TMainForm::OnSaveFile() {
    if (doc.busy) return;
    if (doc.pathAndName.empty()) {
        OnSaveAs();
        return;
    }
    doc.pathAndName = CompleteExtension(doc.pathAndName);
    WriteToDisk();
}

void TMainForm::OnSaveAs() {
    if (doc.busy) return;
    const QString name = saveDialog ? saveDialog() : RunSaveDialog();
    if (name.isEmpty()) return;
    doc.pathAndName = CompleteExtension(PathOf(name));
    WriteToDisk();
    setWindowTitle(PathOf(CaptionOfFileName(doc.pathAndName)));
}

bool TMainForm::MainFormCloseQuery() {
    if (doc.saved) return true;
    switch (confirmSave ? confirmSave() : TYesNotCancel::Ask(this)) {
    case TAnswer::No:
        return true;
    case TAnswer::Yes:
        OnSaveFile();
        return doc.saved;
    case TAnswer::Cancel:
        break;
    }
    return false;
}

// New and Open replace the editors' texts: unsaved input is not lost
// without the question of closing. Empty editors have nothing to lose.
bool TMainForm::InputMayGo() {
    if (doc.saved) return true;
    const TDocument d = DocumentFromEditors();
    const bool empty =
        QString::fromLatin1(d.constraints + d.qForm + d.point + d.genMatrices + d.conj)
            .trimmed()
            .isEmpty();
    return empty || MainFormCloseQuery();
}

void TMainForm::Quit1Click() {
    if (doc.busy) return;
    close();
}

void TMainForm::closeEvent(QCloseEvent* event) {
    if (doc.busy) {
        // Not in the middle of a computation: stop it, and close once it has
        // ended (the close query still runs then).
        doc.stop = true;
        if (runningDirichlet) stoppedDirichlet = true;
        pendingClose = true;
        event->ignore();
        return;
    }
    if (!MainFormCloseQuery()) {
        event->ignore();
        return;
    }
    event->accept();
    emit Closed();
}

// ---- painting -------------------------------------------------------------------------------

void TMainForm::PaintBox(QPainter& p) {
    const QRect pane = thePaintBox->rect();
    if (doc.alreadyDrawn && !doc.busy && bm.width >= rc.right && bm.height >= rc.bottom) {
        // The renderer's pixels, wrapped, not copied, one to one on the
        // device's pixels.
        QImage image(reinterpret_cast<const uchar*>(bm.pixels.data()), bm.width, bm.height,
                     bm.BytesPerLine(), QImage::Format_RGB32);
        image.setDevicePixelRatio(paneRatio);
        p.drawImage(QPointF(0, 0), image, QRectF(0, 0, rc.right, rc.bottom));
        PaintHighlight(p);
    } else {
        p.fillRect(pane, thePaintBox->palette().window());
    }
    if (doc.busy) return;
    p.setPen(Qt::black);
    const QFontMetrics fm = p.fontMetrics();
    if (!paneCentredText.isEmpty())
        p.drawText(QPoint((pane.width() - fm.horizontalAdvance(paneCentredText)) / 2,
                          pane.height() / 2 + fm.ascent()),
                   paneCentredText);
    // The time and the count sit on the pane's colour, over the picture too.
    p.setBackgroundMode(Qt::OpaqueMode);
    p.setBackground(thePaintBox->palette().window());
    for (int i = 0; i < paneLines.size(); ++i)
        p.drawText(QPoint(10, 10 + 14 * i + fm.ascent()), paneLines[i]);
}

namespace {

void DrawCursorPicture(QPainter& p, const CursorPicture& picture, const QBrush& background) {
    const IntRect& r = picture.clear;
    p.fillRect(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top), background);
    for (const CursorLine& line : {picture.track, picture.mark}) {
        QPen pen(QColor((line.rgb >> 16) & 0xFF, (line.rgb >> 8) & 0xFF, line.rgb & 0xFF),
                 line.width);
        pen.setCapStyle(Qt::FlatCap);
        p.setPen(pen);
        p.drawLine(line.from.x, line.from.y, line.to.x, line.to.y);
    }
}

} // namespace

void TMainForm::OnDrawCursor(int i, QPainter& p) {
    DrawCursorPicture(p, ScaleCursorPicture(view, i), palette().window());
}

void TMainForm::OnDrawSpeedCursor(QPainter& p) {
    DrawCursorPicture(p, SpeedCursorPicture(view), palette().window());
}

// ---- the view's mouse, cursors, changers and timer ----------------------------------------------
// The view work itself lives in model/view and model/picking; these
// handlers only translate the events and carry out what a handler asks for.

ViewContext TMainForm::Ctx() {
    return {rst,           bm,    rc,      doc.res03, doc.poly, doc.alreadyDrawn, doc.busy,
            doc.mustGraph, doc.d, doc.pDim};
}

void TMainForm::Apply(const ViewOutcome& o, QWidget* cursor) {
    if (o.copyToPane) CopyImageToPane();
    if (o.redrawGraph) PolyGraph->DrawAll();
    if (o.clearStatus) InfoBar->clearMessage();
    if (o.pick) {
        const PickOutcome p = HighlightPickedObject(view, rst, doc.res03, doc.poly, view.curPt,
                                                    kPickRadius * paneRatio);
        if (p.removeHighlight) paneHighlight = PaneHighlight{};
        if (p.highlight.kind != PaneHighlight::None) paneHighlight = p.highlight;
        thePaintBox->update();
        if (p.setStatus) Inform(p.status, false);
    }
    if (o.repaintCursor && cursor) cursor->update();
    if (!o.cubeCaption.empty()) DrawInCube1->setText(CubeCaption(o.cubeCaption));
    if (!o.message.empty()) Inform(o.message, o.beep);
    if (o.startTimer) Timer1->start(50);
    if (o.stopTimer) Timer1->stop();
}

// The highlight lives on the pane only: showing the image again removes it.
// A mere repaint of the pane (an expose) keeps it.
void TMainForm::CopyImageToPane() {
    paneHighlight = PaneHighlight{};
    thePaintBox->update();
}

void TMainForm::PaintHighlight(QPainter& p) {
    if (paneHighlight.kind == PaneHighlight::None || !doc.alreadyDrawn || doc.busy) return;
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(Qt::NoBrush);
    // The highlight's places are the renderer's device pixels; the circle
    // keeps its size in the pane's pixels.
    auto onPane = [this](double x, double y) { return QPointF(x / paneRatio, y / paneRatio); };
    if (paneHighlight.kind == PaneHighlight::Circle) {
        const IntRect& b = paneHighlight.box;
        p.drawEllipse(onPane((b.left + b.right) / 2.0, (b.top + b.bottom) / 2.0),
                      (b.right - b.left) / 2.0, (b.bottom - b.top) / 2.0);
    } else {
        p.drawLine(onPane(paneHighlight.from.x, paneHighlight.from.y),
                   onPane(paneHighlight.to.x, paneHighlight.to.y));
    }
}

namespace {

IntPoint PointOf(const QMouseEvent* e, qreal ratio = 1) {
    const QPoint q = (e->position() * ratio).toPoint();
    return {q.x(), q.y()};
}

MouseButtons ButtonsOf(const QMouseEvent* e, bool pressed) {
    const Qt::MouseButtons b = pressed ? Qt::MouseButtons(e->button()) : e->buttons();
    return {(b & Qt::LeftButton) != 0, (b & Qt::RightButton) != 0};
}

} // namespace

void TMainForm::MouseDownInBox(QMouseEvent* e) {
    ViewContext c = Ctx();
    Apply(pc::MouseDownInBox(view, c, PointOf(e, paneRatio), ButtonsOf(e, true)));
}

void TMainForm::MouseMoveInBox(QMouseEvent* e) {
    ViewContext c = Ctx();
    const MoveKeys keys{(e->modifiers() & Qt::ShiftModifier) != 0,
                        (e->modifiers() & Qt::ControlModifier) != 0};
    Apply(pc::MouseMoveInBox(view, c, PointOf(e, paneRatio), ButtonsOf(e, false), keys));
}

void TMainForm::MouseUpInBox(QMouseEvent*) {
    ViewContext c = Ctx();
    Apply(pc::MouseUpInBox(view, c));
}

void TMainForm::OnMouseDownInCursors(int i, QMouseEvent* e) {
    Apply(pc::OnMouseDownInCursors(view, i, PointOf(e).x));
}

void TMainForm::OnMouseMoveInCursors(int i, QMouseEvent* e) {
    ViewContext c = Ctx();
    QWidget* box = i == 1   ? static_cast<QWidget*>(xScMeter)
                   : i == 2 ? static_cast<QWidget*>(yScMeter)
                            : static_cast<QWidget*>(zScMeter);
    Apply(pc::OnMouseMoveInCursors(view, c, i, PointOf(e).x, (e->buttons() & Qt::LeftButton) != 0),
          box);
}

void TMainForm::OnMouseUpInCursors(int, QMouseEvent*) {
    Apply(pc::OnMouseUpInCursors(view));
}

void TMainForm::OnMouseDownSpeedCrs(QMouseEvent* e) {
    Apply(pc::OnMouseDownSpeedCrs(view, PointOf(e).x));
}

void TMainForm::OnMouseMoveInSpeedCrs(QMouseEvent* e) {
    Apply(pc::OnMouseMoveInSpeedCrs(view, PointOf(e).x, (e->buttons() & Qt::LeftButton) != 0),
          SpeedCursor);
}

void TMainForm::OnMouseUpInSpeedCrs(QMouseEvent*) {
    Apply(pc::OnMouseUpInSpeedCrs(view));
}

void TMainForm::OnMouseDownPM(int tag) {
    Apply(pc::OnMouseDownPM(view, tag));
}

void TMainForm::OnMouseUpPM(int) {
    Apply(pc::OnMouseUpPM(view));
}

// One step per tick; the next tick is started only when this one is done, so
// ticks never pile up behind a redraw slower than the interval.
void TMainForm::OnTimerEvent() {
    QElapsedTimer elapsed;
    elapsed.start();
    ViewContext c = Ctx();
    const ViewOutcome o = pc::OnTimerEvent(view, c);
    Apply(o);
    if (o.tickAgain)
        Timer1->start(NextTickDelayMs(static_cast<double>(elapsed.nsecsElapsed()) / 1e6));
}

// ---- printing -----------------------------------------------------------------------------------

bool TMainForm::ChoosePrinter(QPrinter& printer) {
    if (SystemHasPrinter()) return true;
    const QString proposed = DocumentBaseName() + ".pdf";
    const QString file = printDialog ? printDialog(proposed)
                                     : QFileDialog::getSaveFileName(this, "Print to PDF file",
                                                                    proposed, "PDF File (*.pdf)");
    if (file.isEmpty()) return false;
    UsePdfFile(printer, file);
    return true;
}

void TMainForm::PrintWith(const std::function<std::string(QPrinter&)>& print) {
    QPrinter printer(QPrinter::HighResolution);
    if (!ChoosePrinter(printer)) return;
    doc.busy = true;
    SetButtonCaption("Printing", kBusyCaption);
    LoadData->repaint();
    std::string error;
    try {
        error = print(printer);
    } catch (const std::exception& e) {
        error = e.what();
    }
    SetDrawCaption(false);
    LoadData->repaint();
    doc.busy = false;
    CopyImageToPane();
    if (!error.empty()) Inform(error, true);
    DiscardPendingInput();
}

void TMainForm::OnPrintPolyhedron() {
    if (doc.busy || !doc.alreadyDrawn) return;
    PrintWith([this](QPrinter& printer) { return PrintPolyhedron(printer, rst, bm, rc); });
}

void TMainForm::OnPrintPolyhedronGraph() {
    if (doc.busy || !doc.alreadyDrawn) return;
    if (!doc.thereIsGraph) {
        QMessageBox::information(this, "Polycone", "You must draw the graph yet");
        return;
    }
    PrintWith([this](QPrinter& printer) { return PrintPolyhedronGraph(printer, *PolyGraph); });
}

void TMainForm::OnExportPicture() {
    if (doc.busy || !doc.alreadyDrawn) return;
    const QString proposed = DocumentBaseName() + ".png";
    QString file = pictureDialog ? pictureDialog(proposed)
                                 : QFileDialog::getSaveFileName(this, "Export Picture", proposed,
                                                                "PNG Image (*.png)");
    if (file.isEmpty()) return;
    if (QFileInfo(file).suffix().isEmpty()) file += ".png";
    // The renderer's pixels as the pane shows them, the highlight left out.
    const QImage image(reinterpret_cast<const uchar*>(bm.pixels.data()), bm.width, bm.height,
                       bm.BytesPerLine(), QImage::Format_RGB32);
    QSaveFile out(file);
    const bool ok = out.open(QIODevice::WriteOnly) &&
                    image.copy(0, 0, rc.right, rc.bottom).save(&out, "PNG") && out.commit();
    InformText(ok ? QString() : file + ": " + out.errorString(), !ok);
}

void TMainForm::dragEnterEvent(QDragEnterEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.size() == 1 && urls.first().isLocalFile()) event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.size() != 1 || !urls.first().isLocalFile()) return;
    event->acceptProposedAction();
    if (doc.busy || !InputMayGo()) return;
    OpenFileNamed(urls.first().toLocalFile());
}

void KeepSettingsIn(const QString& folder) {
    for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        for (QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope})
            QSettings::setPath(format, scope, folder);
}

bool OpenCommandLineFile(TMainForm& form, const QStringList& arguments) {
    if (arguments.size() > 2) {
        std::fprintf(stderr, "usage: polycone [FILE]   (FILE: a document .t!k, or a cdd file "
                             ".ine or .ext)\n");
        return false;
    }
    if (arguments.size() == 2) form.OpenFileNamed(arguments[1]);
    return true;
}

} // namespace pc
