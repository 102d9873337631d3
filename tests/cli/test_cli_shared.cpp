// Dirichlet documents computed by polycone-cli in other ways than one
// process enumerating every word: each orbit point once (--orbit), 1 and 2
// workers, and, where polycone-cli was built with MPI, three processes under
// mpirun. Every way must give the cone of the words and the same count of
// words; the orbit the same count of points whatever shares it.

#include "tests/cli/cdd_compare.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

using namespace pc;
using namespace pc::cddcompare;
namespace fs = std::filesystem;

namespace {

const fs::path kWork = TEST_WORK_DIR;
const std::string kMpiexec = POLYCONE_MPIEXEC;

struct TRun {
    int status = -1;
    std::string out, err;
};

// A shell command in the source folder, its standard error kept apart (in a
// file of the test's own: ctest runs the tests side by side).
TRun Shell(const std::string& command) {
    const fs::path errFile =
        kWork /
        (std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + ".stderr");
    TRun r;
    r.out = cddcompare::Run(
        "cd " + Quoted(POLYCONE_SOURCE_DIR) + " && " + command + " 2>" + Quoted(errFile), r.status);
    r.err = ReadAll(errFile);
    return r;
}

std::string Mpirun(int ranks) {
    return kMpiexec + " --oversubscribe -np " + std::to_string(ranks) + " ";
}

// polycone-cli with `args`, alone or as `ranks` processes of mpirun.
TRun Cli(const std::string& args, int ranks = 1) {
    return Shell((ranks > 1 ? Mpirun(ranks) : std::string()) + POLYCONE_CLI + " " + args);
}

struct TCone {
    TCanonical h, v;
};

TCone ConeOf(const TRun& r) {
    const std::size_t split = r.out.find("V-representation");
    EXPECT_NE(split, std::string::npos) << r.out << r.err;
    TCone c;
    if (split == std::string::npos) return c;
    c.h = Canonical(ParseCddText(r.out.substr(0, split), TCddRepresentation::H));
    c.v = Canonical(ParseCddText(r.out.substr(split), TCddRepresentation::V));
    return c;
}

void ExpectSameCone(const TCone& a, const TCone& b) {
    EXPECT_TRUE(SameSubspace(a.h.space, b.h.space) && a.h.rows == b.h.rows) << Show(a.h) << "\n"
                                                                            << Show(b.h);
    EXPECT_TRUE(SameSubspace(a.v.space, b.v.space) && a.v.rows == b.v.rows) << Show(a.v) << "\n"
                                                                            << Show(b.v);
}

class CliShared : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(kWork);
        // Open MPI refuses root unless told twice; CI runs as root.
        setenv("OMPI_ALLOW_RUN_AS_ROOT", "1", 1);
        setenv("OMPI_ALLOW_RUN_AS_ROOT_CONFIRM", "1", 1);
    }
    static bool WithMpi() { return !kMpiexec.empty(); }
};

// Finite groups (permutations of the coordinates, with the identity among
// the generators), the reflection group of the example (also at length 1),
// conjugations with fractional conjugates skipped in both dimensions, and a
// cone that is a hyperplane (equations, and processes with no word at all).
TEST_F(CliShared, OrbitWorkersAndRanksGiveTheConeOfTheWords) {
    const char* documents[] = {
        "tests/cli/data/dirichlet-permutations.t!k",
        "examples/reflections-dirichlet.t!k",
        "tests/cli/data/dirichlet-reflections-length-1.t!k",
        "tests/cli/data/dirichlet-fractional-conjugates.t!k",
        "examples/dirichlet-o21-conjugated-r3.t!k",
        "tests/cli/data/dirichlet-identity-r3.t!k",
        "tests/cli/data/dirichlet-hyperplane.t!k",
    };
    for (const char* document : documents) {
        SCOPED_TRACE(document);
        const std::string file = Quoted(document);
        const TRun words = Cli("--format cdd --threads 1 " + file);
        ASSERT_EQ(words.status, 0) << words.err;
        ASSERT_EQ(words.err.rfind("total hyperplanes: ", 0), 0u) << words.err;
        const TCone cone = ConeOf(words);
        const TRun orbit = Cli("--format cdd --orbit --threads 1 " + file);
        ASSERT_EQ(orbit.status, 0) << orbit.err;
        // The count of the words, then the count of the ball.
        ASSERT_EQ(orbit.err.rfind(words.err, 0), 0u) << orbit.err;
        EXPECT_NE(orbit.err.find("distinct "), std::string::npos) << orbit.err;
        ExpectSameCone(ConeOf(orbit), cone);

        // Alone with 2 workers; under mpirun the words with 2 workers a
        // process and the orbit with 1 (each mpirun costs a second or so).
        struct TWay {
            bool orbit;
            int threads, ranks;
        };
        for (const TWay way :
             {TWay{false, 2, 1}, TWay{true, 2, 1}, TWay{false, 2, 3}, TWay{true, 1, 3}}) {
            if (way.ranks > 1 && !WithMpi()) continue;
            SCOPED_TRACE(testing::Message() << way.ranks << " ranks, " << way.threads << " workers"
                                            << (way.orbit ? ", orbit" : ""));
            const TRun r = Cli(std::string("--format cdd ") + (way.orbit ? "--orbit " : "") +
                                   "--threads " + std::to_string(way.threads) + " " + file,
                               way.ranks);
            ASSERT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.err, way.orbit ? orbit.err : words.err);
            ExpectSameCone(ConeOf(r), cone);
        }
    }
}

// The other ranks of a Hyperplanes document exit quietly: rank 0's output
// is the one process's.
TEST_F(CliShared, HyperplanesDocumentOnRankZeroAlone) {
    if (!WithMpi()) GTEST_SKIP() << "polycone-cli was built without MPI";
    const TRun alone = Cli("examples/cube.t!k");
    const TRun shared = Cli("examples/cube.t!k", 3);
    EXPECT_EQ(shared.status, 0);
    EXPECT_EQ(shared.out, alone.out);
    EXPECT_EQ(shared.err, "");
}

// The shared objects a run loaded, by file name, as the dynamic loader lists
// them on standard error under LD_DEBUG=files (those opened with dlopen too).
std::vector<std::string> LoadedObjects(const std::string& err) {
    std::vector<std::string> names;
    for (std::size_t at = err.find("file="); at != std::string::npos;
         at = err.find("file=", at + 1)) {
        const std::size_t end = err.find_first_of(" \n", at);
        const std::string path = err.substr(at + 5, end - at - 5);
        names.push_back(path.substr(path.rfind('/') + 1));
    }
    return names;
}

// Whether the name of a loaded object contains one of `parts`.
bool AnyOf(const std::vector<std::string>& names, std::initializer_list<const char*> parts) {
    for (const std::string& name : names)
        for (const char* part : parts)
            if (name.find(part) != std::string::npos) return true;
    return false;
}

// A run loads the MPI libraries only when a launcher started it with several
// ranks, even when polycone-cli is built with MPI, libpng only when it
// writes a picture and GSL only when it computes a hyperbolic volume: each
// library costs start-up time. That the runs which need them do load them
// also shows that the listing sees dlopen.
TEST_F(CliShared, RunsLoadOnlyTheLibrariesTheyNeed) {
    struct TCase {
        const char* how;
        std::string command;
        bool mpi, png, gsl;
    };
    const std::string run = std::string(POLYCONE_CLI) + " examples/cube.t!k";
    const std::string draw = std::string(POLYCONE_CLI) + " --png " +
                             Quoted((kWork / "loaded.png").string()) + " examples/cube.t!k";
    std::vector<TCase> cases = {
        {"alone", "LD_DEBUG=files " + run, false, false, false},
        {"alone, --png", "LD_DEBUG=files " + draw, false, true, false},
        {"a launcher's one rank", "OMPI_COMM_WORLD_SIZE=1 PMI_SIZE=1 LD_DEBUG=files " + run, false,
         false, false},
        {"a hyperbolic volume",
         "LD_DEBUG=files " + std::string(POLYCONE_CLI) + " examples/dirichlet-o31-reflections.t!k",
         false, false, true},
    };
    if (WithMpi()) {
        // Through env rather than mpirun's -x, which Open MPI refuses beside
        // OMPI_MCA_mca_base_env_list (make test-sanitize sets it).
        cases.push_back(
            {"mpirun -np 1", Mpirun(1) + "env LD_DEBUG=files " + run, false, false, false});
        cases.push_back(
            {"mpirun -np 2", Mpirun(2) + "env LD_DEBUG=files " + run, true, false, false});
    }
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.how);
        const TRun r = Shell(c.command);
        EXPECT_EQ(r.status, 0) << r.err;
        const std::vector<std::string> loaded = LoadedObjects(r.err);
        ASSERT_TRUE(AnyOf(loaded, {"libpolycone.so"})) << r.err;
        EXPECT_EQ(AnyOf(loaded, {"libmpi", "libopen-pal", "libopen-rte", "polycone-cli-mpi"}),
                  c.mpi)
            << r.err;
        EXPECT_EQ(AnyOf(loaded, {"libpng", "polycone-cli-png"}), c.png) << r.err;
        EXPECT_EQ(AnyOf(loaded, {"libgsl"}), c.gsl) << r.err;
    }
}

// mpirun passes standard input to rank 0 alone, which hands it on: a shared
// Dirichlet computation read from a pipe is the one read from the file, and
// a failure to read it is told once.
TEST_F(CliShared, StandardInputReachesEveryRank) {
    if (!WithMpi()) GTEST_SKIP() << "polycone-cli was built without MPI";
    const std::string doc = "examples/reflections-dirichlet.t!k";
    const TRun named = Cli("--format cdd --threads 1 " + doc, 2);
    const TRun piped =
        Shell("cat " + doc + " | " + Mpirun(2) + POLYCONE_CLI + " --format cdd --threads 1 -");
    ASSERT_EQ(piped.status, 0) << piped.err;
    ExpectSameCone(ConeOf(piped), ConeOf(named));
    EXPECT_EQ(piped.err, named.err);

    const TRun empty = Shell(Mpirun(3) + POLYCONE_CLI + " - < /dev/null");
    EXPECT_EQ(empty.status, 1);
    const std::string message = "polycone-cli: standard input: not a Polycone document";
    const std::size_t at = empty.err.find(message);
    EXPECT_NE(at, std::string::npos) << empty.err;
    EXPECT_EQ(empty.err.find(message, at + 1), std::string::npos) << empty.err;
}

// Rank 1 cannot read its file: no rank computes, all end with status 1, and
// rank 0 tells why, once.
TEST_F(CliShared, FailureOnOneRankIsToldOnceByRankZero) {
    if (!WithMpi()) GTEST_SKIP() << "polycone-cli was built without MPI";
    const std::string cli = POLYCONE_CLI;
    const std::string script = "f=examples/reflections-dirichlet.t!k; "
                               "[ \"$OMPI_COMM_WORLD_RANK\" = 1 ] && f=missing.t!k; exec " +
                               cli + " --orbit \"$f\"";
    const TRun r = Shell(Mpirun(3) + "sh -c " + Quoted(script));
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out, "");
    const std::string message = "polycone-cli: missing.t!k: No such file or directory";
    const std::size_t at = r.err.find(message);
    EXPECT_NE(at, std::string::npos) << r.err;
    EXPECT_EQ(r.err.find(message, at + 1), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("total hyperplanes"), std::string::npos) << r.err;
}

// mpirun ends with status 1 whenever it is interrupted, and soon kills its
// processes: rank 0 says at once what the interrupt met. Before the outputs
// are complete: "Terminated by user", once, and no file; after: the outputs
// stand complete and the message says so.
TEST_F(CliShared, InterruptUnderMpirunIsToldByRankZeroAtOnce) {
    if (!WithMpi()) GTEST_SKIP() << "polycone-cli was built without MPI";
    const std::string doc = "examples/reflections-dirichlet.t!k";
    const TRun whole = Cli("--threads 1 " + doc, 2);
    ASSERT_EQ(whole.status, 0) << whole.err;
    const fs::path file = kWork / "interrupted.txt";
    struct TCase {
        const char* phase;
        bool toFile, complete;
    };
    for (const TCase c : {TCase{"printing", false, false}, TCase{"writing", true, false},
                          TCase{"finished", false, true}, TCase{"finished", true, true}}) {
        SCOPED_TRACE(std::string(c.phase) + (c.toFile ? ", -o" : ""));
        fs::remove(file);
        const fs::path errFile =
            kWork / (std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) +
                     ".stderr");
        // Interrupt mpirun itself once rank 0 has reached the phase (with
        // SIGTERM: a shell without job control starts it ignoring SIGINT).
        const std::string run = "POLYCONE_CLI_TEST_PAUSE=" + std::string(c.phase) + " " +
                                Mpirun(2) + POLYCONE_CLI + " --threads 1 " +
                                (c.toFile ? "-o " + Quoted(file) + " " : std::string()) + doc;
        const TRun r =
            Shell("{ " + run + " & p=$!; for i in $(seq 1200); do grep -q 'paused at' " +
                  Quoted(errFile) + " && break; sleep 0.05; done; kill -TERM $p; wait $p; }");
        EXPECT_EQ(r.status, 1) << r.err;
        const std::string said =
            c.complete ? "Interrupted once every output was complete; they are, though mpirun "
                         "ends with status 1"
                       : "Terminated by user";
        const std::string message = "polycone-cli: " + doc + ": " + said + "\n";
        const std::size_t at = r.err.find(message);
        EXPECT_NE(at, std::string::npos) << r.err;
        EXPECT_EQ(r.err.find(message, at + 1), std::string::npos) << r.err;
        EXPECT_EQ(r.out, c.complete && !c.toFile ? whole.out : "");
        EXPECT_EQ(fs::exists(file), c.complete && c.toFile);
        if (c.complete && c.toFile) {
            EXPECT_EQ(ReadAll(file), whole.out);
        }
    }
}

} // namespace
