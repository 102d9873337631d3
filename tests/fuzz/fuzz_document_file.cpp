// The document reader on any bytes. A document it loads must survive a save
// and a second open: the same mode and dimension, and editor texts that read
// as before.

#include "model/document_file.h"
#include "tests/fuzz/fuzz_check.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

// A Dirichlet text as the file holds it: the reader joins a section's lines
// without separator (line breaks mean nothing to the integer syntax), and an
// empty editor is stored as one blank.
std::string AsSection(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
    return text.empty() ? " " : text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    pc::TDocument doc;
    const pc::TOpenResult opened = pc::ReadDocumentLines(pc::SplitFileLines(bytes), doc);
    FUZZ_CHECK(opened.status != pc::TOpenStatus::Failed || !opened.error.empty());
    if (opened.status != pc::TOpenStatus::Loaded) return 0;
    FUZZ_CHECK(doc.dim == 2 || doc.dim == 3);

    pc::TDocument back;
    const pc::TOpenResult reopened =
        pc::ReadDocumentLines(pc::SplitFileLines(pc::DocumentFileBytes(doc)), back);
    FUZZ_CHECK(reopened.status == pc::TOpenStatus::Loaded);
    FUZZ_CHECK(back.version == pc::kDocumentVersion);
    FUZZ_CHECK(back.iType == doc.iType);
    FUZZ_CHECK(back.dim == doc.dim);
    if (doc.iType != pc::InputType::Dirichlet) {
        FUZZ_CHECK(back.constraints == doc.constraints);
        return 0;
    }
    FUZZ_CHECK(AsSection(back.qForm) == AsSection(doc.qForm));
    FUZZ_CHECK(AsSection(back.point) == AsSection(doc.point));
    FUZZ_CHECK(AsSection(back.wordLength) == AsSection(doc.wordLength));
    FUZZ_CHECK(AsSection(back.genMatrices) == AsSection(doc.genMatrices));
    FUZZ_CHECK(AsSection(back.conj) == AsSection(doc.conj));
    return 0;
}
