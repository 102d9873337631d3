#pragma once
// polycone-cli's command line, parsed into a TOptions record: a usage error
// is thrown before anything is read.

#include "dirichlet/dirichlet_data.h"
#include "model/input_file.h"

#include <cstdint>
#include <optional>
#include <string>

namespace pc {

extern const char* const kUsageText;

// What --format writes.
enum class TOutputFormat { Report, Cdd, Ine, Ext, Json, Off, Obj, Stl };

// The format's name on the command line ("report", "cdd", …).
const char* NameOf(TOutputFormat format);

struct TOptions {
    TOutputFormat format = TOutputFormat::Report;
    std::string output; // -o: the file for the report or the cdd text; "" for standard output
    bool sortBefore = false;
    bool sortAfter = false;
    int threads = 0;    // 0: one per logical processor
    bool orbit = false; // Dirichlet: each point of the ball once instead of every word
    // --word-length auto: the ball grows until the hyperbolic domain is
    // complete, up to maxWordLength.
    bool autoWordLength = false;
    int maxWordLength = kDefaultGrownWordLength;
    bool maxWordLengthGiven = false;
    std::string png;
    int size = 496;
    bool sizeGiven = false;
    bool cube = false;
    // --seed: the facets' colours drawn from it, so that the picture repeats;
    // from the clock without it, as in the window.
    std::optional<uint32_t> seed;
    bool progress = false; // --progress: the display even when stderr is no terminal
    bool quiet = false;    // --quiet: neither the display nor the status lines
    bool version = false;  // --version: print the versions, nothing else
    bool help = false;     // --help: print the help, nothing else
    std::optional<TInputFormat> inputFormat; // forced by --input-format; else by content
    std::string file;                        // "-": standard input
};

// --format off, obj or stl: a mesh of the polytope.
bool IsMesh(TOutputFormat format);

// Whether the run extracts the polytope of a pointed cone spanning R^4 (its
// edges for the report and JSON, its facets for a mesh, its picture), the
// one reader of a result's incidence sets.
bool ExtractsPolytope(const TOptions& o);

struct UsageError {
    std::string message;
};

TOptions ParseOptions(int argc, char** argv);

} // namespace pc
