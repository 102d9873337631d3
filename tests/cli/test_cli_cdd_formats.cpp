// --format ine and --format ext: each a complete cdd file that the peers read
// back. scdd_gmp (which reads a named file) turns our H-representation into
// the V-representation we wrote, and the other way round; lrs does the same
// in a pipeline from polycone-cli reading standard input. --format cdd stays
// the two of them in a row.

#include "model/cdd_file.h"
#include "tests/cli/cdd_compare.h"

#include <gtest/gtest.h>

#include <filesystem>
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

// A pipeline as a user writes it, polycone-cli reading standard input:
// polycone-cli --format ine - < input | lrs. The cdd reader reads lrs's own
// output, whose row count is "*****".
TCddMatrix Lrs(const std::string& format, const fs::path& input) {
    int status = 0;
    const std::string out = Run(std::string(POLYCONE_CLI) + " --quiet --format " + format +
                                    " - < " + Quoted(input) + " | " + LRS_PROGRAM + " 2>&1",
                                status);
    EXPECT_EQ(status, 0) << out;
    TCddMatrix m;
    EXPECT_NO_THROW(m = ParseCddText(out, TCddRepresentation::H)) << out;
    return m;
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
        ExpectSame(v, Lrs("ine", input), "lrs's V of our ine");
        ExpectSame(h, Lrs("ext", input), "lrs's H of our ext");
    }
}
