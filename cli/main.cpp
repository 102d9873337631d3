// polycone-cli: the double description of one input file, in batch.
//
//   polycone-cli [--format FORMAT] [-o FILE] [--sort-before] [--sort-after]
//                [--threads N] [--orbit] [--png FILE [--size PIXELS] [--cube]]
//                [--progress | --quiet] [--input-format t!k|ine|ext] FILE|-
//
// FILE is a document (.t!k, any mode: Hyperplanes, Rays, Dirichlet) or a cdd
// file (.ine, .ext), told apart by their content unless --input-format names
// the format; "-" is standard input. A cdd file's maximize or minimize is
// solved and its answer is a status line. Standard output (or the file of -o)
// gets the Data Window's report (LF line ends), the cdd representations, JSON
// or a mesh of the polytope (cli/help_text.cpp lists the formats); --png also
// writes the picture the main window shows right after the computation. The texts
// the window shows in its status bar go to stderr: corrections of the input
// and failures as "polycone-cli: FILE: message", the results' own status lines
// as they stand.
//
// Exit status 0 on success, 1 when reading, computing, drawing or writing
// failed, 2 for a usage error. Everything is composed before the first byte
// is written (the cdd formats' text as it is written, from the finished
// result: only want of memory could stop it half-way), files are written
// under a temporary name and renamed into place only once standard output is
// written too, so a failure leaves the old files as they were and standard
// output empty, unless it comes while standard output is being written (the
// window would show "THE POLYHEDRAL CONE IS {0}"; a script gets the exit
// status instead).
//
// An interrupt (SIGINT, SIGTERM) only raises a flag, which the engine reads
// at its message intervals and this program after every step; the run then
// ends as "Terminated by user". A second interrupt ends it at once, removing
// the temporary files. Running out of memory ends as "Not enough memory",
// also inside GMP (see core/memory.h).
//
// Started by mpirun with more processes, they share a Dirichlet computation
// and rank 0 alone writes (cli/mpi_driver.h). An interrupt there follows the
// same rule, but mpirun answers an interrupt with status 1 however far its
// processes got, and kills them soon after: rank 0 says at once what the
// interrupt met, "Terminated by user" or that the outputs were complete.
//
// This file runs the steps in order; each has a file of its own: options,
// reading, computing, composing, delivering, and signals for the stop flag
// and the check points between them.

#include "cli/composing.h"
#include "cli/computing.h"
#include "cli/delivering.h"
#include "cli/help_text.h"
#include "cli/messages.h"
#include "cli/mpi_driver.h"
#include "cli/options.h"
#include "cli/progress.h"
#include "cli/reading.h"
#include "cli/signals.h"
#include "core/memory.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include <gmp.h>

using namespace pc;

namespace {

template <int N>
TOutputs Compute(TInput& in, const TOptions& o, const std::string& path,
                 std::vector<std::string>& notes) {
    TComputed<N> c;
    if (in.mode == InputType::Dirichlet)
        ComputeDirichlet<N>(in, o, path, c);
    else
        ComputeFromVectors<N>(in, o, path, c);
    TestPause("composing");
    CheckPoint(path);
    ShowPhase("finishing");
    TOutputs out = ComposeOutputs(c, o, path, notes);
    CheckPoint(path);
    ShowPhase("writing");
    return out;
}

int PrintHelp();
int PrintVersion();

int Run(int argc, char** argv) {
    TOptions o;
    try {
        o = ParseOptions(argc, argv);
    } catch (const UsageError& e) {
        std::fprintf(stderr, "%s: %s\n%s", kProgram, e.message.c_str(), kUsageText);
        return kUsageError;
    }
    if (o.help) return PrintHelp();
    if (o.version) return PrintVersion();
    // The name of the input in messages.
    const std::string name = o.file == "-" ? "standard input" : o.file;
    InstallSignalHandlers(name);
    pausePhase = std::getenv("POLYCONE_CLI_TEST_PAUSE");
    ShowPhases(ShowProgress(o));
    std::vector<std::string> notes; // status lines of the result, shown once it is complete
    try {
        TestPause("reading");
        ShowPhase("reading");
        TInput in = ReadInput(o, name);
        TakePart(in.mode == InputType::Dirichlet);
        CheckPoint(name);
        const TOutputs out =
            in.n == 4 ? Compute<4>(in, o, name, notes) : Compute<3>(in, o, name, notes);
        Deliver(out, o, name, notes);
        TestPause("finished");
    } catch (const Failure& e) {
        if (!e.message.empty() && !ToldAtOnce(e.message)) Say(e.message);
        return kFailure;
    } catch (const std::bad_alloc&) {
        Say(name + ": Not enough memory");
        return kFailure;
    } catch (const std::exception& e) {
        Say(name + ": " + e.what());
        return kFailure;
    }
    return kSuccess;
}

int PrintHelp() {
    return PrintText(kHelpText);
}

int PrintVersion() {
    return PrintText(std::string(kProgram) + " " + POLYCONE_VERSION + "\nGMP " + gmp_version +
                     "\n");
}

} // namespace

int main(int argc, char** argv) {
    InstallMemoryGuard(TLastResort::Exit, TReserve::Mapping);
    CatchInterrupts();
    JoinProcesses(argc, argv);
    int status = kSuccess;
    try {
        status = Run(argc, argv);
    } catch (const TLeaveQuietly& leave) {
        status = leave.status;
    }
    return FinishProcesses(status);
}
