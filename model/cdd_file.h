#pragma once
// cdd's polyhedron files: `.ine` (H-representation, rows (b, a) meaning
// b + a·x >= 0) and `.ext` (V-representation, rows (1, v) points and (0, r)
// rays), with linearity rows, comments, and integer or rational entries, as
// cddlib and lrs write and read them: the entries are a stream of numbers, so
// a row may be wrapped over several lines, and the options of either program
// are read. An option that would change what the file asks for and that is
// not carried out here is refused, never passed over.
//
// Polycone computes cones, so a file becomes a cone: rows whose first entry is
// always 0 are a cone of R^(n-1) written the way cddlib writes cones; any other
// file is homogenised into the cone of R^n of its rows (plus x0 >= 0 for an
// H-representation), as cddlib homogenises. The result is written back in the
// same convention.

#include "core/types.h"
#include "engine/cone_result.h"

#include <string>
#include <variant>
#include <vector>

namespace pc {

class TTextSink;

using TIntRow = std::vector<BigInt>;

enum class TCddRepresentation { H, V };

// The objective of a `maximize` or `minimize` option: b + a·x, written as the
// row (b, a) cleared of denominators; the function is row / scale.
struct TCddObjective {
    bool present = false;
    bool maximize = true;
    TIntRow row;
    BigInt scale{1}; // positive
};

// A cdd file as written: each row cleared of denominators (multiplied by the
// least common multiple of its denominators, so still the same half-space,
// point or ray), linearity as 0-based row indices. lrs's `nonnegative` adds
// the rows x_i >= 0 after the file's own.
struct TCddMatrix {
    TCddRepresentation representation = TCddRepresentation::H;
    int columns = 0;
    std::vector<TIntRow> rows;
    std::vector<int> linearity; // ascending, no repetitions
    TCddObjective objective;
};

enum class TCddConvention {
    Cone,        // first column 0 everywhere; the V-representation has the origin point
    Homogenised, // the rows as they stand are the cone's vectors
};

// What Polycone computes for a cdd file: the 1-forms (H) or rays (V) of a cone
// of R^n, n = 3 or 4, each linearity row replaced by the row and its opposite.
struct TCddCone {
    TCddRepresentation representation = TCddRepresentation::H;
    TCddConvention convention = TCddConvention::Cone;
    int n = 0;
    std::vector<TIntRow> vectors;
    TCddObjective objective; // in the file's columns
};

// Appends v, and with linearity its opposite too: a linearity row as the two
// inequalities or rays it stands for.
void AppendWithOpposite(std::vector<TIntRow>& out, TIntRow v, bool linearity);

// Parses the text of a cdd file. The representation comes from the file and,
// when the file names none, is `fallback` (chosen from the file's extension).
// Throws TPolyError "line L: problem" for a malformed file.
TCddMatrix ParseCddText(const std::string& text, TCddRepresentation fallback);

// The cone Polycone computes for m. Throws TPolyError for a column count that
// is no cone of R^3 or R^4.
TCddCone CddCone(TCddMatrix m);

// A cdd file as TCddMatrix holds it, with its rows in an array of their column
// count instead of a vector each where that count can make a cone Polycone
// computes (3, 4 or 5 columns): at a million rows a vector per row costs more
// than twice the entries. Any other count, which CddEngineCone refuses, keeps
// a vector per row.
using TCddRowStore =
    std::variant<std::vector<TIntRow>, VectArrayBIN<3>, VectArrayBIN<4>, VectArrayBIN<5>>;

struct TCddRows {
    TCddRepresentation representation = TCddRepresentation::H;
    int columns = 0;
    TCddRowStore rows;
    std::vector<int> linearity; // ascending, no repetitions
    TCddObjective objective;
};

// A cone's vectors in the engine's input array of their dimension; the array
// of the other dimension stays empty.
struct TEngineVectors {
    VectArrayBIN<3> three;
    VectArrayBIN<4> four;

    template <int N> VectArrayBIN<N>& Of() {
        if constexpr (N == 4)
            return four;
        else
            return three;
    }
};

// TCddCone with its vectors in the engine's input array.
struct TCddEngineCone {
    TCddRepresentation representation = TCddRepresentation::H;
    TCddConvention convention = TCddConvention::Cone;
    int n = 0;
    TEngineVectors vectors;
    TCddObjective objective; // in the file's columns
};

// ParseCddText and CddCone for a file that goes to the engine: the same
// vectors and the same messages, with no vector per row on the way. A
// homogenised file's rows become the engine's array where they stand; a
// cone's rows are copied once, without their first column.
TCddRows ParseCddRows(const std::string& text, TCddRepresentation fallback);
TCddEngineCone CddEngineCone(TCddRows m);

// ParseCddText and CddCone on the file at path; the representation defaults by
// the extension (".ext" in any case: V, otherwise H). Every message names the
// file: "path: line L: problem", "path: No such file or directory".
TCddCone ReadCddFile(const std::string& path);

// The representation a file's name suggests: V for ".ext" in any case, else H.
TCddRepresentation RepresentationByName(const std::string& path);
// Whether the name ends in .ine or .ext, in any case.
bool HasCddName(const std::string& path);

// A double description in the user's terms, independent of the direction in
// which the engine computed it. Rows are primitive integer vectors of R^n.
struct TConeDescription {
    int n = 0;
    std::vector<TIntRow> facets;    // irredundant 1-forms
    std::vector<TIntRow> equations; // a basis of the linear forms vanishing on the cone's span
    std::vector<TIntRow> rays;      // extreme rays modulo the linearity space
    std::vector<TIntRow> lines;     // a basis of the linearity space
};

// The description of the user's cone from a result. The record already holds
// the user's facets and rays; its dimensions and bases are the engine's, and
// in the Rays mode the engine held the dual cone, whose linearity space is the
// orthogonal complement of the user's span and whose span equations span the
// user's linearity space.
template <int N> TConeDescription DescribeCone(const ConeResult<N>& result);

// `--format cdd`: an H-representation of the facets with the span's equations
// as linearity rows, then a V-representation of the extreme rays with the
// linearity space as linearity rows, integer entries, LF line ends. A
// homogenised cone that lies in x0 = 0 is an empty polyhedron and gets an
// empty V-representation.
std::string WriteCddText(const TConeDescription& cone, TCddConvention convention);

// The two halves of it, each a complete cdd file that cddlib and lrs read:
// `--format ine` (the H-representation) and `--format ext` (the V-representation).
std::string WriteIneText(const TConeDescription& cone, TCddConvention convention);
std::string WriteExtText(const TConeDescription& cone, TCddConvention convention);

// The same texts straight from a result's records, without a description's
// copy of every row: a million rows are written with one string of their own.
template <int N> std::string WriteCddText(const ConeResult<N>& result, TCddConvention convention);
template <int N> std::string WriteIneText(const ConeResult<N>& result, TCddConvention convention);
template <int N> std::string WriteExtText(const ConeResult<N>& result, TCddConvention convention);

// One of those texts put into a sink as it is composed: through a streaming
// sink the text is never held whole.
enum class TCddParts { Both, H, V }; // cdd, ine, ext
template <int N>
void PutCddText(TTextSink& sink, const ConeResult<N>& result, TCddConvention convention,
                TCddParts parts);

// A vector of the cone as a row of the file: a cone's vector gets its leading
// 0, a homogenised cone's vector stands as it is.
TIntRow InCddColumns(const TIntRow& v, TCddConvention convention);

// Divides a row by the gcd of its entries (a zero row stays zero).
void MakePrimitive(TIntRow& row);

} // namespace pc
