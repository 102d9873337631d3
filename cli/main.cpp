// polycone-cli: the double description of one input file, in batch.
//
//   polycone-cli [--format report|cdd] [--sort-before] [--sort-after] [--threads N]
//                [--png FILE [--size PIXELS] [--cube]] FILE
//
// FILE is a document (.t!k) or a cdd file (.ine, .ext). Messages go to stderr
// with the texts the window shows in its status bar; exit status 0 on success,
// 1 when reading or computing failed, 2 for a usage error. The output is
// composed in full before the first byte is written, so a failure never
// leaves half of it behind.

#include "app/model/cdd_file.h"
#include "app/model/document_file.h"
#include "core/failure.h"
#include "core/reader.h"
#include "engine/polyhedral_cone.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace pc;

namespace {

const char* const kProgram = "polycone-cli";

const char* const kUsageText =
    "usage: polycone-cli [--format report|cdd] [--sort-before] [--sort-after] [--threads N]\n"
    "                    [--png FILE [--size PIXELS] [--cube]] FILE\n"
    "FILE is a Polycone document (.t!k), a cdd H-representation (.ine) or a cdd\n"
    "V-representation (.ext).\n";

enum ExitStatus { kSuccess = 0, kFailure = 1, kUsageError = 2 };

struct TOptions {
    std::string format = "report";
    bool sortBefore = false;
    bool sortAfter = false;
    int threads = 0; // 0: one per logical processor
    std::string png;
    int size = 496;
    bool sizeGiven = false;
    bool cube = false;
    std::string file;
};

struct UsageError {
    std::string message;
};

// A whole number in [lo, hi], or a usage error naming the option.
int ParseBounded(const std::string& option, const std::string& text, int lo, int hi) {
    bool ok = !text.empty() && text.size() <= 9;
    for (char c : text) ok = ok && c >= '0' && c <= '9';
    const int v = ok ? std::stoi(text) : 0;
    if (!ok || v < lo || v > hi)
        throw UsageError{option + " takes a whole number from " + std::to_string(lo) + " to " +
                         std::to_string(hi) + ", not '" + text + "'"};
    return v;
}

TOptions ParseOptions(int argc, char** argv) {
    TOptions o;
    bool onlyFiles = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        bool hasValue = false;
        if (!onlyFiles && arg.rfind("--", 0) == 0 && arg.size() > 2) {
            const std::size_t eq = arg.find('=');
            if (eq != std::string::npos) {
                value = arg.substr(eq + 1);
                arg = arg.substr(0, eq);
                hasValue = true;
            }
        }
        auto takeValue = [&]() {
            if (hasValue) return value;
            if (i + 1 >= argc) throw UsageError{arg + " needs a value"};
            return std::string(argv[++i]);
        };
        auto noValue = [&]() {
            if (hasValue) throw UsageError{arg + " takes no value"};
        };
        if (onlyFiles || arg.empty() || arg[0] != '-' || arg == "-") {
            if (!o.file.empty()) throw UsageError{"only one input file, please"};
            o.file = argv[i];
        } else if (arg == "--") {
            onlyFiles = true;
        } else if (arg == "--format") {
            o.format = takeValue();
            if (o.format != "report" && o.format != "cdd")
                throw UsageError{"--format is report or cdd, not '" + o.format + "'"};
        } else if (arg == "--sort-before") {
            noValue();
            o.sortBefore = true;
        } else if (arg == "--sort-after") {
            noValue();
            o.sortAfter = true;
        } else if (arg == "--threads") {
            o.threads = ParseBounded(arg, takeValue(), 1, 64);
        } else if (arg == "--png") {
            o.png = takeValue();
            if (o.png.empty()) throw UsageError{"--png needs a file name"};
        } else if (arg == "--size") {
            o.size = ParseBounded(arg, takeValue(), 1, 16384);
            o.sizeGiven = true;
        } else if (arg == "--cube") {
            noValue();
            o.cube = true;
        } else {
            throw UsageError{"unknown option '" + std::string(argv[i]) + "'"};
        }
    }
    if (o.file.empty()) throw UsageError{"no input file"};
    if (o.png.empty() && (o.sizeGiven || o.cube))
        throw UsageError{"--size and --cube go with --png"};
    return o;
}

bool EndsWith(const std::string& s, const char* suffix) {
    const std::size_t n = std::strlen(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

// The input, read and checked, ready for the engine of its dimension.
struct TInput {
    int n = 4;                 // components: 4 for R^4, 3 for R^3
    bool implicit = true;      // 1-forms (Hyperplanes mode, .ine) or rays (Rays mode, .ext)
    TCddConvention convention = TCddConvention::Cone;
    bool document = false;
    std::string text;          // a document's constraints, in the integer-list syntax
    std::vector<TIntRow> rows; // a cdd file's vectors
};

struct Failure {
    std::string message;
};

TInput ReadInput(const std::string& path) {
    TInput in;
    if (EndsWith(path, ".ine") || EndsWith(path, ".ext")) {
        TCddCone cone;
        try {
            cone = ReadCddFile(path);
        } catch (const TPolyError& e) {
            throw Failure{e.what()};
        }
        in.n = cone.n;
        in.implicit = cone.representation == TCddRepresentation::H;
        in.convention = cone.convention;
        in.rows = std::move(cone.vectors);
        return in;
    }
    TDocument doc;
    const TOpenResult r = OpenDocumentFile(path, doc);
    switch (r.status) {
    case TOpenStatus::NotDocument:
        throw Failure{path + ": not a Polycone document (its first line is not t!k)"};
    case TOpenStatus::NothingLoaded:
    case TOpenStatus::Failed:
        throw Failure{path + ": " + r.error};
    case TOpenStatus::Loaded:
        break;
    }
    if (doc.iType == InputType::Dirichlet)
        throw Failure{path + ": Dirichlet documents: not available yet"};
    in.document = true;
    in.n = doc.dim == 2 ? 3 : 4;
    in.implicit = doc.iType == InputType::Hyperplanes;
    in.text = doc.constraints;
    return in;
}

std::atomic<bool> stopRequested{false};

extern "C" void OnInterrupt(int) {
    stopRequested.store(true);
    std::signal(SIGINT, SIG_DFL); // a second interrupt ends the program at once
}

template <int N>
std::string Compute(const TInput& in, const TOptions& o, const std::string& path) {
    VectArrayBIN<N> cc;
    int lastC = -1;
    if (in.document) {
        try {
            if (!ReadHyperplanes<N>(in.text, cc, lastC))
                throw Failure{path + ": no complete input vector"};
        } catch (const TPolyError& e) {
            throw Failure{path + ": " + e.what()};
        }
    } else {
        cc.resize(in.rows.size());
        for (std::size_t i = 0; i < in.rows.size(); ++i)
            for (int k = 0; k < N; ++k) cc[i][k] = in.rows[i][k];
        lastC = static_cast<int>(in.rows.size()) - 1;
    }
    if (o.format == "report")
        throw Failure{"--format report: not available yet (use --format cdd)"};
    if (!o.png.empty()) throw Failure{"--png: not available yet"};

    PolyhedralCone<N> engine;
    engine.link.sortBefore = o.sortBefore;
    engine.link.sortAfter = o.sortAfter;
    engine.link.stop = &stopRequested;
    const std::string status = engine.ComputePolyhedralCone(lastC, cc, in.implicit);
    if (!status.empty()) throw Failure{path + ": " + status};
    return WriteCddText(DescribeCone<N>(engine), in.convention);
}

int Run(int argc, char** argv) {
    TOptions o;
    try {
        o = ParseOptions(argc, argv);
    } catch (const UsageError& e) {
        std::fprintf(stderr, "%s: %s\n%s", kProgram, e.message.c_str(), kUsageText);
        return kUsageError;
    }
    std::string output;
    try {
        const TInput in = ReadInput(o.file);
        std::signal(SIGINT, OnInterrupt);
        output = in.n == 4 ? Compute<4>(in, o, o.file) : Compute<3>(in, o, o.file);
    } catch (const Failure& e) {
        std::fprintf(stderr, "%s: %s\n", kProgram, e.message.c_str());
        return kFailure;
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "%s: %s: Not enough memory\n", kProgram, o.file.c_str());
        return kFailure;
    }
    if (std::fwrite(output.data(), 1, output.size(), stdout) != output.size() ||
        std::fflush(stdout) != 0) {
        std::fprintf(stderr, "%s: cannot write the output: %s\n", kProgram, std::strerror(errno));
        return kFailure;
    }
    return kSuccess;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsageText, stdout);
        return kSuccess;
    }
    return Run(argc, argv);
}
