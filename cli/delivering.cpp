// polycone-cli's files and standard output.

#include "cli/delivering.h"

#include "cli/messages.h"
#include "cli/output_file.h"
#include "cli/progress.h"
#include "cli/signals.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace pc {

namespace {

// The text of the run to a descriptor, composed as it is written when it is
// a cdd text; 0 or the errno of the failure (EINTR: stop was set).
int PutText(int fd, const TOutputs& out, const std::atomic<bool>& stop) {
    if (!out.compose) return WriteAll(fd, out.text.data(), out.text.size(), stop);
    struct Stopped {
        int err;
    };
    try {
        TTextSink sink([&](std::string_view piece) {
            if (const int err = WriteAll(fd, piece.data(), piece.size(), stop)) throw Stopped{err};
        });
        out.compose(sink);
    } catch (const Stopped& s) {
        return s.err;
    }
    return 0;
}

} // namespace

void Deliver(const TOutputs& out, const TOptions& o, const std::string& path,
             const std::vector<std::string>& notes) {
    static const std::atomic<bool> never{false};
    std::vector<std::unique_ptr<TOutputFile>> files;
    if (!o.png.empty()) {
        files.push_back(std::make_unique<TOutputFile>(o.png));
        const std::string error = files.back()->Write(out.png);
        if (!error.empty()) throw Failure{files.back()->Target() + ": " + error};
        CheckPoint(path);
    }
    if (!o.output.empty()) {
        files.push_back(std::make_unique<TOutputFile>(o.output));
        const std::string error =
            files.back()->Write([&](int fd) { return PutText(fd, out, never); });
        if (!error.empty()) throw Failure{files.back()->Target() + ": " + error};
        CheckPoint(path);
    }
    TestPause("writing");
    CheckPoint(path);

    // Standard output before the renames: an interrupt while it is written
    // leaves no file in place either (on a pipe, what the reader already got
    // stays with it).
    if (o.output.empty()) {
        TestPause("printing");
        CheckPoint(path);
        EndPhases();
        const int err = PutText(STDOUT_FILENO, out, stopRequested);
        if (err == EINTR) throw Failure{path + ": Terminated by user"};
        if (err != 0) throw Failure{std::string("standard output: ") + std::strerror(err)};
    }

    std::string failure;
    {
        const TInterruptsHeld held;
        failure = stopRequested.load() ? path + ": Terminated by user" : "";
        for (auto& file : files) {
            if (!failure.empty()) break;
            const std::string error = file->Commit();
            if (!error.empty()) failure = file->Target() + ": " + error;
        }
        if (failure.empty()) OutputsComplete();
    }
    if (!failure.empty()) throw Failure{failure};

    EndPhases();
    for (const std::string& answer : out.answers)
        std::fprintf(stderr, "%s\n", answer.c_str());
    if (!o.quiet)
        for (const std::string& note : notes)
            std::fprintf(stderr, "%s\n", note.c_str());
}

int PrintText(const std::string& text) {
    static const std::atomic<bool> never{false};
    const int err = WriteAll(STDOUT_FILENO, text.data(), text.size(), never);
    if (err == 0) return kSuccess;
    Say(std::string("standard output: ") + std::strerror(err));
    return kFailure;
}

} // namespace pc
