#include "model/document_file.h"

#include "core/failure.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pc {

namespace {

const char* const kCouldNotRead = "Could not read the file";

TPolyError ReadFailure(const std::string& detail) {
    return TPolyError(std::string(kCouldNotRead) + " (" + detail + ")");
}

// Line i of the file, or the error a reader gets when it runs past the end:
// no version may read beyond the lines that are there.
const std::string& LineAt(const std::vector<std::string>& lines, std::size_t i) {
    if (i >= lines.size()) throw ReadFailure("it ends before line " + std::to_string(i + 1));
    return lines[i];
}

// A whole 32-bit decimal number with an optional sign, as the version and
// code lines hold; anything else is an error naming the line's role.
int ParseInt(const std::string& text, const char* what) {
    std::size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) i = 1;
    long long v = 0;
    bool ok = i < text.size();
    for (; ok && i < text.size(); ++i) {
        ok = text[i] >= '0' && text[i] <= '9';
        v = v * 10 + (text[i] - '0');
        if (v > 2147483648LL) ok = false;
    }
    if (!ok || v > 2147483647LL + (negative ? 1 : 0))
        throw ReadFailure(std::string("the ") + what + " '" + text + "' is not a number");
    return static_cast<int>(negative ? -v : v);
}

// Codes of line 2 since version "120411": iType + 4 for R^3.
void SetModeFromCode(const std::string& line, TDocument& doc) {
    const int code = ParseInt(line, "input code");
    if (code < 0 || code > 6 || code == 3)
        throw ReadFailure("unknown input code " + std::to_string(code));
    doc.iType = static_cast<InputType>(code % 4);
    doc.dim = code / 4 == 0 ? 3 : 2;
}

// Version "110120" numbered its modes differently: 3 was R^3 1-forms and
// every code from 4 on R^3 Dirichlet data.
void SetModeFromCode110120(const std::string& line, TDocument& doc) {
    const int code = ParseInt(line, "input code");
    if (code < 0) throw ReadFailure("unknown input code " + std::to_string(code));
    if (code <= 2) {
        doc.iType = static_cast<InputType>(code);
        doc.dim = 3;
    } else {
        doc.iType = code == 3 ? InputType::Hyperplanes : InputType::Dirichlet;
        doc.dim = 2;
    }
}

void ExpectMarker(const std::vector<std::string>& lines, std::size_t i, const char* marker) {
    if (LineAt(lines, i) != marker) throw TPolyError(kCouldNotRead);
}

// Dirichlet data of "120411" and "140930": one line per marked field, then the
// generating-matrix lines up to the closing marker (what follows is ignored).
// "120411" may hold a field "2" whose line is skipped.
void ReadOldDirichlet(const std::vector<std::string>& lines, TDocument& doc, bool v120411) {
    std::size_t i = 3;
    ExpectMarker(lines, i++, "0");
    doc.qForm = LineAt(lines, i++);
    ExpectMarker(lines, i++, "1");
    doc.point = LineAt(lines, i++);
    if (v120411) {
        if (LineAt(lines, i) == "2") i += 2;
        ExpectMarker(lines, i++, "3");
        doc.wordLength = LineAt(lines, i++);
        ExpectMarker(lines, i++, "4");
    } else {
        ExpectMarker(lines, i++, "2");
        doc.wordLength = LineAt(lines, i++);
        ExpectMarker(lines, i++, "3");
    }
    const char* closing = v120411 ? "5" : "4";
    std::vector<std::string> gen;
    while (LineAt(lines, i) != closing)
        gen.push_back(lines[i++]);
    doc.genMatrices = JoinEditorLines(gen);
}

// Versions up to "140930".
TOpenResult ReadUpTo140930(const std::vector<std::string>& lines, TDocument& doc) {
    const std::string& v = doc.version;
    if (v == "030904") {
        for (std::size_t i = 2; i < 8; ++i)
            LineAt(lines, i);
        return {TOpenStatus::NothingLoaded, "version 030904 stores no input"};
    }
    if (v == "101008") {
        if (lines.size() > 2) {
            doc.constraints = JoinEditorLines(lines, 2);
            doc.dim = 3;
        }
        return {TOpenStatus::Loaded, ""};
    }
    if (v != "110120" && v != "120411" && v != "140930")
        return {TOpenStatus::NothingLoaded, "unknown document version '" + v + "'"};
    if (v == "110120")
        SetModeFromCode110120(LineAt(lines, 2), doc);
    else
        SetModeFromCode(LineAt(lines, 2), doc);
    if (doc.iType == InputType::Dirichlet)
        ReadOldDirichlet(lines, doc, v != "140930");
    else
        doc.constraints = JoinEditorLines(lines, 3);
    return {TOpenStatus::Loaded, ""};
}

// Dirichlet data of "160322": sections after the markers #0 … #4, each
// section's lines joined without separator (the integer syntax ignores line
// breaks, so nothing the reader sees changes).
void ReadDirichlet160322(const std::vector<std::string>& lines, TDocument& doc) {
    const std::size_t n = lines.size();
    std::size_t i = 3;
    while (i < n && lines[i] != "#0")
        ++i;
    if (i + 1 >= n) throw TPolyError(kCouldNotRead);
    std::string* const fields[] = {&doc.qForm, &doc.point, &doc.wordLength, &doc.genMatrices};
    const char* const markers[] = {"#1", "#2", "#3", "#4"};
    for (int k = 0; k < 4; ++k) {
        std::string joined;
        std::size_t j = i + 1;
        while (j < n && lines[j] != markers[k])
            joined += lines[j++];
        if (j + 1 >= n) throw TPolyError(kCouldNotRead);
        *fields[k] = joined;
        i = j;
    }
    std::string conj;
    for (std::size_t j = i + 1; j < n; ++j)
        conj += lines[j];
    doc.conj = conj;
}

TOpenResult ReadDocumentOrThrow(const std::vector<std::string>& lines, TDocument& doc) {
    doc.conj.clear();
    doc.iType = InputType::Hyperplanes;
    doc.version = LineAt(lines, 1);
    const int version = ParseInt(doc.version, "version");
    if (version <= 140930) return ReadUpTo140930(lines, doc);
    if (doc.version != kDocumentVersion)
        return {TOpenStatus::NothingLoaded, "unknown document version '" + doc.version + "'"};
    SetModeFromCode(LineAt(lines, 2), doc);
    if (doc.iType == InputType::Dirichlet)
        ReadDirichlet160322(lines, doc);
    else
        doc.constraints = JoinEditorLines(lines, 3);
    return {TOpenStatus::Loaded, ""};
}

// A line of a Dirichlet section that reads as a marker ("#0" … "#4", say a
// generating matrix labelled "#4", or an old document's line) would end its
// section early and move the rest into the next field. Its "#" goes on a line
// of its own: the reader joins a section's lines without separator, so the
// text comes back the same.
void AppendSectionLine(std::vector<std::string>& out, const std::string& line) {
    if (line.size() == 2 && line[0] == '#' && line[1] >= '0' && line[1] <= '4') {
        out.push_back("#");
        out.push_back(line.substr(1));
    } else {
        out.push_back(line);
    }
}

// A single-text editor is written as its lines, an empty one as one blank so
// that the section between two markers is never empty.
void AppendTextLines(std::vector<std::string>& out, const std::string& text) {
    std::vector<std::string> lines = EditorLines(text);
    if (lines.empty()) lines.push_back(" ");
    for (auto& line : lines)
        AppendSectionLine(out, line);
}

} // namespace

TOpenResult ReadDocumentLines(const std::vector<std::string>& lines, TDocument& doc) {
    if (lines.empty() || lines[0] != kDocumentMagic) return {TOpenStatus::NotDocument, ""};
    try {
        return ReadDocumentOrThrow(lines, doc);
    } catch (const TPolyError& e) {
        return {TOpenStatus::Failed, e.what()};
    }
}

int DocumentInputCode(InputType iType, int dim) {
    return static_cast<int>(iType) + (dim == 2 ? 4 : 0);
}

std::vector<std::string> FillStringList(const TDocument& doc) {
    std::vector<std::string> out{kDocumentMagic, kDocumentVersion,
                                 std::to_string(DocumentInputCode(doc.iType, doc.dim))};
    if (doc.iType != InputType::Dirichlet) {
        for (auto& line : EditorLines(doc.constraints))
            out.push_back(line);
        return out;
    }
    out.push_back("#0");
    AppendTextLines(out, doc.qForm);
    out.push_back("#1");
    AppendTextLines(out, doc.point);
    out.push_back("#2");
    AppendTextLines(out, doc.wordLength);
    out.push_back("#3");
    for (auto& line : EditorLines(doc.genMatrices))
        AppendSectionLine(out, line);
    out.push_back("#4");
    AppendTextLines(out, doc.conj);
    return out;
}

std::string DocumentFileBytes(const TDocument& doc) {
    std::string bytes;
    for (auto& line : FillStringList(doc)) {
        bytes += line;
        bytes += "\r\n";
    }
    return bytes;
}

std::vector<std::string> SplitFileLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    const std::size_t n = bytes.size();
    while (start < n) {
        std::size_t end = start;
        while (end < n && bytes[end] != '\r' && bytes[end] != '\n')
            ++end;
        lines.push_back(bytes.substr(start, end - start));
        if (end < n && bytes[end] == '\r' && end + 1 < n && bytes[end + 1] == '\n') ++end;
        start = end + 1;
    }
    return lines;
}

std::vector<std::string> EditorLines(const std::string& text) {
    std::vector<std::string> lines;
    if (text.empty()) return lines;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? end : end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

std::string JoinEditorLines(const std::vector<std::string>& lines, std::size_t first) {
    std::string text;
    for (std::size_t i = first; i < lines.size(); ++i) {
        if (i > first) text += '\n';
        text += lines[i];
    }
    return text;
}

std::string ReadFileBytes(const std::string& path) {
    // Non-blocking, so that a FIFO without a writer is refused below instead
    // of keeping open() waiting for a writer forever; for the regular file
    // that is read the flag is cleared again.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) throw TPolyError(std::strerror(errno));
    struct stat st {};
    errno = 0;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int err = errno;
        const bool dir = S_ISDIR(st.st_mode);
        ::close(fd);
        if (dir) throw TPolyError(std::strerror(EISDIR));
        throw TPolyError(err ? std::strerror(err) : "Not a regular file");
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    auto fail = [fd](const std::string& text) {
        ::close(fd);
        throw TPolyError(text);
    };
    // The bound of the reading is the size the file had when it was opened:
    // a file that another program keeps appending to would otherwise be read
    // until the memory runs out.
    const std::size_t size = static_cast<std::size_t>(st.st_size);
    std::string bytes;
    try {
        bytes.resize(size);
    } catch (...) {
        ::close(fd);
        throw;
    }
    std::size_t have = 0;
    char probe = 0;
    for (;;) {
        const bool probing = have == size;
        const ssize_t got = probing ? ::read(fd, &probe, 1) : ::read(fd, &bytes[have], size - have);
        if (got < 0) {
            if (errno == EINTR) continue;
            fail(std::strerror(errno));
        }
        if (got == 0) break;
        if (probing)
            fail("the file grew while it was read (it had " + std::to_string(size) +
                 " bytes when it was opened)");
        have += static_cast<std::size_t>(got);
    }
    ::close(fd);
    bytes.resize(have); // a file cut short while it was read gives what it still had
    return bytes;
}

TOpenResult OpenDocumentFile(const std::string& path, TDocument& doc) {
    std::string bytes;
    try {
        bytes = ReadFileBytes(path);
    } catch (const TPolyError& e) {
        return {TOpenStatus::Failed, e.what()};
    }
    return ReadDocumentLines(SplitFileLines(bytes), doc);
}

} // namespace pc
