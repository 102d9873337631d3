// Reads a text of 100,000 four-component vectors with 30-digit entries and
// prints the throughput; run with a larger count to check that the reader is
// linear in the text length.
#include "core/reader.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

int main(int argc, char** argv) {
    const int vectors = argc > 1 ? std::atoi(argv[1]) : 100000;
    std::mt19937_64 rng(1);
    std::string txt = "{";
    for (int i = 0; i < vectors; ++i) {
        txt += i ? ",\n{" : "{";
        for (int k = 0; k < 4; ++k) {
            if (k) txt += ", ";
            if (rng() % 2) txt += '-';
            txt += char('1' + rng() % 9);
            for (int d = 1; d < 30; ++d)
                txt += char('0' + rng() % 10);
        }
        txt += "}";
    }
    txt += "}";
    pc::VectArrayBI03 cc;
    int lastC = -1;
    const auto t0 = std::chrono::steady_clock::now();
    pc::ReadHyperplanes<4>(txt, cc, lastC);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("reader: %d vectors, %.1f MB in %.3f s: %.1f MB/s\n", lastC + 1, txt.size() / 1e6,
                s, txt.size() / 1e6 / s);
    return lastC + 1 == vectors ? 0 : 1;
}
