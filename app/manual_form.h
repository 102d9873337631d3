#pragma once
// TManualForm: the read-only manual opened from File > Manual...: the three
// kinds of input, the editors' number syntax, the mouse and the controls of
// the drawing, the preferences and the files.

#include <QWidget>

class QPlainTextEdit;

namespace pc {

class TManualForm : public QWidget {
  public:
    explicit TManualForm(QWidget* parent = nullptr);

    QPlainTextEdit* ManualText = nullptr;
};

} // namespace pc
