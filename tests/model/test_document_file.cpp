/*
 * Tests the document file format in both directions. FillStringList and DocumentFileBytes turn a
 * TDocument into lines and bytes; SplitFileLines and ReadDocumentLines turn bytes back into a
 * document; EditorLines and JoinEditorLines convert editor text to and from lines;
 * OpenDocumentFile reads a file from disk. Most readings start from Filled(), so each expectation
 * shows which fields a file version sets, which it clears and which it leaves alone. A round trip
 * always runs DocumentFileBytes, then SplitFileLines, then ReadDocumentLines. The result's status
 * separates Loaded, NothingLoaded, NotDocument and Failed, and a failure carries a message.
 */
#include "model/document_file.h"

#include "core/failure.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>

using namespace pc;

namespace {

using Lines = std::vector<std::string>;

// A document whose every field holds something, so that a reading shows which
// fields it changed and which it left alone.
TDocument Filled() {
    // Parametric in dimension 2 differs from what input code 0 reads back (Hyperplanes, 3), so a
    // reading that sets the mode or dimension shows up; "9" differs from every word length the
    // cases write.
    TDocument d;
    d.iType = InputType::Parametric;
    d.dim = 2;
    d.constraints = "old constraints";
    d.qForm = "old q";
    d.point = "old point";
    d.wordLength = "9";
    d.genMatrices = "old gens";
    d.conj = "old conj";
    return d;
}

// A Dirichlet document in dimension 3 whose quadratic form and generating matrices span several
// lines and whose conjugating matrix is left empty.
TDocument Dirichlet03() {
    TDocument d;
    d.iType = InputType::Dirichlet;
    d.dim = 3;
    d.qForm = "{{-1,0,0,0},\n{0,1,0,0},\n{0,0,1,0},{0,0,0,1}}";
    d.point = "{10, 1, 2, 3}";
    d.wordLength = "3";
    d.genMatrices =
        "{{1,0,0,0},{0,0,1,0},{0,1,0,0},{0,0,0,1}},\n{{1,0,0,0},{0,1,0,0},{0,0,0,1},{0,0,1,0}}";
    return d;
}

} // namespace

// A written file is the magic line "t!k", the version "160322", the input code for mode and
// dimension, then the editor lines. Here a default document writes code 0, Parametric in dimension
// 2 writes 6, dimension 2 with the default mode writes 4, and Dirichlet writes 1 in dimension 3
// and 5 in dimension 2.
TEST(DocumentWriter, CurrentVersionLines) {
    TDocument h;
    h.constraints = "{{1,0,0,0},{0,1,0,0}}";
    EXPECT_EQ(FillStringList(h), (Lines{"t!k", "160322", "0", "{{1,0,0,0},{0,1,0,0}}"}));
    // The bytes end every line, the last one included, with CR LF.
    EXPECT_EQ(DocumentFileBytes(h), "t!k\r\n160322\r\n0\r\n{{1,0,0,0},{0,1,0,0}}\r\n");

    TDocument rays3;
    rays3.iType = InputType::Parametric;
    rays3.dim = 2;
    rays3.constraints = "1 0 0\n\n0 1 0\n";
    // The blank line inside the text stays an empty file line, and the final line break adds one
    // trailing empty line, as EditorLines("a\n") gives {"a", ""}.
    EXPECT_EQ(FillStringList(rays3), (Lines{"t!k", "160322", "6", "1 0 0", "", "0 1 0", ""}));

    TDocument empty;
    empty.dim = 2;
    // Empty constraints write no editor line at all, only the three header lines.
    EXPECT_EQ(FillStringList(empty), (Lines{"t!k", "160322", "4"}));

    // Every single-text editor of the Dirichlet mode keeps its line breaks as
    // file lines; an empty one is one blank, so the file ends "#4", " ".
    TDocument dir = Dirichlet03();
    EXPECT_EQ(FillStringList(dir), (Lines{"t!k", "160322", "1", "#0", "{{-1,0,0,0},", "{0,1,0,0},",
                                          "{0,0,1,0},{0,0,0,1}}", "#1", "{10, 1, 2, 3}", "#2", "3",
                                          "#3", "{{1,0,0,0},{0,0,1,0},{0,1,0,0},{0,0,0,1}},",
                                          "{{1,0,0,0},{0,1,0,0},{0,0,0,1},{0,0,1,0}}", "#4", " "}));
    dir.dim = 2;
    // An emptied quadratic form is written as one blank under #0, while emptied generating
    // matrices write nothing, so #3 is followed directly by #4.
    dir.qForm.clear();
    dir.genMatrices.clear();
    dir.conj = "{{1,0,0},{0,1,0},{0,0,1}}";
    EXPECT_EQ(FillStringList(dir), (Lines{"t!k", "160322", "5", "#0", " ", "#1", "{10, 1, 2, 3}",
                                          "#2", "3", "#3", "#4", "{{1,0,0},{0,1,0},{0,0,1}}"}));
}

TEST(DocumentReader, RoundTripOfTheCurrentVersion) {
    for (InputType mode : {InputType::Hyperplanes, InputType::Parametric}) {
        for (int dim : {3, 2}) {
            TDocument w;
            w.iType = mode;
            w.dim = dim;
            // A final line break is part of the input (the integer reader drops a
            // number followed only by a line break), so it must survive.
            w.constraints = "{{1, 2, 3, 4},\n {5,6,7,8}}\n\n9 9 9 9\n";
            // Reading into Filled() rather than a fresh document shows that the reader overwrites
            // the mode, dimension and constraints.
            TDocument r = Filled();
            const TOpenResult res = ReadDocumentLines(SplitFileLines(DocumentFileBytes(w)), r);
            ASSERT_EQ(res.status, TOpenStatus::Loaded) << res.error;
            EXPECT_EQ(r.iType, mode);
            EXPECT_EQ(r.dim, dim);
            EXPECT_EQ(r.constraints, w.constraints);
            // The reader records the file's version line in the document.
            EXPECT_EQ(r.version, "160322");
            EXPECT_EQ(r.qForm, "old q"); // other modes' editors are not touched
            EXPECT_EQ(r.conj, "");       // except the conjugating matrix, always cleared
        }
    }
    // Dirichlet sections are joined without separator: the three lines of the
    // quadratic form come back as one.
    TDocument w = Dirichlet03();
    // The conjugating matrix is set here so that its #4 section is read back; its line break is
    // lost like those of the other Dirichlet sections.
    w.conj = "{{2,0,0,0},\n{0,1,0,0},{0,0,1,0},{0,0,0,1}}";
    TDocument r = Filled();
    ASSERT_EQ(ReadDocumentLines(SplitFileLines(DocumentFileBytes(w)), r).status,
              TOpenStatus::Loaded);
    EXPECT_EQ(r.iType, InputType::Dirichlet);
    EXPECT_EQ(r.dim, 3);
    EXPECT_EQ(r.qForm, "{{-1,0,0,0},{0,1,0,0},{0,0,1,0},{0,0,0,1}}");
    EXPECT_EQ(r.point, "{10, 1, 2, 3}");
    EXPECT_EQ(r.wordLength, "3");
    EXPECT_EQ(r.genMatrices, "{{1,0,0,0},{0,0,1,0},{0,1,0,0},{0,0,0,1}},{{1,0,0,0},{0,1,0,0},"
                             "{0,0,0,1},{0,0,1,0}}");
    EXPECT_EQ(r.conj, "{{2,0,0,0},{0,1,0,0},{0,0,1,0},{0,0,0,1}}");
    // A Dirichlet file leaves the constraints editor as it was.
    EXPECT_EQ(r.constraints, "old constraints");
}

// A line that reads as a section marker stays in its field through a save:
// an older version keeps generating-matrix lines as they are, and an editor
// may hold "#4" as a label.
TEST(DocumentReader, MarkerLinesInsideSectionsSurviveASave) {
    // Version 140930 marks sections with bare "0" to "4" instead of "#0" to "#4", and code 5 means
    // Dirichlet. The "#4" line here is text inside the generating-matrix section, and the closing
    // "4" with nothing after it gives no conjugating matrix.
    TDocument old = Filled();
    ASSERT_EQ(ReadDocumentLines({"t!k", "140930", "5", "0", "q", "1", "p", "2", "4", "3", "#4",
                                 "{{1,0,0},{0,1,0},{0,0,1}}", "4"},
                                old)
                  .status,
              TOpenStatus::Loaded);
    // In version 140930 the generating-matrix lines are joined with a line break, unlike the
    // 160322 sections read back below, which are joined without one.
    ASSERT_EQ(old.genMatrices, "#4\n{{1,0,0},{0,1,0},{0,0,1}}");
    old.qForm = "#1";
    old.conj = "#4";
    TDocument r = Filled();
    const TOpenResult res = ReadDocumentLines(SplitFileLines(DocumentFileBytes(old)), r);
    ASSERT_EQ(res.status, TOpenStatus::Loaded) << res.error;
    EXPECT_EQ(r.qForm, "#1");
    EXPECT_EQ(r.point, "p");
    EXPECT_EQ(r.wordLength, "4");
    EXPECT_EQ(r.genMatrices, "#4{{1,0,0},{0,1,0},{0,0,1}}");
    EXPECT_EQ(r.conj, "#4");
}

TEST(DocumentReader, EveryVersion) {
    struct Case {
        const char* what;
        Lines lines;
        TOpenStatus status;
        // Every case reads into Filled() and expects the conjugating matrix cleared, even those
        // that load nothing.
        TDocument expected; // compared field by field with the result of reading into Filled()
    };
    // Builds an expected document from its eight compared fields.
    auto doc = [](InputType t, int dim, std::string cons, std::string q, std::string p,
                  std::string w, std::string g, std::string c) {
        TDocument d;
        d.iType = t;
        d.dim = dim;
        d.constraints = cons;
        d.qForm = q;
        d.point = p;
        d.wordLength = w;
        d.genMatrices = g;
        d.conj = c;
        return d;
    };
    const auto H = InputType::Hyperplanes, D = InputType::Dirichlet, P = InputType::Parametric;
    // Sections by version, as the cases show: 160322 passes over lines before #0. In 140930,
    // marker 2 holds the word length, 3 the generators and 4 closes; lines after it are ignored.
    // In 120411 and 110120, marker 3 holds the word length, 4 the generators and 5 closes, and
    // 120411 may carry a skipped field 2. Version 101008 has no code line and reads every later
    // line as Hyperplanes constraints in dimension 3. Version 030904 and unknown versions load
    // nothing.
    const Case cases[] = {
        {"160322 rays in R^3",
         {"t!k", "160322", "6", "1 0 0", "0 1 0"},
         TOpenStatus::Loaded,
         doc(P, 2, "1 0 0\n0 1 0", "old q", "old point", "9", "old gens", "")},
        {"160322 with no editor lines",
         {"t!k", "160322", "0"},
         TOpenStatus::Loaded,
         doc(H, 3, "", "old q", "old point", "9", "old gens", "")},
        {"160322 Dirichlet, lines before #0 are passed over",
         {"t!k", "160322", "5", "junk", "#0", "q1", "q2", "#1", "p", "#2", "2", "#3", "g1", "g2",
          "#4", "c1", "c2"},
         TOpenStatus::Loaded,
         doc(D, 2, "old constraints", "q1q2", "p", "2", "g1g2", "c1c2")},
        {"140930 Dirichlet in R^3 (code 5), no conjugating matrix",
         {"t!k", "140930", "5", "0", "q", "1", "p", "2", "4", "3", "g1", "g2", "4", "ignored"},
         TOpenStatus::Loaded,
         doc(D, 2, "old constraints", "q", "p", "4", "g1\ng2", "")},
        {"140930 1-forms",
         {"t!k", "140930", "0", "1 2 3 4"},
         TOpenStatus::Loaded,
         doc(H, 3, "1 2 3 4", "old q", "old point", "9", "old gens", "")},
        {"120411 Dirichlet with the skipped field 2",
         {"t!k", "120411", "1", "0", "q", "1", "p", "2", "skipped", "3", "5", "4", "g", "5", "x"},
         TOpenStatus::Loaded,
         doc(D, 3, "old constraints", "q", "p", "5", "g", "")},
        {"120411 Dirichlet without field 2",
         {"t!k", "120411", "1", "0", "q", "1", "p", "3", "5", "4", "5"},
         TOpenStatus::Loaded,
         doc(D, 3, "old constraints", "q", "p", "5", "", "")},
        {"110120 code 3: 1-forms in R^3",
         {"t!k", "110120", "3", "1 2 3"},
         TOpenStatus::Loaded,
         doc(H, 2, "1 2 3", "old q", "old point", "9", "old gens", "")},
        {"110120 code 4: Dirichlet in R^3",
         {"t!k", "110120", "4", "0", "q", "1", "p", "3", "2", "4", "g", "5"},
         TOpenStatus::Loaded,
         doc(D, 2, "old constraints", "q", "p", "2", "g", "")},
        {"110120 code 2: rays in R^4",
         {"t!k", "110120", "2", "1 1 1 1"},
         TOpenStatus::Loaded,
         doc(P, 3, "1 1 1 1", "old q", "old point", "9", "old gens", "")},
        {"101008: 1-forms in R^4",
         {"t!k", "101008", "1 0 0 0", "0 1 0 0"},
         TOpenStatus::Loaded,
         doc(H, 3, "1 0 0 0\n0 1 0 0", "old q", "old point", "9", "old gens", "")},
        {"101008 without lines keeps the editor and the dimension",
         {"t!k", "101008"},
         TOpenStatus::Loaded,
         doc(H, 2, "old constraints", "old q", "old point", "9", "old gens", "")},
        {"030904 stores no input",
         {"t!k", "030904", "a", "b", "c", "d", "e", "f"},
         TOpenStatus::NothingLoaded,
         doc(H, 2, "old constraints", "old q", "old point", "9", "old gens", "")},
        {"an unknown old version",
         {"t!k", "100000", "0", "1 0 0 0"},
         TOpenStatus::NothingLoaded,
         doc(H, 2, "old constraints", "old q", "old point", "9", "old gens", "")},
        {"an unknown newer version",
         {"t!k", "170101", "0", "1 0 0 0"},
         TOpenStatus::NothingLoaded,
         doc(H, 2, "old constraints", "old q", "old point", "9", "old gens", "")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TDocument d = Filled();
        const TOpenResult r = ReadDocumentLines(c.lines, d);
        EXPECT_EQ(r.status, c.status) << r.error;
        EXPECT_EQ(d.iType, c.expected.iType);
        EXPECT_EQ(d.dim, c.expected.dim);
        EXPECT_EQ(d.constraints, c.expected.constraints);
        EXPECT_EQ(d.qForm, c.expected.qForm);
        EXPECT_EQ(d.point, c.expected.point);
        EXPECT_EQ(d.wordLength, c.expected.wordLength);
        EXPECT_EQ(d.genMatrices, c.expected.genMatrices);
        EXPECT_EQ(d.conj, c.expected.conj);
        // The version is recorded in every case, including those with NothingLoaded.
        EXPECT_EQ(d.version, c.lines[1]);
    }
}

TEST(DocumentReader, BadFiles) {
    struct Case {
        const char* what;
        Lines lines;
        TOpenStatus status;
        // A non-empty message is the fixed text below, optionally followed by a detail in
        // parentheses.
        std::string error; // empty: no message
    };
    const std::string cannot = "Could not read the file";
    const Case cases[] = {
        {"empty file", {}, TOpenStatus::NotDocument, ""},
        {"wrong magic", {"t!K", "160322", "0", "1 0 0 0"}, TOpenStatus::NotDocument, ""},
        {"magic only", {"t!k"}, TOpenStatus::Failed, cannot + " (it ends before line 2)"},
        {"no code line",
         {"t!k", "160322"},
         TOpenStatus::Failed,
         cannot + " (it ends before line 3)"},
        {"non-numeric version",
         {"t!k", "16O322", "0"},
         TOpenStatus::Failed,
         cannot + " (the version '16O322' is not a number)"},
        {"version beyond 32 bits",
         {"t!k", "99999999999", "0"},
         TOpenStatus::Failed,
         cannot + " (the version '99999999999' is not a number)"},
        {"non-numeric code",
         {"t!k", "160322", "zero"},
         TOpenStatus::Failed,
         cannot + " (the input code 'zero' is not a number)"},
        {"code 3 names no mode",
         {"t!k", "160322", "3"},
         TOpenStatus::Failed,
         cannot + " (unknown input code 3)"},
        {"code 7", {"t!k", "140930", "7"}, TOpenStatus::Failed, cannot + " (unknown input code 7)"},
        {"negative code",
         {"t!k", "110120", "-1"},
         TOpenStatus::Failed,
         cannot + " (unknown input code -1)"},
        {"no #0", {"t!k", "160322", "1", "q", "#1"}, TOpenStatus::Failed, cannot},
        {"#0 on the last line", {"t!k", "160322", "1", "#0"}, TOpenStatus::Failed, cannot},
        {"#2 missing",
         {"t!k", "160322", "1", "#0", "q", "#1", "p", "#3", "g", "#4", " "},
         TOpenStatus::Failed,
         cannot},
        {"#4 on the last line",
         {"t!k", "160322", "1", "#0", "q", "#1", "p", "#2", "2", "#3", "#4"},
         TOpenStatus::Failed,
         cannot},
        {"old version, wrong marker",
         {"t!k", "140930", "1", "0", "q", "2", "p"},
         TOpenStatus::Failed,
         cannot},
        {"old version ends before its closing marker",
         {"t!k", "140930", "1", "0", "q", "1", "p", "2", "3", "3", "g"},
         TOpenStatus::Failed,
         cannot + " (it ends before line 12)"},
        {"030904 with fewer than six lines",
         {"t!k", "030904", "a"},
         TOpenStatus::Failed,
         cannot + " (it ends before line 4)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TDocument d = Filled();
        const TOpenResult r = ReadDocumentLines(c.lines, d);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.error, c.error);
        // Only a rejected file leaves the document untouched; a failure after the header has
        // already changed fields, as the next test shows.
        if (c.status == TOpenStatus::NotDocument) {
            EXPECT_EQ(d.iType, InputType::Parametric); // a rejected file changes nothing
            EXPECT_EQ(d.conj, "old conj");
        }
    }
}

// The typo in "#3 (typo)" makes the file fail after #0, #1 and #2 were read: the form and point
// hold their new text, the mode is already Dirichlet and the conjugating matrix is cleared, while
// the word length under #2 still holds "9" and the generators keep their old text.
TEST(DocumentReader, FieldsReadBeforeAnErrorKeepTheirText) {
    TDocument d = Filled();
    const TOpenResult r = ReadDocumentLines(
        {"t!k", "160322", "1", "#0", "q", "#1", "p", "#2", "w", "#3 (typo)", "g"}, d);
    EXPECT_EQ(r.status, TOpenStatus::Failed);
    EXPECT_EQ(d.iType, InputType::Dirichlet);
    EXPECT_EQ(d.qForm, "q");
    EXPECT_EQ(d.point, "p");
    EXPECT_EQ(d.wordLength, "9");
    EXPECT_EQ(d.genMatrices, "old gens");
    EXPECT_EQ(d.conj, "");
}

TEST(DocumentFileText, LinesAndBytes) {
    // CR LF, LF and a lone CR each end a line; a final terminator adds no empty line, and an empty
    // text gives no lines.
    EXPECT_EQ(SplitFileLines(""), Lines{});
    EXPECT_EQ(SplitFileLines("a\r\nb\nc\rd"), (Lines{"a", "b", "c", "d"}));
    EXPECT_EQ(SplitFileLines("a\r\n"), Lines{"a"});
    EXPECT_EQ(SplitFileLines("a\r\n\r\n"), (Lines{"a", ""}));
    EXPECT_EQ(SplitFileLines("\n\n"), (Lines{"", ""}));

    EXPECT_EQ(EditorLines(""), Lines{});
    // Unlike SplitFileLines, EditorLines keeps the empty line after a final line break, so that
    // JoinEditorLines restores the exact text.
    EXPECT_EQ(EditorLines("a\n"), (Lines{"a", ""}));
    for (const std::string text : {"", "a", "a\n", "\n", "a\n\nb", "x\r\ny"}) {
        std::string expect = text;
        // A CR LF inside editor text comes back as a plain LF.
        if (text == "x\r\ny") expect = "x\ny";
        EXPECT_EQ(JoinEditorLines(EditorLines(text)), expect);
    }

    // Latin-1 bytes pass through unchanged, in and out.
    TDocument w;
    // The high bytes check that the text is neither transcoded nor dropped on the way through the
    // file.
    w.constraints = "1 0 0 0 \xe9t\xe9\n\xff";
    TDocument r;
    ASSERT_EQ(ReadDocumentLines(SplitFileLines(DocumentFileBytes(w)), r).status,
              TOpenStatus::Loaded);
    EXPECT_EQ(r.constraints, w.constraints);
}

TEST(DocumentFileText, FilesThatCannotBeRead) {
    const std::filesystem::path dir =
        std::filesystem::path(POLYCONE_BINARY_DIR) / "tests" / "document_file_tmp";
    std::filesystem::create_directories(dir);
    TDocument d = Filled();
    TOpenResult r = OpenDocumentFile((dir / "missing.t!k").string(), d);
    EXPECT_EQ(r.status, TOpenStatus::Failed);
    // The messages for a missing path and for a directory are the system's own error texts.
    EXPECT_EQ(r.error, "No such file or directory");
    r = OpenDocumentFile(dir.string(), d);
    EXPECT_EQ(r.status, TOpenStatus::Failed);
    EXPECT_EQ(r.error, "Is a directory");
    // A FIFO without a writer is refused at once, not waited on.
    const std::string fifo = (dir / "fifo.t!k").string();
    // A FIFO left by an earlier run would make mkfifo fail, so it is removed first.
    std::filesystem::remove(fifo);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    r = OpenDocumentFile(fifo, d);
    EXPECT_EQ(r.status, TOpenStatus::Failed);
    EXPECT_EQ(r.error, "Not a regular file");
    // A file with more bytes than it had when it was opened: /proc's files
    // say they are empty.
    r = OpenDocumentFile("/proc/self/status", d);
    EXPECT_EQ(r.status, TOpenStatus::Failed);
    EXPECT_EQ(r.error, "the file grew while it was read (it had 0 bytes when it was opened)");
    // A failed open leaves the document's fields as they were.
    EXPECT_EQ(d.constraints, "old constraints");

    const std::string file = (dir / "written.t!k").string();
    TDocument w;
    w.constraints = "{{1,0,0,0}}";
    // The temporary stream is flushed and closed at the end of this statement, before
    // OpenDocumentFile opens the same path.
    std::ofstream(file, std::ios::binary) << DocumentFileBytes(w);
    ASSERT_EQ(OpenDocumentFile(file, d).status, TOpenStatus::Loaded);
    EXPECT_EQ(d.constraints, "{{1,0,0,0}}");
}

// Every prefix of every example document reads without a crash and without
// an exception: the window and the command line only ever see a status.
TEST(DocumentReader, EveryPrefixOfTheExamples) {
    for (const auto& entry : std::filesystem::directory_iterator(
             std::filesystem::path(POLYCONE_SOURCE_DIR) / "examples")) {
        // Only files with the document extension in the examples directory are read.
        if (entry.path().extension() != ".t!k") continue;
        const std::string bytes = ReadFileBytes(entry.path().string());
        TDocument whole;
        ASSERT_EQ(ReadDocumentLines(SplitFileLines(bytes), whole).status, TOpenStatus::Loaded)
            << entry.path();
        // The prefixes run from the empty one up to all but the last byte, so the cost grows with
        // the square of the file size.
        for (std::size_t n = 0; n < bytes.size(); ++n) {
            TDocument d;
            const TOpenResult r = ReadDocumentLines(SplitFileLines(bytes.substr(0, n)), d);
            // Any status other than Failed passes; a Failed status must carry a message.
            EXPECT_TRUE(r.status != TOpenStatus::Failed || !r.error.empty());
        }
    }
}
