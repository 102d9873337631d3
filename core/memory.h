#pragma once
// Running out of memory inside GMP.
//
// GMP allocates deep inside its arithmetic and requires that its allocation
// functions never return when they fail; a C++ exception thrown through its
// C frames is undefined behaviour (its temporaries leak, an mpz_t may be left
// half-updated). Its own default prints "GNU MP: Cannot allocate memory" and
// aborts the process.
//
// InstallMemoryGuard gives GMP allocation functions that keep a reserve of
// memory taken from malloc at start. When malloc fails they free the
// reserve, raise a process-wide flag and try again, which then succeeds, so
// GMP finishes the operation it is in. The computations look at
// the flag once per constraint they add (ThrowIfMemoryExhausted, a relaxed
// atomic load) and end with std::bad_alloc there, outside of GMP, so the
// failure unwinds through ordinary destructors and reaches the user as "Not
// enough memory". Front ends look at the flag once more before they use a
// result. The reserve is taken again (RearmMemoryReserve) once the failed
// computation's storage has been released.
//
// The reserve only has to carry the allocations between two looks at the
// flag: one constraint's new rays or one number of a report. Should it not
// suffice (a single number larger than the reserve), there is no way on that
// GMP allows. A program then writes "Not enough memory" on stderr and exits
// with status 1, after the handler set with SetMemoryLastWords. A library
// must not end the process it is loaded into (an interpreter, a user's
// program): there the allocation throws std::bad_alloc through GMP's frames
// (x86-64 and the other ABIs Debian builds GMP for unwind C frames). The
// number being resized keeps its old block, and GMP's temporaries of that one
// operation are lost: a small leak, against the death of the process.

#include <cstddef>
#include <new>
#include <string>

namespace pc {

inline constexpr std::size_t kMemoryReserveBytes = std::size_t(8) << 20;

// What an allocation that even the reserve cannot carry does.
enum class TLastResort {
    Exit,  // the programs: "Not enough memory", status 1
    Throw, // a library or module: std::bad_alloc
};

// Where the reserve is first taken. A mapping of its own, never touched,
// costs a short-lived program no page faults at its start (pieces from malloc
// cost one each, most of the start-up of a small polycone-cli run); pieces of
// malloc's heap leave the address space to a program that goes on after a
// failure under a limit (the window). After a failure the reserve is always
// taken again in pieces, from the memory the failed computation freed.
enum class TReserve { Heap, Mapping };

// Installs GMP's allocation functions and takes the reserve. Call it once,
// before the first big integer is made (a number allocated earlier would be
// released through the new functions, which is harmless: both use free).
void InstallMemoryGuard(TLastResort lastResort = TLastResort::Exit,
                        TReserve reserve = TReserve::Heap);

// A computation that ran out of memory, with the program's message ("Not
// enough memory", "Not enough memory for the Dirichlet computation"): a
// std::bad_alloc, so that whoever handles running out of memory handles it.
class TOutOfMemory : public std::bad_alloc {
  public:
    explicit TOutOfMemory(std::string message) : message_(std::move(message)) {}
    const char* what() const noexcept override { return message_.c_str(); }

  private:
    std::string message_;
};

// True from the failure that used up the reserve until RearmMemoryReserve.
bool MemoryExhausted();

// Throws std::bad_alloc when MemoryExhausted(); for the computations' loops.
void ThrowIfMemoryExhausted();

// Takes the reserve again and clears the flag; false (flag left as it is)
// while the memory is still short. Call it only when no computation runs.
bool RearmMemoryReserve();

// Hands the pages of freed heap memory back to the system. A computation
// leaves hundreds of thousands of freed blocks in malloc's heap, where they
// count against the process until small allocations reuse them; a large one
// (a report's text) is mapped apart and never does. Nothing where the C
// library offers no way.
void ReturnFreeMemory();

// Called on the last-resort exit, before the process ends: it must be
// async-signal-safe (write, unlink) and may replace the default message.
using MemoryLastWords = void (*)();
void SetMemoryLastWords(MemoryLastWords handler);

} // namespace pc
