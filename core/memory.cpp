#include "core/memory.h"

#include <gmp.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include <sched.h>
#include <sys/mman.h>
#include <unistd.h>

namespace pc {

namespace {

// The reserve is a mapping of its own rather than a malloc block, so that
// releasing it surely gives the address space back to the system (a heap
// block might stay with the allocator, out of reach of an mmap that needs it).
std::atomic<void*> reserve{nullptr};
std::atomic<bool> exhausted{false};
std::atomic<MemoryLastWords> lastWords{nullptr};

void* MapReserve() {
    void* p = mmap(nullptr, kMemoryReserveBytes, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
}

// Gives the reserve back. Several threads may fail at once: only the one that
// takes the pointer unmaps it.
void ReleaseReserve() {
    void* p = reserve.exchange(nullptr);
    exhausted.store(true);
    if (p) munmap(p, kMemoryReserveBytes);
}

[[noreturn]] void GiveUp() {
    if (MemoryLastWords words = lastWords.load()) {
        words();
    } else {
        static const char text[] = "Not enough memory\n";
        [[maybe_unused]] const ssize_t n = write(STDERR_FILENO, text, sizeof text - 1);
    }
    _exit(1);
}

// After the reserve is given back, an allocation is tried a few more times:
// another thread may have taken the reserve a moment ago and not yet unmapped
// it. GMP never asks for 0 bytes, but malloc(0) may return nullptr anyway.
template <class Try> void* Retrying(Try attempt) {
    if (void* p = attempt()) return p;
    ReleaseReserve();
    for (int i = 0; i < 100; ++i) {
        if (void* p = attempt()) return p;
        sched_yield();
    }
    GiveUp();
}

void* Allocate(std::size_t size) {
    return Retrying([size] { return std::malloc(size ? size : 1); });
}

void* Reallocate(void* old, std::size_t, std::size_t size) {
    return Retrying([old, size] { return std::realloc(old, size ? size : 1); });
}

void Free(void* p, std::size_t) {
    std::free(p);
}

} // namespace

void InstallMemoryGuard() {
    mp_set_memory_functions(Allocate, Reallocate, Free);
    RearmMemoryReserve();
}

bool MemoryExhausted() {
    return exhausted.load(std::memory_order_relaxed);
}

void ThrowIfMemoryExhausted() {
    if (exhausted.load(std::memory_order_relaxed)) throw std::bad_alloc();
}

bool RearmMemoryReserve() {
    if (!reserve.load()) {
        void* p = MapReserve();
        if (!p) return false;
        void* expected = nullptr;
        if (!reserve.compare_exchange_strong(expected, p)) munmap(p, kMemoryReserveBytes);
    }
    exhausted.store(false);
    return true;
}

void SetMemoryLastWords(MemoryLastWords handler) {
    lastWords.store(handler);
}

} // namespace pc
