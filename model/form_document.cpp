#include "model/form_document.h"

#include "core/utilities.h"

#include <algorithm>
#include <cmath>

namespace pc {

namespace {

constexpr const char* CRLF = "\r\n";

template <class Row> std::string Joined(const Row& v, const char* separator) {
    std::string s;
    for (const BigInt& x : v) {
        if (!s.empty()) s += separator;
        s += BIToString(x);
    }
    return s;
}

// One row per line: "{{a, b}" first, then "{c, d}" on each next line, and
// "}" after the last row; nothing for no rows.
template <class Rows, class RowOf>
void AppendRowList(std::string& tx, const Rows& rows, int n, RowOf rowOf) {
    for (int k = 0; k < n; ++k) {
        tx += k == 0 ? "{{" : std::string(CRLF) + "{";
        tx += Joined(rowOf(rows, k), ", ") + "}";
    }
    if (n > 0) tx += "}";
}

} // namespace

template <int N> std::string EditorText(const ConeResult<N>& result, InputType iType) {
    std::string tx;
    if (result.pDim < result.d) {
        // The cone lies in a proper subspace: each equation as a pair of
        // opposite 1-forms, pairs written back to back.
        tx += "{";
        for (int i = 0; i < N; ++i) {
            if (!result.actCrd[i] || result.actSkelCrd[i]) continue;
            VectBIN<N> negated;
            for (int k = 0; k < N; ++k)
                mpz_neg(negated[k].mpz(), result.basis[i][k].mpz());
            tx += "{" + Joined(result.basis[i], ",") + "}," + CRLF;
            tx += "{" + Joined(negated, ",") + "}";
        }
        tx += "}";
        tx += CRLF;
        tx += "...........................";
        tx += CRLF;
        tx += CRLF;
    }
    const ElementArrayN<N>& list = iType == InputType::Parametric ? result.rays : result.ineqs;
    AppendRowList(
        tx, list, LiveCount<N>(list),
        [](const ElementArrayN<N>& l, int k) -> const auto& { return l.ee[k].comps; });
    return tx;
}

std::string RowListText(const std::vector<std::vector<BigInt>>& rows) {
    std::string tx;
    AppendRowList(
        tx, rows, static_cast<int>(rows.size()),
        [](const std::vector<std::vector<BigInt>>& r, int k) -> const auto& { return r[k]; });
    return tx;
}

template std::string EditorText<4>(const ConeResult03&, InputType);
template std::string EditorText<3>(const ConeResult02&, InputType);

bool GraphWorthDrawing(const ConeResult03& result) {
    return result.d == 3 && result.pDim == 3 && result.ineqs.last < 50 && result.rays.last < 50;
}

std::string CompleteExtension(const std::string& name) {
    if (name.size() >= 4 && name[name.size() - 4] == '.') return name;
    return name + ".t!k";
}

std::string CaptionOfFileName(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    name.resize(name.size() >= 4 ? name.size() - 4 : 0);
    return name;
}

std::string ElapsedTimeText(int64_t milliseconds) {
    return "time: " + std::to_string(milliseconds) + " milliseconds";
}

int MeterLength(double fraction, int buttonWidth) {
    return static_cast<int>(std::lround(std::min(fraction, 1.0) * (buttonWidth + 40)));
}

} // namespace pc
