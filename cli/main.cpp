// polycone-cli: the double description of one input file, in batch.
//
//   polycone-cli [--format FORMAT] [-o FILE] [--sort-before] [--sort-after]
//                [--threads N] [--orbit] [--png FILE [--size PIXELS] [--cube]]
//                [--progress | --quiet] [--input-format t!k|ine|ext] FILE|-
//
// FILE is a document (.t!k, any mode: Hyperplanes, Rays, Dirichlet) or a cdd
// file (.ine, .ext), told apart by their content unless --input-format names
// the format; "-" is standard input. A cdd file's maximize or minimize is
// solved and its answer is a status line. Standard output (or the file of -o)
// gets the Data Window's report (LF line ends), the cdd representations, JSON
// or a mesh of the polytope (cli/help_text.cpp lists the formats); --png also
// writes the picture the main window shows right after the computation. The texts
// the window shows in its status bar go to stderr: corrections of the input
// and failures as "polycone-cli: FILE: message", the results' own status lines
// as they stand.
//
// Exit status 0 on success, 1 when reading, computing, drawing or writing
// failed, 2 for a usage error. Everything is composed before the first byte
// is written, files are written under a temporary name and renamed into place
// only when complete, and standard output comes last, so a failure leaves
// standard output empty and the old files as they were (the window would show
// "THE POLYHEDRAL CONE IS {0}"; a script gets the exit status instead).
//
// An interrupt (SIGINT, SIGTERM) only raises a flag, which the engine reads
// at its message intervals and this program after every step; the run then
// ends as "Terminated by user". A second interrupt ends it at once, removing
// the temporary files. Running out of memory ends as "Not enough memory",
// also inside GMP (see core/memory.h).
//
// Started by mpirun with more processes, they share a Dirichlet computation
// and rank 0 alone writes (cli/mpi_driver.h).

#include "cli/help_text.h"
#include "cli/mpi_driver.h"
#include "cli/output_file.h"
#include "cli/png_file.h"
#include "cli/progress.h"
#include "core/failure.h"
#include "core/memory.h"
#include "core/reader.h"
#include "core/utilities.h"
#include "dirichlet/dirichlet_data.h"
#include "dirichlet/dirichlet_polyhedron.h"
#include "engine/cone_result.h"
#include "model/cdd_file.h"
#include "model/cdd_lp.h"
#include "model/document_file.h"
#include "model/engine_input.h"
#include "model/extraction.h"
#include "model/input_file.h"
#include "polycone/compute.h"
#include "render/bitmap32.h"
#include "render/render_surface.h"
#include "report/after_computing.h"
#include "report/json_text.h"
#include "report/mesh_file.h"
#include "report/report.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gmp.h>
#include <unistd.h>

using namespace pc;

namespace {

const char* const kProgram = "polycone-cli";

const char* const kUsageText =
    "usage: polycone-cli [--format FORMAT] [-o FILE] [--sort-before] [--sort-after]\n"
    "                    [--threads N] [--orbit] [--png FILE [--size PIXELS] [--cube]]\n"
    "                    [--progress | --quiet] [--input-format t!k|ine|ext] FILE|-\n"
    "       polycone-cli --version\n"
    "FILE is a Polycone document (.t!k), a cdd H-representation (.ine) or a cdd\n"
    "V-representation (.ext), told apart by their content; - reads standard input.\n"
    "The output goes to standard output, or to the file of -o (--output).\n"
    "polycone-cli --help tells more.\n";

enum ExitStatus { kSuccess = 0, kFailure = 1, kUsageError = 2 };

struct TOptions {
    std::string format = "report";
    std::string output; // -o: the file for the report or the cdd text; "" for standard output
    bool sortBefore = false;
    bool sortAfter = false;
    int threads = 0;    // 0: one per logical processor
    bool orbit = false; // Dirichlet: each point of the ball once instead of every word
    std::string png;
    int size = 496;
    bool sizeGiven = false;
    bool cube = false;
    bool progress = false; // --progress: the display even when stderr is no terminal
    bool quiet = false;    // --quiet: neither the display nor the status lines
    bool version = false;  // --version: print the versions, nothing else
    std::optional<TInputFormat> inputFormat; // forced by --input-format; else by content
    std::string file;                        // "-": standard input
};

bool IsMesh(const std::string& format) {
    return format == "off" || format == "obj" || format == "stl";
}

struct UsageError {
    std::string message;
};

// A whole number in [lo, hi], or a usage error naming the option.
int ParseBounded(const std::string& option, const std::string& text, int lo, int hi) {
    bool ok = !text.empty() && text.size() <= 9;
    for (char c : text)
        ok = ok && c >= '0' && c <= '9';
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
            if (!IsOutputFormat(o.format))
                throw UsageError{"--format is one of " + std::string(kOutputFormats) + ", not '" +
                                 o.format + "'"};
        } else if (arg == "-o" || arg == "--output") {
            o.output = takeValue();
            if (o.output.empty()) throw UsageError{arg + " needs a file name"};
        } else if (arg == "--sort-before") {
            noValue();
            o.sortBefore = true;
        } else if (arg == "--sort-after") {
            noValue();
            o.sortAfter = true;
        } else if (arg == "--threads") {
            o.threads = ParseBounded(arg, takeValue(), 1, 64);
        } else if (arg == "--orbit") {
            noValue();
            o.orbit = true;
        } else if (arg == "--png") {
            o.png = takeValue();
            if (o.png.empty()) throw UsageError{"--png needs a file name"};
        } else if (arg == "--size") {
            o.size = ParseBounded(arg, takeValue(), 1, 16384);
            o.sizeGiven = true;
        } else if (arg == "--cube") {
            noValue();
            o.cube = true;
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
    if (o.png.empty() && (o.sizeGiven || o.cube))
        throw UsageError{"--size and --cube go with --png"};
    if (!o.png.empty() && o.png == o.output) throw UsageError{"--png and -o name the same file"};
    return o;
}

struct Failure {
    std::string message; // empty when the messages already said why
};

// "polycone-cli: text" on stderr, at once: a correction of the input is worth
// seeing even when the run fails later.
void Say(const std::string& text) {
    std::fprintf(stderr, "%s: %s\n", kProgram, text.c_str());
}

// The input, read and checked, ready for the engine or the Dirichlet driver of
// its dimension.
struct TInput {
    int n = 4;                               // components: 4 for R^4, 3 for R^3
    InputType mode = InputType::Hyperplanes; // Parametric: rays (Rays mode, .ext)
    TCddConvention convention = TCddConvention::Cone;
    bool document = false;
    std::string text; // a Hyperplanes or Rays document's constraints, in the integer-list syntax
    TDirichletTexts dirichlet; // a Dirichlet document's editor texts
    std::vector<TIntRow> rows; // a cdd file's vectors
    TCddObjective objective;   // a cdd file's maximize or minimize
};

void CheckPoint(const std::string& path);

// The cdd file of bytes; `forced` when --input-format named its representation.
TInput ReadCddInput(const std::string& bytes, const std::string& name, TInputFormat format,
                    bool forced) {
    const TCddRepresentation wanted =
        format == TInputFormat::CddV ? TCddRepresentation::V : TCddRepresentation::H;
    TCddCone cone;
    try {
        TCddMatrix m = ParseCddText(bytes, wanted);
        if (forced && m.representation != wanted)
            throw TPolyError(wanted == TCddRepresentation::H
                                 ? "the file is a V-representation, not an H-representation "
                                   "(--input-format ine)"
                                 : "the file is an H-representation, not a V-representation "
                                   "(--input-format ext)");
        cone = CddCone(std::move(m));
    } catch (const TPolyError& e) {
        throw Failure{name + ": " + e.what()};
    }
    TInput in;
    in.n = cone.n;
    in.mode = cone.representation == TCddRepresentation::H ? InputType::Hyperplanes
                                                           : InputType::Parametric;
    in.convention = cone.convention;
    in.rows = std::move(cone.vectors);
    in.objective = std::move(cone.objective);
    return in;
}

// The file of the command line ("-": standard input, read to its end), a
// document or a cdd file by its content unless --input-format says which.
TInput ReadInput(const TOptions& o, const std::string& name) {
    const bool standardInput = o.file == "-";
    std::string bytes;
    try {
        bytes = standardInput ? ShareStandardInput([&] {
            return ReadStreamBytes(STDIN_FILENO, [&] { CheckPoint(name); });
        })
                              : ReadFileBytes(o.file);
    } catch (const TPolyError& e) {
        throw Failure{name + ": " + e.what()};
    }
    const TInputFormat format =
        o.inputFormat ? *o.inputFormat : DetectInputFormat(bytes, standardInput ? "" : o.file);
    if (format != TInputFormat::Document)
        return ReadCddInput(bytes, name, format, o.inputFormat.has_value());

    TDocument doc;
    const TOpenResult r = ReadDocumentLines(SplitFileLines(bytes), doc);
    switch (r.status) {
    case TOpenStatus::NotDocument:
        throw Failure{name + ": not a Polycone document (its first line is not t!k)" +
                      (o.inputFormat ? "" : " nor a cdd file (no 'begin' line)")};
    case TOpenStatus::NothingLoaded:
    case TOpenStatus::Failed:
        throw Failure{name + ": " + r.error};
    case TOpenStatus::Loaded:
        break;
    }
    TInput in;
    in.document = true;
    in.n = doc.dim == 2 ? 3 : 4;
    in.mode = doc.iType;
    in.text = doc.constraints;
    in.dirichlet = {doc.qForm, doc.point, doc.wordLength, doc.genMatrices, doc.conj};
    return in;
}

std::atomic<bool> stopRequested{false};

// The last words of an exit from a signal handler or from core/memory.h's
// last resort, composed beforehand: only write and unlink are allowed there.
char terminatedText[512];
char outOfMemoryText[512];

void ComposeLastWords(char (&buffer)[512], const std::string& file, const char* message) {
    const std::string text = std::string(kProgram) + ": " + file + ": " + message + "\n";
    const std::size_t n = std::min(text.size(), sizeof buffer - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

void LastWords(const char* text) {
    RemoveTemporaryFiles();
    [[maybe_unused]] const ssize_t n = write(STDERR_FILENO, text, std::strlen(text));
}

extern "C" void OnInterrupt(int) {
    if (!stopRequested.exchange(true)) return;
    // A second interrupt: the first one was not answered quickly enough.
    LastWords(terminatedText);
    _exit(kFailure);
}

void OnMemoryLastResort() {
    LastWords(outOfMemoryText);
}

// No SA_RESTART: a write blocked on a pipe returns, so that an interrupt is
// answered while the reader of standard output does not read.
void InstallSignalHandlers(const std::string& file) {
    ComposeLastWords(terminatedText, file, "Terminated by user");
    ComposeLastWords(outOfMemoryText, file, "Not enough memory");
    SetMemoryLastWords(OnMemoryLastResort);
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // Past the file size limit a write then fails with "File too large"
    // instead of the signal killing the process half-way through a file.
    std::signal(SIGXFSZ, SIG_IGN);
}

// Between the steps of a run: an interrupt or a GMP allocation served from
// the reserve since the last look ends the run here.
void CheckPoint(const std::string& path) {
    if (stopRequested.load()) throw Failure{path + ": Terminated by user"};
    ThrowIfMemoryExhausted();
}

// POLYCONE_CLI_TEST_PAUSE=PHASE stops the run at PHASE (reading, computing,
// composing, writing) with "paused at PHASE" on stderr until a signal comes:
// the tests interrupt every phase without depending on the machine's speed.
const char* pausePhase = nullptr;

void TestPause(const char* phase) {
    if (!pausePhase || std::strcmp(pausePhase, phase) != 0) return;
    pausePhase = nullptr;
    std::fprintf(stderr, "%s: paused at %s\n", kProgram, phase);
    const timespec tick{0, 1000000};
    while (!stopRequested.load())
        nanosleep(&tick, nullptr);
}

// What a successful computation leaves for the output.
template <int N> struct TComputed {
    ConeResult<N> result; // the user's cone, as the document keeps it
    std::string cdd;      // --format cdd, ine or ext: the representations
    std::string optimum;  // a cdd file's linear program, solved
};

// --format cdd, ine or ext; "" for the other formats.
template <int N>
std::string CddOutput(const ConeResult<N>& r, const std::string& format,
                      TCddConvention convention) {
    if (format == "cdd") return WriteCddText<N>(r, convention);
    if (format == "ine") return WriteIneText<N>(r, convention);
    if (format == "ext") return WriteExtText<N>(r, convention);
    return "";
}

// The progress display is on when stderr is a terminal or --progress asks.
bool ShowProgress(const TOptions& o) {
    return !o.quiet && (o.progress || TProgress::StderrIsTerminal());
}

// A Dirichlet computation shared with the other processes of an mpirun (a
// lone process runs it alone, as the library would).
class TSharedRun : public TDirichletRunner {
  public:
    std::string Run(DirichletPolyhedron<4>& driver, const DirichletData<4>& data,
                    int workers) override {
        return RunDirichlet<4>(driver, data, workers, stopRequested);
    }
    std::string Run(DirichletPolyhedron<3>& driver, const DirichletData<3>& data,
                    int workers) override {
        return RunDirichlet<3>(driver, data, workers, stopRequested);
    }
};

template <int N>
void ComputeFromVectors(TInput& in, const TOptions& o, const std::string& path, TComputed<N>& out) {
    VectArrayBIN<N> cc;
    if (in.document) {
        int lastC = -1;
        try {
            if (!ReadHyperplanes<N>(in.text, cc, lastC))
                throw Failure{path + ": no complete input vector"};
        } catch (const TPolyError& e) {
            throw Failure{path + ": " + e.what()};
        }
        cc.resize(lastC + 1);
    } else {
        cc = TakeEngineInput<N>(in.rows);
    }
    // Only the engine's copy of the input is kept, and only while it computes.
    std::string().swap(in.text);

    TProgress progress(ShowProgress(o), "constraints", false);
    progress.SetTotal(static_cast<int64_t>(cc.size()));
    TComputeOptions options{.sortBefore = o.sortBefore,
                            .sortAfter = o.sortAfter,
                            .stop = &stopRequested,
                            .progress = [&progress](double f) { progress.Update(f); }};
    if (pausePhase) options.poll = [] { TestPause("computing"); };
    try {
        out.result = ComputeCone<N>(std::move(cc), in.mode, options);
    } catch (const TPolyError& e) {
        progress.Erase();
        throw Failure{path + ": " + e.what()};
    } catch (const TOutOfMemory& e) {
        progress.Erase();
        throw Failure{path + ": " + e.what()};
    }
    progress.Erase();
    CheckPoint(path);
    out.cdd = CddOutput<N>(out.result, o.format, in.convention);
    if (in.objective.present) {
        try {
            out.optimum =
                SolveCddObjective(DescribeCone<N>(out.result), in.convention, in.objective);
        } catch (const TPolyError& e) {
            throw Failure{path + ": " + e.what()};
        }
    }
}

template <int N>
void ComputeDirichlet(const TInput& in, const TOptions& o, const std::string& path,
                      TComputed<N>& out) {
    TDirichletTexts texts = in.dirichlet;
    DirichletData<N> data;
    bool told = false;
    bool ok = false;
    try {
        ok = ReadDataDirichlet<N>(texts, data, [&](const std::string& msg, bool) {
            Say(path + ": " + msg);
            told = true;
        });
    } catch (const TPolyError& e) {
        throw Failure{path + ": " + e.what()};
    }
    // The window says nothing when no generating matrix is complete; a
    // command line has to.
    if (!ok) throw Failure{told ? std::string() : path + ": no complete generating matrix"};

    // Worker 0's share of the words stands for all of them. An orbit run
    // goes through the ball level by level, not through the words.
    TProgress progress(ShowProgress(o), o.orbit ? "the ball" : "words", true);
    int64_t words = 0;
    if (!o.orbit && CountWords(data.lastDirM + 1, data.DirWLength, words)) progress.SetTotal(words);
    TSharedRun shared;
    TComputeOptions options{.sortAfter = o.sortAfter,
                            .threads = o.threads,
                            .orbit = o.orbit,
                            .stop = &stopRequested,
                            .runner = &shared};
    if (pausePhase || ShowProgress(o))
        options.progress = [&progress](double f) {
            if (pausePhase) TestPause("computing");
            progress.Update(f);
        };
    try {
        out.result = ComputeDirichlet<N>(data, options);
    } catch (const TPolyError& e) {
        progress.Erase();
        throw Failure{path + ": " + e.what()};
    } catch (const TOutOfMemory& e) {
        progress.Erase();
        throw Failure{path + ": " + e.what()};
    }
    progress.Erase();
    CheckPoint(path);
    out.cdd = CddOutput<N>(out.result, o.format, in.convention);
}

// What a run writes: the text for standard output (or -o) and the PNG bytes
// of --png, composed in full before anything is written.
struct TOutputs {
    std::string text;
    std::string png;
};

// The picture of --png as PNG bytes.
void ComposePicture(const PolytopeData& poly, const TOptions& o, TOutputs& out) {
    Bitmap32 image;
    const std::string msg =
        RenderInitialView(poly.vData, poly.trData, poly.fData, o.size, o.cube, image);
    if (!msg.empty()) throw Failure{o.png + ": " + msg};
    if (!EncodePng(image, out.png)) throw Failure{o.png + ": could not encode the picture as PNG"};
}

std::string DimensionsText(int n, int d, int pDim) {
    return "linearity space of dimension " + std::to_string(n - 1 - d) +
           " and a linear span of dimension " + std::to_string(pDim + 1);
}

TJsonExtras JsonExtras(const PolytopeData* poly) {
    TJsonExtras x;
    if (poly) {
        x.edgeRays = &poly->edgesListR;
        x.edgeFacets = &poly->edgesListI;
        x.lastEdge = poly->lastEdge;
    }
    return x;
}

std::string WriteMeshOf(const ConeResult03& r, const std::string& format, const std::string& path) {
    try {
        return WriteMesh(r, format == "off"   ? TMeshFormat::Off
                            : format == "obj" ? TMeshFormat::Obj
                                              : TMeshFormat::Stl);
    } catch (const TPolyError& e) {
        throw Failure{path + ": " + e.what()};
    }
}

// The after-computing work of the window: the polytope of a pointed cone
// spanning R^4 (edges for the report and JSON, the facets for the meshes, the
// picture for --png), then the report.
template <int N>
TOutputs Finish(TComputed<N>& c, const TOptions& o, const std::string& path,
                std::vector<std::string>& notes) {
    ConeResult<N>& r = c.result;
    const bool report = o.format == "report";
    const bool json = o.format == "json";
    const bool mesh = IsMesh(o.format);
    const bool png = !o.png.empty();
    if ((png || mesh) && (N != 4 || !r.PointedFullDimensional())) {
        std::string what = "a cone of R^3";
        if constexpr (N == 4) {
            const ConeShape<4> shape = ShapeOf<4>(r);
            what = "a cone with a " + DimensionsText(4, shape.d, shape.pDim);
        }
        const std::string does =
            png ? std::string("--png draws") : "--format " + o.format + " writes";
        throw Failure{path + ": " + does + " only a pointed cone spanning R^4, not " + what};
    }
    PolytopeData poly;
    AfterComputingOutput after;
    try {
        after = AfterComputing<N>(r, poly,
                                  {.polytope = png || json || mesh,
                                   .drawing = png,
                                   .report = report,
                                   .editor = false,
                                   // A text file: LF line ends, the last line ended too (the
                                   // window's text stops right after its last character).
                                   .reportLayout = {.lf = true, .lastLineEnded = true},
                                   .keepIncidenceSets = !report});
    } catch (const TPolyError& e) {
        throw Failure{path + ": " + e.what()};
    }
    // The window still shows what it can; a command line must not pass a
    // failed picture or edge list off as a success.
    if (const char* failure = after.FirstFailure(png, report || json || mesh))
        throw Failure{path + ": " + failure};
    TOutputs out;
    out.text = std::move(c.cdd);
    if (json) out.text = WriteJson<N>(r, JsonExtras(after.extracted ? &poly : nullptr));
    if constexpr (N == 4)
        if (mesh) out.text = WriteMeshOf(r, o.format, path);
    if (report) {
        out.text = std::move(after.report.text);
        if (!after.report.status.empty()) notes.push_back(after.report.status);
    }
    if (png) ComposePicture(poly, o, out);
    return out;
}

template <int N>
TOutputs Compute(TInput& in, const TOptions& o, const std::string& path,
                 std::vector<std::string>& notes) {
    TComputed<N> c;
    if (in.mode == InputType::Dirichlet)
        ComputeDirichlet<N>(in, o, path, c);
    else
        ComputeFromVectors<N>(in, o, path, c);
    TestPause("composing");
    CheckPoint(path);
    TOutputs out = Finish(c, o, path, notes);
    if (!c.optimum.empty()) notes.push_back(c.optimum);
    if (c.result.words >= 0)
        notes.push_back("total hyperplanes: " + std::to_string(c.result.words));
    if (c.result.distinctPoints >= 0)
        notes.push_back((c.result.distinctElements ? "distinct elements: " : "distinct points: ") +
                        std::to_string(c.result.distinctPoints));
    CheckPoint(path);
    return out;
}

// Writes the files (complete, under temporary names), renames them into
// place unless an interrupt came first, then prints the notes and the
// standard output. Signals are held back from the last look at the flag to
// the last rename, so an interrupt either prevents every rename or comes
// after them.
void Deliver(const TOutputs& out, const TOptions& o, const std::string& path,
             const std::vector<std::string>& notes) {
    std::vector<std::pair<std::unique_ptr<TOutputFile>, const std::string*>> files;
    if (!o.png.empty()) files.emplace_back(std::make_unique<TOutputFile>(o.png), &out.png);
    if (!o.output.empty()) files.emplace_back(std::make_unique<TOutputFile>(o.output), &out.text);
    for (auto& [file, bytes] : files) {
        const std::string error = file->Write(*bytes);
        if (!error.empty()) throw Failure{file->Target() + ": " + error};
        CheckPoint(path);
    }
    TestPause("writing");
    CheckPoint(path);

    sigset_t signals, before;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigprocmask(SIG_BLOCK, &signals, &before);
    std::string failure = stopRequested.load() ? path + ": Terminated by user" : "";
    for (auto& [file, bytes] : files) {
        if (!failure.empty()) break;
        const std::string error = file->Commit();
        if (!error.empty()) failure = file->Target() + ": " + error;
    }
    sigprocmask(SIG_SETMASK, &before, nullptr);
    if (!failure.empty()) throw Failure{failure};

    if (!o.quiet)
        for (const std::string& note : notes)
            std::fprintf(stderr, "%s\n", note.c_str());
    if (!o.output.empty()) return;
    const int err = WriteAll(STDOUT_FILENO, out.text.data(), out.text.size(), stopRequested);
    if (err == EINTR) throw Failure{path + ": Terminated by user"};
    if (err != 0) throw Failure{std::string("standard output: ") + std::strerror(err)};
}

int PrintVersion();

int Run(int argc, char** argv) {
    TOptions o;
    try {
        o = ParseOptions(argc, argv);
    } catch (const UsageError& e) {
        std::fprintf(stderr, "%s: %s\n%s", kProgram, e.message.c_str(), kUsageText);
        return kUsageError;
    }
    if (o.version) return PrintVersion();
    // The name of the input in messages.
    const std::string name = o.file == "-" ? "standard input" : o.file;
    InstallSignalHandlers(name);
    pausePhase = std::getenv("POLYCONE_CLI_TEST_PAUSE");
    std::vector<std::string> notes; // status lines of the result, shown once it is complete
    try {
        TestPause("reading");
        TInput in = ReadInput(o, name);
        TakePart(in.mode == InputType::Dirichlet);
        CheckPoint(name);
        const TOutputs out =
            in.n == 4 ? Compute<4>(in, o, name, notes) : Compute<3>(in, o, name, notes);
        Deliver(out, o, name, notes);
    } catch (const Failure& e) {
        if (!e.message.empty()) Say(e.message);
        return kFailure;
    } catch (const std::bad_alloc&) {
        Say(name + ": Not enough memory");
        return kFailure;
    } catch (const std::exception& e) {
        Say(name + ": " + e.what());
        return kFailure;
    }
    return kSuccess;
}

int PrintText(const std::string& text) {
    static const std::atomic<bool> never{false};
    const int err = WriteAll(STDOUT_FILENO, text.data(), text.size(), never);
    if (err == 0) return kSuccess;
    Say(std::string("standard output: ") + std::strerror(err));
    return kFailure;
}

int PrintHelp() {
    return PrintText(kHelpText);
}

int PrintVersion() {
    return PrintText(std::string(kProgram) + " " + POLYCONE_VERSION + "\nGMP " + gmp_version +
                     "\n");
}

} // namespace

int main(int argc, char** argv) {
    InstallMemoryGuard();
    JoinProcesses(argc, argv);
    int status = kSuccess;
    try {
        const bool help =
            argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0);
        status = help ? PrintHelp() : Run(argc, argv);
    } catch (const TLeaveQuietly& leave) {
        status = leave.status;
    }
    return FinishProcesses(status);
}
