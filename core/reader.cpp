#include "core/reader.h"

#include "core/failure.h"

namespace pc {

namespace {

enum class CharClass { Digit, Minus, Separator, Ignored, Other };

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

} // namespace

template <int N> void ReadVectorN(const std::string& txt, int& pos, BigInt* comps, int& count) {
    count = 0;
    const int len = static_cast<int>(txt.size());
    std::string number;
    bool inNumber = false, minusPending = false;

    auto store = [&] {
        comps[count].Assign(number);
        ++count;
        number.clear();
        inNumber = false;
    };

    // Everything before the first digit or minus is passed over.
    while (pos < len) {
        const char c = txt[pos++];
        const CharClass k = ClassOf(c);
        if (k == CharClass::Digit) {
            number.assign(1, c);
            inNumber = true;
            break;
        }
        if (k == CharClass::Minus) {
            minusPending = true;
            break;
        }
    }
    if (!inNumber && !minusPending) return;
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
                number.push_back(c);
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
            number.assign(minusPending ? "-" : "");
            number.push_back(c);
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
        if (static_cast<std::size_t>(lastC) >= cc.size()) cc.resize(lastC + 50);
    }
    --lastC; // the loop always ends on an incomplete read
    return lastC >= 0;
}

template void ReadVectorN<4>(const std::string&, int&, BigInt*, int&);
template void ReadVectorN<3>(const std::string&, int&, BigInt*, int&);
template bool ReadHyperplanes<4>(const std::string&, VectArrayBI03&, int&);
template bool ReadHyperplanes<3>(const std::string&, VectArrayBI02&, int&);

} // namespace pc
