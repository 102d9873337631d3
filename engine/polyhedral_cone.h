#pragma once
// The exact double description engine, one template for cones of R^4 (N = 4,
// TPolyhedralCone03) and of R^3 (N = 3, TPolyhedralCone02).
//
// Constraints are added one at a time. While the cone modulo its linearity
// space has dimension at most three its section is a point, a segment, a
// polygon or a polytope whose rays the engine keeps in geometric order
// (contiguousList, the cyclic ker of each facet), so a new constraint is applied
// by walking around the cut instead of testing pairs of rays. Discarded rays
// and 1-forms are only marked (sr, sh) until the lists are compacted.
//
// The object owns its lists; driven step by step it reuses their storage, and
// ComputePolyhedralCone gives it back at its end. Never shared between threads.

#include "core/failure.h"
#include "core/types.h"
#include "engine/cone_result.h"
#include "engine/element_store.h"
#include "engine/huge_page_allocator.h"

#include <atomic>
#include <functional>
#include <string>

namespace pc {

// How the engine reaches its caller. The window pumps its event loop and draws
// the meter; the command-line tool leaves both empty.
struct TEngineLink {
    bool sortBefore = false; // process the constraints in lexicographic order
    bool sortAfter = false;  // sort the results lexicographically
    // The result's sets Z beside its lists ker. Only the polytope's
    // extraction reads them; built for a large result they cost a tenth of
    // the computation and one allocation per element.
    bool incidenceSets = true;
    const std::atomic<bool>* stop = nullptr; // set by the caller to end a computation
    std::function<void()> processMessages;   // called at the engine's message intervals
    std::function<void(double)> updateMeter; // progress fraction 0..1
};

// What differs between the R^4 and the R^3 engine.
template <int N> struct ConeTraits;

template <int N> class PolyhedralCone {
  public:
    using Vect = VectBIN<N>;
    using Matrix = MatrixBIN<N>;
    using ElementArray = ElementArrayN<N>;
    using Flags = VectorBoolN<N>;

    PolyhedralCone();

    // Double description of ccs[0..lastCC]: the 1-forms of the cone when
    // implicit, its rays otherwise (then the result is the dual cone). Returns
    // "" on success, otherwise the failure's message; never throws.
    std::string ComputePolyhedralCone(int lastCC, const VectArrayBIN<N>& ccs, bool implicit);

    // The result of the last successful computation as the record of the
    // user's cone in `mode` (Parametric: the rays of the input, whose dual the
    // engine computed). The lists move out, so the engine starts its next
    // computation with empty lists, as a new one does: copying the incidence
    // sets of a large result costs a good part of the computation itself.
    ConeResult<N> TakeResult(InputType mode);

    bool Busy() const { return busy; }

    TEngineLink link;

    // Rays of the polytope from which the constraints still to come keep
    // their conflicts (see below). On a smaller polytope a walk from a few
    // sampled rays stays in the processor's cache and costs less than
    // following the conflicts of constraints that are mostly redundant (10^6
    // lattice points of a cube: 1.5 s with 4096, 2.8 s with 0; points near a
    // sphere: 19 s either way). Tests lower it to reach that path early.
    int conflictRays = 4096;

    // ---- step by step: the Dirichlet workers and their merge -----------------------
    // InitState, AddInequation for every 1-form of the cone, then Finish.
    void InitState(bool implicit = true);
    void AddInequation(const Vect& h);
    struct FinishSteps {
        bool primitive = false;     // 1-forms made primitive (a merge's equations need not be)
        bool incidenceSets = true;  // the sets Z beside the lists ker
        bool sortAfter = false;     // sorted first, so the skeleton is chosen among sorted rays
        bool cutFormIfSpans = true; // a pointed cone spanning R^4 gets its cut form, not a skeleton
    };
    // The lists compacted, then the steps asked for; the skeleton is always
    // chosen otherwise (it gives the equations of the span).
    void Finish(const FinishSteps& steps);

  private:
    // Compacts the working lists and writes them to rays and ineqs. At the
    // end of a computation (last) the working state is given back as soon as
    // it has been read, so that it and the result are not held at once.
    void Compact(bool last = false);
    void BuildIncidenceSets();
    void ComputeCutForm();
    void ComputeSkeleton();
    void SortResults(bool incidenceSets); // the sets Z renumbered too when built

    // ---- results, valid after a successful computation -----------------------------
    int d = -1; // d + 1 = rank of the constraints; the linearity space has dimension N-1-d
    int pDim =
        -1; // dimension of the section of the pointed part (-1: the cone is its linearity space)
    ElementArray rays;  // extreme rays modulo the linearity space, primitive
    ElementArray ineqs; // facets, as given; ker in cyclic order when pDim = 3
    Matrix basis;       // see ComputeSkeleton
    Matrix coBasis;     // rows of inactive coordinates span the linearity space
    Flags actCrd{};     // basis row j holds a constraint
    Flags actSkelCrd{}; // coBasis row j holds a skeleton ray
    Vect cutForm;       // R^4, pointed and full-dimensional: positive on every ray
    bool busy = false;

    // ---- working state ---------------------------------------------------------------------
    const VectArrayBIN<N>* vv = nullptr; // the caller's constraints, read-only
    int lastC = -1;
    VectInt contiguousList; // pDim <= 2: live rays, in cyclic order when pDim = 2
    int lstCL = -1;
    // per ray: value of the constraint being added (computed on demand, see Val)
    HugeVector<BigInt> vals;
    HugeVector<int32_t> sh; // per 1-form: -2 discarded before, -1 now, 0 kept, 1 cut (walk)
    int lastr = -1;
    int lasth = -1;
    int firstRay = -1;
    int firstIneq = -1;
    Pair firstPair{-1, -1};
    VectInt constrInd; // processing order into vv
    bool implic = true;
    int raysAtCompaction = 0;  // rays.last and ineqs.last after the last compaction,
    int ineqsAtCompaction = 0; // from which the compaction trigger counts
    BigInt aux1, aux2, aux3, aux4;
    BigInt det; // common positive scale of basis and coBasis

    void SortConstraints();
    bool ConstraintsDiffer(int i, int j) const;
    void AddInequationFirstCase(const Vect& h, int j);
    void AddInequationSecondCase();
    void AddInequationThirdCase(const Vect& h);
    void CutSegment(const Vect& h);
    void CutPolygon(const Vect& h);
    void FacetWalk(const Vect& h);
    int ClassifyFacet(int f);
    Pair FindFirstPair(int F);
    void UpdateFacet(int F, Pair& pair);
    void MoveToNextFacet(int& F, Pair pair, int H);
    void StartConflicts(int from);
    int FirstNegative(int q, const int32_t* rays, int n);
    void Attach(int q, int ray);
    void ReassignConflicts(int H);
    void StopConflicts();
    void ReleaseCutRays();
    void PurgeRayIncidences(int r);
    void PurgeIncidences();
    int AppendRaySlot();
    void ContiguousAppend(int r);
    int NewRayFromPair(int p, int n);
    int NewRayOnFacets(int F, int G, int H);
    void OnHyperplane(int r);
    int NewRayOnEdge(int F, int p, int q);
    int NewRayFromVector(const Vect& v);
    int AppendInequation(const Vect& h);
    void CompactLists();
    void ReleaseWorkingLists();
    [[noreturn]] void Fail(const char* text, int line03, int line02) const;
    void ProcessInterface(int i);

    // The sign of h·r is decided in floating point when the rounding error
    // cannot change it, and exactly otherwise: each ray keeps its components
    // scaled to doubles of magnitude below 1.
    using Approx = std::array<double, N>;
    [[gnu::always_inline]] static inline Approx ApproxOf(const Vect& v);
    static int RoughSign(const Approx& x, const Approx& h); // 2: too close to call
    int SignOfValue(int r, const Approx& h);
    int Sign(int r) { // sign of h·r in the current step, computed on demand
        const RayState& s = rs[r];
        return s.signStep == step || s.sr < 0 ? s.sr : NewSign(r);
    }
    int NewSign(int r);
    template <class F> [[gnu::always_inline]] inline void ForEachNeighbour(int r, F f);
    // As ForEachNeighbour, each neighbour once: an unlinked ray's are
    // gathered from its facets' cycles at its first descent and kept while
    // the rays stay the same (raysVersion), so that the many descents over a
    // polytope that seldom changes, as a Dirichlet domain's, do not read the
    // cycles again.
    template <class F> [[gnu::always_inline]] inline void ForEachNeighbourOnce(int r, F f);
    const int32_t* KeptNeighbours(int r);
    struct KeptSpan {
        int32_t at = 0; // in keptNeighbours: the count, then the rays
        int32_t version = -1;
    };
    HugeVector<KeptSpan> keptSpans; // per ray
    VectInt keptNeighbours;
    int keptVersion = -1;
    int OtherFacetOfEdge(int F, int p, int q);
    void LinkNewRays(int H);
    void UnlinkRays();
    void SetSlope();
    bool slopeSet = false; // slope is the sum of the current basis
    void SectionValues(int r, const Approx& h, double& vh, double& vc) const;
    void TakeSamples(int lastRay);
    int LeastSample(const Approx& h) const;
    struct Sample {
        Approx point; // the ray's point on the section (SectionPoint)
        int32_t ray;
    };
    std::vector<Sample> samples;
    int firstLive = -1; // the first live ray, when no sample is live
    // Changes with the live rays, their numbers and the slope: samples taken
    // in version samplesVersion over rays 0..samplesLast are still valid.
    int raysVersion = 0;
    int samplesVersion = -1;
    int samplesLast = -1;
    int Descend(int cur, const Vect& h, const Approx& a);
    // Bounds of the section: a box and a ball holding a positive multiple of
    // every live ray (its approx divided by its value of slopeApprox), each
    // widened by a bound on the rounding. A 1-form positive on either is
    // positive on every ray, redundant without a walk, as far-off
    // constraints are. A new ray lies between two rays of an edge, the
    // positive multiples held of which have between them one of the new ray:
    // box and ball are convex, and slope·p is an affine function of p. So
    // new rays need no widening; rays cut off are dropped when the bounds
    // are built again.
    struct SectionBounds {
        bool built = false;
        Approx lo{}, hi{};
        double boxMax = 0;                      // the largest |lo[i]|, |hi[i]|
        Approx center{};                        // of the ball, the box's centre when built
        Approx halfWidth{};                     // of the box about its centre
        double centerMax = 0;                   // the largest |center[i]|
        double radius = 0, radius2 = 0;         // radius2: its square, a little more
        double slopeNorm2 = 0, slopeCenter = 0; // slopeApprox·slopeApprox, slopeApprox·center
        double slopeInverse2 = 0;               // 1 / slopeNorm2
        double planeSlack = 0;                  // |slopeApprox·p - 1| at most, p in the bounds
        // The rays that set the bounds: once one of them is cut off and half
        // as many rays as were taken in, the bounds are built again (bounds
        // left a little wide cost fewer walks than building them more often).
        std::array<int32_t, N> lowest{}, highest{};
        int32_t farthest = -1;
        bool stale = false;
        int rays = 0;            // taken in or made since built
        int dead = 0;            // cut off since built
        int tries = 0, hits = 0; // of the current 64 tests
        int retryStep = 0;       // not tried before this step
        int backoff = 64;
        int ballTries = 0, ballHits = 0; // the ball's, likewise
        int ballRetryStep = 0;
        int ballBackoff = 64;
    };
    SectionBounds bounds;
    bool SectionPoint(int r, Approx& p, double& inverse) const;
    struct BoundPoint {
        Approx p, slack;
        int32_t ray;
    };
    std::vector<BoundPoint> boundPoints; // BuildBounds' first pass, for the second
    bool BoundedPoint(int r, BoundPoint& q) const;
    void BuildBounds();
    void WidenBox(const BoundPoint& q);
    void WidenBall(const BoundPoint& q);
    void UnboundBounds();
    void CutOffFromBounds(int r);
    bool BoundsPositive(const Approx& h);
    void TallyBounds(int tries, int hits, int ballTries, int ballHits, int at);
    [[gnu::always_inline]] inline int BoundsDecide(const Approx& h, bool ball) const;
    // A ray's values of h and of the slope in floating point, each with the
    // sum of its terms' magnitudes, which bounds its rounding error.
    struct RoughValues {
        double h = 0, hMagnitude = 0, c = 0, cMagnitude = 0;
    };
    RoughValues RoughValuesOf(int r, const Approx& h) const;
    static int RoughLower(const RoughValues& u, const RoughValues& cur);
    // The rows ahead of the main loop tested by the bounds in blocks (see
    // ScreenRows): those shown redundant are passed over, the others go on
    // with their approx and the test done.
    struct Screen {
        int from = 0, count = 0; // the loop's rows from..from+count-1
        int step = 0;            // before the block: row from + k has step + k + 1
        bool ball = false;
        std::array<Approx, 64> approx;
        std::array<bool, 64> shown;
    };
    Screen screen;
    void ScreenRows(int from);
    void EndScreen(int i);
    bool ShownRedundant(int i);
    bool screened = false; // the bounds have tested the constraint being added, and left it
    void LocateNonPositive(bool& anyNegative, bool& anyPositive);
    const BigInt& Val(int r); // exact h·r of the current step
    const Vect& PrimitiveComps(int r);
    // What a step asks of a ray, side by side: a walk over the polytope
    // reaches rays in no particular order, and a ray then costs one cache
    // line instead of one in each of five arrays.
    struct RayState {
        Approx approx{}; // components scaled to doubles (see ApproxOf)
        int8_t sr = 0;   // -2 discarded before, -1 negative, 0 on, 1 positive
        // Made primitive only if it lives to the end (see NewRayOnFacets).
        bool primitive = true;
        int32_t signStep = -1;  // step in which sr was decided
        int32_t visitStep = -1; // step in which the walk reached the ray
        int32_t valStep = -1;   // step in which vals[r] was computed
        // While the section is a polytope, a ray on exactly three facets
        // ker[0..2] that the walk made: link[i] is the ray across the edge
        // that avoids facet ker[i] (valid when linked). The walks then step
        // to the neighbours without reading a facet's cycle.
        std::array<int32_t, 3> link{};
        bool linked = false;
    };
    HugeVector<RayState> rs; // per ray
    Approx hApprox{};
    Vect slope; // see SetSlope
    Approx slopeApprox{};
    double slopeNorm1 = 0; // the sum of |slopeApprox[i]|
    VectInt negatives;     // rays found negative in the current step
    int step = 0;
    const Vect* currentH = nullptr;

    // Once the polytope is large, each constraint still to come that is
    // negative somewhere on the cone knows one ray where it is (its
    // conflict), so it needs no search, and one that is nowhere negative is
    // known to change nothing. The constraints of a ray form a list through
    // conflictNext, by position in constrInd. A constraint's approximation
    // is computed again for each test rather than kept: a million lattice
    // points would hold 32 MB of them, and the test reads its row anyway.
    bool conflictsOn = false;
    int conflictPos = -1;             // position being added; earlier ones are done
    int knownNegative = -1;           // conflict of the constraint being added, if known
    HugeVector<int32_t> pending;      // per position in constrInd: its conflict, or kRedundant
    HugeVector<int32_t> conflictNext; // per position
    HugeVector<int32_t> conflictHead; // per ray: first position of its list, -1

    VectInt scratchList; // reused between steps so the walk allocates nothing
    VectInt scratchCandidates;
    VectInt scratchOrphans;
    VectInt nonPositive; // rays on or below the hyperplane of the current step
    HugeVector<int32_t> candidateStep;
    VectInt scratchIneqNumbers;
    VectInt scratchRayNumbers;
    // Components of cut rays, whose blocks the next new rays take over.
    std::vector<Vect> spareComps;

    // The rays and 1-forms while constraints are added; rays and ineqs are
    // written from them by Compact.
    ElementStore<N> rayStore;
    ElementStore<N> ineqStore;
};

extern template class PolyhedralCone<4>;
extern template class PolyhedralCone<3>;

using TPolyhedralCone03 = PolyhedralCone<4>;
using TPolyhedralCone02 = PolyhedralCone<3>;

} // namespace pc
