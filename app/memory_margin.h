#pragma once
// TMemoryMargin: address space kept aside for the window while it computes.
//
// A computation that runs out of memory ends as "Not enough memory" (see
// core/memory.h), but it ends with the process at its limit: the memory it
// freed stays in malloc's heap, and what Qt needs next that the heap cannot
// serve (a thread's stack, a large image, a new arena) is refused. Qt does
// not survive a refused allocation: the next selection or paste of a large
// text ended the program. The window therefore holds a span of address space
// that it maps but never touches (no memory behind it, but it counts against
// an address-space limit) and lets it go when a computation fails for want
// of memory; the window then has at least that much to go on with. The margin
// is taken again before the next computation: as much as the address space
// allows up to kMostBytes, and no computation starts without kLeastBytes.

#include <cstddef>

namespace pc {

class TMemoryMargin {
  public:
    static constexpr std::size_t kMostBytes = std::size_t(64) << 20;
    static constexpr std::size_t kLeastBytes = std::size_t(16) << 20;

    TMemoryMargin();
    ~TMemoryMargin();
    TMemoryMargin(const TMemoryMargin&) = delete;
    TMemoryMargin& operator=(const TMemoryMargin&) = delete;

    // Maps the margin unless it is held; false when not even kLeastBytes
    // of address space are free.
    bool Take();
    // Gives the margin back to the system.
    void Release();
    std::size_t Bytes() const { return bytes; }

  private:
    void* span = nullptr;
    std::size_t bytes = 0;
};

} // namespace pc
