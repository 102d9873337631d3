#pragma once
// A polytope as the main window holds it after a computation: the exact
// result, its drawing data and a renderer that has drawn it into a square
// pane, plus the document flags the view handlers read.

#include "core/utilities.h"
#include "model/extraction.h"
#include "model/view.h"
#include "tests/report/cones.h"

#include <gtest/gtest.h>

#include <random>

namespace pc::test {

// The unit cube [0, 1]^3 cut at x0 = 1: facets x ≥ 0, x ≤ 1, y ≥ 0, y ≤ 1, z ≥ 0, z ≤ 1.
inline const IntRows kUnitCubeForms = {{0, 1, 0, 0},  {1, -1, 0, 0}, {0, 0, 1, 0},
                                       {1, 0, -1, 0}, {0, 0, 0, 1},  {1, 0, 0, -1}};

struct DrawnPolytope {
    ConeResult03 result;
    PolytopeData poly;
    Bitmap32 bm;
    TRenderSurface rst;
    IntRect rc;
    bool alreadyDrawn = false;
    bool busy = false;
    bool mustGraph = true;
    int d = 3, pDim = 3;
    TViewState view;

    DrawnPolytope(const DrawnPolytope&) = delete; // the renderer points into poly and bm
    explicit DrawnPolytope(const IntRows& rows, InputType mode = InputType::Hyperplanes,
                           int size = 496)
        : result(Compute<4>(rows, mode)), rc{0, 0, size, size} {
        std::mt19937 rng(5);
        const ExtractionOutcome out = ExtractPolytope(result, poly, rng);
        EXPECT_TRUE(out.placed);
        InitViewState(view, poly);
        Vector3 mi, ma;
        const std::string msg = rst.DrawSurfaceFromTriangles(
            &bm, 0xFF000000u, poly.fData, poly.trData, poly.vData, rc, mi, ma, false, false);
        EXPECT_EQ(msg, "");
        alreadyDrawn = msg.empty();
    }

    ViewContext Ctx() {
        return {rst, bm, rc, result, poly, alreadyDrawn, busy, mustGraph, d, pDim};
    }

    // The pane as the window shows it: rc of the image.
    std::vector<uint32_t> Pane() const {
        std::vector<uint32_t> p;
        for (int y = rc.top; y < rc.bottom; ++y)
            for (int x = rc.left; x < rc.right; ++x)
                p.push_back(bm.Pixel(x, y));
        return p;
    }

    // The eye on the axis through the box centre parallel to z, looking
    // towards +z: x to the right, y downwards; the face z = min faces the eye.
    // The picture fills 80 % of the pane, so its corners have background around.
    void LookAlongZ() {
        const Vector3 r[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        for (int i = 1; i <= 3; ++i)
            for (int j = 1; j <= 3; ++j)
                rst.Mc[i][j] = r[i - 1][j - 1];
        rst.camera = {rst.cubeCtr[1], rst.cubeCtr[2], rst.cubeCtr[3] - rst.dTarget};
        for (int i = 1; i <= 3; ++i)
            rst.Mc[i][0] = -ScalarProd3(rst.camera, r[i - 1]);
        for (int k = 0; k < 3; ++k)
            rst.focus[k] = rst.camera[k] - rst.dTarget * (r[0][k] + r[1][k]);
        rst.SetDeviceMatrix();
        rst.Md[1][1] *= 0.8;
        rst.Md[2][2] *= 0.8;
        rst.UpdateProduct();
        EXPECT_EQ(rst.DrawSurface(), "");
    }
};

// Pixels of two panes that differ.
inline int DifferentPixels(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    int n = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        n += a[i] != b[i];
    return n;
}

} // namespace pc::test
