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

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <sys/wait.h>
#include <vector>

using namespace pc;
namespace fs = std::filesystem;

namespace {

const fs::path kWork = TEST_WORK_DIR;

std::string ReadAll(const fs::path& p) {
    return ReadFileBytes(p.string());
}

void WriteAll(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

// Standard output of a shell command and its exit status.
std::string Run(const std::string& command, int& status) {
    std::string out;
    FILE* f = popen(command.c_str(), "r");
    if (!f) {
        status = -1;
        return out;
    }
    char buf[4096];
    std::size_t got;
    while ((got = fread(buf, 1, sizeof buf, f)) > 0)
        out.append(buf, got);
    const int raw = pclose(f);
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return out;
}

std::string Quoted(const fs::path& p) {
    return "'" + p.string() + "'";
}

BigInt Dot(const TIntRow& a, const TIntRow& b) {
    BigInt s;
    for (std::size_t k = 0; k < a.size(); ++k)
        mpz_addmul(s.mpz(), a[k].mpz(), b[k].mpz());
    return s;
}

bool IsZero(const TIntRow& v) {
    for (auto& x : v)
        if (!x.IsZero()) return false;
    return true;
}

// v minus its components along the mutually orthogonal us, up to a positive factor.
TIntRow Reject(TIntRow v, const std::vector<TIntRow>& us) {
    for (auto& u : us) {
        const BigInt uu = Dot(u, u), vu = Dot(v, u);
        if (vu.IsZero()) continue;
        for (std::size_t k = 0; k < v.size(); ++k)
            v[k] = uu * v[k] - vu * u[k];
        MakePrimitive(v);
    }
    return v;
}

struct TCanonical {
    std::vector<TIntRow> space; // orthogonal basis of the linearity space
    std::set<std::vector<std::string>> rows;
};

// The origin point of a cone's V-representation and the trivial inequality
// 1 >= 0 say nothing about the cone; cddlib writes them where we do not.
bool IsOriginRow(const TIntRow& r) {
    if (r[0].Sign() <= 0) return false;
    for (std::size_t k = 1; k < r.size(); ++k)
        if (!r[k].IsZero()) return false;
    return true;
}

TCanonical Canonical(const TCddMatrix& m) {
    TCanonical c;
    std::vector<bool> lin(m.rows.size(), false);
    for (int i : m.linearity)
        lin[i] = true;
    for (std::size_t i = 0; i < m.rows.size(); ++i) {
        if (!lin[i]) continue;
        TIntRow v = Reject(m.rows[i], c.space);
        MakePrimitive(v);
        if (!IsZero(v)) c.space.push_back(v);
    }
    for (std::size_t i = 0; i < m.rows.size(); ++i) {
        if (lin[i] || IsOriginRow(m.rows[i])) continue;
        TIntRow v = Reject(m.rows[i], c.space);
        MakePrimitive(v);
        if (IsZero(v)) continue;
        std::vector<std::string> t;
        for (auto& x : v)
            t.push_back(x.ToString());
        c.rows.insert(t);
    }
    return c;
}

bool SameSubspace(const std::vector<TIntRow>& a, const std::vector<TIntRow>& b) {
    if (a.size() != b.size()) return false;
    for (auto& v : a)
        if (!IsZero(Reject(v, b))) return false;
    return true;
}

std::string Show(const TCanonical& c) {
    std::string s = "linearity rank " + std::to_string(c.space.size()) + "; rows:";
    for (auto& r : c.rows) {
        s += " (";
        for (auto& x : r)
            s += x + " ";
        s.back() = ')';
    }
    return s;
}

void ExpectSame(const TCddMatrix& ours, const TCddMatrix& theirs, const std::string& what) {
    ASSERT_EQ(ours.columns, theirs.columns) << what;
    const TCanonical a = Canonical(ours), b = Canonical(theirs);
    EXPECT_TRUE(SameSubspace(a.space, b.space) && a.rows == b.rows)
        << what << "\n ours:   " << Show(a) << "\n cddlib: " << Show(b);
}

// scdd_gmp on a cdd text; returns the other representation.
TCddMatrix Scdd(const std::string& cddText, bool isH, const std::string& stem) {
    const fs::path in = kWork / (stem + (isH ? ".ine" : ".ext"));
    const fs::path out = kWork / (stem + (isH ? ".ext" : ".ine"));
    fs::remove(out);
    WriteAll(in, cddText);
    int status = 0;
    Run(std::string("cd ") + Quoted(kWork) + " && " + SCDD_GMP + " " + Quoted(in) +
            " >/dev/null 2>&1",
        status);
    return ParseCddText(ReadAll(out), isH ? TCddRepresentation::V : TCddRepresentation::H);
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
