#include "report/data_window.h"

#include "report/report.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace pc {

TDataWindow::TDataWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowTitle("DataWindow");
    resize(643, 565);
    Data1 = new QPlainTextEdit(this);
    Data1->setObjectName("Data1");
    Data1->setReadOnly(true);
    Data1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Data1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Data1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont font("Microsoft Sans Serif");
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(16);
    Data1->setFont(font);
    // The memo follows the window's size at 4 pixels from every side.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(Data1);
}

void TDataWindow::WriteData(const std::string& crlfText) {
    SetText(crlfText);
}

void TDataWindow::ShowFailure() {
    SetText(kFailedReportText);
}

QString TDataWindow::Text() const {
    if (hasPending)
        return QString::fromLatin1(pending.data(), static_cast<qsizetype>(pending.size()));
    return Data1->toPlainText();
}

void TDataWindow::SetText(const std::string& crlfText) {
    // The editor keeps lines, not line ends; CR LF would show the CR.
    pending = WithLfLineEnds(crlfText);
    hasPending = true;
    if (isVisible()) ShowPending();
}

void TDataWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    ShowPending();
}

void TDataWindow::ShowPending() {
    if (!hasPending) return;
    Data1->setPlainText(
        QString::fromLatin1(pending.data(), static_cast<qsizetype>(pending.size())));
    std::string().swap(pending);
    hasPending = false;
    Data1->repaint();
}

} // namespace pc
