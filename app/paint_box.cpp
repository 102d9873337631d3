#include "app/paint_box.h"

#include "app/main_form.h"

#include <QMouseEvent>
#include <QPainter>

namespace pc {

TPaintBox::TPaintBox(TMainForm& form0, QWidget* parent) : QWidget(parent), form(form0) {
    setMouseTracking(true); // moves without a button show what lies under the mouse
    // A click on the drawing takes the keys from the editors: Ctrl+R acts.
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

bool TPaintBox::event(QEvent* event) {
    // Qt's notice of a move to another screen, which may have another
    // device pixel ratio.
    if (event->type() == QEvent::ScreenChangeInternal) form.FollowPixelRatio();
    return QWidget::event(event);
}

void TPaintBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    form.PaintBox(p);
}

void TPaintBox::mousePressEvent(QMouseEvent* event) {
    form.MouseDownInBox(event);
}
void TPaintBox::mouseMoveEvent(QMouseEvent* event) {
    form.MouseMoveInBox(event);
}
void TPaintBox::mouseReleaseEvent(QMouseEvent* event) {
    form.MouseUpInBox(event);
}

TMeterBox::TMeterBox(TMainForm& form0, QWidget* parent) : QWidget(parent), form(form0) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TMeterBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    form.DrawMeter(p);
}

TCursorBox::TCursorBox(TMainForm& form0, int tag0, QWidget* parent)
    : QWidget(parent), tag(tag0), form(form0) {}

void TCursorBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (tag == 0)
        form.OnDrawSpeedCursor(p);
    else
        form.OnDrawCursor(tag, p);
}

void TCursorBox::mousePressEvent(QMouseEvent* event) {
    if (tag == 0)
        form.OnMouseDownSpeedCrs(event);
    else
        form.OnMouseDownInCursors(tag, event);
}

void TCursorBox::mouseMoveEvent(QMouseEvent* event) {
    if (tag == 0)
        form.OnMouseMoveInSpeedCrs(event);
    else
        form.OnMouseMoveInCursors(tag, event);
}

void TCursorBox::mouseReleaseEvent(QMouseEvent* event) {
    if (tag == 0)
        form.OnMouseUpInSpeedCrs(event);
    else
        form.OnMouseUpInCursors(tag, event);
}

} // namespace pc
