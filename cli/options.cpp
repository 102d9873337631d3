// polycone-cli's options: parsing and checking the command line.

#include "cli/options.h"

#include "dirichlet/dirichlet_data.h"

#include <cstdint>
#include <optional>
#include <string>

namespace pc {

// The short synopsis with one line per way of calling; its last line sends the reader to --help
// for the full text.
const char* const kUsageText =
    "usage: polycone-cli [--format FORMAT] [-o FILE] [--sort-before] [--sort-after]\n"
    "                    [--threads N] [--orbit [--word-length auto [--max-word-length K]]]\n"
    "                    [--png FILE [--size PIXELS] [--cube] [--seed N]]\n"
    "                    [--progress | --quiet] [--input-format t!k|ine|ext] FILE|-\n"
    "       polycone-cli --version\n"
    "FILE is a Polycone document (.t!k), a cdd H-representation (.ine) or a cdd\n"
    "V-representation (.ext), told apart by their content; - reads standard input.\n"
    "The output goes to standard output, or to the file of -o (--output).\n"
    "polycone-cli --help tells more.\n";

namespace {

// Pairs a --format name with its enumerator; kOutputFormats is the one table that parsing, NameOf
// and the error list all read.
struct TNamedFormat {
    const char* name;
    TOutputFormat format;
};

// In the order --help lists them.
constexpr TNamedFormat kOutputFormats[] = {
    {"report", TOutputFormat::Report}, {"cdd", TOutputFormat::Cdd},   {"ine", TOutputFormat::Ine},
    {"ext", TOutputFormat::Ext},       {"json", TOutputFormat::Json}, {"off", TOutputFormat::Off},
    {"obj", TOutputFormat::Obj},       {"stl", TOutputFormat::Stl}};

// A linear search with exact, case-sensitive comparison, so "Report" or "REPORT" gives nullopt and
// thus a usage error.
std::optional<TOutputFormat> OutputFormatNamed(const std::string& name) {
    for (const TNamedFormat& f : kOutputFormats)
        if (name == f.name) return f.format;
    return std::nullopt;
}

// "report, cdd, ine, ext, json, off, obj, stl", for the usage error.
std::string OutputFormatList() {
    // The separator is skipped only while the list is still empty, which puts no comma before the
    // first name.
    std::string list;
    for (const TNamedFormat& f : kOutputFormats)
        list += (list.empty() ? "" : ", ") + std::string(f.name);
    return list;
}

// A whole number in [lo, hi], or a usage error naming the option.
int64_t ParseWhole(const std::string& option, const std::string& text, int64_t lo, int64_t hi) {
    // At most 18 digits keeps the number below 10^18, inside int64_t, and digits alone rule out a
    // sign, blanks or "0x", so stoll below can neither throw nor overflow. Example: "--threads 65"
    // passes the digit test, then fails 65 > 64 with "--threads takes a whole number from 1 to 64,
    // not '65'".
    bool ok = !text.empty() && text.size() <= 18;
    for (char c : text)
        ok = ok && c >= '0' && c <= '9';
    const int64_t v = ok ? std::stoll(text) : 0;
    if (!ok || v < lo || v > hi)
        throw UsageError{option + " takes a whole number from " + std::to_string(lo) + " to " +
                         std::to_string(hi) + ", not '" + text + "'"};
    return v;
}

// The narrowing cast is exact because the value was already checked against int bounds lo and hi.
int ParseBounded(const std::string& option, const std::string& text, int lo, int hi) {
    return static_cast<int>(ParseWhole(option, text, lo, hi));
}

} // namespace

// All eight enumerators are in the table, so the empty string is returned only for a value cast
// from outside the enum.
const char* NameOf(TOutputFormat format) {
    for (const TNamedFormat& f : kOutputFormats)
        if (f.format == format) return f.name;
    return "";
}

bool IsMesh(TOutputFormat format) {
    return format == TOutputFormat::Off || format == TOutputFormat::Obj ||
           format == TOutputFormat::Stl;
}

// Report, JSON, the three meshes and any --png need the polytope; cdd, ine or ext alone do not.
bool ExtractsPolytope(const TOptions& o) {
    return o.format == TOutputFormat::Report || o.format == TOutputFormat::Json ||
           IsMesh(o.format) || !o.png.empty();
}

TOptions ParseOptions(int argc, char** argv) {
    TOptions o;
    // --help and --version answer wherever they stand among the options,
    // whatever else the command line holds.
    for (int i = 1; i < argc && std::string(argv[i]) != "--"; ++i) {
        const std::string arg = argv[i];
        // Both flags are overwritten by every argument, so they are set only when the loop
        // returns; the scan stops at "--", after which "--help" is a file name.
        o.help = arg == "--help" || arg == "-h";
        o.version = arg == "--version";
        if (o.help || o.version) return o;
    }
    // After "--", every argument is taken as the input file even when it begins with '-'.
    bool onlyFiles = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        bool hasValue = false;
        // Only long options are split at '=', so "--threads=8" becomes "--threads" with value "8",
        // while "-o=x" stays whole and ends as an unknown option; "--" alone is too short to
        // split.
        if (!onlyFiles && arg.rfind("--", 0) == 0 && arg.size() > 2) {
            const std::size_t eq = arg.find('=');
            if (eq != std::string::npos) {
                value = arg.substr(eq + 1);
                arg = arg.substr(0, eq);
                hasValue = true;
            }
        }
        // An inline value wins; otherwise the next argument is consumed whatever it looks like, so
        // "-o --quiet" writes to a file named "--quiet".
        auto takeValue = [&]() {
            if (hasValue) return value;
            if (i + 1 >= argc) throw UsageError{arg + " needs a value"};
            return std::string(argv[++i]);
        };
        // Flags refuse an inline value, e.g. "--orbit=yes".
        auto noValue = [&]() {
            if (hasValue) throw UsageError{arg + " takes no value"};
        };
        // "-" stands for standard input and is stored like any file name.
        if (onlyFiles || arg.empty() || arg[0] != '-' || arg == "-") {
            if (!o.file.empty()) throw UsageError{"only one input file, please"};
            o.file = argv[i];
        } else if (arg == "--") {
            onlyFiles = true;
        } else if (arg == "--format") {
            const std::string f = takeValue();
            const std::optional<TOutputFormat> format = OutputFormatNamed(f);
            if (!format)
                throw UsageError{"--format is one of " + OutputFormatList() + ", not '" + f + "'"};
            o.format = *format;
        } else if (arg == "-o" || arg == "--output") {
            o.output = takeValue();
            // Catches "--output=" with nothing after the sign.
            if (o.output.empty()) throw UsageError{arg + " needs a file name"};
        } else if (arg == "--sort-before") {
            noValue();
            o.sortBefore = true;
        } else if (arg == "--sort-after") {
            noValue();
            o.sortAfter = true;
        } else if (arg == "--threads") {
            // 0, one thread per logical processor, is only the default; the command line cannot
            // ask for it.
            o.threads = ParseBounded(arg, takeValue(), 1, 64);
        } else if (arg == "--orbit") {
            noValue();
            o.orbit = true;
        } else if (arg == "--word-length") {
            const std::string v = takeValue();
            if (v != "auto") throw UsageError{"--word-length takes auto, not '" + v + "'"};
            o.autoWordLength = true;
        } else if (arg == "--max-word-length") {
            // The ceiling kMaxGrownWordLength comes from the Dirichlet code, so the option and the
            // computation agree on it.
            o.maxWordLength = ParseBounded(arg, takeValue(), 1, kMaxGrownWordLength);
            o.maxWordLengthGiven = true;
        } else if (arg == "--png") {
            o.png = takeValue();
            if (o.png.empty()) throw UsageError{"--png needs a file name"};
        } else if (arg == "--size") {
            o.size = ParseBounded(arg, takeValue(), 1, 16384);
            o.sizeGiven = true;
        } else if (arg == "--cube") {
            noValue();
            o.cube = true;
        } else if (arg == "--seed") {
            // The whole uint32 range is allowed, 0 included.
            o.seed = static_cast<uint32_t>(ParseWhole(arg, takeValue(), 0, UINT32_MAX));
        } else if (arg == "--input-format") {
            const std::string f = takeValue();
            if (f == "t!k")
                o.inputFormat = TInputFormat::Document;
            else if (f == "ine")
                o.inputFormat = TInputFormat::CddH;
            else if (f == "ext")
                o.inputFormat = TInputFormat::CddV;
            else
                throw UsageError{"--input-format is t!k, ine or ext, not '" + f + "'"};
        } else if (arg == "--version") {
            noValue();
            o.version = true;
        } else if (arg == "--progress") {
            noValue();
            o.progress = true;
        } else if (arg == "-q" || arg == "--quiet") {
            noValue();
            o.quiet = true;
        } else {
            throw UsageError{"unknown option '" + std::string(argv[i]) + "'"};
        }
    }
    if (o.version) return o;
    if (o.file.empty()) throw UsageError{"no input file"};
    if (o.progress && o.quiet) throw UsageError{"--progress and --quiet contradict each other"};
    // These cross-checks run only after the whole line is read, so the order of options does not
    // matter: "--size 800 --png a.png" is accepted.
    if (o.png.empty() && (o.sizeGiven || o.cube))
        throw UsageError{"--size and --cube go with --png"};
    // seed is optional, so this tests presence: "--seed 0" without --png is refused too.
    if (o.png.empty() && o.seed) throw UsageError{"--seed goes with --png"};
    if (!o.png.empty() && o.png == o.output) throw UsageError{"--png and -o name the same file"};
    // The chain is --max-word-length needing --word-length auto, which needs --orbit.
    if (o.autoWordLength && !o.orbit) throw UsageError{"--word-length auto goes with --orbit"};
    if (o.maxWordLengthGiven && !o.autoWordLength)
        throw UsageError{"--max-word-length goes with --word-length auto"};
    return o;
}

} // namespace pc
