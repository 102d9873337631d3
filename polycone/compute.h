#pragma once
// The library's front door: a cone of R^N (N = 4 or 3) from its 1-forms or
// its rays, or from Dirichlet data, computed exactly and handed over as one
// record. polycone-cli, the Python module and the installed example compute
// through it; the window drives the engines itself, to pump its event loop
// while they run, and ends with the same record.
//
//   pc::VectArrayBI03 forms{{1, 1, 0, 0}, {1, -1, 0, 0}, ...};
//   pc::ConeResult03 cone = pc::ComputeCone<4>(forms, pc::InputType::Hyperplanes);
//   for (int r = 0; r < pc::LiveCount<4>(cone.rays); ++r) ... cone.rays.ee[r].comps ...
//
// Both throw TPolyError with the message the window would show in its status
// bar (bad input, "Not enough memory", "Terminated by user", a failed
// consistency check); nothing of a failed computation is returned.

#include "core/failure.h"
#include "core/types.h"
#include "dirichlet/dirichlet_data.h"
#include "engine/cone_result.h"

#include <atomic>
#include <functional>
#include <string>

namespace pc {

template <int N> class DirichletPolyhedron;

// Runs a started Dirichlet computation other than alone in this process:
// polycone-cli shares it among the processes of an mpirun. Returns "" or the
// failure's message, as DirichletPolyhedron::Wait.
class TDirichletRunner {
  public:
    virtual ~TDirichletRunner() = default;
    virtual std::string Run(DirichletPolyhedron<4>& driver, const DirichletData<4>& data,
                            int workers) = 0;
    virtual std::string Run(DirichletPolyhedron<3>& driver, const DirichletData<3>& data,
                            int workers) = 0;
};

struct TComputeOptions {
    bool sortBefore = false; // process the rows in lexicographic order (not for Dirichlet data)
    bool sortAfter = false;  // sort the result's lists lexicographically (never an R^3 Dirichlet)
    // ComputeCone: the result's incidence sets Z beside its lists ker. Only
    // the polytope's extraction (edges, drawing, report) reads them; a caller
    // that writes the lists alone saves their time and memory.
    bool incidenceSets = true;
    int threads = 0;    // Dirichlet workers, 1..64; 0: one per logical processor
    bool orbit = false; // Dirichlet: each point of the ball once instead of every word
    // Set from elsewhere (another thread, a signal handler) to end the
    // computation with "Terminated by user".
    const std::atomic<bool>* stop = nullptr;
    // The share done, from 0: of the rows; of Dirichlet data, worker 0's share
    // of its words (from that worker's thread; an orbit run may pass 1).
    std::function<void(double)> progress{};
    // Called on the calling thread while the computation runs (every 1024
    // rows, 256 in R^3; every 50 ms while Dirichlet workers run): the place
    // to look at signals or pump events. It may raise the stop flag.
    std::function<void()> poll{};
    TDirichletRunner* runner = nullptr; // Dirichlet: null runs it in this process alone
};

// The cone of rows: where all the 1-forms are non-negative (Hyperplanes) or
// the non-negative combinations of the rays (Parametric). The rows are
// released before the result's record is built.
template <int N>
ConeResult<N> ComputeCone(VectArrayBIN<N> rows, InputType mode,
                          const TComputeOptions& options = {});

// Judges the cone of an orbit's ball of the given radius: true when it
// suffices (for a hyperbolic group: its Dirichlet domain is complete).
template <int N> using TGrowUntil = std::function<bool(const ConeResult<N>& cone, int radius)>;

// The Dirichlet cone of data (read by ReadDataDirichlet or filled by the
// caller; a conjugating matrix with its adjugate and determinant, see
// SetConjugating). With growUntil (an orbit, one process) the ball grows
// level by level up to the data's word length, at most kMaxGrownWordLength,
// and the result is the first one accepted (its wordLength says which);
// none accepted is a failure.
template <int N>
ConeResult<N> ComputeDirichlet(const DirichletData<N>& data, const TComputeOptions& options = {},
                               const TGrowUntil<N>& growUntil = {});

// What --word-length auto accepts: the ball whose Dirichlet domain has finite
// volume and every facet paired, and whose facets were the same one level
// before (so the radius accepted is one past the one that first gave the
// domain). For hyperbolic data (HyperbolicRefusal is ""); each call of the
// returned judge remembers the level before, so one judge serves one run.
template <int N> TGrowUntil<N> UntilDomainComplete(const DirichletData<N>& data);

extern template ConeResult<4> ComputeCone<4>(VectArrayBI03, InputType, const TComputeOptions&);
extern template ConeResult<3> ComputeCone<3>(VectArrayBI02, InputType, const TComputeOptions&);
extern template ConeResult<4> ComputeDirichlet<4>(const DirichletData03&, const TComputeOptions&,
                                                  const TGrowUntil<4>&);
extern template ConeResult<3> ComputeDirichlet<3>(const DirichletData02&, const TComputeOptions&,
                                                  const TGrowUntil<3>&);
extern template TGrowUntil<4> UntilDomainComplete<4>(const DirichletData03&);
extern template TGrowUntil<3> UntilDomainComplete<3>(const DirichletData02&);

} // namespace pc
