#pragma once
// What polycone-cli reads: a Polycone document or a cdd file, from a named
// file or from standard input, told apart by their content.

#include "core/types.h"
#include "dirichlet/dirichlet_data.h"
#include "model/cdd_file.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pc {

enum class TInputFormat {
    Document, // .t!k
    CddH,     // a cdd file that is an H-representation unless it says otherwise (.ine)
    CddV,     // the same for a V-representation (.ext)
};

// The format of a file's bytes: a first line "t!k" makes a document, a line
// starting with "H-representation", "V-representation" or "begin" a cdd file
// (a V-representation by default when the name ends in ".ext", in any case).
// Anything else goes by the name alone: ".ine" and ".ext" a cdd file, other
// names a document, so that the message says what the file is not.
TInputFormat DetectInputFormat(const std::string& bytes, const std::string& name);

// A file read as polycone-cli reads it, ready for the engine or the
// Dirichlet driver of its dimension.
struct TInputFile {
    int n = 4;                               // components: 4 for R^4, 3 for R^3
    InputType mode = InputType::Hyperplanes; // Parametric: rays (Rays mode, .ext)
    TCddConvention convention = TCddConvention::Cone;
    bool document = false;
    std::string text; // a Hyperplanes or Rays document's constraints, in the integer-list syntax
    TDirichletTexts dirichlet; // a Dirichlet document's editor texts
    TEngineVectors vectors;    // a cdd file's vectors, in the array of dimension n
    TCddObjective objective;   // a cdd file's maximize or minimize
};

// The document or cdd file of bytes, its format told by DetectInputFormat
// unless `forced` names it (then a cdd file of the other representation is
// refused). Throws TPolyError with the message polycone-cli prints after the
// file's name.
TInputFile ReadInputBytes(const std::string& bytes, const std::string& name,
                          std::optional<TInputFormat> forced = std::nullopt);

// Every byte from the descriptor up to the end of the stream, for standard
// input, which may be a pipe or a terminal that has no size to read up to.
// `check` runs between reads and after a read a signal interrupted, and may
// throw to end the reading; std::bad_alloc when the bytes do not fit in
// memory, TPolyError with the system's text when a read fails.
std::string ReadStreamBytes(int fd, const std::function<void()>& check);

} // namespace pc
