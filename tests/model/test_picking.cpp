// What the status bar says under the mouse: the facet, or a vertex or edge of
// it within 4 pixels, on a cube seen straight along the z axis so that the
// face towards the eye is an upright square on the pane.

#include "model/picking.h"
#include "tests/model/drawn_polytope.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace pc;
using namespace pc::test;

namespace {

struct FrontFace {
    int32_t facet = -1;
    int32_t corner = -1; // the last ray of its cyclic list: tried first
    IntPoint at{};       // that corner's pixel
    int sx = 0, sy = 0;  // the direction from the corner into the face
};

Vector3 Projected(const DrawnPolytope& p, int32_t k) {
    Vector3 v{};
    EXPECT_TRUE(p.rst.ProjectRay(p.poly.vData.vv[k], v));
    return v;
}

// Moves the picture by a fraction of a pixel so that the front face's last
// corner projects to exactly (its pixel + dx, its pixel row), and redraws.
FrontFace PlaceCorner(DrawnPolytope& p, double dx) {
    FrontFace f;
    double depth;
    f.facet = p.rst.PickedPt({248, 248}, depth);
    EXPECT_GE(f.facet, 0);
    const Element03& e = p.result.ineqs.ee[f.facet];
    f.corner = e.ker[e.last];
    Vector3 v = Projected(p, f.corner);
    f.at = {static_cast<int>(std::lround(v[0])), static_cast<int>(std::lround(v[1]))};
    f.sx = v[0] < 248 ? 1 : -1;
    f.sy = v[1] < 248 ? 1 : -1;
    const double want[2] = {f.at.x + dx * f.sx, static_cast<double>(f.at.y)};
    // X moves one for one with the device centre; repeat until it is exact
    // (Y need not be: a rounding error in it leaves the distance 4 at 4.0).
    for (int round = 0; round < 8 && v[0] != want[0]; ++round) {
        p.rst.Md[1][3] += want[0] - v[0];
        p.rst.Md[2][3] += want[1] - v[1];
        p.rst.UpdateProduct();
        v = Projected(p, f.corner);
    }
    EXPECT_EQ(v[0], want[0]);
    EXPECT_NEAR(v[1], want[1], 1e-9);
    EXPECT_EQ(p.rst.DrawSurface(), "");
    return f;
}

// The neighbour of the corner along the pane row (the other end of the
// horizontal edge through it).
int32_t RowNeighbour(const DrawnPolytope& p, const FrontFace& f) {
    const Element03& e = p.result.ineqs.ee[f.facet];
    for (int32_t k : {e.ker[0], e.ker[e.last - 1]})
        if (std::fabs(Projected(p, k)[1] - f.at.y) < 1e-6) return k;
    ADD_FAILURE() << "no neighbour on the corner's row";
    return -1;
}

} // namespace

TEST(Picking, Texts) {
    DrawnPolytope p(
        {{0, 1, 0, 0}, {1, -1, 0, 0}, {0, 0, 1, 0}, {1, 0, -1, 0}, {0, 0, 0, 1}, {1, 0, 0, -1}});
    // Components as the engine normalised them; numbers from 1.
    p.result.ineqs.ee[0].comps = {BigInt(2), BigInt(-1), BigInt(0), BigInt(5)};
    EXPECT_EQ(FacetText(p.result, 0), "Facet[1] = ( 2 , -1 , 0 , 5 )");
    p.result.rays.ee[1].comps = {BigInt(1), BigInt(0), BigInt(-3), BigInt(1)};
    p.result.rays.ee[2].comps = {BigInt("123456789012345678901234567890"), BigInt(0), BigInt(0),
                                 BigInt(0)};
    EXPECT_EQ(VertexText(p.result, 1), "Vertex[2] = (1, 0, -3, 1).");
    EXPECT_EQ(EdgeText(p.result, 2, 1), "Edge from vertex[3] = (123456789012345678901234567890, 0, "
                                        "0, 0)  to vertex[2] = (1, 0, -3, 1).");
}

TEST(Picking, VertexWithinFourPixelsEdgeFacetBackground) {
    struct Case {
        const char* what;
        double cornerOffset; // the corner's distance from its pixel, along the row towards the face
        int mx, my;          // the mouse, from the corner's pixel, in the face's directions
        enum { Vertex, Edge, Facet } shows;
    } cases[] = {
        {"vertex at 3.9 pixels", 0.1, 4, 0, Case::Vertex},
        {"vertex at 4.0 pixels: the edge through it", 0, 4, 0, Case::Edge},
        {"edge at 2 pixels, foot inside", 0, 20, 2, Case::Edge},
        {"inside the face", 0, 20, 20, Case::Facet},
        {"vertex on the diagonal", 0, 2, 2, Case::Vertex},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DrawnPolytope p(kUnitCubeForms);
        p.LookAlongZ();
        const FrontFace f = PlaceCorner(p, c.cornerOffset);
        const IntPoint mouse{f.at.x + c.mx * f.sx, f.at.y + c.my * f.sy};
        TViewState s;
        const PickOutcome out = HighlightPickedObject(s, p.rst, p.result, p.poly, mouse);
        EXPECT_TRUE(out.setStatus);
        double depth;
        const int32_t picked = p.rst.PickedPt(mouse, depth);
        ASSERT_GE(picked, 0);
        switch (c.shows) {
        case Case::Vertex:
            EXPECT_EQ(out.status, VertexText(p.result, f.corner));
            EXPECT_EQ(out.highlight.kind, PaneHighlight::Circle);
            EXPECT_EQ(out.highlight.box.left, f.at.x - 3);
            EXPECT_EQ(out.highlight.box.bottom - out.highlight.box.top, 6);
            EXPECT_EQ(s.infVertex, f.corner);
            break;
        case Case::Edge: {
            // On the face's border the facet beside it may be the one picked;
            // the edge is the same, its ends possibly in the other order.
            const int32_t other = RowNeighbour(p, f);
            if (c.my) {
                EXPECT_EQ(picked, f.facet);
                EXPECT_EQ(out.status.rfind("Edge from vertex[", 0), 0u);
                break;
            }
            EXPECT_TRUE(out.status == EdgeText(p.result, f.corner, other) ||
                        out.status == EdgeText(p.result, other, f.corner))
                << out.status;
            EXPECT_EQ(out.highlight.kind, PaneHighlight::Segment);
            EXPECT_EQ(s.infEdge, (Pair{std::min(f.corner, other), std::max(f.corner, other)}));
            EXPECT_EQ(s.infVertex, -1);
            break;
        }
        case Case::Facet:
            EXPECT_EQ(picked, f.facet);
            EXPECT_EQ(out.status, FacetText(p.result, f.facet));
            EXPECT_EQ(out.highlight.kind, PaneHighlight::None);
            break;
        }
    }
}

TEST(Picking, HighlightFollowsTheMouse) {
    DrawnPolytope p(kUnitCubeForms);
    p.LookAlongZ();
    const FrontFace f = PlaceCorner(p, 0);
    TViewState s;
    PickOutcome out =
        HighlightPickedObject(s, p.rst, p.result, p.poly, {f.at.x + f.sx, f.at.y + f.sy});
    EXPECT_EQ(out.highlight.kind, PaneHighlight::Circle);
    EXPECT_FALSE(out.removeHighlight);

    // Further into the face: the circle goes, the facet's text comes.
    out =
        HighlightPickedObject(s, p.rst, p.result, p.poly, {f.at.x + 30 * f.sx, f.at.y + 30 * f.sy});
    EXPECT_TRUE(out.removeHighlight);
    EXPECT_EQ(out.highlight.kind, PaneHighlight::None);
    EXPECT_EQ(out.status, FacetText(p.result, f.facet));
    EXPECT_EQ(s.infVertex, -1);

    // Onto an edge, then off the polytope: the highlight goes, no text.
    out = HighlightPickedObject(s, p.rst, p.result, p.poly, {f.at.x + 30 * f.sx, f.at.y + f.sy});
    EXPECT_EQ(out.highlight.kind, PaneHighlight::Segment);
    out = HighlightPickedObject(s, p.rst, p.result, p.poly, {2, 2});
    EXPECT_TRUE(out.removeHighlight);
    EXPECT_FALSE(out.setStatus);
    EXPECT_EQ(s.infEdge, (Pair{-1, -1}));
    out = HighlightPickedObject(s, p.rst, p.result, p.poly, {2, 2});
    EXPECT_FALSE(out.removeHighlight);
}
