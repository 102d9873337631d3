// Time of one drag step in the drawing pane: the pane handler of a right-drag
// (clear, MoveSurface: rotate the camera and redraw every triangle) on the
// convex hull of random points near a sphere, at two pane sizes (496, and 680
// as on a screen of 800 pixels or more). Built twice: bench_view (bench/,
// Qt-free) times the pane alone; bench_graph_view (graph/) adds the redraw of
// the Edges Graph window, which the program does only for polytopes of at most
// 50 facets and 50 vertices, and also times it on such a polytope.
//
//   bench_view [POINTS...]         default: 1000
//   bench_graph_view [POINTS...]   default: 1000; the small polytope is fixed
#include "bench/sphere_polytope.h"
#include "engine/cone_result.h"
#include "engine/polyhedral_cone.h"
#include "model/extraction.h"
#include "model/view.h"
#include "render/render_surface.h"

#ifdef POLYCONE_BENCH_WITH_GRAPH
#include "graph/poly_graph.h"

#include <QApplication>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

using namespace pc;

using bench::Clock;
using bench::HullOfSpherePoints;
using bench::Ms;

namespace {

struct Times {
    double median = 0, fastest = 0;
};

Times Summary(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v.front()};
}

// Drag steps of a few pixels, as the mouse gives them, round the pane centre.
template <class Step> Times TimeDrag(int size, int reps, Step step) {
    std::vector<double> t;
    const int c = size / 2;
    for (int r = 0; r < reps; ++r) {
        const double a = r * 0.05;
        const IntPoint pt{c + static_cast<int>(std::lround(80 * std::cos(a))),
                          c + static_cast<int>(std::lround(80 * std::sin(a)))};
        const auto t0 = Clock::now();
        step(pt);
        t.push_back(Ms(t0, Clock::now()));
    }
    return Summary(t);
}

int Run(const std::vector<int>& counts) {
#ifdef POLYCONE_BENCH_WITH_GRAPH
    std::printf(
        "| points | vertices | facets | pane | drag step | drag step + graph | graph alone |\n");
    std::printf("|---|---|---|---|---|---|---|\n");
#else
    std::printf("| points | vertices | facets | pane | drag step: median (fastest) |\n");
    std::printf("|---|---|---|---|---|\n");
#endif
    for (int n : counts) {
        ConeResult03 result;
        PolytopeData poly;
        if (!HullOfSpherePoints(n, result, poly)) {
            std::fprintf(stderr, "no polytope for %d points\n", n);
            return 1;
        }
        for (int size : {496, 680}) {
            Bitmap32 bm;
            TRenderSurface rst;
            const IntRect rc{0, 0, size, size};
            Vector3 mi, ma;
            if (!rst.DrawSurfaceFromTriangles(&bm, 0xFF000000u, poly.fData, poly.trData, poly.vData,
                                              rc, mi, ma, false, false)
                     .empty())
                return 1;
            TViewState view;
            InitViewState(view, poly);
            bool alreadyDrawn = true;
            ViewContext ctx{rst, bm, rc, result, poly, alreadyDrawn, false, true, 3, 3};
            MouseDownInBox(view, ctx, {size / 2 + 80, size / 2}, {false, true});
            auto paneStep = [&](IntPoint pt) { MouseMoveInBox(view, ctx, pt, {false, true}, {}); };
            const int reps = 200;
            const Times pane = TimeDrag(size, reps, paneStep);
#ifdef POLYCONE_BENCH_WITH_GRAPH
            TPolyGraph graph;
            graph.DrawGraph(rst, rc, poly, result.ineqs, result.rays);
            const Times both = TimeDrag(size, reps, [&](IntPoint pt) {
                paneStep(pt);
                graph.DrawAll();
            });
            const Times alone = TimeDrag(size, reps, [&](IntPoint) { graph.DrawAll(); });
            std::printf("| %d | %d | %d | %d | %.2f ms (%.2f ms) | %.2f ms (%.2f ms) | %.2f ms "
                        "(%.2f ms) |\n",
                        n, poly.vData.last + 1, poly.fData.last + 1, size, pane.median,
                        pane.fastest, both.median, both.fastest, alone.median, alone.fastest);
#else
            std::printf("| %d | %d | %d | %d | %.2f ms (%.2f ms) |\n", n, poly.vData.last + 1,
                        poly.fData.last + 1, size, pane.median, pane.fastest);
#endif
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i)
        counts.push_back(std::atoi(argv[i]));
    if (counts.empty()) counts = {1000};
#ifdef POLYCONE_BENCH_WITH_GRAPH
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The largest polytope whose graph the program draws: at most 50 facets and 50 vertices.
    counts.insert(counts.begin(), 27);
#endif
    return Run(counts);
}
