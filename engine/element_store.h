#pragma once
// The engine's working lists of rays and 1-forms, stored as arrays of their
// parts: all components in one array, all incidence lists in one pool of
// indices. A list of a million elements then costs a few allocations instead
// of one per element, and an element some 50 bytes instead of some 160.
//
// Each element owns a stretch of the pool with room for a few more entries; a
// list that outgrows its stretch moves to the end of the pool, and the stretch
// it leaves is reclaimed when the store is compacted. Pointers into the pool
// (Ker) are valid only until the next Append or Set on any element.

#include "core/types.h"
#include "engine/huge_page_allocator.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace pc {

template <int N> class ElementStore {
  public:
    int last = -1; // last element in use; elements beyond it are spare

    explicit ElementStore(int32_t newRoom) : newRoom(newRoom) {}

    std::size_t Slots() const { return comps.size(); }
    void Grow(std::size_t size) {
        if (size <= comps.size()) return;
        comps.resize(size);
        span.resize(size);
    }
    // Room for `size` elements without moving the present ones.
    void Reserve(std::size_t size) {
        comps.reserve(size);
        span.reserve(size);
    }
    // Element i starts empty (its stretch, if any, is kept).
    void Clear(int i) { span[i].count = 0; }

    VectBIN<N>& Comps(int i) { return comps[i]; }
    const VectBIN<N>& Comps(int i) const { return comps[i]; }

    int Last(int i) const { return span[i].count - 1; }
    void SetLast(int i, int entry) { span[i].count = entry + 1; }
    int32_t* Ker(int i) { return pool.data() + span[i].start; }
    const int32_t* Ker(int i) const { return pool.data() + span[i].start; }
    bool Contains(int i, int32_t x) const {
        const int32_t* k = Ker(i);
        return std::find(k, k + span[i].count, x) != k + span[i].count;
    }

    void Append(int i, int32_t x) {
        if (span[i].count == span[i].room)
            Move(i, span[i].count + (span[i].count == 0 ? newRoom : 2));
        pool[span[i].start + span[i].count++] = x;
    }
    void Set(int i, const int32_t* list, int entry) { // entry: the last of list
        if (span[i].room < entry + 1) Move(i, entry + 4);
        std::copy(list, list + entry + 1, pool.begin() + span[i].start);
        span[i].count = entry + 1;
    }

    // Keeps the elements f with number[f] >= 0, moved to number[f] (which
    // never exceeds f), with room for `spare` more entries each; the
    // incidence lists are renumbered through `other` (entries with
    // other[x] < 0 dropped). Elements beyond the kept ones become spare.
    void Compact(const VectInt& number, const VectInt& other, int spare) {
        std::size_t size = 0;
        for (int f = 0; f < static_cast<int>(number.size()); ++f)
            if (number[f] >= 0) size += span[f].count + spare;
        HugeVector<int32_t> fresh(size);
        int32_t* out = fresh.data();
        int kept = 0;
        for (int f = 0; f < static_cast<int>(number.size()); ++f) {
            const int g = number[f];
            if (g < 0) continue;
            const int32_t* k = Ker(f);
            const int32_t at = static_cast<int32_t>(out - fresh.data());
            for (int i = 0; i < span[f].count; ++i) {
                const int32_t x = other[k[i]];
                *out = x;
                out += x >= 0;
            }
            const int32_t n = static_cast<int32_t>(out - fresh.data()) - at;
            out += spare;
            if (g != f) std::swap(comps[g], comps[f]);
            span[g] = Span{at, n, n + spare};
            kept = g + 1;
        }
        for (std::size_t f = kept; f < comps.size(); ++f)
            span[f] = Span{};
        fresh.resize(out - fresh.data());
        pool.swap(fresh);
        last = kept - 1;
    }

    // Writes elements 0..last into the records of `to`, reusing their storage.
    // The components move: a store is published once, after its last step,
    // and the next computation writes every element it uses anew.
    void Publish(ElementArrayN<N>& to) {
        if (to.ee.size() < static_cast<std::size_t>(last) + 1) to.ee.resize(last + 1);
        for (int i = 0; i <= last; ++i) {
            ElementN<N>& e = to.ee[i];
            e.good = true;
            std::swap(e.comps, comps[i]);
            e.last = span[i].count - 1;
            e.ker.assign(Ker(i), Ker(i) + span[i].count);
        }
        to.last = last;
    }

    // Gives the memory back (after a computation of its own).
    void Release() { *this = ElementStore(newRoom); }

  private:
    void Move(int i, int32_t size) {
        const int32_t at = static_cast<int32_t>(pool.size());
        pool.resize(pool.size() + size);
        std::copy(pool.begin() + span[i].start, pool.begin() + span[i].start + span[i].count,
                  pool.begin() + at);
        span[i].start = at;
        span[i].room = size;
    }

    int32_t newRoom;
    HugeVector<VectBIN<N>> comps;
    // Per element: its stretch of pool, the three side by side, as a walk
    // reads them together.
    struct Span {
        int32_t start = 0, count = 0, room = 0;
    };
    HugeVector<Span> span;
    HugeVector<int32_t> pool;
};

} // namespace pc
