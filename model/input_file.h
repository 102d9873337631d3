#pragma once
// What polycone-cli reads: a Polycone document or a cdd file, from a named
// file or from standard input, told apart by their content.

#include <functional>
#include <string>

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

// Every byte from the descriptor up to the end of the stream, for standard
// input, which may be a pipe or a terminal that has no size to read up to.
// `check` runs between reads and after a read a signal interrupted, and may
// throw to end the reading; std::bad_alloc when the bytes do not fit in
// memory, TPolyError with the system's text when a read fails.
std::string ReadStreamBytes(int fd, const std::function<void()>& check);

} // namespace pc
