/*
 * Checks the reader that turns free-form text into fixed-width vectors of big integers. A table of
 * syntax cases is read at both four and three components, so each row shows where vectors end and
 * which numbers are dropped as incomplete. Further tests cover the single-vector readers' position
 * and count, the error on empty text, exactness for very long numbers and long lists, and random
 * bytes. ReadAll turns what ReadHyperplanes stored into decimal strings, so each case compares
 * plain string tables.
 */
#include "core/reader.h"

#include "core/failure.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace pc;

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Reads txt as N-component vectors and returns rows 0..lastC as decimal strings; the result is
// empty when lastC ends negative.
template <int N> Rows ReadAll(const std::string& txt) {
    VectArrayBIN<N> cc;
    // Starts negative so the check below sees whether the reader stored anything: its boolean
    // result must be true exactly when lastC ends at 0 or above.
    int lastC = -7;
    const bool ok = ReadHyperplanes<N>(txt, cc, lastC);
    EXPECT_EQ(ok, lastC >= 0);
    Rows rows;
    for (int i = 0; i <= lastC; ++i) {
        rows.emplace_back();
        for (auto& x : cc[i])
            rows.back().push_back(x.ToString());
    }
    return rows;
}

} // namespace

TEST(IntegerListReader, SyntaxTable) {
    struct Case {
        const char* what;
        std::string text;
        Rows four;  // read with 4 components
        Rows three; // read with 3 components
    } cases[] = {
        {"nested braces",
         "{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}",
         {{"1", "0", "0", "0"}, {"0", "1", "0", "0"}, {"0", "0", "1", "0"}},
         {{"1", "0", "0"}}},
        {"a semicolon and a full stop end vectors",
         "1 2 3 4; 5 6 7 8.",
         {{"1", "2", "3", "4"}, {"5", "6", "7", "8"}},
         {{"1", "2", "3"}, {"4", "5", "6"}}},
        {"a fifth number starts an incomplete vector",
         "1, 2, 3, 4, 5",
         {{"1", "2", "3", "4"}},
         {{"1", "2", "3"}}},
        {"a line break joins digits",
         "1 2 3 4\n5 6 7 8",
         {{"1", "2", "3", "45"}},
         {{"1", "2", "3"}, {"45", "6", "7"}}},
        {"minus signs", "{1, -2, 3, -4}", {{"1", "-2", "3", "-4"}}, {{"1", "-2", "3"}}},
        {"a minus must touch its digits", "{1, - 2, 3, 4}", {}, {}},
        {"backslash and line break inside a number",
         "{123\\\n456, 0, 0, 1}",
         {{"123456", "0", "0", "1"}},
         {{"123456", "0", "0"}}},
        {"a full stop inside a vector", "(23, 34. 12, 32)", {}, {}},
        {"last digit at the very end", "1 2 3 4", {{"1", "2", "3", "4"}}, {{"1", "2", "3"}}},
        {"a trailing line break drops the last number", "1 2 3 4\n", {}, {{"1", "2", "3"}}},
        {"only letters", "no numbers here", {}, {}},
        {"plus signs and double minus",
         "+7 -+7 --5 ,,;0",
         {{"7", "-7", "-5", "0"}},
         {{"7", "-7", "-5"}}},
        {"a minus right after a number", "12-3 4 5 6", {}, {}},
        {"tabs, escapes and NULs are ignored",
         std::string("1\t2 3\x1b 4\0 9 9 9 9", 17),
         {{"12", "3", "4", "9"}},
         {{"12", "3", "4"}, {"9", "9", "9"}}},
        {"bytes above 127 are other characters",
         "\xe9 1 2 3 4 \xff 5 6 7 8\xa0",
         {{"1", "2", "3", "4"}, {"5", "6", "7", "8"}},
         {{"1", "2", "3"}}},
        {"a lone minus at the end", "1 2 3 4 -", {{"1", "2", "3", "4"}}, {{"1", "2", "3"}}},
        {"a backslash at the end", "1 2 3 4 5\\", {{"1", "2", "3", "4"}}, {{"1", "2", "3"}}},
        {"a single digit", "7", {}, {}},
        // 18 digits are read as a machine word, 19 and more as text: numbers
        // at that edge, broken by a backslash inside, with leading zeros.
        {"numbers of 18 and 19 digits",
         "-999999999999999999 1000000000000000000 -46116860184\\\n27387905 "
         "00000000000000000000000000042",
         {{"-999999999999999999", "1000000000000000000", "-4611686018427387905", "42"}},
         {{"-999999999999999999", "1000000000000000000", "-4611686018427387905"}}},
    };
    // Each text is read at both widths. For example, "1 2 3 4; 5 6 7 8." gives two rows at four
    // components, but at three it gives {1,2,3} and {4,5,6}, and the trailing 7 and 8 are dropped
    // as an incomplete vector.
    for (const auto& c : cases) {
        EXPECT_EQ(ReadAll<4>(c.text), c.four) << c.what;
        EXPECT_EQ(ReadAll<3>(c.text), c.three) << c.what;
    }
}

TEST(IntegerListReader, SingleVectorReportsPositionAndCount) {
    const std::string txt = "ab -12, 5 x";
    BigInt comps[4];
    int pos = 0, count = -1;
    ReadVector03(txt, pos, comps, count);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(pos, 11); // stopped at the letter x, 1-based
    EXPECT_EQ(comps[0], BigInt(-12));
    EXPECT_EQ(comps[1], BigInt(5));
    // Empty text reads no number: the count is 0 and pos stays at 0.
    pos = 0;
    ReadVector02("", pos, comps, count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(pos, 0);
}

TEST(IntegerListReader, EmptyTextIsAnError) {
    VectArrayBI03 cc;
    int lastC = 0;
    // Unlike text with no numbers, which only returns no vectors, empty text throws TPolyError.
    try {
        ReadHyperplanes<4>("", cc, lastC);
        FAIL() << "no error";
    } catch (const TPolyError& e) {
        EXPECT_STREQ(e.what(), "Failed reading initial data");
    }
}

TEST(IntegerListReader, HugeNumbersAndLongListsAreExact) {
    // One hundred thousand digits, far beyond a machine word, must come back digit for digit with
    // the sign kept.
    const std::string huge(100000, '7');
    const Rows rows = ReadAll<4>("{" + huge + ", -" + huge + ", 0, 1}");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], huge);
    EXPECT_EQ(rows[0][1], "-" + huge);

    std::string many; // more vectors than the initial slots, grown 50 at a time
    // The first component is each vector's index, so the check below also proves the vectors keep
    // their order.
    for (int i = 0; i < 237; ++i)
        many += "{" + std::to_string(i) + ",1,2,3}\n";
    const Rows got = ReadAll<4>(many);
    ASSERT_EQ(got.size(), 237u);
    for (int i = 0; i < 237; ++i)
        EXPECT_EQ(got[i][0], std::to_string(i));
}

TEST(IntegerListReader, RandomBytesNeverCrash) {
    // A fixed seed makes every trial repeat exactly when a failure is rerun.
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> byte(0, 255), len(0, 200);
    const std::string alphabet = "0123456789-,; {}\\\n\r\t+.";
    for (int trial = 0; trial < 2000; ++trial) {
        std::string txt(len(rng), '\0');
        for (auto& c : txt)
            c = byte(rng) < 200 ? alphabet[byte(rng) % alphabet.size()] : char(byte(rng));
        // Empty text is skipped because it throws, as shown in EmptyTextIsAnError.
        if (txt.empty()) continue;
        VectArrayBI03 cc4;
        VectArrayBI02 cc3;
        int lastC;
        // No result is checked: the trial fails only if either read throws or crashes.
        ReadHyperplanes<4>(txt, cc4, lastC);
        ReadHyperplanes<3>(txt, cc3, lastC);
    }
}
