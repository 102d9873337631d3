// polycone-cli reads its input: a document or a cdd file, by content or as
// --input-format says.

#include "cli/reading.h"

#include "cli/messages.h"
#include "cli/mpi_driver.h"
#include "cli/signals.h"
#include "core/failure.h"
#include "core/utilities.h"
#include "model/document_file.h"
#include "model/input_file.h"

#include <string>
#include <utility>

#include <unistd.h>

namespace pc {

namespace {

// The cdd file of bytes; `forced` when --input-format named its representation.
TInput ReadCddInput(const std::string& bytes, const std::string& name, TInputFormat format,
                    bool forced) {
    const TCddRepresentation wanted =
        format == TInputFormat::CddV ? TCddRepresentation::V : TCddRepresentation::H;
    TCddCone cone;
    try {
        TCddMatrix m = ParseCddText(bytes, wanted);
        if (forced && m.representation != wanted)
            throw TPolyError(wanted == TCddRepresentation::H
                                 ? "the file is a V-representation, not an H-representation "
                                   "(--input-format ine)"
                                 : "the file is an H-representation, not a V-representation "
                                   "(--input-format ext)");
        cone = CddCone(std::move(m));
    } catch (const TPolyError& e) {
        throw Failure{name + ": " + e.what()};
    }
    TInput in;
    in.n = cone.n;
    in.mode = cone.representation == TCddRepresentation::H ? InputType::Hyperplanes
                                                           : InputType::Parametric;
    in.convention = cone.convention;
    in.rows = std::move(cone.vectors);
    in.objective = std::move(cone.objective);
    return in;
}

} // namespace

TInput ReadInput(const TOptions& o, const std::string& name) {
    const bool standardInput = o.file == "-";
    std::string bytes;
    try {
        bytes = standardInput ? ShareStandardInput([&] {
            return ReadStreamBytes(STDIN_FILENO, [&] { CheckPoint(name); });
        })
                              : ReadFileBytes(o.file);
    } catch (const TPolyError& e) {
        throw Failure{name + ": " + e.what()};
    }
    const TInputFormat format =
        o.inputFormat ? *o.inputFormat : DetectInputFormat(bytes, standardInput ? "" : o.file);
    if (format != TInputFormat::Document)
        return ReadCddInput(bytes, name, format, o.inputFormat.has_value());

    TDocument doc;
    const TOpenResult r = ReadDocumentLines(SplitFileLines(bytes), doc);
    switch (r.status) {
    case TOpenStatus::NotDocument:
        throw Failure{name + ": not a Polycone document (its first line is not t!k)" +
                      (o.inputFormat ? "" : " nor a cdd file (no 'begin' line)")};
    case TOpenStatus::NothingLoaded:
    case TOpenStatus::Failed:
        throw Failure{name + ": " + r.error};
    case TOpenStatus::Loaded:
        break;
    }
    TInput in;
    in.document = true;
    in.n = doc.dim == 2 ? 3 : 4;
    in.mode = doc.iType;
    in.text = doc.constraints;
    in.dirichlet = {doc.qForm, doc.point, doc.wordLength, doc.genMatrices, doc.conj};
    return in;
}

} // namespace pc
