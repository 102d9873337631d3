// How far above reading its input polycone-cli --format cdd is, file by file:
//
//   bench_read_ratio FILE.ine|FILE.ext ...
//
// "read" is the text, already in memory, turned into the engine's input
// array by the functions polycone-cli reads a cdd file with; "compute+write"
// is everything polycone-cli --format cdd does after that: the engine, the
// result taken from it and the cdd text of the result. Each phase is
// repeated until it has taken 0.2 s and the median repetition is printed;
// ratio = (read + compute+write) / read. Processor times of the process, so
// that the other programs of a loaded machine do not count.
#include "core/failure.h"
#include "engine/cone_result.h"
#include "engine/polyhedral_cone.h"
#include "model/cdd_file.h"
#include "model/document_file.h"
#include "model/input_file.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <time.h>

using namespace pc;

namespace {

double ProcessSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// The median of the repetitions of f, in milliseconds, repeated until they
// have taken kMinimum seconds in all.
template <class F> double MedianMs(F&& f) {
    constexpr double kMinimum = 0.2;
    std::vector<double> times;
    double total = 0;
    while (total < kMinimum) {
        const double t0 = ProcessSeconds();
        f();
        const double s = ProcessSeconds() - t0;
        times.push_back(s);
        total += s;
    }
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    return 1e3 * times[times.size() / 2];
}

TCddEngineCone ReadCone(const std::string& bytes, TCddRepresentation fallback) {
    return CddEngineCone(ParseCddRows(bytes, fallback));
}

// The engine's run and the text of its result, as polycone-cli composes them;
// the engine and the result are gone when it returns, as they are in
// polycone-cli before the text is written.
template <int N>
std::string ComputeAndWrite(const VectArrayBIN<N>& cc, InputType mode, TCddConvention convention) {
    ConeResult<N> result;
    {
        PolyhedralCone<N> engine;
        const std::string status = engine.ComputePolyhedralCone(static_cast<int>(cc.size()) - 1, cc,
                                                                mode == InputType::Hyperplanes);
        if (!status.empty()) throw TPolyError(status);
        result = engine.TakeResult(mode);
    }
    return WriteCddText<N>(result, convention);
}

template <int N>
void Measure(const std::string& path, const std::string& bytes, TCddRepresentation fallback,
             const TCddEngineCone& first) {
    const InputType mode = first.representation == TCddRepresentation::H ? InputType::Hyperplanes
                                                                         : InputType::Parametric;
    const double readMs = MedianMs([&] {
        TCddEngineCone cone = ReadCone(bytes, fallback);
        if (cone.vectors.Of<N>().empty()) throw TPolyError("no rows");
    });
    TCddEngineCone cone = first;
    const VectArrayBIN<N> input = std::move(cone.vectors.Of<N>());
    std::size_t outBytes = 0;
    const double computeMs =
        MedianMs([&] { outBytes = ComputeAndWrite<N>(input, mode, first.convention).size(); });
    std::printf("%-28s %8zu %10.1f %14.1f %7.2f %10zu\n", path.c_str(), input.size(), readMs,
                computeMs, (readMs + computeMs) / readMs, outBytes);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_read_ratio FILE.ine|FILE.ext ...\n");
        return 2;
    }
    std::printf("%-28s %8s %10s %14s %7s %10s\n", "file", "rows", "read ms", "compute+write",
                "ratio", "out bytes");
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string path = argv[i];
        try {
            const std::string bytes = ReadFileBytes(path);
            const TInputFormat format = DetectInputFormat(bytes, path);
            if (format == TInputFormat::Document) throw TPolyError("not a cdd file");
            const TCddRepresentation fallback =
                format == TInputFormat::CddV ? TCddRepresentation::V : TCddRepresentation::H;
            const TCddEngineCone cone = ReadCone(bytes, fallback);
            if (cone.n == 4)
                Measure<4>(path, bytes, fallback, cone);
            else
                Measure<3>(path, bytes, fallback, cone);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "bench_read_ratio: %s: %s\n", path.c_str(), e.what());
            status = 1;
        }
    }
    return status;
}
