#pragma once
// The shared objects of polycone-cli's private library folder, which it
// opens only in the runs that need them: the MPI part (cli/mpi_plugin.h)
// under a launcher with several ranks, the PNG writer with --png. Every
// library a run loads costs start-up time, more than the whole computation
// of a small input (bench/RESULTS.md, "Start-up").
//
// They lie at a fixed path relative to the program, the same in the build
// tree as in an installation, so that a moved or unpacked installation finds
// its own.

namespace pc {

// The address of `symbol` in the private object `file` (opened once, with
// its symbols global when `global`). Throws std::runtime_error with the
// reason when the object cannot be loaded or lacks the symbol.
void* PrivatePartSymbol(const char* file, const char* symbol, bool global = false);

} // namespace pc
