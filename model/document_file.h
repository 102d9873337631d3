#pragma once
// Document files (".t!k"): the input of the main window, never its results.
// A document holds the input mode, the dimension and the editor texts of that
// mode. The reader accepts every version ever written ("160322" and the five
// before it); the writer produces "160322". Texts are 8-bit (Latin-1) bytes;
// the window converts its editors' text before and after.
//
// The window owns the dialogs, the status bar and the atomic write; it hands
// its editors to ReadDocumentLines / FillStringList through TDocument, so the
// format lives here once, for the window and polycone-cli alike.

#include "core/types.h"

#include <string>
#include <vector>

namespace pc {

// The magic on line 0 and the version the writer produces.
inline constexpr const char* kDocumentMagic = "t!k";
inline constexpr const char* kDocumentVersion = "160322";

// The editors of the main window as plain text, lines separated by '\n' (the
// way a plain-text editor hands them out). Reading a document changes only the
// fields its version and mode store; the others keep what they held.
struct TDocument {
    InputType iType = InputType::Hyperplanes;
    int dim = 3;             // 3: cones of R^4, 2: cones of R^3
    std::string constraints; // ConstraintsEditor1 (Hyperplanes and Rays modes)
    std::string qForm;       // QFormEdit
    std::string point;       // PointQEdit
    std::string wordLength;  // wrdLenEdit
    std::string genMatrices; // GenMatrixEditor
    std::string conj;        // ConjEdit
    std::string version;     // line 1 of the last document read
};

enum class TOpenStatus {
    NotDocument,   // line 0 is not the magic: the document is untouched and nothing is said
    Loaded,        // the input was read
    NothingLoaded, // a version that stores no input, or one this program does not know
    Failed,        // error holds the message; the fields read before it keep their new text
};

struct TOpenResult {
    TOpenStatus status = TOpenStatus::NotDocument;
    std::string error; // Failed: the message for the user; NothingLoaded: why, for the command line
};

// Reads the lines of a document file into doc, as the window's Open command
// does: the mode becomes Hyperplanes and the conjugating matrix is cleared
// before the version's own fields are read. Never throws for bad content.
TOpenResult ReadDocumentLines(const std::vector<std::string>& lines, TDocument& doc);

// The lines of the current version for doc (FillStringList): magic, version,
// input code, then the input of doc's mode.
std::vector<std::string> FillStringList(const TDocument& doc);

// The bytes of a document file: every line of FillStringList ended by CR LF.
std::string DocumentFileBytes(const TDocument& doc);

// The input code of line 2: iType, plus 4 for R^3.
int DocumentInputCode(InputType iType, int dim);

// ---- text helpers shared with the window and the cdd reader --------------------------

// Lines of a file's bytes as an 8-bit string list reads them: a line ends at
// CR LF, LF or CR, and a break at the very end adds no empty line.
std::vector<std::string> SplitFileLines(const std::string& bytes);

// Lines of an editor's text: one per '\n' (a final empty line kept), none for
// an empty text; the inverse of JoinEditorLines.
std::vector<std::string> EditorLines(const std::string& text);
std::string JoinEditorLines(const std::vector<std::string>& lines, std::size_t first = 0);

// The whole content of a regular file, up to the size it had when it was
// opened. Throws TPolyError with the system's own text ("No such file or
// directory", "Is a directory", …), "Not a regular file" for a FIFO or a
// device (without waiting for a FIFO's writer), and "the file grew while it
// was read (it had N bytes when it was opened)" when more follows.
std::string ReadFileBytes(const std::string& path);

// Opens the document at path into doc (ReadFileBytes, then ReadDocumentLines);
// a file that cannot be read gives Failed with the system's text.
TOpenResult OpenDocumentFile(const std::string& path, TDocument& doc);

} // namespace pc
