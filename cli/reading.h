#pragma once
// polycone-cli's input: the file of the command line or standard input, read
// and checked as a document or a cdd file.

#include "cli/options.h"
#include "core/reader.h"
#include "dirichlet/dirichlet_data.h"
#include "model/cdd_file.h"

#include <string>
#include <vector>

namespace pc {

// The input, read and checked, ready for the engine or the Dirichlet driver of
// its dimension.
struct TInput {
    int n = 4;                               // components: 4 for R^4, 3 for R^3
    InputType mode = InputType::Hyperplanes; // Parametric: rays (Rays mode, .ext)
    TCddConvention convention = TCddConvention::Cone;
    bool document = false;
    std::string text; // a Hyperplanes or Rays document's constraints, in the integer-list syntax
    TDirichletTexts dirichlet; // a Dirichlet document's editor texts
    std::vector<TIntRow> rows; // a cdd file's vectors
    TCddObjective objective;   // a cdd file's maximize or minimize
};

// The file of the command line ("-": standard input, read to its end), a
// document or a cdd file by its content unless --input-format says which.
TInput ReadInput(const TOptions& o, const std::string& name);

} // namespace pc
