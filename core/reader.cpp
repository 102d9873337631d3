/*
 * Parses a text into vectors of N exact integers, for N = 4 and N = 3. ReadHyperplanes calls
 * ReadVectorN again and again on one text, each call resuming at the position the last one left,
 * and stops at the first vector with fewer than N numbers. Digits gather in a machine word and
 * become text only past 18, so short numbers never reach GMP.
 */
#include "core/reader.h"

#include "core/failure.h"

#include <cstdint>
#include <string>

namespace pc {

namespace {

enum class CharClass { Digit, Minus, Separator, Ignored, Other };

// Ignored characters are skipped without ending a number or a vector; any character of class Other
// ends the read.
CharClass ClassOf(char c) {
    switch (c) {
    case '-':
        return CharClass::Minus;
    case ' ':
    case ',':
    case ';':
        return CharClass::Separator;
    case '\0':
    case '\t':
    case '\n':
    case '\r':
    case 27:
    case '+':
    case '\\':
        return CharClass::Ignored;
    default:
        return (c >= '0' && c <= '9') ? CharClass::Digit : CharClass::Other;
    }
}

// The number being read: its value while it has at most 18 digits (no text,
// no GMP), its text from the 19th digit on.
struct PendingNumber {
    bool negative = false;
    int64_t value = 0;
    int digits = 0;
    std::string text;

    void Start(bool minus, char c) {
        negative = minus;
        value = c - '0';
        digits = 1;
    }
    void Add(char c) {
        // Eighteen digits stay below 10^18, so value * 10 + digit cannot overflow an int64_t; at
        // the 19th digit the value so far turns into signed text, and digits are appended to it
        // from then on.
        if (digits < 18) {
            value = value * 10 + (c - '0');
        } else {
            if (digits == 18) text = (negative ? "-" : "") + std::to_string(value);
            text.push_back(c);
        }
        ++digits;
    }
    void StoreInto(BigInt& x) const {
        if (digits <= 18)
            x = negative ? -value : value;
        else
            x.Assign(text);
    }
};

} // namespace

// Reads up to N numbers into comps, which must have room for N, and leaves pos just past the
// character that ended the read; count tells how many were read. After a number, only a separator
// lets the vector go on.
template <int N> void ReadVectorN(const std::string& txt, int& pos, BigInt* comps, int& count) {
    count = 0;
    const int len = static_cast<int>(txt.size());
    PendingNumber number;
    bool inNumber = false, minusPending = false;

    auto store = [&] {
        number.StoreInto(comps[count]);
        ++count;
        inNumber = false;
    };

    // Everything before the first digit or minus is passed over.
    while (pos < len) {
        const char c = txt[pos++];
        const CharClass k = ClassOf(c);
        if (k == CharClass::Digit) {
            number.Start(false, c);
            inNumber = true;
            break;
        }
        if (k == CharClass::Minus) {
            minusPending = true;
            break;
        }
    }
    if (!inNumber && !minusPending) return;
    // A number is stored on its last digit when the text ends there, since the loop would
    // otherwise exit without storing it.
    if (inNumber && pos == len) {
        store();
        return;
    }

    while (pos < len) {
        const char c = txt[pos++];
        const CharClass k = ClassOf(c);
        if (k == CharClass::Ignored) continue;
        if (inNumber) {
            if (k == CharClass::Digit) {
                number.Add(c);
                if (pos == len) store();
                continue;
            }
            store();
            if (count == N) return;
            if (k != CharClass::Separator) return;
            continue;
        }
        switch (k) {
        case CharClass::Minus:
            minusPending = true;
            break;
        case CharClass::Separator:
            if (minusPending) return; // a minus must touch its digits
            break;
        case CharClass::Digit:
            number.Start(minusPending, c);
            minusPending = false;
            inNumber = true;
            if (pos == len) store();
            break;
        default:
            return;
        }
    }
}

template <int N> bool ReadHyperplanes(const std::string& txt, VectArrayBIN<N>& cc, int& lastC) {
    if (txt.empty()) throw TPolyError("Failed reading initial data");
    if (cc.size() < kInitialInputSlots) cc.resize(kInitialInputSlots);
    int pos = 0, count = 0;
    lastC = 0;
    for (;;) {
        ReadVectorN<N>(txt, pos, cc[lastC].data(), count);
        if (count != N) break;
        ++lastC;
        // Growing ahead keeps a slot ready for the next read, including the final incomplete one,
        // which still writes into cc[lastC].
        if (static_cast<std::size_t>(lastC) >= cc.size()) cc.resize(lastC + 50);
    }
    // For example, eight numbers with N = 4 leave lastC at 2, then 1, the index of the last
    // complete vector; -1 when none was read.
    --lastC; // the loop always ends on an incomplete read
    return lastC >= 0;
}

template void ReadVectorN<4>(const std::string&, int&, BigInt*, int&);
template void ReadVectorN<3>(const std::string&, int&, BigInt*, int&);
template bool ReadHyperplanes<4>(const std::string&, VectArrayBI03&, int&);
template bool ReadHyperplanes<3>(const std::string&, VectArrayBI02&, int&);

} // namespace pc
