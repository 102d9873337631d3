// Reading cdd files: the text parsed into a TCddMatrix, the matrix made the
// cone Polycone computes, and the representation a file's name suggests.

#include "model/cdd_file.h"

#include "core/failure.h"
#include "model/document_file.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <variant>

namespace pc {

namespace {

// The characters that end words, as a stream reads them: blanks inside a
// line, and the line breaks.
enum TCharClass : unsigned char { kWordChar, kBlank, kBreak };

constexpr std::array<TCharClass, 256> kCharClasses = [] {
    std::array<TCharClass, 256> c{};
    c[' '] = c['\t'] = c['\v'] = c['\f'] = kBlank;
    c['\n'] = c['\r'] = kBreak;
    return c;
}();

TCharClass ClassOf(char c) {
    return kCharClasses[static_cast<unsigned char>(c)];
}

// The words of a line, split at white space, as views into the line.
void Tokens(std::string_view line, std::vector<std::string_view>& out) {
    out.clear();
    for (std::size_t i = 0; i < line.size();) {
        if (ClassOf(line[i]) != kWordChar) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < line.size() && ClassOf(line[j]) == kWordChar)
            ++j;
        out.push_back(line.substr(i, j - i));
        i = j;
    }
}

TPolyError LineError(std::size_t lineIndex, const std::string& problem) {
    return TPolyError("line " + std::to_string(lineIndex + 1) + ": " + problem);
}

// '\'' + text + '\'', for the messages that quote a word or a line.
std::string Quoted(std::string_view text) {
    std::string q = "'";
    q.append(text);
    q += '\'';
    return q;
}

bool AllDigits(std::string_view s, std::size_t from, std::size_t to) {
    if (from >= to) return false;
    for (std::size_t i = from; i < to; ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

// A count or a row index: a non-negative number that fits an int.
bool ParseCount(std::string_view s, int& value) {
    if (!AllDigits(s, 0, s.size()) || s.size() > 9) return false;
    value = 0;
    for (char c : s)
        value = value * 10 + (c - '0');
    return true;
}

// An entry: an integer or a fraction p/q, optionally signed; exact, any size.
void ParseEntry(std::string_view tok, std::size_t lineIndex, BigInt& num, BigInt& den) {
    std::size_t i = (tok[0] == '-' || tok[0] == '+') ? 1 : 0;
    const std::size_t slash = tok.find('/');
    const std::size_t numEnd = slash == std::string_view::npos ? tok.size() : slash;
    const bool ok = AllDigits(tok, i, numEnd) &&
                    (slash == std::string_view::npos || AllDigits(tok, slash + 1, tok.size()));
    if (!ok) throw LineError(lineIndex, Quoted(tok) + " is not an integer or a fraction");
    num.AssignDecimal(tok.data() + i, numEnd - i);
    if (tok[0] == '-') Neg(num, num);
    if (slash == std::string_view::npos) {
        den = 1;
        return;
    }
    den.AssignDecimal(tok.data() + slash + 1, tok.size() - slash - 1);
    if (den.IsZero()) throw LineError(lineIndex, "zero denominator in " + Quoted(tok));
}

// The row with every entry multiplied by the lcm of the denominators; scale
// gets that lcm. lines[k] is the line of toks[k], for the messages.
TIntRow ParseRow(const std::vector<std::string_view>& toks, const std::vector<std::size_t>& lines,
                 BigInt* scale = nullptr) {
    if (std::none_of(toks.begin(), toks.end(),
                     [](std::string_view t) { return t.find('/') != std::string_view::npos; })) {
        TIntRow row(toks.size());
        BigInt den;
        for (std::size_t k = 0; k < toks.size(); ++k)
            ParseEntry(toks[k], lines[k], row[k], den);
        if (scale) *scale = 1;
        return row;
    }
    std::vector<BigInt> nums(toks.size()), dens(toks.size());
    BigInt lcm(1);
    for (std::size_t k = 0; k < toks.size(); ++k) {
        ParseEntry(toks[k], lines[k], nums[k], dens[k]);
        if (dens[k] != 1) Lcm(lcm, lcm, dens[k]);
    }
    TIntRow row(toks.size());
    for (std::size_t k = 0; k < toks.size(); ++k) {
        DivExact(row[k], lcm, dens[k]);
        Mul(row[k], row[k], nums[k]);
    }
    if (scale) *scale = std::move(lcm);
    return row;
}

void ParseLinearity(const std::vector<std::string_view>& toks, std::size_t lineIndex,
                    std::vector<int>& linearity) {
    int k = 0;
    if (toks.size() < 2 || !ParseCount(toks[1], k))
        throw LineError(lineIndex, "'linearity' must be followed by the number of rows");
    if (toks.size() != static_cast<std::size_t>(k) + 2) {
        const std::string count(toks[1]);
        throw LineError(lineIndex, "'linearity " + count + "' must list " + count +
                                       " row numbers, it lists " + std::to_string(toks.size() - 2));
    }
    for (std::size_t i = 2; i < toks.size(); ++i) {
        int r = 0;
        if (!ParseCount(toks[i], r) || r < 1)
            throw LineError(lineIndex, Quoted(toks[i]) + " is not a row number");
        linearity.push_back(r - 1);
    }
}

// Comment lines: cddlib's and lrs's files start them with '*' (lrs also
// with '#').
bool IsComment(char first) {
    return first == '*' || first == '#';
}

bool Skipped(std::string_view line, std::vector<std::string_view>& toks) {
    Tokens(line, toks);
    return toks.empty() || IsComment(toks[0][0]);
}

// A word of the entries and the line it stands on. Nearly every entry is an
// integer, most of at most 18 digits (`small`), whose value is then taken
// while the word is found; any other word is read by ParseRow.
struct TEntryWord {
    std::string_view text;
    std::size_t line = 0;
    bool integer = false; // digits, optionally after a sign
    bool small = false;   // an integer of at most 18 digits
    int64_t value = 0;    // when small
};

// The value of an integer word.
void AssignInteger(const TEntryWord& e, BigInt& x) {
    if (e.small) {
        x = e.value;
        return;
    }
    // AssignDecimal reads a minus itself, without negating a large value after.
    const std::size_t plus = e.text[0] == '+' ? 1 : 0;
    x.AssignDecimal(e.text.data() + plus, e.text.size() - plus);
}

// The value of 8 decimal digits, the first in the lowest byte of x, each
// byte holding a digit's value: pairs, then fours, then the eight, each step
// a multiplication of the whole word.
uint32_t EightDigits(uint64_t x) {
    x = x * 10 + (x >> 8);
    x = (((x & 0x000000FF000000FF) * (100 + (1000000ULL << 32))) +
         (((x >> 16) & 0x000000FF000000FF) * (1 + (10000ULL << 32)))) >>
        32;
    return static_cast<uint32_t>(x);
}

// The decimal digits from p on: returns the first character after them and
// adds their value to v (v·10^count + value, modulo 2^64). Eight characters
// are tested and read at a time where the text has them.
const char* ScanDigits(const char* p, const char* end, uint64_t& v) {
    static constexpr uint64_t kPowers[8] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
    if constexpr (std::endian::native == std::endian::little) {
        while (end - p >= 8) {
            uint64_t chunk;
            std::memcpy(&chunk, p, 8);
            // A byte is a digit when its high half is 3 both before and
            // after adding 6. A carry of that addition only reaches bytes
            // after the first that is no digit, which are not used.
            const uint64_t high = 0xF0F0F0F0F0F0F0F0;
            const uint64_t tested = (chunk & high) | (((chunk + 0x0606060606060606) & high) >> 4);
            const uint64_t other = tested ^ 0x3333333333333333;
            const uint64_t values = chunk - 0x3030303030303030;
            if (other == 0) {
                v = v * 100000000 + EightDigits(values);
                p += 8;
                continue;
            }
            const int count = __builtin_ctzll(other) / 8;
            // The count digits shifted up are the last ones of eight whose
            // first ones are 0.
            if (count > 0) v = v * kPowers[count] + EightDigits(values << (64 - 8 * count));
            return p + count;
        }
    }
    for (unsigned d; p < end && (d = static_cast<unsigned char>(*p) - unsigned('0')) <= 9; ++p)
        v = v * 10 + d;
    return p;
}

// The text of a cdd file read where it stands, line by line ('\n', '\r\n'
// and '\r' end a line, as SplitFileLines splits) and, for the entries, word
// by word over the line breaks with comment lines left out. A read by lines
// after words starts at the line after the last word's. The '\0' that ends
// a std::string's characters stops the loops over blanks and digits.
class TCddText {
  public:
    explicit TCddText(const std::string& text) : p(text.c_str()), end(text.c_str() + text.size()) {}

    bool NextLine(std::string_view& out) {
        if (inLine) FinishLine();
        if (p == end) return false;
        line = next++;
        const char* const start = p;
        while (p < end && ClassOf(*p) != kBreak)
            ++p;
        out = std::string_view(start, p - start);
        FinishLine();
        return true;
    }

    bool NextWord(std::string_view& out) {
        if (!ReachWord()) return false;
        const char* const start = p;
        SkipWord();
        out = std::string_view(start, p - start);
        return true;
    }

    // NextWord for an entry, with the value of a small integer.
    bool NextEntry(TEntryWord& e) {
        if (!ReachWord()) return false;
        const char* const start = p;
        const bool negative = *p == '-';
        if (negative || *p == '+') ++p;
        const char* const digits = p;
        uint64_t v = 0; // wraps past 19 digits, and is then not used
        p = ScanDigits(p, end, v);
        e.integer = p != digits && (p == end || ClassOf(*p) != kWordChar);
        e.small = e.integer && p - digits <= 18;
        e.value = static_cast<int64_t>(negative ? 0 - v : v);
        SkipWord();
        e.text = std::string_view(start, p - start);
        e.line = line;
        return true;
    }

    // The index of the line of the last line or word read.
    std::size_t Line() const { return line; }

  private:
    // Up to the first character of the next word, past comment lines; false
    // at the end of the text.
    bool ReachWord() {
        for (;;) {
            const bool starting = !inLine;
            if (starting) {
                if (p == end) return false;
                line = next++;
                inLine = true;
            }
            while (ClassOf(*p) == kBlank)
                ++p;
            if (p < end && ClassOf(*p) == kWordChar && !(starting && IsComment(*p))) return true;
            FinishLine();
        }
    }

    void SkipWord() {
        while (p < end && ClassOf(*p) == kWordChar)
            ++p;
    }

    // Past the rest of the current line and its line break.
    void FinishLine() {
        while (p < end && ClassOf(*p) != kBreak)
            ++p;
        if (p < end) p += *p == '\r' && p + 1 < end && p[1] == '\n' ? 2 : 1;
        inLine = false;
    }

    const char* p;        // the next character to read
    const char* end;      // *end is '\0'
    std::size_t next = 0; // the index of the line that starts at p when !inLine
    std::size_t line = 0; // the index of the line last entered
    bool inLine = false;  // p is inside the line `line`, before its line break
};

// Options of cddlib and lrs that only choose how the program works or what
// else it prints: the polyhedron and its description stay what they are.
bool HarmlessOption(std::string_view word) {
    static const char* const kWords[] = {
        "adjacency",       "incidence",    "input_adjacency", "input_incidence", "lexmin",
        "lexmax",          "mincutoff",    "maxcutoff",       "minindex",        "maxindex",
        "random",          "lineshelling", "verbose",         "debug",           "logfile_on",
        "logfile_off",     "dynout_off",   "stdout_off",      "postanalysis",    "dual_simplex",
        "criss-cross",     "allbases",     "cache",           "digits",          "dualperturb",
        "estimates",       "geometric",    "printcobasis",    "printslack",      "restart",
        "startingcobasis", "volume",       "lponly",          "redund",          "redund_list",
        "testlin",         "threads",
    };
    return std::find(std::begin(kWords), std::end(kWords), word) != std::end(kWords);
}

// Options that ask for something else than the whole description of the
// file's polyhedron, with what they ask for; "" for any other word.
std::string RefusedOption(std::string_view word) {
    static const std::pair<const char*, const char*> kWords[] = {
        {"partial_enum", "it restricts the enumeration to the rows it names"},
        {"equality", "it restricts the enumeration to the rows it names"},
        {"strict_inequality", "it makes inequalities strict"},
        {"preprojection", "it projects the polyhedron"},
        {"project", "it projects the polyhedron"},
        {"eliminate", "it projects the polyhedron"},
        {"extract", "it keeps only some columns"},
        {"voronoi", "it asks for the Voronoi diagram of the points"},
        {"truncate", "it asks for part of the output only"},
        {"maxdepth", "it asks for part of the output only"},
        {"mindepth", "it asks for part of the output only"},
        {"maxoutput", "it asks for part of the output only"},
        {"maxcobases", "it asks for part of the output only"},
        {"bound", "it asks for part of the output only"},
    };
    for (auto& [name, why] : kWords)
        if (word == name) return why;
    return "";
}

// The objective after `maximize` or `minimize`: `columns` numbers from the
// rest of the line on, over as many lines as they take; the lines after the
// last one read are the trailer's again.
void ParseObjective(TCddText& text, const std::vector<std::string_view>& toks, int columns,
                    TCddObjective& o) {
    const std::size_t at = text.Line();
    if (o.present)
        throw LineError(at,
                        "a second objective (" + Quoted(toks[0]) + "); a file has one at the most");
    std::vector<std::string_view> entries(toks.begin() + 1, toks.end());
    std::vector<std::size_t> where(entries.size(), at);
    std::vector<std::string_view> more;
    std::string_view line;
    while (entries.size() < static_cast<std::size_t>(columns) && text.NextLine(line)) {
        if (!Skipped(line, more))
            for (auto& t : more) {
                entries.push_back(t);
                where.push_back(text.Line());
            }
    }
    if (entries.size() != static_cast<std::size_t>(columns))
        throw LineError(at, Quoted(toks[0]) + " must be followed by " + std::to_string(columns) +
                                " numbers (the constant and one per variable), found " +
                                std::to_string(entries.size()));
    o.present = true;
    o.maximize = toks[0] == "maximize";
    o.row = ParseRow(entries, where, &o.scale);
}

template <class Row> bool IsOriginPoint(const Row& row) {
    if (row[0].Sign() <= 0) return false;
    for (std::size_t k = 1; k < row.size(); ++k)
        if (!row[k].IsZero()) return false;
    return true;
}

// What comes before 'begin': the representation the file names (else
// `fallback`), linearity and the options that have to come first.
struct TCddPreamble {
    TCddRepresentation representation = TCddRepresentation::H;
    std::vector<int> linearity;
    bool nonnegative = false;
    std::size_t begin = 0; // the line of 'begin'
};

TCddPreamble ReadPreamble(TCddText& text, TCddRepresentation fallback,
                          std::vector<std::string_view>& toks) {
    TCddPreamble p;
    bool namedRepresentation = false, begun = false;
    std::size_t nonnegativeLine = 0;
    std::string_view line;
    // The name and comments are passed over.
    while (!begun && text.NextLine(line)) {
        if (Skipped(line, toks)) continue;
        if (toks[0] == "begin") {
            begun = true;
        } else if (toks[0] == "H-representation" || toks[0] == "V-representation") {
            p.representation = toks[0][0] == 'H' ? TCddRepresentation::H : TCddRepresentation::V;
            namedRepresentation = true;
        } else if (toks[0] == "linearity") {
            ParseLinearity(toks, text.Line(), p.linearity);
        } else if (toks[0] == "nonnegative") {
            p.nonnegative = true;
            nonnegativeLine = text.Line();
        }
    }
    if (!namedRepresentation) p.representation = fallback;
    if (!begun) throw TPolyError("no 'begin' line: not a cdd file, or a truncated one");
    if (p.nonnegative && p.representation == TCddRepresentation::V)
        throw LineError(nonnegativeLine, "'nonnegative' applies to an H-representation only");
    p.begin = text.Line();
    return p;
}

// The line after 'begin': the counts and the number type.
struct TCddHeader {
    int columns = 0;
    int rowCount = 0;
    bool counted = true;  // false: lrs's "*****", the rows go on up to 'end'
    std::string declared; // "N rows of C entries", for the messages
};

TCddHeader ReadHeader(TCddText& text, std::size_t begin, std::vector<std::string_view>& toks) {
    TCddHeader h;
    // lrs writes its output before it knows the number of rows, as "*****":
    // then the rows go on up to 'end'.
    auto unknownCount = [](const std::vector<std::string_view>& t) {
        return t.size() == 3 && t[0].find_first_not_of('*') == std::string_view::npos;
    };
    std::string_view line;
    bool found = false;
    while (!found && text.NextLine(line))
        found = !Skipped(line, toks) || unknownCount(toks);
    if (!found) throw LineError(begin, "the file ends after 'begin' (truncated?)");
    const std::size_t header = text.Line();
    h.counted = !unknownCount(toks);
    if (toks.size() != 3 || (h.counted && !ParseCount(toks[0], h.rowCount)) ||
        !ParseCount(toks[1], h.columns))
        throw LineError(header, "expected the number of rows, the number of columns and the "
                                "number type after 'begin', found " +
                                    Quoted(line));
    if (toks[2] == "real")
        throw LineError(header, "number type 'real' is not exact; write the entries as "
                                "integers or fractions (type 'integer' or 'rational')");
    if (toks[2] != "integer" && toks[2] != "rational")
        throw LineError(header, "unknown number type " + Quoted(toks[2]) +
                                    " (expected 'integer' or 'rational')");
    if (h.columns < 1) throw LineError(header, "a cdd file has at least one column");
    h.declared = (h.counted ? std::to_string(h.rowCount) + " rows" : std::string("rows")) + " of " +
                 std::to_string(h.columns) + " entries";
    return h;
}

// A new row of zeros at the end of rows, as many entries as the file has
// columns; its first entry.
BigInt* NewRow(std::vector<TIntRow>& rows, int columns) {
    return rows.emplace_back(columns).data();
}
template <std::size_t C> BigInt* NewRow(std::vector<std::array<BigInt, C>>& rows, int) {
    return rows.emplace_back().data();
}

// From the line after the header to 'end': rowCount × columns numbers
// however the lines break them, into rows. `extra` rows are set aside beyond
// the declared ones, for those the cone will add.
template <class Rows>
void ReadRows(TCddText& text, const TCddHeader& h, std::size_t textSize, std::size_t extra,
              Rows& rows, std::vector<std::string_view>& toks) {
    // Sized by the entries met, not by the header: a header may declare far
    // more columns than the text holds.
    std::vector<TEntryWord> entries;
    std::vector<std::size_t> where; // with toks, a row that is not all integers
    // Every entry takes a character and a separator: a header that declares
    // more rows than the text can hold sets aside no more than it can.
    if (h.counted)
        rows.reserve(std::min<std::size_t>(h.rowCount, textSize / (2 * h.columns) + 1) + extra);
    TEntryWord e;
    bool ended = false;
    for (int r = 0; !h.counted || r < h.rowCount; ++r) {
        entries.clear();
        bool integers = true;
        for (int k = 0; k < h.columns; ++k) {
            if (!text.NextEntry(e))
                throw TPolyError("the file ends after " + std::to_string(r) +
                                 (h.counted ? " of " + std::to_string(h.rowCount) : "") +
                                 " rows (truncated?)");
            if (!e.small && e.text == "end" && !h.counted && k == 0) {
                ended = true;
                break;
            }
            if (!e.small && e.text == "end")
                throw LineError(e.line,
                                "'end' after " + std::to_string(r) + " rows" +
                                    (k > 0 ? " and " + std::to_string(k) + " entries" : "") +
                                    "; the file declares " + h.declared +
                                    (k > 0 ? " (a short row?)" : ""));
            integers = integers && e.integer;
            entries.push_back(e);
        }
        if (ended) break;
        if (integers) {
            BigInt* row = NewRow(rows, h.columns);
            for (std::size_t k = 0; k < entries.size(); ++k)
                AssignInteger(entries[k], row[k]);
            continue;
        }
        toks.clear();
        where.clear();
        for (auto& w : entries) {
            toks.push_back(w.text);
            where.push_back(w.line);
        }
        TIntRow parsed = ParseRow(toks, where);
        BigInt* row = NewRow(rows, h.columns);
        for (std::size_t k = 0; k < parsed.size(); ++k)
            row[k] = std::move(parsed[k]);
    }
    std::string_view tok;
    if (!ended && !text.NextWord(tok))
        throw TPolyError("no 'end' line after the rows (truncated?)");
    if (!ended && tok != "end")
        throw LineError(text.Line(), "expected 'end' after " + h.declared + ", found " +
                                         Quoted(tok) +
                                         " (a long row, or more rows than declared?)");
}

// After 'end': options, one a line, and comments.
struct TCddTrailer {
    std::vector<int> linearity;
    TCddObjective objective;
};

TCddTrailer ReadTrailer(TCddText& text, TCddRepresentation representation, int columns,
                        std::vector<std::string_view>& toks) {
    TCddTrailer t;
    std::string_view line;
    while (text.NextLine(line)) {
        if (Skipped(line, toks)) continue;
        const std::size_t j = text.Line();
        const std::string_view word = toks[0];
        const char first = word[0];
        const bool letter = (first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z');
        if (!letter && (first == '+' || first == '-' || (first >= '0' && first <= '9')))
            throw LineError(j, Quoted(line) + " after 'end': more rows than declared?");
        // Another representation after this one, as --format cdd writes the
        // two: the file's polyhedron is the first, as cddlib and lrs read it.
        if (word == "H-representation" || word == "V-representation") break;
        if (!letter || HarmlessOption(word)) {
            // other lines starting with a special character are comments too
        } else if (word == "linearity") {
            ParseLinearity(toks, j, t.linearity);
        } else if (word == "maximize" || word == "minimize") {
            // cddlib would read the generators as inequalities, lrs refuses.
            if (representation == TCddRepresentation::V)
                throw LineError(j, Quoted(word) + " applies to an H-representation only");
            ParseObjective(text, toks, columns, t.objective);
        } else if (word == "nonnegative") {
            throw LineError(j, "'nonnegative' must come before 'begin'");
        } else if (const std::string why = RefusedOption(word); !why.empty()) {
            throw LineError(j, "option " + Quoted(word) + " is not supported: " + why +
                                   "; without it the whole polyhedron of the rows is computed");
        } else {
            throw LineError(j,
                            "unknown option " + Quoted(word) + " (a comment line starts with '*')");
        }
    }
    return t;
}

} // namespace

namespace {

// The three parts of the text in turn, the rows into the store of the
// file's column count when byColumns, else into a vector per row.
TCddRows ParseRows(const std::string& text, TCddRepresentation fallback, bool byColumns) {
    TCddText lines(text);
    std::vector<std::string_view> toks; // reused by every line
    TCddPreamble preamble = ReadPreamble(lines, fallback, toks);
    const TCddHeader header = ReadHeader(lines, preamble.begin, toks);

    TCddRows m;
    m.representation = preamble.representation;
    m.columns = header.columns;
    switch (byColumns ? m.columns : 0) {
    case 3:
        m.rows.emplace<VectArrayBIN<3>>();
        break;
    case 4:
        m.rows.emplace<VectArrayBIN<4>>();
        break;
    case 5:
        m.rows.emplace<VectArrayBIN<5>>();
        break;
    default:
        break;
    }
    // An array gets room for the rows the cone adds: x0 >= 0, lrs's
    // x_i >= 0 and the opposites of the linearity rows named so far.
    const std::size_t extra =
        std::holds_alternative<std::vector<TIntRow>>(m.rows)
            ? 0
            : 1 + (preamble.nonnegative ? m.columns - 1 : 0) + preamble.linearity.size();
    std::visit([&](auto& rows) { ReadRows(lines, header, text.size(), extra, rows, toks); },
               m.rows);
    TCddTrailer trailer = ReadTrailer(lines, preamble.representation, m.columns, toks);

    m.linearity = std::move(preamble.linearity);
    m.linearity.insert(m.linearity.end(), trailer.linearity.begin(), trailer.linearity.end());
    m.objective = std::move(trailer.objective);
    std::sort(m.linearity.begin(), m.linearity.end());
    m.linearity.erase(std::unique(m.linearity.begin(), m.linearity.end()), m.linearity.end());
    std::visit(
        [&](auto& rows) {
            const int rowCount = static_cast<int>(rows.size());
            if (!m.linearity.empty() && m.linearity.back() >= rowCount)
                throw TPolyError("linearity names row " + std::to_string(m.linearity.back() + 1) +
                                 ", but the file has " + std::to_string(rowCount) + " rows");
            if (preamble.nonnegative)
                for (int k = 1; k < m.columns; ++k)
                    NewRow(rows, m.columns)[k] = 1;
        },
        m.rows);
    return m;
}

} // namespace

TCddMatrix ParseCddText(const std::string& text, TCddRepresentation fallback) {
    TCddRows parsed = ParseRows(text, fallback, false);
    TCddMatrix m;
    m.representation = parsed.representation;
    m.columns = parsed.columns;
    m.rows = std::move(std::get<std::vector<TIntRow>>(parsed.rows));
    m.linearity = std::move(parsed.linearity);
    m.objective = std::move(parsed.objective);
    return m;
}

TCddRows ParseCddRows(const std::string& text, TCddRepresentation fallback) {
    return ParseRows(text, fallback, true);
}

void AppendWithOpposite(std::vector<TIntRow>& out, TIntRow v, bool linearity) {
    if (linearity) {
        TIntRow neg(v.size());
        for (std::size_t k = 0; k < v.size(); ++k)
            Neg(neg[k], v[k]);
        out.push_back(std::move(v));
        out.push_back(std::move(neg));
    } else {
        out.push_back(std::move(v));
    }
}

namespace {

// Which cone a file's rows make: a cone of R^(columns-1) written the way
// cddlib writes cones, or the homogenisation of a polyhedron of R^(columns-1).
struct TConeShape {
    bool cone = false;
    int n = 0;
    std::vector<bool> isLinearity; // by row
};

template <class Rows>
TConeShape ShapeOf(const Rows& rows, int columns, const std::vector<int>& linearity, bool v) {
    TConeShape s;
    s.isLinearity.assign(rows.size(), false);
    for (int r : linearity)
        s.isLinearity[r] = true;
    // Without rows, as for cddlib, an H-representation is the whole space and
    // a V-representation the empty set (here the cone {0}). Where the rows
    // cannot be a cone of R^3 or R^4, they are read as cddlib reads them, as a
    // polyhedron: three columns whose first entries are all 0 are a polyhedron
    // of R^2 in the line at infinity's direction, not a cone of R^2.
    bool zeroFirst = !rows.empty() || columns != 3;
    for (std::size_t r = 0; r < rows.size() && zeroFirst; ++r)
        zeroFirst = rows[r][0].IsZero() || (v && !s.isLinearity[r] && IsOriginPoint(rows[r]));
    s.cone = zeroFirst && (columns == 4 || columns == 5);
    s.n = s.cone ? columns - 1 : columns;
    if (s.n != 3 && s.n != 4) {
        const std::string what = zeroFirst
                                     ? std::to_string(columns) +
                                           " columns whose first entries are all 0: a cone of R^" +
                                           std::to_string(columns - 1)
                                     : std::to_string(columns) + " columns: a polyhedron of R^" +
                                           std::to_string(columns - 1);
        throw TPolyError(what + "; Polycone reads polyhedra of R^2 and R^3 (3 or 4 columns) "
                                "and cones of R^3 and R^4 (4 or 5 columns whose first entries "
                                "are all 0)");
    }
    return s;
}

// A homogenised file's rows made its cone's vectors where they stand: each
// linearity row followed by its opposite, then x0 >= 0 for an
// H-representation. The rows move from the back, so that each is read before
// a later one lands on its place.
template <int N>
void HomogenisedInPlace(VectArrayBIN<N>& rows, const std::vector<bool>& isLinearity, bool v) {
    const std::size_t count = rows.size();
    std::size_t end =
        count + static_cast<std::size_t>(std::count(isLinearity.begin(), isLinearity.end(), true));
    rows.resize(end);
    for (std::size_t r = count; r-- > 0;) {
        if (isLinearity[r]) {
            --end;
            for (int k = 0; k < N; ++k)
                Neg(rows[end][k], rows[r][k]);
        }
        if (--end != r) rows[end] = std::move(rows[r]);
    }
    if (!v) rows.emplace_back()[0] = 1;
    // No row of a V-representation: the cone {0}.
    if (rows.empty()) rows.emplace_back();
}

// A cone's rows without their first column and its origin points, each
// linearity row followed by its opposite.
template <int C>
VectArrayBIN<C - 1> ConeWithoutFirstColumn(VectArrayBIN<C>& rows,
                                           const std::vector<bool>& isLinearity) {
    VectArrayBIN<C - 1> out;
    out.reserve(rows.size() +
                static_cast<std::size_t>(std::count(isLinearity.begin(), isLinearity.end(), true)));
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (!rows[r][0].IsZero()) continue; // the origin point of a cone
        auto& to = out.emplace_back();
        for (int k = 1; k < C; ++k)
            to[k - 1] = std::move(rows[r][k]);
        if (isLinearity[r]) {
            out.emplace_back();
            for (int k = 0; k < C - 1; ++k)
                Neg(out.back()[k], out[out.size() - 2][k]);
        }
    }
    VectArrayBIN<C>().swap(rows);
    // Only the origin point, or no row at all: the zero vector, which is the
    // cone {0} as a ray and the whole space as a 1-form.
    if (out.empty()) out.emplace_back();
    return out;
}

} // namespace

TCddCone CddCone(TCddMatrix m) {
    const bool v = m.representation == TCddRepresentation::V;
    const TConeShape s = ShapeOf(m.rows, m.columns, m.linearity, v);
    TCddCone out;
    out.representation = m.representation;
    out.convention = s.cone ? TCddConvention::Cone : TCddConvention::Homogenised;
    out.n = s.n;
    out.objective = m.objective;
    out.vectors.reserve(m.rows.size() + 1);
    for (std::size_t r = 0; r < m.rows.size(); ++r) {
        if (s.cone && !m.rows[r][0].IsZero()) continue; // the origin point of a cone
        if (s.cone) m.rows[r].erase(m.rows[r].begin());
        AppendWithOpposite(out.vectors, std::move(m.rows[r]), s.isLinearity[r]);
    }
    if (!s.cone && !v) {
        TIntRow x0(out.n);
        x0[0] = 1;
        out.vectors.push_back(std::move(x0));
    }
    // Only the origin point, or no row at all: the zero vector, which is the
    // cone {0} as a ray and the whole space as a 1-form.
    if (out.vectors.empty()) out.vectors.emplace_back(out.n);
    return out;
}

TCddEngineCone CddEngineCone(TCddRows m) {
    const bool v = m.representation == TCddRepresentation::V;
    TCddEngineCone out;
    out.representation = m.representation;
    out.objective = std::move(m.objective);
    std::visit(
        [&](auto& rows) {
            const TConeShape s = ShapeOf(rows, m.columns, m.linearity, v);
            out.convention = s.cone ? TCddConvention::Cone : TCddConvention::Homogenised;
            out.n = s.n;
            using Rows = std::decay_t<decltype(rows)>;
            // ShapeOf refuses every other column count, and ParseCddRows
            // keeps a vector per row for those only.
            if constexpr (std::is_same_v<Rows, VectArrayBIN<3>>) {
                HomogenisedInPlace<3>(rows, s.isLinearity, v);
                out.vectors.three = std::move(rows);
            } else if constexpr (std::is_same_v<Rows, VectArrayBIN<4>>) {
                if (s.cone) {
                    out.vectors.three = ConeWithoutFirstColumn<4>(rows, s.isLinearity);
                } else {
                    HomogenisedInPlace<4>(rows, s.isLinearity, v);
                    out.vectors.four = std::move(rows);
                }
            } else if constexpr (std::is_same_v<Rows, VectArrayBIN<5>>) {
                out.vectors.four = ConeWithoutFirstColumn<5>(rows, s.isLinearity);
            }
        },
        m.rows);
    return out;
}

namespace {

std::string LowerCaseTail(const std::string& path) {
    std::string tail = path.size() >= 4 ? path.substr(path.size() - 4) : "";
    for (char& c : tail)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail;
}

} // namespace

TCddRepresentation RepresentationByName(const std::string& path) {
    return LowerCaseTail(path) == ".ext" ? TCddRepresentation::V : TCddRepresentation::H;
}

bool HasCddName(const std::string& path) {
    const std::string tail = LowerCaseTail(path);
    return tail == ".ine" || tail == ".ext";
}

TCddCone ReadCddFile(const std::string& path) {
    try {
        return CddCone(ParseCddText(ReadFileBytes(path), RepresentationByName(path)));
    } catch (const TPolyError& e) {
        throw TPolyError(path + ": " + e.what());
    }
}

} // namespace pc
