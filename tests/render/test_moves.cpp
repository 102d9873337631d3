// Camera moves by mouse steps, picking, visibility and the translucent box.
#include "tests/render/scene.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace pc;
using namespace pc::test;

namespace {

Vector3 Axis(const Matrix0303& m, int i) {
    return {m[i][1], m[i][2], m[i][3]};
}

void ExpectNear(const Vector3& a, const Vector3& b, double tol) {
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(a[k], b[k], tol) << "component " << k;
}

Vector3 Neg(const Vector3& a) {
    return {-a[0], -a[1], -a[2]};
}

} // namespace

TEST(RenderMoves, TrackballDragOfHalfThePaneTurnsByNinetyDegrees) {
    Drawn dr(Cube());
    ASSERT_EQ(dr.msg, "");
    TRenderSurface& rs = dr.rs;
    const Matrix0303 mc = rs.Mc;
    const Vector3 r1 = Axis(mc, 1), r2 = Axis(mc, 2), r3 = Axis(mc, 3), cam = rs.camera;
    // From the centre to h = 248 pixels to the right: a quarter turn about the
    // screen's vertical axis; the eye now looks along the old right-hand axis.
    ASSERT_EQ(rs.MoveSurface({248, 248}, {496, 248}, {}), "");
    EXPECT_TRUE(rs.drawn);
    ExpectNear(Axis(rs.Mc, 1), Neg(r3), 1e-12);
    ExpectNear(Axis(rs.Mc, 2), r2, 1e-12);
    ExpectNear(Axis(rs.Mc, 3), r1, 1e-12);
    ExpectNear(rs.camera, {-rs.dTarget * r1[0], -rs.dTarget * r1[1], -rs.dTarget * r1[2]}, 1e-9);
    for (int i = 1; i <= 3; ++i)
        EXPECT_NEAR(rs.Mc[i][0], -ScalarProd3(rs.camera, Axis(rs.Mc, i)), 1e-9);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(rs.focus[k], rs.camera[k] - rs.dTarget * (rs.Mc[1][k + 1] + rs.Mc[2][k + 1]),
                    1e-9);
    // Back again.
    ASSERT_EQ(rs.MoveSurface({496, 248}, {248, 248}, {}), "");
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(rs.Mc[i][j], mc[i][j], 1e-9);
    ExpectNear(rs.camera, cam, 1e-9);
}

TEST(RenderMoves, StepsWithoutRotation) {
    Drawn dr(Cube());
    ASSERT_EQ(dr.msg, "");
    TRenderSurface& rs = dr.rs;
    const Matrix0303 mc = rs.Mc;
    const uint32_t shown = dr.bm.Pixel(248, 248);
    dr.bm.Row(248)[248] = 0xFF123456u;
    // prevPt = curPt: nothing turns, but the picture is drawn again.
    ASSERT_EQ(rs.MoveSurface({300, 200}, {300, 200}, {}), "");
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(rs.Mc[i][j], mc[i][j], 1e-12);
    EXPECT_EQ(dr.bm.Pixel(248, 248), shown);
    // Nothing moves while nothing is drawn.
    rs.drawn = false;
    const Matrix0303 now = rs.Mc;
    EXPECT_EQ(rs.MoveSurface({248, 248}, {400, 248}, {}), "");
    EXPECT_EQ(rs.Mc, now);
}

TEST(RenderMoves, ZoomLimits) {
    struct Case {
        double scale;
        int prevY, curY;
        double expect;
    } cases[] = {
        {0.9, 100, 110, 0.9},            // at most 1: no smaller
        {0.9, 110, 100, 0.9 * 1.02},     // but larger
        {10000, 110, 100, 10000},        // at the top: no larger
        {10000, 100, 110, 10000 * 0.98}, // but smaller
        {500, 110, 100, 500 * 1.02},     // up by 10 pixels: 2 % larger
        {500, 100, 125, 500 * 0.95},
    };
    for (const auto& c : cases) {
        Drawn dr(Cube());
        ASSERT_EQ(dr.msg, "");
        TRenderSurface& rs = dr.rs;
        rs.Md[1][1] = rs.Md[2][2] = c.scale;
        const Vector3 cam = rs.camera;
        ASSERT_EQ(rs.MoveSurface({50, c.prevY}, {80, c.curY}, {true, false}), "");
        EXPECT_NEAR(rs.Md[1][1], c.expect, 1e-9 * c.expect)
            << c.scale << " " << c.prevY << "->" << c.curY;
        EXPECT_EQ(rs.Md[2][2], rs.Md[1][1]);
        EXPECT_EQ(rs.camera, cam);
    }
}

TEST(RenderMoves, TranslationFollowsTheMouseAtTheCentreDepth) {
    struct Case {
        IntPoint from, to;
    } cases[] = {{{100, 100}, {110, 100}}, {{300, 40}, {300, 33}}, {{10, 10}, {-5, 25}}};
    for (const auto& c : cases) {
        Drawn dr(Cube());
        ASSERT_EQ(dr.msg, "");
        TRenderSurface& rs = dr.rs;
        rs.Md[1][1] *= 1.7; // also when zoomed
        rs.Md[2][2] *= 1.7;
        rs.UpdateProduct();
        const Vector3 focus = rs.focus;
        Vector3 before, after;
        ASSERT_TRUE(rs.ProjectRay(Vector03{1, 0, 0, 0}, before));
        ASSERT_EQ(rs.MoveSurface(c.from, c.to, {false, true}), "");
        ASSERT_TRUE(rs.ProjectRay(Vector03{1, 0, 0, 0}, after));
        EXPECT_NEAR(after[0] - before[0], c.to.x - c.from.x, 1e-9);
        EXPECT_NEAR(after[1] - before[1], c.to.y - c.from.y, 1e-9);
        EXPECT_NEAR(after[2], before[2], 1e-9);
        EXPECT_EQ(rs.focus, focus);
    }
}

TEST(RenderMoves, PickingOutsideThePaneOrBeforeDrawing) {
    Drawn dr(Cube());
    ASSERT_EQ(dr.msg, "");
    const TRenderSurface& rs = dr.rs;
    double depth = 7;
    ASSERT_GE(rs.PickedPt({248, 248}, depth), 0);
    EXPECT_LT(depth, 1e21);
    for (IntPoint p :
         {IntPoint{496, 248}, IntPoint{248, 496}, IntPoint{-1, 10}, IntPoint{10, -1}}) {
        depth = 7;
        EXPECT_EQ(rs.PickedPt(p, depth), -1);
        EXPECT_EQ(depth, 7);
    }
    TRenderSurface fresh;
    EXPECT_EQ(fresh.PickedPt({0, 0}, depth), -1);
    EXPECT_EQ(depth, 7);
}

TEST(RenderMoves, VisibilityOfPoints) {
    Drawn dr(Cube());
    ASSERT_EQ(dr.msg, "");
    const TRenderSurface& rs = dr.rs;
    const IntRect r = rs.rc;
    // The corner nearest the eye (-1, -1, 1) is on the drawn surface; the
    // farthest (1, 1, -1) lies behind it.
    EXPECT_TRUE(rs.IsVisible(dr.scene.vData.vv[1], r));
    EXPECT_FALSE(rs.IsVisible(dr.scene.vData.vv[6], r));
    // Points nearer than the whole cube, placed at chosen screen positions.
    const double t = rs.dTarget / 2;
    auto at = [&](double X, double Y) {
        const double u = (X - rs.Md[1][3]) * t / rs.Md[1][1],
                     v = (Y - rs.Md[2][3]) * t / rs.Md[2][2];
        Vector03 p{1, 0, 0, 0};
        for (int k = 0; k < 3; ++k)
            p[k + 1] =
                rs.camera[k] + t * rs.Mc[3][k + 1] + u * rs.Mc[1][k + 1] + v * rs.Mc[2][k + 1];
        return p;
    };
    struct Case {
        double X, Y;
        bool visible;
    } cases[] = {
        {248, 248, true}, {494.2, 100, true}, {495, 100, false}, {100, 495.2, false},
        {-0.4, 30, true}, {-0.6, 30, false},  {30, -0.6, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rs.IsVisible(at(c.X, c.Y), r), c.visible) << c.X << "," << c.Y;
}

TEST(RenderMoves, TranslucentBoxBlendsEveryFaceOnce) {
    const Scene s = Tetrahedron();
    Scene scene = s;
    Bitmap32 bm;
    bm.fillColor = 0xFF204060u;
    TRenderSurface rs;
    Vector3 mi, ma;
    ASSERT_EQ(rs.DrawSurfaceFromTriangles(&bm, bm.fillColor, scene.fData, scene.trData, scene.vData,
                                          {0, 0, 200, 200}, mi, ma, false, false),
              "");
    const Bitmap32 plain = bm;
    std::vector<int32_t> facets;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            facets.push_back(rs.dBuffer.TrIndex(x, y));

    rs.drawAlsoCube = true;
    ASSERT_EQ(rs.DrawCubePlexiglas(), "");
    // The six faces in drawing order (low x, y, z, then high), shaded as seen
    // from the eye: the box is [0, 1]^3 enlarged by a thousandth.
    uint32_t faceClr[6];
    for (int s2 = 0; s2 <= 1; ++s2)
        for (int k = 0; k < 3; ++k) {
            FacetR face;
            face.normal = {0, 0, 0};
            face.normal[k] = 1;
            face.bar = {0.5, 0.5, 0.5};
            face.bar[k] = s2 ? 1.001 : -0.001;
            face.bclr = 0x44888888u;
            rs.ShadeCubeFace(face);
            faceClr[3 * s2 + k] = face.clr;
        }
    int once = 0, twice = 0, unexplained = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) {
            const uint32_t before = plain.Pixel(x, y), after = bm.Pixel(x, y);
            ASSERT_EQ(rs.dBuffer.TrIndex(x, y), facets[y * 200 + x]); // the box writes no depth
            bool ok = false;
            if (facets[y * 200 + x] < 0) {
                // Background: untouched outside the box's image, else seen
                // through one near and one far face.
                ok = after == before;
                for (int i = 0; i < 6 && !ok; ++i)
                    for (int j = i + 1; j < 6 && !ok; ++j)
                        ok =
                            after == BlendColor(faceClr[j], BlendColor(faceClr[i], before, 20), 20);
                twice += ok && after != before;
            } else {
                // Polytope: veiled by exactly one face, the near one.
                for (int i = 0; i < 6 && !ok; ++i)
                    ok = after == BlendColor(faceClr[i], before, 20);
                once += ok;
            }
            unexplained += !ok;
        }
    EXPECT_EQ(unexplained, 0);
    EXPECT_GT(twice, 1000);
    EXPECT_GT(once, 1000);
    EXPECT_EQ(bm.Pixel(0, 0), 0xFF204060u);

    // Switched off: the plain drawing again.
    rs.drawAlsoCube = false;
    ASSERT_EQ(rs.DrawSurface(), "");
    EXPECT_EQ(bm.pixels, plain.pixels);
}

TEST(RenderMoves, BoxFaceBlendsEachPixelOnce) {
    // The middle corner on an exact row: that row belongs to both halves of
    // the scan, yet is blended once.
    Drawn dr(Tetrahedron(), 20);
    ASSERT_EQ(dr.msg, "");
    dr.rs.ClearDepthBuffer();
    dr.bm.FillRect(dr.rs.rc);
    const uint32_t face = 0x44707070u, under = dr.bm.fillColor;
    dr.rs.BlendTriangle(face, {2, 2, 1}, {12, 6, 1}, {4, 14, 1});
    int blended = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            const uint32_t p = dr.bm.Pixel(x, y);
            ASSERT_TRUE(p == under || p == BlendColor(face, under, 20)) << x << "," << y;
            blended += p != under;
        }
    EXPECT_GT(blended, 40);
    EXPECT_NE(dr.bm.Pixel(8, 6), under);
}
