// The main window driven as a user drives it: typing into the editors,
// clicking Draw (and Stop), switching modes, saving, opening and closing.
// The file dialogs and the save confirmation are replaced by answers the
// test gives; every wait has a time limit.

#include "app/main_form.h"
#include "app/memory_margin.h"
#include "app/paint_box.h"
#include "app/print/print.h"
#include "core/memory.h"
#include "graph/poly_graph.h"
#include "report/data_window.h"
#include "tests/address_sanitizer.h"
#include "tests/ui/sphere_forms.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>

using namespace pc;

namespace {

const QString kExamples = QStringLiteral(POLYCONE_SOURCE_DIR "/examples/");

// One window with the program's single instances behind it; the dialogs
// answer what the test put into openName, saveName and answer.
struct TWindow {
    TEngines engines;
    TDataWindow data;
    TMainForm form{engines, data};
    QString openName;
    QString saveName;
    TAnswer answer = TAnswer::Cancel;
    int asked = 0; // save confirmations shown
    int saveDialogs = 0;
    int openDialogs = 0;

    TWindow() {
        form.dirichletWorkers = 2;
        form.openDialog = [this] {
            ++openDialogs;
            return openName;
        };
        form.saveDialog = [this] {
            ++saveDialogs;
            return saveName;
        };
        form.confirmSave = [this] {
            ++asked;
            return answer;
        };
        form.show();
    }

    void Draw() { QTest::mouseClick(form.LoadData, Qt::LeftButton); }
    void Type(const QString& text) { form.ConstraintsEditor1->setPlainText(text); }
    QString Editor() const { return form.ConstraintsEditor1->toPlainText(); }
    QString Report() const { return data.Text(); }
    QString Status() const { return form.StatusText(); }
};

std::unique_ptr<TWindow> NewWindow() {
    return std::make_unique<TWindow>();
}

QAction* ModeItem(TMainForm& f, int mode) {
    QAction* items[] = {f.Hyperplanes4, f.Dirichlet4, f.Hyperplanes3,
                        f.Dirichlet3,   f.Rays4,      f.Rays3};
    return items[mode];
}

// The modes in menu order: (iType, dim) and the document's input code.
struct TMode {
    InputType iType;
    int dim;
    int code;
    const char* caption;
};
const TMode kModes[] = {
    {InputType::Hyperplanes, 3, 0, "Hyperplanes Data"},
    {InputType::Dirichlet, 3, 1, "Generating Matrices"},
    {InputType::Hyperplanes, 2, 4, "Hyperplanes Data"},
    {InputType::Dirichlet, 2, 5, "Generating Matrices"},
    {InputType::Parametric, 3, 2, "Rays Data"},
    {InputType::Parametric, 2, 6, "Rays Data"},
};

// A menu item's caption as shown, without its mnemonic mark.
QString Caption(const QAction* item) {
    return QString(item->text()).remove('&');
}

const char* ModeItemName(int mode) {
    const char* names[] = {"Hyperplanes4", "Dirichlet4", "Hyperplanes3",
                           "Dirichlet3",   "Rays4",      "Rays3"};
    return names[mode];
}

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

QByteArray CrLf(const QStringList& lines) {
    return (lines.join("\r\n") + "\r\n").toLatin1();
}

const char* const kCube = "{{1, 1, 0, 0}, {1, -1, 0, 0}, {5, 1, 1, 1}, {1, 0, 1, 0},\n"
                          " {1, 0, -1, 0}, {1, 0, 0, 1}, {1, 0, 0, -1}, {2, 1, 0, 0}}";

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT

  private slots:
    void computeAndReport_data();
    void computeAndReport();
    void readingFailures_data();
    void readingFailures();
    void stopLongComputation_data();
    void stopLongComputation();
    void dirichletCompletesWhileResponsive_data();
    void dirichletCompletesWhileResponsive();
    void dirichletStopSaysWhatWasReached_data();
    void dirichletStopSaysWhatWasReached();
    void growingOrbit_data();
    void growingOrbit();
    void dirichletReportAsTheCommandLineWritesIt();
    void growingOrbitFailures_data();
    void growingOrbitFailures();
    void shortGeneratingMatrix();
    void layout();
    void minimumSize_data();
    void minimumSize();
    void confirmationDialog_data();
    void confirmationDialog();
    void modesAndPreferences();
    void commandsWhileBusy();
    void progressMeter_data();
    void progressMeter();
    void saveOpenRoundTrip_data();
    void saveOpenRoundTrip();
    void openFiles_data();
    void openFiles();
    void failedSaveKeepsOldFile();
    void closeQuery_data();
    void closeQuery();
    void unsavedEdits_data();
    void unsavedEdits();
    void openAndNewAskFirst_data();
    void openAndNewAskFirst();
    void viewPickingAndPrinting();
    void outOfMemoryKeepsTheDocument();
    void outOfMemoryThenEditing();
    void lateInputDiscarded();
    void queuedClickStopsNothing_data();
    void queuedClickStopsNothing();
    void sortAfterReadAtFinish_data();
    void sortAfterReadAtFinish();
    void highlightGoesWithTheImage_data();
    void highlightGoesWithTheImage();
    void printingCommands();
    void importCddFiles_data();
    void importCddFiles();
    void commandLineFile();
    void shortcutsMnemonicsTooltips();
    void paneAtDeviceResolution();
    void largeReportLaidOutAside();
    void picturesReportsAndDrops();
};

// ---- Draw -------------------------------------------------------------------------------------

void TestMainWindow::computeAndReport_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("editor"); // the rewritten constraints editor
    QTest::addColumn<QString>("report"); // a line the report must hold
    QTest::addColumn<bool>("drawn");

    QTest::newRow("R^4 cube: the redundant 1-forms go") //
        << 0 << kCube
        << "{{1, 1, 0, 0}\n{1, -1, 0, 0}\n{1, 0, 1, 0}\n{1, 0, -1, 0}\n{1, 0, 0, 1}\n{1, 0, 0, -1}}"
        << "7. ARRAY OF EDGES  (number of edges: 12), WHERE EACH EDGE" << true;
    QTest::newRow("R^4 octahedron from rays, a ray inside dropped")
        << 4
        << "{1, 1, 0, 0} {1, -1, 0, 0} {1, 0, 1, 0} {1, 0, -1, 0} {1, 0, 0, 1} {1, 0, 0, -1} {3, "
           "1, 0, 0}"
        << "{{1, 1, 0, 0}\n{1, -1, 0, 0}\n{1, 0, 1, 0}\n{1, 0, -1, 0}\n{1, 0, 0, 1}\n{1, 0, 0, -1}}"
        << "  Dimension of the linear span of the polyhedral cone: 4" << true;
    QTest::newRow("R^4 cone in the hyperplane x3 = 0: the equation comes first")
        << 0 << "{{1,0,0,0},{0,1,0,0},{0,0,1,0},{0,0,0,1},{0,0,0,-1},{1,1,1,0}}"
        << "{{0,0,0,1},\n{0,0,0,-1}}\n...........................\n\n{{1, 0, 0, 0}\n{0, 1, 0, "
           "0}\n{0, 0, 1, 0}}"
        << "  Dimension of the linear span of the polyhedral cone: 3" << false;
    // Rays with a linearity space: the report states the user's cone, here the
    // quadrant of x0, x1 times the line of x2 (the engine computed its dual).
    QTest::newRow("R^3 wedge from rays, holding a line")
        << 5 << "{{1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 3, 0}, {0, 0, 1}, {0, 0, -1}}"
        << "{{0,0,1},\n{0,0,-1}}\n...........................\n\n{{1, 0, 0}\n{0, 1, 0}}"
        << "  Dimension of the linearity space: 1\n  Dimension of the linear span of the "
           "polyhedral cone: 3\n  The linearity space is generated by the vector \n    {0, 0, 1}"
        << false;
    QTest::newRow("R^4 half-plane from rays")
        << 4 << "{{1, 0, 0, 0}, {0, 2, 0, -2}, {0, -1, 0, 1}}"
        << "{{0,1,0,-1},\n{0,-1,0,1}}\n...........................\n\n{{1, 0, 0, 0}}"
        << "  Dimension of the linearity space: 1\n  Dimension of the linear span of the "
           "polyhedral cone: 2\n\n  The linearity space is generated by the vectors \n{0, 1, "
           "0, -1}\n  The polyhedral cone has no extreme rays. The extremal face\n"
        << false;
    QTest::newRow("R^3 square cone") //
        << 2 << "{{1, 1, 0}, {1, -1, 0}, {1, 0, 1}, {1, 0, -1}}"
        << "{{1, 1, 0}\n{1, -1, 0}\n{1, 0, 1}\n{1, 0, -1}}"
        << "DOUBLE DESCRIPTION OF THE POLYHEDRAL CONE DEFINED BY THE USER INPUT" << false;
}

void TestMainWindow::computeAndReport() {
    QFETCH(int, mode);
    QFETCH(QString, input);
    QFETCH(QString, editor);
    QFETCH(QString, report);
    QFETCH(bool, drawn);
    auto w = NewWindow();
    ModeItem(w->form, mode)->trigger();
    w->Type(input);
    w->Draw();

    QCOMPARE(w->Editor(), editor);
    QVERIFY2(w->Report().contains(report), qPrintable(w->Report()));
    QCOMPARE(w->form.LoadData->text(), QString("Draw"));
    QCOMPARE(w->form.LoadData->palette().color(QPalette::ButtonText), QColor(0, 0, 128));
    QVERIFY(!w->form.doc.busy);
    QCOMPARE(w->Status(), QString());
    QCOMPARE(w->form.doc.alreadyDrawn, drawn);

    const QStringList pane = w->form.PaneTexts();
    QVERIFY2(QRegularExpression("^time: \\d+ milliseconds$").match(pane.last()).hasMatch(),
             qPrintable(pane.join('|')));
    QCOMPARE(pane.first() == "See Data window", !drawn);
    QCOMPARE(w->data.isVisible(), !drawn);
    QCOMPARE(w->form.PolyGraph->ShowsMessage(), !drawn);
    if (drawn) {
        // The polytope covers the middle of the pane; the corners stay black.
        const QImage image = w->form.thePaintBox->grab().toImage();
        const QPoint centre = image.rect().center();
        QVERIFY(image.pixelColor(centre) != QColor(Qt::black));
        QCOMPARE(image.pixelColor(image.width() - 3, image.height() - 3), QColor(Qt::black));
    }

    // A hidden report window takes the text in when it is shown; a shown one
    // at once.
    const QString text = w->Report();
    w->data.show();
    QCOMPARE(w->data.Data1->toPlainText(), text);
    w->data.Data1->clear();

    // The rewritten editor is valid input for the same cone.
    w->Draw();
    QCOMPARE(w->Editor(), editor);
    QVERIFY(w->data.Data1->toPlainText().contains(report));
}

void TestMainWindow::readingFailures_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("failureReport");

    QTest::newRow("empty editor") << 0 << ""
                                  << "Failed reading initial data" << true;
    QTest::newRow("no complete vector: nothing at all") << 0 << "{1, - 2, 3, 4} letters"
                                                        << "" << false;
    QTest::newRow("empty editor, R^3 rays") << 5 << ""
                                            << "Failed reading initial data" << true;
    QTest::newRow("Dirichlet without a quadratic form") << 1 << ""
                                                        << "Could not read quadratic form" << true;
}

void TestMainWindow::readingFailures() {
    QFETCH(int, mode);
    QFETCH(QString, input);
    QFETCH(QString, status);
    QFETCH(bool, failureReport);
    auto w = NewWindow();
    // A result first: a failed reading keeps it.
    w->Type(kCube);
    w->Draw();
    QCOMPARE(w->form.doc.res03.ineqs.last, 5);
    const QString before = w->Report();

    ModeItem(w->form, mode)->trigger();
    w->Type(input);
    if (mode == 1) {
        w->form.GenMatrixEditor->setPlainText("{{1,0,0,0},{0,0,1,0},{0,1,0,0},{0,0,0,1}}");
        w->form.QFormEdit->setPlainText("{{1, 2}}");
    }
    w->Draw();

    QCOMPARE(w->Status(), status);
    QCOMPARE(w->Report(), failureReport ? QString("THE POLYHEDRAL CONE IS {0}") : before);
    QCOMPARE(w->form.LoadData->text(), QString("Draw"));
    QVERIFY(!w->form.doc.busy);
    QCOMPARE(w->form.doc.res03.ineqs.last, 5);
    QCOMPARE(w->form.doc.pDim, 3);
}

void TestMainWindow::stopLongComputation_data() {
    QTest::addColumn<bool>("byClosing");
    QTest::newRow("a second click") << false;
    QTest::newRow("closing the window: stop first, then the close query") << true;
}

// 100,000 constraints pasted; a click on "Stop" while the engine runs ends it.
// The click is queued from the engine's message hook and delivered by the
// engine's next call, as a user's click would be: nothing depends on how fast
// the machine computes.
void TestMainWindow::stopLongComputation() {
    QFETCH(bool, byClosing);
    auto w = NewWindow();
    QSignalSpy closed(&w->form, &TMainForm::Closed);
    w->answer = TAnswer::No;
    QApplication::clipboard()->setText(SphereForms(100000));
    w->form.ConstraintsEditor1->setFocus();
    w->form.ConstraintsEditor1->paste();
    QCOMPARE(w->form.ConstraintsEditor1->blockCount(), 100001);

    TEngineLink& link = w->engines.cone03.link;
    const std::function<void()> pump = link.processMessages;
    int calls = 0;
    int callOfRequest = -1;
    int askedAtRequest = -1;
    QString captionSeen;
    link.processMessages = [&] {
        ++calls;
        pump();
        if (calls != 2) return;
        QMetaObject::invokeMethod(
            &w->form,
            [&] {
                callOfRequest = calls;
                captionSeen = w->form.LoadData->text();
                if (byClosing)
                    w->form.close();
                else
                    w->Draw(); // the second click
                askedAtRequest = w->asked;
            },
            Qt::QueuedConnection);
    };
    w->Draw(); // returns when the engine has noticed the request
    link.processMessages = pump;

    QCOMPARE(callOfRequest, 3);
    QCOMPARE(calls, 3); // the engine stopped at the call that delivered the click
    QCOMPARE(captionSeen, QString("Stop"));
    QCOMPARE(w->Status(), QString("Terminated by user"));
    QCOMPARE(w->Report(), QString("THE POLYHEDRAL CONE IS {0}"));
    QCOMPARE(w->form.LoadData->text(), QString("Draw"));
    QVERIFY(!w->form.doc.busy);
    QVERIFY(!w->form.doc.stop);
    QCOMPARE(askedAtRequest, 0); // nothing is asked while the computation runs
    if (byClosing) {
        QTRY_COMPARE_WITH_TIMEOUT(closed.count(), 1, 10000);
        QCOMPARE(w->asked, 1);
    } else {
        QTest::qWait(50);
        QCOMPARE(closed.count(), 0);
        QCOMPARE(w->asked, 0);
    }
}

void TestMainWindow::dirichletCompletesWhileResponsive_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("paneCount");
    QTest::addColumn<bool>("orbit");
    QTest::addColumn<QString>("paneDistinct");
    QTest::newRow("R^4 reflections")
        << "reflections-dirichlet.t!k" << 1 << "total hyperplanes: 84" << false << "";
    QTest::newRow("R^3 conjugated") << "dirichlet-o21-conjugated-r3.t!k" << 3 << "" << false << "";
    QTest::newRow("R^4 reflections, each orbit point once")
        << "reflections-dirichlet.t!k" << 1 << "" << true << "distinct points: 31";
    QTest::newRow("R^3 conjugated, each orbit point once")
        << "dirichlet-o21-conjugated-r3.t!k" << 3 << "" << true << "distinct elements: 29";
}

void TestMainWindow::dirichletCompletesWhileResponsive() {
    QFETCH(QString, file);
    QFETCH(int, mode);
    QFETCH(QString, paneCount);
    QFETCH(bool, orbit);
    QFETCH(QString, paneDistinct);
    auto w = NewWindow();
    if (orbit) w->form.EachOrbitPoint1->trigger();
    w->openName = kExamples + file;
    w->form.OnOpenFile();
    QVERIFY(ModeItem(w->form, mode)->isChecked());
    QVERIFY(!w->form.GenMatrixEditor->toPlainText().isEmpty());

    w->Draw();
    // The click has returned while the workers run: the window is free.
    QVERIFY(w->form.doc.busy);
    QCOMPARE(w->form.LoadData->text(), QString("Stop"));
    QCOMPARE(w->form.LoadData->palette().color(QPalette::ButtonText), QColor(Qt::red));
    QTRY_VERIFY_WITH_TIMEOUT(!w->form.doc.busy, 60000);

    QCOMPARE(w->form.LoadData->text(), QString("Draw"));
    QVERIFY2(w->Report().contains("NUMBERED LIST OF RAYS AND THEIR ENERGY"),
             qPrintable(w->Report()));
    QVERIFY(w->Status().endsWith("rays have positive energy") ||
            w->Status() == "All rays have non-positive energy");
    QVERIFY(w->Editor().startsWith("{{"));
    const QStringList pane = w->form.PaneTexts();
    // The words' count for a run of the words, the ball's for an orbit run.
    QCOMPARE(pane.filter("total hyperplanes"),
             paneCount.isEmpty() ? QStringList() : QStringList{paneCount});
    QCOMPARE(pane.filter("distinct"),
             paneDistinct.isEmpty() ? QStringList() : QStringList{paneDistinct});
    QVERIFY(pane.filter("stopped").isEmpty());

    // Stop: the partial result is shown and said to be one.
    w->Draw();
    w->Draw();
    QTRY_VERIFY_WITH_TIMEOUT(!w->form.doc.busy, 60000);
    QVERIFY2(w->Status().startsWith("Terminated by user: the result is the cone of the "),
             qPrintable(w->Status()));
    QCOMPARE(w->form.LoadData->text(), QString("Draw"));

    // A window that goes away in the middle of a run waits for the workers.
    w->Draw();
    QVERIFY(w->form.doc.busy);
    w.reset();
}

void TestMainWindow::dirichletStopSaysWhatWasReached_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("orbit");
    QTest::addColumn<QString>("length");
    QTest::addColumn<QString>("count");   // the pane's count, before its number
    QTest::addColumn<QString>("reached"); // what the count counts
    QTest::newRow("R^4 words") << "reflections-dirichlet.t!k" << false << "10"
                               << "total hyperplanes: "
                               << "words";
    QTest::newRow("R^4 orbit") << "reflections-dirichlet.t!k" << true << "10"
                               << "distinct points: "
                               << "points";
    QTest::newRow("R^3 orbit, conjugated") << "dirichlet-o21-conjugated-r3.t!k" << true << "10"
                                           << "distinct elements: "
                                           << "elements";
    QTest::newRow("R^4 growing orbit") << "reflections-dirichlet.t!k" << true << "auto"
                                       << "distinct points: "
                                       << "points";
}

// A Dirichlet run stopped after a while: its cone is drawn, but the pane and
// the status bar say that it is the cone of what was reached before the stop.
// The time is the whole run's, not the time since the click on "Stop"; the
// count is of the words (points) reached, not of all the words.
void TestMainWindow::dirichletStopSaysWhatWasReached() {
    QFETCH(QString, file);
    QFETCH(bool, orbit);
    QFETCH(QString, length);
    QFETCH(QString, count);
    QFETCH(QString, reached);
    auto w = NewWindow();
    TMainForm& f = w->form;
    if (orbit) f.EachOrbitPoint1->trigger();
    w->openName = kExamples + file;
    f.Open1->trigger();
    f.wrdLenEdit->setText(length); // 10: millions of words, thousands of points: seconds
    QElapsedTimer run;
    run.start();
    w->Draw();
    // Worker 0 waits for its first progress call to run on this thread, and
    // the others for worker 0 (at the orbit's barrier, or at the merge): the
    // run cannot end before the stop, however fast the machine.
    QThread::msleep(400);
    QVERIFY(f.doc.busy);
    w->Draw();
    QTRY_VERIFY_WITH_TIMEOUT(!f.doc.busy, 60000);

    const QStringList pane = f.PaneTexts();
    const QString time = pane.filter("time: ").value(0);
    const qint64 ms = time.section(' ', 1, 1).toLongLong();
    QVERIFY2(ms >= 400 && ms <= run.elapsed(), qPrintable(time));
    const QStringList counts = pane.filter(count);
    QCOMPARE(counts.size(), 1);
    const qint64 n = counts[0].mid(count.size()).toLongLong();
    QVERIFY2(n > 0, qPrintable(counts[0]));
    QVERIFY(pane.filter("total hyperplanes").size() == (orbit ? 0 : 1));
    QCOMPARE(pane.last(), "stopped: the cone of the " + reached + " reached");
    QString status = QString("Terminated by user: the result is the cone of the %1 %2 reached "
                             "before the stop")
                         .arg(n)
                         .arg(reached);
    if (!orbit) {
        const qint64 all = 1398100; // 4 + 4^2 + ... + 4^10
        QVERIFY(n < all);
        status += QString(", not of all %1").arg(all);
    }
    if (length == "auto") {
        status += "; the domain was not found complete";
        QVERIFY(f.PaneTexts().filter("word length reached").isEmpty());
    }
    QCOMPARE(w->Status(), status);
}

// PSL(2, Z) on binary quadratic forms, whose form is the discriminant.
void TypeModularGroup(TMainForm& f) {
    ModeItem(f, 3)->trigger();
    f.QFormEdit->setPlainText("{{0,0,-2},{0,1,0},{-2,0,0}}");
    f.PointQEdit->setPlainText("{10,-2,17}");
    f.GenMatrixEditor->setPlainText(
        "{{0,0,1},{0,-1,0},{1,0,0}},{{1,0,0},{2,1,0},{1,1,1}},{{1,0,0},{-2,1,0},{1,-1,1}}");
    f.ConjEdit->setPlainText("");
}

// Opens an example, or types the modular group for "".
void OpenOrType(TWindow& w, const QString& file) {
    if (file.isEmpty()) {
        TypeModularGroup(w.form);
        return;
    }
    w.openName = kExamples + file;
    w.answer = TAnswer::No; // what the editors held may go
    w.form.Open1->trigger();
}

void TestMainWindow::growingOrbit_data() {
    QTest::addColumn<QString>("file"); // "": the modular group
    QTest::addColumn<int>("reached");
    QTest::newRow("R^4 chamber of O(3,1; Z)") << "dirichlet-o31-reflections.t!k" << 2;
    QTest::newRow("R^4 reflections") << "reflections-dirichlet.t!k" << 6;
    QTest::newRow("R^3 modular group") << "" << 3;
}

// The word length "auto" grows the orbit until the domain is complete, with
// or without the orbit preference, and the window says how far it went; the
// domain is the one a fixed, longer word length gives. A document keeps the
// choice, not its bound.
void TestMainWindow::growingOrbit() {
    QFETCH(QString, file);
    QFETCH(int, reached);
    QTemporaryDir dir;
    auto w = NewWindow();
    TMainForm& f = w->form;
    OpenOrType(*w, file);
    QVERIFY(!f.maxWrdLenEdit->isEnabled());
    f.wrdLenEdit->setText(" Auto ");
    QVERIFY(f.maxWrdLenEdit->isEnabled() && f.maxWordLength1->isEnabled());
    QCOMPARE(f.maxWrdLenEdit->text(), QString("30"));
    w->Draw();
    QTRY_VERIFY_WITH_TIMEOUT(!f.doc.busy, 60000);
    QVERIFY2(w->Status().startsWith(QString("Word length reached: %1. ").arg(reached)),
             qPrintable(w->Status()));
    const QStringList pane = f.PaneTexts();
    QCOMPARE(pane.filter("word length reached"),
             QStringList{QString("word length reached: %1").arg(reached)});
    QCOMPARE(pane.filter("distinct points: ").size(), 1);
    QVERIFY(pane.filter("stopped").isEmpty());
    QVERIFY(w->Report().contains("NUMBERED LIST OF RAYS AND THEIR ENERGY"));
    // A complete domain: the hyperbolic section says every facet is paired.
    QVERIFY(w->Report().contains(file.isEmpty()
                                     ? "\n7. THE DIRICHLET DOMAIN IN THE HYPERBOLIC PLANE H^2"
                                     : "\n8. THE DIRICHLET DOMAIN IN THE HYPERBOLIC SPACE H^3"));
    QVERIFY(w->Report().contains("Unpaired facets: 0\n"));
    QCOMPARE(f.wrdLenEdit->text(), QString(" Auto "));
    const QString domain = w->Editor();
    QVERIFY(domain.startsWith("{{"));

    w->saveName = dir.filePath("auto.t!k");
    f.SaveAs1->trigger();
    QVERIFY(ReadAll(w->saveName).contains("\r\n#2\r\n Auto \r\n#3\r\n"));

    f.EachOrbitPoint1->trigger(); // ten levels of the orbit are quick, of the words not
    f.wrdLenEdit->setText("10");
    QVERIFY(!f.maxWrdLenEdit->isEnabled());
    w->Draw();
    QTRY_VERIFY_WITH_TIMEOUT(!f.doc.busy, 60000);
    QCOMPARE(w->Editor(), domain);
    QVERIFY(f.PaneTexts().filter("word length reached").isEmpty());
    QVERIFY(!w->Status().startsWith("Word length reached"));

    w->openName = w->saveName;
    w->answer = TAnswer::No;
    f.Open1->trigger();
    QCOMPARE(f.wrdLenEdit->text(), QString(" Auto "));
    QVERIFY(f.maxWrdLenEdit->isEnabled());
}

// The Data Window shows what polycone-cli --format report writes, the
// hyperbolic section after the lists included (CR LF line ends, the last
// line without one).
void TestMainWindow::dirichletReportAsTheCommandLineWritesIt() {
    auto w = NewWindow();
    OpenOrType(*w, "dirichlet-o31-reflections.t!k");
    w->Draw();
    QTRY_VERIFY_WITH_TIMEOUT(!w->form.doc.busy, 60000);
    QByteArray cli =
        ReadAll(POLYCONE_SOURCE_DIR "/tests/cli/data/dirichlet-o31-reflections.report");
    QVERIFY(cli.contains("\n8. THE DIRICHLET DOMAIN IN THE HYPERBOLIC SPACE H^3"));
    cli.chop(1);
    QCOMPARE(w->Report().toLatin1().replace("\r\n", "\n"), cli);
}

void TestMainWindow::growingOrbitFailures_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("bound");      // typed into "Max"
    QTest::addColumn<QString>("boundShown"); // "Max" afterwards
    QTest::addColumn<QString>("status");     // the status bar starts with it
    QTest::newRow("bound reached") << "dirichlet-o31-reflections.t!k"
                                   << "1"
                                   << "1"
                                   << "The orbit did not suffice up to word length 1";
    QTest::newRow("bound below 1") << "dirichlet-o31-reflections.t!k"
                                   << "-4"
                                   << "1"
                                   << "The orbit did not suffice up to word length 1";
    QTest::newRow("R^3 bound reached") << ""
                                       << "2"
                                       << "2"
                                       << "The orbit did not suffice up to word length 2";
    // A conjugating matrix that takes the generators out of the form's group.
    QTest::newRow("not hyperbolic") << "dirichlet-o21-conjugated-r3.t!k"
                                    << "30"
                                    << "30"
                                    << "Word length auto needs hyperbolic data: ";
}

// A growing orbit that cannot complete the domain fails as any computation
// does: the message in the status bar, no result, nothing drawn.
void TestMainWindow::growingOrbitFailures() {
    QFETCH(QString, file);
    QFETCH(QString, bound);
    QFETCH(QString, boundShown);
    QFETCH(QString, status);
    auto w = NewWindow();
    TMainForm& f = w->form;
    // Something drawn before, which the failure must not pass off as its result.
    w->Type(kCube);
    w->Draw();
    QVERIFY(f.doc.alreadyDrawn);
    OpenOrType(*w, file);
    f.wrdLenEdit->setText("auto");
    f.maxWrdLenEdit->setText(bound);
    w->Draw();
    QTRY_VERIFY_WITH_TIMEOUT(!f.doc.busy, 60000);
    QVERIFY2(w->Status().startsWith(status), qPrintable(w->Status()));
    QCOMPARE(f.maxWrdLenEdit->text(), boundShown);
    QCOMPARE(w->Report(), QString("THE POLYHEDRAL CONE IS {0}"));
    QCOMPARE(f.LoadData->text(), QString("Draw"));
    QVERIFY(!f.doc.alreadyDrawn);
    // The ball of the bound was computed, but it is not the domain; refused
    // data leave the last result, as any reading that fails.
    if (status.startsWith("The orbit")) QCOMPARE(f.doc.pDim, -1);
    QVERIFY(f.PaneTexts().filter("word length reached").isEmpty());
}

// One small generating matrix in R^3 is computed however few characters it
// takes, to the same cone as the same data written with blanks.
void TestMainWindow::shortGeneratingMatrix() {
    auto w = NewWindow();
    TMainForm& f = w->form;
    ModeItem(f, 3)->trigger();
    f.QFormEdit->setPlainText("{{1,0,0},{0,1,0},{0,0,-1}}");
    f.PointQEdit->setPlainText("{1,2,7}");
    f.wrdLenEdit->setText("3");
    QStringList reports;
    for (const char* matrix :
         {"{{0,1,0},{-1,0,0},{0,0,-1}}", "{{0, 1, 0}, {-1, 0, 0}, {0, 0, -1}}"}) {
        f.GenMatrixEditor->setPlainText(matrix);
        w->Draw();
        QTRY_VERIFY_WITH_TIMEOUT(!f.doc.busy, 60000);
        QCOMPARE(w->Status(), QString("3 rays have positive energy"));
        QVERIFY(f.PaneTexts().contains("See Data window"));
        reports << w->Report();
    }
    QVERIFY2(reports[0].contains("  {{1, -3, 14}, {1, 2, 0}, {-3, -1, 14}}"),
             qPrintable(reports[0]));
    QCOMPARE(reports[0], reports[1]);
}

// ---- layout, dialog, modes, menus, the meter
// -----------------------------------------------------

// The pane is a square of a multiple of 8 at (2, 2); the controls sit below
// it, the editors to its right down to the speed cursor's bottom.
void TestMainWindow::layout() {
    auto w = NewWindow();
    TMainForm& f = w->form;
    const QRect pane = f.thePaintBox->geometry();
    QCOMPARE(pane.topLeft(), QPoint(2, 2));
    QCOMPARE(pane.width(), pane.height());
    QCOMPARE(pane.width() % 8, 0);
    QCOMPARE(QRect(f.rc.left, f.rc.top, f.rc.right, f.rc.bottom), QRect(QPoint(0, 0), pane.size()));
    QCOMPARE(f.cutFormLabel->y(), pane.bottom() + 1 + 4);
    QCOMPARE(f.M1->y(), f.cutFormLabel->geometry().bottom() + 1 + 2);
    QCOMPARE(f.LoadData->y(), f.M1->y());
    QCOMPARE(f.SpeedCursor->y(), f.M1->geometry().bottom() + 1 + 2);
    QCOMPARE(f.SpeedCursor->size(), QSize(130, 16));
    QCOMPARE(f.xScMeter->y(), f.cutFormLabel->y());
    QCOMPARE(f.yScMeter->y(), f.xScMeter->geometry().bottom() + 1 + 2);
    QCOMPARE(f.scalesLabel->y(), f.yScMeter->y());
    QCOMPARE(f.xScMeter->x(), f.scalesLabel->geometry().right() + 1 + 8);
    // The free width g on both sides of the button.
    const int g = f.LoadData->x() - (f.SpeedCursor->geometry().right() + 1);
    QCOMPARE(f.scalesLabel->x() - (f.LoadData->geometry().right() + 1), g);
    const QRect editor = f.ConstraintsEditor1->geometry();
    QCOMPARE(editor.left(), pane.right() + 1 + 2);
    QCOMPARE(editor.top(), f.constrLabel->geometry().bottom() + 1 + 2);
    QCOMPARE(editor.bottom(), f.SpeedCursor->geometry().bottom());
    QCOMPARE(f.DirichDataPanel->geometry(),
             QRect(editor.left(), editor.bottom() + 1 - 159, 281, 159));
    QCOMPARE(f.GenMatrixEditor->geometry(),
             QRect(editor.topLeft(), QSize(281, editor.height() - 159 - 2)));
    QCOMPARE(f.centralWidget()->width(), editor.right() + 1 + 6);
}

void TestMainWindow::confirmationDialog_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("answer");
    QTest::newRow("OK") << "YesButton" << int(TAnswer::Yes);
    QTest::newRow("No") << "NoButton" << int(TAnswer::No);
    QTest::newRow("Cancel") << "CancelButton" << int(TAnswer::Cancel);
    QTest::newRow("closed") << "" << int(TAnswer::Cancel);
}

void TestMainWindow::confirmationDialog() {
    QFETCH(QString, button);
    QFETCH(int, answer);
    TYesNotCancel dialog;
    QCOMPARE(dialog.windowTitle(), QString("Confirm"));
    QCOMPARE(dialog.MessageLabel->text(), QString("Save changes?"));
    QVERIFY(dialog.MessageLabel->font().bold());
    QCOMPARE(dialog.YesButton->text(), QString("OK"));
    QVERIFY(dialog.YesButton->isDefault() && dialog.YesButton->font().bold());
    QCOMPARE(dialog.NoButton->text(), QString("No"));
    QCOMPARE(dialog.CancelButton->text(), QString("Cancel"));
    QTimer::singleShot(0, &dialog, [&] {
        if (button.isEmpty())
            dialog.close();
        else
            QTest::mouseClick(dialog.findChild<QPushButton*>(button), Qt::LeftButton);
    });
    QTimer::singleShot(10000, &dialog, &QDialog::reject); // never waits for ever
    dialog.exec();
    QCOMPARE(int(dialog.Answer()), answer);
}

void TestMainWindow::minimumSize_data() {
    QTest::addColumn<int>("h"); // the height ResizeMainForm is given
    QTest::addColumn<int>("side");
    QTest::newRow("a tall screen: the pane as high as it allows") << 683 << 680;
    QTest::newRow("a 600-pixel screen") << 452 << -1;
    QTest::newRow("no room at all") << 0 << -1;
}

// However small the screen, the pane shrinks only as far as no control hides
// another, and the window keeps the size its layout needs.
void TestMainWindow::minimumSize() {
    QFETCH(int, h);
    QFETCH(int, side);
    auto w = NewWindow();
    TMainForm& f = w->form;
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    f.ResizeMainForm(h);
    QCoreApplication::processEvents();
    const QRect pane = f.thePaintBox->geometry();
    if (side > 0) QCOMPARE(pane.width(), side);
    QCOMPARE(pane.width() % 8, 0);
    QCOMPARE(pane.height(), pane.width());

    const QList<QWidget*> always = {
        f.thePaintBox, f.cutFormLabel, f.M1,         f.P1,          f.M2,         f.P2,
        f.M3,          f.P3,           f.speedLabel, f.SpeedCursor, f.LoadData,   f.waitMeterBox,
        f.scalesLabel, f.xScMeter,     f.yScMeter,   f.zScMeter,    f.constrLabel};
    const QWidget* central = f.centralWidget();
    for (int mode : {0, 1}) {
        ModeItem(f, mode)->trigger();
        QList<QWidget*> shown = always;
        if (mode == 0)
            shown << f.ConstraintsEditor1;
        else
            shown << f.GenMatrixEditor << f.DirichDataPanel;
        for (QWidget* a : shown) {
            QVERIFY2(central->rect().contains(a->geometry()), a->metaObject()->className());
            for (QWidget* b : shown)
                QVERIFY2(
                    a == b || !a->geometry().intersects(b->geometry()),
                    qPrintable(QString("%1 over %2 at h = %3")
                                   .arg(a->metaObject()->className(), b->metaObject()->className())
                                   .arg(h)));
        }
    }
    QVERIFY(f.GenMatrixEditor->height() >= f.GenMatrixEditor->minimumSizeHint().height());

    // The central widget stands whole between the menu bar and the status
    // bar, also after an attempt to make the window smaller.
    f.resize(120, 90);
    QCoreApplication::processEvents();
    const QRect inWindow(central->mapTo(&f, QPoint(0, 0)), central->size());
    QVERIFY(f.rect().contains(inWindow));
    QVERIFY(inWindow.top() > f.menuBar()->geometry().bottom());
    QVERIFY(inWindow.bottom() < f.InfoBar->geometry().top());
    QVERIFY(f.rect().contains(f.InfoBar->geometry()));
    QCOMPARE(f.size(), f.minimumSize());
}

void TestMainWindow::modesAndPreferences() {
    auto w = NewWindow();
    TMainForm& f = w->form;
    QCOMPARE(f.windowTitle(), QString("Polyhedron in R^3"));
    QCOMPARE(f.constrLabel->text(), QString("Constraints data"));
    QVERIFY(f.Hyperplanes4->isChecked());
    QVERIFY(f.DirichDataPanel->isHidden());
    QCOMPARE(f.wrdLenEdit->text(), QString("2"));
    QCOMPARE(Caption(f.Dirichlet3), QString("3-dim Polyhedral Cone, Dirichlet"));
    // The File menu ends with a separator after "Quit", and it is drawn.
    QMenu* file = f.menuBar()->actions().first()->menu();
    const QList<QAction*> items = file->actions();
    QCOMPARE(items.at(items.size() - 2), f.Quit1);
    QVERIFY(items.last()->isSeparator());
    QVERIFY(!file->actionGeometry(items.last()).isEmpty());
    QCOMPARE(Caption(f.EachOrbitPoint1), QString("Each Orbit Point Once"));
    QVERIFY(f.EachOrbitPoint1->isCheckable() && !f.EachOrbitPoint1->isChecked());

    for (int order : {4, 3, 0, 5, 1, 2, 2}) { // the last one clicks the current mode again
        ModeItem(f, order)->trigger();
        const TMode& m = kModes[order];
        QCOMPARE(f.doc.iType, m.iType);
        QCOMPARE(f.doc.dim, m.dim);
        for (int k = 0; k < 6; ++k)
            QCOMPARE(ModeItem(f, k)->isChecked(), k == order);
        const bool dirichlet = m.iType == InputType::Dirichlet;
        QCOMPARE(f.constrLabel->text(), QString(m.caption));
        QCOMPARE(f.DirichDataPanel->isHidden(), !dirichlet);
        QCOMPARE(f.GenMatrixEditor->isHidden(), !dirichlet);
        QCOMPARE(f.ConstraintsEditor1->isHidden(), dirichlet);
    }

    f.SortBefore1->trigger();
    QVERIFY(f.doc.sortBefore && !f.doc.sortAfter);
    f.sortAfter1->trigger();
    f.SortBefore1->trigger();
    QVERIFY(!f.doc.sortBefore && f.doc.sortAfter);
    f.DrawInCube1->trigger();
    QCOMPARE(Caption(f.DrawInCube1), QString("Hide Cube"));
    QVERIFY(!f.DrawInCube1->isChecked());
    QVERIFY(f.rst.drawAlsoCube);
    f.DrawInCube1->trigger();
    QCOMPARE(Caption(f.DrawInCube1), QString("Show in Cube"));
    QVERIFY(!f.rst.drawAlsoCube);

    // The edit keys act on the focused editor.
    f.ConstraintsEditor1->setPlainText("abc");
    f.ConstraintsEditor1->setFocus();
    f.ConstraintsEditor1->moveCursor(QTextCursor::Start);
    QTest::keyClick(f.ConstraintsEditor1, Qt::Key_Delete);
    QCOMPARE(w->Editor(), QString("bc"));
    QTest::keyClick(f.ConstraintsEditor1, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(f.ConstraintsEditor1, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(w->Editor(), QString());
    QCOMPARE(QApplication::clipboard()->text(), QString("bc"));
    QTest::keyClick(f.ConstraintsEditor1, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(w->Editor(), QString("bc"));

    // Ctrl+R clears a drawing, but not while an editor has the focus.
    ModeItem(f, 0)->trigger();
    w->Type(kCube);
    w->Draw();
    QVERIFY(f.doc.alreadyDrawn);
    f.activateWindow();
    f.ConstraintsEditor1->setFocus();
    const QString facets = w->Editor();
    QTest::keyClick(f.ConstraintsEditor1, Qt::Key_R, Qt::ControlModifier);
    QVERIFY(f.doc.alreadyDrawn);
    QCOMPARE(w->Editor(), facets); // nothing typed either
    f.M1->setFocus();              // a changer button
    QTest::keyClick(f.M1, Qt::Key_R, Qt::ControlModifier);
    QVERIFY(!f.doc.alreadyDrawn);
    QVERIFY(f.PaneTexts().isEmpty());
    w->Draw();
    f.ConstraintsEditor1->clearFocus();
    QTest::keyClick(&f, Qt::Key_R, Qt::ControlModifier);
    QVERIFY(!f.doc.alreadyDrawn);

    // The editors of the Dirichlet data write as large as the others.
    for (QWidget* e : std::initializer_list<QWidget*>{f.ConstraintsEditor1, f.GenMatrixEditor,
                                                      f.QFormEdit, f.PointQEdit, f.ConjEdit})
        QCOMPARE(e->font().pixelSize(), 16);
}

// While a computation runs only the button, Preferences and View act.
void TestMainWindow::commandsWhileBusy() {
    auto w = NewWindow();
    TMainForm& f = w->form;
    w->Type(kCube);
    f.doc.busy = true;
    f.Dirichlet3->trigger();
    f.Open1->trigger();
    f.SaveAs1->trigger();
    f.Save1->trigger();
    f.Quit1->trigger();
    QCOMPARE(f.doc.iType, InputType::Hyperplanes);
    QCOMPARE(f.doc.dim, 3);
    QVERIFY(f.Hyperplanes4->isChecked() && !f.Dirichlet3->isChecked());
    QCOMPARE(w->openDialogs + w->saveDialogs + w->asked, 0);
    QVERIFY(f.isVisible());
    f.sortAfter1->trigger();
    QVERIFY(f.doc.sortAfter);
    f.FacetsDataItem1->trigger();
    QVERIFY(w->data.isVisible());
    // The button only records a stop request.
    f.LoadData->setText("Stop");
    w->Draw();
    QVERIFY(f.doc.stop);
    QCOMPARE(w->Editor(), QString(kCube));
    f.doc.busy = false;
    f.doc.stop = false;
}

void TestMainWindow::progressMeter_data() {
    QTest::addColumn<double>("fraction");
    QTest::newRow("hidden") << -1.0;
    QTest::newRow("empty") << 0.0;
    QTest::newRow("a third") << 1.0 / 3;
    QTest::newRow("beyond the end") << 1.7;
}

// Under the button: a grey line 2 pixels high from 20 pixels left of it to
// 20 pixels right of it, green over its first fraction.
void TestMainWindow::progressMeter() {
    QFETCH(double, fraction);
    auto w = NewWindow();
    TMainForm& f = w->form;
    const QRect b = f.LoadData->geometry();
    const QRect m = f.waitMeterBox->geometry();
    QCOMPARE(m, QRect(b.left() - 20, b.bottom() + 1 + 4, b.width() + 41, 5));
    f.doc.waitMeter = fraction;
    f.UpdateMeter();
    const QImage image = f.waitMeterBox->grab().toImage();
    const int full = b.width() + 40;
    const int green = fraction < 0 ? 0 : qRound(std::min(fraction, 1.0) * full);
    for (int y : {1, 2}) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            const QColor expected = fraction < 0 || x >= full
                                        ? f.waitMeterBox->palette().color(QPalette::Window)
                                    : x < green ? QColor(0, 170, 0)
                                                : QColor(187, 187, 187);
            QVERIFY2(c == expected,
                     qPrintable(QString("x %1 y %2: %3").arg(x).arg(y).arg(c.name())));
        }
    }
    for (int x = 0; x < image.width(); ++x)
        for (int y : {0, 3, 4})
            QCOMPARE(image.pixelColor(x, y), f.waitMeterBox->palette().color(QPalette::Window));
}

// ---- documents
// -------------------------------------------------------------------------------------

void TestMainWindow::saveOpenRoundTrip_data() {
    QTest::addColumn<int>("mode");
    for (int k = 0; k < 6; ++k)
        QTest::newRow(ModeItemName(k)) << k;
}

void TestMainWindow::saveOpenRoundTrip() {
    QFETCH(int, mode);
    const TMode& m = kModes[mode];
    QTemporaryDir dir;
    auto w = NewWindow();
    TMainForm& f = w->form;
    ModeItem(f, mode)->trigger();
    const QString constraints = "{{1, 0, 0, 0},\n {0, 1, 0, 0}}";
    const QString genMatrices =
        "{{1,0,0,0},{0,0,1,0},{0,1,0,0},{0,0,0,1}},\n{{1,0,0,0},{0,1,0,0},{0,0,0,1},{0,0,1,0}}";
    w->Type(constraints);
    f.GenMatrixEditor->setPlainText(genMatrices);
    f.QFormEdit->setPlainText("{{-1,0,0,0},{0,1,0,0},{0,0,1,0},{0,0,0,1}}");
    f.PointQEdit->setPlainText("{10, 1, 2, 3}");
    f.wrdLenEdit->setText("3");
    f.ConjEdit->setPlainText("");

    w->saveName = dir.filePath("doc"); // no extension: ".t!k" is added
    f.SaveAs1->trigger();
    const QString path = dir.filePath("doc.t!k");
    QVERIFY(QFile::exists(path));
    QCOMPARE(f.windowTitle(), QString("doc"));
    QVERIFY(f.doc.saved);
    const QByteArray bytes = ReadAll(path);
    const bool dirichlet = m.iType == InputType::Dirichlet;
    const QByteArray expected =
        dirichlet
            ? CrLf({"t!k", "160322", QString::number(m.code), "#0", f.QFormEdit->toPlainText(),
                    "#1", "{10, 1, 2, 3}", "#2", "3", "#3", genMatrices.section('\n', 0, 0),
                    genMatrices.section('\n', 1, 1), "#4", " "})
            : CrLf({"t!k", "160322", QString::number(m.code), "{{1, 0, 0, 0},", " {0, 1, 0, 0}}"});
    QCOMPARE(bytes, expected);

    // Everything elsewhere, then back from the file.
    ModeItem(f, mode == 0 ? 5 : 0)->trigger();
    for (QPlainTextEdit* e :
         {f.ConstraintsEditor1, f.GenMatrixEditor, f.QFormEdit, f.PointQEdit, f.ConjEdit})
        e->setPlainText("changed");
    f.wrdLenEdit->setText("7");
    w->openName = path;
    w->answer = TAnswer::No; // the changes may go
    f.Open1->trigger();
    QCOMPARE(f.doc.iType, m.iType);
    QCOMPARE(f.doc.dim, m.dim);
    QVERIFY(ModeItem(f, mode)->isChecked());
    QCOMPARE(f.windowTitle(), path);
    QCOMPARE(w->Status(), QString());
    QVERIFY(f.doc.saved);
    if (dirichlet) {
        // The current version joins the lines of a section.
        QCOMPARE(f.GenMatrixEditor->toPlainText(), QString(genMatrices).remove('\n'));
        QCOMPARE(f.QFormEdit->toPlainText(), QString("{{-1,0,0,0},{0,1,0,0},{0,0,1,0},{0,0,0,1}}"));
        QCOMPARE(f.PointQEdit->toPlainText(), QString("{10, 1, 2, 3}"));
        QCOMPARE(f.wrdLenEdit->text(), QString("3"));
        QCOMPARE(f.ConjEdit->toPlainText(), QString(" "));
    } else {
        QCOMPARE(f.ConstraintsEditor1->toPlainText(), constraints);
    }
    // Save writes what was read.
    const QByteArray joined =
        dirichlet ? QByteArray(expected).replace("},\r\n{{1,0,0,0},{0,1", "},{{1,0,0,0},{0,1")
                  : expected;
    f.Save1->trigger();
    QCOMPARE(ReadAll(path), joined);
}

void TestMainWindow::openFiles_data() {
    QTest::addColumn<QString>("name");     // file name in a fresh folder
    QTest::addColumn<QByteArray>("bytes"); // its content; "<dir>" makes a folder, "<none>" nothing
    QTest::addColumn<QString>("status");   // after "<file>: " when the system said it
    QTest::addColumn<bool>("loaded");      // caption, mode and `saved` follow the file
    QTest::addColumn<int>("mode");         // the mode afterwards
    QTest::addColumn<QString>("genMatrices");

    const QByteArray v140930 =
        CrLf({"t!k", "140930", "5", "0", "{{-1,0,0},{0,1,0},{0,0,1}}", "1", "{7,2,1}", "2", "4",
              "3", "{{1,0,0},{0,0,1},{0,1,0}},", "{{1,0,0},{0,1,0},{0,0,-1}}", "4", "ignored"});
    QTest::newRow("version 140930, R^3 Dirichlet")
        << "old.t!k" << v140930 << "" << true << 3
        << "{{1,0,0},{0,0,1},{0,1,0}},\n{{1,0,0},{0,1,0},{0,0,-1}}";
    QTest::newRow("version 101008")
        << "old.t!k" << CrLf({"t!k", "101008", "{{1,0,0,0},{0,1,0,0}}"}) << "" << true << 0 << "g";
    QTest::newRow("wrong magic: nothing, silently")
        << "x.t!k" << CrLf({"t!K", "160322", "6", "{{1,0,0}}"}) << "" << false << 5 << "g";
    QTest::newRow("a missing marker")
        << "m.t!k" << CrLf({"t!k", "160322", "1", "#0", "q", "#1", "p", "#2", "4"})
        << "Could not read the file" << true << 1 << "g";
    QByteArray binary(4096, '\0');
    for (int i = 0; i < binary.size(); ++i)
        binary[i] = static_cast<char>((i * 7919) % 251);
    QTest::newRow("binary") << "b.t!k" << binary << "" << false << 5 << "g";
    QTest::newRow("a folder") << "folder.t!k" << QByteArray("<dir>") << "Is a directory" << false
                              << 5 << "g";
    QTest::newRow("no such file") << "gone.t!k" << QByteArray("<none>")
                                  << "No such file or directory" << false << 5 << "g";
    QTest::newRow("another extension") << "doc.txt" << CrLf({"t!k", "160322", "0", "{{1,0,0,0}}"})
                                       << "Bad file type" << false << 5 << "g";
    QTest::newRow("50 MB") << "huge.t!k" << QByteArray("<50 MB>") << "File too large" << false << 5
                           << "g";
    QTest::newRow("no permission") << "secret.t!k" << CrLf({"t!k", "160322", "0", "{{1,0,0,0}}"})
                                   << "Permission denied" << false << 5 << "g";
}

void TestMainWindow::openFiles() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, status);
    QFETCH(bool, loaded);
    QFETCH(int, mode);
    QFETCH(QString, genMatrices);
    if (name.startsWith("secret") && geteuid() == 0) QSKIP("root reads every file");
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    if (bytes == "<dir>")
        QVERIFY(QDir().mkdir(path));
    else if (bytes == "<50 MB>") {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.write(CrLf({"t!k", "160322", "0", "{{1,0,0,0}}"})) > 0);
        QVERIFY(f.resize(50 * 1024 * 1024));
    } else if (bytes != "<none>")
        WriteAll(path, bytes);
    if (name.startsWith("secret")) QFile::setPermissions(path, QFileDevice::Permissions());

    auto w = NewWindow();
    TMainForm& f = w->form;
    ModeItem(f, 5)->trigger(); // R^3 rays
    w->Type("{{1, 2, 3}}");
    f.GenMatrixEditor->setPlainText("g");
    f.ConjEdit->setPlainText("c");
    w->openName = path;
    w->answer = TAnswer::No; // the typed input may go
    f.Open1->trigger();

    const bool ours =
        status.isEmpty() || status == "Could not read the file" || status == "Bad file type";
    QCOMPARE(w->Status(), ours ? status : path + ": " + status);
    QCOMPARE(f.doc.saved, loaded);
    QCOMPARE(f.windowTitle(), loaded ? path : QString("Polyhedron in R^3"));
    QCOMPARE(f.doc.pathAndName.empty(), !loaded);
    QCOMPARE(f.doc.iType, kModes[mode].iType);
    QCOMPARE(f.doc.dim, kModes[mode].dim);
    for (int k = 0; k < 6; ++k)
        QCOMPARE(ModeItem(f, k)->isChecked(), k == mode); // menus agree with the mode
    QCOMPARE(f.GenMatrixEditor->toPlainText(), genMatrices);
    if (!loaded) {
        QCOMPARE(w->Editor(), QString("{{1, 2, 3}}"));
        QCOMPARE(f.ConjEdit->toPlainText(), QString("c"));
    } else {
        QCOMPARE(f.ConjEdit->toPlainText(), QString()); // cleared by every open
    }
    if (name == "old.t!k" && mode == 3) {
        QCOMPARE(f.QFormEdit->toPlainText(), QString("{{-1,0,0},{0,1,0},{0,0,1}}"));
        QCOMPARE(f.PointQEdit->toPlainText(), QString("{7,2,1}"));
        QCOMPARE(f.wrdLenEdit->text(), QString("4"));
    }
    if (name == "old.t!k" && mode == 0) QCOMPARE(w->Editor(), QString("{{1,0,0,0},{0,1,0,0}}"));
}

// A save that fails leaves the old file as it was and `saved` false.
void TestMainWindow::failedSaveKeepsOldFile() {
    QTemporaryDir dir;
    auto w = NewWindow();
    TMainForm& f = w->form;

    w->saveName = dir.filePath("no/such/folder/doc");
    f.SaveAs1->trigger();
    QVERIFY(!w->Status().isEmpty());
    QVERIFY(!f.doc.saved);

    const QString path = dir.filePath("keep.t!k");
    w->Type("{{1, 0, 0, 0}}");
    w->saveName = path;
    f.SaveAs1->trigger();
    QVERIFY(f.doc.saved);
    const QByteArray old = ReadAll(path);
    f.doc.saved = false;

    // The new text does not fit in what the process may write.
    w->Type(SphereForms(2000));
    struct rlimit saved {};
    getrlimit(RLIMIT_FSIZE, &saved);
    struct rlimit small = saved;
    small.rlim_cur = 4096;
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    f.Save1->trigger();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    QVERIFY2(!w->Status().isEmpty(), "the system's error text");
    QVERIFY(!f.doc.saved);
    QCOMPARE(ReadAll(path), old);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"keep.t!k"}); // no temporary left
}

void TestMainWindow::closeQuery_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("nameGiven"); // the Save As dialog returns a name
    QTest::addColumn<bool>("closes");
    QTest::addColumn<bool>("written");
    QTest::newRow("No: closes without saving") << int(TAnswer::No) << true << true << false;
    QTest::newRow("OK: saves, then closes") << int(TAnswer::Yes) << true << true << true;
    QTest::newRow("OK, Save As cancelled: stays") << int(TAnswer::Yes) << false << false << false;
    QTest::newRow("Cancel: stays") << int(TAnswer::Cancel) << true << false << false;
}

void TestMainWindow::closeQuery() {
    QFETCH(int, answer);
    QFETCH(bool, nameGiven);
    QFETCH(bool, closes);
    QFETCH(bool, written);
    QTemporaryDir dir;
    auto w = NewWindow();
    QSignalSpy closed(&w->form, &TMainForm::Closed);
    w->answer = static_cast<TAnswer>(answer);
    w->saveName = nameGiven ? dir.filePath("closing") : QString();
    w->Type("{{1, 0, 0, 0}}");

    w->form.Quit1->trigger();
    QCOMPARE(w->asked, 1);
    QCOMPARE(closed.count(), closes ? 1 : 0);
    QCOMPARE(w->form.isVisible(), !closes);
    QCOMPARE(QFile::exists(dir.filePath("closing.t!k")), written);

    if (!closes) {
        // Open asks too; after it nothing is asked.
        w->openName = kExamples + "cube.t!k";
        w->answer = TAnswer::No;
        w->form.Open1->trigger();
        QCOMPARE(w->asked, 2);
        QVERIFY(w->form.close());
        QCOMPARE(w->asked, 2);
        QCOMPARE(closed.count(), 1);
    }
}

void TestMainWindow::unsavedEdits_data() {
    QTest::addColumn<QString>("edit"); // what the user does after saving
    QTest::addColumn<int>("answer");   // to the question, if it comes
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<QByteArray>("file"); // the document afterwards; "" for unchanged
    QTest::newRow("nothing: closes without a question")
        << "nothing" << int(TAnswer::Cancel) << false << true << QByteArray();
    QTest::newRow("typed, No: closes, the file as it was")
        << "type" << int(TAnswer::No) << true << true << QByteArray();
    QTest::newRow("typed, OK: saved, then closes")
        << "type" << int(TAnswer::Yes) << true << true
        << CrLf({"t!k", "160322", "0", "{{2, 0, 0, 0}}"});
    QTest::newRow("typed, Cancel: stays")
        << "type" << int(TAnswer::Cancel) << true << false << QByteArray();
    QTest::newRow("word length, No")
        << "word length" << int(TAnswer::No) << true << true << QByteArray();
    QTest::newRow("mode, OK: saved in the new mode")
        << "mode" << int(TAnswer::Yes) << true << true
        << CrLf(QStringList{"t!k", "160322", "2"} + QString(kCube).split('\n'));
    QTest::newRow("dimension, Cancel: stays")
        << "dimension" << int(TAnswer::Cancel) << true << false << QByteArray();
    QTest::newRow("Draw rewrote the editor, No")
        << "draw" << int(TAnswer::No) << true << true << QByteArray();
}

// After a save every change of the input asks again at closing; the answers
// act as they do before the first save.
void TestMainWindow::unsavedEdits() {
    QFETCH(QString, edit);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(bool, closes);
    QFETCH(QByteArray, file);
    QTemporaryDir dir;
    auto w = NewWindow();
    TMainForm& f = w->form;
    QSignalSpy closed(&f, &TMainForm::Closed);
    w->Type(kCube);
    w->saveName = dir.filePath("doc");
    f.SaveAs1->trigger();
    const QString path = dir.filePath("doc.t!k");
    const QByteArray before = ReadAll(path);
    QCOMPARE(before, CrLf(QStringList{"t!k", "160322", "0"} + QString(kCube).split('\n')));
    QVERIFY(f.doc.saved);

    if (edit == "type")
        w->Type("{{2, 0, 0, 0}}");
    else if (edit == "word length")
        f.wrdLenEdit->setText("5");
    else if (edit == "mode")
        f.Rays4->trigger();
    else if (edit == "dimension")
        f.Hyperplanes3->trigger();
    else if (edit == "draw")
        w->Draw(); // the editor now holds the facets only
    w->answer = static_cast<TAnswer>(answer);
    w->saveName = QString(); // Save writes to the document's own file
    f.Quit1->trigger();

    QCOMPARE(w->asked, asked ? 1 : 0);
    QCOMPARE(closed.count(), closes ? 1 : 0);
    QCOMPARE(ReadAll(path), file.isEmpty() ? before : file);
    QCOMPARE(w->saveDialogs, 1);
}

void TestMainWindow::openAndNewAskFirst_data() {
    QTest::addColumn<QString>("command"); // "Open" or "New"
    QTest::addColumn<QString>("before");  // "typed", "nothing" or "opened"
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("replaced"); // the command went on
    QTest::addColumn<bool>("written");  // the typed input was saved first
    for (const char* command : {"Open", "New"}) {
        const QString c(command);
        QTest::newRow(qPrintable(c + " after typing, No: the input goes"))
            << c << "typed" << int(TAnswer::No) << true << true << false;
        QTest::newRow(qPrintable(c + " after typing, Cancel: nothing happens"))
            << c << "typed" << int(TAnswer::Cancel) << true << false << false;
        QTest::newRow(qPrintable(c + " after typing, OK: saved first"))
            << c << "typed" << int(TAnswer::Yes) << true << true << true;
        QTest::newRow(qPrintable(c + " in a fresh window: nothing to lose"))
            << c << "nothing" << int(TAnswer::Cancel) << false << true << false;
        QTest::newRow(qPrintable(c + " after an open: saved"))
            << c << "opened" << int(TAnswer::Cancel) << false << true << false;
    }
}

// Open and New replace the editors' texts: unsaved input is not lost without
// the question closing asks, with its three answers.
void TestMainWindow::openAndNewAskFirst() {
    QFETCH(QString, command);
    QFETCH(QString, before);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(bool, replaced);
    QFETCH(bool, written);
    QTemporaryDir dir;
    auto w = NewWindow();
    TMainForm& f = w->form;
    const QString typed = "{{1, 0, 0, 0}}";
    if (before == "typed") w->Type(typed);
    if (before == "opened") {
        w->openName = kExamples + "orthant.t!k";
        f.Open1->trigger();
        QVERIFY(f.doc.saved);
    }
    const QString shown = w->Editor();
    w->answer = static_cast<TAnswer>(answer);
    w->saveName = dir.filePath("typed");
    w->openName = kExamples + "cube.t!k";
    const int dialogsBefore = w->openDialogs;
    (command == "Open" ? f.Open1 : f.New1)->trigger();

    QCOMPARE(w->asked, asked ? 1 : 0);
    QCOMPARE(QFile::exists(dir.filePath("typed.t!k")), written);
    if (written) QCOMPARE(ReadAll(dir.filePath("typed.t!k")), CrLf({"t!k", "160322", "0", typed}));
    if (command == "Open") QCOMPARE(w->openDialogs - dialogsBefore, replaced ? 1 : 0);
    if (!replaced) {
        QCOMPARE(w->Editor(), shown);
        QVERIFY(!f.doc.saved);
        return;
    }
    QVERIFY(f.doc.saved);
    if (command == "Open") {
        QVERIFY2(w->Editor().startsWith("{{1, 1, 0, 0}, {1, -1, 0, 0},"), qPrintable(w->Editor()));
        QCOMPARE(f.windowTitle(), kExamples + "cube.t!k");
    } else {
        QCOMPARE(w->Editor(), QString());
        QVERIFY(f.doc.pathAndName.empty());
        QCOMPARE(f.windowTitle(), QString("Polyhedron in R^3"));
        QCOMPARE(f.wrdLenEdit->text(), QString("2"));
    }
}

namespace {

QMouseEvent MouseEvent(QEvent::Type type, QPoint at, Qt::MouseButton button,
                       Qt::MouseButtons buttons) {
    return QMouseEvent(type, QPointF(at), QPointF(at), button, buttons, Qt::NoModifier);
}

} // namespace

// The pane's mouse reaches the view handlers, the picked facet reaches the
// status bar, and both printing commands write their pages.
void TestMainWindow::viewPickingAndPrinting() {
    auto w = NewWindow();
    w->Type(kCube);
    w->Draw();
    QVERIFY(w->form.doc.alreadyDrawn);
    const QImage before = w->form.thePaintBox->grab().toImage();
    const QPoint centre = before.rect().center();

    QMouseEvent hover = MouseEvent(QEvent::MouseMove, centre, Qt::NoButton, Qt::NoButton);
    w->form.MouseMoveInBox(&hover);
    QVERIFY2(!w->Status().isEmpty(), "no information on the facet under the mouse");

    QMouseEvent press =
        MouseEvent(QEvent::MouseButtonPress, centre, Qt::RightButton, Qt::RightButton);
    w->form.MouseDownInBox(&press);
    QMouseEvent drag =
        MouseEvent(QEvent::MouseMove, centre + QPoint(60, 20), Qt::NoButton, Qt::RightButton);
    w->form.MouseMoveInBox(&drag);
    QMouseEvent release = MouseEvent(QEvent::MouseButtonRelease, centre + QPoint(60, 20),
                                     Qt::RightButton, Qt::NoButton);
    w->form.MouseUpInBox(&release);
    QVERIFY2(w->form.thePaintBox->grab().toImage() != before,
             "a right-drag did not turn the drawing");

    QTemporaryDir dir;
    for (QAction* item : {w->form.PrintPolyhedron1, w->form.PrintPolyhedronGraph1}) {
        const QString pdf =
            dir.filePath(item->objectName() + QString::number(quintptr(item)) + ".pdf");
        w->form.printDialog = [pdf](const QString&) { return pdf; };
        item->trigger();
        if (item == w->form.PrintPolyhedronGraph1 && !w->form.doc.thereIsGraph) continue;
        QVERIFY2(QFileInfo(pdf).size() > 0, qPrintable(w->Status()));
        QCOMPARE(w->form.LoadData->text(), QString("Draw"));
        QVERIFY(!w->form.doc.busy);
    }
}

namespace {

// The process's mapped address space, what RLIMIT_AS limits.
rlim_t AddressSpaceBytes() {
    long pages = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
        std::fclose(f);
    }
    return static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
}

} // namespace

// Computations that run out of address space (a lowered RLIMIT_AS, as
// `ulimit -v` sets it) end as "Not enough memory": the entries of 3,000
// digits make most of the failing allocations GMP's. The typed text stays,
// and the next computation works.
void TestMainWindow::outOfMemoryKeepsTheDocument() {
    if (kAddressSanitizer) QSKIP("AddressSanitizer reserves more address space");
    InstallMemoryGuard(); // as the program does at its start
    auto w = NewWindow();
    const QString forms = SphereForms(200, 3000);
    w->Type(forms);
    int failures = 0;
    for (const rlim_t headroom : {12, 16, 20, 24}) {
        // Paint all that is pending while there is room: Qt's raster engine
        // starts helper threads for large areas and waits forever for one
        // whose stack could not be mapped.
        QTest::qWait(50);
        rlimit old{};
        getrlimit(RLIMIT_AS, &old);
        rlimit low = old;
        low.rlim_cur = AddressSpaceBytes() + (headroom << 20);
        // A computation that got through under a lower limit has rewritten
        // the editor already: a failed one keeps what the editor held.
        const QString typed = w->Editor();
        QVERIFY(setrlimit(RLIMIT_AS, &low) == 0);
        w->Draw();
        // The limit goes first: the test's own comparisons need memory too.
        setrlimit(RLIMIT_AS, &old);
        const QString status = w->Status();
        QVERIFY2(status == "Not enough memory" || status.isEmpty(), qPrintable(status));
        if (!status.isEmpty()) {
            ++failures;
            QCOMPARE(w->Report(), QString("THE POLYHEDRAL CONE IS {0}"));
            QVERIFY(w->Editor() == typed);
        } else {
            // A computation that got through rewrites the editor, as every
            // computation does, with the result's 1-forms.
            QVERIFY(!w->Editor().isEmpty());
        }
        QCOMPARE(w->form.LoadData->text(), QString("Draw"));
        QVERIFY(!MemoryExhausted());
    }
    QVERIFY(failures > 0);

    w->Type(kCube);
    w->Draw();
    QCOMPARE(w->Status(), QString());
    QCOMPARE(w->form.doc.res03.ineqs.last, 5);
}

// After "Not enough memory" the window gives back what the computation took:
// under the same limit it has room again for the editors, and the next
// computation works. (Left at the limit, the program ended in Qt's next
// large allocation, a selection offered to the clipboard.)
void TestMainWindow::outOfMemoryThenEditing() {
    if (kAddressSanitizer) QSKIP("AddressSanitizer reserves more address space");
    InstallMemoryGuard();
    auto w = NewWindow();
    QPlainTextEdit* e = w->form.ConstraintsEditor1;
    const QString forms = SphereForms(200, 3000);
    w->Type(forms);
    rlimit old{};
    getrlimit(RLIMIT_AS, &old);
    // Also when Qt throws for want of memory, as it did before the fix.
    const std::unique_ptr<rlimit, void (*)(rlimit*)> restore(
        &old, [](rlimit* r) { setrlimit(RLIMIT_AS, r); });
    rlimit low = old;
    for (const rlim_t headroom : {16, 20, 24, 32}) {
        QTest::qWait(50); // see outOfMemoryKeepsTheDocument
        low.rlim_cur = AddressSpaceBytes() + (headroom << 20);
        QVERIFY(setrlimit(RLIMIT_AS, &low) == 0);
        w->Draw();
        if (w->Status() == "Not enough memory") break;
        setrlimit(RLIMIT_AS, &old);
    }
    QCOMPARE(w->Status(), QString("Not enough memory"));

    // Still under the limit that the computation reached.
    const rlim_t room = low.rlim_cur - std::min(low.rlim_cur, AddressSpaceBytes());
    const bool roomy = room >= TMemoryMargin::kMostBytes / 2;
    e->setFocus();
    e->selectAll();
    e->copy();
    e->paste(); // over the selection: the same text
    QTest::keyClicks(e, "{1, 2, 3, 4}");
    const bool edited = e->toPlainText() == forms + "{1, 2, 3, 4}";
    setrlimit(RLIMIT_AS, &old);
    // The next computation works once there is room again. (Under the same
    // limit it may be refused, as "Not enough memory", when the margin
    // cannot be taken again: how much the heap gives back depends on what
    // ran before, so that is no fixed outcome to test.)
    w->Type(kCube);
    w->Draw();
    const QString status = w->Status();
    const int facets = w->form.doc.res03.ineqs.last + 1;

    QVERIFY2(roomy, qPrintable(QString("%1 MB of room").arg(room >> 20)));
    QVERIFY(edited);
    QCOMPARE(status, QString());
    QCOMPARE(facets, 6);
}

namespace {

// A click on the button, queued as the window system queues it while the
// window does not answer.
void PostClick(QWidget* button) {
    const QPointF at = QRectF(button->rect()).center();
    const QPointF global = button->mapToGlobal(at);
    QCoreApplication::postEvent(button,
                                new QMouseEvent(QEvent::MouseButtonPress, at, global,
                                                Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(button,
                                new QMouseEvent(QEvent::MouseButtonRelease, at, global,
                                                Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
}

} // namespace

// Clicks and keys given while the window works after a computation, without
// handling events, are dropped when it can answer again: a late click on the
// button starts no new run, a late Ctrl+R does not clear the new drawing.
// Input given afterwards acts as usual.
void TestMainWindow::lateInputDiscarded() {
    auto w = NewWindow();
    TMainForm& f = w->form;
    QVERIFY(QTest::qWaitForWindowActive(&f));
    f.M1->setFocus(); // Ctrl+R acts
    w->Type(kCube);
    TEngineLink& link = w->engines.cone03.link;
    const std::function<void()> pump = link.processMessages;
    int runs = 0; // the engine calls its hook once at the start of a run this small
    link.processMessages = [&] {
        ++runs;
        pump();
    };
    auto lateInput = [&] {
        PostClick(f.LoadData);
        QCoreApplication::postEvent(
            &f, new QKeyEvent(QEvent::KeyPress, Qt::Key_R, Qt::ControlModifier));
    };
    // Rewriting the editor is part of that work.
    const auto connection =
        QObject::connect(f.ConstraintsEditor1, &QPlainTextEdit::textChanged, lateInput);
    w->Draw();
    QObject::disconnect(connection);
    QCoreApplication::processEvents();
    QCOMPARE(runs, 1);
    QVERIFY(f.doc.alreadyDrawn);
    QCOMPARE(f.LoadData->text(), QString("Draw"));

    QCoreApplication::postEvent(&f,
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_R, Qt::ControlModifier));
    QCoreApplication::processEvents();
    QVERIFY(!f.doc.alreadyDrawn);
    PostClick(f.LoadData);
    QCoreApplication::processEvents();
    QCOMPARE(runs, 2);
    QVERIFY(f.doc.alreadyDrawn);
    link.processMessages = pump;
}

void TestMainWindow::queuedClickStopsNothing_data() {
    QTest::addColumn<QString>("file"); // a document; "" for the cube in the R^4 Hyperplanes mode
    QTest::newRow("engine") << "";
    QTest::newRow("Dirichlet workers") << "reflections-dirichlet.t!k";
}

// A second click on "Draw" made while the window reads a large input (it
// handles no events meanwhile) waits in the queue until the run has begun
// and the button reads "Stop": it was no stop request and must not end the
// run it finds.
void TestMainWindow::queuedClickStopsNothing() {
    QFETCH(QString, file);
    auto w = NewWindow();
    TMainForm& f = w->form;
    if (file.isEmpty()) {
        w->Type(kCube);
    } else {
        w->openName = kExamples + file;
        f.Open1->trigger();
    }
    PostClick(f.LoadData); // given while the click below is being handled
    f.ComputeAndDraw();
    QTRY_VERIFY_WITH_TIMEOUT(!f.doc.busy, 60000);
    QCoreApplication::processEvents();
    QVERIFY2(!w->Status().startsWith("Terminated by user"), qPrintable(w->Status()));
    QVERIFY(!f.doc.busy);
    QCOMPARE(f.LoadData->text(), QString("Draw"));
    QVERIFY(f.doc.alreadyDrawn);
    QVERIFY(f.PaneTexts().filter("stopped").isEmpty());
}

void TestMainWindow::sortAfterReadAtFinish_data() {
    QTest::addColumn<QString>("file"); // a document; "" for the cube in the R^4 Hyperplanes mode
    QTest::newRow("engine") << "";
    QTest::newRow("Dirichlet workers") << "reflections-dirichlet.t!k";
}

// The preference "Sort after computation" counts as it stands when the
// computation finishes, also when it was switched while the engine (or the
// Dirichlet workers) ran.
void TestMainWindow::sortAfterReadAtFinish() {
    QFETCH(QString, file);
    auto w = NewWindow();
    TMainForm& f = w->form;
    // Every run from the same input (the editor is rewritten by each).
    auto input = [&] {
        if (file.isEmpty()) {
            w->Type("{{1, 0, 0, 1}, {1, 0, 0, -1}, {1, 1, 0, 0}, {1, -1, 0, 0}, {1, 0, 1, 0}, "
                    "{1, 0, -1, 0}}");
        } else {
            w->openName = kExamples + file;
            f.Open1->trigger();
        }
    };
    auto facets = [&] {
        QStringList list;
        for (int i = 0; i <= f.doc.res03.ineqs.last; ++i) {
            QStringList c;
            for (const auto& x : f.doc.res03.ineqs.ee[i].comps)
                c << QString::fromStdString(x.ToString());
            list << c.join(',');
        }
        return list;
    };
    // Switches the preference while the computation runs: from the engine's
    // hook, or right after the click while the Dirichlet workers wait for
    // their first progress report to be drawn.
    auto run = [&] {
        TEngineLink& link = w->engines.cone03.link;
        const std::function<void()> pump = link.processMessages;
        bool switched = false;
        input();
        link.processMessages = [&] {
            pump();
            if (!switched) f.sortAfter1->trigger();
            switched = true;
        };
        w->Draw();
        if (!switched) {
            QVERIFY(f.doc.busy);
            f.sortAfter1->trigger();
            switched = true;
            QTRY_VERIFY_WITH_TIMEOUT(!f.doc.busy, 60000);
        }
        link.processMessages = pump;
        QCOMPARE(f.doc.pDim, 3);
    };

    input();
    w->Draw();
    QTRY_VERIFY_WITH_TIMEOUT(!f.doc.busy, 60000);
    const QStringList unsorted = facets();
    QVERIFY(unsorted.size() > 2);

    run(); // switched on while running
    QVERIFY(f.doc.sortAfter);
    QStringList sorted = facets();
    QVERIFY(sorted != unsorted);
    QCOMPARE(QSet<QString>(sorted.begin(), sorted.end()),
             QSet<QString>(unsorted.begin(), unsorted.end()));

    run(); // switched off while running
    QVERIFY(!f.doc.sortAfter);
    QCOMPARE(facets(), unsorted);
}

void TestMainWindow::highlightGoesWithTheImage_data() {
    QTest::addColumn<QString>("action");
    QTest::newRow("Ctrl+R, then Draw") << "clear";
    QTest::newRow("Draw again") << "draw";
    QTest::newRow("Draw in Cube") << "cube";
    QTest::newRow("printing") << "print";
}

// The white circle of a picked vertex is drawn on the pane only: showing the
// renderer's image again, for whatever reason, removes it.
void TestMainWindow::highlightGoesWithTheImage() {
    QFETCH(QString, action);
    auto w = NewWindow();
    TMainForm& f = w->form;
    w->Type(kCube);
    w->Draw();
    auto hover = [&](QPoint at) {
        QMouseEvent move = MouseEvent(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
        f.MouseMoveInBox(&move);
    };
    const QImage plain = f.thePaintBox->grab().toImage();
    bool picked = false;
    for (int k = 0; k <= f.doc.res03.rays.last && !picked; ++k) {
        IntPoint p{};
        if (!f.rst.ProjectRay(f.doc.poly.vData.vv[k], p)) continue;
        hover(QPoint(p.x, p.y));
        picked = w->Status().startsWith("Vertex[");
    }
    QVERIFY(picked);
    QVERIFY2(f.thePaintBox->grab().toImage() != plain, "no circle drawn");

    if (action == "clear") {
        f.ConstraintsEditor1->clearFocus();
        QTest::keyClick(&f, Qt::Key_R, Qt::ControlModifier);
        QVERIFY(!f.doc.alreadyDrawn);
        w->Draw();
    } else if (action == "draw") {
        w->Draw();
    } else if (action == "cube") {
        f.DrawInCube1->trigger();
    } else {
        QTemporaryDir dir;
        f.printDialog = [&](const QString&) { return dir.filePath("p.pdf"); };
        f.PrintPolyhedron1->trigger();
        QVERIFY(QFileInfo(dir.filePath("p.pdf")).size() > 0);
    }
    const QImage after = f.thePaintBox->grab().toImage();
    hover(QPoint(1, 1)); // the background: nothing is highlighted any more
    QCOMPARE(after, f.thePaintBox->grab().toImage());
}

// While printing the button reads "Printing" in red; the graph is printed
// only when something is drawn, before that the command does nothing at all.
void TestMainWindow::printingCommands() {
    auto w = NewWindow();
    TMainForm& f = w->form;
    QTemporaryDir dir;
    int dialogs = 0;
    f.printDialog = [&](const QString&) {
        ++dialogs;
        return dir.filePath(QString("page%1.pdf").arg(dialogs));
    };
    QString modal; // a message box shown by the command
    auto printGraph = [&] {
        modal.clear();
        QTimer::singleShot(0, [&] {
            if (QWidget* m = QApplication::activeModalWidget()) {
                modal = m->findChild<QLabel*>("qt_msgbox_label")
                            ? m->findChild<QLabel*>("qt_msgbox_label")->text()
                            : m->windowTitle();
                m->close();
            }
        });
        f.PrintPolyhedronGraph1->trigger();
        QCoreApplication::processEvents();
    };
    printGraph();
    QCOMPARE(modal, QString());
    QCOMPARE(dialogs, 0);

    // More than 50 facets: drawn, but no graph.
    w->Type(SphereForms(60));
    w->Draw();
    QVERIFY(f.doc.alreadyDrawn && !f.doc.thereIsGraph);
    printGraph();
    QCOMPARE(modal, QString("You must draw the graph yet"));
    QCOMPARE(dialogs, 0);

    f.ConstraintsEditor1->clearFocus();
    QTest::keyClick(&f, Qt::Key_R, Qt::ControlModifier);
    printGraph();
    QCOMPARE(modal, QString());

    // The button as the print sees it: it is repainted as the caption changes.
    w->Type(kCube);
    w->Draw();
    QVERIFY(f.doc.thereIsGraph);
    QList<QPair<QString, QColor>> painted;
    struct TPaintSpy : QObject {
        QList<QPair<QString, QColor>>* seen;
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::Paint) {
                auto* b = static_cast<QPushButton*>(o);
                seen->append({b->text(), b->palette().color(QPalette::ButtonText)});
            }
            return false;
        }
    } spy;
    spy.seen = &painted;
    f.LoadData->installEventFilter(&spy);
    for (QAction* item : {f.PrintPolyhedron1, f.PrintPolyhedronGraph1}) {
        painted.clear();
        item->trigger();
        QVERIFY2(painted.contains(qMakePair(QString("Printing"), QColor(Qt::red))),
                 qPrintable(item->text()));
        QCOMPARE(f.LoadData->text(), QString("Draw"));
        QCOMPARE(f.LoadData->palette().color(QPalette::ButtonText), QColor(0, 0, 128));
        QVERIFY(!f.doc.busy);
    }
    f.LoadData->removeEventFilter(&spy);
    QCOMPARE(dialogs, 2);
    QVERIFY(QFileInfo(dir.filePath("page2.pdf")).size() > 0);
}

// ---- cdd files, the command line, keys, HiDPI, the Data Window's memo
// -------------------------------------------------------------------------------------

// A cdd file becomes the input of the mode and dimension it describes; what
// is no cone of R^3 or R^4, or no cdd file, leaves the window as it was.
void TestMainWindow::importCddFiles_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes"); // "" for the file of examples/ of that name
    QTest::addColumn<int>("mode");         // the mode afterwards; -1: refused, R^3 Rays stays
    QTest::addColumn<QString>("editor");   // the editor afterwards, or a piece of the status
    QTest::addColumn<int>("facets");       // after Draw, in the report; -1: not drawn

    // A polytope of R^3 is homogenised, with x0 >= 0, and drawn cut by x0 = 1.
    QTest::newRow("cube.ine: R^4 Hyperplanes")
        << "cube.ine" << QByteArray() << 0
        << "{{1, 1, 0, 0}\n{1, -1, 0, 0}\n{1, 0, 1, 0}\n{1, 0, -1, 0}\n{1, 0, 0, 1}\n{1, 0, 0, "
           "-1}\n{1, 0, 0, 0}}"
        << 6;
    QTest::newRow("octahedron.ext, rationals: R^4 Rays")
        << "octahedron.ext" << QByteArray() << 4
        << "{{1, 1, 0, 0}\n{1, -1, 0, 0}\n{1, 0, 1, 0}\n{1, 0, -1, 0}\n{1, 0, 0, 1}\n{1, 0, 0, "
           "-1}\n{2, 1, 1, 0}\n{2, 0, 0, 2}}"
        << 8;
    QTest::newRow("orthant-cone.ine, a cone in cddlib's way: R^4 Hyperplanes")
        << "orthant-cone.ine" << QByteArray() << 0
        << "{{1, 0, 0, 0}\n{0, 1, 0, 0}\n{0, 0, 1, 0}\n{0, 0, 0, 1}\n{1, 1, 0, 0}\n{1, 1, 1, 1}}"
        << 4;
    QTest::newRow("triangle-with-ray.ext: R^3 Rays")
        << "triangle-with-ray.ext" << QByteArray() << 5
        << "{{1, 0, 0}\n{1, 2, 0}\n{1, 0, 2}\n{0, 1, 1}}" << -1;
    QTest::newRow("linearity, upper-case name: R^3 Hyperplanes, a pair of opposite 1-forms")
        << "SLAB.INE"
        << QByteArray("H-representation\nlinearity 1 1\nbegin\n 2 4 integer\n 0 1 1 0\n 0 0 0 "
                      "1\nend\n")
        << 2 << "{{1, 1, 0}\n{-1, -1, 0}\n{0, 0, 1}}" << -1;
    QTest::newRow("an objective: imported, and said to be left to polycone-cli")
        << "lp.ine"
        << QByteArray("H-representation\nbegin\n 2 4 integer\n 1 1 0 0\n 1 -1 0 0\nend\n"
                      "maximize\n 0 1 1 0\n")
        << 0 << "{{1, 1, 0, 0}\n{1, -1, 0, 0}\n{1, 0, 0, 0}}" << -1;
    QTest::newRow("a polytope of R^4: 5 columns, refused")
        << "simplex4.ext"
        << QByteArray("V-representation\nbegin\n 2 5 integer\n 1 0 0 0 0\n 1 1 0 0 0\nend\n") << -1
        << "5 columns" << -1;
    QTest::newRow("a malformed file: the line and the reason")
        << "bad.ine" << QByteArray("H-representation\nbegin\n 1 4 integer\n 1 x 0 0\nend\n") << -1
        << "'x'" << -1;
    QTest::newRow("no such file") << "gone.ext" << QByteArray("<none>") << -1
                                  << "No such file or directory" << -1;
}

void TestMainWindow::importCddFiles() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(int, mode);
    QFETCH(QString, editor);
    QFETCH(int, facets);
    QTemporaryDir dir;
    QString path = kExamples + name;
    if (!bytes.isEmpty()) {
        path = dir.filePath(name);
        if (bytes != "<none>") WriteAll(path, bytes);
    }
    auto w = NewWindow();
    TMainForm& f = w->form;
    ModeItem(f, 5)->trigger(); // R^3 rays
    w->Type("{{1, 2, 3}}");
    w->openName = path;
    w->answer = TAnswer::No; // the typed input may go
    f.Open1->trigger();

    const bool loaded = mode >= 0;
    QCOMPARE(f.doc.iType, kModes[loaded ? mode : 5].iType);
    QCOMPARE(f.doc.dim, kModes[loaded ? mode : 5].dim);
    for (int k = 0; k < 6; ++k)
        QCOMPARE(ModeItem(f, k)->isChecked(), k == (loaded ? mode : 5));
    QCOMPARE(f.windowTitle(), loaded ? path : QString("Polyhedron in R^3"));
    // Not a document: Save asks for a name instead of writing over the file.
    QVERIFY(f.doc.pathAndName.empty());
    if (!loaded) {
        QCOMPARE(w->Editor(), QString("{{1, 2, 3}}"));
        QVERIFY2(w->Status().contains(editor) && w->Status().contains(name),
                 qPrintable(w->Status()));
        QVERIFY(!f.doc.saved);
        return;
    }
    QCOMPARE(w->Editor(), editor);
    QCOMPARE(w->Status().contains("maximize option is not solved"), name == "lp.ine");
    QVERIFY(f.doc.saved); // the input is in the file: closing asks nothing
    w->Draw();
    QCOMPARE(w->Status(), QString());
    QCOMPARE(f.doc.alreadyDrawn, facets >= 0);
    if (facets >= 0) QCOMPARE(f.doc.res03.ineqs.last + 1, facets);
}

// polycone FILE: the file is opened as Open opens it; two files are a usage error.
void TestMainWindow::commandLineFile() {
    {
        auto w = NewWindow();
        QVERIFY(OpenCommandLineFile(w->form, {"polycone", kExamples + "triangle-with-ray.ext"}));
        QCOMPARE(w->form.doc.iType, InputType::Parametric);
        QCOMPARE(w->form.doc.dim, 2);
        QCOMPARE(w->Editor(), QString("{{1, 0, 0}\n{1, 2, 0}\n{1, 0, 2}\n{0, 1, 1}}"));
    }
    {
        auto w = NewWindow();
        QVERIFY(OpenCommandLineFile(w->form, {"polycone", kExamples + "square-cone-r3.t!k"}));
        QCOMPARE(w->form.windowTitle(), kExamples + "square-cone-r3.t!k");
        QCOMPARE(w->form.doc.pathAndName, (kExamples + "square-cone-r3.t!k").toStdString());
        QCOMPARE(w->form.doc.dim, 2);
    }
    {
        auto w = NewWindow();
        QVERIFY(OpenCommandLineFile(w->form, {"polycone"}));
        QVERIFY(!OpenCommandLineFile(
            w->form, {"polycone", kExamples + "cube.ine", kExamples + "octahedron.ext"}));
        QCOMPARE(w->Editor(), QString());
        QCOMPARE(w->form.windowTitle(), QString("Polyhedron in R^3"));
    }
}

// The standard keys do their commands, also from an editor, and collide with
// no other key of the window; every menu and item has a mnemonic, every
// button and cursor a tooltip.
void TestMainWindow::shortcutsMnemonicsTooltips() {
    auto w = NewWindow();
    TMainForm& f = w->form;
    const QList<QPair<QAction*, QKeySequence>> keys = {{f.Open1, QKeySequence("Ctrl+O")},
                                                       {f.Save1, QKeySequence("Ctrl+S")},
                                                       {f.SaveAs1, QKeySequence("Ctrl+Shift+S")},
                                                       {f.PrintPolyhedron1, QKeySequence("Ctrl+P")},
                                                       {f.Quit1, QKeySequence("Ctrl+Q")}};
    for (const auto& k : keys)
        QCOMPARE(k.first->shortcut(), k.second);
    QSet<QString> taken{"Ctrl+R"};
    for (QAction* a : f.findChildren<QAction*>()) {
        for (const QKeySequence& k : a->shortcuts())
            QVERIFY2(!taken.contains(k.toString()), qPrintable(k.toString()));
        for (const QKeySequence& k : a->shortcuts())
            taken.insert(k.toString());
    }

    for (QAction* menu : f.menuBar()->actions()) {
        QVERIFY2(menu->text().contains('&'), qPrintable(menu->text()));
        QSet<QChar> letters;
        for (QAction* item : menu->menu()->actions()) {
            if (item->isSeparator()) continue;
            const int amp = item->text().indexOf('&');
            QVERIFY2(amp >= 0, qPrintable(item->text()));
            const QChar letter = item->text().at(amp + 1).toLower();
            QVERIFY2(!letters.contains(letter), qPrintable(item->text()));
            letters.insert(letter);
        }
    }
    for (QPushButton* b : f.findChildren<QPushButton*>())
        QVERIFY2(!b->toolTip().isEmpty(), qPrintable(b->text()));
    for (TCursorBox* c : {f.SpeedCursor, f.xScMeter, f.yScMeter, f.zScMeter})
        QVERIFY2(!c->toolTip().isEmpty(), qPrintable(QString::number(c->tag)));

    // Ctrl+O from inside the editor reaches the window's Open.
    f.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    f.ConstraintsEditor1->setFocus();
    QTest::keyClick(f.ConstraintsEditor1, Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(w->openDialogs, 1);
    QCOMPARE(w->Editor(), QString());
}

// The pane shows the renderer's image pixel for pixel on the device: at a
// device pixel ratio of 2 (the test runs once more with QT_SCALE_FACTOR=2)
// the image has twice the pane's side and its edges step by single device
// pixels, not by blocks of 2 x 2.
void TestMainWindow::paneAtDeviceResolution() {
    auto w = NewWindow();
    TMainForm& f = w->form;
    const qreal ratio = f.thePaintBox->devicePixelRatioF();
    if (qEnvironmentVariable("QT_SCALE_FACTOR") == "2") QCOMPARE(ratio, 2.0);
    QCOMPARE(f.paneRatio, ratio);
    QCOMPARE(f.rc.right, qRound(f.thePaintBox->width() * ratio));
    w->Type(kCube);
    w->Draw();
    QVERIFY(f.doc.alreadyDrawn);

    const QImage shown = f.thePaintBox->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown.width(), f.rc.right);
    // Below the lines of text in the top left corner, every pixel is the renderer's.
    int differing = 0;
    for (int y = shown.height() / 4; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if ((shown.pixel(x, y) | 0xFF000000u) != (f.bm.Pixel(x, y) | 0xFF000000u)) ++differing;
    QCOMPARE(differing, 0);
    if (ratio == 2) {
        int mixedBlocks = 0;
        for (int y = 0; y + 1 < shown.height(); y += 2)
            for (int x = 0; x + 1 < shown.width(); x += 2) {
                const QRgb c = shown.pixel(x, y);
                if (shown.pixel(x + 1, y) != c || shown.pixel(x, y + 1) != c ||
                    shown.pixel(x + 1, y + 1) != c)
                    ++mixedBlocks;
            }
        QVERIFY2(mixedBlocks > 100, qPrintable(QString::number(mixedBlocks)));
    }

    // The mouse speaks in the pane's pixels: the facet in the middle is found.
    const QPoint centre = f.thePaintBox->rect().center();
    QMouseEvent hover = MouseEvent(QEvent::MouseMove, centre, Qt::NoButton, Qt::NoButton);
    f.MouseMoveInBox(&hover);
    QVERIFY2(w->Status().startsWith("Facet["), qPrintable(w->Status()));
}

// An open Data Window lays a large report out aside: the text is there at
// once for Text(), the memo holds it when the worker is done, and a newer
// report replaces one still being laid out.
void TestMainWindow::largeReportLaidOutAside() {
    auto w = NewWindow();
    w->data.show();
    w->Type(SphereForms(3000));
    w->Draw();
    const QString first = w->Report();
    QVERIFY(first.size() > (1 << 20));
    QVERIFY(first.contains("2. NUMBERED LIST OF FACETS:"));
    // Meanwhile the window shows the report's beginning, and says so.
    QVERIFY(w->data.Composing());
    const QString shown = w->data.Data1->toPlainText();
    QVERIFY(shown.startsWith(first.left(shown.indexOf("\n... (the rest of the report"))));
    QVERIFY(shown.contains(QString("characters in all, is being laid out)")
                               .prepend(QString::number(first.toLatin1().size()) + " ")));

    w->Type(kCube); // a small report: at once, cancelling the large one
    w->Draw();
    QVERIFY(!w->data.Composing());
    const QString cube = w->Report();
    QCOMPARE(w->data.Data1->toPlainText(), cube);

    w->Type(SphereForms(3000));
    w->Draw();
    QTRY_VERIFY_WITH_TIMEOUT(!w->data.Composing(), 120000);
    QCOMPARE(w->data.Data1->toPlainText(), first);
    QCOMPARE(w->Report(), first);
}

// What goes to files besides documents: the drawing as PNG at the pane's
// device resolution, the report as text, PDF pages; each dialog proposes the
// document's name with its extension. A file dropped on the window opens.
void TestMainWindow::picturesReportsAndDrops() {
    QTemporaryDir dir;
    auto w = NewWindow();
    TMainForm& f = w->form;
    QStringList proposed;
    f.pictureDialog = [&](const QString& name) {
        proposed << name;
        return dir.filePath("picture"); // no extension: ".png" is added
    };
    f.printDialog = [&](const QString& name) {
        proposed << name;
        return dir.filePath("pages.pdf");
    };
    f.ExportPicture1->trigger(); // nothing drawn yet: nothing happens
    QVERIFY(proposed.isEmpty());

    w->Type(kCube);
    w->saveName = dir.filePath("cube");
    f.SaveAs1->trigger();
    w->Draw();
    f.ExportPicture1->trigger();
    const QImage picture(dir.filePath("picture.png"));
    QCOMPARE(picture.size(), QSize(f.rc.right, f.rc.bottom));
    const QImage pane = f.thePaintBox->grab().toImage();
    QCOMPARE(picture.pixelColor(picture.rect().center()),
             pane.pixelColor(pane.rect().center())); // the polytope's middle, as shown
    f.PrintPolyhedron1->trigger();
    if (!SystemHasPrinter()) QCOMPARE(proposed, QStringList({"cube.png", "cube.pdf"}));

    QString reportProposed;
    w->data.saveDialog = [&](const QString& name) {
        reportProposed = name;
        return dir.filePath("report.txt");
    };
    w->data.SaveReport1->trigger();
    QCOMPARE(reportProposed, QString("report.txt"));
    QCOMPARE(ReadAll(dir.filePath("report.txt")), w->Report().toLatin1());

    // A click on the drawing takes the keys from the editor: Ctrl+R clears it.
    f.ConstraintsEditor1->setFocus();
    QTest::mouseClick(f.thePaintBox, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f.thePaintBox));
    QTest::keyClick(f.thePaintBox, Qt::Key_R, Qt::ControlModifier);
    QVERIFY(!f.doc.alreadyDrawn);

    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(kExamples + "orthant.t!k")});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&f, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    w->answer = TAnswer::No; // Draw rewrote the editor: unsaved input, Open asks
    QApplication::sendEvent(&f, &drop);
    QCOMPARE(w->asked, 1);
    QCOMPARE(f.windowTitle(), kExamples + "orthant.t!k");
    QCOMPARE(w->Editor(), QString("{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}"));
}

QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
