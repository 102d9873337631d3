// Facet shading and the z-buffered scan conversion: pixel facts of small scenes.
#include "tests/render/scene.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace pc;
using namespace pc::test;

namespace {

constexpr uint32_t kBlack = 0xFF000000u;

uint32_t Complement(uint32_t c) {
    return (~c & 0x00FFFFFFu) | 0xFF000000u;
}

// A renderer set up on a 20 x 20 pane whose projected vertices the tests
// overwrite, to scan convert triangles at chosen screen positions (X, Y,
// inverse depth).
struct Canvas : Drawn {
    Canvas()
        : Drawn(MakeScene({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}, {2, 0, 1}},
                          {{0, 1, 2}, {0, 1, 3}, {0, 2, 3}}),
                20) {}
    void Draw(const std::vector<Vector3>& corners, const std::vector<Triangle>& tris) {
        rs.ClearDepthBuffer();
        for (size_t i = 0; i < corners.size(); ++i)
            rs.vProjs[i] = corners[i];
        for (const auto& t : tris)
            rs.RasterizeTriangle(t);
    }
    int32_t At(int x, int y) const { return rs.dBuffer.TrIndex(x, y); }
};

} // namespace

TEST(RenderDrawing, BackgroundAndFacetPixels) {
    Drawn dr(Cube());
    ASSERT_EQ(dr.msg, "");
    const TRenderSurface& rs = dr.rs;
    EXPECT_TRUE(rs.drawn);
    EXPECT_EQ(rs.dBuffer.TrIndex(0, 0), -1);
    EXPECT_EQ(rs.dBuffer.Depth(0, 0), 1.6e21);
    EXPECT_EQ(dr.bm.Pixel(0, 0), kBlack);
    double depth = 0;
    EXPECT_EQ(rs.PickedPt({0, 0}, depth), -1);
    EXPECT_EQ(depth, 1.6e21);

    // From (-3, -6, 5) the faces -x, -y and +z are seen; the others are hidden.
    std::vector<int> pixelsOf(6, 0);
    for (int y = 0; y < 496; ++y)
        for (int x = 0; x < 496; ++x)
            if (rs.dBuffer.TrIndex(x, y) >= 0) ++pixelsOf[rs.dBuffer.TrIndex(x, y)];
    for (int f = 0; f < 6; ++f) {
        const FacetR& F = dr.scene.fData.ff[f];
        const bool seen = f == 0 || f == 2 || f == 5;
        EXPECT_EQ(TRenderSurface::Facing(rs.camera, F.normal, F.bar), !seen); // seen from behind
        EXPECT_EQ(pixelsOf[f] > 1000, seen) << "facet " << f;
        if (!seen) {
            EXPECT_EQ(pixelsOf[f], 0);
            continue;
        }
        // Shaded between its base colour and twice it, opaque.
        EXPECT_EQ(F.clr >> 24, 0xFFu);
        for (int sh = 0; sh <= 16; sh += 8) {
            EXPECT_GE((F.clr >> sh) & 0xFF, (F.bclr >> sh) & 0xFF);
            EXPECT_LE((F.clr >> sh) & 0xFF, 2 * ((F.bclr >> sh) & 0xFF));
        }
        // The barycentre's pixel shows the facet, in its colour, at its depth.
        Vector3 p;
        ASSERT_TRUE(rs.ProjectRay(Vector03{1, F.bar[0], F.bar[1], F.bar[2]}, p));
        const IntPoint px{static_cast<int>(Nearest(p[0])), static_cast<int>(Nearest(p[1]))};
        EXPECT_EQ(rs.PickedPt(px, depth), f);
        EXPECT_EQ(dr.bm.Pixel(px.x, px.y), F.clr);
        EXPECT_NEAR(depth, p[2], 1e-3 * p[2]);
    }
}

TEST(RenderDrawing, RowsColumnsAndDepthMatchTheTriangle) {
    // Corners off the pixel grid, several partly or wholly outside the pane;
    // every pixel centre inside is drawn, with 1 / the interpolated inverse depth.
    struct Case {
        Vector3 a, b, c;
    } cases[] = {
        {{2.3, 1.7, 1}, {15.6, 4.2, 0.5}, {6.1, 17.9, 0.25}},
        {{-10.3, -9.7, 1}, {30.2, -5.1, 2}, {-5.4, 31.3, 0.5}},  // covers the pane and beyond
        {{12.5, -3.3, 1}, {25.2, 9.9, 1}, {18.1, 24.4, 1}},      // over the right edge
        {{-40.5, -30.2, 1}, {-2.5, -12.1, 1}, {-20.4, -0.6, 1}}, // wholly above and left
        {{3.3, 7.7, 1}, {9.1, 2.2, -0.5}, {14.4, 12.6, 1}},      // a corner behind the eye
    };
    for (const auto& c : cases) {
        Canvas cv;
        ASSERT_EQ(cv.msg, "");
        cv.Draw({c.a, c.b, c.c}, {{1, {0, 1, 2}}});
        const bool behind = c.a[2] <= 0 || c.b[2] <= 0 || c.c[2] <= 0;
        const double area =
            (c.b[0] - c.a[0]) * (c.c[1] - c.a[1]) - (c.b[1] - c.a[1]) * (c.c[0] - c.a[0]);
        for (int y = 0; y < 22; ++y)
            for (int x = 0; x < 22; ++x) {
                // Barycentric coordinates of the pixel centre.
                const double l1 =
                    ((c.b[0] - x) * (c.c[1] - y) - (c.b[1] - y) * (c.c[0] - x)) / area;
                const double l2 =
                    ((c.c[0] - x) * (c.a[1] - y) - (c.c[1] - y) * (c.a[0] - x)) / area;
                const double l3 = 1 - l1 - l2;
                const bool inside = l1 >= 0 && l2 >= 0 && l3 >= 0 && x < 20 && y < 20 && !behind;
                ASSERT_EQ(cv.At(x, y), inside ? 1 : -1) << "pixel " << x << "," << y;
                if (inside) {
                    EXPECT_NEAR(cv.rs.dBuffer.Depth(x, y),
                                1 / (l1 * c.a[2] + l2 * c.b[2] + l3 * c.c[2]), 1e-9);
                }
            }
    }
}

TEST(RenderDrawing, SharedEdgeAndEqualDepth) {
    // The square (2,2)-(10,10) cut along its diagonal x + y = 12; pixel
    // centres on the diagonal belong to both triangles and, at equal depth,
    // stay with the one drawn first.
    const std::vector<Vector3> sq = {{2, 2, 1}, {10, 2, 1}, {2, 10, 1}, {10, 10, 1}};
    for (int first : {0, 2}) {
        Canvas cv;
        ASSERT_EQ(cv.msg, "");
        const Triangle upper{0, {0, 1, 2}}, lower{2, {1, 3, 2}};
        if (first == 0)
            cv.Draw(sq, {upper, lower});
        else
            cv.Draw(sq, {lower, upper});
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) {
                int expect = -1;
                if (x >= 2 && x <= 10 && y >= 2 && y <= 10)
                    expect = x + y < 12 ? 0 : x + y > 12 ? 2 : first;
                ASSERT_EQ(cv.At(x, y), expect) << "pixel " << x << "," << y << " first " << first;
            }
    }
    // The same triangle twice under two facets: the earlier one keeps every pixel.
    for (int first : {0, 2}) {
        Canvas cv;
        cv.Draw(sq, {{first, {0, 1, 2}}, {2 - first, {0, 1, 2}}});
        EXPECT_EQ(cv.At(4, 4), first);
        EXPECT_EQ(cv.At(2, 10), first);
    }
}

TEST(RenderDrawing, DegenerateTrianglesDrawNothing) {
    const std::vector<std::vector<Vector3>> cases = {
        {{2, 5, 1}, {8, 5, 1}, {14, 5, 1}},          // one horizontal line
        {{2, 2, 1}, {10, 2, 1}, {18, 2 + 1e-10, 1}}, // area below the threshold
        {{5, 5, 1}, {5, 5, 1}, {9, 9, 1}},           // two corners at one place
        {{3, 1, 1}, {6, 7, 1}, {9, 13, 1}},          // collinear, slanted
    };
    for (const auto& c : cases) {
        Canvas cv;
        cv.Draw(c, {{0, {0, 1, 2}}});
        for (int y = 0; y < 22; ++y)
            for (int x = 0; x < 22; ++x)
                ASSERT_EQ(cv.At(x, y), -1);
    }
}

TEST(RenderDrawing, EyeInsideSeesComplementaryColours) {
    Drawn dr(Cube());
    ASSERT_EQ(dr.msg, "");
    TRenderSurface& rs = dr.rs;
    // The eye at the centre looking along +x.
    rs.camera = {0, 0, 0};
    const Vector3 axes[3] = {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}};
    for (int i = 1; i <= 3; ++i) {
        rs.Mc[i][0] = 0;
        for (int j = 1; j <= 3; ++j)
            rs.Mc[i][j] = axes[i - 1][j - 1];
    }
    rs.UpdateProduct();
    ASSERT_EQ(rs.DrawSurface(), "");
    int drawnPixels = 0;
    for (int y = 0; y < 496; ++y)
        for (int x = 0; x < 496; ++x) {
            const int32_t f = rs.dBuffer.TrIndex(x, y);
            if (f < 0) continue;
            ++drawnPixels;
            ASSERT_EQ(dr.bm.Pixel(x, y), Complement(dr.scene.fData.ff[f].clr));
        }
    EXPECT_GT(drawnPixels, 0);
    EXPECT_EQ(rs.dBuffer.TrIndex(248, 248), 1); // the face +x straight ahead
}

TEST(RenderDrawing, FacetShading) {
    struct Case {
        Vector3 camera, focus;
        uint32_t expect;
    } cases[] = {
        // Seen squarely, light on the other side: factor 1.6.
        {{0, 0, 5}, {0, 0, -3}, 160 | 80 << 8 | 16 << 16},
        // Eye and light edge-on: the base colour.
        {{5, 0, 0}, {0, 5, 0}, 100 | 50 << 8 | 10 << 16},
        // Eye and light straight above: factor 1 + 0.4·0.65 + 0.6 = 1.86.
        {{0, 0, 5}, {0, 0, 5}, 186 | 93 << 8 | 19 << 16},
    };
    for (const auto& c : cases) {
        TRenderSurface rs;
        rs.camera = c.camera;
        rs.focus = c.focus;
        FacetR f;
        f.normal = {0, 0, 1};
        f.bclr = 100 | 50 << 8 | 10 << 16;
        rs.ShadeFacet(f);
        EXPECT_EQ(f.clr, c.expect | 0xFF000000u);
    }
}

TEST(RenderDrawing, MissingOrInconsistentData) {
    Scene good = Cube();
    struct Case {
        void (*spoil)(Scene&);
        const char* msg;
    } cases[] = {
        {[](Scene& s) { s.trData.last = -1; }, "Data missing"},
        {[](Scene& s) { s.fData.last = -1; }, "Data missing"},
        {[](Scene& s) { s.vData.last = -1; }, "Data missing"},
        {[](Scene& s) { s.trData.tt[3].facet = 6; }, "Inconsistent drawing data"},
        {[](Scene& s) { s.trData.tt[0].pts[2] = 8; }, "Inconsistent drawing data"},
        {[](Scene& s) { s.vData.last = 9; }, "Inconsistent drawing data"},
    };
    for (const auto& c : cases) {
        Scene s = good;
        c.spoil(s);
        Drawn dr(s);
        EXPECT_EQ(dr.msg, c.msg);
        EXPECT_FALSE(dr.rs.drawn);
    }
    TRenderSurface fresh;
    EXPECT_EQ(fresh.DrawSurface(), "Data missing");
    EXPECT_EQ(fresh.DrawSurfaceSpecial(), "Data missing");
    EXPECT_EQ(fresh.MoveSurface({0, 0}, {5, 5}, {}), "");
}

TEST(RenderDrawing, SpecialRedrawKeepsTheViewAndFollowsTheBox) {
    Drawn dr(Cube());
    ASSERT_EQ(dr.msg, "");
    TRenderSurface& rs = dr.rs;
    ASSERT_EQ(rs.MoveSurface({100, 300}, {140, 260}, {}), "");
    ASSERT_EQ(rs.MoveSurface({100, 100}, {110, 95}, {false, true}), "");
    const Matrix0303 mc = rs.Mc, md = rs.Md;
    const Vector3 focus = rs.focus;
    auto offset = [&] { // the camera relative to the box centre, in camera axes
        Vector3 o;
        for (int i = 1; i <= 3; ++i)
            o[i - 1] = (rs.camera[0] - rs.cubeCtr[1]) * rs.Mc[i][1] +
                       (rs.camera[1] - rs.cubeCtr[2]) * rs.Mc[i][2] +
                       (rs.camera[2] - rs.cubeCtr[3]) * rs.Mc[i][3];
        return o;
    };
    const Vector3 before = offset();
    // Stretch x by 3 and shift everything in place, as the scale cursors do.
    for (auto& v : dr.scene.vData.vv)
        v[1] = 3 * v[1] + 2;
    for (auto& f : dr.scene.fData.ff)
        f.bar[0] = 3 * f.bar[0] + 2;
    ASSERT_EQ(rs.DrawSurfaceSpecial(), "");
    EXPECT_TRUE(rs.drawn);
    EXPECT_EQ(rs.minCorner[1], -1);
    EXPECT_EQ(rs.maxCorner[1], 5);
    EXPECT_DOUBLE_EQ(rs.dTarget, 4 * std::sqrt(36.0 + 4 + 4));
    const Vector3 after = offset();
    EXPECT_NEAR(after[0], before[0], 1e-9);
    EXPECT_NEAR(after[1], before[1], 1e-9);
    EXPECT_NEAR(after[2], -rs.dTarget, 1e-9);
    for (int i = 0; i < 4; ++i)
        for (int j = 1; j < 4; ++j)
            EXPECT_EQ(rs.Mc[i][j], mc[i][j]);
    EXPECT_EQ(rs.Md, md);
    EXPECT_EQ(rs.focus, focus);
}

TEST(RenderDrawing, InitialViewImageForTheCommandLine) {
    const Scene s = Tetrahedron();
    Bitmap32 img;
    ASSERT_EQ(RenderInitialView(s.vData, s.trData, s.fData, 64, true, img), "");
    EXPECT_EQ(img.width, 64);
    EXPECT_EQ(img.height, 64);
    EXPECT_EQ(static_cast<int>(img.pixels.size()), 64 * 64);
    Drawn dr(s, 64, true);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(img.Pixel(x, y), dr.bm.Pixel(x, y));
    EXPECT_EQ(s.fData.ff[0].clr, 0u); // the caller's records are not written
    Bitmap32 none;
    EXPECT_EQ(RenderInitialView(s.vData, s.trData, s.fData, 0, false, none),
              "Invalid output rectangle");
    TriangleList empty;
    EXPECT_EQ(RenderInitialView(s.vData, empty, s.fData, 64, false, none), "Data missing");
}

TEST(RenderDrawing, TurnedViewShowsTheFacesTheRotationBringsToTheFront) {
    // The first view of the cube shows -x, -y and +z (facets 0, 2 and 5).
    // A rotation of the cube brings the faces whose normals it turns into
    // those directions to the front; the zoom enlarges the picture about its
    // centre.
    const Scene s = Cube();
    struct Case {
        const char* what;
        TViewTurn view;
        std::vector<int> seen;
    };
    const Case cases[] = {
        {"identity", {}, {0, 2, 5}},
        {"half turn about z", {{{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}, 1}, {1, 3, 5}},
        {"half turn about x", {{{{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}, 1}, {0, 3, 4}},
        {"quarter turn about z", {{{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}}, 1}, {0, 3, 5}},
    };
    auto litBox = [](const Bitmap32& img) {
        int lo = img.width, hi = -1;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x)
                if (img.Pixel(x, y) != kBlack) {
                    lo = std::min(lo, x);
                    hi = std::max(hi, x);
                }
        return hi - lo + 1;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Drawn dr(s, 128);
        ASSERT_EQ(dr.rs.ShowTurnedView(c.view), "");
        std::vector<int> pixelsOf(6, 0);
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x)
                if (dr.rs.dBuffer.TrIndex(x, y) >= 0) ++pixelsOf[dr.rs.dBuffer.TrIndex(x, y)];
        for (int f = 0; f < 6; ++f)
            EXPECT_EQ(pixelsOf[f] > 100, std::count(c.seen.begin(), c.seen.end(), f) == 1)
                << "facet " << f;
    }
    Bitmap32 plain, zoomed;
    ASSERT_EQ(RenderInitialView(s.vData, s.trData, s.fData, 128, false, plain), "");
    ASSERT_EQ(RenderTurnedView(s.vData, s.trData, s.fData, 128, false, {.zoom = 0.5}, zoomed), "");
    EXPECT_NEAR(litBox(zoomed), litBox(plain) / 2.0, 2);
}

TEST(RenderDrawing, TurnedViewRefusesWhatIsNoRotationOrZoom) {
    const Scene s = Tetrahedron();
    const double nan = std::nan("");
    const std::pair<TViewTurn, const char*> cases[] = {
        {{{{{1, 0, 0}, {0, 1, 0}, {0, 0, -1}}}, 1}, "determinant -1"},
        {{{{{1, 0, 0}, {0, 2, 0}, {0, 0, 1}}}, 1}, "row 2 · row 2 is not 1"},
        {{{{{1, 0, 0}, {1, 1, 0}, {0, 0, 1}}}, 1}, "row 1 · row 2 is not 0"},
        {{{{{1, 0, 0}, {0, nan, 0}, {0, 0, 1}}}, 1}, "no finite number"},
        {{.zoom = 0}, "the zoom is a number from 0.01 to 100"},
        {{.zoom = nan}, "the zoom is a number from 0.01 to 100"},
        {{.zoom = 101}, "the zoom is a number from 0.01 to 100"},
    };
    for (const auto& [view, message] : cases) {
        SCOPED_TRACE(message);
        Bitmap32 img;
        const std::string msg = RenderTurnedView(s.vData, s.trData, s.fData, 32, false, view, img);
        EXPECT_NE(msg.find(message), std::string::npos) << msg;
        EXPECT_EQ(img.width, 0);
    }
}
