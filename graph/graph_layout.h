#pragma once
// Where the edges graph puts its lines and numbers: the main view's
// perspective scaled into the graph's rectangle, every edge classified as on
// the visible or the hidden side, every vertex and facet number placed and
// coloured. No Qt here, so that the geometry can be checked and timed on its
// own; graph/poly_graph.h paints it.

#include "core/drawing.h"
#include "core/types.h"

#include <vector>

namespace pc {

class TRenderSurface;

// Seen from P, the facet through b with outward normal n shows its outer side.
bool FrontFacing(const Vector3& P, const Vector3& n, const Vector3& b);

// The main view scaled by k = 0.95·min(width, height of pgrc)/(width of mrc),
// so that a point the pane shows at (X, Y) lands at (k·X, k·Y), moved by the
// corner of pgrc (0 in the window, the margin on paper).
Matrix0303 GraphMatrix(const TRenderSurface& rst, const IntRect& mrc, const IntRect& pgrc);

struct GraphEdge {
    int32_t edge = 0;   // index into the edge lists
    bool front = false; // one of its two facets shows its outer side to the eye
    bool drawn = false; // both ends could be projected
    IntPoint a{}, b{};
};

struct GraphLabel {
    int32_t number = 0;  // index + 1
    bool strong = false; // vertex: not hidden in the main pane; facet: seen from outside
    IntPoint at{};       // centre of its box
};

struct GraphLayout {
    std::vector<GraphEdge> edges;     // every edge, in order
    std::vector<GraphLabel> vertices; // only those that could be projected
    std::vector<GraphLabel> facets;
};

// Font size (points) and edge pen width: in the window the font follows the
// image's width; on paper both follow the width of the drawing rectangle.
int GraphWindowFontSize(const IntRect& pgrc); // right div 80, at least 8
int GraphPrintFontSize(const IntRect& r);     // width div 250, at least 8
int GraphPrintPenWidth(const IntRect& r);     // width div 800 + 1

// The lists are the main window's (vertex k = ray k, facet f = 1-form f);
// entries that name no vertex or facet of the lists are left out.
GraphLayout LayOutGraph(const TRenderSurface& rst, const IntRect& mrc, const IntRect& pgrc,
                        const FacetRList& fData, const VertDataList& vData, int32_t lastEdge,
                        const PairArray& edgesListI, const PairArray& edgesListR);

} // namespace pc
