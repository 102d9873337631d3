// polycone: the window program.
//
// polycone [FILE]: FILE, a document or a cdd file, is opened at start.
//
// Start-up order: the single instances of the units (process-wide values, the
// R^4 and R^3 engines and Dirichlet drivers, the hidden Data Window), then the
// main window with the manual and the Edges Graph window, then the save
// confirmation dialog. The event loop runs until the main window closes; the
// instances go in reverse order.

#include "app/main_form.h"
#include "app/yes_not_cancel.h"
#include "core/failure.h"
#include "core/memory.h"
#include "report/data_window.h"

#include <QApplication>
#include <QTemporaryDir>

#include <memory>

int main(int argc, char** argv) {
    // Before the first big integer: GMP's allocations then fail as "Not
    // enough memory" instead of aborting the program.
    pc::InstallMemoryGuard();
    QApplication app(argc, argv);
    // The Data Window, the manual or the graph may stay open: the program
    // ends with the main window, not with its last window.
    QApplication::setQuitOnLastWindowClosed(false);
    const QTemporaryDir settings;
    pc::KeepSettingsIn(settings.path());
    pc::SetBeepHandler([] { QApplication::beep(); });

    auto engines = std::make_unique<pc::TEngines>();
    pc::TDataWindow dataWindow;

    pc::TMainForm form(*engines, dataWindow);
    pc::TYesNotCancel confirmation(&form);
    QObject::connect(&form, &pc::TMainForm::Closed, &app, &QCoreApplication::quit);
    // A file that cannot be opened says why in the status bar.
    if (!pc::OpenCommandLineFile(form, QCoreApplication::arguments())) return 2;
    form.show();
    return app.exec();
}
