/*
 * Implements the Edges Graph window, which keeps pointers to the main window's renderer and lists.
 * It lays them out with LayOutGraph and paints the result into a white QImage, which paintEvent
 * copies to the screen. DrawGraph stores the pointers and calls DrawAll. resizeEvent rebuilds the
 * image and repaints either the notice or the graph, chosen by showsMessage and the shared graph
 * flag. The const canvas variant paints the same layout onto an outside painter. It uses a
 * temporary label cache and a print-sized font and pen, and leaves the window's state untouched.
 */
#include "graph/poly_graph.h"

#include "graph/graph_layout.h"
#include "model/extraction.h"
#include "render/render_surface.h"

#include <QFontMetrics>
#include <QPainter>
#include <QResizeEvent>
#include <QStaticText>

#include <algorithm>
#include <vector>

namespace pc {

namespace {

// Colours of the visible and the hidden side.
const QColor kEdgeFront(0, 0, 204);
const QColor kEdgeBack(170, 170, 255);
const QColor kVertexFront(0, 187, 0);
const QColor kVertexBack(119, 255, 119);
const QColor kFacetFront(255, 17, 17);
const QColor kFacetBack(255, 170, 170);

QFont GraphFont(int pointSize) {
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setStyleHint(QFont::SansSerif); // where that face is missing, the system's sans serif
    f.setPointSize(pointSize);
    return f;
}

// IntRect holds edges, while QRect wants a width and a height: (10,20,110,70) becomes 100×50 at
// (10,20).
QRect ToQRect(const IntRect& r) {
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

} // namespace

// The laid-out numbers of one font on one kind of device: a drag redraws the
// same numbers at new places, and laying out text is most of a redraw.
struct TPolyGraph::LabelCache {
    // This is the cache key. A different point size, or a device with another vertical logical DPI
    // (window versus printer), discards every entry.
    int pointSize = 0;
    int dpi = 0;
    std::vector<QStaticText> texts; // by number - 1
    std::vector<QSize> sizes;       // advance and height of each
};

namespace {

// Edges first, then the vertex numbers, then the facet numbers, so that the
// numbers in their white boxes cover the lines.
void Paint(QPainter& p, const GraphLayout& g, int pointSize, int edgeWidth,
           TPolyGraph::LabelCache& cache) {
    for (const GraphEdge& e : g.edges) {
        if (!e.drawn) continue;
        p.setPen(QPen(e.front ? kEdgeFront : kEdgeBack, edgeWidth));
        p.drawLine(e.a.x, e.a.y, e.b.x, e.b.y);
    }
    const QFont font = GraphFont(pointSize);
    p.setFont(font);
    // Metrics are taken for the painter's device, so the white boxes match the printer's
    // resolution on paper.
    const QFontMetrics fm(font, p.device());
    if (cache.pointSize != pointSize || cache.dpi != p.device()->logicalDpiY()) {
        cache = {};
        cache.pointSize = pointSize;
        cache.dpi = p.device()->logicalDpiY();
    }
    auto label = [&](const GraphLabel& l, const QColor& colour) {
        // number is index + 1, so i is the label's slot. The cache grows up to i and fills every
        // smaller number as well, because texts are stored by position.
        const size_t i = static_cast<size_t>(l.number - 1);
        while (cache.texts.size() <= i) {
            // The text is the slot's own number (size + 1), not l.number. Each slot therefore
            // holds the right digits whoever asked first.
            const QString text = QString::number(cache.texts.size() + 1);
            QStaticText st(text);
            st.setTextFormat(Qt::PlainText);
            // Laying the text out once for this font is what lets later drags skip the layout
            // work.
            st.prepare(QTransform(), font);
            cache.texts.push_back(st);
            cache.sizes.emplace_back(fm.horizontalAdvance(text), fm.height());
        }
        const QSize sz = cache.sizes[i];
        // The box is centred on at: a 20×14 box for a point at (100,50) starts at (90,43).
        const int x = l.at.x - sz.width() / 2, y = l.at.y - sz.height() / 2;
        p.fillRect(QRect(x, y, sz.width(), sz.height()), Qt::white);
        p.setPen(colour);
        p.drawStaticText(x, y, cache.texts[i]);
    };
    for (const GraphLabel& l : g.vertices)
        label(l, l.strong ? kVertexFront : kVertexBack);
    for (const GraphLabel& l : g.facets)
        label(l, l.strong ? kFacetFront : kFacetBack);
}

} // namespace

// Qt::Window makes this a top-level window even with a parent. FitImage sizes pgrc and the image
// before any DrawGraph.
TPolyGraph::TPolyGraph(QWidget* parent)
    : QWidget(parent, Qt::Window), labels(std::make_unique<LabelCache>()) {
    setWindowTitle(QStringLiteral("Edges Graph"));
    setMinimumSize(300, 300);
    setMaximumSize(1000, 1000);
    resize(724, 565);
    FitImage();
}

// The destructor is defaulted here, where LabelCache is complete, since unique_ptr needs the full
// type to delete it.
TPolyGraph::~TPolyGraph() = default;

void TPolyGraph::FitImage() {
    pgrc = {0, 0, width(), height()};
    // The image is reallocated only on a size change, but it is whitened every time.
    if (theBm.size() != size()) theBm = QImage(size(), QImage::Format_RGB32);
    theBm.fill(Qt::white);
}

void TPolyGraph::DrawGraph(TRenderSurface& lrst, const IntRect& lmrc, FacetRList& lfData,
                           const VertDataList& lvData, int32_t llastEdge,
                           const PairArray& ledgesListI, const PairArray& ledgesListR,
                           const Element03Array& ineqs03, const Element03Array& rays03) {
    // Only addresses are kept. The caller's objects must stay alive for every later DrawAll,
    // DrawOnCanvas or resize redraw.
    rst = &lrst;
    mrc = lmrc;
    fData = &lfData;
    vData = &lvData;
    lastEdge = llastEdge;
    edgesListI = &ledgesListI;
    edgesListR = &ledgesListR;
    ineqs = &ineqs03;
    rays = &rays03;
    DrawAll();
}

void TPolyGraph::DrawGraph(TRenderSurface& lrst, const IntRect& lmrc, PolytopeData& poly,
                           const Element03Array& ineqs03, const Element03Array& rays03) {
    DrawGraph(lrst, lmrc, poly.fData, poly.vData, poly.lastEdge, poly.edgesListI, poly.edgesListR,
              ineqs03, rays03);
}

void TPolyGraph::DrawAll() {
    // Drawing the graph ends the notice, so a later resize redraws the graph.
    showsMessage = false;
    theBm.fill(Qt::white);
    // ineqs and rays are not needed here. Without the other pointers the image stays blank white.
    if (rst && fData && vData && edgesListI && edgesListR) {
        const GraphLayout g =
            LayOutGraph(*rst, mrc, pgrc, *fData, *vData, lastEdge, *edgesListI, *edgesListR);
        QPainter p(&theBm);
        // The window draws with a font sized from pgrc and a one-pixel pen.
        Paint(p, g, GraphWindowFontSize(pgrc), 1, *labels);
        *thereIsGraph = true;
    }
    // update only schedules paintEvent, which copies theBm.
    update();
}

void TPolyGraph::DrawGraph(const TRenderSurface& lrst, QPainter& can, const IntRect& lmrc,
                           const FacetRList& lfData, const VertDataList& lvData, int32_t llastEdge,
                           const PairArray& ledgesListI, const PairArray& ledgesListR,
                           const Element03Array&, const Element03Array&) const {
    can.save();
    // The target rectangle is filled with whatever brush the caller set.
    can.fillRect(ToQRect(lmrc), can.brush());
    const GraphLayout g =
        LayOutGraph(lrst, lrst.rc, lmrc, lfData, lvData, llastEdge, ledgesListI, ledgesListR);
    // A fresh local cache is used because this method is const and the printer's DPI differs from
    // the screen's.
    LabelCache cache;
    Paint(can, g, GraphPrintFontSize(lmrc), GraphPrintPenWidth(lmrc), cache);
    // restore undoes the font and pen changes Paint made on the caller's painter.
    can.restore();
}

bool TPolyGraph::DrawOnCanvas(QPainter& can, const IntRect& lmrc) const {
    // All seven pointers are required, although the drawing ignores ineqs and rays.
    if (!rst || !fData || !vData || !edgesListI || !edgesListR || !ineqs || !rays) return false;
    DrawGraph(*rst, can, lmrc, *fData, *vData, lastEdge, *edgesListI, *edgesListR, *ineqs, *rays);
    return true;
}

void TPolyGraph::ShowMessage() {
    // The flag is set first, so resizeEvent redraws the notice instead of a graph.
    showsMessage = true;
    theBm.fill(Qt::white);
    QPainter p(&theBm);
    p.setFont(GraphFont(12));
    p.setPen(Qt::black);
    // The baseline is placed half-way down plus the ascent, which puts the text's top at the
    // middle.
    p.drawText(30, pgrc.bottom / 2 + p.fontMetrics().ascent(), QString::fromLatin1(kGraphNotice));
    update();
}

void TPolyGraph::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, theBm);
}

void TPolyGraph::resizeEvent(QResizeEvent*) {
    // FitImage runs first so that either redraw paints into an image of the new size. thereIsGraph
    // points at ownFlag or at the main window's flag.
    FitImage();
    if (showsMessage)
        ShowMessage();
    else if (*thereIsGraph)
        DrawAll();
}

} // namespace pc
