#include "core/text_sink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace pc;

namespace {

BigInt Power(long base, int exponent, int sign) {
    BigInt x(sign);
    for (int i = 0; i < exponent; ++i)
        x *= BigInt(base);
    return x;
}

} // namespace

// A streaming sink hands on the same text as the measured string, in pieces
// no larger than its buffer except for one piece longer than the buffer by
// itself; numbers of every width, also where one ends the buffer.
TEST(TextSink, StreamedTextIsTheComposedText) {
    std::vector<BigInt> numbers = {
        BigInt(0),         BigInt(-1),       BigInt(INT64_MAX >> 1), BigInt(-(INT64_MAX >> 1)),
        Power(2, 63, 1),   Power(2, 64, -1), Power(10, 19, 1),       Power(10, 19, -1),
        Power(7, 5000, -1)};
    const std::string longWord(TTextSink::kStreamBuffer + 17, 'w');
    const auto write = [&](TTextSink& s) {
        for (int round = 0; round < 400; ++round)
            for (const BigInt& x : numbers) {
                s.Put(" ");
                s.Put(x);
                s.PutBlanks(round % 70);
                s.PutInteger(-round);
            }
        s.Put(longWord);
        s.Put(numbers.back());
        s.Put("\n");
    };
    const std::string composed = ComposeText(write);

    std::string streamed;
    std::size_t largest = 0, pieces = 0;
    TTextSink sink([&](std::string_view piece) {
        EXPECT_FALSE(piece.empty());
        if (piece.size() != longWord.size()) largest = std::max(largest, piece.size());
        streamed.append(piece);
        ++pieces;
    });
    write(sink);
    EXPECT_EQ(sink.Back(), '\n');
    sink.Finish();
    EXPECT_EQ(sink.Size(), composed.size());
    EXPECT_EQ(streamed, composed);
    EXPECT_GT(pieces, 10u);
    EXPECT_LE(largest, TTextSink::kStreamBuffer);
}
