/*
 * Moves a sheet to and from other file formats by way of a token stream kept in a temporary file,
 * which filter libraries loaded at run time translate. Loading recognises the format, runs a
 * filter into the temporary file, then parses its tokens into calls that set cells, formats,
 * headers and footers. Saving runs the other way: the sheet is asked for its contents, the tokens
 * are written out, and a second filter turns them into the target file. The base class knows the
 * stream and the filters, while CSW4WExchange95 ties its get and set calls to a CSDoc. Position,
 * font and mode live in the exchange object, so reading and writing both start with Reset.
 */
#include "apps/qvcalc/exchange/filters/W4WExchange.h"

#include "apps/qvcalc/frame/AppPalette.h"
#include "apps/qvcalc/frame/AppSettings.h"
#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/formats/Format.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "platform/win/CodePage.h"
#include "platform/win/Module.h"
#include "platform/win/Path.h"
#include "platform/win/Thread.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>

namespace {

// ESC and GS open a command, a three-letter name follows, US closes each argument and RS closes
// the command. Everything outside a command is text.
constexpr BYTE kEsc = 27, kGs = 29, kRs = 30, kUs = 31;
// Each name takes four characters with its space, so CommandNumber can turn a position into a
// Token value: BBT stands at 8, and 8 / 4 + 1 is 3. The order here and in the enum must stay the
// same.
constexpr std::string_view kTokens = "HNL SPF BBT EBT ITO ITF BUL EUL BSO ESO CDS BRO BCO HCB ECG DID RSM PGW FDT HF1 "
                                     "HF2 HFX TAB CTB AFR EAT CTX ECT";
enum Token {
    // Numbering starts at 1 because CommandNumber returns 0 for a name it does not know.
    HNL = 1, SPF, BBT, EBT, ITO, ITF, BUL, EUL, BSO, ESO, CDS, BRO, BCO, HCB, ECG, DID, RSM, PGW, FDT, HF1, HF2, HFX,
    TAB, CTB, AFR, EAT, CTX, ECT
};
// Load stops reading before the chunk that would pass this size, 256 MiB, and parses what it has
// by then.
constexpr size_t kMaxTokenFile = size_t(256) << 20;

// The table is used two ways: GuessFormat searches it by extension, and Save indexes it with kind
// - 1. Moving a row therefore changes which filter a kind selects.
struct FormatEntry {
    const char16_t* extension;
    int number;
    const char* option;
};
constexpr FormatEntry kFormats[5] = {
    {u".xls", 21, "4C"}, {u".doc", 49, "0"}, {u".txt", 1, "0"}, {u".wk1", 20, "0"}, {u".wq1", 801, "1"}};

std::mutex g_folderLock;
// Returns a reference to the shared string, so a caller must hold g_folderLock for as long as it
// uses it.
std::u16string& FolderSetting()
{
    static std::u16string folder;
    return folder;
}

// Reads leading spaces, an optional minus and then digits, and stops at the first character that
// is no digit of the base. "12x" gives 12 and an empty string gives 0, which is how missing
// arguments become zero.
int ToInt(std::string_view s, int base = 10)
{
    long long v = 0;
    bool negative = false;
    size_t i = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    if (i < s.size() && s[i] == '-')
        negative = true, ++i;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        int d = -1;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        if (d < 0)
            break;
        // Capping at every digit keeps the next multiplication far inside long long, however many
        // digits the stream holds.
        v = std::min<long long>(v * base + d, 0x7FFFFFFF);
    }
    return int(negative ? -v : v);
}

// A private folder of this conversion under the temporary folder: only its own files are
// deleted, and it goes with them.
struct TokenFolder {
    std::filesystem::path folder;
    std::filesystem::path file;
    bool ok = false;
    TokenFolder()
    {
        // Shared by all conversions of the process, so two running at once try different names.
        // The process number keeps other processes apart.
        static std::atomic<int> counter{0};
        std::error_code ec;
        const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
        // When the name is already taken, create_directory returns false and the next counter
        // value is tried. If the temporary folder itself cannot be found, the loop never runs and
        // ok stays false.
        for (int attempt = 0; attempt < 100 && !ok && !ec; ++attempt) {
            folder = base / ("qvcalc-w4w-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(counter++));
            if (std::filesystem::create_directory(folder, ec) && !ec) {
                // Only the owner may enter the folder, since the token file holds the sheet's
                // contents. ok is set only once this has succeeded.
                std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                             std::filesystem::perm_options::replace, ec);
                ok = !ec;
            }
            ec.clear();
        }
        // Only the name is formed here; the filter creates the file on load and Save creates it on
        // save.
        file = folder / "~W4W.TMP";
    }
    ~TokenFolder()
    {
        // Without ok, folder may name a directory that some other conversion made, so nothing is
        // deleted.
        if (!ok)
            return;
        std::error_code ec;
        // The file has to go first, because remove deletes a directory only when it is empty.
        std::filesystem::remove(file, ec);
        std::filesystem::remove(folder, ec);
    }
    std::u16string Path() const { return qvwin::FromLinuxPath(file.string()); }
};

} // namespace

CSW4WExchange::CSW4WExchange() = default;
CSW4WExchange::~CSW4WExchange() = default;

// ---- names and settings ----

int CSW4WExchange::GuessFormat(std::u16string_view path)
{
    const size_t slash = path.find_last_of(u"/\\");
    // A dot before the last slash belongs to a folder name: "a.b/c" has no extension and gives 1,
    // the same number as .txt and as any unknown extension.
    const size_t dot = path.rfind(u'.');
    if (dot == std::u16string_view::npos || (slash != std::u16string_view::npos && dot < slash))
        return 1;
    std::u16string ext(path.substr(dot));
    for (char16_t& c : ext)
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c + 32);
    for (const FormatEntry& f : kFormats)
        if (ext == f.extension)
            return f.number;
    return 1;
}

// Builds the library name from format number and direction: 21 with 'F' gives W021F32w.DLL, 1 with
// 'F' gives W001F32w.DLL, and 801 with 'T' gives w801T32w.DLL. Only 1 gets an extra zero, and 801
// takes a lower-case w without a zero.
std::string CSW4WExchange::FilterLibraryName(int format, char direction)
{
    char name[40];
    if (format == 1)
        std::snprintf(name, sizeof name, "%s%s%c%s.DLL", "W0", "01", direction, "32w");
    else if (format == 801)
        std::snprintf(name, sizeof name, "%c%u%c%s.DLL", 'w', 801u, direction, "32w");
    else
        std::snprintf(name, sizeof name, "%s%u%c%s.DLL", "W0", unsigned(std::max(format, 0)), direction, "32w");
    return name;
}

int CSW4WExchange::CommandNumber(std::string_view name)
{
    // With spaces ruled out, a three-character match in kTokens can only be a whole name, never
    // the end of one and the start of the next.
    if (name.size() != 3 || name.find(' ') != std::string_view::npos)
        return 0;
    const size_t at = kTokens.find(name);
    return at == std::string_view::npos || at % 4 != 0 ? 0 : int(at / 4 + 1);
}

std::u16string CSW4WExchange::FilterFolder()
{
    std::lock_guard<std::mutex> guard(g_folderLock);
    // A folder that was set wins. It is returned as a copy, so it stays valid after the lock is
    // released.
    if (!FolderSetting().empty())
        return FolderSetting();
    WCHAR program[1024] = {};
    const DWORD n = GetModuleFileNameW(nullptr, program, 1024);
    std::u16string folder(reinterpret_cast<const char16_t*>(program), n);
    const size_t slash = folder.find_last_of(u"\\/");
    // Cuts the program's file name off, so the default is the filters folder beside the program.
    folder = slash == std::u16string::npos ? std::u16string() : folder.substr(0, slash);
    return folder + u"\\filters";
}

void CSW4WExchange::SetFilterFolder(std::u16string folder)
{
    std::lock_guard<std::mutex> guard(g_folderLock);
    // Setting an empty string brings back the default folder beside the program.
    FolderSetting() = std::move(folder);
}

// ---- the outside libraries ----

namespace {

// The filters' own entry types: a call through any other type is undefined.
using AutoRec = int (*)(const char* path, int kind, int* subType);
using Filter = int (*)(const char* source, const char* destination, const char* subType, const char* option,
                       int (*progress)(int));

// A library of the filter folder by its name only: a name with a folder in it is refused.
HMODULE LoadFilter(const std::string& name)
{
    // The colon is refused along with the slashes, so a drive prefix cannot lead out of the filter
    // folder either.
    if (name.empty() || name.find_first_of("/\\:") != std::string::npos)
        return nullptr;
    // Widens byte by byte, which is right for the plain ASCII names that FilterLibraryName and
    // RecognizeFormat pass.
    const std::u16string path = CSW4WExchange::FilterFolder() + u"\\" + std::u16string(name.begin(), name.end());
    return LoadLibraryW(reinterpret_cast<LPCWSTR>(path.c_str()));
}

} // namespace

// Asks the recogniser library for the format number, with guess as a hint. value goes in as the
// subtype and comes back as the library left it; Load needs it for the filter's option. The result
// is -1 when the library or its entry point is not found.
int CSW4WExchange::RecognizeFormat(std::u16string_view path, int guess, unsigned& value)
{
    HMODULE library = LoadFilter("AUTO32w.DLL");
    if (!library)
        return -1;
    int result = -1;
    if (auto entry = reinterpret_cast<AutoRec>(GetProcAddress(library, "autorec"))) {
        const std::string native = qvwin::ToLinuxPath(path);
        // The entry point writes through an int pointer, so the unsigned value passes through a
        // local int.
        int sub = int(value);
        result = entry(native.c_str(), guess, &sub);
        value = unsigned(sub);
    }
    FreeLibrary(library);
    return result;
}

// Direction 'F' calls w4wf, which turns a foreign file into tokens; any other calls w4wt for the
// way back. Load and Save both take 0 as success, so the -1 for a missing library or entry point
// counts as failure.
int CSW4WExchange::RunFilter(const std::string& name, char direction, std::u16string_view source,
                             std::u16string_view target, const std::string& option)
{
    HMODULE library = LoadFilter(name);
    if (!library)
        return -1;
    int result = -1;
    if (auto entry = reinterpret_cast<Filter>(GetProcAddress(library, direction == 'F' ? "w4wf" : "w4wt"))) {
        const std::string from = qvwin::ToLinuxPath(source), to = qvwin::ToLinuxPath(target);
        // The option text goes in the subtype position. The filter's own option argument is always
        // empty and no progress callback is given.
        result = entry(from.c_str(), to.c_str(), option.c_str(), "", nullptr);
    }
    FreeLibrary(library);
    return result;
}

// ---- reading tokens ----

void CSW4WExchange::Reset()
{
    m_col = m_row = 0;
    GetDefaultFont(m_font);
    m_pendingAlign = 0;
    m_mode = 0;
    m_section = 0;
    m_fontNames.clear();
}

// A cursor over the stream that only moves forward. It owns neither the bytes nor the exchange,
// and everything it learns goes into x, so both must outlive it.
struct CSW4WExchange::Reader {
    CSW4WExchange& x;
    std::span<const BYTE> s;
    size_t p = 0;

    bool AtEnd() const { return p >= s.size(); }
    // An argument up to its separator; the end of the command stops it unread.
    std::string Arg()
    {
        // Because RS is left unread, asking for more arguments than a command has keeps giving
        // empty strings instead of running into the next command. For "5", US, "7", RS the calls
        // return "5", "7", then "" from there on.
        std::string out;
        while (p < s.size() && s[p] != kUs && s[p] != kRs)
            out += char(s[p++]);
        if (p < s.size() && s[p] == kUs)
            ++p;
        return out;
    }
    int Number(int base = 10) { return ToInt(Arg(), base); }
    void Skip(int n)
    {
        for (int i = 0; i < n; ++i)
            Arg();
    }
    // Passes over the arguments that a command did not read, and then the RS. If the RS is
    // missing, the rest of the stream is consumed.
    void EndCommand()
    {
        while (p < s.size() && s[p] != kRs)
            ++p;
        if (p < s.size())
            ++p;
    }

    void Text(std::string_view text)
    {
        // Text between commands is often empty; without this check an empty run would overwrite
        // the current cell.
        if (text.empty())
            return;
        if (x.m_mode == 1) {
            x.SetFooterText(text, x.m_font, x.m_section);
        } else if (x.m_mode == 2) {
            x.SetHeaderText(text, x.m_font, x.m_section);
        } else {
            x.SetCellText(x.m_col, x.m_row, text, x.m_font);
            // AFR and CTX only note an alignment. It is put on every cell that receives text until
            // EAT or ECT clears it.
            if (x.m_pendingAlign)
                x.SetHorizontalAlignment(x.m_col, x.m_row, x.m_pendingAlign);
        }
    }

    // The cap only keeps the number bounded. Columns outside the sheet are turned away later by
    // the methods that set cells.
    void NextColumn() { x.m_col = std::min(x.m_col + 1, 0xFFFF); }

    void Command(int token)
    {
        // Within a header or footer, the same commands must not move the cell position or format
        // cells.
        const bool cells = x.m_mode == 0;
        switch (token) {
        case HNL:
        case ECG:
            // Starts a new row at its first column. In a header or footer it does nothing, so the
            // HNL that WriteTokens puts before HFX does not shift the cells.
            if (cells)
                x.m_row = std::min(x.m_row + 1, 0xFFFFFF), x.m_col = 0;
            break;
        case SPF: {
            Skip(4);
            // The size comes in twentieths of a point: 240 gives 12. WriteTokens multiplies by 20
            // to match.
            const int twips = Number();
            std::string face = Arg();
            // 31 characters is the longest face name a LOGFONT can hold beside its terminating
            // zero.
            face.resize(std::min<size_t>(face.size(), 31));
            // SPF starts from a fresh font, so bold, italic, underline and strikeout are lost
            // here. Commands that switch them on must come after SPF, as WriteTokens orders them.
            x.m_font = CSW4WFont{};
            x.m_font.face = face;
            x.m_font.size = twips / 20;
            break;
        }
        case BBT: x.m_font.weight = 700; break;
        case EBT: x.m_font.weight = 400; break;
        case ITO: x.m_font.italic = true; break;
        case ITF: x.m_font.italic = false; break;
        case BUL: x.m_font.underline = true; break;
        case EUL: x.m_font.underline = false; break;
        case BSO: x.m_font.strikeout = true; break;
        case ESO: x.m_font.strikeout = false; break;
        case CDS:
            if (cells) {
                x.SetColumnDefinitionFlags(Number(16) & 0x10);
                // The count comes from the stream; the clamp bounds the loop however large the
                // number is.
                const int n = std::clamp(Number(), 0, 256);
                for (int i = 0; i < n; ++i) {
                    const int left = Number(), right = Number();
                    Skip(1);
                    // Ten units make 96 pixels: a column from 10 to 25 is 15 units wide, which
                    // gives 144 pixels.
                    x.SetColumnWidth(i, int((long long)(right - left) * 96 / 10));
                }
            }
            break;
        case BRO:
            if (cells) {
                const int n = std::clamp(Number(), 0, 256);
                // Heights past what a row can hold are held to its limit before scaling.
                const int height = std::clamp(Number(), 0, 0xFFFF / 16 + 1);
                // One unit is 16 pixels, so 2 gives 32. WriteTokens divides by 16 and drops the
                // remainder, so a row of 20 pixels goes out as 1 and would come back as 16. Zero
                // leaves the row's height alone.
                if (height != 0)
                    x.SetRowHeight(x.m_row, height * 16);
                Skip(1);
                for (int i = 0; i < n; ++i) {
                    // One group of four digits per column, counted from column 0 of the current
                    // row. Groups that are too short or all zero set nothing, and a character that
                    // is no digit counts as 0.
                    const std::string digits = Arg();
                    if (digits.size() >= 4 && digits.substr(0, 4) != "0000") {
                        auto d = [&](int k) { return digits[size_t(k)] >= '0' && digits[size_t(k)] <= '9' ? digits[size_t(k)] - '0' : 0; };
                        // top, left, bottom, right
                        x.SetCellBorders(i, x.m_row, d(1), d(0), d(3), d(2));
                    }
                }
            }
            break;
        case BCO:
            if (cells) {
                // Columns are counted from one here, so 3 selects column 2, and 0 is held at
                // column 0. WriteTokens writes the zero-based column and then a TAB, which, in a
                // cell without AFR, steps on to the intended one.
                x.m_col = std::clamp(Number() - 1, 0, 0xFFFF);
                Skip(3);
                // Compared as text and not through Number, so a missing argument sets nothing
                // instead of being taken for 0.
                const std::string align = Arg();
                if (align == "0")
                    x.SetHorizontalAlignment(x.m_col, x.m_row, 1);
                else if (align == "1")
                    x.SetWrap(x.m_col, x.m_row);
                else if (align == "2" || align == "3")
                    x.SetHorizontalAlignment(x.m_col, x.m_row, align == "2" ? 2 : 3);
                Skip(1);
                const std::string v = Arg();
                if (v == "0" || v == "1" || v == "2")
                    x.SetVerticalAlignment(x.m_col, x.m_row, v[0] - '0' + 1);
            }
            break;
        case HCB:
        case TAB:
            if (cells)
                NextColumn();
            break;
        case HF1:
        case HF2:
            x.m_mode = token == HF1 ? 1 : 2;
            Skip(4);
            // Held to 0 to 2, the left, centre and right parts, because the value later chooses
            // one of three texts.
            x.m_section = std::clamp(Number(), 0, 2);
            break;
        case HFX: x.m_mode = 0; break;
        // CTB centres the current cell at once and stays in it, while CTX moves to the next column
        // and centres the text that follows.
        case CTB:
            if (cells)
                x.SetHorizontalAlignment(x.m_col, x.m_row, 2);
            else
                x.m_section = 1;
            break;
        case AFR:
            if (cells)
                NextColumn(), x.m_pendingAlign = 3;
            else
                x.m_section = 2;
            break;
        case CTX:
            if (cells)
                NextColumn(), x.m_pendingAlign = 2;
            else
                x.m_section = 1;
            break;
        // Ends what AFR or CTX began: cell text is no longer aligned, and header or footer text
        // goes to the left part again.
        case EAT:
        case ECT:
            if (cells)
                x.m_pendingAlign = 0;
            else
                x.m_section = 0;
            break;
        default: break; // DID, RSM, PGW, FDT and unknown names
        }
        EndCommand();
    }

    // Handles one command, or one run of text together with the command that ends it. For "Total",
    // ESC, GS, "HNL", RS the text is stored first and only then does HNL change the row. Every
    // call consumes at least one byte, so the loop in ReadTokens ends.
    void Item()
    {
        BYTE b = s[p++];
        x.StepProgress(int(std::min<size_t>(p, 0x7FFFFFFF)));
        std::string text;
        if (b == kEsc) {
            if (AtEnd())
                return;
            b = s[p++];
        }
        if (b == kGs) {
            // A command cut off inside its name is dropped, and reading ends.
            if (p + 3 > s.size()) {
                p = s.size();
                return;
            }
            const std::string_view name(reinterpret_cast<const char*>(s.data() + p), 3);
            p += 3;
            Command(CommandNumber(name));
            return;
        }
        // After an ESC that no GS follows, this byte is the first of the text; a second ESC is
        // dropped.
        if (b != kEsc)
            text += char(b);
        while (p < s.size() && s[p] != kEsc)
            text += char(s[p++]);
        if (p < s.size())
            ++p; // the ESC; its GS starts the next item
        if (p < s.size() && s[p] == kGs) {
            // The command the ESC introduced.
            ++p;
            if (p + 3 <= s.size()) {
                const std::string_view name(reinterpret_cast<const char*>(s.data() + p), 3);
                p += 3;
                Text(text);
                Command(CommandNumber(name));
                return;
            }
            p = s.size();
        }
        // Reached when the text ends without a whole command after it: at the end of the stream,
        // or at an ESC with something other than GS behind it.
        Text(text);
    }
};

void CSW4WExchange::ReadTokens(std::span<const BYTE> bytes)
{
    Reset();
    Reader r{*this, bytes};
    while (!r.AtEnd())
        r.Item();
}

// ---- writing tokens ----

namespace {

// Collects the stream in memory. A command is Start, then its arguments, then End; Command writes
// one without arguments.
struct Writer {
    std::string out;
    void Start(const char* name)
    {
        out += char(kEsc);
        out += char(kGs);
        out += name;
    }
    Writer& Arg(std::string_view a)
    {
        out += a;
        // The separator follows every argument, the last one too, so an empty argument still keeps
        // its place.
        out += char(kUs);
        return *this;
    }
    Writer& Arg(long long n) { return Arg(std::to_string(n)); }
    void End() { out += char(kRs); }
    void Command(const char* name)
    {
        Start(name);
        End();
    }
    // Text cannot hold the stream's control bytes.
    void Text(std::string_view text)
    {
        // Bytes 27 to 31 each become one space, so a cell's contents cannot open or close a
        // command and the text keeps its length.
        for (char c : text)
            out += (BYTE(c) >= kEsc && BYTE(c) <= kUs) ? ' ' : c;
    }
};

} // namespace

// Goes over the cells twice. The first pass gathers font names, because the FDT table comes before
// the cells and SPF refers to it by index; the second writes the rows.
std::string CSW4WExchange::WriteTokens(int kind)
{
    Reset();
    auto addFont = [&](const std::string& name) {
        if (!name.empty() && std::find(m_fontNames.begin(), m_fontNames.end(), name) == m_fontNames.end())
            m_fontNames.push_back(name);
    };
    // The default font goes in first and, unless its name is empty, gets index 0.
    addFont(GetDefaultFontName());
    const int lastCol = std::clamp(GetLastColumn(), 0, 255);
    const int lastRow = std::clamp(GetLastRow(), 0, 0xFFFFF);
    for (int col = 0; col <= lastCol; ++col) {
        if (!HasColumn(col))
            continue;
        for (int row = 0; row <= lastRow; ++row) {
            std::string name;
            if (HasRow(row) && GetCellFontName(col, row, name))
                addFont(name);
        }
    }
    // A face outside the table gets -1. SPF carries the name as well, and this reader takes the
    // name and skips the index.
    auto fontIndex = [&](const std::string& face) {
        const auto it = std::find(m_fontNames.begin(), m_fontNames.end(), face);
        return it == m_fontNames.end() ? -1LL : (long long)(it - m_fontNames.begin());
    };
    Writer w;
    if (kind != 2 && kind != 3) {
        w.Start("DID");
        w.Arg("21").End();
    }
    w.Start("PGW");
    // The page width goes out in two units: 816 pixels give 1224 and 12240.
    w.Arg((long long)GetPageWidth() * 144 / 96).Arg((long long)GetPageWidth() * 1440 / 96).End();
    if (!m_fontNames.empty()) {
        w.Start("FDT");
        w.Arg((long long)m_fontNames.size()).Arg("3").Arg("00");
        for (size_t i = 0; i < m_fontNames.size(); ++i)
            w.Arg((long long)i).Arg(m_fontNames[i]).Arg("00");
        w.End();
    }
    auto spf = [&](const CSW4WFont& font) {
        w.Start("SPF");
        w.Arg("10").Arg("0").Arg(font.pitchFamily & 0x0F).Arg(fontIndex(font.face)).Arg((long long)font.size * 20);
        w.Arg(font.face).Arg("0").Arg("0").End();
    };
    // Writes the header, then the footer, each closed by HFX even when all three parts are empty,
    // so the reader is back among the cells before the first row.
    for (const bool header : {true, false}) {
        w.Start(header ? "HF2" : "HF1");
        w.Arg("00").Arg("2").Arg((long long)GetLeftMargin() * 10 / 96).Arg((long long)GetRightMargin() * 10 / 96);
        w.Arg("0").Arg("0").End();
        for (int section = 0; section < 3; ++section) {
            std::string text;
            CSW4WFont font;
            if (header)
                GetHeaderSection(text, font, section);
            else
                GetFooterSection(text, font, section);
            if (text.empty())
                continue;
            // The font goes first, then the alignment that picks the part, then the text. The left
            // part needs no alignment command, because HF1 and HF2 are written with part 0.
            spf(font);
            if (section == 1) {
                w.Start("CTX");
                w.Arg("0").Arg("0").Arg("0").End();
            } else if (section == 2) {
                w.Start("AFR");
                w.Arg("46").Arg("0").Arg("0").End();
            }
            w.Text(text);
            if (section == 1)
                w.Command("ECT");
            else if (section == 2)
                w.Command("EAT");
        }
        w.Command("HCB");
        w.Command("HNL");
        w.Start("HFX");
        w.Arg("2").Arg("00").Arg("0").Arg("2").End();
    }

    BeginProgress(0, int(std::min<long long>((long long)(lastCol + 1) * (lastRow + 1), 0x7FFFFFFF)));
    for (int row = 0; row <= lastRow; ++row) {
        if (kind != 2) {
            w.Start("BRO");
            // The height is written twice, in units of 16 pixels and in twips: 32 pixels give 2
            // and 480. The reader uses the first.
            w.Arg(lastCol + 1).Arg((long long)GetRowHeight(row) * 1440 / 23040).Arg((long long)GetRowHeight(row) * 1440 / 96);
            for (int col = 0; col <= lastCol; ++col) {
                int left = 0, top = 0, right = 0, bottom = 0;
                std::string digits = "0000";
                // The stream wants top, left, bottom, right, while the getter fills left, top,
                // right, bottom.
                if (GetCellBorders(col, row, left, top, right, bottom))
                    digits = {char('0' + std::clamp(top, 0, 9)), char('0' + std::clamp(left, 0, 9)),
                              char('0' + std::clamp(bottom, 0, 9)), char('0' + std::clamp(right, 0, 9))};
                w.Arg(digits);
            }
            w.Arg("0").End();
        }
        for (int col = 0; col <= lastCol; ++col) {
            const int align = GetHorizontalAlignment(col, row);
            if (kind != 2) {
                w.Start("BCO");
                w.Arg(col).Arg("1").Arg("1").Arg("0").Arg(align).Arg("2").Arg(GetVerticalAlignment(col, row)).End();
            }
            std::string text;
            // The result is ignored on purpose: an empty cell still gets its font and TAB, or the
            // cells after it would slide to the left.
            GetCellText(col, row, text, m_font);
            StepProgress(int(std::min<long long>((long long)row * (lastCol + 1) + col + 1, 0x7FFFFFFF)));
            spf(m_font);
            const bool bold = m_font.weight == 700;
            if (bold)
                w.Command("BBT");
            if (m_font.italic)
                w.Command("ITO");
            if (m_font.strikeout)
                w.Command("BSO");
            if (m_font.underline)
                w.Command("BUL");
            if (align == 2) {
                w.Command("CTB");
            } else if (align == 3) {
                w.Start("AFR");
                // The third number is the second less the length of the text, not below zero:
                // column 3 with five characters gives 27 and 22.
                w.Arg("46").Arg((long long)col * 9).Arg(std::max<long long>(0, (long long)col * 9 - (long long)text.size()));
                w.End();
            }
            // Comes before the text, because the reader stores text in the column reached at that
            // moment.
            if (col != 0)
                w.Command("TAB");
            w.Text(text);
            if (align == 3)
                w.Command("EAT");
            if (bold)
                w.Command("EBT");
            if (m_font.italic)
                w.Command("ITF");
            if (m_font.strikeout)
                w.Command("ESO");
            if (m_font.underline)
                w.Command("EUL");
        }
        w.Command("HNL");
    }
    EndProgress();
    // out is a member and not a local variable, so without std::move the whole stream would be
    // copied.
    return std::move(w.out);
}

// ---- load and save through the filters ----

int CSW4WExchange::Load(std::u16string_view path)
{
    // Its destructor removes the temporary file and folder on every way out of this function.
    TokenFolder tokens;
    if (!tokens.ok)
        return 0;
    unsigned value = 0;
    const int format = RecognizeFormat(path, GuessFormat(path), value);
    if (format == -1)
        return 0;
    // The subtype found by the recogniser becomes the option: 4 gives "4C".
    if (RunFilter(FilterLibraryName(format, 'F'), 'F', path, tokens.Path(), std::to_string(value) + "C") != 0)
        return 0;
    std::ifstream in(tokens.file, std::ios::binary);
    if (!in)
        return 0;
    std::vector<BYTE> bytes;
    char buffer[65536];
    // The last read usually comes up short and fails, yet its bytes count; gcount keeps them from
    // being lost.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        if (bytes.size() + size_t(in.gcount()) > kMaxTokenFile)
            break;
        bytes.insert(bytes.end(), buffer, buffer + in.gcount());
    }
    in.close();
    // The range is the number of bytes, since the reader reports its byte position as progress.
    BeginProgress(0, int(std::min<size_t>(bytes.size(), 0x7FFFFFFF)));
    ReadTokens(bytes);
    EndProgress();
    return 1;
}

int CSW4WExchange::Save(std::u16string_view path, int kind)
{
    // kind indexes kFormats below, so only 1 to 5 may pass.
    if (kind < 1 || kind > 5 || path.empty())
        return 0;
    TokenFolder tokens;
    if (!tokens.ok)
        return 0;
    const std::string bytes = WriteTokens(kind);
    {
        // The block closes the file before the filter opens it by name.
        std::ofstream out(tokens.file, std::ios::binary | std::ios::trunc);
        // The flush is checked too, so a write that fails late, such as on a full disk, stops the
        // save before a filter sees half a stream.
        if (!out || !out.write(bytes.data(), std::streamsize(bytes.size())) || !out.flush())
            return 0;
    }
    const FormatEntry& entry = kFormats[kind - 1];
    return RunFilter(FilterLibraryName(entry.number, 'T'), 'T', tokens.Path(), path, entry.option) == 0 ? 1 : 0;
}

// ---- the sheet's binding ----

namespace {

// Digits 0-8 as the sheet's line styles, and the sheet's styles 0-7 as digits.
constexpr int kDigitToStyle[9] = {0, 2, 3, 6, 5, 2, 1, 7, 3};
constexpr int kStyleToDigit[8] = {0, 6, 1, 2, 4, 3, 3, 7};

std::u16string FromAnsi(std::string_view bytes)
{
    if (bytes.empty())
        return {};
    // No code page gives more UTF-16 units than it has bytes, so this is room enough. A failed
    // conversion returns 0 and leaves the string empty.
    std::u16string out(bytes.size(), u'\0');
    const int got = MultiByteToWideChar(CP_ACP, 0, bytes.data(), int(bytes.size()),
                                        reinterpret_cast<LPWSTR>(out.data()), int(out.size()));
    out.resize(size_t(std::max(got, 0)));
    return out;
}

void Apply(CSDoc& sheet, int col, int row, const CSFormat& format)
{
    // Must come before the casts below, which would wrap a column of 256 round to 0.
    if (!sheet.IsInBounds(col, row))
        return;
    CSCell* cell = sheet.GetOrCreateCell(WORD(row), BYTE(col));
    cell->ApplyFormat(*sheet.ctx(), format);
    // A cell created just for this format is removed again if it still counts as empty. Note that
    // the two calls take row and column in opposite order.
    if (cell->IsEmpty())
        sheet.DeleteCell(BYTE(col), WORD(row));
}

// Face, size and character set keep the caller's values when the format does not set them. The
// four style flags are always overwritten, and an unset one means off.
void FontOf(const CSFormat& format, CSW4WFont& font)
{
    const CSCellFormat& r = format.Record();
    if (r.IsSet(CSCF_FONT))
        font.face = qvwin::ToAnsi(GetFontNameByIndex(r.fontIndex)).substr(0, 31);
    if (r.IsSet(CSCF_SIZE) && r.size)
        font.size = r.size;
    if (r.IsSet(CSCF_CHARSET))
        font.charSet = r.charSet;
    font.weight = r.IsSet(CSCF_BOLD) && (r.style & 1) ? 700 : 400;
    font.italic = r.IsSet(CSCF_ITALIC) && (r.style & 2);
    font.underline = r.IsSet(CSCF_UNDERLINE) && (r.style & 4);
    font.strikeout = r.IsSet(CSCF_STRIKEOUT) && (r.style & 8);
}

LOGFONTW ToLogFont(const CSW4WFont& font)
{
    // Zeroing the structure also ends the face name, as at most LF_FACESIZE - 1 characters are
    // copied in.
    LOGFONTW lf{};
    lf.lfHeight = font.size;
    lf.lfWeight = font.weight;
    lf.lfItalic = font.italic, lf.lfUnderline = font.underline, lf.lfStrikeOut = font.strikeout;
    lf.lfCharSet = BYTE(font.charSet);
    lf.lfPitchAndFamily = BYTE(font.pitchFamily);
    const std::u16string face = FromAnsi(font.face);
    std::copy_n(face.begin(), std::min<size_t>(face.size(), LF_FACESIZE - 1), lf.lfFaceName);
    return lf;
}

CSW4WFont FromLogFont(const LOGFONTW& lf)
{
    CSW4WFont font;
    font.size = lf.lfHeight > 0 ? int(lf.lfHeight) : 10;
    // Weights are reduced to 400 or 700 because the rest of the code tests for bold with exactly
    // 700.
    font.weight = lf.lfWeight >= 600 ? 700 : 400;
    font.italic = lf.lfItalic, font.underline = lf.lfUnderline, font.strikeout = lf.lfStrikeOut;
    font.charSet = lf.lfCharSet;
    font.pitchFamily = lf.lfPitchAndFamily;
    font.face = qvwin::ToAnsi(std::u16string(reinterpret_cast<const char16_t*>(lf.lfFaceName))).substr(0, 31);
    if (font.face.empty())
        font.face = "Arial";
    return font;
}

} // namespace

CSW4WExchange95::CSW4WExchange95(CSDoc& sheet) : m_sheet(sheet) {}

CSW4WExchange95::~CSW4WExchange95() = default;

int CSW4WExchange95::Load(std::u16string_view path)
{
    // The undo list below is cleared whatever this returns, since a failed load may come after
    // other steps.
    const int result = CSW4WExchange::Load(path);
    // A file opened is not an edit: no undo step of the load remains.
    m_sheet.ClearUndoAndRedo();
    return result;
}

void CSW4WExchange95::SetColumnDefinitionFlags(int)
{
    // The flags are not looked at: any column definition in the stream turns the grid on.
    m_sheet.SetShowGrid(TRUE);
}

void CSW4WExchange95::SetColumnWidth(int col, int pixels)
{
    // Zero and negative widths are ignored. The qualified name calls CSViewTable's version
    // directly, past any override in CSDoc.
    if (col >= 0 && col <= 255 && pixels > 0)
        m_sheet.CSViewTable::SetColumnWidth(col, std::min(pixels, 0xFFFF));
}

void CSW4WExchange95::SetRowHeight(int row, int pixels)
{
    if (row >= 0 && row <= 65535 && pixels > 0)
        m_sheet.CSViewTable::SetRowHeight(row, std::min(pixels, 0xFFFF));
}

void CSW4WExchange95::SetCellBorders(int col, int row, int left, int top, int right, int bottom)
{
    CSFormat format;
    CSCellFormat& r = format.Record();
    const int colour = NearestAppPaletteIndex(PaletteIndexToRGB(0));
    bool any = false;
    const int digits[4] = {left, top, right, bottom}; // the sheet's sides 0-3
    for (int side = 0; side < 4; ++side) {
        // A zero digit leaves that side out of the format, so a border already there stays.
        if (digits[side] == 0)
            continue;
        // A digit of 9 has no entry and becomes style 0. For the group "1200", top is 1 and gives
        // style 2, left is 2 and gives style 3.
        const int style = digits[side] >= 0 && digits[side] <= 8 ? kDigitToStyle[digits[side]] : 0;
        if (side == 0)
            r.SetLeftBorder(style);
        else if (side == 1)
            r.SetTopBorder(style);
        else if (side == 2)
            r.SetRightBorder(style);
        else
            r.SetBottomBorder(style);
        r.SetBorderColor(side, colour);
        any = true;
    }
    if (any)
        Apply(m_sheet, col, row, format);
}

void CSW4WExchange95::SetHorizontalAlignment(int col, int row, int kind)
{
    if (kind < 1 || kind > 3)
        return;
    CSFormat format;
    // Kinds 1 to 3 are left, centre and right; the format counts them from 0.
    // GetHorizontalAlignment maps them back.
    format.Record().SetHAlign(kind - 1);
    Apply(m_sheet, col, row, format);
}

void CSW4WExchange95::SetVerticalAlignment(int col, int row, int kind)
{
    if (kind < 1 || kind > 3)
        return;
    CSFormat format;
    format.Record().SetVAlign(kind - 1);
    Apply(m_sheet, col, row, format);
}

void CSW4WExchange95::SetWrap(int col, int row)
{
    CSFormat format;
    format.Record().SetWrap(true);
    Apply(m_sheet, col, row, format);
}

void CSW4WExchange95::SetCellText(int col, int row, std::string_view text, const CSW4WFont& font)
{
    if (!m_sheet.IsInBounds(col, row))
        return;
    CSFormat format;
    CSCellFormat& r = format.Record();
    // Without a face name, the font is left unset in the format instead of adding an empty name to
    // the font list.
    if (!font.face.empty()) {
        r.flags |= CSCF_FONT;
        r.fontIndex = FindOrAddFontIndex(FromAnsi(font.face));
    }
    r.flags |= CSCF_SIZE | CSCF_CHARSET;
    // The record keeps the size in one byte, so 300 is held to 255 and 0 becomes 1.
    r.size = BYTE(std::clamp(font.size, 1, 255));
    r.charSet = BYTE(font.charSet);
    r.SetBold(font.weight == 700);
    r.SetItalic(font.italic);
    r.SetUnderline(font.underline);
    r.SetStrikeout(font.strikeout);
    CSCell* cell = m_sheet.GetOrCreateCell(WORD(row), BYTE(col));
    CCCellValue value;
    value.SetText(FromAnsi(text));
    cell->SetValueAndApplyFormat(*m_sheet.ctx(), value, format);
}

void CSW4WExchange95::SetHeaderText(std::string_view text, const CSW4WFont& font, int section)
{
    // Takes the whole header, changes one part and puts it back, so the other two parts keep their
    // text and font.
    CSHeaderFooterData data = m_sheet.GetHeader();
    const int at = section == 0 ? 0 : section == 2 ? 2 : 1;
    data.text[at] = CString(FromAnsi(text).c_str());
    data.font[at] = ToLogFont(font);
    m_sheet.SetHeader(data);
}

void CSW4WExchange95::SetFooterText(std::string_view text, const CSW4WFont& font, int section)
{
    CSHeaderFooterData data = m_sheet.GetFooter();
    const int at = section == 0 ? 0 : section == 2 ? 2 : 1;
    data.text[at] = CString(FromAnsi(text).c_str());
    data.font[at] = ToLogFont(font);
    m_sheet.SetFooter(data);
}

void CSW4WExchange95::GetDefaultFont(CSW4WFont& font)
{
    font = {};
    CSFormat format;
    m_sheet.GetDefaultDisplayFormat(format);
    FontOf(format, font);
}

int CSW4WExchange95::GetLastColumn()
{
    int col = 0, row = 0;
    m_sheet.GetLastCell(col, row);
    return std::clamp(col, 0, 255);
}

int CSW4WExchange95::GetLastRow()
{
    int col = 0, row = 0;
    m_sheet.GetLastCell(col, row);
    return std::max(row, 0);
}

int CSW4WExchange95::GetLeftMargin()
{
    return m_sheet.GetMargins()[0];
}

int CSW4WExchange95::GetRightMargin()
{
    return m_sheet.GetMargins()[2];
}

int CSW4WExchange95::GetPageWidth()
{
    int width = 0, height = 0;
    CSAppSettings::GetPaperSizeInPixels(m_sheet.GetPaperSize(), width, height);
    return width;
}

bool CSW4WExchange95::HasColumn(int col)
{
    // The size is checked first, because a column past the end of the counters has no count to ask
    // for.
    return col >= 0 && col < m_sheet.GetColumnCounterSize() && m_sheet.GetColumnCount(col) != 0;
}

bool CSW4WExchange95::HasRow(int row)
{
    return row >= 0 && row < m_sheet.GetRowCounterSize() && m_sheet.HasCellsInRow(row);
}

bool CSW4WExchange95::GetCellFontName(int col, int row, std::string& name)
{
    const CSCell* cell = m_sheet.FindCell(WORD(row), BYTE(col));
    if (!cell)
        return false;
    CSFormat format;
    // Uses the format as displayed, so a font the cell inherits can count as well as its own.
    m_sheet.GetCellDisplayFormat(format, col, row, cell);
    if (!format.Record().IsSet(CSCF_FONT))
        return false;
    name = qvwin::ToAnsi(GetFontNameByIndex(format.Record().fontIndex)).substr(0, 31);
    return !name.empty();
}

void CSW4WExchange95::GetHeaderSection(std::string& text, CSW4WFont& font, int section)
{
    const CSHeaderFooterData data = m_sheet.GetHeader();
    const int at = section == 0 ? 0 : section == 2 ? 2 : 1;
    text = qvwin::ToAnsi(std::u16string_view(data.text[at].GetString(), size_t(data.text[at].GetLength())));
    font = FromLogFont(data.font[at]);
}

void CSW4WExchange95::GetFooterSection(std::string& text, CSW4WFont& font, int section)
{
    const CSHeaderFooterData data = m_sheet.GetFooter();
    const int at = section == 0 ? 0 : section == 2 ? 2 : 1;
    text = qvwin::ToAnsi(std::u16string_view(data.text[at].GetString(), size_t(data.text[at].GetLength())));
    font = FromLogFont(data.font[at]);
}

int CSW4WExchange95::GetColumnWidth(int col)
{
    return m_sheet.GetColumnWidth(col);
}

int CSW4WExchange95::GetRowHeight(int row)
{
    return m_sheet.GetRowHeight(row);
}

bool CSW4WExchange95::GetCellBorders(int col, int row, int& left, int& top, int& right, int& bottom)
{
    const CSCell* cell = m_sheet.FindCell(WORD(row), BYTE(col));
    if (!cell)
        return false;
    CSFormat format;
    m_sheet.GetCellDisplayFormat(format, col, row, cell);
    const CSCellFormat& r = format.Record();
    // The order left, top, right, bottom must match the side numbers that GetBorderStyle takes.
    static constexpr DWORD kBits[4] = {CSCF_LEFTSTYLE, CSCF_TOPSTYLE, CSCF_RIGHTSTYLE, CSCF_BOTTOMSTYLE};
    int digits[4] = {};
    for (int side = 0; side < 4; ++side)
        if (r.IsSet(kBits[side]))
            digits[side] = kStyleToDigit[r.GetBorderStyle(side) & 7];
    left = digits[0], top = digits[1], right = digits[2], bottom = digits[3];
    // False when no side has a line, and the writer then keeps "0000", which the reader skips.
    return left || top || right || bottom;
}

bool CSW4WExchange95::GetCellText(int col, int row, std::string& text, CSW4WFont& font)
{
    // Each cell goes out with its displayed text and font.
    text.clear();
    font = {};
    const CSCell* cell = m_sheet.FindCell(WORD(row), BYTE(col));
    CSFormat format;
    // Runs even when there is no cell, so an empty place still yields a font for the SPF that
    // WriteTokens writes.
    m_sheet.GetCellDisplayFormat(format, col, row, cell);
    FontOf(format, font);
    if (!cell)
        return false;
    text = qvwin::ToAnsi(m_sheet.GetCellDisplayText(col, row));
    return !text.empty();
}

int CSW4WExchange95::GetHorizontalAlignment(int col, int row)
{
    CSFormat format;
    m_sheet.GetDisplayFormatAt(format, col, row);
    // Without an alignment of its own, a cell counts as left, kind 1; the vertical counterpart
    // falls back to 3, bottom.
    if (!format.Record().IsSet(CSCF_HALIGN))
        return 1;
    const int a = format.Record().GetHAlign();
    return a == 1 ? 2 : a == 2 ? 3 : 1;
}

int CSW4WExchange95::GetVerticalAlignment(int col, int row)
{
    CSFormat format;
    m_sheet.GetDisplayFormatAt(format, col, row);
    if (!format.Record().IsSet(CSCF_VALIGN))
        return 3;
    const int a = format.Record().GetVAlign();
    return a == 0 ? 1 : a == 1 ? 2 : 3;
}

void CSW4WExchange95::BeginProgress(int, int range)
{
    m_sheet.BeginProgress(100);
    // range is in the caller's units: bytes while reading, cells while writing.
    m_sheet.SetProgressRange(0, range);
}

void CSW4WExchange95::StepProgress(int value)
{
    m_sheet.StepProgress(value);
}

void CSW4WExchange95::EndProgress()
{
    m_sheet.EndProgress();
}

// ---- the workbook's entry points ----

bool OpenW4WFile(CSWorkbook& workbook, std::u16string_view path)
{
    // A file is always loaded into the first sheet, while SaveW4WFile writes the active one.
    CSDoc* sheet = workbook.GetSheet(0);
    if (!sheet)
        return false;
    CSW4WExchange95 exchange(*sheet);
    return exchange.Load(path) == 1;
}

bool SaveW4WFile(CSWorkbook& workbook, std::u16string_view path)
{
    CSDoc* sheet = workbook.GetActiveSheet();
    if (!sheet)
        return false;
    CSW4WExchange95 exchange(*sheet);
    // Kind 2 is the .doc row of kFormats, whatever extension path has, so the library is
    // W049T32w.DLL. For this kind WriteTokens leaves out DID, BRO and BCO, and with them row
    // heights and borders.
    return exchange.Save(path, 2) == 1;
}
