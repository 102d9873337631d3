/*
 * Tests the cdd and lrs file reader and writer. Each text is read along two paths, ParseCddText
 * then CddCone and ParseCddRows then CddEngineCone, and BothReadings demands that they give the
 * same cone or the same message. The well-formed cases check the representation, the convention,
 * the dimension and the rows in words. The malformed cases check each message word for word.
 * Further tests cover entries of every length, errors from the file system and every prefix of the
 * example files. The writer tests check DescribeCone on hand-made and computed engine results, and
 * that the texts written straight from a result equal those written from its description.
 */
#include "model/cdd_file.h"

#include "core/failure.h"
#include "engine/polyhedral_cone.h"
#include "model/document_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

using namespace pc;

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Rows of TIntRow or of the engine's array, in words.
template <class RowList> Rows Text(const RowList& rows) {
    // Each entry is turned into its ToString words, so rows of any entry type that has ToString
    // compare as plain strings; an empty list gives an empty Rows.
    Rows out;
    for (auto& r : rows) {
        out.emplace_back();
        for (auto& x : r)
            out.back().push_back(x.ToString());
    }
    return out;
}

// The cone as polycone-cli reads it, in the engine's array: the cone of
// CddCone(ParseCddText(...)) in the same words, or the same message.
TCddCone EngineCone(const std::string& text, TCddRepresentation fallback) {
    // The engine's reading is copied field by field into a TCddCone so that both readings can be
    // compared in one shape. Its rows go through words and come back as entries built from those
    // strings.
    TCddEngineCone e = CddEngineCone(ParseCddRows(text, fallback));
    TCddCone c;
    c.representation = e.representation;
    c.convention = e.convention;
    c.n = e.n;
    c.objective = e.objective;
    // Only one of the engine's two arrays may hold rows: the four-wide one when n is 4, the
    // three-wide one otherwise.
    EXPECT_TRUE(e.n == 4 ? e.vectors.three.empty() : e.vectors.four.empty());
    // The rows are taken from whichever array matches n; the other one was just checked to be
    // empty.
    const Rows rows = e.n == 4 ? Text(e.vectors.four) : Text(e.vectors.three);
    for (auto& r : rows) {
        c.vectors.emplace_back();
        for (auto& x : r)
            c.vectors.back().emplace_back(x);
    }
    return c;
}

// Both readings of text: the same cone or the same message, which is
// returned ("" for a cone).
std::string BothReadings(const std::string& text, TCddRepresentation fallback,
                         TCddCone* cone = nullptr) {
    // Each reading catches only its own TPolyError and keeps its message. Any other exception
    // escapes both try blocks and fails the test, which is what the prefix test relies on.
    std::string error, engineError;
    TCddCone got, engine;
    try {
        got = CddCone(ParseCddText(text, fallback));
    } catch (const TPolyError& e) {
        error = e.what();
    }
    try {
        engine = EngineCone(text, fallback);
    } catch (const TPolyError& e) {
        engineError = e.what();
    }
    // The messages must be equal, and that includes both being empty. A failure on one path and
    // success on the other therefore shows here as a message against "".
    EXPECT_EQ(engineError, error) << text;
    // The fields are compared only when both readings gave a cone; after a failure, got and engine
    // are still default-constructed.
    if (error.empty() && engineError.empty()) {
        EXPECT_EQ(engine.representation, got.representation) << text;
        EXPECT_EQ(engine.convention, got.convention) << text;
        EXPECT_EQ(engine.n, got.n) << text;
        EXPECT_EQ(Text(engine.vectors), Text(got.vectors)) << text;
        // The objective rows are compared directly, not through Text.
        EXPECT_EQ(engine.objective.row, got.objective.row) << text;
    }
    // The cone handed back is the one read through ParseCddText. When that reading failed it is
    // default-constructed, and the caller must first check that the returned message is empty.
    if (cone) *cone = std::move(got);
    return error;
}

// Builds a row of exact integers from small literals for the writer tests.
TIntRow Row(std::initializer_list<long> xs) {
    TIntRow r;
    for (long x : xs)
        r.emplace_back(x);
    return r;
}

// The H fallback matters only for files that name no representation.
std::string ErrorOf(const std::string& text, TCddRepresentation fallback = TCddRepresentation::H) {
    return BothReadings(text, fallback);
}

// Sixty digits: longer than 38, so by the note on EntriesOfEveryLength this entry is read by GMP
// and not in machine words or 128 bits.
const std::string kBig = "123456789012345678901234567890123456789012345678901234567890";

} // namespace

// Each case gives the text, the representation to fall back on (the one implied by the extension),
// and the expected representation, convention, n and rows. A worked case is the rational one: the
// row 1/2 -1/3 0 +2 is multiplied by 6 to give 3 -2 0 12, and -3/4 3/8 0 0 is multiplied by 8 to
// give -6 3 0 0. Each row is scaled by its own denominators. A cone's leading zero column is
// dropped, so five columns give n = 4, while a homogenised file keeps its columns and gets the row
// 1 0 … 0 last.
TEST(CddReader, WellFormedFiles) {
    struct Case {
        const char* what;
        std::string text;
        TCddRepresentation fallback;
        TCddRepresentation representation;
        TCddConvention convention;
        int n;
        Rows vectors;
    };
    // Short names keep the table of cases readable.
    const auto H = TCddRepresentation::H, V = TCddRepresentation::V;
    const auto cone = TCddConvention::Cone, homog = TCddConvention::Homogenised;
    const Case cases[] = {
        {"homogenised H gets x0 >= 0 last",
         "* a square\nsquare\nH-representation\nbegin\n 2 3 integer\n 1 1 0\n 1 -1 0\nend\n",
         V,
         H,
         homog,
         3,
         {{"1", "1", "0"}, {"1", "-1", "0"}, {"1", "0", "0"}}},
        {"first column 0: a cone of R^4, linearity doubled in place",
         "H-representation\nlinearity 1 2\nbegin\n3 5 integer\n0 1 0 0 0\n0 0 1 -1 0\n"
         "0 0 0 0 1\nend\n",
         H,
         H,
         cone,
         4,
         {{"1", "0", "0", "0"},
          {"0", "1", "-1", "0"},
          {"0", "-1", "1", "0"},
          {"0", "0", "0", "1"}}},
        {"rational rows cleared of denominators, each row by itself",
         "begin\n2 4 rational\n1/2 -1/3 0 +2\n-3/4 3/8 0 0\nend\n",
         H,
         H,
         homog,
         4,
         {{"3", "-2", "0", "12"}, {"-6", "3", "0", "0"}, {"1", "0", "0", "0"}}},
        {"the representation comes from the extension when the file names none",
         "begin\n2 3 integer\n1 0 0\n1 1 1\nend\n",
         V,
         V,
         homog,
         3,
         {{"1", "0", "0"}, {"1", "1", "1"}}},
        {"a V cone: the origin point is skipped",
         "V-representation\nbegin\n3 4 integer\n0 1 0 0\n1 0 0 0\n0 0 1 0\nend\n",
         H,
         V,
         cone,
         3,
         {{"1", "0", "0"}, {"0", "1", "0"}}},
        {"a V cone of the origin alone is the cone {0}",
         "V-representation\nbegin\n1 5 rational\n1 0 0 0 0\nend\n",
         H,
         V,
         cone,
         4,
         {{"0", "0", "0", "0"}}},
        {"the origin as a linearity row is no origin point",
         "V-representation\nlinearity 1 1\nbegin\n1 4 integer\n1 0 0 0\nend\n",
         H,
         V,
         homog,
         4,
         {{"1", "0", "0", "0"}, {"-1", "0", "0", "0"}}},
        {"comments, blank lines, linearity after end, huge integers",
         "* comment\n\nH-representation\nbegin\n* inside\n2 4 integer\n\n0 " + kBig +
             " 0 -1\n0 0 1 0\nend\nlinearity 1 2\nadjacency\n",
         H,
         H,
         cone,
         3,
         {{kBig, "0", "-1"}, {"0", "1", "0"}, {"0", "-1", "0"}}},
        {"no rows in H: the whole space, as the zero 1-form",
         "H-representation\nbegin\n 0 4 integer\nend\n",
         V,
         H,
         cone,
         3,
         {{"0", "0", "0"}}},
        {"no rows in V: the cone {0}",
         "V-representation\nbegin\n 0 5 integer\nend\n",
         H,
         V,
         cone,
         4,
         {{"0", "0", "0", "0"}}},
        {"no rows, three columns: the homogenisation of the plane",
         "begin\n0 3 integer\nend\n",
         H,
         H,
         homog,
         3,
         {{"1", "0", "0"}}},
        {"CR LF lines",
         "H-representation\r\nbegin\r\n1 4 integer\r\n0 1 2 3\r\nend\r\n",
         H,
         H,
         cone,
         3,
         {{"1", "2", "3"}}},
        {"rows wrapped over lines and two rows on one, as lrs reads them",
         "H-representation\nbegin\n3 4 rational\n1 -1\n 0 0 1\n0\n-1 0 1 0 0\n-1\nend\n",
         H,
         H,
         homog,
         4,
         {{"1", "-1", "0", "0"},
          {"1", "0", "-1", "0"},
          {"1", "0", "0", "-1"},
          {"1", "0", "0", "0"}}},
        {"lrs's name, comments with # and options before and after the rows",
         "cube corner\n# by lrs\nH-representation\ndigits 40\nbegin\n2 4 integer\n* a row\n"
         "0 1 0 0\n# another\n0 0 1 0\nend\nprintcobasis 5\nincidence\n# done\n",
         H,
         H,
         cone,
         3,
         {{"1", "0", "0"}, {"0", "1", "0"}}},
        {"lrs's nonnegative adds x_i >= 0 after the rows",
         "H-representation\nnonnegative\nbegin\n1 4 integer\n3 -1 -1 -1\nend\n",
         V,
         H,
         homog,
         4,
         {{"3", "-1", "-1", "-1"},
          {"0", "1", "0", "0"},
          {"0", "0", "1", "0"},
          {"0", "0", "0", "1"},
          {"1", "0", "0", "0"}}},
        {"lrs's own output: the number of rows as *****, the rows up to 'end'",
         "*lrs:lrslib\nV-representation\nbegin\n***** 4 rational\n 1 1 1 1\n 0 1 0 0\nend\n"
         "*Totals: vertices=1 rays=1\n",
         H,
         V,
         homog,
         4,
         {{"1", "1", "1", "1"}, {"0", "1", "0", "0"}}},
        {"a second representation after the first is not read",
         "H-representation\nbegin\n1 4 integer\n0 1 0 0\nend\nV-representation\nbegin\n1 4 "
         "integer\n0 0 1 0\nend\n",
         V,
         H,
         cone,
         3,
         {{"1", "0", "0"}}},
        {"homogenised linearity rows, first and last, doubled where they stand",
         "H-representation\nlinearity 2 1 3\nbegin\n3 3 integer\n1 2 3\n4 5 6\n7 8 9\nend\n",
         H,
         H,
         homog,
         3,
         {{"1", "2", "3"},
          {"-1", "-2", "-3"},
          {"4", "5", "6"},
          {"7", "8", "9"},
          {"-7", "-8", "-9"},
          {"1", "0", "0"}}},
        {"a cone's linearity rows named after end, origin points between them",
         "V-representation\nbegin\n4 5 integer\n0 1 2 3 4\n2 0 0 0 0\n0 5 6 7 8\n"
         "1 0 0 0 0\nend\nlinearity 1 3\n",
         H,
         V,
         cone,
         4,
         {{"1", "2", "3", "4"}, {"5", "6", "7", "8"}, {"-5", "-6", "-7", "-8"}}},
        {"nonnegative keeps a cone a cone",
         "nonnegative\nbegin\n1 4 integer\n0 1 -1 0\nend\n",
         H,
         H,
         cone,
         3,
         {{"1", "-1", "0"}, {"1", "0", "0"}, {"0", "1", "0"}, {"0", "0", "1"}}},
    };
    // SCOPED_TRACE labels every failure with the case's description. ASSERT_EQ stops the whole
    // test at the first case that fails to read, so the field checks below never run on a default
    // cone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TCddCone got;
        ASSERT_EQ(BothReadings(c.text, c.fallback, &got), "");
        EXPECT_EQ(got.representation, c.representation);
        EXPECT_EQ(got.convention, c.convention);
        EXPECT_EQ(got.n, c.n);
        EXPECT_EQ(Text(got.vectors), c.vectors);
    }
}

TEST(CddReader, MalformedFiles) {
    // Most cases start from this prefix, so they read as H-representations.
    const std::string head = "H-representation\nbegin\n";
    // Every message about an unsupported dimension ends with this sentence, which is appended to
    // the cases at the end of the table.
    const std::string kReads =
        "; Polycone reads polyhedra of R^2 and R^3 (3 or 4 columns) and "
        "cones of R^3 and R^4 (4 or 5 columns whose first entries are all 0)";
    struct Case {
        const char* what;
        std::string text;
        std::string error;
    } cases[] = {
        {"empty", "", "no 'begin' line: not a cdd file, or a truncated one"},
        {"a document, not a cdd file", "t!k\r\n160322\r\n0\r\n1 0 0 0\r\n",
         "no 'begin' line: not a cdd file, or a truncated one"},
        {"truncated after begin", head, "line 2: the file ends after 'begin' (truncated?)"},
        {"truncated in the rows", head + "3 4 integer\n1 0 0 0\n",
         "the file ends after 1 of 3 rows (truncated?)"},
        {"no end", head + "1 4 integer\n1 0 0 0\n", "no 'end' line after the rows (truncated?)"},
        {"fewer rows than declared", head + "2 4 integer\n1 0 0 0\nend\n",
         "line 5: 'end' after 1 rows; the file declares 2 rows of 4 entries"},
        {"more rows than declared", head + "1 4 integer\n1 0 0 0\n0 1 0 0\nend\n",
         "line 5: expected 'end' after 1 rows of 4 entries, found '0' (a long row, or more rows "
         "than declared?)"},
        {"non-numeric counts", head + "m 4 integer\n",
         "line 3: expected the number of rows, the number of columns and the number type after "
         "'begin', found 'm 4 integer'"},
        {"negative count", head + "-1 4 integer\nend\n",
         "line 3: expected the number of rows, the number of columns and the number type after "
         "'begin', found '-1 4 integer'"},
        {"no number type", head + "1 4\n1 0 0 0\nend\n",
         "line 3: expected the number of rows, the number of columns and the number type after "
         "'begin', found '1 4'"},
        {"real numbers", head + "1 4 real\n1 0 0 0.5\nend\n",
         "line 3: number type 'real' is not exact; write the entries as integers or fractions "
         "(type 'integer' or 'rational')"},
        {"unknown number type", head + "1 4 complex\n1 0 0 0\nend\n",
         "line 3: unknown number type 'complex' (expected 'integer' or 'rational')"},
        {"row too short", head + "2 4 integer\n1 0 0 0\n1 0 0\nend\n",
         "line 6: 'end' after 1 rows and 3 entries; the file declares 2 rows of 4 entries (a "
         "short row?)"},
        {"row too long", head + "1 4 integer\n1 0 0 0 0\nend\n",
         "line 4: expected 'end' after 1 rows of 4 entries, found '0' (a long row, or more rows "
         "than declared?)"},
        // Nothing is set aside for the declared columns before they are read.
        {"far more columns declared than the file holds", head + "1 88888888 integer\n1 0\nend\n",
         "line 5: 'end' after 0 rows and 2 entries; the file declares 1 rows of 88888888 entries "
         "(a short row?)"},
        {"a short row when lrs did not count them", head + "***** 4 rational\n1 0 0 0\n1 0\nend\n",
         "line 6: 'end' after 1 rows and 2 entries; the file declares rows of 4 entries (a short "
         "row?)"},
        {"a row after end", head + "1 4 integer\n1 0 0 0\nend\n0 1 0 0\n",
         "line 6: '0 1 0 0' after 'end': more rows than declared?"},
        {"an option that restricts the enumeration",
         head + "1 4 integer\n1 0 0 0\nend\n"
                "partial_enum 1 1\n",
         "line 6: option 'partial_enum' is not supported: it restricts the enumeration to the rows "
         "it names; without it the whole polyhedron of the rows is computed"},
        {"an option that projects", head + "1 4 integer\n1 0 0 0\nend\nproject 2 1 2\n",
         "line 6: option 'project' is not supported: it projects the polyhedron; without it the "
         "whole polyhedron of the rows is computed"},
        {"an option that truncates", head + "1 4 integer\n1 0 0 0\nend\nmaxoutput 3\n",
         "line 6: option 'maxoutput' is not supported: it asks for part of the output only; "
         "without it the whole polyhedron of the rows is computed"},
        {"an unknown option", head + "1 4 integer\n1 0 0 0\nend\nfrobnicate\n",
         "line 6: unknown option 'frobnicate' (a comment line starts with '*')"},
        {"nonnegative after the rows, where lrs does not read it",
         head + "1 4 integer\n1 0 0 0\nend\nnonnegative\n",
         "line 6: 'nonnegative' must come before 'begin'"},
        {"nonnegative of a V-representation", "V-representation\nnonnegative\nbegin\n",
         "line 2: 'nonnegative' applies to an H-representation only"},
        {"an objective of a V-representation",
         "V-representation\nbegin\n1 4 integer\n1 0 0 0\nend\nmaximize 0 1 0 0\n",
         "line 6: 'maximize' applies to an H-representation only"},
        {"a short objective", head + "1 4 integer\n1 0 0 0\nend\nminimize 0 1 0\n",
         "line 6: 'minimize' must be followed by 4 numbers (the constant and one per variable), "
         "found 3"},
        {"two objectives", head + "1 4 integer\n1 0 0 0\nend\nminimize 0 1 0 0\nmaximize 0 1 0 0\n",
         "line 7: a second objective ('maximize'); a file has one at the most"},
        {"an objective that is no number", head + "1 4 integer\n1 0 0 0\nend\nmaximize 0 1 x 0\n",
         "line 6: 'x' is not an integer or a fraction"},
        {"not a number", head + "1 4 integer\n1 0 x 0\nend\n",
         "line 4: 'x' is not an integer or a fraction"},
        {"a decimal", head + "1 4 rational\n1 0 0.5 0\nend\n",
         "line 4: '0.5' is not an integer or a fraction"},
        {"zero denominator", head + "1 4 rational\n1 0 1/0 0\nend\n",
         "line 4: zero denominator in '1/0'"},
        {"half a fraction", head + "1 4 rational\n1 0 1/ 0\nend\n",
         "line 4: '1/' is not an integer or a fraction"},
        {"linearity names a missing row", "linearity 1 3\n" + head + "1 4 integer\n1 0 0 0\nend\n",
         "linearity names row 3, but the file has 1 rows"},
        {"linearity count and list disagree", "linearity 2 1\n" + head,
         "line 1: 'linearity 2' must list 2 row numbers, it lists 1"},
        {"linearity row 0", "linearity 1 0\n" + head, "line 1: '0' is not a row number"},
        {"no rows, two columns", head + "0 2 integer\nend\n",
         "2 columns whose first entries are all 0: a cone of R^1" + kReads},
        {"five columns, not a cone", head + "1 5 integer\n1 0 0 0 0\nend\n",
         "5 columns: a polyhedron of R^4" + kReads},
        {"two columns", head + "1 2 integer\n1 1\nend\n",
         "2 columns: a polyhedron of R^1" + kReads},
        {"six columns", head + "1 6 integer\n0 1 0 0 0 0\nend\n",
         "6 columns whose first entries are all 0: a cone of R^5" + kReads},
    };
    // Every case is read with the H fallback, and ErrorOf also requires both readings to fail with
    // the same message.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ErrorOf(c.text), c.error);
    }
}

// Entries of every length from 1 to 40 digits, with each sign, and where the
// text ends right after the last row: integers of up to 18 digits are read in
// machine words, eight characters at a time where the text has eight more,
// longer ones in 128 bits up to 38 digits and by GMP beyond.
TEST(CddReader, EntriesOfEveryLength) {
    // Forty digits, so that every length from 1 up to past the 38-digit limit of 128 bits is tried
    // as a prefix of this string.
    const std::string digits = "9876543210123456789098765432101234567890";
    // Each length also crosses the eight-character chunk boundary and the 18-digit limit of
    // machine words.
    for (std::size_t length = 1; length <= digits.size(); ++length) {
        const std::string n = digits.substr(0, length);
        SCOPED_TRACE(length);
        // The text ends either with a newline after 'end' or right after it. This tests entries
        // that lie near the end of the buffer.
        for (const char* ending : {"\nend\n", "\nend"}) {
            // Two rows of four entries. The first row shows each sign: a bare 0, then n, -n and
            // +n. The second row is separated by a tab and wraps over a CR LF line break, so it
            // reads n, -n, 0, n.
            const std::string text = "H-representation\nbegin\n2 4 integer\n0 " + n + " -" + n +
                                     " +" + n + "\n" + n + "\t-" + n + "\r\n0 " + n + ending;
            // ParseCddText alone gives the rows as written, before any conversion to a cone. The
            // leading + is dropped from the entry.
            const TCddMatrix m = ParseCddText(text, TCddRepresentation::H);
            EXPECT_EQ(Text(m.rows), (Rows{{"0", n, "-" + n, n}, {n, "-" + n, "0", n}}));
            // The same text must also give the same cone along both paths.
            EXPECT_EQ(BothReadings(text, TCddRepresentation::H), "");
        }
        // A letter right after the digits must reject the whole word, for every length of digits
        // before it.
        EXPECT_EQ(ErrorOf("begin\n1 4 integer\n0 1 " + n + "x 0\nend\n"),
                  "line 3: '" + n + "x' is not an integer or a fraction");
        // A second minus sign after the digits must be rejected in the same way.
        EXPECT_EQ(ErrorOf("begin\n1 4 integer\n0 1 -" + n + "-1 0\nend\n"),
                  "line 3: '-" + n + "-1' is not an integer or a fraction");
    }
    // Leading zeros: the value in its canonical form, inline where it fits.
    const TCddMatrix m = ParseCddText(
        "begin\n1 4 integer\n0 000000000000000000000000000042 -0000000000000000000007 -0\nend\n",
        TCddRepresentation::H);
    ASSERT_EQ(m.rows.size(), 1u);
    // Leading zeros do not change the stored form: 42 and -7 must be small values, and -0 must be
    // zero.
    EXPECT_TRUE(m.rows[0][1] == BigInt(42) && m.rows[0][1].IsSmall());
    EXPECT_TRUE(m.rows[0][2] == BigInt(-7) && m.rows[0][2].IsSmall());
    EXPECT_TRUE(m.rows[0][3].IsZero());
}

// Messages from the file system begin with the path, followed by ": " and the system's text.
TEST(CddReader, FilesNameThemselvesInEveryMessage) {
    // Scratch files go into the build tree, not the source tree.
    const std::filesystem::path dir =
        std::filesystem::path(POLYCONE_BINARY_DIR) / "tests" / "cdd_file_tmp";
    std::filesystem::create_directories(dir);
    // Returns "" when ReadCddFile succeeds, so a success shows as an empty message.
    auto errorOf = [](const std::string& path) -> std::string {
        try {
            ReadCddFile(path);
        } catch (const TPolyError& e) {
            return e.what();
        }
        return "";
    };
    const std::string missing = (dir / "missing.ine").string();
    EXPECT_EQ(errorOf(missing), missing + ": No such file or directory");
    const std::string folder = (dir / "folder.ext").string();
    // A directory with a .ext name makes the reading fail as a directory, before the extension has
    // any effect.
    std::filesystem::create_directories(folder);
    EXPECT_EQ(errorOf(folder), folder + ": Is a directory");

    // .ext means a V-representation unless the file says otherwise.
    const std::string ext = (POLYCONE_SOURCE_DIR + std::string("/examples/octahedron.ext"));
    // The example file sets the V fallback through its extension. The checks below need only the
    // last row of the result.
    const TCddCone oct = ReadCddFile(ext);
    EXPECT_EQ(oct.representation, TCddRepresentation::V);
    EXPECT_EQ(oct.convention, TCddConvention::Homogenised);
    EXPECT_EQ(Text(oct.vectors).back(), (std::vector<std::string>{"2", "0", "0", "2"}));
}

// Every prefix of every example cdd file gives a clean result or a TPolyError,
// never another exception or a crash.
TEST(CddReader, EveryPrefixOfTheExamples) {
    // Only the .ine and .ext files in the examples directory are read.
    for (const auto& entry : std::filesystem::directory_iterator(
             std::filesystem::path(POLYCONE_SOURCE_DIR) / "examples")) {
        const auto ext = entry.path().extension();
        if (ext != ".ine" && ext != ".ext") continue;
        const std::string bytes = ReadFileBytes(entry.path().string());
        // Every prefix is read, from the empty one up to the whole file, so the work grows with
        // the square of the file's size. The returned message is not used: the checks are
        // BothReadings's agreement and the absence of any exception other than TPolyError.
        for (std::size_t n = 0; n <= bytes.size(); ++n)
            BothReadings(bytes.substr(0, n), TCddRepresentation::H);
    }
}

// A cone of R^3 with two facets, two rays and one line, written in both conventions. The Cone
// convention puts a 0 column in front, so the rows are four wide. The Homogenised convention
// writes the rows as they stand, three wide. In the V block the line comes first, and it is named
// by 'linearity 1 1'.
TEST(CddWriter, BothConventions) {
    TConeDescription c;
    c.n = 3;
    c.facets = {Row({1, 0, 0}), Row({0, 1, 0})};
    c.equations = {};
    c.rays = {Row({1, 0, 0}), Row({0, 1, 0})};
    c.lines = {Row({0, 0, 1})};
    EXPECT_EQ(WriteCddText(c, TCddConvention::Cone),
              "H-representation\nbegin\n 2 4 integer\n 0 1 0 0\n 0 0 1 0\nend\n"
              "V-representation\nlinearity 1 1\nbegin\n 4 4 integer\n 0 0 0 1\n 1 0 0 0\n"
              " 0 1 0 0\n 0 0 1 0\nend\n");
    EXPECT_EQ(
        WriteCddText(c, TCddConvention::Homogenised),
        "H-representation\nbegin\n 2 3 integer\n 1 0 0\n 0 1 0\nend\n"
        "V-representation\nlinearity 1 1\nbegin\n 3 3 integer\n 0 0 1\n 1 0 0\n 0 1 0\nend\n");

    // A homogenised cone inside x0 = 0 (x0 >= 0 and -1 - x0 >= 0, say) holds
    // no point at x0 = 1: the polyhedron is empty and so is its V-representation.
    TConeDescription empty;
    // The only equation is x0 = 0, written as the linearity row 1 0 0. The V block has no rows
    // because the polyhedron at x0 = 1 is empty.
    empty.n = 3;
    empty.equations = {Row({1, 0, 0})};
    empty.lines = {Row({0, 1, 0}), Row({0, 0, 1})};
    EXPECT_EQ(WriteCddText(empty, TCddConvention::Homogenised),
              "H-representation\nlinearity 1 1\nbegin\n 1 3 integer\n 1 0 0\nend\n"
              "V-representation\nbegin\n 0 3 integer\nend\n");
}

TEST(CddWriter, DescriptionFromEngineResultsInBothDirections) {
    // A hand-made result of R^3: one facet, one ray, a linearity row and an
    // equation row, with the skeleton flags of a cone that is not full-dimensional.
    ConeResult<3> r;
    // The ineqs array holds three slots but last = 0, so only the first is a facet. It reads 2 0 4
    // and is expected as 1 0 2 once it is made primitive.
    r.ineqs.ee.resize(3);
    r.ineqs.last = 0;
    r.ineqs.ee[0].comps = {BigInt(2), BigInt(0), BigInt(4)};
    r.rays.ee.resize(2);
    r.rays.last = 0;
    r.rays.ee[0].comps = {BigInt(1), BigInt(0), BigInt(0)};
    // The equation expected below, 0 1 0, is basis[1] divided by 6.
    r.basis[0] = {BigInt(1), BigInt(0), BigInt(0)};
    r.basis[1] = {BigInt(0), BigInt(6), BigInt(0)};
    // The line expected below, 0 0 -1, is coBasis[2] divided by 3.
    r.coBasis[2] = {BigInt(0), BigInt(0), BigInt(-3)};
    r.d = 1;
    r.pDim = 0;
    r.actCrd = {true, true, false};
    r.actSkelCrd = {true, false, false};

    TConeDescription primal = DescribeCone<3>(r);
    EXPECT_EQ(Text(primal.facets), (Rows{{"1", "0", "2"}}));
    EXPECT_EQ(Text(primal.rays), (Rows{{"1", "0", "0"}}));
    EXPECT_EQ(Text(primal.equations), (Rows{{"0", "1", "0"}}));
    EXPECT_EQ(Text(primal.lines), (Rows{{"0", "0", "-1"}}));

    // Fed rays, the engine held the dual: the record holds the user's facets
    // and rays, the linearity space and the span's equations swap roles.
    ConeResult<3> dualResult = r;
    // Parametric input with ineqs and rays swapped gives back the same user facet and ray. The
    // equation and the line trade places: the equation now comes from coBasis[2] and the line from
    // basis[1].
    dualResult.iType = InputType::Parametric;
    std::swap(dualResult.ineqs, dualResult.rays);
    TConeDescription dual = DescribeCone<3>(dualResult);
    EXPECT_EQ(Text(dual.facets), (Rows{{"1", "0", "0"}}));
    EXPECT_EQ(Text(dual.rays), (Rows{{"1", "0", "2"}}));
    EXPECT_EQ(Text(dual.equations), (Rows{{"0", "0", "-1"}}));
    EXPECT_EQ(Text(dual.lines), (Rows{{"0", "1", "0"}}));

    // Pointed and full-dimensional: no equations, whatever the skeleton flags say.
    r.d = 2;
    r.pDim = 2;
    r.actCrd = {true, true, true};
    r.actSkelCrd = {false, false, false};
    TConeDescription full = DescribeCone<3>(r);
    EXPECT_TRUE(full.equations.empty());
    EXPECT_TRUE(full.lines.empty());

    // The text written straight from the records is the description's, with
    // rows made primitive on the way, numbers beyond a machine word, and the
    // empty polyhedron of a homogenised cone inside x0 = 0.
    ConeResult<3> wide = r;
    // last = 1 adds the second ray slot as a ray. Its third entry does not fit in a 64-bit word.
    wide.rays.last = 1;
    // Assign reports whether the text was read. The ASSERT stops the test if the big entry could
    // not be set.
    ASSERT_TRUE(wide.rays.ee[1].comps[2].Assign("-295147905179352825856"));
    wide.rays.ee[1].comps[1] = BigInt(-7);
    ConeResult<3> inside = dualResult;
    // The first ray of the dual becomes the user's facet, and its x0 entry is 0. In the
    // Homogenised convention this places the cone inside x0 = 0.
    inside.rays.ee[0].comps = {BigInt(0), BigInt(-6), BigInt(9)};
    // Each of the four results is written in both conventions. The cdd, ine and ext writers that
    // take a result must each agree with the writer that takes its description.
    for (const ConeResult<3>* result : {&r, &dualResult, &wide, &inside})
        for (TCddConvention convention : {TCddConvention::Cone, TCddConvention::Homogenised}) {
            const TConeDescription described = DescribeCone<3>(*result);
            EXPECT_EQ(WriteCddText<3>(*result, convention), WriteCddText(described, convention));
            EXPECT_EQ(WriteIneText<3>(*result, convention), WriteIneText(described, convention));
            EXPECT_EQ(WriteExtText<3>(*result, convention), WriteExtText(described, convention));
        }
    // In the Homogenised convention, the V block of the cone inside x0 = 0 has zero rows of three
    // entries.
    EXPECT_NE(WriteCddText<3>(inside, TCddConvention::Homogenised).find(" 0 3 integer\nend\n"),
              std::string::npos);
}

// The same cone given by its 1-forms and by its rays and lines (Rays mode)
// comes out the same: facets, rays, equations of the span, linearity space.
TEST(CddWriter, HyperplanesAndRaysModesAgree) {
    // A pointed cone of R^4 of dimension 3: x0 >= 0, x1 >= 0, x0 + x1 + x2 >= 0
    // on the hyperplane x2 + x3 = 0 (given as two opposite 1-forms), with a
    // positive multiple of a facet thrown in.
    VectArrayBIN<4> forms = {{BigInt(1), BigInt(0), BigInt(0), BigInt(0)},
                             {BigInt(0), BigInt(1), BigInt(0), BigInt(0)},
                             {BigInt(0), BigInt(0), BigInt(1), BigInt(1)},
                             {BigInt(0), BigInt(0), BigInt(-1), BigInt(-1)},
                             {BigInt(1), BigInt(1), BigInt(1), BigInt(0)},
                             {BigInt(2), BigInt(0), BigInt(0), BigInt(0)}};
    // The first argument is the index of the last row, not the count. true reads the rows as
    // 1-forms, and an empty string means success.
    PolyhedralCone<4> e;
    ASSERT_EQ(e.ComputePolyhedralCone(static_cast<int>(forms.size()) - 1, forms, true), "");
    const TConeDescription fromForms = DescribeCone<4>(e.TakeResult(InputType::Hyperplanes));
    // The opposite pair of forms gives exactly one equation, and the cone has no lines.
    ASSERT_EQ(fromForms.equations.size(), 1u);
    EXPECT_TRUE(fromForms.lines.empty());

    // The rays found from the forms become the input of a second run.
    VectArrayBIN<4> gens;
    for (auto& r : fromForms.rays)
        gens.push_back({r[0], r[1], r[2], r[3]});
    PolyhedralCone<4> d;
    // false reads the rows as generators, and the result is taken as Parametric.
    ASSERT_EQ(d.ComputePolyhedralCone(static_cast<int>(gens.size()) - 1, gens, false), "");
    const TConeDescription fromRays = DescribeCone<4>(d.TakeResult(InputType::Parametric));

    // Sorting the rows in words compares them as sets, whatever order each run gives.
    auto sorted = [](std::vector<TIntRow> rows) {
        Rows t = Text(rows);
        std::sort(t.begin(), t.end());
        return t;
    };
    EXPECT_EQ(sorted(fromRays.rays), sorted(fromForms.rays));
    EXPECT_TRUE(fromRays.lines.empty());
    ASSERT_EQ(fromRays.equations.size(), 1u);
    // The equation is x2 + x3 = 0, up to sign; facets are unique up to adding it.
    EXPECT_EQ(Text(fromRays.equations)[0][0], "0");
    EXPECT_EQ(Text(fromRays.equations)[0][1], "0");
    EXPECT_EQ(fromRays.equations[0][2], fromRays.equations[0][3]);
    EXPECT_EQ(mpz_cmpabs_ui(fromRays.equations[0][2].mpz(), 1), 0);
    // The facets may differ by multiples of the equation, so only their number is compared
    // directly; the loop below checks each facet against the rays.
    EXPECT_EQ(fromRays.facets.size(), fromForms.facets.size());
    for (auto& f : fromRays.facets) {
        // Each facet is positive on some rays, zero on the others, and vanishes on
        // no fewer rays than a facet of a 3-dimensional pointed cone needs (2).
        int zeros = 0;
        for (auto& r : fromForms.rays) {
            // The exact product of a facet with a ray must be nonnegative, and a zero counts the
            // ray as lying on the facet.
            BigInt v = f[0] * r[0] + f[1] * r[1] + f[2] * r[2] + f[3] * r[3];
            EXPECT_GE(v.Sign(), 0);
            zeros += v.IsZero();
        }
        EXPECT_GE(zeros, 2);
    }
}
