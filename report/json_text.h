#pragma once
// `--format json`: the whole double description of a result as one JSON
// object, for programs. Integers are exact: a JSON number while its absolute
// value is at most 2^53 (what a double holds exactly, so every JSON reader
// gets it right), otherwise a string of its decimal digits. Indices count
// from 0. The README documents the members.

#include "core/types.h"
#include "engine/cone_result.h"

#include <string>

namespace pc {

// What the result record does not hold itself.
struct TJsonExtras {
    // R^4, pointed and spanning: edge e joins rays (*edgeRays)[e] and lies on
    // facets (*edgeFacets)[e], e = 0..lastEdge. Null: no edges are written.
    const PairArray* edgeRays = nullptr;
    const PairArray* edgeFacets = nullptr;
    int lastEdge = -1;
    // Hyperbolic Dirichlet data: the object of report/hyperbolic_text.h,
    // written as the Dirichlet object's last member; "" for none.
    std::string hyperbolic;
    // A cdd file's linear program, solved: a JSON object written as the
    // member "linear_program" before "dirichlet"; "" for none.
    std::string linearProgram;
};

template <int N> std::string WriteJson(const ConeResult<N>& result, const TJsonExtras& extras);
extern template std::string WriteJson<4>(const ConeResult03&, const TJsonExtras&);
extern template std::string WriteJson<3>(const ConeResult02&, const TJsonExtras&);

// An exact integer as JSON, as described above.
std::string JsonInteger(const BigInt& x);

} // namespace pc
