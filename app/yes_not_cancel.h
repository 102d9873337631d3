#pragma once
// TYesNotCancel: the save confirmation asked when the main window closes with
// input changed since it was last saved or opened. A small always-on-top dialog sized to
// its contents; "OK" (the default) answers yes, "No" no, "Cancel" or closing
// the dialog cancel.

#include <QDialog>

class QLabel;
class QPushButton;

namespace pc {

enum class TAnswer { Yes, No, Cancel };

class TYesNotCancel : public QDialog {
  public:
    explicit TYesNotCancel(QWidget* parent = nullptr);

    // The answer after exec(); Cancel until a button was pressed.
    TAnswer Answer() const;

    // A fresh dialog, run modally and released again: the close query's question.
    static TAnswer Ask(QWidget* parent);

    QLabel* MessageLabel = nullptr;
    QPushButton* YesButton = nullptr;
    QPushButton* NoButton = nullptr;
    QPushButton* CancelButton = nullptr;

  private:
    void OnCreateYesNotCancelDialog();
};

} // namespace pc
