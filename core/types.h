#pragma once
// Every dimension-dependent and record type of Polycone in one place. Types
// with 03 in their name have 4 components (cones of R^4), with 02 three (R^3);
// the templates below take the number of components N.

#include "core/bigint.h"

#include <array>
#include <cstdint>
#include <vector>

namespace pc {

// ---- exact vectors and matrices ----------------------------------------
template <int N> using VectBIN = std::array<BigInt, N>;
template <int N> using MatrixBIN = std::array<std::array<BigInt, N>, N>; // [row][column]
template <int N> using VectArrayBIN = std::vector<VectBIN<N>>;
template <int N> using MatrixArrayBIN = std::vector<MatrixBIN<N>>;

using VectBI = std::vector<BigInt>;
using Vect03BI = VectBIN<4>;
using Vect02BI = VectBIN<3>;
using VectArrayBI03 = VectArrayBIN<4>;
using VectArrayBI02 = VectArrayBIN<3>;
using Matrix0303BI = MatrixBIN<4>;
using Matrix0202BI = MatrixBIN<3>;
using MatrixArray0303BI = MatrixArrayBIN<4>;
using MatrixArray0202BI = MatrixArrayBIN<3>;

// ---- integer, Boolean and set types --------------------------------------
using VectInt = std::vector<int32_t>;
using Pair = std::array<int32_t, 2>;
using PairArray = std::vector<Pair>;
using BoolArray = std::vector<bool>;

// 256 members: number n is bit n mod 64 of word n div 64.
struct ByteSet {
    std::array<uint64_t, 4> w{};
};

// A set of non-negative integers without upper bound in blocks of 256 members:
// number n is member n mod 256 of block n div 256. The set has a number of
// blocks (grown by whole blocks, see ClearBigSet), but stores only the blocks
// that hold a member, in increasing block order: incidence sets of large
// polytopes are sparse, and dense storage would grow with the product of the
// numbers of rays and facets. The stored blocks and their numbers share one
// allocation: a result of a million rays holds millions of sets of a few
// members, where two lists of their own cost twice the members' size.
struct BigSet {
    int32_t blockCount = 0;

    BigSet() = default;
    BigSet(const BigSet& o);
    BigSet(BigSet&& o) noexcept : blockCount(o.blockCount), store_(o.store_) { o.store_ = nullptr; }
    BigSet& operator=(const BigSet& o);
    BigSet& operator=(BigSet&& o) noexcept;
    ~BigSet();

    // Stored block i has the number BlockNumber(i), increasing with i.
    int32_t Stored() const { return store_ ? store_->size : 0; }
    int32_t BlockNumber(int32_t i) const { return Numbers()[i]; }
    const ByteSet& Block(int32_t i) const { return Blocks()[i]; }
    ByteSet& Block(int32_t i) { return Blocks()[i]; }

    void Reserve(int32_t blocks); // room for that many stored blocks, never less than now
    void InsertBlock(int32_t i, int32_t number); // an empty block before stored block i
    void DropBlocks() {                          // no stored block; the room stays
        if (store_) store_->size = 0;
    }

  private:
    // Followed by `capacity` blocks, then `capacity` block numbers.
    struct Store {
        int32_t size;
        int32_t capacity;
    };
    Store* store_ = nullptr;

    ByteSet* Blocks() const { return reinterpret_cast<ByteSet*>(store_ + 1); }
    int32_t* Numbers() const { return reinterpret_cast<int32_t*>(Blocks() + store_->capacity); }
    void Reallocate(int32_t capacity);
};

// ---- element records ----------------------------------------------------------
// One extreme ray or one 1-form of a double description with its incidences.
template <int N> struct ElementN {
    bool good = false; // set for every element the engine stores or moves
    VectBIN<N> comps;  // rays primitive; 1-forms exactly as given
    BigSet Z;          // incidences as a set of indices into the other list
    int32_t last = -1; // last valid entry of ker, -1 when none
    VectInt ker;       // incidences as a list; may be longer than last + 1
};

// A list with spare room: records beyond last are spare and reused.
template <int N> struct ElementArrayN {
    int32_t last = -1;
    std::vector<ElementN<N>> ee;
};

using Element03 = ElementN<4>;
using Element02 = ElementN<3>;
using Element03Array = ElementArrayN<4>;
using Element02Array = ElementArrayN<3>;

// ---- floating-point types of the drawing side ----------------------------
using Vector2 = std::array<double, 2>;
using Vector3 = std::array<double, 3>;
using Vector03 = std::array<double, 4>;
using Matrix0303 = std::array<std::array<double, 4>, 4>; // [row][column]
using Matrix22 = std::array<std::array<double, 2>, 2>;
using Vector03Bool = std::array<bool, 4>;
using Vector02Bool = std::array<bool, 3>;
template <int N> using VectorBoolN = std::array<bool, N>;
using Segment3 = std::array<Vector3, 2>;

struct IntPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const IntPoint&, const IntPoint&) = default;
};

// Right and bottom edges are outside the rectangle.
struct IntRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

enum class InputType { Hyperplanes, Dirichlet, Parametric };

} // namespace pc
