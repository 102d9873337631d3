// polycone-cli against cddlib's scdd_gmp on the same cones: the examples and
// seeded random documents of both modes in R^4 and R^3, small entries so that
// repeated rows, multiples, zero rows, linearity spaces and proper subspaces
// are frequent.
//
// For an H input, our V-representation must equal scdd_gmp's, and our
// H-representation must equal what scdd_gmp makes of our V-representation
// (and the other way round for a V input). Two representations are equal when
// their linearity spaces are the same subspace and their other rows, projected
// orthogonally to that subspace and made primitive, are the same set.

#include "model/cdd_file.h"

#include "core/failure.h"
#include "core/reader.h"
#include "model/document_file.h"
#include "tests/cli/cdd_compare.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

using namespace pc;
using namespace pc::cddcompare;
namespace fs = std::filesystem;

namespace {

const fs::path kWork = TEST_WORK_DIR;

TCddMatrix Scdd(const std::string& text, bool isH, const std::string& stem) {
    return cddcompare::Scdd(SCDD_GMP, kWork, text, isH, stem);
}

// polycone-cli on `input`, checked against scdd_gmp on `asCdd`, the same cone
// as a cdd file (an H-representation when isH).
void Compare(const fs::path& input, const std::string& asCdd, bool isH, const std::string& stem) {
    SCOPED_TRACE(input.string());
    int status = 0;
    const std::string out =
        Run(std::string(POLYCONE_CLI) + " --format cdd " + Quoted(input) + " 2>&1", status);
    ASSERT_EQ(status, 0) << out;
    const std::size_t split = out.find("V-representation");
    ASSERT_NE(split, std::string::npos) << out;
    TCddMatrix oursH, oursV;
    ASSERT_NO_THROW(oursH = ParseCddText(out.substr(0, split), TCddRepresentation::H)) << out;
    ASSERT_NO_THROW(oursV = ParseCddText(out.substr(split), TCddRepresentation::V)) << out;
    ASSERT_EQ(oursH.representation, TCddRepresentation::H);
    ASSERT_EQ(oursV.representation, TCddRepresentation::V);

    const std::string hText = out.substr(0, split), vText = out.substr(split);
    if (isH) {
        ExpectSame(oursV, Scdd(asCdd, true, stem), "V of the input");
        if (!oursV.rows.empty()) ExpectSame(oursH, Scdd(vText, false, stem + "-v"), "H of our V");
    } else {
        ExpectSame(oursH, Scdd(asCdd, false, stem), "H of the input");
        ExpectSame(oursV, Scdd(hText, true, stem + "-h"), "V of our H");
    }
}

class CliAgainstCddlib : public ::testing::Test {
  protected:
    void SetUp() override {
        if (std::string(SCDD_GMP).empty() ||
            std::string(SCDD_GMP).find("NOTFOUND") != std::string::npos)
            GTEST_SKIP() << "scdd_gmp (Debian libcdd-tools) is not installed";
        fs::create_directories(kWork);
    }
};

// A document's vectors as a cdd file of a cone: first column 0.
std::string AsCdd(const std::vector<TIntRow>& rows, bool isH) {
    std::string s = isH ? "H-representation\n" : "V-representation\n";
    s += "begin\n " + std::to_string(rows.size()) + " " + std::to_string(rows[0].size() + 1) +
         " integer\n";
    for (auto& r : rows) {
        s += " 0";
        for (auto& x : r)
            s += " " + x.ToString();
        s += "\n";
    }
    return s + "end\n";
}

// The vectors of a Hyperplanes or Rays document, as the integer-list reader
// takes them from its constraints editor.
std::vector<TIntRow> DocumentVectors(const TDocument& doc) {
    std::vector<TIntRow> rows;
    int lastC = -1;
    if (doc.dim == 2) {
        VectArrayBIN<3> cc;
        ReadHyperplanes<3>(doc.constraints, cc, lastC);
        for (int i = 0; i <= lastC; ++i)
            rows.emplace_back(cc[i].begin(), cc[i].end());
    } else {
        VectArrayBIN<4> cc;
        ReadHyperplanes<4>(doc.constraints, cc, lastC);
        for (int i = 0; i <= lastC; ++i)
            rows.emplace_back(cc[i].begin(), cc[i].end());
    }
    return rows;
}

} // namespace

TEST_F(CliAgainstCddlib, Examples) {
    const fs::path ex = fs::path(POLYCONE_SOURCE_DIR) / "examples";
    int compared = 0;
    for (const auto& entry : fs::directory_iterator(ex)) {
        const fs::path p = entry.path();
        const std::string stem = "example-" + p.stem().string();
        if (p.extension() == ".ine" || p.extension() == ".ext") {
            Compare(p, ReadAll(p), p.extension() == ".ine", stem);
            ++compared;
            continue;
        }
        if (p.extension() != ".t!k") continue;
        TDocument doc;
        ASSERT_EQ(OpenDocumentFile(p.string(), doc).status, TOpenStatus::Loaded) << p;
        if (doc.iType == InputType::Dirichlet) continue;
        const bool isH = doc.iType == InputType::Hyperplanes;
        Compare(p, AsCdd(DocumentVectors(doc), isH), isH, stem);
        ++compared;
    }
    EXPECT_GE(compared, 10);
}

TEST_F(CliAgainstCddlib, RandomDocumentsOfBothModes) {
    std::mt19937 rng(20260412);
    std::uniform_int_distribution<int> entry(-2, 2), coin(0, 5);
    for (int dim : {3, 2}) {
        const int n = dim + 1;
        for (InputType mode : {InputType::Hyperplanes, InputType::Parametric}) {
            for (int t = 0; t < 12; ++t) {
                const bool isH = mode == InputType::Hyperplanes;
                const int count = std::uniform_int_distribution<int>(1, isH ? 6 : 9)(rng);
                std::vector<TIntRow> rows;
                for (int i = 0; i < count; ++i) {
                    TIntRow r(n);
                    for (auto& x : r)
                        x = entry(rng);
                    rows.push_back(r);
                    const int extra = coin(rng);
                    if (extra == 0) { // its opposite: a linearity direction
                        for (auto& x : r)
                            x = -x;
                        rows.push_back(r);
                    } else if (extra == 1) { // a positive multiple
                        for (auto& x : r)
                            x = x * BigInt(3);
                        rows.push_back(r);
                    }
                }
                TDocument doc;
                doc.iType = mode;
                doc.dim = dim;
                std::string text;
                for (auto& r : rows) {
                    text += "{";
                    for (int k = 0; k < n; ++k)
                        text += (k ? ", " : "") + r[k].ToString();
                    text += "},\n";
                }
                doc.constraints = text;
                const std::string stem =
                    "random-" + std::to_string(dim) + "-" + (isH ? "h-" : "r-") + std::to_string(t);
                const fs::path file = kWork / (stem + ".t!k");
                WriteAll(file, DocumentFileBytes(doc));
                Compare(file, AsCdd(rows, isH), isH, stem);
            }
        }
    }
}

// maximize / minimize: the optimum polycone-cli finds from the double
// description against cddlib's simplex method on seeded random programs of
// R^3 and R^2, some with an equation, some of R^2 with every first entry 0
// (not a cone of R^2: a polyhedron, as cddlib reads it). The value must be cddlib's; the vertex,
// which need not be cddlib's when the optimum is a whole face, must lie in the polyhedron and give
// that value.
TEST_F(CliAgainstCddlib, LinearPrograms) {
    std::mt19937 rng(14);
    std::uniform_int_distribution<int> entry(-3, 3), rowCount(3, 7), coin(0, 3);
    int seen[3] = {0, 0, 0}; // optimal, unbounded, infeasible
    for (int t = 0; t < 80; ++t) {
        const int columns = t < 40 ? 4 : 3;
        const bool homogeneous = columns == 3 && coin(rng) == 0;
        const int m = rowCount(rng);
        std::vector<std::string> rows;
        for (int r = 0; r < m; ++r) {
            std::string row;
            for (int k = 0; k < columns; ++k)
                row += " " + std::to_string(homogeneous && k == 0 ? 0 : entry(rng));
            rows.push_back(row);
        }
        // Half of them inside the box [-2, 2]^(columns - 1), so that many
        // have an optimum.
        if (!homogeneous && coin(rng) < 2)
            for (int k = 1; k < columns; ++k)
                for (const char* sign : {" 1", " -1"}) {
                    std::string row = " 2";
                    for (int j = 1; j < columns; ++j)
                        row += j == k ? sign : " 0";
                    rows.push_back(row);
                }
        const bool equation = coin(rng) == 0, maximize = coin(rng) < 2;
        std::string objective;
        for (int k = 0; k < columns; ++k)
            objective += " " + std::to_string(entry(rng)) + (k == 1 ? "/2" : "");
        std::string text = "H-representation\n";
        if (equation) text += "linearity 1 1\n";
        text += "begin\n " + std::to_string(rows.size()) + " " + std::to_string(columns) +
                " rational\n";
        for (auto& row : rows)
            text += row + "\n";
        text += std::string("end\n") + (maximize ? "maximize" : "minimize") + objective + "\n";
        const std::string stem = "lp-" + std::to_string(t);
        const fs::path in = kWork / (stem + ".ine");
        WriteAll(in, text);
        SCOPED_TRACE(text);

        int status = 0;
        std::string ours = cddcompare::Run(
            std::string(POLYCONE_CLI) + " " + Quoted(in) + " 2>&1 >/dev/null", status);
        ASSERT_EQ(status, 0) << ours;
        ASSERT_FALSE(ours.empty());
        ours.pop_back(); // the line end
        fs::remove(kWork / (stem + ".lps"));
        cddcompare::Run(std::string("cd ") + Quoted(kWork) + " && " + SCDD_GMP + " " + Quoted(in) +
                            " >/dev/null 2>&1",
                        status);
        const std::string lps = ReadAll(kWork / (stem + ".lps"));
        const std::string head = maximize ? "maximize: " : "minimize: ";
        // cddlib's dual simplex method may call an empty polyhedron dual
        // inconsistent: its emptiness comes from its V-representation.
        // (cddlib leaves out the origin, which a homogeneous system always has.)
        const TCddMatrix v = Scdd(text.substr(0, text.find("end\n") + 4), true, stem + "-p");
        bool empty = !homogeneous;
        for (auto& row : v.rows)
            if (!row[0].IsZero()) empty = false;
        if (empty || lps.find("LP is inconsistent") != std::string::npos) {
            EXPECT_TRUE(empty);
            EXPECT_EQ(ours, head + "infeasible");
            ++seen[2];
            continue;
        }
        if (lps.find("LP is dual inconsistent") != std::string::npos) {
            EXPECT_EQ(ours, head + "unbounded");
            ++seen[1];
            continue;
        }
        const std::size_t at = lps.find("optimal_value :");
        ASSERT_NE(at, std::string::npos) << lps;
        std::string value;
        std::istringstream(lps.substr(at + 15)) >> value;
        const std::string prefix = head + "optimal value " + value + " at the vertex (";
        ASSERT_EQ(ours.substr(0, prefix.size()), prefix);
        ++seen[0];

        // The vertex as the row (L, L x) of a V-representation, L > 0.
        std::string vertex = ours.substr(prefix.size());
        vertex.pop_back();
        for (char& c : vertex)
            if (c == ',') c = ' ';
        const TCddMatrix point =
            ParseCddText("V-representation\nbegin\n1 " + std::to_string(columns) + " rational\n1 " +
                             vertex + "\nend\n",
                         TCddRepresentation::V);
        const TCddMatrix h = ParseCddText(text, TCddRepresentation::H);
        for (std::size_t r = 0; r < h.rows.size(); ++r) {
            const BigInt slack = Dot(h.rows[r], point.rows[0]);
            EXPECT_TRUE(r == 0 && equation ? slack.IsZero() : slack.Sign() >= 0) << "row " << r;
        }
        // objective·(L, L x) / (L · scale) = p / q
        const std::size_t slash = value.find('/');
        BigInt p, q(1);
        ASSERT_TRUE(p.Assign(value.substr(0, slash)));
        if (slash != std::string::npos) {
            ASSERT_TRUE(q.Assign(value.substr(slash + 1)));
        }
        EXPECT_TRUE(Dot(h.objective.row, point.rows[0]) * q ==
                    p * point.rows[0][0] * h.objective.scale);
    }
    EXPECT_GT(seen[0], 0);
    EXPECT_GT(seen[1], 0);
    EXPECT_GT(seen[2], 0);
}
