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

#include "model/cone_result.h"

#include <QWidget>

#include <string>

class QPlainTextEdit;

namespace pc {

class TDataWindow : public QWidget {
  public:
    explicit TDataWindow(QWidget* parent = nullptr);

    // Rewrites the whole text from a result of R^4 (edges listed for a pointed
    // cone spanning R^4) or of R^3; energies as report/report.h asks for them.
    // Returns the status-bar text the writers set, "" for none.
    std::string WriteData(const ConeResult03& result, const PairArray& edgesListI, int lastEdge,
                          const VectBI* energies);
    std::string WriteData(const ConeResult02& result, const VectBI* energies);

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
