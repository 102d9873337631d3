#pragma once
// polycone-cli's input: the file of the command line or standard input, read
// and checked as a document or a cdd file.

#include "cli/options.h"
#include "model/input_file.h"

#include <string>

namespace pc {

// The input, read and checked, ready for the engine or the Dirichlet driver of
// its dimension: as the library reads it (model/input_file.h).
using TInput = TInputFile;

// The file of the command line ("-": standard input, read to its end), a
// document or a cdd file by its content unless --input-format says which.
TInput ReadInput(const TOptions& o, const std::string& name);

} // namespace pc
