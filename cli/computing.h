#pragma once
// polycone-cli computes: the cone of a document's or a cdd file's vectors, or
// of Dirichlet data, through polycone/compute.h, with the progress display,
// the stop flag and (under mpirun) the other processes.

#include "cli/options.h"
#include "cli/reading.h"
#include "engine/cone_result.h"
#include "model/cdd_file.h"
#include "model/cdd_lp.h"

#include <optional>
#include <string>

namespace pc {

// What a successful computation leaves for the output.
template <int N> struct TComputed {
    ConeResult<N> result; // the user's cone, as the document keeps it
    // --format cdd, ine or ext: which representations, in the input's
    // convention, written from the result as they are delivered.
    std::optional<TCddParts> cddParts;
    TCddConvention convention = TCddConvention::Cone;
    std::optional<TLpSolution> optimum; // a cdd file's linear program, solved
    bool maximize = true;               // its objective
    // Hyperbolic Dirichlet data: the report's section 8 (LF line ends) and
    // the JSON object; "" otherwise.
    std::string hyperbolicReport;
    std::string hyperbolicJson;
    int grownLength = 0; // --word-length auto: the radius reached
};

// The progress display is on when stderr is a terminal or --progress asks.
bool ShowProgress(const TOptions& o);

template <int N>
void ComputeFromVectors(TInput& in, const TOptions& o, const std::string& path, TComputed<N>& out);

template <int N>
void ComputeDirichlet(const TInput& in, const TOptions& o, const std::string& path,
                      TComputed<N>& out);

} // namespace pc
