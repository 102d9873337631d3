#pragma once
// The paint boxes of the main window: the drawing pane, the progress meter
// under the Draw button and the cursor boxes (three scales, one speed). Each
// only paints through TMainForm and hands its mouse events to the
// TMainForm handler of the same name, where the view work lives.

#include <QWidget>

namespace pc {

class TMainForm;

class TPaintBox : public QWidget {
  public:
    TPaintBox(TMainForm& form, QWidget* parent);

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    TMainForm& form;
};

class TMeterBox : public QWidget {
  public:
    TMeterBox(TMainForm& form, QWidget* parent);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    TMainForm& form;
};

// Tag 1, 2, 3: the scale cursors of the x, y and z axes; tag 0: the speed cursor.
class TCursorBox : public QWidget {
  public:
    TCursorBox(TMainForm& form, int tag, QWidget* parent);

    const int tag;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    TMainForm& form;
};

} // namespace pc
