#include "app/poly_graph.h"

#include <QPainter>

namespace pc {

namespace {

const char* const kGraphNotice = "Graph should be useless: too much faces and vertexes.";

} // namespace

TPolyGraph::TPolyGraph(QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowTitle("Edges Graph");
    setMinimumSize(300, 300);
    setMaximumSize(1000, 1000);
    resize(724, 565);
    FillPage();
}

void TPolyGraph::DrawGraph(TRenderSurface&, const IntRect&, FacetRList&, const VertDataList&,
                           int32_t, const PairArray&, const PairArray&, const Element03Array&,
                           const Element03Array&) {
    showsMessage = false;
    FillPage();
    update();
}

void TPolyGraph::ShowMessage() {
    showsMessage = true;
    FillPage();
    update();
}

void TPolyGraph::FillPage() {
    if (theBm.size() != size()) theBm = QImage(size(), QImage::Format_RGB32);
    theBm.fill(Qt::white);
    if (!showsMessage) return;
    QPainter p(&theBm);
    QFont font = p.font();
    font.setPointSize(12);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(QPoint(30, theBm.height() / 2 + p.fontMetrics().ascent()), kGraphNotice);
}

void TPolyGraph::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, theBm);
}

void TPolyGraph::resizeEvent(QResizeEvent*) { FillPage(); }

} // namespace pc
