// --format ine and --format ext: each a complete cdd file that the peers read
// back. scdd_gmp (which reads a named file) turns our H-representation into
// the V-representation we wrote, and the other way round; lrs does the same
// through a pipe from polycone-cli. --format cdd stays the two of them in a row.

#include "model/cdd_file.h"
#include "tests/cli/cdd_compare.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

using namespace pc;
using namespace pc::cddcompare;
namespace fs = std::filesystem;

namespace {

const fs::path kWork = TEST_WORK_DIR;

bool Installed(const std::string& program) {
    return !program.empty() && program.find("NOTFOUND") == std::string::npos;
}

std::string Cli(const std::string& format, const fs::path& input) {
    int status = 0;
    const std::string out = Run(std::string(POLYCONE_CLI) + " --quiet --format " + format + " " +
                                    Quoted(input) + " 2>/dev/null",
                                status);
    EXPECT_EQ(status, 0) << format << " " << input;
    return out;
}

TCddMatrix Parse(const std::string& text, TCddRepresentation expected) {
    // The fallback is the other representation: the file must name its own.
    const TCddRepresentation other =
        expected == TCddRepresentation::H ? TCddRepresentation::V : TCddRepresentation::H;
    TCddMatrix m;
    EXPECT_NO_THROW(m = ParseCddText(text, other)) << text;
    EXPECT_EQ(m.representation, expected) << text;
    return m;
}

TCddMatrix Scdd(const std::string& text, bool isH, const std::string& stem) {
    return cddcompare::Scdd(SCDD_GMP, kWork, text, isH, stem);
}

// lrs writes its output as a cdd file with comment lines ('*') and without
// the row count ("***** 4 rational"): the rows between begin and end, counted
// here. `columns` is for an output without rows.
TCddMatrix LrsOutput(const std::string& text, int columns) {
    std::istringstream in(text);
    std::string line, head, linearity;
    std::vector<std::string> rows;
    bool inside = false;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '*') continue;
        if (line.find("representation") != std::string::npos)
            head = line;
        else if (line.rfind("linearity", 0) == 0)
            linearity = line;
        else if (line == "begin")
            inside = true;
        else if (line == "end")
            inside = false;
        else if (inside)
            rows.push_back(line);
    }
    if (!rows.empty()) {
        std::istringstream first(rows[0]);
        std::string token;
        columns = 0;
        while (first >> token)
            ++columns;
    }
    std::string cdd = head + "\n" + (linearity.empty() ? "" : linearity + "\n") + "begin\n " +
                      std::to_string(rows.size()) + " " + std::to_string(columns) + " rational\n";
    for (auto& r : rows)
        cdd += r + "\n";
    return ParseCddText(cdd + "end\n", TCddRepresentation::H);
}

TCddMatrix Lrs(const std::string& format, const fs::path& input, int columns) {
    int status = 0;
    const std::string out = Run(std::string(POLYCONE_CLI) + " --quiet --format " + format + " " +
                                    Quoted(input) + " | " + LRS_PROGRAM + " 2>&1",
                                status);
    EXPECT_EQ(status, 0) << out;
    return LrsOutput(out, columns);
}

// Inputs of both representations and conventions, R^4 and R^3, with
// linearity rows, rational entries, equations and no rows at all.
std::vector<fs::path> Inputs() {
    const fs::path ex = fs::path(POLYCONE_SOURCE_DIR) / "examples";
    const fs::path data = fs::path(POLYCONE_SOURCE_DIR) / "tests" / "cli" / "data";
    return {ex / "cube.ine",
            ex / "cube.t!k",
            ex / "octahedron.ext",
            ex / "octahedron-rays.t!k",
            ex / "orthant-cone.ine",
            ex / "slab-with-linearity.ine",
            ex / "triangle-with-ray.ext",
            ex / "wedge-with-lines.t!k",
            ex / "half-plane-rays-r3.t!k",
            ex / "square-cone-r3.t!k",
            ex / "big-coefficients.ine",
            data / "half-plane-rays-r4.t!k",
            data / "whole-space.ine",
            data / "no-generator.ext"};
}

class CddFormats : public ::testing::Test {
  protected:
    void SetUp() override { fs::create_directories(kWork); }
};

} // namespace

TEST_F(CddFormats, EachHalfIsACompleteFileThatScddGmpReadsBack) {
    const bool scdd = Installed(SCDD_GMP);
    for (const fs::path& input : Inputs()) {
        SCOPED_TRACE(input.string());
        const std::string ine = Cli("ine", input), ext = Cli("ext", input);
        EXPECT_EQ(Cli("cdd", input), ine + ext);
        const TCddMatrix h = Parse(ine, TCddRepresentation::H);
        const TCddMatrix v = Parse(ext, TCddRepresentation::V);
        if (!scdd) continue;
        const std::string stem = "scdd-" + input.stem().string();
        ExpectSame(v, Scdd(ine, true, stem + "-h"), "scdd_gmp's V of our ine");
        // cddlib takes a V-representation without rows for the empty set.
        if (!v.rows.empty())
            ExpectSame(h, Scdd(ext, false, stem + "-v"), "scdd_gmp's H of our ext");
    }
    if (!scdd) GTEST_SKIP() << "scdd_gmp (Debian libcdd-tools) is not installed";
}

TEST_F(CddFormats, LrsReadsEachHalfFromAPipe) {
    if (!Installed(LRS_PROGRAM)) GTEST_SKIP() << "lrs (Debian lrslib) is not installed";
    for (const fs::path& input : Inputs()) {
        SCOPED_TRACE(input.string());
        const TCddMatrix h = Parse(Cli("ine", input), TCddRepresentation::H);
        const TCddMatrix v = Parse(Cli("ext", input), TCddRepresentation::V);
        // lrs wants at least one row and, for a V-representation, a point.
        if (h.rows.empty() || v.rows.empty()) continue;
        ExpectSame(v, Lrs("ine", input, h.columns), "lrs's V of our ine");
        ExpectSame(h, Lrs("ext", input, v.columns), "lrs's H of our ext");
    }
}
