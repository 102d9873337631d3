#pragma once
// The integer-list syntax shared by every editor: vectors of N integers of any
// size, in whatever nesting of braces a computer-algebra system prints, with
// long numbers broken by a backslash and a line break. The text is 8-bit; only
// ASCII characters carry meaning.

#include "core/types.h"

#include <string>

namespace pc {

// Reads one vector of at most N components from txt, starting after the first
// pos characters. On return pos is the 1-based index of the last character
// examined and count the number of components stored into comps[0..count-1].
template <int N> void ReadVectorN(const std::string& txt, int& pos, BigInt* comps, int& count);
extern template void ReadVectorN<4>(const std::string&, int&, BigInt*, int&);
extern template void ReadVectorN<3>(const std::string&, int&, BigInt*, int&);

inline void ReadVector03(const std::string& txt, int& pos, BigInt* comps, int& count) {
    ReadVectorN<4>(txt, pos, comps, count);
}
inline void ReadVector02(const std::string& txt, int& pos, BigInt* comps, int& count) {
    ReadVectorN<3>(txt, pos, comps, count);
}

// Size of the input array before a reading starts; it then grows 50 at a time.
constexpr std::size_t kInitialInputSlots = 21;

// Reads every complete vector of txt that precedes the first incomplete one
// into cc[0..lastC]; true when there is at least one. An empty text throws
// TPolyError "Failed reading initial data".
template <int N> bool ReadHyperplanes(const std::string& txt, VectArrayBIN<N>& cc, int& lastC);
extern template bool ReadHyperplanes<4>(const std::string&, VectArrayBI03&, int&);
extern template bool ReadHyperplanes<3>(const std::string&, VectArrayBI02&, int&);

} // namespace pc
