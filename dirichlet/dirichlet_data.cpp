#include "dirichlet/dirichlet_data.h"

#include "core/failure.h"
#include "core/reader.h"
#include "core/utilities.h"

#include <cctype>

namespace pc {

namespace {

constexpr std::size_t kInitialMatrixSlots = 64;
constexpr int kMatrixGrowth = 30;

// Reads the N rows of one matrix at pos, stopping at the first short row.
// True when all N rows were complete.
template <int N> bool ReadMatrixRows(const std::string& txt, int& pos, MatrixBIN<N>& m) {
    int count = 0;
    for (int r = 0; r < N; ++r) {
        ReadVectorN<N>(txt, pos, m[r].data(), count);
        if (count < N) return false;
    }
    return true;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Without the blanks around it.
std::string Trimmed(const std::string& txt) {
    std::size_t b = 0, e = txt.size();
    while (b < e && IsBlank(txt[b]))
        ++b;
    while (e > b && IsBlank(txt[e - 1]))
        --e;
    return txt.substr(b, e - b);
}

// The word length as the user typed it: blanks around an optional sign and
// decimal digits of any length. False for anything else.
bool ParseInteger(const std::string& txt, BigInt& value) {
    std::string digits = Trimmed(txt);
    if (!digits.empty() && digits[0] == '+') digits.erase(0, 1);
    return value.Assign(digits);
}

// A length typed by the user, in 1..most: a text that is no whole number
// gives fallback, one out of range the nearest end with a message; the text
// is rewritten whenever it was not the value read.
int ReadLength(std::string& text, int fallback, int most, const std::string& belowOne,
               const std::string& tooBig, const InformFn& inform) {
    const auto tell = [&](const std::string& msg) {
        if (inform) inform(msg, true);
    };
    BigInt value;
    int length = fallback; // for a text that is no whole number
    if (ParseInteger(text, value)) {
        if (Compare(value, BigInt(1)) < 0) {
            length = 1;
            tell(belowOne);
        } else if (Compare(value, BigInt(most)) > 0) {
            length = most;
            tell(tooBig + ". Changed to " + std::to_string(most));
        } else {
            return static_cast<int>(value.ToLong());
        }
    }
    text = std::to_string(length);
    return length;
}

template <int N> bool IsIdentity(const MatrixBIN<N>& m) {
    for (int r = 0; r < N; ++r)
        for (int s = 0; s < N; ++s)
            if (m[r][s] != (r == s ? 1L : 0L)) return false;
    return true;
}

} // namespace

bool IsAutoWordLength(const std::string& text) {
    std::string word = Trimmed(text);
    for (char& c : word)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return word == "auto";
}

int ReadGrownWordLength(std::string& text, const InformFn& inform) {
    return ReadLength(text, kDefaultGrownWordLength, kMaxGrownWordLength,
                      "Changed zero max word length to 1", "Max word length too big", inform);
}

template <int N>
bool ReadGenMatrices(const std::string& txt, MatrixArrayBIN<N>& dirM, int& lastDirM) {
    if (dirM.size() < kInitialMatrixSlots) dirM.resize(kInitialMatrixSlots);
    const int len = static_cast<int>(txt.size());
    int pos = 1;
    lastDirM = 0;
    do {
        if (!ReadMatrixRows<N>(txt, pos, dirM[lastDirM])) break;
        ++lastDirM;
        if (static_cast<std::size_t>(lastDirM) >= dirM.size())
            dirM.resize(lastDirM + kMatrixGrowth);
    } while (pos <= len);
    --lastDirM; // the loop ends on the incomplete read after the last matrix
    return lastDirM >= 0;
}

template <int N>
bool ReadDataDirichlet(TDirichletTexts& texts, DirichletData<N>& data, const InformFn& inform) {
    const auto tell = [&](const std::string& msg, bool withBeep) {
        if (inform) inform(msg, withBeep);
    };
    bool ok = ReadGenMatrices<N>(texts.genMatrices, data.DirM, data.lastDirM);

    if (ok)
        data.DirWLength =
            ReadLength(texts.wordLength, 2, kMaxWordLength, "Changed zero word length to 1",
                       "Word length too big", inform);

    data.withExtConj = false;
    if (ok) {
        int pos = 1;
        if (!ReadMatrixRows<N>(texts.qForm, pos, data.QForm))
            throw TPolyError("Could not read quadratic form");
    }

    if (ok) {
        std::string failure;
        if (texts.basePoint.size() < 7) {
            failure = "Insufficient data for base point";
        } else {
            int pos = 1, count = 0;
            ReadVectorN<N>(texts.basePoint, pos, data.QPoint.data(), count);
            if (count < N) failure = "Wrong data for base point";
        }
        if (!failure.empty()) {
            ok = false;
            tell(failure, true);
        }
    }

    // Documents store an empty editor as a single blank: that is no matrix.
    const bool conjGiven = texts.conj.find_first_not_of(" \t\r\n") != std::string::npos;
    if (ok && conjGiven) {
        int pos = 1;
        MatrixBIN<N> c;
        if (!ReadMatrixRows<N>(texts.conj, pos, c))
            tell("Could not read external conjugating matrix. Identity shall be used", false);
        else if (!SetConjugating<N>(data, c))
            tell("Given matrix is singular. Identity shall be used", false);
    }

    // The editor shows a conjugating matrix only while one is in force.
    if (!data.withExtConj) texts.conj.clear();
    return ok;
}

template <int N> bool SetConjugating(DirichletData<N>& data, const MatrixBIN<N>& c) {
    data.ConjMap = c;
    data.withExtConj = false;
    if (IsIdentity<N>(c)) return true;
    data.withExtConj = AdjointBI<N>(data.ConjMap, data.Adjoint, data.det);
    return data.withExtConj;
}

template bool ReadGenMatrices<4>(const std::string&, MatrixArray0303BI&, int&);
template bool ReadGenMatrices<3>(const std::string&, MatrixArray0202BI&, int&);
template bool ReadDataDirichlet<4>(TDirichletTexts&, DirichletData03&, const InformFn&);
template bool ReadDataDirichlet<3>(TDirichletTexts&, DirichletData02&, const InformFn&);
template bool SetConjugating<4>(DirichletData03&, const Matrix0303BI&);
template bool SetConjugating<3>(DirichletData02&, const Matrix0202BI&);

} // namespace pc
