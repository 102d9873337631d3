#pragma once
// An allocator for the engine's large working arrays: a block of 2 MiB or
// more gets pages of 2 MiB where the system grants them (Linux, transparent
// huge pages in "madvise" mode or "always").
//
// The walks over a large polytope read rays and 1-forms scattered over tens of
// megabytes; with pages of 4 KiB nearly every such read also misses the
// address translation cache, and each page costs a fault when first touched.
// Smaller blocks, and systems without such pages, get ordinary memory.

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace pc {

template <class T> struct HugePageAllocator {
    using value_type = T;

    static constexpr std::size_t kHugePage = std::size_t(2) << 20;

    HugePageAllocator() = default;
    template <class U> HugePageAllocator(const HugePageAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        const std::size_t bytes = n * sizeof(T);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
        if (bytes >= kHugePage) {
            // Mapped with a page to spare, then cut to a boundary of 2 MiB so
            // that every part of the block can be a huge page.
            const std::size_t size = Rounded(bytes);
            void* p = mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (p == MAP_FAILED) throw std::bad_alloc();
            const auto at = reinterpret_cast<std::uintptr_t>(p);
            const std::uintptr_t start = (at + kHugePage - 1) & ~(kHugePage - 1);
            if (start > at) munmap(p, start - at);
            if (start + size < at + size + kHugePage)
                munmap(reinterpret_cast<void*>(start + size), at + kHugePage - start);
            madvise(reinterpret_cast<void*>(start), size, MADV_HUGEPAGE);
            return reinterpret_cast<T*>(start);
        }
#endif
        return static_cast<T*>(::operator new(bytes));
    }

    void deallocate(T* p, std::size_t n) noexcept {
        const std::size_t bytes = n * sizeof(T);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
        if (bytes >= kHugePage) {
            munmap(p, Rounded(bytes));
            return;
        }
#endif
        ::operator delete(p);
    }

    friend bool operator==(const HugePageAllocator&, const HugePageAllocator&) {
        return true;
    }

  private:
    static std::size_t Rounded(std::size_t bytes) {
        return (bytes + kHugePage - 1) & ~(kHugePage - 1);
    }
};

template <class T> using HugeVector = std::vector<T, HugePageAllocator<T>>;

} // namespace pc
