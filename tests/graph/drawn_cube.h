#pragma once
// The unit cube as the main window holds it after a computation (exact
// result, drawing data, a renderer that has drawn it into a 496-pixel pane),
// optionally seen straight along the z axis.

#include "core/utilities.h"
#include "engine/cone_result.h"
#include "engine/polyhedral_cone.h"
#include "model/extraction.h"
#include "render/bitmap32.h"
#include "render/render_surface.h"

#include <random>
#include <string>
#include <vector>

namespace pc::test {

struct DrawnCube {
    ConeResult03 result;
    PolytopeData poly;
    Bitmap32 bm;
    TRenderSurface rst;
    IntRect rc{0, 0, 496, 496};
    std::string error; // empty when everything went as in the program

    DrawnCube(const DrawnCube&) = delete; // the renderer points into poly and bm
    DrawnCube() {
        // x >= 0, x <= 1, y >= 0, y <= 1, z >= 0, z <= 1 with x0 = 1 on the cut.
        const long forms[6][4] = {{0, 1, 0, 0},  {1, -1, 0, 0}, {0, 0, 1, 0},
                                  {1, 0, -1, 0}, {0, 0, 0, 1},  {1, 0, 0, -1}};
        VectArrayBI03 cc(6);
        for (int i = 0; i < 6; ++i)
            for (int k = 0; k < 4; ++k)
                cc[i][k] = forms[i][k];
        TPolyhedralCone03 engine;
        error = engine.ComputePolyhedralCone(5, cc, true);
        if (!error.empty()) return;
        result = engine.TakeResult(InputType::Hyperplanes);
        std::mt19937 rng(3);
        if (!ExtractPolytope(result, poly, rng).placed) {
            error = "not placed";
            return;
        }
        Vector3 mi, ma;
        error = rst.DrawSurfaceFromTriangles(&bm, 0xFF000000u, poly.fData, poly.trData, poly.vData,
                                             rc, mi, ma, false, false);
    }

    // The eye on the axis through the box centre parallel to z, looking
    // towards +z, the picture at 80 % of the fit: the face z = 0 is turned to
    // the eye and its corners lie well inside the pane.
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
        error = rst.DrawSurface();
    }

    std::vector<uint32_t> Pane() const {
        std::vector<uint32_t> p;
        for (int y = 0; y < rc.bottom; ++y)
            for (int x = 0; x < rc.right; ++x)
                p.push_back(bm.Pixel(x, y));
        return p;
    }
};

} // namespace pc::test
