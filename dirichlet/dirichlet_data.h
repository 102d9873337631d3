#pragma once
// The Dirichlet data of a cone and their reading from the texts of the five
// Dirichlet editors. The reading is plain C++ over 8-bit texts: the window
// passes its editors' Latin-1 text and writes the corrected texts back, the
// command-line tool passes the sections of a document file.
//
// Every text is read from position 1: its first character is passed over, as
// users' documents have always been read that way.

#include "core/types.h"

#include <functional>
#include <string>

namespace pc {

// The longest words of a computation: n + n^2 + ... + n^10 words are already
// 1.1·10^10 for n = 10 generators.
inline constexpr int kMaxWordLength = 10;

// The largest radius up to which an orbit may grow until its domain is
// complete: the ball's points, not the words, are enumerated there.
inline constexpr int kMaxGrownWordLength = 100;

// Short messages for the user: the window's status bar (after a beep when
// withBeep), the command-line tool's stderr.
using InformFn = std::function<void(const std::string& msg, bool withBeep)>;

// The editor texts. The reading rewrites wordLength when it corrects the word
// length and empties conj when no conjugating matrix is in force; the caller
// shows them again.
struct TDirichletTexts {
    std::string qForm;       // QFormEdit: the matrix of the bilinear form
    std::string basePoint;   // PointQEdit: the base point
    std::string wordLength;  // wrdLenEdit: the maximal word length
    std::string genMatrices; // GenMatrixEditor: the generating matrices
    std::string conj;        // ConjEdit: the conjugating matrix; empty or blank when none
};

// The data a Dirichlet computation starts from. Fields keep their values
// between readings; a reading overwrites what it reads.
template <int N> struct DirichletData {
    MatrixArrayBIN<N> DirM;   // generating matrices; 0..lastDirM valid, the array only grows
    int lastDirM = -1;        // index of the last generating matrix
    int DirWLength = 2;       // maximal word length, 1..kMaxWordLength after reading
    MatrixBIN<N> QForm;       // the bilinear form, row by row; not checked for symmetry
    VectBIN<N> QPoint;        // the base point
    MatrixBIN<N> ConjMap;     // the conjugating matrix C, meaningful when withExtConj
    MatrixBIN<N> Adjoint;     // adjugate of C, meaningful when withExtConj
    BigInt det;               // det(C), meaningful when withExtConj
    bool withExtConj = false; // a non-singular C other than the identity is in force
};

using DirichletData03 = DirichletData<4>;
using DirichletData02 = DirichletData<3>;

// Reads every complete matrix that precedes the first incomplete row into
// dirM[0..lastDirM]; true when there is at least one. A short text is read like
// any other: a 3x3 matrix of one-digit entries takes fewer than 30 characters.
template <int N>
bool ReadGenMatrices(const std::string& txt, MatrixArrayBIN<N>& dirM, int& lastDirM);

// Reads and checks all the Dirichlet texts. True when the data may be
// computed. Corrections and refusals are told through inform; an unreadable
// quadratic form throws TPolyError "Could not read quadratic form" and then
// leaves the conjugating-matrix text as it was.
template <int N>
bool ReadDataDirichlet(TDirichletTexts& texts, DirichletData<N>& data, const InformFn& inform);

// Puts c in force as the conjugating matrix, with its adjugate and
// determinant; the identity puts none in force. False when c is singular:
// then none is in force.
template <int N> bool SetConjugating(DirichletData<N>& data, const MatrixBIN<N>& c);

extern template bool ReadGenMatrices<4>(const std::string&, MatrixArray0303BI&, int&);
extern template bool ReadGenMatrices<3>(const std::string&, MatrixArray0202BI&, int&);
extern template bool ReadDataDirichlet<4>(TDirichletTexts&, DirichletData03&, const InformFn&);
extern template bool ReadDataDirichlet<3>(TDirichletTexts&, DirichletData02&, const InformFn&);
extern template bool SetConjugating<4>(DirichletData03&, const Matrix0303BI&);
extern template bool SetConjugating<3>(DirichletData02&, const Matrix0202BI&);

inline bool ReadDataDirichlet03(TDirichletTexts& texts, DirichletData03& data,
                                const InformFn& inform) {
    return ReadDataDirichlet<4>(texts, data, inform);
}
inline bool ReadDataDirichlet02(TDirichletTexts& texts, DirichletData02& data,
                                const InformFn& inform) {
    return ReadDataDirichlet<3>(texts, data, inform);
}

} // namespace pc
