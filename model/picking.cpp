#include "model/picking.h"

#include "core/utilities.h"

#include <algorithm>
#include <cmath>

namespace pc {

namespace {

bool ValidRay(const ConeResult03& r, const VertDataList& vData, int32_t k) {
    return k >= 0 && k < LiveCount<4>(r.rays) && k <= vData.last &&
           k < static_cast<int32_t>(vData.vv.size());
}

// "(c0<sep>c1<sep>c2<sep>c3" without the closing parenthesis.
std::string Components(const Vect03BI& v, const char* open, const char* sep) {
    std::string s = open;
    for (int k = 0; k < 4; ++k) {
        if (k) s += sep;
        s += BIToString(v[k]);
    }
    return s;
}

void Forget(TViewState& s, PickOutcome& out) {
    if (s.infVertex >= 0 || s.infEdge[0] >= 0) out.removeHighlight = true;
    s.infVertex = -1;
    s.infEdge = {-1, -1};
}

} // namespace

std::string FacetText(const ConeResult03& result, int32_t i) {
    return "Facet[" + std::to_string(i + 1) +
           "] = " + Components(result.ineqs.ee[i].comps, "( ", " , ") + " )";
}

std::string VertexText(const ConeResult03& result, int32_t i) {
    return "Vertex[" + std::to_string(i + 1) +
           "] = " + Components(result.rays.ee[i].comps, "(", ", ") + ").";
}

std::string EdgeText(const ConeResult03& result, int32_t i, int32_t j) {
    return "Edge from vertex[" + std::to_string(i + 1) +
           "] = " + Components(result.rays.ee[i].comps, "(", ", ") + ")  to vertex[" +
           std::to_string(j + 1) + "] = " + Components(result.rays.ee[j].comps, "(", ", ") + ").";
}

void InfoFacet(TViewState& s, const ConeResult03& result, int32_t i, PickOutcome& out) {
    out.setStatus = true;
    out.status = FacetText(result, i);
    Forget(s, out);
}

void InfoRay(TViewState& s, const TRenderSurface& rst, const ConeResult03& result,
             const VertDataList& vData, int32_t i, PickOutcome& out) {
    out.setStatus = true;
    out.status.clear();
    IntPoint p;
    if (i != s.infVertex && ValidRay(result, vData, i) && rst.ProjectRay(vData.vv[i], p)) {
        out.highlight.kind = PaneHighlight::Circle;
        out.highlight.box = {p.x - 3, p.y - 3, p.x + 3, p.y + 3};
        s.infVertex = i;
        out.status = VertexText(result, i);
    }
    s.infEdge = {-1, -1};
}

void InfoEdge(TViewState& s, const TRenderSurface& rst, const ConeResult03& result,
              const VertDataList& vData, int32_t i, int32_t j, PickOutcome& out) {
    out.setStatus = true;
    out.status.clear();
    const Pair e{std::min(i, j), std::max(i, j)};
    IntPoint pi, pj;
    if (e != s.infEdge && ValidRay(result, vData, i) && ValidRay(result, vData, j) &&
        rst.ProjectRay(vData.vv[i], pi) && rst.ProjectRay(vData.vv[j], pj)) {
        out.highlight.kind = PaneHighlight::Segment;
        out.highlight.from = pi;
        out.highlight.to = pj;
        s.infEdge = e;
        out.status = EdgeText(result, i, j);
    }
    s.infVertex = -1;
}

PickOutcome HighlightPickedObject(TViewState& s, const TRenderSurface& rst,
                                  const ConeResult03& result, const PolytopeData& poly, IntPoint pt,
                                  double radius) {
    PickOutcome out;
    double depth = 0;
    const int32_t f = rst.PickedPt(pt, depth);
    if (f < 0 || f >= LiveCount<4>(result.ineqs)) {
        Forget(s, out);
        return out;
    }
    InfoFacet(s, result, f, out);

    const Element03& facet = result.ineqs.ee[f];
    const int n = KerCount<4>(facet) - 1;
    if (n < 0) return out;
    const double mouse[2] = {static_cast<double>(pt.x), static_cast<double>(pt.y)};
    // Screen positions of the facet's vertices; a vertex that cannot be
    // projected is no candidate.
    std::vector<Vector3> P(n + 1);
    std::vector<char> ok(n + 1, 0);
    for (int m = 0; m <= n; ++m) {
        const int32_t k = facet.ker[m];
        ok[m] = ValidRay(result, poly.vData, k) && rst.ProjectRay(poly.vData.vv[k], P[m]);
    }
    auto nearVertex = [&](int m) {
        return ok[m] && std::hypot(P[m][0] - mouse[0], P[m][1] - mouse[1]) < radius;
    };
    auto nearEdge = [&](int a, int b) {
        if (!ok[a] || !ok[b]) return false;
        double dist = 0;
        const bool inside = DistanceToLine(dist, 1, mouse, P[a].data(), P[b].data());
        return inside && dist < radius;
    };

    if (nearVertex(n)) {
        InfoRay(s, rst, result, poly.vData, facet.ker[n], out);
    } else if (nearVertex(0)) {
        InfoRay(s, rst, result, poly.vData, facet.ker[0], out);
    } else if (nearEdge(n, 0)) {
        InfoEdge(s, rst, result, poly.vData, facet.ker[n], facet.ker[0], out);
    } else {
        for (int m = 1; m <= n; ++m) {
            if (nearVertex(m)) {
                InfoRay(s, rst, result, poly.vData, facet.ker[m], out);
                break;
            }
            if (nearEdge(m - 1, m)) {
                InfoEdge(s, rst, result, poly.vData, facet.ker[m - 1], facet.ker[m], out);
                break;
            }
        }
    }
    return out;
}

} // namespace pc
