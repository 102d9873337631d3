#include "core/memory.h"

#include <gmp.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>
#include <utility>

#include <unistd.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace pc {

namespace {

// The reserve is taken from malloc in pieces below its mmap threshold, so
// that they live in malloc's heap: given back, they serve the failing
// allocation and those after it; taken again after a failure, they come from
// the memory the failed computation gave back, which malloc keeps rather
// than returning it to the system (a single mapping could then not be made
// again under an address-space limit).
constexpr std::size_t kPieceBytes = std::size_t(64) << 10;
constexpr int kPieces = static_cast<int>(kMemoryReserveBytes / kPieceBytes);

std::mutex reserveMutex; // guards pieces and armed
void* pieces[kPieces];
bool armed = false;
std::atomic<bool> exhausted{false};
std::atomic<MemoryLastWords> lastWords{nullptr};
std::atomic<TLastResort> lastResort{TLastResort::Exit};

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
    FreePieces(kPieces);
    armed = false;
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

void InstallMemoryGuard(TLastResort resort) {
    lastResort.store(resort);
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
        for (int i = 0; i < kPieces; ++i) {
            pieces[i] = std::malloc(kPieceBytes);
            if (!pieces[i]) {
                FreePieces(i);
                return false;
            }
        }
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
