#include "app/memory_margin.h"

#include <sys/mman.h>

namespace pc {

TMemoryMargin::TMemoryMargin() {
    Take();
}

TMemoryMargin::~TMemoryMargin() {
    Release();
}

bool TMemoryMargin::Take() {
    if (span) return true;
    for (std::size_t size = kMostBytes; size >= kLeastBytes; size /= 2) {
        // Inaccessible and unreserved: nothing is committed, only the addresses.
        void* p =
            mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (p != MAP_FAILED) {
            span = p;
            bytes = size;
            return true;
        }
    }
    return false;
}

void TMemoryMargin::Release() {
    if (!span) return;
    munmap(span, bytes);
    span = nullptr;
    bytes = 0;
}

} // namespace pc
