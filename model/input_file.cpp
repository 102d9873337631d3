#include "model/input_file.h"

#include "core/failure.h"
#include "model/cdd_file.h"
#include "model/document_file.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include <unistd.h>

namespace pc {

TInputFormat DetectInputFormat(const std::string& bytes, const std::string& name) {
    const TInputFormat cdd = RepresentationByName(name) == TCddRepresentation::V
                                 ? TInputFormat::CddV
                                 : TInputFormat::CddH;
    // Line by line up to the first line that tells, without copying the lines.
    const std::size_t n = bytes.size();
    for (std::size_t start = 0; start < n;) {
        std::size_t end = start;
        while (end < n && bytes[end] != '\r' && bytes[end] != '\n')
            ++end;
        if (start == 0 && bytes.compare(0, end, kDocumentMagic) == 0) return TInputFormat::Document;
        std::size_t w = start;
        while (w < end && (bytes[w] == ' ' || bytes[w] == '\t'))
            ++w;
        std::size_t e = w;
        while (e < end && bytes[e] != ' ' && bytes[e] != '\t')
            ++e;
        const std::string word = bytes.substr(w, e - w);
        if (word == "begin" || word == "H-representation" || word == "V-representation") return cdd;
        start = end + 1;
    }
    return HasCddName(name) ? cdd : TInputFormat::Document;
}

std::string ReadStreamBytes(int fd, const std::function<void()>& check) {
    std::string bytes;
    std::vector<char> chunk(std::size_t(1) << 16);
    for (;;) {
        check();
        const ssize_t got = ::read(fd, chunk.data(), chunk.size());
        if (got < 0) {
            if (errno == EINTR) continue;
            throw TPolyError(std::strerror(errno));
        }
        if (got == 0) break;
        bytes.append(chunk.data(), static_cast<std::size_t>(got));
    }
    return bytes;
}

namespace {

TInputFile ReadCddBytes(const std::string& bytes, TInputFormat format, bool forced) {
    const TCddRepresentation wanted =
        format == TInputFormat::CddV ? TCddRepresentation::V : TCddRepresentation::H;
    TCddRows m = ParseCddRows(bytes, wanted);
    if (forced && m.representation != wanted)
        throw TPolyError(wanted == TCddRepresentation::H
                             ? "the file is a V-representation, not an H-representation "
                               "(--input-format ine)"
                             : "the file is an H-representation, not a V-representation "
                               "(--input-format ext)");
    TCddEngineCone cone = CddEngineCone(std::move(m));
    TInputFile in;
    in.n = cone.n;
    in.mode = cone.representation == TCddRepresentation::H ? InputType::Hyperplanes
                                                           : InputType::Parametric;
    in.convention = cone.convention;
    in.vectors = std::move(cone.vectors);
    in.objective = std::move(cone.objective);
    return in;
}

} // namespace

TInputFile ReadInputBytes(const std::string& bytes, const std::string& name,
                          std::optional<TInputFormat> forced) {
    const TInputFormat format = forced ? *forced : DetectInputFormat(bytes, name);
    if (format != TInputFormat::Document) return ReadCddBytes(bytes, format, forced.has_value());

    TDocument doc;
    const TOpenResult r = ReadDocumentLines(SplitFileLines(bytes), doc);
    switch (r.status) {
    case TOpenStatus::NotDocument:
        throw TPolyError(std::string("not a Polycone document (its first line is not t!k)") +
                         (forced ? "" : " nor a cdd file (no 'begin' line)"));
    case TOpenStatus::NothingLoaded:
    case TOpenStatus::Failed:
        throw TPolyError(r.error);
    case TOpenStatus::Loaded:
        break;
    }
    TInputFile in;
    in.document = true;
    in.n = doc.dim == 2 ? 3 : 4;
    in.mode = doc.iType;
    in.text = doc.constraints;
    in.dirichlet = {doc.qForm, doc.point, doc.wordLength, doc.genMatrices, doc.conj};
    return in;
}

} // namespace pc
