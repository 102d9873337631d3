#include "core/memory.h"

#include <gmp.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>
#include <utility>

#include <sys/mman.h>
#include <unistd.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace pc {

namespace {

// The reserve is a mapping of its own that nothing touches (see TReserve),
// which unmapped gives its address space back for the failing allocation and
// those after it, or pieces of malloc's heap below its mmap threshold, which
// given back serve those allocations and, taken again after a failure, come
// from the memory the failed computation gave back: malloc keeps it rather
// than returning it to the system, so a new mapping may not fit under an
// address-space limit.
constexpr std::size_t kPieceBytes = std::size_t(64) << 10;
constexpr int kPieces = static_cast<int>(kMemoryReserveBytes / kPieceBytes);

std::mutex reserveMutex; // guards mapping, pieces and armed
void* mapping = nullptr; // the reserve when it is a mapping, else in pieces
void* pieces[kPieces];
bool armed = false;
std::atomic<bool> exhausted{false};
std::atomic<MemoryLastWords> lastWords{nullptr};
std::atomic<TLastResort> lastResort{TLastResort::Exit};
TReserve reserveKind = TReserve::Heap; // guarded by reserveMutex

void FreePieces(int count) {
    for (int i = 0; i < count; ++i) {
        std::free(pieces[i]);
        pieces[i] = nullptr;
    }
}

// Gives the reserve back. When several threads fail at once, the others wait
// here until the first one has freed it.
void ReleaseReserve() {
    exhausted.store(true);
    std::lock_guard<std::mutex> lock(reserveMutex);
    if (!armed) return;
    if (mapping) {
        munmap(mapping, kMemoryReserveBytes);
        mapping = nullptr;
    } else {
        FreePieces(kPieces);
    }
    armed = false;
}

bool TakePieces() {
    for (int i = 0; i < kPieces; ++i) {
        pieces[i] = std::malloc(kPieceBytes);
        if (!pieces[i]) {
            FreePieces(i);
            return false;
        }
    }
    return true;
}

[[noreturn]] void GiveUp() {
    if (lastResort.load() == TLastResort::Throw) throw std::bad_alloc();
    if (MemoryLastWords words = lastWords.load()) {
        words();
    } else {
        static const char text[] = "Not enough memory\n";
        [[maybe_unused]] const ssize_t n = write(STDERR_FILENO, text, sizeof text - 1);
    }
    _exit(1);
}

// GMP never asks for 0 bytes, but malloc(0) may return nullptr anyway.
template <class Try> void* Retrying(Try attempt) {
    if (void* p = attempt()) return p;
    ReleaseReserve();
    if (void* p = attempt()) return p;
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

void InstallMemoryGuard(TLastResort resort, TReserve reserve) {
    lastResort.store(resort);
    {
        std::lock_guard<std::mutex> lock(reserveMutex);
        reserveKind = reserve;
    }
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
    std::lock_guard<std::mutex> lock(reserveMutex);
    if (!armed) {
        const auto map = [] {
            void* p = mmap(nullptr, kMemoryReserveBytes, PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            mapping = p == MAP_FAILED ? nullptr : p;
            return mapping != nullptr;
        };
        if (reserveKind == TReserve::Mapping ? !map() && !TakePieces() : !TakePieces() && !map())
            return false;
        // Taken again after a failure, the pieces reuse what the failed
        // computation freed, where a mapping would take address space.
        reserveKind = TReserve::Heap;
        armed = true;
    }
    exhausted.store(false);
    return true;
}

void ReturnFreeMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void SetMemoryLastWords(MemoryLastWords handler) {
    lastWords.store(handler);
}

} // namespace pc
