// polycone-cli when things go wrong around the computation: memory running
// out at every point of a run (RLIMIT_AS), interrupts in every phase, full
// disks and file size limits, FIFOs, and the files of -o and --png. Every
// failure must end with status 1, one line on stderr, nothing on standard
// output, the old files as they were and no temporary file left behind.
//
// Each run is a child process with a generous alarm, so that a hang fails the
// test instead of stalling it. Interrupts are sent when the program says it
// has reached the phase (POLYCONE_CLI_TEST_PAUSE), not after a delay.

#include "tests/address_sanitizer.h"
#include "tests/golden_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const fs::path kExamples = fs::path(POLYCONE_SOURCE_DIR) / "examples";
const fs::path kWork = TEST_WORK_DIR;

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Spit(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

// The names in a folder.
std::set<std::string> Listing(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.insert(e.path().filename().string());
    return names;
}

// An empty folder of its own for one case.
fs::path FreshFolder(const std::string& name) {
    const fs::path dir = kWork / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

struct TResult {
    int status = -1; // exit status, or 128 + the signal that ended the child
    std::string out, err;
};

// polycone-cli as a child process with its standard output and error on pipes.
class TChild {
  public:
    // setup runs in the child before exec (limits, descriptors, environment).
    explicit TChild(const std::vector<std::string>& args, const std::function<void()>& setup = {}) {
        int out[2], err[2];
        if (pipe(out) != 0 || pipe(err) != 0) return;
        pid = fork();
        if (pid == 0) {
            dup2(out[1], STDOUT_FILENO);
            dup2(err[1], STDERR_FILENO);
            for (int fd : {out[0], out[1], err[0], err[1]})
                close(fd);
            alarm(120); // a hang ends the child, and the test fails
            if (setup) setup();
            std::vector<char*> argv{const_cast<char*>(POLYCONE_CLI)};
            for (const std::string& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(POLYCONE_CLI, argv.data());
            _exit(127);
        }
        close(out[1]);
        close(err[1]);
        outFd = out[0];
        errFd = err[0];
    }
    ~TChild() {
        if (pid > 0) Finish();
    }

    // Reads standard error until it holds text; false when it ended first.
    bool WaitForError(const std::string& text) {
        while (result.err.find(text) == std::string::npos)
            if (!ReadSome(errFd, result.err)) return false;
        return true;
    }

    void Signal(int sig) { kill(pid, sig); }
    pid_t Pid() const { return pid; }

    TResult Finish() {
        while (outFd >= 0 || errFd >= 0) {
            pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
            if (poll(fds, 2, -1) < 0 && errno != EINTR) break;
            if (fds[0].revents && !ReadSome(outFd, result.out)) outFd = -1;
            if (fds[1].revents && !ReadSome(errFd, result.err)) errFd = -1;
        }
        int raw = 0;
        if (pid > 0 && waitpid(pid, &raw, 0) == pid)
            result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
        pid = -1;
        return result;
    }

  private:
    // False at the end of the stream (and then closes it).
    static bool ReadSome(int& fd, std::string& into) {
        if (fd < 0) return false;
        char buf[65536];
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n > 0) {
            into.append(buf, static_cast<std::size_t>(n));
            return true;
        }
        if (n < 0 && errno == EINTR) return true;
        close(fd);
        fd = -1;
        return false;
    }

    pid_t pid = -1;
    int outFd = -1;
    int errFd = -1;
    TResult result;
};

TResult RunCli(const std::vector<std::string>& args, const std::function<void()>& setup = {}) {
    return TChild(args, setup).Finish();
}

// A failure as the user must see it: status 1, nothing on standard output,
// and one line on stderr ending with the message.
void ExpectFailure(const TResult& r, const std::string& message) {
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out.size(), 0u);
    const std::string line = message + "\n";
    EXPECT_TRUE(r.err.size() >= line.size() &&
                r.err.compare(r.err.size() - line.size(), line.size(), line) == 0)
        << "stderr: " << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << "stderr: " << r.err;
}

void LimitAddressSpace(long bytes) {
    const rlimit limit{static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
    setrlimit(RLIMIT_AS, &limit);
}

// The rays (1, x) of n points near a sphere, in general position, with
// coordinates of about 300 digits: GMP's share of the memory is large, so
// that its allocations are among those that fail.
std::string SpherePoints(int n) {
    std::mt19937_64 rng(20251213);
    std::normal_distribution<double> g;
    std::uniform_int_distribution<int> digit(0, 9);
    std::string text = "V-representation\nbegin\n " + std::to_string(n) + " 4 integer\n";
    for (int i = 0; i < n; ++i) {
        const double v[3] = {g(rng), g(rng), g(rng)};
        const double len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        text += " 1";
        for (double c : v) {
            const long high = std::lround(1e6 * c / len);
            text += ' ' + std::to_string(high);
            for (int k = 0; k < 294; ++k)
                text += static_cast<char>('0' + digit(rng));
        }
        text += '\n';
    }
    return text + "end\n";
}

class CliFailures : public ::testing::Test {
  protected:
    void SetUp() override { fs::create_directories(kWork); }
};

} // namespace

// Under every address-space limit from the smallest that runs at all to one
// that suffices, a run either gives the whole output or "Not enough memory"
// with status 1: never a cut output, never GMP's abort. Both the standard
// output (--format cdd) and -o (the report, over an old file) are tried.
TEST_F(CliFailures, OutOfMemoryAtEveryLimit) {
    if (kAddressSanitizer) GTEST_SKIP() << "AddressSanitizer reserves more address space";
    const fs::path dir = FreshFolder("memory");
    const fs::path input = dir / "sphere.ext";
    Spit(input, SpherePoints(300));
    const TResult cdd = RunCli({"--format", "cdd", input.string()});
    ASSERT_EQ(cdd.status, 0) << cdd.err;
    ASSERT_EQ(RunCli({"-o", (dir / "full.report").string(), input.string()}).status, 0);
    const std::string report = Slurp(dir / "full.report");
    const fs::path target = dir / "out.report";

    constexpr long kMiB = 1L << 20;
    long limit = 4 * kMiB;
    const std::string cube = (kExamples / "cube.t!k").string();
    while (limit < 1024 * kMiB && RunCli({cube}, [limit] { LimitAddressSpace(limit); }).status != 0)
        limit += 4 * kMiB;
    int failures = 0;
    for (; limit < 4096 * kMiB; limit += kMiB) {
        SCOPED_TRACE(limit / kMiB);
        const auto setup = [limit] { LimitAddressSpace(limit); };
        const TResult toStdout = RunCli({"--format", "cdd", input.string()}, setup);
        if (toStdout.status == 0) {
            EXPECT_TRUE(toStdout.out == cdd.out) << "a different output at this limit";
        } else {
            ++failures;
            ExpectFailure(toStdout, "sphere.ext: Not enough memory");
        }
        Spit(target, "old");
        const TResult toFile = RunCli({"-o", target.string(), input.string()}, setup);
        if (toFile.status == 0) {
            EXPECT_TRUE(Slurp(target) == report) << "a different report at this limit";
        } else {
            ++failures;
            ExpectFailure(toFile, "sphere.ext: Not enough memory");
            EXPECT_EQ(Slurp(target), "old");
        }
        EXPECT_EQ(Listing(dir), (std::set<std::string>{"sphere.ext", "full.report", "out.report"}));
        if (toStdout.status == 0 && toFile.status == 0) break;
    }
    EXPECT_GE(failures, 4) << "the limits hardly constrained the runs";
}

// An interrupt in each phase ends the run as "Terminated by user": status 1,
// nothing on standard output, the old files untouched and no temporary file.
TEST_F(CliFailures, InterruptInEveryPhase) {
    struct Case {
        const char* phase;
        int signal;
        const char* example;
        std::vector<std::string> options; // OUT and PNG stand for the files in the case's folder
    };
    const std::vector<Case> cases = {
        {"reading", SIGINT, "cube.t!k", {}},
        {"computing", SIGTERM, "cube.t!k", {"--format", "cdd", "-o", "OUT"}},
        {"computing", SIGINT, "dirichlet-o21-conjugated-r3.t!k", {"--threads", "2"}},
        {"composing", SIGTERM, "cube.t!k", {"--png", "PNG", "-o", "OUT"}},
        {"writing", SIGINT, "cube.t!k", {"--png", "PNG", "--output", "OUT"}},
        {"writing", SIGTERM, "orthant.t!k", {}},
        // The picture is complete, the report not yet printed: no picture.
        {"printing", SIGINT, "cube.t!k", {"--png", "PNG"}},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.phase) + " " + c.example + " " + strsignal(c.signal));
        const fs::path dir = FreshFolder("interrupt-" + std::to_string(index++));
        std::vector<std::string> args;
        for (const std::string& o : c.options)
            args.push_back(o == "OUT"   ? (dir / "out.txt").string()
                           : o == "PNG" ? (dir / "picture.png").string()
                                        : o);
        args.push_back((kExamples / c.example).string());
        Spit(dir / "out.txt", "old text");
        Spit(dir / "picture.png", "old picture");
        const std::set<std::string> before = Listing(dir);

        const std::string phase = c.phase;
        TChild child(args, [phase] { setenv("POLYCONE_CLI_TEST_PAUSE", phase.c_str(), 1); });
        ASSERT_TRUE(child.WaitForError("paused at " + phase));
        // While the files are written, their temporary names stand next to them.
        if (phase != "reading" && phase != "computing" && phase != "composing" &&
            !c.options.empty()) {
            EXPECT_GT(Listing(dir).size(), before.size());
        }
        child.Signal(c.signal);
        TResult r = child.Finish();
        r.err.erase(0, r.err.find('\n') + 1); // the pause's own line
        ExpectFailure(r, std::string(c.example) + ": Terminated by user");
        EXPECT_EQ(Listing(dir), before);
        EXPECT_EQ(Slurp(dir / "out.txt"), "old text");
        EXPECT_EQ(Slurp(dir / "picture.png"), "old picture");
    }
}

// A full disk or a file size limit: the system's text, status 1, the old file
// as it was, no temporary file; also for the cdd text, written as it is
// composed.
TEST_F(CliFailures, WriteFailuresNameTheCause) {
    const std::string cube = (kExamples / "cube.t!k").string();
    const std::vector<std::vector<std::string>> runs = {
        {cube}, {"--format", "cdd", cube}, {"--help"}};
    for (const std::vector<std::string>& args : runs) {
        SCOPED_TRACE(args.front());
        const TResult full = RunCli(args, [] {
            const int fd = open("/dev/full", O_WRONLY);
            dup2(fd, STDOUT_FILENO);
        });
        ExpectFailure(full, "polycone-cli: standard output: No space left on device");
    }

    const fs::path dir = FreshFolder("file-size");
    const auto smallFiles = [] {
        const rlimit limit{200, 200};
        setrlimit(RLIMIT_FSIZE, &limit);
    };
    for (const std::string format : {"report", "cdd"})
        for (const char* option : {"-o", "--png"}) {
            SCOPED_TRACE(option + (" " + format));
            const fs::path target = dir / "old-file";
            Spit(target, "old");
            const TResult r =
                RunCli({"--format", format, option, target.string(), cube}, smallFiles);
            ExpectFailure(r, target.string() + ": File too large");
            EXPECT_EQ(Slurp(target), "old");
            EXPECT_EQ(Listing(dir), std::set<std::string>{"old-file"});
        }
}

// -o writes the file and nothing else; through a symbolic link it replaces
// the file the link names, and an old file keeps its permissions.
TEST_F(CliFailures, OutputFile) {
    const fs::path dir = FreshFolder("output");
    const std::string cube = (kExamples / "cube.t!k").string();

    const TResult fresh = RunCli({"--output=" + (dir / "new.report").string(), cube});
    ASSERT_EQ(fresh.status, 0) << fresh.err;
    EXPECT_EQ(fresh.out, "");
    const std::string report = Slurp(dir / "new.report");
    pc::test::ExpectSameAsGolden(report,
                                 fs::path(POLYCONE_SOURCE_DIR) / "tests/cli/data/cube.report");

    Spit(dir / "real.report", "old");
    fs::permissions(dir / "real.report", fs::perms::owner_read | fs::perms::owner_write);
    fs::create_symlink("real.report", dir / "link.report");
    EXPECT_EQ(RunCli({"-o", (dir / "link.report").string(), cube}).status, 0);
    EXPECT_TRUE(fs::is_symlink(dir / "link.report"));
    EXPECT_EQ(Slurp(dir / "real.report"), report);
    EXPECT_EQ(fs::status(dir / "real.report").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(Listing(dir), (std::set<std::string>{"new.report", "real.report", "link.report"}));
}

// A FIFO with no writer, under either reader, is refused at once instead of
// waiting in open() for a writer.
// Standard input has no size to stop at: an endless stream ends as "Not
// enough memory", and an interrupt ends a read that waits for more.
TEST_F(CliFailures, EndlessOrWaitingStandardInput) {
    if (!kAddressSanitizer) {
        const TResult endless = RunCli({"-"}, [] {
            const int zero = open("/dev/zero", O_RDONLY);
            dup2(zero, STDIN_FILENO);
            close(zero);
            LimitAddressSpace(256L << 20);
        });
        ExpectFailure(endless, "standard input: Not enough memory");
    }

    int in[2];
    ASSERT_EQ(pipe(in), 0);
    TChild child({"--format", "cdd", "-"}, [in] {
        dup2(in[0], STDIN_FILENO);
        close(in[0]);
        close(in[1]);
    });
    close(in[0]);
    const std::string head = "H-representation\nbegin\n";
    ASSERT_EQ(write(in[1], head.data(), head.size()), static_cast<ssize_t>(head.size()));
    // The child waits in read(0, ...) once /proc shows system call 0 on descriptor 0.
    const fs::path syscall = "/proc/" + std::to_string(child.Pid()) + "/syscall";
    bool waiting = false;
    for (int tries = 0; tries < 60000 && !waiting; ++tries) {
        waiting = Slurp(syscall).rfind("0 0x0 ", 0) == 0;
        if (!waiting) usleep(1000);
    }
    ASSERT_TRUE(waiting) << Slurp(syscall);
    child.Signal(SIGINT);
    ExpectFailure(child.Finish(), "standard input: Terminated by user");
    close(in[1]);
}

TEST_F(CliFailures, FifoIsRefusedWithoutWaiting) {
    const fs::path dir = FreshFolder("fifo");
    for (const char* name : {"pipe.t!k", "pipe.ine"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(mkfifo((dir / name).c_str(), 0600), 0);
        ExpectFailure(RunCli({(dir / name).string()}), std::string(name) + ": Not a regular file");
    }
}
