// Time of one full redraw (DrawSurface: clear, project and shade, scan convert
// every triangle) of the convex hull of random points near a sphere, as a drag
// in the drawing pane redraws it at every mouse step. The hull is computed the
// way the program does: the engine on the rays (1, x, y, z) (Rays mode, so it
// computes the dual cone), then the polytope extraction.
//
//   bench_render [POINTS...]      default: 1000 10000
#include "bench/sphere_polytope.h"
#include "engine/cone_result.h"
#include "engine/polyhedral_cone.h"
#include "model/extraction.h"
#include "render/render_surface.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

using namespace pc;

using bench::Clock;
using bench::HullOfSpherePoints;
using bench::Ms;

int main(int argc, char** argv) {
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i)
        counts.push_back(std::atoi(argv[i]));
    if (counts.empty()) counts = {1000, 10000};
    std::printf("| points | vertices | triangles | pane | DrawSurface: median (fastest) | with the "
                "box |\n");
    std::printf("|---|---|---|---|---|---|\n");
    for (int n : counts) {
        ConeResult03 result;
        PolytopeData poly;
        const auto t0 = Clock::now();
        if (!HullOfSpherePoints(n, result, poly)) {
            std::fprintf(stderr, "no polytope for %d points\n", n);
            return 1;
        }
        std::fprintf(stderr, "%d points: hull and extraction %.0f ms\n", n, Ms(t0, Clock::now()));
        for (int size : {496, 1200}) {
            Bitmap32 bm;
            TRenderSurface rs;
            Vector3 mi, ma;
            std::string msg =
                rs.DrawSurfaceFromTriangles(&bm, 0xFF000000u, poly.fData, poly.trData, poly.vData,
                                            {0, 0, size, size}, mi, ma, false, false);
            if (!msg.empty()) {
                std::fprintf(stderr, "%s\n", msg.c_str());
                return 1;
            }
            // A drag: small rotations between redraws, as the mouse gives them.
            const int reps = size < 1000 ? 200 : 60;
            std::vector<double> plain, boxed;
            for (int r = 0; r < reps; ++r) {
                rs.RotateByDrag({200, 200}, {203, 201});
                rs.UpdateProduct();
                auto a = Clock::now();
                msg = rs.DrawSurface();
                auto b = Clock::now();
                rs.DrawCubePlexiglas();
                auto c = Clock::now();
                if (!msg.empty()) return 1;
                plain.push_back(Ms(a, b));
                boxed.push_back(Ms(a, c));
            }
            std::sort(plain.begin(), plain.end());
            std::sort(boxed.begin(), boxed.end());
            std::printf("| %d | %d | %d | %d | %.2f ms (%.2f ms) | %.2f ms (%.2f ms) |\n", n,
                        poly.vData.last + 1, poly.trData.last + 1, size, plain[reps / 2], plain[0],
                        boxed[reps / 2], boxed[0]);
        }
    }
    return 0;
}
