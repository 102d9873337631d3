// CGAL's convex hull with exact predicates, as a peer in the benchmarks.
//
//   cgal_runner FILE.ext
//   cgal_exact_runner FILE.ext
//
// Takes a V-representation of points (every row 1 x y z, integers), computes
// their convex hull with CGAL::convex_hull_3 and prints its size:
// "vertices V triangles T". The hull's facets come triangulated: T equals the
// number of facets only for points in general position.
//
// cgal_runner uses the kernel of exact predicates and inexact constructions:
// coordinates go in as doubles, so the predicates decide exactly only where
// every coordinate is an integer of at most 2^53 in absolute value; any other
// input is refused with exit code 2 ("inexact"), never hulled approximately.
// cgal_exact_runner (built from this file with CGAL_RUNNER_EXACT) uses the
// kernel of exact predicates and exact constructions on GMP rationals, each
// read from its text, so it takes integers of any size.

#ifdef CGAL_RUNNER_EXACT
#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#else
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#endif
#include <CGAL/Surface_mesh.h>
#include <CGAL/convex_hull_3.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

#ifdef CGAL_RUNNER_EXACT
using Kernel = CGAL::Exact_predicates_exact_constructions_kernel;
#else
using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
#endif
using Point = Kernel::Point_3;

[[noreturn]] void Fail(const std::string& msg, int code = 1) {
    std::fprintf(stderr, "cgal_runner: %s\n", msg.c_str());
    std::exit(code);
}

#ifdef CGAL_RUNNER_EXACT
// An integer token, exactly.
Kernel::FT Coordinate(const char*& p, const std::string& path) {
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')
        ++p;
    const char* start = p;
    if (*p == '-' || *p == '+') ++p;
    while (*p >= '0' && *p <= '9')
        ++p;
    if (p == start || (p == start + 1 && (*start == '-' || *start == '+')))
        Fail("truncated or not an integer in " + path);
    if (*p == '/' || *p == '.' || *p == 'e' || *p == 'E') Fail("non-integer entry in " + path, 2);
    return Kernel::FT(Kernel::FT::ET(std::string(*start == '+' ? start + 1 : start, p)));
}
#else
// An integer token as a double, refused unless the double is the integer.
double Coordinate(const char*& p, const std::string& path) {
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')
        ++p;
    const char* start = p;
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(p, &end, 10);
    if (end == start) Fail("truncated or not an integer in " + path);
    if (*end == '/' || *end == '.' || *end == 'e' || *end == 'E')
        Fail("non-integer entry in " + path, 2);
    const long long limit = 1LL << 53;
    if (errno == ERANGE || v > limit || v < -limit)
        Fail("inexact: entries beyond 2^53 in " + path, 2);
    p = end;
    return static_cast<double>(v);
}
#endif

std::vector<Point> Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) Fail("cannot open " + path);
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string text = buffer.str();
    std::size_t at = 0;
    bool v = false;
    for (;;) {
        const std::size_t eol = text.find('\n', at);
        if (eol == std::string::npos) Fail("no 'begin' in " + path);
        const std::string line = text.substr(at, eol - at);
        at = eol + 1;
        if (line.find("V-representation") != std::string::npos) v = true;
        if (line.rfind("H-representation", 0) == 0) Fail("an H-representation: points only");
        if (line.rfind("linearity", 0) == 0) Fail("linearity rows: points only");
        if (line.rfind("begin", 0) == 0) break;
    }
    if (!v && (path.size() < 4 || path.compare(path.size() - 4, 4, ".ext") != 0))
        Fail("not a V-representation: " + path);
    const char* p = text.c_str() + at;
    char* end = nullptr;
    const long rows = std::strtol(p, &end, 10);
    const long cols = std::strtol(end, &end, 10);
    if (rows <= 0 || cols != 4) Fail("rows of 1 x y z expected in " + path);
    p = end;
    while (*p == ' ' || *p == '\t')
        ++p;
    if (std::strncmp(p, "integer", 7) != 0) Fail("integer entries expected in " + path, 2);
    p += 7;
    std::vector<Point> points;
    points.reserve(rows);
    for (long i = 0; i < rows; ++i) {
        if (Coordinate(p, path) != 1) Fail("a ray (first column not 1) in " + path, 2);
        const auto x = Coordinate(p, path);
        const auto y = Coordinate(p, path);
        const auto z = Coordinate(p, path);
        points.emplace_back(x, y, z);
    }
    return points;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) Fail("usage: cgal_runner FILE.ext (or cgal_exact_runner)");
    const std::vector<Point> points = Read(argv[1]);
    CGAL::Surface_mesh<Point> hull;
    CGAL::convex_hull_3(points.begin(), points.end(), hull);
    std::printf("vertices %zu triangles %zu\n", static_cast<std::size_t>(hull.number_of_vertices()),
                static_cast<std::size_t>(hull.number_of_faces()));
    return 0;
}
