// The integer-list reader of every editor on any bytes, in both dimensions.
// What it reads must read back unchanged from the plainest text of the
// syntax, one "{a, b, c, d}" per line, so that rewriting an editor with the
// vectors it held never changes them.

#include "core/failure.h"
#include "core/reader.h"
#include "tests/fuzz/fuzz_check.h"

#include <cstdint>
#include <string>

namespace {

template <int N> void ReadAndReadBack(const std::string& txt) {
    pc::VectArrayBIN<N> cc;
    int lastC = -2;
    bool any = false;
    try {
        any = pc::ReadHyperplanes<N>(txt, cc, lastC);
    } catch (const pc::TPolyError&) {
        FUZZ_CHECK(txt.empty()); // the only refusal: nothing to read
        return;
    }
    FUZZ_CHECK(any == (lastC >= 0));
    FUZZ_CHECK(lastC >= -1 && lastC < static_cast<int>(cc.size()));
    if (!any) return;

    std::string plain;
    for (int i = 0; i <= lastC; ++i) {
        plain += '{';
        for (int k = 0; k < N; ++k)
            plain += (k ? ", " : "") + cc[i][k].ToString();
        plain += "}\n";
    }
    pc::VectArrayBIN<N> back;
    int lastBack = -2;
    FUZZ_CHECK(pc::ReadHyperplanes<N>(plain, back, lastBack));
    FUZZ_CHECK(lastBack == lastC);
    for (int i = 0; i <= lastC; ++i)
        for (int k = 0; k < N; ++k)
            FUZZ_CHECK(back[i][k] == cc[i][k]);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string txt(reinterpret_cast<const char*>(data), size);
    ReadAndReadBack<4>(txt);
    ReadAndReadBack<3>(txt);
    return 0;
}
