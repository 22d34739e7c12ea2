// The programs' command line as a user meets it: what a start without a window can do (print a
// document, run a document's macro), the usage text for everything else, and the checks on the
// document named before any start-up work (a missing file, a folder, a named pipe or another
// program's file is refused at once with its reason).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qvcore {

// What a file is, from its first bytes (and, for packages and compound files, the names of
// their parts and streams), whatever its name says.
enum class FileKind {
    Unknown,
    Empty,
    WordPackage,         // a zip package holding word/document.xml (.docx)
    WorkbookPackage,     // xl/workbook.xml (.xlsx, .xlsm)
    PresentationPackage, // ppt/presentation.xml (.pptx and its siblings)
    OtherPackage,        // a zip package with content types but none of those
    Zip,                 // a zip archive that is no package
    WordBinary,          // a compound file with a WordDocument stream (.doc)
    WorkbookBinary,      // Workbook or Book (.xls)
    PresentationBinary,  // PowerPoint Document (.ppt)
    SuiteDocument,       // the word processor's own compound file (.qzw)
    CompoundFile,        // another compound file, or one whose directory does not read
    EncryptedPackage,    // a compound file holding an encrypted package (protected by a password)
    OpenText,            // an OpenDocument zip package by its mimetype (.odt)
    OpenSpreadsheet,     // (.ods)
    OpenPresentation,    // (.odp)
    Rtf,
    Html,
    Pdf,
    Text,
};

// The kind of the file at a Linux path (read without blocking: a named pipe is Unknown).
FileKind KindOfFile(const std::string& linuxPath);
// "a word-processing document (a .docx package)", "a workbook (an .xls file)", ...
std::u16string DescribeKind(FileKind kind);

// A program's own part of the command line: its name and what it opens.
struct ProgramCommandLine {
    const char16_t* program;  // "qvwrite"
    const char16_t* opens;    // the formats, as the usage text says them
    const char16_t* noun;     // what its file is: "document", "workbook", "presentation"
    std::vector<std::u16string> extensions; // with their dot, lower case
    std::vector<FileKind> kinds;            // the kinds it reads
    bool macros;              // whether FILE#MACRO runs a document's macro
    bool byContent;           // whether a file whose name has no extension opens by its bytes
};

// The usage text (ends with a newline).
std::u16string UsageText(const ProgramCommandLine& program);

// Whether windows can be seen: without a display the programs run headless, and a start that
// has nothing to do without a window ends at once. The one place that decides it.
bool CanShowWindows();

// Decides a start before the program starts up: -1 when it goes on (a print, a macro run, a
// registration, an automation or DDE start), else the status it ends with, said on standard
// error (standard output for --help): 0 for --help, 2 for a command line it cannot follow, 1
// for a document that cannot be opened.
int CheckCommandLine(const ProgramCommandLine& program, const std::vector<std::u16string>& args);
// The same for main()'s arguments (the program's name first), names taken by their bytes.
int CheckCommandLine(const ProgramCommandLine& program, int argc, char** argv);

// Whether a start that got past CheckCommandLine ends once its command ran (a print, or a
// document opened to run its macro, without a display).
bool EndsAfterCommand(const std::vector<std::u16string>& args);

// "report.qzw#Summary" as the programs split it into the file and the macro after its last "#":
// when the "#" follows a document's extension (any three letters, or one of the suite's
// documents' own, such as ".docx" or ".xlsm"), or the name has no extension at all ("#Start"
// names a global macro). A name that is an existing file stays a file; false leaves both empty.
bool SplitDocumentMacro(std::u16string_view name, std::u16string& file, std::u16string& macro);

// A name from the command line as messages show it: invalid bytes of a name as \xNN.
std::string ShownName(std::u16string_view name);

} // namespace qvcore
