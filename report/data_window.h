#pragma once
// TDataWindow: the report window. It shows the report text of the last
// computation in its memo Data1, for reading and for copying into
// computer-algebra software. One instance lives for the whole run, hidden
// until the View menu or a computation shows it; closing it only hides it.
// The text itself is composed by report/report.h; this class only shows it.
//
// A report can run to tens of megabytes, which the memo takes seconds to
// take in: while the window is hidden the text waits and goes into the memo,
// in one piece, when the window is shown. A large text is laid into a text
// document of its own on a worker thread, which the memo takes over when it
// is complete, so the window goes on answering meanwhile; a newer text
// cancels it. Until then the memo shows the report's beginning.
//
// File > Save Report... writes the report as a text file.

#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class QAction;
class QPlainTextEdit;
class QTextDocument;

namespace pc {

class TDataWindow : public QWidget {
  public:
    explicit TDataWindow(QWidget* parent = nullptr);
    ~TDataWindow() override;

    // Rewrites the whole text with a report (report/after_computing.h
    // composes it), CR LF line ends.
    void WriteData(const std::string& crlfText);

    // The text after a failed computation: "THE POLYHEDRAL CONE IS {0}".
    void ShowFailure();

    // The report, also while it waits for the window to be shown or for the
    // memo to take it.
    QString Text() const;

    // A worker is laying the report into the memo's next document.
    bool Composing() const { return composing != nullptr; }

    // Save Report...: the report, LF line ends, to a file the user chooses.
    void OnSaveReport();
    // What the tests replace: the save dialog, given the proposed name; ""
    // for Cancel.
    std::function<QString(const QString& proposed)> saveDialog;

    QPlainTextEdit* Data1 = nullptr;
    QAction* SaveReport1 = nullptr;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void SetText(const std::string& crlfText);
    void ShowPending();
    void StopComposer();
    void TakeComposedDocument();

    std::string pending; // LF line ends; the memo's text once it is shown
    bool hasPending = false;

    std::shared_ptr<const std::string> composing; // the text the worker lays out
    std::thread composer;
    std::atomic<bool> cancelComposer{false};
    std::mutex composedLock;
    std::unique_ptr<QTextDocument> composed; // the worker's finished document, under composedLock
};

} // namespace pc
