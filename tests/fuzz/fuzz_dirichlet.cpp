// The reading of Dirichlet data, fed the way polycone-cli feeds it: a
// document's Dirichlet sections in the document's dimension. Data it accepts
// must be computable: at least one generating matrix, a word length the
// drivers allow, and a conjugating matrix only with its exact adjugate.

#include "core/failure.h"
#include "core/utilities.h"
#include "dirichlet/dirichlet_data.h"
#include "model/document_file.h"
#include "tests/fuzz/fuzz_check.h"

#include <cstdint>
#include <string>

namespace {

template <int N> void ReadData(const pc::TDocument& doc) {
    pc::TDirichletTexts texts{doc.qForm, doc.point, doc.wordLength, doc.genMatrices, doc.conj};
    pc::DirichletData<N> data;
    bool ok = false;
    try {
        ok = pc::ReadDataDirichlet<N>(
            texts, data, [](const std::string& msg, bool) { FUZZ_CHECK(!msg.empty()); });
    } catch (const pc::TPolyError&) {
        return;
    }
    if (!data.withExtConj) FUZZ_CHECK(texts.conj.empty());
    if (!ok) return;
    FUZZ_CHECK(data.lastDirM >= 0 && data.lastDirM < static_cast<int>(data.DirM.size()));
    FUZZ_CHECK(data.DirWLength >= 1 && data.DirWLength <= 10);
    if (!data.withExtConj) return;
    FUZZ_CHECK(!data.det.IsZero());
    pc::MatrixBIN<N> product;
    pc::MatMulBI<N>(product, data.ConjMap, data.Adjoint);
    for (int r = 0; r < N; ++r)
        for (int s = 0; s < N; ++s)
            FUZZ_CHECK(product[r][s] == (r == s ? data.det : pc::BigInt(0)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    pc::TDocument doc;
    if (pc::ReadDocumentLines(pc::SplitFileLines(bytes), doc).status != pc::TOpenStatus::Loaded ||
        doc.iType != pc::InputType::Dirichlet)
        return 0;
    if (doc.dim == 3)
        ReadData<4>(doc);
    else
        ReadData<3>(doc);
    return 0;
}
