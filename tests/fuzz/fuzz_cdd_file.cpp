// The cdd reader on any bytes, as an .ine and as an .ext file, and the cone
// made of what it read. Whatever it accepts must be a well-formed matrix and
// a cone of R^3 or R^4, and polycone-cli's reading into the engine's array
// must give the same cone or the same message.

#include "core/failure.h"
#include "model/cdd_file.h"
#include "tests/fuzz/fuzz_check.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// The cone in the engine's array, or its message.
std::string EngineReading(const std::string& text, pc::TCddRepresentation fallback,
                          pc::TCddEngineCone& cone) {
    try {
        cone = pc::CddEngineCone(pc::ParseCddRows(text, fallback));
    } catch (const pc::TPolyError& e) {
        return e.what();
    }
    return "";
}

template <int N>
bool SameVectors(const std::vector<pc::TIntRow>& rows, const pc::VectArrayBIN<N>& engine) {
    if (rows.size() != engine.size()) return false;
    for (std::size_t r = 0; r < rows.size(); ++r)
        if (!std::equal(rows[r].begin(), rows[r].end(), engine[r].begin())) return false;
    return true;
}

void ReadAs(const std::string& text, pc::TCddRepresentation fallback) {
    pc::TCddEngineCone engine;
    const std::string engineError = EngineReading(text, fallback, engine);
    pc::TCddMatrix m;
    try {
        m = pc::ParseCddText(text, fallback);
    } catch (const pc::TPolyError& e) {
        FUZZ_CHECK(engineError == e.what());
        return;
    }
    FUZZ_CHECK(m.columns >= 1);
    for (auto& row : m.rows)
        FUZZ_CHECK(row.size() == static_cast<std::size_t>(m.columns));
    FUZZ_CHECK(std::is_sorted(m.linearity.begin(), m.linearity.end()));
    FUZZ_CHECK(std::adjacent_find(m.linearity.begin(), m.linearity.end()) == m.linearity.end());
    FUZZ_CHECK(m.linearity.empty() ||
               (m.linearity.front() >= 0 && m.linearity.back() < static_cast<int>(m.rows.size())));
    if (m.objective.present) {
        FUZZ_CHECK(m.representation == pc::TCddRepresentation::H);
        FUZZ_CHECK(m.objective.row.size() == static_cast<std::size_t>(m.columns));
        FUZZ_CHECK(m.objective.scale.Sign() > 0);
    }

    pc::TCddCone cone;
    try {
        cone = pc::CddCone(m);
    } catch (const pc::TPolyError& e) {
        FUZZ_CHECK(engineError == e.what());
        return;
    }
    FUZZ_CHECK(engineError.empty());
    FUZZ_CHECK(engine.n == cone.n && engine.convention == cone.convention &&
               engine.representation == cone.representation);
    FUZZ_CHECK(
        cone.n == 4
            ? SameVectors<4>(cone.vectors, engine.vectors.four) && engine.vectors.three.empty()
            : SameVectors<3>(cone.vectors, engine.vectors.three) && engine.vectors.four.empty());
    FUZZ_CHECK(engine.objective.row == cone.objective.row);
    FUZZ_CHECK(cone.n == 3 || cone.n == 4);
    FUZZ_CHECK(cone.representation == m.representation);
    FUZZ_CHECK(!cone.vectors.empty());
    for (auto& v : cone.vectors)
        FUZZ_CHECK(v.size() == static_cast<std::size_t>(cone.n));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    ReadAs(text, pc::TCddRepresentation::H);
    ReadAs(text, pc::TCddRepresentation::V);
    return 0;
}
