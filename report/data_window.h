#pragma once
// TDataWindow: the report window. It shows the report text of the last
// computation in its memo Data1, for reading and for copying into
// computer-algebra software. One instance lives for the whole run, hidden
// until the View menu or a computation shows it; closing it only hides it.
// The text itself is composed by report/report.h; this class only shows it.
//
// A report can run to tens of megabytes, which the memo takes seconds to
// take in: while the window is hidden the text waits and goes into the memo,
// in one piece, when the window is shown.

#include <QWidget>

#include <string>

class QPlainTextEdit;

namespace pc {

class TDataWindow : public QWidget {
  public:
    explicit TDataWindow(QWidget* parent = nullptr);

    // Rewrites the whole text with a report (report/after_computing.h
    // composes it), CR LF line ends.
    void WriteData(const std::string& crlfText);

    // The text after a failed computation: "THE POLYHEDRAL CONE IS {0}".
    void ShowFailure();

    // The report, also while it waits for the window to be shown.
    QString Text() const;

    QPlainTextEdit* Data1 = nullptr;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void SetText(const std::string& crlfText);
    void ShowPending();

    std::string pending; // LF line ends; the memo's text once it is shown
    bool hasPending = false;
};

} // namespace pc
