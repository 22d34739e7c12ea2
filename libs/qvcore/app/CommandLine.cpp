// The programs' command line before start-up: usage, switches, one document, and the checks on
// the document's file that need no window and no import.
#include "libs/qvcore/app/CommandLine.h"

#include "platform/mfc/CommandLineInfo.h"
#include "platform/user/Display.h"
#include "platform/win/File.h"
#include "platform/win/FileProbe.h"
#include "platform/win/Path.h"
#include "platform/win/Utf.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <vector>

namespace qvcore {

namespace {

// ---- reading a file's first bytes ----

using ReadOnlyFile = qvwin::ProbeFile;

uint32_t Le16(const std::string& b, size_t at)
{
    return at + 2 <= b.size() ? uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 : 0;
}
uint32_t Le32(const std::string& b, size_t at)
{
    return at + 4 <= b.size() ? Le16(b, at) | Le16(b, at + 2) << 16 : 0;
}

// The part names of a zip archive's central directory; false when it has none that reads.
bool ZipNames(const ReadOnlyFile& file, int64_t size, std::set<std::string>& names)
{
    const size_t tail = size_t(std::min<int64_t>(size, 22 + 65535));
    const std::string end = file.Read(size - int64_t(tail), tail);
    const size_t eocd = end.rfind(std::string("PK\x05\x06", 4));
    if (eocd == std::string::npos || eocd + 22 > end.size())
        return false;
    const uint32_t dirSize = Le32(end, eocd + 12), dirOffset = Le32(end, eocd + 16);
    if (dirSize > (16u << 20) || int64_t(dirOffset) + int64_t(dirSize) > size)
        return false;
    const std::string dir = file.Read(int64_t(dirOffset), dirSize);
    for (size_t at = 0; at + 46 <= dir.size() && dir.compare(at, 4, "PK\x01\x02", 4) == 0;) {
        const size_t nameLength = Le16(dir, at + 28), extra = Le16(dir, at + 30), comment = Le16(dir, at + 32);
        if (at + 46 + nameLength > dir.size())
            break;
        names.insert(dir.substr(at + 46, nameLength));
        at += 46 + nameLength + extra + comment;
    }
    return !names.empty();
}

// What a compound file holds, from its directory's stream names and its root's class.
FileKind CompoundKind(const ReadOnlyFile& file, const std::string& header)
{
    const uint32_t shift = Le16(header, 30);
    if (shift != 9 && shift != 12)
        return FileKind::CompoundFile;
    const size_t sector = size_t(1) << shift;
    auto fatEntry = [&](uint32_t n) -> uint32_t {
        const uint32_t perSector = uint32_t(sector / 4), k = n / perSector;
        if (k >= 109)
            return 0xFFFFFFFE; // past the header's list: the directory is read no further
        const uint32_t fatSector = Le32(header, 76 + 4 * k);
        return Le32(file.Read(int64_t(fatSector + 1) * int64_t(sector) + int64_t(4 * (n % perSector)), 4), 0);
    };
    // The streams that name a kind of document; an embedded object is a storage of its own whose
    // streams (a presentation's inside a workbook, say) say nothing of the file that holds it.
    struct Streams {
        bool word = false, book = false, slides = false, encryptionInfo = false, encrypted = false;
        void Take(const std::u16string& name)
        {
            word = word || name == u"WordDocument";
            book = book || name == u"Workbook" || name == u"Book";
            slides = slides || name == u"PowerPoint Document";
            encryptionInfo = encryptionInfo || name == u"EncryptionInfo";
            encrypted = encrypted || name == u"EncryptedPackage";
        }
        bool Any() const { return word || book || slides || encryptionInfo || encrypted; }
    };
    struct Entry {
        std::u16string name;
        int type = 0;
        uint32_t left = 0, right = 0, child = 0;
    };
    std::vector<Entry> directory;
    Streams anywhere, atRoot;
    bool suite = false;
    std::set<uint32_t> seen;
    for (uint32_t n = Le32(header, 48); n < 0xFFFFFFFA && seen.size() < 256 && seen.insert(n).second; n = fatEntry(n)) {
        const std::string entries = file.Read(int64_t(n + 1) * int64_t(sector), sector);
        if (entries.size() < sector)
            break;
        for (size_t e = 0; e + 128 <= entries.size(); e += 128) {
            const size_t length = std::min<size_t>(Le16(entries, e + 64), 64);
            Entry entry;
            for (size_t i = 0; i + 2 < length; i += 2)
                entry.name += char16_t(Le16(entries, e + i));
            entry.type = uint8_t(entries[e + 66]);
            entry.left = Le32(entries, e + 68), entry.right = Le32(entries, e + 72), entry.child = Le32(entries, e + 76);
            if (entry.type == 2) {
                anywhere.Take(entry.name);
            } else if (entry.type == 5) {
                // {379CA680-093A-11CF-85AA-00608CF6711A}, the word processor's documents.
                static const char ours[16] = {'\x80', '\xA6', '\x9C', '\x37', '\x3A', '\x09', '\xCF', '\x11',
                                              '\x85', '\xAA', '\x00', '\x60', '\x8C', '\xF6', '\x71', '\x1A'};
                suite = entries.compare(e + 80, 16, ours, 16) == 0;
            }
            directory.push_back(std::move(entry));
        }
    }
    // The root storage's own streams are the tree of siblings under its child; a directory whose
    // tree reaches none of those names is judged by the names it holds anywhere.
    if (!directory.empty()) {
        std::vector<uint32_t> pending{directory[0].child};
        std::set<uint32_t> visited{0};
        while (!pending.empty()) {
            const uint32_t n = pending.back();
            pending.pop_back();
            if (n >= directory.size() || !visited.insert(n).second)
                continue;
            if (directory[n].type == 2)
                atRoot.Take(directory[n].name);
            pending.push_back(directory[n].left);
            pending.push_back(directory[n].right);
        }
    }
    const Streams& streams = atRoot.Any() ? atRoot : anywhere;
    if (suite)
        return FileKind::SuiteDocument;
    if (streams.encryptionInfo && streams.encrypted)
        return FileKind::EncryptedPackage;
    if (streams.slides)
        return FileKind::PresentationBinary;
    if (streams.book)
        return FileKind::WorkbookBinary;
    if (streams.word)
        return FileKind::WordBinary;
    return FileKind::CompoundFile;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
}

// ---- the command line ----

bool IsFlag(std::u16string_view arg)
{
    return qvmfc::IsSwitchArgument(arg);
}

std::u16string Lower(std::u16string_view text)
{
    std::u16string out(text);
    for (char16_t& c : out)
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c - u'A' + u'a');
    return out;
}

bool IsOneOf(const std::u16string& flag, std::initializer_list<const char16_t*> names)
{
    return std::any_of(names.begin(), names.end(), [&](const char16_t* n) { return flag == Lower(n); });
}

// Starts that other programs make (registration, automation, embedding, DDE, restart): they go
// on as they always did.
bool IsServiceFlag(const std::u16string& flag)
{
    return IsOneOf(flag, {u"Register", u"Regserver", u"RegisterPerUser", u"RegserverPerUser", u"Unregister",
                          u"Unregserver", u"UnregisterPerUser", u"UnregserverPerUser", u"dde", u"Embedding",
                          u"Automation", u"RegisterOnly"}) ||
           flag.rfind(u"restart:", 0) == 0;
}

bool IsHelpFlag(const std::u16string& flag) { return IsOneOf(flag, {u"-help", u"help", u"h", u"?"}); }

bool SplitMacro(std::u16string_view name, std::u16string& file)
{
    std::u16string macro;
    return SplitDocumentMacro(name, file, macro);
}

std::u16string ExtensionOf(std::u16string_view name)
{
    const size_t slash = name.find_last_of(u"/\\");
    const size_t dot = name.rfind(u'.');
    if (dot == std::u16string_view::npos || (slash != std::u16string_view::npos && dot < slash))
        return {};
    return Lower(name.substr(dot));
}

void Say(const std::string& text, FILE* stream = stderr)
{
    std::fputs(text.c_str(), stream);
    std::fflush(stream);
}

std::string Quoted(std::u16string_view name) { return "\"" + ShownName(name) + "\""; }

const char16_t* ProgramFor(FileKind kind)
{
    switch (kind) {
    case FileKind::WordPackage:
    case FileKind::SuiteDocument:
    case FileKind::Rtf:
    case FileKind::Html:
        return u"qvwrite";
    case FileKind::WorkbookPackage:
    case FileKind::WorkbookBinary:
        return u"qvcalc";
    case FileKind::PresentationPackage:
    case FileKind::PresentationBinary:
        return u"qvshow";
    default:
        return nullptr;
    }
}

// The program of the suite that opens files of the extension.
const char16_t* ProgramForExtension(const std::u16string& ext)
{
    static const std::pair<const char16_t*, const char16_t*> owners[] = {
        {u".docx", u"qvwrite"}, {u".docm", u"qvwrite"}, {u".rtf", u"qvwrite"},  {u".qzw", u"qvwrite"},
        {u".htm", u"qvwrite"},  {u".html", u"qvwrite"}, {u".xlsx", u"qvcalc"},  {u".xlsm", u"qvcalc"},
        {u".xls", u"qvcalc"},   {u".qzs", u"qvcalc"},   {u".qxt", u"qvcalc"},   {u".csv", u"qvcalc"},
        {u".ppt", u"qvshow"},   {u".pptx", u"qvshow"},  {u".pptm", u"qvshow"},  {u".pps", u"qvshow"},
        {u".ppsx", u"qvshow"},  {u".pot", u"qvshow"},   {u".potx", u"qvshow"},
    };
    for (const auto& [e, owner] : owners)
        if (ext == e)
            return owner;
    return nullptr;
}

// What the name's extension promises: a zip package, a compound file or neither.
enum class Container { None, Package, Compound };
Container ContainerOf(const std::u16string& ext)
{
    static const char16_t* const packages[] = {u".docx", u".docm", u".dotx", u".dotm", u".xlsx", u".xlsm",
                                               u".xltx", u".xltm", u".pptx", u".pptm", u".ppsx", u".ppsm",
                                               u".potx", u".potm"};
    static const char16_t* const compounds[] = {u".doc", u".xls", u".ppt", u".pps", u".pot", u".qzw", u".qzp"};
    for (const char16_t* p : packages)
        if (ext == p)
            return Container::Package;
    for (const char16_t* c : compounds)
        if (ext == c)
            return Container::Compound;
    return Container::None;
}

bool IsPackageKind(FileKind k)
{
    return k == FileKind::WordPackage || k == FileKind::WorkbookPackage || k == FileKind::PresentationPackage ||
           k == FileKind::OtherPackage || k == FileKind::Zip;
}
bool IsCompoundKind(FileKind k)
{
    return k == FileKind::WordBinary || k == FileKind::WorkbookBinary || k == FileKind::PresentationBinary ||
           k == FileKind::SuiteDocument || k == FileKind::CompoundFile;
}

// The extension a file of the kind is named with.
const char16_t* ExtensionFor(FileKind k)
{
    switch (k) {
    case FileKind::WordPackage: return u".docx";
    case FileKind::WorkbookPackage: return u".xlsx";
    case FileKind::PresentationPackage: return u".pptx";
    case FileKind::WordBinary: return u".doc";
    case FileKind::WorkbookBinary: return u".xls";
    case FileKind::PresentationBinary: return u".ppt";
    case FileKind::SuiteDocument: return u".qzw";
    case FileKind::Rtf: return u".rtf";
    case FileKind::Html: return u".html";
    case FileKind::Pdf: return u".pdf";
    case FileKind::Text: return u".txt";
    case FileKind::OpenText: return u".odt";
    case FileKind::OpenSpreadsheet: return u".ods";
    case FileKind::OpenPresentation: return u".odp";
    default: return nullptr;
    }
}

// The kind a file named with the extension is (Unknown where the name does not say, as for text).
FileKind KindOfExtension(const std::u16string& ext)
{
    static const std::pair<const char16_t*, FileKind> kinds[] = {
        {u".rtf", FileKind::Rtf},           {u".docx", FileKind::WordPackage},      {u".docm", FileKind::WordPackage},
        {u".xlsx", FileKind::WorkbookPackage}, {u".xlsm", FileKind::WorkbookPackage}, {u".pptx", FileKind::PresentationPackage},
        {u".pptm", FileKind::PresentationPackage}, {u".ppsx", FileKind::PresentationPackage},
        {u".potx", FileKind::PresentationPackage}, {u".xls", FileKind::WorkbookBinary},
        {u".ppt", FileKind::PresentationBinary}, {u".pps", FileKind::PresentationBinary},
        {u".pot", FileKind::PresentationBinary},
    };
    for (const auto& [e, kind] : kinds)
        if (ext == e)
            return kind;
    return FileKind::Unknown;
}

// The format to save a file of a kind no program of the suite reads in; null for the others.
const char* SaveAsFor(FileKind k)
{
    switch (k) {
    case FileKind::WordBinary:
    case FileKind::OpenText: return ".docx";
    case FileKind::OpenSpreadsheet: return ".xlsx";
    case FileKind::OpenPresentation: return ".pptx";
    default: return nullptr;
    }
}

// Why the document's file cannot be opened, before the program tries; empty when it can be
// tried (whatever the program then finds in it).
std::string WhyNotOpenable(const ProgramCommandLine& program, const std::u16string& name)
{
    const std::string path = qvwin::ToLinuxPath(name);
    const qvwin::Node node = qvwin::ProbeNode(path);
    const std::string noun = qvwin::ToUtf8(program.noun);
    switch (node.kind) {
    case qvwin::NodeKind::Missing:
        return "there is no such file or folder";
    case qvwin::NodeKind::Unreachable:
        if (node.error == ENOTDIR)
            return "there is no such file or folder (a part of its path is not a folder)";
        if (node.error == EACCES)
            return "it cannot be reached (permission denied)";
        return std::string("it cannot be reached (") + std::strerror(node.error) + ")";
    case qvwin::NodeKind::Folder:
        return "it is a folder, not a " + noun;
    case qvwin::NodeKind::Pipe:
        return "it is a named pipe (FIFO), not a file: only files are opened";
    case qvwin::NodeKind::Socket:
        return "it is a socket, not a file: only files are opened";
    case qvwin::NodeKind::Device:
        return "it is a device, not a file: only files are opened";
    case qvwin::NodeKind::Special:
        return "it is a special file, not a file: only files are opened";
    case qvwin::NodeKind::File:
        break;
    }
    {
        const ReadOnlyFile file(path);
        if (!file.IsOpen())
            return std::string("it cannot be read (") + std::strerror(file.Error() ? file.Error() : EIO) + ")";
    }
    const FileKind kind = KindOfFile(path);
    if (kind == FileKind::Empty && ContainerOf(ExtensionOf(name)) == Container::Package)
        return "the file is empty (0 bytes) and holds no " + noun;
    const std::string what = qvwin::ToUtf8(DescribeKind(kind));
    const std::u16string ext = ExtensionOf(name);
    const bool reads = std::find(program.kinds.begin(), program.kinds.end(), kind) != program.kinds.end();
    if (kind == FileKind::EncryptedPackage)
        return "it is " + what + ", which " + qvwin::ToUtf8(program.program) +
               " does not open: remove the password in the program that set it, then open the file again";
    // Formats no program of the suite reads: what they are, and the format to save them in.
    if (const char* saveAs = SaveAsFor(kind); saveAs && !reads)
        return "it is " + what +
               (ext.empty() || ext == ExtensionFor(kind) ? "" : " although its name ends in " + qvwin::ToUtf8(ext)) +
               ", a format " + qvwin::ToUtf8(program.program) + " does not read: save it as " + saveAs +
               " in the program that made it, then open that";
    // Named for another format the program reads: what it is, from its first bytes.
    if (const FileKind named = KindOfExtension(ext); reads && named != FileKind::Unknown && named != kind &&
                                                     (IsPackageKind(kind) || IsCompoundKind(kind) || kind == FileKind::Rtf) &&
                                                     ExtensionFor(kind))
        return "it is " + what + " although its name ends in " + qvwin::ToUtf8(ext) + ": rename it to end in " +
               qvwin::ToUtf8(ExtensionFor(kind));
    const char16_t* other = ProgramFor(kind);
    if (!reads && other && std::u16string_view(other) != program.program)
        return "it is " + what + ": open it with " + qvwin::ToUtf8(other);
    // A file whose bytes say nothing (damaged, say) named as another program's.
    if (!reads && (kind == FileKind::Unknown || kind == FileKind::CompoundFile)) {
        if (const char16_t* owner = ProgramForExtension(ext); owner && std::u16string_view(owner) != program.program)
            return "its name ends in " + qvwin::ToUtf8(ext) + ", which " + qvwin::ToUtf8(owner) + " opens, not " + qvwin::ToUtf8(program.program) +
                   ": open it with " + qvwin::ToUtf8(owner);
    }
    const bool known = std::find(program.extensions.begin(), program.extensions.end(), ext) != program.extensions.end();
    if (!known && reads && (!program.byContent || !ext.empty()) && ExtensionFor(kind))
        return "it is " + what + ", but " + (ext.empty() ? std::string("its name has no extension")
                                                         : "its name ends in " + qvwin::ToUtf8(ext)) +
               ": rename it to end in " + qvwin::ToUtf8(ExtensionFor(kind));
    const Container promised = ContainerOf(ext);
    const bool contradicts = (promised == Container::Package && !IsPackageKind(kind) && kind != FileKind::Unknown &&
                              kind != FileKind::Empty) ||
                             (promised == Container::Compound && !IsCompoundKind(kind) && kind != FileKind::Unknown &&
                              kind != FileKind::Empty);
    if (contradicts || (!known && !reads && kind != FileKind::Unknown && kind != FileKind::CompoundFile &&
                        kind != FileKind::Empty)) {
        std::string why = "it is " + what + ", not a " + noun + " " + qvwin::ToUtf8(program.program) + " opens";
        if (contradicts || known)
            why = "it is " + what + " although its name ends in " + qvwin::ToUtf8(ext);
        if (reads && ExtensionFor(kind))
            why += ": rename it to end in " + qvwin::ToUtf8(ExtensionFor(kind));
        return why;
    }
    return {};
}

} // namespace

FileKind KindOfFile(const std::string& linuxPath)
{
    const ReadOnlyFile file(linuxPath);
    if (!file.IsOpen())
        return FileKind::Unknown;
    if (file.Size() == 0)
        return FileKind::Empty;
    const std::string head = file.Read(0, 4096);
    if (head.compare(0, 4, "PK\x03\x04", 4) == 0 || head.compare(0, 4, "PK\x05\x06", 4) == 0) {
        // OpenDocument packages open with their stored "mimetype" entry.
        constexpr std::string_view kOpenDocument = "mimetypeapplication/vnd.oasis.opendocument.";
        if (head.size() > 30 + kOpenDocument.size() && head.compare(30, kOpenDocument.size(), kOpenDocument) == 0) {
            const std::string_view kind = std::string_view(head).substr(30 + kOpenDocument.size());
            if (kind.substr(0, 4) == "text")
                return FileKind::OpenText;
            if (kind.substr(0, 11) == "spreadsheet")
                return FileKind::OpenSpreadsheet;
            if (kind.substr(0, 12) == "presentation")
                return FileKind::OpenPresentation;
        }
        std::set<std::string> names;
        if (!ZipNames(file, file.Size(), names))
            return FileKind::Unknown; // a package cut short or damaged: its reader says how
        if (!names.count("[Content_Types].xml"))
            return FileKind::Zip;
        if (names.count("word/document.xml"))
            return FileKind::WordPackage;
        if (names.count("xl/workbook.xml"))
            return FileKind::WorkbookPackage;
        if (names.count("ppt/presentation.xml"))
            return FileKind::PresentationPackage;
        return FileKind::OtherPackage;
    }
    if (head.compare(0, 8, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) == 0)
        return head.size() >= 512 ? CompoundKind(file, head.substr(0, 512)) : FileKind::CompoundFile;
    if (head.compare(0, 5, "{\\rtf") == 0)
        return FileKind::Rtf;
    if (head.compare(0, 5, "%PDF-") == 0)
        return FileKind::Pdf;
    std::string_view text(head);
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    while (!text.empty() && (text[0] == ' ' || text[0] == '\t' || text[0] == '\r' || text[0] == '\n'))
        text.remove_prefix(1);
    if (StartsWithNoCase(text, "<!doctype html") || StartsWithNoCase(text, "<html"))
        return FileKind::Html;
    if (head.size() >= 2 && uint8_t(head[0]) == 0xFF && uint8_t(head[1]) == 0xFE)
        return FileKind::Text; // UTF-16
    for (const char c : head) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 && b != '\t' && b != '\n' && b != '\r' && b != '\f' && b != 0x1B)
            return FileKind::Unknown;
    }
    return FileKind::Text;
}

std::u16string DescribeKind(FileKind kind)
{
    switch (kind) {
    case FileKind::Empty: return u"an empty file";
    case FileKind::WordPackage: return u"a word-processing document (a .docx package)";
    case FileKind::WorkbookPackage: return u"a workbook (an .xlsx package)";
    case FileKind::PresentationPackage: return u"a presentation (a .pptx package)";
    case FileKind::OtherPackage: return u"an office package of another kind";
    case FileKind::Zip: return u"a zip archive";
    case FileKind::WordBinary: return u"a Word 97-2003 document (.doc)";
    case FileKind::WorkbookBinary: return u"a workbook (an .xls file)";
    case FileKind::PresentationBinary: return u"a presentation (a .ppt file)";
    case FileKind::SuiteDocument: return u"a word-processing document of the suite (.qzw)";
    case FileKind::CompoundFile: return u"a compound file";
    case FileKind::EncryptedPackage: return u"protected by a password (an encrypted package)";
    case FileKind::OpenText: return u"an OpenDocument text (an .odt file)";
    case FileKind::OpenSpreadsheet: return u"an OpenDocument spreadsheet (an .ods file)";
    case FileKind::OpenPresentation: return u"an OpenDocument presentation (an .odp file)";
    case FileKind::Rtf: return u"an RTF document";
    case FileKind::Html: return u"an HTML page";
    case FileKind::Pdf: return u"a PDF document";
    case FileKind::Text: return u"a text file";
    case FileKind::Unknown: break;
    }
    return u"a file of unknown format";
}

std::string ShownName(std::u16string_view name) { return qvwin::ToUtf8Shown(name); }

std::u16string UsageText(const ProgramCommandLine& p)
{
    const std::u16string name = p.program;
    const std::u16string pad(name.size(), u' ');
    std::u16string text = u"Usage: " + name + u" /p FILE      print FILE to a PDF file and end\n";
    if (p.macros)
        text += u"       " + name + u" FILE#MACRO  open FILE, run its macro MACRO and end; the status is 0\n"
                u"       " + pad + u"             when the macro ran, 1 when it did not\n";
    text += u"       " + name + u" --help      show this text\n";
    text += u"Without a display " + name + u" opens no window: it prints" + (p.macros ? u", or runs a macro," : u"") +
            u" and ends.\n";
    text += u"It opens " + std::u16string(p.opens) + u".\n";
    text += u"The PDF is FILE's whole name with .pdf added (letter.docx.pdf), in the current folder; an\n"
            u"existing file of that name is replaced only when an earlier print of the same document made it.\n"
            u"Status: 0 printed, 1 not printed (the reason is said), 2 a command line it cannot follow.\n";
    return text;
}

bool CanShowWindows()
{
    // Windows are seen only on a display that answers; elsewhere the window layer is headless.
    return UserDisplayAvailable() != FALSE;
}

int CheckCommandLine(const ProgramCommandLine& program, int argc, char** argv)
{
    std::vector<std::u16string> args;
    for (int i = 1; i < argc; ++i)
        args.push_back(qvwin::FromUtf8Name(argv[i]));
    return CheckCommandLine(program, args);
}

int CheckCommandLine(const ProgramCommandLine& program, const std::vector<std::u16string>& args)
{
    const std::string name = qvwin::ToUtf8(program.program);
    const std::string usage = qvwin::ToUtf8(UsageText(program));
    bool print = false, printTo = false, service = false, help = false;
    std::vector<std::u16string> documents, unknown;
    for (const std::u16string& arg : args) {
        if (IsFlag(arg)) {
            const std::u16string flag = Lower(std::u16string_view(arg).substr(1));
            if (flag == u"p")
                print = true;
            else if (flag == u"pt")
                print = printTo = true;
            else if (IsHelpFlag(flag))
                help = true;
            else if (IsServiceFlag(flag))
                service = true;
            else
                unknown.push_back(arg);
        } else {
            documents.push_back(arg);
        }
    }
    if (help) {
        Say(usage, stdout);
        return 0;
    }
    if (!unknown.empty()) {
        std::string list;
        for (const std::u16string& u : unknown)
            list += (list.empty() ? "" : ", ") + Quoted(u);
        Say(name + ": " + (unknown.size() == 1 ? "unknown switch " : "unknown switches ") + list +
            ": nothing was done.\n" + usage);
        return 2;
    }
    if (service)
        return -1;
    // A print to a named printer takes the printer, its driver and its port after the document.
    const size_t takes = printTo ? 4 : 1;
    if (documents.size() > takes) {
        std::string list;
        for (size_t i = takes; i < documents.size(); ++i)
            list += (list.empty() ? "" : ", ") + Quoted(documents[i]);
        Say(name + " takes one document on its command line; it was given " + std::to_string(documents.size() - takes + 1) +
            ", so nothing was " + (print ? "printed" : "opened") + ". Not used: " + list + ".\n");
        return 2;
    }
    // A print needs no window: no display is asked, not even whether one answers.
    if (print)
        UserDisplayKeepHeadless();
    if (print && documents.empty()) {
        Say(name + ": /p names no document to print: nothing was done.\n" + usage);
        return 2;
    }
    std::u16string file;
    const bool macroStart = !print && !documents.empty() && program.macros && SplitMacro(documents[0], file);
    if (!print && !macroStart) {
        if (CanShowWindows())
            return -1;
        if (documents.empty()) {
            Say(usage);
            return 2;
        }
        Say(Quoted(documents[0]) + " was not opened: without a display " + name + " opens no window. To print it: " +
            name + " /p " + Quoted(documents[0]) + "\n" + usage);
        return 2;
    }
    if (macroStart && file.empty())
        return -1; // "#Start": a global macro
    if (!macroStart)
        file = documents[0];
    const std::string why = WhyNotOpenable(program, file);
    if (why.empty())
        return -1;
    Say(Quoted(file) + " was not " + (print ? "printed" : "opened") + ": " + why + ".\n");
    return 1;
}

bool SplitDocumentMacro(std::u16string_view name, std::u16string& file, std::u16string& macro)
{
    file.clear();
    macro.clear();
    const size_t hash = name.rfind(u'#');
    if (hash == std::u16string_view::npos)
        return false;
    const std::u16string whole(name);
    const DWORD attributes = GetFileAttributesW(whole.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    const size_t leaf = name.find_last_of(u"/\\", hash);
    const size_t from = leaf == std::u16string_view::npos ? 0 : leaf + 1;
    const size_t dot = name.substr(0, hash).rfind(u'.');
    if (dot != std::u16string_view::npos && dot >= from) {
        const std::u16string ext = Lower(name.substr(dot, hash - dot));
        if (hash != dot + 4 && !ProgramForExtension(ext) && ContainerOf(ext) == Container::None)
            return false;
    } else if (name.find(u'.', hash) != std::u16string_view::npos) {
        return false; // "notes#2.txt": the "#" is part of the file's name
    }
    file = std::u16string(name.substr(0, hash));
    macro = std::u16string(name.substr(hash + 1));
    return true;
}

bool EndsAfterCommand(const std::vector<std::u16string>& args)
{
    if (CanShowWindows())
        return false;
    for (const std::u16string& arg : args) {
        std::u16string file;
        if (!IsFlag(arg) && SplitMacro(arg, file))
            return true;
    }
    return false;
}

} // namespace qvcore
