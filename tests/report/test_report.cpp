// The report text, character for character: whole reports of small polytopes
// against files reviewed once by eye, the statement of every (d, pDim) in R^4
// and R^3 (for cones given by rays, against the same cones given by their
// facets), the texts of empty lists, and the energy list of Dirichlet results;
// the after-computing step that every front end calls.
//
// The expected files hold LF line ends so that they read and diff as plain
// text; the report itself must use CR LF throughout, which is checked apart,
// and its LF layouts must say the same.
// POLYCONE_WRITE_EXPECTED=1 rewrites the files from the current output (to be
// reviewed by eye before they are committed).

#include "model/extraction.h"
#include "model/form_document.h"
#include "report/after_computing.h"
#include "report/report.h"
#include "tests/report/cones.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <numeric>
#include <regex>
#include <sstream>

using namespace pc;
using namespace pc::test;

namespace {

// The expected report files live under the source tree, so the path does not depend on the
// directory the tests run from; the same path is used both to read them and, when rewriting is
// asked for, to write them.
const std::string kDataDir = std::string(POLYCONE_SOURCE_DIR) + "/tests/report/data/";

// The report in every layout: the LF texts of the command line and the Python
// module are composed on their own, and must be the window's CR LF text
// converted, a text file's with its last line ended. Returns the window's.
template <class Compose> ReportText InEveryLayout(const Compose& compose) {
    // The default layout is the window's CR LF text. It is the reference that the two LF layouts
    // are derived from and checked against, and it is what the helper returns.
    const ReportText crlf = compose(ReportLayout{});
    const ReportText lf = compose(ReportLayout{.lf = true});
    const ReportText file = compose(ReportLayout{.lf = true, .lastLineEnded = true});
    const std::string converted = WithLfLineEnds(crlf.text);
    EXPECT_EQ(lf.text, converted);
    // A file's text must end with a line end. If the converted text already ends in LF it is kept
    // as is, otherwise one LF is appended. For example, "a\r\nb" must come out as "a\nb\n", and
    // "a\r\n" must come out as "a\n".
    EXPECT_EQ(file.text, converted.ends_with('\n') ? converted : converted + '\n');
    // Only the window's status and the plain LF layout's status are compared; the file layout is
    // checked on its text alone.
    EXPECT_EQ(lf.status, crlf.status);
    return crlf;
}

// R^4 reports take the edge list and the last edge index from the extraction, and every layout is
// checked on the way.
ReportText Composed(const ConeResult03& r, const PairArray& edgesListI, int lastEdge) {
    return InEveryLayout([&](ReportLayout l) { return ComposeReport(r, edgesListI, lastEdge, l); });
}

// R^3 reports are composed from the result alone, with no edge list.
ReportText Composed(const ConeResult02& r) {
    return InEveryLayout([&](ReportLayout l) { return ComposeReport(r, l); });
}

// What the window does after a computation: extract the polytope of a pointed
// cone spanning R^4, then compose the report.
ReportText Report03(ConeResult03 r) {
    // When the result is not a pointed full-dimensional cone, p keeps its default-constructed edge
    // data, and that data goes to the report unchanged.
    PolytopeData p;
    if (r.PointedFullDimensional()) {
        // A fixed seed makes the extraction draw the same numbers on every run, so the composed
        // text can be compared character for character with the stored files.
        std::mt19937 rng(1);
        ExtractPolytope(r, p, rng);
    }
    return Composed(r, p.edgesListI, p.lastEdge);
}

// Every LF must follow a CR, and every CR must precede an LF. For example, "a\r\nb" passes, "a\nb"
// stops at index 1 as a bare LF, and a trailing "\r" stops as a bare CR. An ASSERT inside a void
// helper returns only from the helper.
void ExpectCrLfOnly(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << "bare LF at " << i;
        }
        if (text[i] == '\r') {
            ASSERT_TRUE(i + 1 < text.size() && text[i + 1] == '\n') << "bare CR at " << i;
        }
    }
}

// The comparison works on the LF conversion, after the CR LF check has passed on the raw text, so
// the stored files stay plain LF text.
void ExpectSameAsFile(const std::string& text, const std::string& name) {
    SCOPED_TRACE(name);
    ExpectCrLfOnly(text);
    const std::string path = kDataDir + name;
    const std::string lf = WithLfLineEnds(text);
    // Only the exact value "1" switches to rewriting. With any other value, or none, the helper
    // compares. A rewrite returns without comparing, so that run cannot fail on the text.
    if (const char* w = std::getenv("POLYCONE_WRITE_EXPECTED"); w && std::string(w) == "1") {
        // Binary mode keeps the LFs as LFs on platforms whose text mode translates line ends.
        std::ofstream(path, std::ios::binary) << lf;
        return;
    }
    // Also binary, so a stored LF file reads back byte for byte. The whole file is then pulled
    // through rdbuf into one string.
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << "missing " << path;
    std::stringstream want;
    want << in.rdbuf();
    EXPECT_EQ(lf, want.str());
}

// The points (i, i², 0) for i = 0 to 19 lie on a parabola in the plane z = 0. The apex (10, 100,
// 50) lies off that plane. Points lifts every point to (1, x, y, z).
IntRows Pyramid20() {
    // Twenty points of a parabola are the vertices of their convex hull: the
    // base facet has 20 rays.
    IntRows pts;
    for (long i = 0; i < 20; ++i)
        pts.push_back({i, i * i, 0});
    pts.push_back({10, 100, 50});
    return Points(pts);
}

// The R^4 header begins "Double" and ends with CR LF; the R^3 header begins "DOUBLE" and has no
// final line end. Worked numbers for N = 4: (d, pDim) = (3, 3) gives linearity 0 and span 4; (0,
// 0) gives linearity 3 and span 4; (-1, -1) gives linearity 4 and span 4.
template <int N> std::string Header(int d, int pDim) {
    return std::string(N == 4 ? "Double" : "DOUBLE") +
           " DESCRIPTION OF THE POLYHEDRAL CONE DEFINED BY THE USER INPUT\r\n"
           "  Dimension of the linearity space: " +
           std::to_string(N - 1 - d) +
           "\r\n  Dimension of the linear span of the polyhedral cone: " +
           std::to_string(N - 1 - d + pDim + 1) + (N == 4 ? "\r\n" : "");
}

// Header and statement: the report up to the heading of list 1.
std::string Opening(const std::string& text) {
    // If the heading is missing, find returns npos and substr keeps the whole text, so the
    // comparison then fails on the full report.
    return text.substr(0, text.find("1. ARRAY OF FACETS:"));
}

// forms are the rows run in Hyperplanes mode. d and pDim are the dimensions the engine must return
// for them. statement is the exact text expected between the header and the blank lines that close
// the opening.
struct StatementCase {
    const char* what;
    IntRows forms;
    int d, pDim;
    std::string statement;
};

// These statement pieces are shared by several cases and by both spaces. Each starts with CR LF
// because it follows the header directly. kHalfSpace ends on the lead-in to the vectors, which
// each case completes with its own layout.
const std::string kNoRaysFaces =
    "\r\n  The polyhedral cone has no extreme rays. The extremal faces\r\n"
    "of minimal dimension are obtained adding to the rays the linearity space";
const std::string kPointed =
    "\r\n  The polyhedral cone is pointed and lies in the subspace generated\r\n"
    "by its extreme rays, that are listed below.";
const std::string kHalfSpace =
    "\r\n  The polyhedral cone is a half space determined by the inequation written below.\r\n"
    "Equivalently is the ray given below with the addition of the linearity space"
    "\r\n  The linearity space is generated by the vectors ";

} // namespace

TEST(Report, WholeReportsOfSmallPolytopes) {
    const IntRows cubeForms = {{0, 1, 0, 0},  {1, -1, 0, 0}, {0, 0, 1, 0},
                               {1, 0, -1, 0}, {0, 0, 0, 1},  {1, 0, 0, -1}};
    struct Case {
        const char* file;
        IntRows rows;
        InputType mode;
    } cases[] = {
        {"cube.txt", cubeForms, InputType::Hyperplanes},
        {"tetrahedron.txt", Points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}),
         InputType::Parametric},
        {"prism.txt", Points({{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, 3}, {2, 0, 3}, {0, 2, 3}}),
         InputType::Parametric},
        {"pyramid20.txt", Pyramid20(), InputType::Parametric},
    };
    // Each case is computed from integer rows, goes through the window's extract-and-compose step,
    // and must match its stored file.
    for (const auto& c : cases) {
        const ReportText r = Report03(Compute<4>(c.rows, c.mode));
        // An empty status means the report raised no message for these polytopes.
        EXPECT_EQ(r.status, "");
        ExpectSameAsFile(r.text, c.file);
    }
    // A cone of R^3: three facets on the first line of list 1, no list 7.
    const ReportText r3 = Composed(
        Compute<3>({{1, 0, 0}, {1, 1, 0}, {1, 0, 1}, {1, 1, 1}, {1, 2, 1}, {1, 0, 2}, {1, 3, 3}},
                   InputType::Parametric));
    ExpectSameAsFile(r3.text, "cone_r3.txt");
}

TEST(Report, StatementOfEveryDimensionInR4) {
    auto forms = [](std::initializer_list<std::vector<long>> rows) { return IntRows(rows); };
    // The cases run through every (d, pDim) pair with d from -1 to 3. In these cases pDim -1 goes
    // with an empty-cone or empty-polyhedron statement, and only the orthant (3, 3) adds no
    // statement.
    const StatementCase cases[] = {
        {"zero constraint", forms({{0, 0, 0, 0}}), -1, -1, "\r\n  The polyhedral cone is empty"},
        {"hyperplane", forms({{1, 0, 0, 0}, {-1, 0, 0, 0}}), 0, -1,
         "\r\n  The polyhedral cone is empty"},
        {"half space", forms({{1, 1, 0, 0}}), 0, 0,
         kHalfSpace + "\r\n  {-1, 1, 0, 0} \r\n  {0, 0, 1, 0} \r\n  {0, 0, 0, 1} "},
        {"plane", forms({{1, 0, 0, 0}, {-1, 0, 0, 0}, {0, 1, 0, 0}, {0, -1, 0, 0}}), 1, -1,
         "\r\n  The polyhedral cone is empty"},
        {"half of a 3-space", forms({{1, 0, 0, 0}, {0, 1, 0, 0}, {0, -1, 0, 0}}), 1, 0,
         "\r\n  The linearity space is generated by the vectors \r\n  {0, 0, 1, 0} \r\n  {0, 0, 0, "
         "1} " +
             kNoRaysFaces},
        {"wedge", forms({{1, 0, 0, 0}, {0, 1, 0, 0}}), 1, 1,
         "\r\n  The linearity space is generated by the vectors \r\n  {0, 0, 1, 0} \r\n  {0, 0, 0, "
         "1} " +
             kNoRaysFaces},
        {"line",
         forms({{1, 0, 0, 0},
                {-1, 0, 0, 0},
                {0, 1, 0, 0},
                {0, -1, 0, 0},
                {0, 0, 1, 0},
                {0, 0, -1, 0}}),
         2, -1, "\r\n  The polyhedron is empty"},
        {"half-plane",
         forms({{1, 0, 0, 0}, {0, 1, 0, 0}, {0, -1, 0, 0}, {0, 0, 1, 0}, {0, 0, -1, 0}}), 2, 0,
         "\r\n  The linearity space is generated by the vectors \r\n{0, 0, 0, 1}"
         "\r\n  The polyhedral cone has no extreme rays. The extremal face\r\n"
         "of minimal dimension is obtained adding to the  unique ray the linearity space"},
        {"quadrant times a line", forms({{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, -1, 0}}),
         2, 1,
         "\r\n  The linearity space is generated by the vector \r\n    {0, 0, 0, 1}" +
             kNoRaysFaces},
        {"octant times a line", forms({{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}), 2, 2,
         "\r\n  The linearity space is generated by the vector \r\n    {0, 0, 0, 1}" +
             kNoRaysFaces},
        {"origin",
         forms({{1, 0, 0, 0},
                {-1, 0, 0, 0},
                {0, 1, 0, 0},
                {0, -1, 0, 0},
                {0, 0, 1, 0},
                {0, 0, -1, 0},
                {0, 0, 0, 1},
                {0, 0, 0, -1}}),
         3, -1, "\r\n  The polyhedron is empty"},
        {"one ray",
         forms({{1, 0, 0, 0},
                {0, 1, 0, 0},
                {0, -1, 0, 0},
                {0, 0, 1, 0},
                {0, 0, -1, 0},
                {0, 0, 0, 1},
                {0, 0, 0, -1}}),
         3, 0, "\r\n  The polyhedral cone consists in only one ray, given below."},
        {"pointed 2-dimensional",
         forms({{1, 0, 0, 0},
                {0, 1, 0, 0},
                {0, 0, 1, 0},
                {0, 0, -1, 0},
                {0, 0, 0, 1},
                {0, 0, 0, -1}}),
         3, 1, kPointed},
        {"pointed 3-dimensional",
         forms({{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}, {0, 0, 0, -1}}), 3, 2,
         kPointed},
        {"orthant", forms({{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}), 3, 3, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ConeResult03 r = Compute<4>(c.forms, InputType::Hyperplanes);
        // The dimensions are asserted first, so a differing engine result stops the case before
        // its text is blamed on the report.
        ASSERT_EQ(r.d, c.d);
        ASSERT_EQ(r.pDim, c.pDim);
        const std::string text = Report03(r).text;
        // In R^4 the statement is followed by three CR LF pairs before list 1.
        EXPECT_EQ(Opening(text), Header<4>(c.d, c.pDim) + c.statement + "\r\n\r\n\r\n");
    }
    // Combinations no engine delivers add no statement.
    ConeResult03 odd;
    // This result is default-constructed apart from the dimensions. Report03 extracts only pointed
    // full-dimensional results, so here it only composes.
    odd.d = 1;
    odd.pDim = 2;
    EXPECT_EQ(Opening(Report03(odd).text), Header<4>(1, 2) + "\r\n\r\n\r\n");
}

TEST(Report, StatementOfEveryDimensionInR3) {
    auto forms = [](std::initializer_list<std::vector<long>> rows) { return IntRows(rows); };
    const StatementCase cases[] = {
        {"zero constraint", forms({{0, 0, 0}}), -1, -1, "\r\n  The polyhedral cone is empty"},
        {"plane", forms({{1, 0, 0}, {-1, 0, 0}}), 0, -1, "\r\n  The polyhedral cone is empty"},
        {"half space", forms({{1, 1, 0}}), 0, 0, kHalfSpace + "    {-1, 1, 0}    {0, 0, 1}"},
        {"line", forms({{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}}), 1, -1,
         "\r\n  The polyhedron is empty"},
        {"half-plane", forms({{1, 0, 0}, {0, 1, 0}, {0, -1, 0}}), 1, 0,
         "\r\n  The linearity space is generated by the vectors     {0, 0, 1}"
         "\r\n  The polyhedral cone has no extreme rays. The extremal face\r\n"
         "of minimal dimension is obtained adding to the ray goven below the linearity space"},
        {"quadrant times a line", forms({{1, 0, 0}, {0, 1, 0}}), 1, 1,
         "\r\n  The linearity space is generated by the vector \r\n    {0, 0, 1}\r\n"
         "\r\n  The polyhedral cone has no extreme rays. The extremal faces\r\n"
         "of minimal dimension are obtained adding to the rays given below the linearity space"},
        {"origin", forms({{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}}), 2,
         -1, "\r\n  The polyhedron is empty"},
        {"one ray", forms({{1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}}), 2, 0,
         "\r\n  The polyhedral cone consists of only one ray, given below.\r\n"},
        {"pointed 2-dimensional", forms({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, -1}}), 2, 1,
         kPointed + "\r\n"},
        {"octant", forms({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}), 2, 2, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ConeResult02 r = Compute<3>(c.forms, InputType::Hyperplanes);
        ASSERT_EQ(r.d, c.d);
        ASSERT_EQ(r.pDim, c.pDim);
        // In R^3 the header has no final CR LF, and the opening closes with two pairs instead of
        // three.
        EXPECT_EQ(Opening(Composed(r).text), Header<3>(c.d, c.pDim) + c.statement + "\r\n\r\n");
    }
}

namespace {

// The vectors a statement lists, in order.
std::vector<std::vector<long long>> ListedVectors(const std::string& text) {
    // The pattern matches a brace holding one or more integers separated by ", "; group 1 is the
    // inside. For example, "{0, 0, 1, 0}" gives [0, 0, 1, 0]. A lone "{" or "{v}" is not matched.
    static const std::regex vector(R"(\{(-?\d+(, -?\d+)*)\})");
    std::vector<std::vector<long long>> out;
    for (std::sregex_iterator it(text.begin(), text.end(), vector), end; it != end; ++it) {
        std::vector<long long> v;
        std::istringstream in((*it)[1].str());
        // The text is split at commas; std::stoll skips the leading space of each part, so " 0"
        // parses as 0.
        for (std::string part; std::getline(in, part, ',');)
            v.push_back(std::stoll(part));
        out.push_back(v);
    }
    return out;
}

// The statement with every vector replaced by the same placeholder.
std::string WithoutVectors(const std::string& text) {
    // This is the same pattern without the capture. Replacing every vector by "{v}" leaves only
    // the wording and layout to compare.
    static const std::regex vector(R"(\{-?\d+(, -?\d+)*\})");
    return std::regex_replace(text, vector, "{v}");
}

// Rank of small integer rows, by fraction-free elimination.
int Rank(std::vector<std::vector<long long>> rows) {
    // Each pivot step replaces a row r by a·r − b·pivot, which zeroes column col without
    // fractions. For example, rows {2, 4} and {1, 3} give row 1 = 2·{1, 3} − 1·{2, 4} = {0, 2}, so
    // the rank is 2. Rows {1, 2} and {2, 4} give {0, 0}, so the rank is 1.
    int rank = 0;
    // With no rows the width is 0, and the rank is 0.
    const std::size_t n = rows.empty() ? 0 : rows[0].size();
    for (std::size_t col = 0; col < n && rank < static_cast<int>(rows.size()); ++col) {
        std::size_t pivot = rank;
        while (pivot < rows.size() && rows[pivot][col] == 0)
            ++pivot;
        // A column with no nonzero entry at or below the current rank adds nothing and is skipped.
        if (pivot == rows.size()) continue;
        std::swap(rows[rank], rows[pivot]);
        for (std::size_t r = 0; r < rows.size(); ++r) {
            // Rows above the pivot are reduced too; rows already zero in this column are left
            // alone.
            if (r == static_cast<std::size_t>(rank) || rows[r][col] == 0) continue;
            const long long a = rows[rank][col], b = rows[r][col];
            for (std::size_t k = 0; k < n; ++k)
                rows[r][k] = a * rows[r][k] - b * rows[rank][k];
        }
        ++rank;
    }
    return rank;
}

// rays are generators given in Parametric mode. d and pDim are what the Hyperplanes mode must
// return on that cone's facets and span equations.
struct RaysCase {
    const char* what;
    IntRows rays;
    int d, pDim; // of the Hyperplanes mode on the cone's facets
};

// In R^4 the opening goes through Report03, which may extract; in R^3 it is only composed.
std::string OpeningOf(const ConeResult03& r) {
    return Opening(Report03(r).text);
}
std::string OpeningOf(const ConeResult02& r) {
    return Opening(Composed(r).text);
}

// The statement of a cone given by rays reads as that of the Hyperplanes mode
// run on the cone's own facets and the equations of its span: the same text,
// and as many vectors, primitive, spanning the same linearity space.
template <int N> void ExpectStatementOfTheUsersCone(const RaysCase& c) {
    SCOPED_TRACE(c.what);
    // The cone is computed from the user's rays; its facets and span then define the comparison
    // cone.
    const ConeResult<N> fromRays = Compute<N>(c.rays, InputType::Parametric);
    IntRows forms;
    // Each BigInt component is turned into a long, with the sign applied, to make an integer input
    // row.
    auto row = [](const VectBIN<N>& v, long sign) {
        std::vector<long> r;
        for (const BigInt& x : v)
            r.push_back(sign * x.ToLong());
        return r;
    };
    // Every facet's components become one inequality row of the comparison input.
    for (int f = 0; f <= fromRays.ineqs.last; ++f)
        forms.push_back(row(fromRays.ineqs.ee[f].comps, 1));
    // The engine's linearity space of the dual: the equations of the span.
    for (int i = 0; i < N; ++i)
        if (!fromRays.actCrd[i]) {
            // Each such coBasis row enters with both signs, so that the pair of inequalities holds
            // it as an equation.
            forms.push_back(row(fromRays.coBasis[i], 1));
            forms.push_back(row(fromRays.coBasis[i], -1));
        }
    // With neither facets nor equations the cone is the whole space. A single zero row stands for
    // it, as in the "zero constraint" cases of the dimension tests.
    if (forms.empty()) forms.push_back(std::vector<long>(N, 0)); // the whole space
    const ConeResult<N> fromForms = Compute<N>(forms, InputType::Hyperplanes);
    // The dimensions are asserted before any text comparison, so a mismatch is reported as such.
    ASSERT_EQ(fromForms.d, c.d);
    ASSERT_EQ(fromForms.pDim, c.pDim);

    const std::string rays = OpeningOf(fromRays), facets = OpeningOf(fromForms);
    // With vectors masked, the two statements must agree word for word, line ends included.
    EXPECT_EQ(WithoutVectors(rays), WithoutVectors(facets));
    const auto listed = ListedVectors(rays), expected = ListedVectors(facets);
    ASSERT_EQ(listed.size(), expected.size()) << rays;
    for (const auto& v : listed) {
        // std::gcd works on absolute values, so {-1, 1, 0, 0} gives 1. An all-zero vector gives 0
        // and fails.
        long long g = 0;
        for (long long x : v)
            g = std::gcd(g, x);
        EXPECT_EQ(g, 1) << rays;
    }
    auto both = listed;
    both.insert(both.end(), expected.begin(), expected.end());
    // The listed vectors must be independent. Together with the expected ones they must have rank
    // equal to the expected count, so each expected vector lies in the span of the listed ones,
    // which are just as many.
    EXPECT_EQ(Rank(listed), static_cast<int>(listed.size())) << rays;
    EXPECT_EQ(Rank(both), static_cast<int>(expected.size())) << rays << facets;
}

} // namespace

TEST(Report, StatementOfConesGivenByRaysInR4) {
    // Both signs of a vector put its line into the linearity space. The names and dimensions
    // mirror the R^4 cases of the Hyperplanes statement test.
    const RaysCase cases[] = {
        {"whole space",
         {{1, 0, 0, 0},
          {-1, 0, 0, 0},
          {0, 1, 0, 0},
          {0, -1, 0, 0},
          {0, 0, 1, 0},
          {0, 0, -1, 0},
          {0, 0, 0, 1},
          {0, 0, 0, -1}},
         -1,
         -1},
        {"hyperplane",
         {{0, 1, 1, 0}, {0, -1, -1, 0}, {0, 0, 2, 0}, {0, 0, -1, 0}, {0, 0, 1, 3}, {0, 0, -1, -3}},
         0,
         -1},
        {"half space",
         {{1, 2, 0, 0},
          {0, 1, 0, 0},
          {0, -1, 0, 0},
          {0, 0, 1, 0},
          {0, 0, -1, 0},
          {0, 0, 0, 1},
          {0, 0, 0, -1}},
         0,
         0},
        {"plane", {{0, 0, 2, 2}, {0, 0, -1, -1}, {3, 0, 0, 0}, {-3, 0, 0, 0}}, 1, -1},
        {"half of a 3-space",
         {{1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, -1, 0}, {0, 1, 0, 1}, {0, -1, 0, -1}},
         1,
         0},
        {"wedge",
         {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 1}, {0, 0, -1, -1}, {0, 0, 0, 2}, {0, 0, 0, -2}},
         1,
         1},
        {"line", {{1, -2, 0, 3}, {-1, 2, 0, -3}}, 2, -1},
        {"half-plane", {{1, 0, 0, 0}, {0, 2, 0, -2}, {0, -1, 0, 1}}, 2, 0},
        {"quadrant times a line", {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, -1}, {0, 0, -1, 1}}, 2, 1},
        {"octant times a line",
         {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}, {0, 0, 0, -1}},
         2,
         2},
        {"origin", {{0, 0, 0, 0}}, 3, -1},
        {"one ray", {{2, 4, 0, 6}}, 3, 0},
        {"pointed 2-dimensional", {{1, 0, 0, 0}, {1, 1, 0, 0}}, 3, 1},
        {"pointed 3-dimensional", {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}, 3, 2},
        {"orthant", {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}, 3, 3},
    };
    for (const auto& c : cases)
        ExpectStatementOfTheUsersCone<4>(c);
}

TEST(Report, StatementOfConesGivenByRaysInR3) {
    // These are the R^3 counterparts of the cases above, where the Hyperplanes mode reaches d up
    // to 2.
    const RaysCase cases[] = {
        {"whole space",
         {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}},
         -1,
         -1},
        {"plane", {{1, 1, 0}, {-1, -1, 0}, {0, 0, 1}, {0, 0, -1}}, 0, -1},
        {"half space", {{1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}}, 0, 0},
        {"line", {{2, -4, 6}, {-1, 2, -3}}, 1, -1},
        {"half-plane", {{1, 0, 0}, {0, 1, 1}, {0, -1, -1}}, 1, 0},
        // A wedge holding the line of (0, 0, 1), as a user first tries it.
        {"wedge", {{1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 3, 0}, {0, 0, 1}, {0, 0, -1}}, 1, 1},
        {"origin", {{0, 0, 0}}, 2, -1},
        {"one ray", {{3, 0, 6}}, 2, 0},
        {"pointed 2-dimensional", {{1, 0, 0}, {0, 1, 0}}, 2, 1},
        {"octant", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 2, 2},
    };
    for (const auto& c : cases)
        ExpectStatementOfTheUsersCone<3>(c);
}

TEST(Report, EmptyListsAndEmptyIncidences) {
    // (Extraction refuses such a result; the report alone must still cope.)
    ConeResult03 none;
    // A result with full dimensions and no rays or facets is composed directly, with an empty edge
    // list and last edge -1, so no extraction runs.
    none.d = 3;
    none.pDim = 3;
    EXPECT_EQ(
        Composed(none, PairArray{}, -1).text,
        Header<4>(3, 3) +
            "\r\n\r\n"
            "\r\n1. ARRAY OF FACETS:\r\n  There are no facets"
            "\r\n\r\n2. NUMBERED LIST OF FACETS:\r\n\r\n  There are no facets\r\n"
            "\r\n3. ARRAY OF RAYS\r\n\r\n  There are no rays\r\n"
            "\r\n\r\n4. NUMBERED LIST OF RAYS\r\n\r\n  There are no rays\r\n"
            "\r\n\r\n5. IN EACH LINE i, THE RAYS CONTAINED IN THE FACET i, WHERE"
            "\r\nINDEX i REFERS TO LIST 2, AND THE INDEXES BETWEEN PARENTHESES REFER TO LIST 4"
            "\r\nBELOW THIS, THE SAME LIST NON-NUMBERED\r\n  There are no inequations\r\n"
            "\r\n\r\n  {"
            "\r\n\r\n6. IN EACH LINE i, THE FACETS CONTAINING THE RAY i, WHERE INDEX i"
            "\r\nREFERS TO LIST 4, AND THE INDEXES BETWEEN PARENTHESES REFER TO LIST 2"
            "\r\nBELOW THIS, THE SAME LIST NON-NUMBERED\r\n  There are no inequations\r\n"
            "\r\n\r\n7. ARRAY OF EDGES  (number of edges: 0), WHERE EACH EDGE"
            "\r\nIS DESCRIBED BY THE TWO INCIDENT FACETS, AS NUMBERED IN LIST 2 \r\n  ");

    // The R^3 layout of the same empty lists differs: list 1 has no "no facets" line, and only
    // list 4 states that there are no rays.
    ConeResult02 none3;
    none3.d = 2;
    none3.pDim = 2;
    EXPECT_EQ(
        Composed(none3).text,
        Header<3>(2, 2) +
            "\r\n\r\n1. ARRAY OF FACETS:"
            "\r\n\r\n2. NUMBERED LIST OF FACETS:\r\n"
            "3. ARRAY OF RAYS\r\n"
            "\r\n\r\n4. NUMBERED LIST OF RAYS\r\nThere are no rays"
            "\r\n\r\n5. IN EACH LINE i, THE RAYS CONTAINED IN THE FACET i, WHERE"
            "\r\nINDEX i REFERS TO LIST 2, AND THE INDEXES BETWEEN PARENTHESES\r\nREFER TO LIST 4"
            "\r\nBELOW THIS, THE SAME LIST NON-NUMBERED"
            "\r\n\r\n6. IN EACH LINE i, THE FACETS CONTAINING THE RAY i, WHERE INDEX i"
            "\r\nREFERS TO LIST 4, AND THE INDEXES BETWEEN PARENTHESES\r\nREFER TO LIST 2"
            "\r\nBELOW THIS, THE SAME LIST NON-NUMBERED");

    // Facets without rays: the list of rays of the facets closes an empty list
    // once any number has been written, the array passes over them and is
    // left open when the last facet has none.
    ConeResult03 gaps = HandBuilt(2, {{}, {0, 1}, {}});
    gaps.d = 3;
    // pDim is lowered from the 3 that HandBuilt sets.
    gaps.pDim = 2;
    const std::string text = Report03(gaps).text;
    const std::string five =
        text.substr(text.find("5. IN EACH"), text.find("6. IN EACH") - text.find("5. IN EACH"));
    // 12 is the length of "NON-NUMBERED". The expected text pins the numbered lines of list 5 and
    // then its bracketed array, as the comment above describes.
    EXPECT_EQ(five.substr(five.find("NON-NUMBERED") + 12),
              "\r\n  1. \r\n  2. (1, 2)\r\n  3. )\r\n\r\n  {{1, 2}, \r\n\r\n");
    // Both rays lie only in the second facet, so each line of list 6 and each set of its array
    // hold 2.
    EXPECT_EQ(text.substr(text.find("6. IN EACH"))
                  .substr(text.substr(text.find("6. IN EACH")).find("NON-NUMBERED") + 12),
              "\r\n  1. (2)\r\n  2. (2)\r\n\r\n  {{2}, {2}}");
}

TEST(Report, EnergiesOfDirichletResults) {
    const IntRows cube = {{0, 1, 0, 0},  {1, -1, 0, 0}, {0, 0, 1, 0},
                          {1, 0, -1, 0}, {0, 0, 0, 1},  {1, 0, 0, -1}};
    ConeResult03 r = Compute<4>(cube, InputType::Hyperplanes);
    // The mode is switched after computing, so the same cube rays serve both energy cases.
    r.iType = InputType::Dirichlet;
    struct Case {
        long q00;
        std::string status;
        int positive;
    } cases[] = {{-1, "4 rays have positive energy", 4},
                 {-3, "All rays have non-positive energy", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.q00);
        Matrix0303BI q;
        for (int i = 0; i < 4; ++i)
            q[i][i] = i == 0 ? c.q00 : 1;
        // q is diagonal: (q00, 1, 1, 1).
        r.energies = RayEnergies<4>(r.rays, q);
        const ReportText rep = Report03(r);
        EXPECT_EQ(rep.status, c.status);
        const std::string four =
            rep.text.substr(rep.text.find("4. NUMBERED"),
                            rep.text.find("\r\n\r\n5. IN") - rep.text.find("4. NUMBERED"));
        std::string want =
            "4. NUMBERED LIST OF RAYS AND THEIR ENERGY. Number of positive energies: " +
            std::to_string(c.positive) + "\r\n";
        for (int k = 0; k <= r.rays.last; ++k) {
            const auto& v = r.rays.ee[k].comps;
            // This sum assumes the first component is 1 and the others are 0 or 1, so each energy
            // is q00 plus the number of ones. With q00 = -1, the three rays with two ones and the
            // one with three ones are positive: 4. With q00 = -3, the largest energy is 0.
            const long e =
                c.q00 + v[1].ToLong() + v[2].ToLong() + v[3].ToLong(); // components are 0 or 1
            want += "  " + std::to_string(k + 1) + ". {" + v[0].ToString() + ", " +
                    v[1].ToString() + ", " + v[2].ToString() + ", " + v[3].ToString() +
                    "}.   E  = " + std::to_string(e) + "\r\n";
        }
        EXPECT_EQ(four, want);
    }
    r.energies.clear();
    // A Dirichlet result that spans R^4 but has no energies is refused with invalid_argument.
    EXPECT_THROW(Report03(r), std::invalid_argument);

    // Below full dimension the plain list is written and no energy is needed.
    ConeResult03 flat = Compute<4>({{1, 0, 0, 0}, {0, 1, 0, 0}}, InputType::Hyperplanes);
    flat.iType = InputType::Dirichlet;
    // These two forms leave the cone below full dimension, so no energies are needed for the
    // status to be empty.
    EXPECT_EQ(Report03(flat).status, "");

    // R^3 lists energies from pDim 2 on.
    ConeResult02 cone3 = Compute<3>({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, InputType::Hyperplanes);
    cone3.iType = InputType::Dirichlet;
    Matrix0202BI q3;
    // Only the first diagonal entry of q3 is set here.
    q3[0][0] = 1;
    cone3.energies = RayEnergies<3>(cone3.rays, q3);
    const ReportText rep3 = Composed(cone3);
    EXPECT_EQ(rep3.status, "1 rays have positive energy");
    EXPECT_NE(rep3.text.find(
                  "4. NUMBERED LIST OF RAYS AND THEIR ENERGY. Number of positive energies: 1\r\n"),
              std::string::npos);
}

TEST(Report, LineEndsForEditors) {
    // Only CR LF pairs become LF; a lone CR, here at the end, stays.
    EXPECT_EQ(WithLfLineEnds("a\r\nb\r\n\r\nc\r"), "a\nb\n\nc\r");
    EXPECT_STREQ(kFailedReportText, "THE POLYHEDRAL CONE IS {0}");
}

namespace {

// These are the same six forms as the cube case of the whole-report test: for k = 1 to 3, the
// pairs in x_k and x0 − x_k.
const IntRows kCubeForms = {{0, 1, 0, 0},  {1, -1, 0, 0}, {0, 0, 1, 0},
                            {1, 0, -1, 0}, {0, 0, 0, 1},  {1, 0, 0, -1}};

} // namespace

// The step orders the facets' rays before it composes the report: the lists
// of the polytopes come out as the reviewed files hold them, and only what the
// caller asks for is computed.
TEST(AfterComputing, ReportsAndEditorTextOfEveryFrontEnd) {
    struct Case {
        const char* file;
        IntRows rows;
        InputType mode;
    } cases[] = {{"cube.txt", kCubeForms, InputType::Hyperplanes},
                 {"pyramid20.txt", Pyramid20(), InputType::Parametric}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // The computed result is kept aside, because each variant of the step runs on its own copy
        // and the step may reorder the copy it gets.
        const ConeResult03 computed = Compute<4>(c.rows, c.mode);
        ConeResult03 r = computed;
        PolytopeData poly;
        std::mt19937 rng(1);
        // Default options compute everything the window needs; extraction draws from the seeded
        // generator passed by pointer.
        const AfterComputingOutput out = AfterComputing<4>(r, poly, {}, &rng);
        EXPECT_TRUE(out.extracted);
        // With drawing on and edges needed, a successful step reports no failure.
        EXPECT_EQ(out.FirstFailure(true, true), nullptr);
        EXPECT_GT(poly.lastEdge, 0);
        ExpectSameAsFile(out.report.text, c.file);
        // The editor text must equal what EditorText gives on the same result after the step.
        EXPECT_EQ(out.editorText, EditorText<4>(r, c.mode));

        // As polycone-cli asks for the report: the same exact lists and
        // report, nothing to draw, and the incidence sets gone before the
        // report is composed.
        ConeResult03 exact = computed;
        PolytopeData edgesOnly;
        const AfterComputingOutput lists = AfterComputing<4>(
            exact, edgesOnly, {.drawing = false, .editor = false, .keepIncidenceSets = false});
        EXPECT_TRUE(lists.extracted && lists.extraction.facetsOfEdges);
        // No drawing was asked for, so only the edges' failure applies.
        EXPECT_EQ(lists.FirstFailure(false, true), nullptr);
        EXPECT_EQ(lists.report.text, out.report.text);
        EXPECT_EQ(edgesOnly.lastEdge, poly.lastEdge);
        EXPECT_EQ(edgesOnly.edgesListR, poly.edgesListR);
        EXPECT_EQ(edgesOnly.edgesListI, poly.edgesListI);
        EXPECT_TRUE(edgesOnly.vData.vv.empty() && edgesOnly.fData.ff.empty());
        EXPECT_EQ(edgesOnly.trData.last, -1);
        // With keepIncidenceSets off, every incidence set of facets and rays is emptied, yet the
        // report above stayed identical.
        for (const auto* list : {&exact.ineqs, &exact.rays})
            for (const auto& e : list->ee)
                EXPECT_EQ(e.Z.Stored(), 0);

        // Neither report nor polytope: the facets' rays stay as computed.
        ConeResult03 untouched = computed;
        PolytopeData none;
        const AfterComputingOutput bare = AfterComputing<4>(
            untouched, none, {.polytope = false, .report = false, .editor = false});
        EXPECT_FALSE(bare.extracted);
        EXPECT_EQ(none.lastEdge, -1);
        EXPECT_TRUE(bare.report.text.empty() && bare.editorText.empty());
        // The facets' ray lists stay in their computed order, so the ordering happens only for a
        // report or a polytope.
        for (int f = 0; f <= computed.ineqs.last; ++f)
            EXPECT_EQ(untouched.ineqs.ee[f].ker, computed.ineqs.ee[f].ker);
    }

    ConeResult02 r3 =
        Compute<3>({{1, 0, 0}, {1, 1, 0}, {1, 0, 1}, {1, 1, 1}, {1, 2, 1}, {1, 0, 2}, {1, 3, 3}},
                   InputType::Parametric);
    PolytopeData poly;
    // An R^3 result is never extracted, so poly keeps last edge -1.
    const AfterComputingOutput out3 = AfterComputing<3>(r3, poly, {});
    EXPECT_FALSE(out3.extracted);
    EXPECT_EQ(poly.lastEdge, -1);
    // The step's R^3 report must match the same file that the direct composition matches in the
    // whole-report test.
    ExpectSameAsFile(out3.report.text, "cone_r3.txt");
}

// The report lists the energies of a Dirichlet result where it spans.
TEST(AfterComputing, EnergiesOnlyWhereTheReportListsThem) {
    // With q = diag(-1, 1, 1, 1), the cube's rays give 4 positive energies, as traced in the
    // Dirichlet report test.
    Matrix0303BI q;
    for (int i = 0; i < 4; ++i)
        q[i][i] = i == 0 ? -1 : 1;
    struct Case {
        const char* what;
        IntRows rows;
        std::string status;
    } cases[] = {{"spanning R^4", kCubeForms, "4 rays have positive energy"},
                 {"below full dimension", {{1, 0, 0, 0}, {0, 1, 0, 0}}, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ConeResult03 r = Compute<4>(c.rows, InputType::Hyperplanes);
        r.iType = InputType::Dirichlet;
        r.energies = RayEnergies<4>(r.rays, q);
        PolytopeData poly;
        // Below full dimension the step leaves the status empty, even though energies were
        // supplied.
        EXPECT_EQ(AfterComputing<4>(r, poly, {}).report.status, c.status);
    }
}

// The table pins these rules: nothing extracted gives no failure; otherwise drawing without a
// placed polytope gives the cut-form failure, whatever the edges; otherwise needed edges that were
// not enumerated give the edge failure; otherwise there is no failure.
TEST(AfterComputing, FirstFailureOfTheExtraction) {
    struct Case {
        bool extracted, placed, facetsOfEdges, drawing, edgesNeeded;
        const char* failure;
    } cases[] = {
        {false, false, false, true, true, nullptr},
        {true, true, true, true, true, nullptr},
        {true, false, false, true, true, kBadChoiceOfCutForm},
        {true, false, true, true, false, kBadChoiceOfCutForm},
        {true, false, false, false, true, kFailedEnumerationOfEdges},
        {true, false, true, false, true, nullptr},
        {true, true, false, true, true, kFailedEnumerationOfEdges},
        {true, true, false, true, false, nullptr},
    };
    for (const auto& c : cases) {
        AfterComputingOutput out;
        out.extracted = c.extracted;
        // The two extraction flags are set in order: placed, then facetsOfEdges.
        out.extraction = {c.placed, c.facetsOfEdges};
        // The texts, not their addresses: copies of a string literal need not
        // share one (clang's AddressSanitizer build keeps them apart).
        EXPECT_STREQ(out.FirstFailure(c.drawing, c.edgesNeeded), c.failure)
            << c.extracted << c.placed << c.facetsOfEdges << c.drawing << c.edgesNeeded;
    }
}
