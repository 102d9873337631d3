// The polytope of POINTS integer points near a sphere of radius 10^6 (rays
// (1, x, y, z), Rays mode): the engine's time against the time of the
// extraction (edges, facet cycles, triangles, drawing coordinates, facets of
// every edge) and of the report text on its result. The extraction must cost
// less than the engine. Times are processor times of this process (the work is
// single-threaded), so that other load on the machine does not blur them.
#include "engine/polyhedral_cone.h"
#include "model/extraction.h"
#include "report/report.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>

using namespace pc;

namespace {

double Now() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + 1e-9 * t.tv_nsec;
}

} // namespace

int main(int argc, char** argv) {
    const int points = argc > 1 ? std::atoi(argv[1]) : 10000;
    std::mt19937_64 rng(20240601);
    std::normal_distribution<double> normal;
    VectArrayBI03 rays(points);
    for (auto& r : rays) {
        double x, y, z, n;
        do {
            x = normal(rng), y = normal(rng), z = normal(rng);
            n = std::sqrt(x * x + y * y + z * z);
        } while (n < 1e-9);
        r[0] = 1;
        r[1] = std::lround(1e6 * x / n);
        r[2] = std::lround(1e6 * y / n);
        r[3] = std::lround(1e6 * z / n);
    }

    TPolyhedralCone03 engine;
    double t0 = Now();
    const std::string failure = engine.ComputePolyhedralCone(points - 1, rays, false);
    const double engineTime = Now() - t0;
    if (!failure.empty()) {
        std::fprintf(stderr, "engine: %s\n", failure.c_str());
        return 1;
    }

    t0 = Now();
    ConeResult03 result = engine.TakeResult(InputType::Parametric);
    const double takeTime = Now() - t0;

    t0 = Now();
    PolytopeData poly;
    std::mt19937 colours(1);
    const ExtractionOutcome out = ExtractPolytope(result, poly, colours);
    const double extractionTime = Now() - t0;

    t0 = Now();
    const ReportText report = ComposeReport(result, poly.edgesListI, poly.lastEdge);
    const double reportTime = Now() - t0;

    std::printf("%d points: %d vertices, %d facets, %d edges, %d triangles%s%s\n", points,
                result.rays.last + 1, result.ineqs.last + 1, poly.lastEdge + 1,
                poly.trData.last + 1, out.placed ? "" : ", NOT PLACED",
                out.facetsOfEdges ? "" : ", EDGES OF FACETS FAILED");
    std::printf("engine      %8.3f s\n", engineTime);
    std::printf("take        %8.3f s\n", takeTime);
    std::printf("extraction  %8.3f s  (%.1f%% of the engine)\n", extractionTime,
                100 * extractionTime / engineTime);
    std::printf("report      %8.3f s  (%.1f MB of text)\n", reportTime, report.text.size() / 1e6);
    return extractionTime < engineTime && out.placed && out.facetsOfEdges ? 0 : 1;
}
