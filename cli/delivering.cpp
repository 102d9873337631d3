// polycone-cli's files and standard output.

#include "cli/delivering.h"

#include "cli/messages.h"
#include "cli/output_file.h"
#include "cli/progress.h"
#include "cli/signals.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace pc {

void Deliver(const TOutputs& out, const TOptions& o, const std::string& path,
             const std::vector<std::string>& notes) {
    std::vector<std::pair<std::unique_ptr<TOutputFile>, const std::string*>> files;
    if (!o.png.empty()) files.emplace_back(std::make_unique<TOutputFile>(o.png), &out.png);
    if (!o.output.empty()) files.emplace_back(std::make_unique<TOutputFile>(o.output), &out.text);
    for (auto& [file, bytes] : files) {
        const std::string error = file->Write(*bytes);
        if (!error.empty()) throw Failure{file->Target() + ": " + error};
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
        const int err = WriteAll(STDOUT_FILENO, out.text.data(), out.text.size(), stopRequested);
        if (err == EINTR) throw Failure{path + ": Terminated by user"};
        if (err != 0) throw Failure{std::string("standard output: ") + std::strerror(err)};
    }

    sigset_t signals, before;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigprocmask(SIG_BLOCK, &signals, &before);
    std::string failure = stopRequested.load() ? path + ": Terminated by user" : "";
    for (auto& [file, bytes] : files) {
        if (!failure.empty()) break;
        const std::string error = file->Commit();
        if (!error.empty()) failure = file->Target() + ": " + error;
    }
    sigprocmask(SIG_SETMASK, &before, nullptr);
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
