#pragma once
// A cdd file's vectors handed to the engine, as polycone-cli and the benches
// that time it do.

#include "core/types.h"
#include "model/cdd_file.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace pc {

// The rows (N entries each) moved into the engine's input array. rows is left
// empty with its memory released: at a million rows each copy of the input is
// as large as a tenth of the output, so only the engine's copy is kept.
template <int N> VectArrayBIN<N> TakeEngineInput(std::vector<TIntRow>& rows) {
    VectArrayBIN<N> cc(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (int k = 0; k < N; ++k)
            cc[i][k] = std::move(rows[i][k]);
    std::vector<TIntRow>().swap(rows);
    return cc;
}

} // namespace pc
