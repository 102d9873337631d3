// GMP running out of address space, in a child process with a small
// RLIMIT_AS: the allocation that fails is served after the reserve is given
// back, the flag rises and the computation can end outside of GMP; once the
// numbers are freed the reserve is mapped again. An allocation that even the
// reserve cannot carry ends a program with status 1 and throws in a library,
// never an abort.

#include "core/bigint.h"
#include "core/memory.h"

#include "tests/address_sanitizer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <new>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace pc;

namespace {

// The process's address space in bytes.
long AddressSpace() {
    long pages = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
        std::fclose(f);
    }
    return pages * sysconf(_SC_PAGESIZE);
}

void LimitAddressSpace(long headroom) {
    const rlimit limit{static_cast<rlim_t>(AddressSpace() + headroom),
                       static_cast<rlim_t>(AddressSpace() + headroom)};
    setrlimit(RLIMIT_AS, &limit);
}

// Runs body in a child process; its exit status (or 128 + the signal).
template <class Body> int InChild(Body body) {
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) _exit(body());
    int raw = 0;
    waitpid(pid, &raw, 0);
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
}

constexpr long kMiB = 1L << 20;

} // namespace

TEST(MemoryGuard, AFailedGmpAllocationRaisesTheFlagAndTheReserveComesBack) {
    if (kAddressSanitizer) GTEST_SKIP() << "AddressSanitizer reserves more address space";
    const int status = InChild([] {
        InstallMemoryGuard();
        std::vector<BigInt> hoard(4096);
        LimitAddressSpace(32 * kMiB);
        const BigInt one(1);
        std::size_t n = 0;
        // Numbers of 1 MiB each until an allocation fails.
        while (!MemoryExhausted() && n < hoard.size())
            mpz_mul_2exp(hoard[n++].mpz(), one.mpz(), 8 * kMiB);
        if (!MemoryExhausted()) return 2;
        try {
            ThrowIfMemoryExhausted();
            return 3;
        } catch (const std::bad_alloc&) {
        }
        // Still short: no reserve can be mapped while the numbers live.
        if (RearmMemoryReserve()) return 4;
        std::vector<BigInt>().swap(hoard);
        if (!RearmMemoryReserve() || MemoryExhausted()) return 5;
        return 0;
    });
    EXPECT_EQ(status, 0);
}

TEST(MemoryGuard, AnAllocationBeyondTheReserveEndsWithStatusOne) {
    if (kAddressSanitizer) GTEST_SKIP() << "AddressSanitizer reserves more address space";
    const int status = InChild([] {
        InstallMemoryGuard();
        LimitAddressSpace(32 * kMiB);
        BigInt huge;
        mpz_mul_2exp(huge.mpz(), BigInt(1).mpz(), 8 * 64 * kMiB);
        return 0; // not reached
    });
    EXPECT_EQ(status, 1);
}

// In a library the same allocation throws; the number keeps its value and the
// process goes on computing once the memory is there again.
TEST(MemoryGuard, InALibraryAnAllocationBeyondTheReserveThrows) {
    if (kAddressSanitizer) GTEST_SKIP() << "AddressSanitizer reserves more address space";
    const int status = InChild([] {
        InstallMemoryGuard(TLastResort::Throw);
        LimitAddressSpace(32 * kMiB);
        BigInt huge(7);
        try {
            mpz_mul_2exp(huge.mpz(), BigInt(1).mpz(), 8 * 64 * kMiB);
            return 2;
        } catch (const std::bad_alloc&) {
        }
        if (!MemoryExhausted()) return 3;
        if (!RearmMemoryReserve()) return 4;
        mpz_mul_2exp(huge.mpz(), huge.mpz(), 64);
        return mpz_sizeinbase(huge.mpz(), 2) == 67 ? 0 : 5;
    });
    EXPECT_EQ(status, 0);
}
