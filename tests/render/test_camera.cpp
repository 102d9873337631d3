// Bounding box, initial camera, device fit, output rectangle and projections.
#include "tests/render/scene.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace pc;
using namespace pc::test;

namespace {

Vector3 Axis(const Matrix0303& m, int i) {
    return {m[i][1], m[i][2], m[i][3]};
}

} // namespace

TEST(RenderCamera, BoundingBoxOfDegenerateData) {
    struct Case {
        std::vector<Vector3> pts;
        Vector3 lo, hi;
    } cases[] = {
        // A single vertex: a box of side 2e-7 around it.
        {{{5, 5, 5}}, {5 - 1e-7, 5 - 1e-7, 5 - 1e-7}, {5 + 1e-7, 5 + 1e-7, 5 + 1e-7}},
        // Flat in z with extents 10 x 4: z gets a/10 = 1 on both sides.
        {{{0, 0, 0}, {10, 0, 0}, {10, 4, 0}, {0, 4, 0}}, {0, 0, -1}, {10, 4, 1}},
        // Extents above a/100 are kept as they are.
        {{{0, 0, 0}, {10, 0.2, 0.5}}, {0, 0, 0}, {10, 0.2, 0.5}},
    };
    for (const auto& c : cases) {
        VertDataList v;
        for (const auto& p : c.pts)
            v.vv.push_back({1, p[0], p[1], p[2]});
        v.last = static_cast<int>(c.pts.size()) - 1;
        TRenderSurface rs;
        rs.vData = &v;
        rs.lastV = v.last;
        rs.ComputeBoundingBox();
        double sq = 0;
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(rs.minCorner[k + 1], c.lo[k], 1e-12);
            EXPECT_NEAR(rs.maxCorner[k + 1], c.hi[k], 1e-12);
            EXPECT_NEAR(rs.cubeCtr[k + 1], (c.lo[k] + c.hi[k]) / 2, 1e-12);
            sq += (c.hi[k] - c.lo[k]) * (c.hi[k] - c.lo[k]);
        }
        EXPECT_NEAR(rs.span3D, std::sqrt(sq), 1e-12 * std::sqrt(sq));
        rs.SetInitialStudy();
        const Vector3 ctr = {rs.cubeCtr[1], rs.cubeCtr[2], rs.cubeCtr[3]};
        EXPECT_NEAR(Distance3(rs.camera, ctr), 4 * rs.span3D, 1e-9 * rs.span3D);
    }
}

TEST(RenderCamera, InitialViewLooksAtTheBoxCentre) {
    Drawn dr(Cube());
    ASSERT_EQ(dr.msg, "");
    const TRenderSurface& rs = dr.rs;
    // (3, 6, -5) into the screen, (2, -1, 0) to the right, (-1, -2, -3) down.
    const Vector3 into = {3, 6, -5}, right = {2, -1, 0}, down = {-1, -2, -3};
    EXPECT_NEAR(ScalarProd3(Axis(rs.Mc, 3), into), Norm3(into), 1e-12);
    EXPECT_NEAR(ScalarProd3(Axis(rs.Mc, 1), right), Norm3(right), 1e-12);
    EXPECT_NEAR(ScalarProd3(Axis(rs.Mc, 2), down), Norm3(down), 1e-12);
    // Camera four diagonals away on the viewing axis; light beside it.
    const Vector3 expectCam = {-4 * rs.span3D * 3 / std::sqrt(70.0),
                               -4 * rs.span3D * 6 / std::sqrt(70.0),
                               4 * rs.span3D * 5 / std::sqrt(70.0)};
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(rs.camera[k], expectCam[k], 1e-9);
    EXPECT_DOUBLE_EQ(rs.dTarget, 4 * rs.span3D);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(rs.focus[k], rs.camera[k] - rs.dTarget * (rs.Mc[1][k + 1] + rs.Mc[2][k + 1]),
                    1e-9);
    EXPECT_EQ(dr.mi, (Vector3{-1, -1, -1}));
    EXPECT_EQ(dr.ma, (Vector3{1, 1, 1}));

    // The centre lands on the pane centre at depth dTarget; the extent of the
    // box's perspective image (here the cube's) is the pane's side in its
    // tighter direction.
    Vector3 p;
    ASSERT_TRUE(rs.ProjectRay(Vector03{1, 0, 0, 0}, p));
    EXPECT_NEAR(p[0], 248, 1e-9);
    EXPECT_NEAR(p[1], 248, 1e-9);
    EXPECT_NEAR(p[2], rs.dTarget, 1e-9);
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    for (int i = 0; i <= rs.lastV; ++i) {
        ASSERT_TRUE(rs.ProjectRay(dr.scene.vData.vv[i], p));
        minX = std::min(minX, p[0]), maxX = std::max(maxX, p[0]);
        minY = std::min(minY, p[1]), maxY = std::max(maxY, p[1]);
    }
    EXPECT_NEAR(std::max(maxX - minX, maxY - minY), 496, 1e-6);
    EXPECT_LE(std::min(maxX - minX, maxY - minY), 496);
}

TEST(RenderCamera, ChangeOutputRectThereAndBack) {
    Drawn dr(Cube(), 496, true);
    ASSERT_EQ(dr.msg, "");
    TRenderSurface& rs = dr.rs;
    ASSERT_EQ(rs.MoveSurface({200, 200}, {230, 180}, {}), "");            // some rotation first
    ASSERT_EQ(rs.MoveSurface({200, 200}, {200, 150}, {true, false}), ""); // and a zoom
    const Matrix0303 md = rs.Md, mc = rs.Mc;
    const Bitmap32 before = dr.bm;
    const int32_t centreFacet = rs.dBuffer.TrIndex(248, 248);
    Bitmap32 print;
    rs.bm = &print;
    ASSERT_EQ(rs.ChangeOutputRect({0, 0, 1200, 1200}), "");
    EXPECT_GE(print.width, 1202);
    EXPECT_GE(print.height, 1202);
    EXPECT_EQ(rs.wMinus1, 1199);
    EXPECT_GE(rs.dBuffer.Columns(), 1202);
    // The same view, scaled: the centre pixels show the same facet.
    EXPECT_EQ(rs.dBuffer.TrIndex(600, 600), centreFacet);
    EXPECT_GE(centreFacet, 0);
    rs.bm = &dr.bm;
    ASSERT_EQ(rs.ChangeOutputRect({0, 0, 496, 496}), "");
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            EXPECT_NEAR(rs.Md[i][j], md[i][j], 1e-9 * std::max(1.0, std::fabs(md[i][j])));
            EXPECT_EQ(rs.Mc[i][j], mc[i][j]);
        }
    EXPECT_GE(rs.dBuffer.Columns(), 1202); // buffers never shrink
    int differ = 0;
    for (int y = 0; y < 496; ++y)
        for (int x = 0; x < 496; ++x)
            differ += before.Pixel(x, y) != dr.bm.Pixel(x, y);
    EXPECT_LE(differ, 3); // the same picture, up to rounding on edges
    EXPECT_EQ(rs.ChangeOutputRect({0, 0, 0, 0}), "Invalid output rectangle");
}

TEST(RenderCamera, ProjectionsOfPointsNotInFront) {
    // A projection whose depth is the point's z: the plane z = 0 is the eye's.
    TRenderSurface rs;
    rs.Mm = {{{1, 0, 0, 0}, {0, 100, 0, 0}, {0, 0, 100, 0}, {0, 0, 0, 1}}};
    IntPoint ip{7, 8};
    Vector3 vp{1, 2, 3};
    EXPECT_FALSE(rs.ProjectRay(Vector03{1, 2, 3, 0}, ip));
    EXPECT_FALSE(rs.ProjectRay(Vector03{1, 2, 3, 0}, vp));
    EXPECT_EQ(ip, (IntPoint{7, 8}));
    EXPECT_EQ(vp, (Vector3{1, 2, 3}));
    // Behind the eye: only the Vector3 variant refuses.
    EXPECT_TRUE(rs.ProjectRay(Vector03{1, 2, 3, -4}, ip));
    EXPECT_EQ(ip, (IntPoint{-50, -75}));
    EXPECT_FALSE(rs.ProjectRay(Vector03{1, 2, 3, -4}, vp));
    EXPECT_EQ(vp, (Vector3{1, 2, 3}));
    // In front: (X, Y, depth); halves round to even.
    ASSERT_TRUE(rs.ProjectRay(Vector03{1, 0.05, -0.15, 8}, vp));
    EXPECT_EQ(vp, (Vector3{0.625, -1.875, 8}));
    ASSERT_TRUE(rs.ProjectRay(Vector03{2, 0.2, 0.04, 8}, ip));
    EXPECT_EQ(ip, (IntPoint{2, 0})); // (2.5, 0.5)
    double d = 0;
    const Vector2 q = rs.ProjectToPaneRealAndDepth(Vector03{2, 0.2, 0.04, 8}, d);
    EXPECT_EQ(q, (Vector2{2.5, 0.5}));
    EXPECT_EQ(d, 4); // depth of the point (0.1, 0.02, 4)
    EXPECT_EQ(rs.ProjectToPaneRealAndInv({0.1, 0.02, 4}), (Vector3{2.5, 0.5, 0.25}));
}
