// polycone-cli's computation through polycone/compute.h.

#include "cli/computing.h"

#include "cli/messages.h"
#include "cli/mpi_driver.h"
#include "cli/progress.h"
#include "cli/signals.h"
#include "core/failure.h"
#include "core/memory.h"
#include "core/reader.h"
#include "dirichlet/dirichlet_data.h"
#include "dirichlet/dirichlet_polyhedron.h"
#include "dirichlet/hyperbolic.h"
#include "model/cdd_file.h"
#include "model/cdd_lp.h"
#include "polycone/compute.h"
#include "report/hyperbolic_text.h"

#include <cstdint>
#include <string>
#include <utility>

namespace pc {

namespace {

// --format cdd, ine or ext; none for the other formats.
std::optional<TCddParts> CddParts(TOutputFormat format) {
    switch (format) {
    case TOutputFormat::Cdd:
        return TCddParts::Both;
    case TOutputFormat::Ine:
        return TCddParts::H;
    case TOutputFormat::Ext:
        return TCddParts::V;
    default:
        return std::nullopt;
    }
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

// Runs one computation through the front door; its failure, or running out
// of memory on the way, ends the run with the front door's message, once the
// progress display is gone.
template <class Compute>
auto Computed(TProgress& progress, const std::string& path, Compute compute) {
    try {
        auto result = compute();
        progress.Erase();
        return result;
    } catch (const TPolyError& e) {
        progress.Erase();
        throw Failure{path + ": " + e.what()};
    } catch (const TOutOfMemory& e) {
        progress.Erase();
        throw Failure{path + ": " + e.what()};
    }
}

} // namespace

bool ShowProgress(const TOptions& o) {
    return !o.quiet && (o.progress || TProgress::StderrIsTerminal());
}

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
        cc = std::move(in.vectors.Of<N>());
    }
    // Only the engine's copy of the input is kept, and only while it computes.
    std::string().swap(in.text);
    ReturnFreeMemory();

    TProgress progress(ShowProgress(o), "constraints", false);
    progress.SetTotal(static_cast<int64_t>(cc.size()));
    TComputeOptions options{.sortBefore = o.sortBefore,
                            .sortAfter = o.sortAfter,
                            .incidenceSets = ExtractsPolytope(o),
                            .stop = &stopRequested,
                            .progress = [&progress](double f) { progress.Update(f); }};
    if (pausePhase) options.poll = [] { TestPause("computing"); };
    out.result =
        Computed(progress, path, [&] { return ComputeCone<N>(std::move(cc), in.mode, options); });
    CheckPoint(path);
    out.cddParts = CddParts(o.format);
    out.convention = in.convention;
    if (in.objective.present) {
        try {
            out.optimum = SolveObjective(DescribeCone<N>(out.result), in.convention, in.objective);
            out.maximize = in.objective.maximize;
        } catch (const TPolyError& e) {
            throw Failure{path + ": " + e.what()};
        }
    }
}

template <int N>
void ComputeDirichlet(const TInput& in, const TOptions& o, const std::string& path,
                      TComputed<N>& out) {
    TDirichletTexts texts = in.dirichlet;
    // The window's growing orbit: read as a number, "auto" would silently be 2.
    if (!o.autoWordLength && IsAutoWordLength(texts.wordLength))
        throw Failure{path +
                      ": the word length is auto: compute it with --orbit --word-length auto"};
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
    TGrowUntil<N> growUntil;
    if (o.autoWordLength) {
        const std::string why = HyperbolicRefusal<N>(data);
        if (!why.empty())
            throw Failure{path + ": --word-length auto needs hyperbolic data: " + why};
        data.DirWLength = o.maxWordLength;
        growUntil = UntilDomainComplete<N>(data);
    }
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
    out.result =
        Computed(progress, path, [&] { return ComputeDirichlet<N>(data, options, growUntil); });
    if (o.autoWordLength) out.grownLength = out.result.wordLength;
    CheckPoint(path);
    out.cddParts = CddParts(o.format);
    out.convention = in.convention;
    const bool report = o.format == TOutputFormat::Report, json = o.format == TOutputFormat::Json;
    if (report || json) {
        const THyperbolicDomain<N> domain = DomainOf<N>(out.result, data);
        if (report) out.hyperbolicReport = HyperbolicReportText<N>(domain, true);
        if (json) out.hyperbolicJson = HyperbolicJson<N>(domain, "    ");
        CheckPoint(path);
    }
}

template void ComputeFromVectors<4>(TInput&, const TOptions&, const std::string&, TComputed<4>&);
template void ComputeFromVectors<3>(TInput&, const TOptions&, const std::string&, TComputed<3>&);
template void ComputeDirichlet<4>(const TInput&, const TOptions&, const std::string&,
                                  TComputed<4>&);
template void ComputeDirichlet<3>(const TInput&, const TOptions&, const std::string&,
                                  TComputed<3>&);

} // namespace pc
