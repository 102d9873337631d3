#pragma once
// What differs between the R^4 and the R^3 Dirichlet classes (internal to
// dirichlet/).

#include <cstring>
#include <string>

namespace pc {

template <int N> struct DirichletTraits;

template <> struct DirichletTraits<4> {
    static constexpr const char* engineUnit = "FPolyhedralCone03";
    static constexpr const char* driverUnit = "FDirichletPolyhedron03";
    static constexpr const char* workerUnit = "FDirichletPolyhedronThread03";
    // Worker 0's progress is measured against its share of all the words.
    static constexpr bool shareOfAllWords = true;
    // The merge sorts on request and chooses a cut form for a pointed cone
    // spanning the space.
    static constexpr bool sortAndCutForm = true;
};

template <> struct DirichletTraits<3> {
    static constexpr const char* engineUnit = "FPolyhedralCone02";
    static constexpr const char* driverUnit = "FDirichletPolyhedron02";
    static constexpr const char* workerUnit = "FDirichletPolyhedronThread02";
    // Measured against the words of maximal length only, so the meter shows
    // full before the run ends.
    static constexpr bool shareOfAllWords = false;
    // Never sorted, no cut form; the skeleton step always runs.
    static constexpr bool sortAndCutForm = false;
};

// A failed check of the engine names the engine's unit; inside a worker or the
// merge the user is told which of them failed.
inline std::string NameUnit(std::string msg, const char* engineUnit, const char* unit) {
    const std::string from = std::string("(") + engineUnit + ", line ";
    const std::size_t at = msg.rfind(from);
    if (at != std::string::npos) msg.replace(at + 1, std::strlen(engineUnit), unit);
    return msg;
}

} // namespace pc
