// The whole window on a large input against polycone-cli on the same input.
//
//   build/bench/bench_window [PLANES] [REPEATS]     (default 100000 3)
//
// PLANES 1-forms (10^12, -p), p on the sphere of radius 10^6 in seeded random
// directions (half-spaces bounded by tangent planes: almost every one is a
// facet), are pasted into the constraints editor of a main window on the
// offscreen platform. Then Draw is clicked and the clock runs until the
// window has handled everything the run left behind (editor, report, pane,
// graph notice), that is until its event loop is idle again and an open Data
// Window's memo holds the report. Once with the Data Window hidden, as it is
// after a drawn polytope, once with it open. The
// same text, saved as a document, goes to polycone-cli --format report with
// its output to /dev/null.
//
// Prints the medians of REPEATS runs: wall time and processor time of each,
// the stretch without event handling after the engine's last call until the
// window answers again (the freeze a user sees), and the ratios window /
// polycone-cli.

#include "app/main_form.h"
#include "report/data_window.h"
#include "tests/ui/sphere_forms.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

double ProcessorSeconds(int who) {
    rusage u{};
    getrusage(who, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Handles events until none is left: what the user waits for after a run.
void Settle() {
    for (int idle = 0; idle < 3;) {
        if (QAbstractEventDispatcher::instance()->processEvents(QEventLoop::AllEvents))
            idle = 0;
        else
            ++idle;
    }
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Times {
    std::vector<double> wall, cpu, freeze;
    void Print(const char* what) const {
        std::printf("%-34s wall %7.2f s  cpu %7.2f s  freeze %6.2f s\n", what, Median(wall),
                    Median(cpu), Median(freeze));
    }
};

// One Draw in a fresh window; false when the result is not the large polytope.
bool RunWindow(const QString& text, int planes, bool dataWindowShown, Times& t) {
    pc::TEngines engines;
    pc::TDataWindow data;
    pc::TMainForm form(engines, data);
    form.show();
    if (dataWindowShown) data.show();
    Settle();
    QApplication::clipboard()->setText(text);
    form.ConstraintsEditor1->setFocus();
    form.ConstraintsEditor1->paste();
    Settle();

    Clock::time_point lastCall;
    pc::TEngineLink& link = engines.cone03.link;
    const std::function<void()> pump = link.processMessages;
    link.processMessages = [&] {
        pump();
        lastCall = Clock::now();
    };
    const double cpu0 = ProcessorSeconds(RUSAGE_SELF);
    const Clock::time_point start = Clock::now();
    form.LoadData->click();
    Settle();
    const Clock::time_point answering = Clock::now();
    // An open Data Window lays a large report into its memo on a worker
    // while the window answers: the run ends when the memo holds it.
    while (data.Composing())
        QAbstractEventDispatcher::instance()->processEvents(QEventLoop::WaitForMoreEvents);
    Settle();
    const Clock::time_point end = Clock::now();
    t.cpu.push_back(ProcessorSeconds(RUSAGE_SELF) - cpu0);
    t.wall.push_back(Seconds(end - start));
    t.freeze.push_back(Seconds(answering - lastCall));
    link.processMessages = pump;
    if (form.doc.res03.ineqs.last < planes / 2 || !form.doc.alreadyDrawn) {
        std::fprintf(stderr, "bench_window: %d facets, drawn %d\n", form.doc.res03.ineqs.last + 1,
                     form.doc.alreadyDrawn);
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const int planes = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    QApplication app(argc, argv);
    const QString text = SphereForms(planes);

    QTemporaryDir dir;
    const QString doc = dir.filePath("planes.t!k");
    {
        QFile f(doc);
        if (!f.open(QIODevice::WriteOnly)) return 1;
        f.write("t!k\r\n160322\r\n0\r\n");
        f.write(QString(text).replace("\n", "\r\n").toLatin1());
    }
    const QString cli = QCoreApplication::applicationDirPath() + "/../cli/polycone-cli";
    const std::string command =
        "'" + cli.toStdString() + "' --format report '" + doc.toStdString() + "' >/dev/null";

    Times hidden, shown, line;
    for (int r = 0; r < repeats; ++r) {
        if (!RunWindow(text, planes, false, hidden) || !RunWindow(text, planes, true, shown))
            return 1;
        const double cpu0 = ProcessorSeconds(RUSAGE_CHILDREN);
        const Clock::time_point start = Clock::now();
        if (std::system(command.c_str()) != 0) {
            std::fprintf(stderr, "bench_window: %s failed\n", command.c_str());
            return 1;
        }
        line.wall.push_back(Seconds(Clock::now() - start));
        line.cpu.push_back(ProcessorSeconds(RUSAGE_CHILDREN) - cpu0);
        line.freeze.push_back(0);
    }
    std::printf("%d tangent planes, median of %d runs\n", planes, repeats);
    hidden.Print("window, Data Window hidden");
    shown.Print("window, Data Window open");
    line.Print("polycone-cli --format report");
    std::printf("window / polycone-cli: hidden %.2f (cpu %.2f), open %.2f (cpu %.2f)\n",
                Median(hidden.wall) / Median(line.wall), Median(hidden.cpu) / Median(line.cpu),
                Median(shown.wall) / Median(line.wall), Median(shown.cpu) / Median(line.cpu));
    return 0;
}
