/*
 * Turns the main view's projection and the polytope's lists into a GraphLayout of screen points
 * and front/back flags. GraphMatrix scales the renderer's Md so that the main pane's width fits
 * the graph rectangle, then composes it with Mc. LayOutGraph projects each edge end, vertex and
 * facet barycentre through that matrix. It marks each one strong or pale using FrontFacing and the
 * renderer's visibility test. The size helpers give the font and pen used to paint the layout.
 */
#include "graph/graph_layout.h"

#include "core/utilities.h"
#include "render/render_surface.h"

#include <algorithm>

namespace pc {

bool FrontFacing(const Vector3& P, const Vector3& n, const Vector3& b) {
    // The sign of (P − b)·n decides. For example, P=(0,0,5), b=(0,0,1) and n=(0,0,1) give 4 > 0.
    // An eye exactly on the facet's plane gives 0, which counts as not front.
    return (P[0] - b[0]) * n[0] + (P[1] - b[1]) * n[1] + (P[2] - b[2]) * n[2] > 0;
}

Matrix0303 GraphMatrix(const TRenderSurface& rst, const IntRect& mrc, const IntRect& pgrc) {
    Matrix0303 md = rst.Md;
    const int mw = mrc.right - mrc.left;
    // With pgrc 724×565 and an mrc width of 500, k = 0.95·565/500 ≈ 1.07. A pane of zero or
    // negative width gives k = 0.
    const double k =
        mw > 0 ? 0.95 * std::min(pgrc.right - pgrc.left, pgrc.bottom - pgrc.top) / mw : 0;
    // Only rows 1 and 2 are scaled, and in all four columns, so their translation parts scale too.
    // Rows 0 and 3 are kept.
    for (int i = 1; i <= 2; ++i)
        for (int j = 0; j < 4; ++j)
            md[i][j] *= k;
    // The picture starts at the rectangle's corner: X = row 1 / row 3 gains the
    // corner's x when row 1 gains x times row 3 (row 3 of Md is (0, 0, 0, 1)).
    md[1][3] += pgrc.left;
    md[2][3] += pgrc.top;
    return MatMul0303(md, rst.Mc);
}

int GraphWindowFontSize(const IntRect& pgrc) {
    return std::max(pgrc.right / 80, 8);
}
int GraphPrintFontSize(const IntRect& r) {
    return std::max((r.right - r.left) / 250, 8);
}
int GraphPrintPenWidth(const IntRect& r) {
    return (r.right - r.left) / 800 + 1;
}

GraphLayout LayOutGraph(const TRenderSurface& rst, const IntRect& mrc, const IntRect& pgrc,
                        const FacetRList& fData, const VertDataList& vData, int32_t lastEdge,
                        const PairArray& edgesListI, const PairArray& edgesListR) {
    GraphLayout g;
    // An empty pane gives an empty layout before any matrix is built.
    if (mrc.right - mrc.left <= 0) return g;
    const Matrix0303 G = GraphMatrix(rst, mrc, pgrc);
    // Each count is clamped to the list's last index and to its storage. Edges need both edge
    // lists to cover them.
    const int nV = std::min(vData.last + 1, static_cast<int>(vData.vv.size()));
    const int nF = std::min(fData.last + 1, static_cast<int>(fData.ff.size()));
    const int nE = std::min(
        {lastEdge + 1, static_cast<int>(edgesListI.size()), static_cast<int>(edgesListR.size())});
    // A facet index outside [0, nF) counts as unseen rather than failing.
    auto seen = [&](int32_t f) {
        return f >= 0 && f < nF && FrontFacing(rst.camera, fData.ff[f].normal, fData.ff[f].bar);
    };

    g.edges.reserve(std::max(nE, 0));
    for (int e = 0; e < nE; ++e) {
        const auto [p, q] = edgesListR[e];
        // Edges with an end outside the vertex list are dropped. GraphEdge::edge therefore keeps
        // the original index.
        if (p < 0 || p >= nV || q < 0 || q >= nV) continue;
        GraphEdge ge;
        ge.edge = e;
        ge.front = seen(edgesListI[e][0]) || seen(edgesListI[e][1]);
        // If p does not project, q is not tried and b stays default. drawn = false makes Paint
        // skip the edge.
        ge.drawn = ProjectToPoint(G, vData.vv[p], ge.a) && ProjectToPoint(G, vData.vv[q], ge.b);
        g.edges.push_back(ge);
    }
    for (int i = 0; i < nV; ++i) {
        GraphLabel l;
        l.number = i + 1;
        // A vertex that does not project is left out entirely. Edges, by contrast, are kept with
        // drawn = false.
        if (!ProjectToPoint(G, vData.vv[i], l.at)) continue;
        l.strong = rst.IsVisible(vData.vv[i], mrc);
        g.vertices.push_back(l);
    }
    for (int i = 0; i < nF; ++i) {
        GraphLabel l;
        l.number = i + 1;
        if (!ProjectAffineToPoint(G, fData.ff[i].bar, l.at)) continue;
        l.strong = seen(i);
        g.facets.push_back(l);
    }
    return g;
}

} // namespace pc
