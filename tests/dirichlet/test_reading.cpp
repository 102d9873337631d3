/*
 * Tests how the Dirichlet reader turns the editor texts (quadratic form, base point, word length,
 * generating matrices, conjugating matrix) into a DirichletData. It also checks how the reader
 * rewrites those texts and reports problems through an inform callback. A table of ReadingCase
 * rows drives RunCase, which collects every message with its beep flag and catches TPolyError,
 * then compares the outcome with the row. Separate tests cover the "auto" word length and the
 * bound it grows to, the values of one good reading, growth of the matrix array past 100 entries,
 * and small 3x3 matrices written with or without blanks.
 */
#include "core/failure.h"
#include "dirichlet/dirichlet_data.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

using namespace pc;

namespace {

const char* const kIdentity4 = "{{1,0,0,0},{0,1,0,0},{0,0,1,0},{0,0,0,1}}";
const char* const kQ4 = "{{-1,0,0,0},{0,1,0,0},{0,0,1,0},{0,0,0,1}}";
// Determinant 2; its adjoint diag(1,2,2,2) is checked in ValuesOfAGoodReading.
const char* const kDiag2_4 = "{{2,0,0,0},{0,1,0,0},{0,0,1,0},{0,0,0,1}}";
// The first two rows (1,2) and (2,4) are proportional, so the determinant is 0 and the reader must
// refuse it as a conjugating matrix.
const char* const kSingular4 = "{{1,2,0,0},{2,4,0,0},{0,0,1,0},{0,0,0,1}}";
const char* const kIdentity3 = "{{1,0,0},{0,1,0},{0,0,1}}";
// The trailing comma makes Twice(kMirror3) read as "{{..}},, {{..}}," and still gives two matrices
// (lastDirM 1).
const char* const kMirror3 = "{{1,0,0},{0,1,0},{0,0,-1}},";

using Messages = std::vector<std::pair<std::string, bool>>;

// One expected reading; n picks RunCase<4> or RunCase<3>, and every field after texts is compared
// against what the reader left behind.
struct ReadingCase {
    const char* name;
    int n; // components: 4 for R^4, 3 for R^3
    TDirichletTexts texts;
    bool ok;
    std::string thrown;         // the error's message, "" when none is expected
    Messages messages;          // what reaches the status bar, with the beep flag
    std::string wordLengthText; // the word-length editor afterwards
    // Expected DirWLength; only compared when some matrix was read.
    int wordLength;
    std::string conjText; // the conjugating-matrix editor afterwards
    // Expected flag telling whether an external conjugating matrix is in force.
    bool withExtConj;
    int lastDirM; // -1: no matrix read
};

// Builds the aggregate in TDirichletTexts order {q, point, wordLength, gen, conj}. The default
// form kQ4 is diag(-1,1,1,1) and the default word length is "2".
TDirichletTexts Texts4(std::string gen, std::string wl = "2", std::string point = "{1,2,3,4}",
                       std::string conj = "", std::string q = kQ4) {
    return {q, point, wl, gen, conj};
}

// Two copies of m joined by ", ", for texts holding two generating matrices.
std::string Twice(const char* m) {
    return std::string(m) + ", " + m;
}

// The table of the corrections and messages of the reading.
const std::vector<ReadingCase>& Cases() {
    // Built once on first call; the returned reference stays valid for the whole run.
    static const std::vector<ReadingCase> cases = {
        {"identity in braces", 4, Texts4(kIdentity4), true, "", {}, "2", 2, "", false, 0},
        // The first character is passed over: 1 0 0 0 0 1 ... reads (0,0,0,0) first.
        {"plain list loses its first digit",
         4,
         Texts4("1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1", "2", "{1,2,3,4}", kDiag2_4),
         false,
         "",
         {},
         "2",
         2,
         "",
         false,
         -1},
        // A 3x3 matrix of one-digit entries takes fewer than 30 characters.
        {"R^3 identity of 25 characters",
         3,
         {"{{-1,0,0},{0,1,0},{0,0,1}}", "{1, 2, 3}", "2", kIdentity3, ""},
         true,
         "",
         {},
         "2",
         2,
         "",
         false,
         0},
        {"R^3 text without a complete matrix",
         3,
         {"{{-1,0,0},{0,1,0},{0,0,1}}", "{1, 2, 3}", "2", "{{1,0,0},{0,1,0},{0,0", ""},
         false,
         "",
         {},
         "2",
         2,
         "",
         false,
         -1},
        {"two matrices and an incomplete row",
         4,
         Texts4(Twice(kIdentity4) + ", {{1,2,3"),
         true,
         "",
         {},
         "2",
         2,
         "",
         false,
         1},
        {"word length 0",
         4,
         Texts4(kIdentity4, "0"),
         true,
         "",
         {{"Changed zero word length to 1", true}},
         "1",
         1,
         "",
         false,
         0},
        {"word length -3",
         4,
         Texts4(kIdentity4, "-3"),
         true,
         "",
         {{"Changed zero word length to 1", true}},
         "1",
         1,
         "",
         false,
         0},
        {"word length 11",
         4,
         Texts4(kIdentity4, "11"),
         true,
         "",
         {{"Word length too big. Changed to 10", true}},
         "10",
         10,
         "",
         false,
         0},
        {"word length of many digits",
         4,
         Texts4(kIdentity4, "123456789012345678901234567890"),
         true,
         "",
         {{"Word length too big. Changed to 10", true}},
         "10",
         10,
         "",
         false,
         0},
        {"word length abc", 4, Texts4(kIdentity4, "abc"), true, "", {}, "2", 2, "", false, 0},
        // The window's growing orbit is no length here: a reader that does not
        // offer it falls back as for any other word.
        {"word length auto", 4, Texts4(kIdentity4, "auto"), true, "", {}, "2", 2, "", false, 0},
        {"word length 10", 4, Texts4(kIdentity4, "10"), true, "", {}, "10", 10, "", false, 0},
        {"base point of three components",
         4,
         Texts4(kIdentity4, "2", "{1,2,3}"),
         false,
         "",
         {{"Wrong data for base point", true}},
         "2",
         2,
         "",
         false,
         0},
        {"base point text too short",
         4,
         Texts4(kIdentity4, "2", "{1,2}"),
         false,
         "",
         {{"Insufficient data for base point", true}},
         "2",
         2,
         "",
         false,
         0},
        {"R^3 base point 1 2 3",
         3,
         {"{{-1,0,0},{0,1,0},{0,0,1}}", "1 2 3", "2", Twice(kMirror3), ""},
         false,
         "",
         {{"Insufficient data for base point", true}},
         "2",
         2,
         "",
         false,
         1},
        {"R^3 base point {1, 2, 3}",
         3,
         {"{{-1,0,0},{0,1,0},{0,0,1}}", "{1, 2, 3}", "2", Twice(kMirror3), ""},
         true,
         "",
         {},
         "2",
         2,
         "",
         false,
         1},
        {"conjugating identity",
         4,
         Texts4(kIdentity4, "2", "{1,2,3,4}", kIdentity4),
         true,
         "",
         {},
         "2",
         2,
         "",
         false,
         0},
        {"conjugating matrix singular",
         4,
         Texts4(kIdentity4, "2", "{1,2,3,4}", kSingular4),
         true,
         "",
         {{"Given matrix is singular. Identity shall be used", false}},
         "2",
         2,
         "",
         false,
         0},
        {"conjugating matrix unreadable",
         4,
         Texts4(kIdentity4, "2", "{1,2,3,4}", "{{1,0,0,0},{0,1}}"),
         true,
         "",
         {{"Could not read external conjugating matrix. Identity shall be used", false}},
         "2",
         2,
         "",
         false,
         0},
        {"conjugating editor of blanks",
         4,
         Texts4(kIdentity4, "2", "{1,2,3,4}", " \r\n"),
         true,
         "",
         {},
         "2",
         2,
         "",
         false,
         0},
        {"conjugating matrix in force",
         4,
         Texts4(kIdentity4, "2", "{1,2,3,4}", kDiag2_4),
         true,
         "",
         {},
         "2",
         2,
         kDiag2_4,
         true,
         0},
        {"failed base point empties a valid conjugating matrix",
         4,
         Texts4(kIdentity4, "2", "{1,2}", kDiag2_4),
         false,
         "",
         {{"Insufficient data for base point", true}},
         "2",
         2,
         "",
         false,
         0},
        // The error leaves the reading before the conjugating matrix is looked at.
        {"quadratic form of three rows",
         4,
         Texts4(kIdentity4, "2", "{1,2,3,4}", kDiag2_4, "{{1,0,0,0},{0,1,0,0},{0,0,1,0}}"),
         false,
         "Could not read quadratic form",
         {},
         "2",
         2,
         kDiag2_4,
         false,
         0},
    };
    return cases;
}

template <int N> void RunCase(const ReadingCase& c) {
    // A copy, because the reader rewrites the texts (word length, conjugating editor) and those
    // edits are compared afterwards.
    TDirichletTexts texts = c.texts;
    DirichletData<N> data;
    Messages messages;
    // Records each status-bar message in call order, so both the text and the beep flag can be
    // compared as a vector.
    const InformFn inform = [&](const std::string& msg, bool beep) {
        messages.emplace_back(msg, beep);
    };
    bool ok = false;
    std::string thrown;
    // Only TPolyError is turned into a message; any other exception escapes and fails the test.
    try {
        ok = ReadDataDirichlet<N>(texts, data, inform);
    } catch (const TPolyError& e) {
        thrown = e.what();
    }
    EXPECT_EQ(ok, c.ok);
    // Stays "" when nothing is thrown, which matches the rows that expect no error.
    EXPECT_EQ(thrown, c.thrown);
    EXPECT_EQ(messages, c.messages);
    EXPECT_EQ(data.lastDirM, c.lastDirM);
    EXPECT_EQ(texts.conj, c.conjText);
    EXPECT_EQ(data.withExtConj, c.withExtConj);
    // When no matrix was read (lastDirM -1), the word length is not looked at, as in the
    // plain-list and incomplete R^3 rows.
    if (c.lastDirM >= 0) {
        EXPECT_EQ(texts.wordLength, c.wordLengthText);
        EXPECT_EQ(data.DirWLength, c.wordLength);
    }
}

TEST(DirichletReading, MessagesAndCorrections) {
    for (const ReadingCase& c : Cases()) {
        // Names the failing row in GoogleTest's output, since all rows share one test.
        SCOPED_TRACE(c.name);
        // Any n other than 4 runs as R^3.
        if (c.n == 4)
            RunCase<4>(c);
        else
            RunCase<3>(c);
    }
}

// The word length "auto" and the bound of the orbit it grows, as typed.
TEST(DirichletReading, GrowingOrbitLengths) {
    // Surrounding blanks and letter case are ignored, so " Auto\t" and "AUTO\r\n" count as auto.
    for (const char* text : {"auto", " Auto\t", "AUTO\r\n"})
        EXPECT_TRUE(IsAutoWordLength(text)) << text;
    // Inner blanks, extra words or a longer word are not auto, and neither is the empty text.
    for (const char* text : {"", "2", "au to", "auto 5", "automatic"})
        EXPECT_FALSE(IsAutoWordLength(text)) << text;

    struct Case {
        const char* typed;
        int bound;
        const char* shown; // the editor afterwards
        Messages messages;
    };
    // A valid number keeps the editor text as typed (" 7 " stays " 7 "). Empty or unreadable text
    // becomes 30 silently. Values below 1 or above 100 are clamped with a beeping message, and the
    // editor shows the clamped value.
    const Case cases[] = {
        {"45", 45, "45", {}},
        {" 7 ", 7, " 7 ", {}},
        {"100", 100, "100", {}},
        {"", 30, "30", {}},
        {"x", 30, "30", {}},
        {"0", 1, "1", {{"Changed zero max word length to 1", true}}},
        {"-2", 1, "1", {{"Changed zero max word length to 1", true}}},
        {"101", 100, "100", {{"Max word length too big. Changed to 100", true}}},
        {"123456789012345678901234567890",
         100,
         "100",
         {{"Max word length too big. Changed to 100", true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        std::string text = c.typed;
        Messages messages;
        // Returns the bound and may rewrite text in place; the lambda collects messages the same
        // way RunCase does.
        const int bound = ReadGrownWordLength(
            text, [&](const std::string& msg, bool beep) { messages.emplace_back(msg, beep); });
        EXPECT_EQ(bound, c.bound);
        EXPECT_EQ(text, c.shown);
        EXPECT_EQ(messages, c.messages);
    }
}

TEST(DirichletReading, ValuesOfAGoodReading) {
    // The two generating matrices are separated only by a blank, and the first base point
    // component exceeds 64 bits, so it is compared as a string.
    TDirichletTexts texts =
        Texts4(std::string(kIdentity4) + " {{0,1,0,0},{1,0,0,0},{0,0,1,0},{0,0,0,-1}}", "3",
               "{123456789012345678901234567890,-2,3,4}", kDiag2_4);
    DirichletData03 data;
    // A null inform is accepted here because this reading produces no message.
    ASSERT_TRUE(ReadDataDirichlet03(texts, data, nullptr));
    EXPECT_EQ(data.lastDirM, 1);
    // Row 0 of the second matrix is (0,1,0,0), so entry [0][1] is 1.
    EXPECT_EQ(data.DirM[1][0][1], 1);
    EXPECT_EQ(data.DirM[1][3][3], -1);
    EXPECT_EQ(data.DirWLength, 3);
    // Comes from the default form kQ4, diag(-1,1,1,1).
    EXPECT_EQ(data.QForm[0][0], -1);
    EXPECT_EQ(data.QPoint[0].ToString(), "123456789012345678901234567890");
    EXPECT_EQ(data.QPoint[1], -2);
    // adj(diag(2,1,1,1)) = diag(1,2,2,2), det 2.
    EXPECT_EQ(data.det, 2);
    EXPECT_EQ(data.Adjoint[0][0], 1);
    EXPECT_EQ(data.Adjoint[1][1], 2);
    EXPECT_EQ(data.Adjoint[0][1], 0);
}

TEST(DirichletReading, GenerationMatricesGrowBeyondTheirFirstSlots) {
    std::string text;
    // 100 identity matrices, each followed by a comma and a CRLF, so the reader must grow dirM
    // past whatever it holds at first.
    for (int i = 0; i < 100; ++i)
        text += std::string(kIdentity4) + ",\r\n";
    MatrixArray0303BI dirM;
    int lastDirM = -1;
    ASSERT_TRUE(ReadGenMatrices<4>(text, dirM, lastDirM));
    EXPECT_EQ(lastDirM, 99);
    // Only a lower bound, since the array may keep spare slots beyond lastDirM.
    EXPECT_GE(dirM.size(), 100u);
    EXPECT_EQ(dirM[99][3][3], 1);

    // A text without a complete matrix gives none, however short.
    EXPECT_FALSE(ReadGenMatrices<4>("{{1,0,0,0}}", dirM, lastDirM));
    EXPECT_EQ(lastDirM, -1);
    EXPECT_FALSE(ReadGenMatrices<4>("", dirM, lastDirM));
    EXPECT_EQ(lastDirM, -1);
}

// One small generating matrix reads the same whether or not blanks follow its
// commas.
TEST(DirichletReading, ShortTextsGiveTheirMatrices) {
    for (const char* text :
         {"{{0,1,0},{-1,0,0},{0,0,-1}}", "{{0, 1, 0}, {-1, 0, 0}, {0, 0, -1}}"}) {
        SCOPED_TRACE(text);
        MatrixArray0202BI dirM;
        int lastDirM = -1;
        ASSERT_TRUE(ReadGenMatrices<3>(text, dirM, lastDirM));
        EXPECT_EQ(lastDirM, 0);
        // The entries include negatives, so a sign lost in parsing shows up here.
        const long want[3][3] = {{0, 1, 0}, {-1, 0, 0}, {0, 0, -1}};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(dirM[0][r][c], want[r][c]);
    }
}

} // namespace
