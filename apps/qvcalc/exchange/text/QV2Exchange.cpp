#include "apps/qvcalc/exchange/text/QV2Exchange.h"

#include "apps/qvcalc/datadlg/ImportPasswordDialog.h"
#include "apps/qvcalc/exchange/ReplaceFile.h"
#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/formats/Format.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "platform/mfcui/WinApp.h"
#include "platform/win/CodePage.h"
#include "platform/win/File.h"
#include "platform/win/Handle.h"
#include "support/qvcells/Formula.h"
#include "support/qvcells/NumberFormat.h"
#include "support/qvcells/Parse.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <mutex>

namespace {

// Every byte after the password line is XORed with the key; the password goes through the table.
// Both are fixed values of this program (the scrambling hides nothing from anyone who tries).
constexpr BYTE kScrambleKey = 0x1F;
constexpr std::array<BYTE, 8> kPasswordTable{0x17, 0x2B, 0x05, 0x3C, 0x11, 0x29, 0x0D, 0x33};

constexpr char kFieldEnd = ';';
constexpr char kCell = '\t';
constexpr char kLine = '\n';
constexpr char kSection = '\f';
constexpr char kEnd = 26;
constexpr size_t kMaxCellText = 1023;
constexpr size_t kMaxFileBytes = size_t(256) << 20;

struct UnitEntry {
    std::u16string symbol;
    int side;
};

std::array<UnitEntry, 8> DefaultUnits()
{
    return {{{u"\u00A3", 2}, {u"K", 1}, {u"DM", 1}, {u"FF", 1}, {u"cm", 2}, {u"m", 2}, {u"lbs", 2}, {u"kg", 2}}};
}

std::mutex g_unitLock;
std::array<UnitEntry, 8>& Units()
{
    static std::array<UnitEntry, 8> units = DefaultUnits();
    return units;
}

std::string ToOem(std::u16string_view text)
{
    if (text.empty())
        return {};
    const int need = WideCharToMultiByte(CP_OEMCP, 0, reinterpret_cast<LPCWSTR>(text.data()), int(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string out(size_t(std::max(need, 0)), '\0');
    if (need > 0)
        WideCharToMultiByte(CP_OEMCP, 0, reinterpret_cast<LPCWSTR>(text.data()), int(text.size()), out.data(), need,
                            nullptr, nullptr);
    return out;
}

std::u16string FromOem(std::string_view bytes)
{
    if (bytes.empty())
        return {};
    std::u16string out(bytes.size(), u'\0');
    const int got = MultiByteToWideChar(CP_OEMCP, 0, bytes.data(), int(bytes.size()),
                                        reinterpret_cast<LPWSTR>(out.data()), int(out.size()));
    out.resize(size_t(std::max(got, 0)));
    return out;
}

// A text as one field of a line: control characters (which would end the field, the line or
// the section) become blanks; at most what a reader takes.
std::string FieldText(std::u16string_view text, size_t room)
{
    std::string out = ToOem(text);
    for (char& c : out)
        if (BYTE(c) < 0x20 || c == 0x7F)
            c = ' ';
    if (out.size() > room)
        out.resize(room);
    return out;
}

char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c + 32) : c;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (LowerAscii(text[i]) != LowerAscii(prefix[i]))
            return false;
    return true;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Digits at p as a number; false without digits or beyond the limit.
bool EatNumber(std::string_view s, size_t& p, int& value, int limit = 0xFFFFFF)
{
    const size_t start = p;
    long long v = 0;
    while (p < s.size() && s[p] >= '0' && s[p] <= '9') {
        v = v * 10 + (s[p] - '0');
        if (v > limit)
            return false;
        ++p;
    }
    value = int(v);
    return p > start;
}

// "R<row>C<col>" and the blanks after it.
bool EatPosition(std::string_view line, size_t& p, int& col, int& row)
{
    p = 0;
    if (p >= line.size() || LowerAscii(line[p]) != 'r')
        return false;
    ++p;
    if (!EatNumber(line, p, row))
        return false;
    if (p >= line.size() || LowerAscii(line[p]) != 'c')
        return false;
    ++p;
    if (!EatNumber(line, p, col))
        return false;
    while (p < line.size() && IsBlank(line[p]))
        ++p;
    return true;
}

// "A1" (column letters A-Z or two letters, 1-based row), 0-based.
bool EatCell(std::string_view s, size_t& p, int& col, int& row)
{
    auto letter = [&](size_t i) { return i < s.size() && ((s[i] >= 'A' && s[i] <= 'Z') || (s[i] >= 'a' && s[i] <= 'z')); };
    if (!letter(p))
        return false;
    col = LowerAscii(s[p]) - 'a';
    ++p;
    if (letter(p)) {
        col = (col + 1) * 26 + (LowerAscii(s[p]) - 'a');
        ++p;
    }
    int number = 0;
    if (!EatNumber(s, p, number) || number < 1)
        return false;
    row = number - 1;
    return true;
}

std::string Number(long long v)
{
    return std::to_string(v);
}

bool ReadWholeFile(std::u16string_view path, std::vector<BYTE>& out)
{
    const std::u16string name(path);
    HANDLE h = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    out.clear();
    BYTE buffer[65536];
    DWORD got = 0;
    bool ok = true;
    while ((ok = ReadFile(h, buffer, sizeof buffer, &got, nullptr)) && got > 0) {
        if (out.size() + got > kMaxFileBytes) {
            ok = false;
            break;
        }
        out.insert(out.end(), buffer, buffer + got);
    }
    CloseHandle(h);
    return ok;
}

// The settings file of the unit strings, beside the exchanged file.
void LoadUnitLibraryBeside(std::u16string_view path)
{
    const size_t slash = path.find_last_of(u"/\\");
    const std::u16string folder(slash == std::u16string_view::npos ? std::u16string_view(u".") : path.substr(0, slash));
    std::vector<BYTE> bytes;
    if (ReadWholeFile(folder + u"/LIBRARY2.XQV", bytes))
        CSQV2Exchange::ReadUnitLibrary(bytes);
}

} // namespace

// ---- unit strings ----

std::u16string CSQV2Exchange::GetUnitSymbol(int entry)
{
    std::lock_guard<std::mutex> guard(g_unitLock);
    return entry >= 0 && entry < 8 ? Units()[size_t(entry)].symbol : std::u16string();
}

int CSQV2Exchange::GetUnitSide(int entry)
{
    std::lock_guard<std::mutex> guard(g_unitLock);
    return entry >= 0 && entry < 8 ? Units()[size_t(entry)].side : 0;
}

void CSQV2Exchange::ResetUnitStrings()
{
    std::lock_guard<std::mutex> guard(g_unitLock);
    Units() = DefaultUnits();
}

void CSQV2Exchange::ReadUnitLibrary(std::span<const BYTE> bytes)
{
    const std::string_view all(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::lock_guard<std::mutex> guard(g_unitLock);
    size_t start = 0;
    while (start < all.size()) {
        size_t end = all.find('\n', start);
        if (end == std::string_view::npos)
            end = all.size();
        std::string_view line = all.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        size_t p = 0;
        int col = 0, row = 0;
        if (!EatPosition(line, p, col, row) || row < 14 || row > 17 || col > 3)
            continue;
        const size_t quote = line.find('\'');
        if (quote == std::string_view::npos)
            continue;
        const std::string_view text = line.substr(quote + 1);
        UnitEntry& entry = Units()[size_t((row - 14) * 2 + (col >= 2 ? 1 : 0))];
        if (col == 0 || col == 2)
            entry.symbol = FromOem(text);
        else if (StartsWithNoCase(text, "leading"))
            entry.side = 1;
        else if (StartsWithNoCase(text, "trailing"))
            entry.side = 2;
    }
}

// ---- writing ----

CSQV2Exchange::CSQV2Exchange() = default;
CSQV2Exchange::~CSQV2Exchange() = default;

std::string CSQV2Exchange::ScramblePassword(std::u16string_view password)
{
    std::string bytes = ToOem(password);
    for (size_t i = 0; i < bytes.size(); ++i) {
        int b = BYTE(bytes[i]);
        if (b >= 'a' && b <= 'z')
            b -= 32;
        b += kPasswordTable[i % 8];
        if (b >= 256)
            b -= 255;
        if (b < 32)
            b += 32;
        // The field ends at ";": a password byte never stores as one.
        if (b == kFieldEnd)
            b = ':';
        bytes[i] = char(b);
    }
    return bytes;
}

std::string CSQV2Exchange::SaveBytes()
{
    const int lastCol = std::max(0, GetLastColumn());
    const int lastRow = std::max(0, GetLastRow());
    const long long cells = (long long)(lastCol + 1) * (lastRow + 1);
    BeginProgress(2, int(std::min<long long>(3 * cells, 0x7FFFFFFF)));
    long long progress = 0;
    auto step = [&](int col, int row) {
        StepProgress(int(std::min<long long>((long long)(lastCol + 1) * row + progress + col + 1, 0x7FFFFFFF)));
    };
    std::vector<std::u16string> names;
    if (GetNameCount() > 0)
        GetNames(names);

    std::string body;
    body += "--HDR2.0-- " + Number(lastRow + (names.empty() ? 0 : 1)) + " SS;";
    for (int col = 0; col <= lastCol; ++col) {
        if (col)
            body += ' ';
        body += Number(std::max(0, GetColumnWidth(col)));
    }
    body += kLine;

    int lastValueRow = -1;
    for (int row = lastRow; row >= 0 && lastValueRow < 0; --row)
        if (HasRow(row))
            lastValueRow = row;
    for (int row = 0; row <= lastValueRow; ++row) {
        if (HasRow(row)) {
            int previous = -1;
            for (int col = 0; col <= lastCol; ++col) {
                int kind = kPlain;
                std::u16string text;
                if (!HasColumn(col) || !GetCellValueText(col, row, kind, text))
                    continue;
                body.append(size_t(col - previous), kCell);
                previous = col;
                static constexpr const char* kPrefixes[] = {"", "'", "^", "\"", "*"};
                const std::string prefix = kPrefixes[std::clamp(kind, 0, 4)];
                body += prefix + FieldText(text, kMaxCellText - prefix.size());
                step(col, row);
            }
        }
        body += kLine;
    }
    progress += cells;

    std::string formulas;
    for (int row = 0; row <= lastRow; ++row) {
        if (!HasRow(row))
            continue;
        for (int col = 0; col <= lastCol; ++col) {
            std::u16string text;
            if (!HasColumn(col) || !GetCellFormulaText(col, row, text))
                continue;
            formulas += "R" + Number(row) + "C" + Number(col) + "\t=" + FieldText(text, std::string::npos) + kLine;
            step(col, row);
        }
    }
    progress += cells;
    for (size_t i = 0; i < names.size(); ++i) {
        const std::u16string& entry = names[i];
        const size_t blank = entry.find(u' ');
        if (blank == std::u16string::npos)
            continue;
        formulas += "R" + Number(lastRow + 1) + "C" + Number((long long)i) + "\t" +
                    FieldText(entry.substr(0, blank), std::string::npos) + "=(" +
                    FieldText(entry.substr(blank + 1), std::string::npos) + ")" + kLine;
    }

    std::string formats;
    for (int row = 0; row <= lastRow; ++row) {
        if (!HasRow(row))
            continue;
        for (int col = 0; col <= lastCol; ++col) {
            CSQV2CellFormat f;
            if (!HasColumn(col) || !GetCellFormat(col, row, f))
                continue;
            std::string codes;
            if (f.locked)
                codes += '#';
            if (f.hidden)
                codes += 'Z';
            if (f.align == 1)
                codes += 'L';
            if (f.hasNumber) {
                const CSQV2NumberFormat& n = f.number;
                if (n.kind == CSQV2NumberFormat::kDate) {
                    codes += 'D';
                    if (n.dateOrder == 0)
                        codes += 'l';
                    codes += n.dateOrder == 2 ? "dmy" : "mdy";
                } else {
                    if (n.kind == CSQV2NumberFormat::kCurrency) {
                        codes += '$';
                    } else if (n.kind == CSQV2NumberFormat::kPercent) {
                        codes += '%';
                    } else if (n.kind == CSQV2NumberFormat::kNumber && n.unitSide != 0) {
                        // The table entry with the format's string (and side, when one has both).
                        const std::u16string symbol = GetUnitString(n.unitIndex);
                        int entry = -1;
                        for (int i = 0; i < 8 && !symbol.empty(); ++i) {
                            if (GetUnitSymbol(i) != symbol)
                                continue;
                            if (entry < 0 || GetUnitSide(i) == n.unitSide)
                                entry = i;
                        }
                        if (entry >= 0)
                            codes += "U" + Number(entry);
                    }
                    if (n.negativeBrackets)
                        codes += '(';
                    if (n.thousands)
                        codes += ',';
                    if (n.decimals > 0)
                        codes += Number(std::min(n.decimals, 15));
                    if (n.kind == CSQV2NumberFormat::kScientific)
                        codes += 'E';
                    else if (n.decimals > 0)
                        codes += '.';
                }
            }
            if (codes.empty())
                continue;
            formats += "R" + Number(row) + "C" + Number(col) + "\t" + codes + kLine;
            step(col, row);
        }
    }

    if (!formulas.empty() || !formats.empty())
        body += kSection + formulas;
    if (!formats.empty())
        body += kSection + formats;
    body += kEnd;

    // A text stream: every LF byte is stored as CR LF. After the password line bytes are
    // scrambled, and a scrambled CR is stored as 0.
    std::string out;
    out.reserve(body.size() + body.size() / 8 + 64);
    const bool scrambled = IsProtected();
    if (scrambled)
        out += "--PWD--" + ScramblePassword(GetPassword()) + ";\r\n";
    for (char c : body) {
        BYTE b = BYTE(c);
        if (scrambled) {
            b ^= kScrambleKey;
            if (b == '\r')
                b = 0;
        }
        if (b == '\n')
            out += '\r';
        out += char(b);
    }
    out += "\r\n";
    EndProgress();
    return out;
}

int CSQV2Exchange::Save(std::u16string_view path)
{
    if (path.empty())
        return 0;
    LoadUnitLibraryBeside(path);
    const std::string bytes = SaveBytes();
    return WriteFileReplacing(path, std::span(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size())) ? 1 : 0;
}

// ---- reading ----

struct CSQV2Exchange::Reader {
    CSQV2Exchange& x;
    std::string_view s; // the whole file, line ends as LF, unscrambled
    size_t p = 0;

    // The line from p (without its LF); p moves past the LF.
    std::string_view Line()
    {
        size_t end = p;
        while (end < s.size() && s[end] != kLine && s[end] != kSection && s[end] != kEnd)
            ++end;
        const std::string_view line = s.substr(p, end - p);
        p = end < s.size() && s[end] == kLine ? end + 1 : end;
        return line;
    }
    bool AtSectionLine() const { return p < s.size() && s[p] != kSection && s[p] != kEnd; }

    void Widths()
    {
        const std::string_view line = Line();
        size_t q = 0;
        int index = 0;
        bool first = true;
        while (q < line.size()) {
            if (line[q] == ' ') {
                ++q;
                continue;
            }
            int value = 0;
            if (!EatNumber(line, q, value, 0xFFFF))
                break;
            if (first && value == 0)
                break;
            first = false;
            x.SetColumnWidth(index++, value);
        }
    }

    void Label(int col, int row, std::string_view text, bool keepApostrophe)
    {
        int align = 0;
        bool repeated = false;
        if (!text.empty()) {
            switch (text.front()) {
            case '"': align = 3; break;
            case '^': align = 2; break;
            case '\'': align = 1; break;
            case '*': repeated = true; break;
            default: break;
            }
            if (align > 1 || repeated || (align == 1 && !keepApostrophe))
                text.remove_prefix(1);
        }
        const std::u16string wide = FromOem(text);
        if (!wide.empty()) {
            if (repeated)
                x.SetRepeatedLabel(col, row, wide);
            else
                x.SetCellText(col, row, wide);
        }
        // The apostrophe only keeps a label a label: left alignment travels as the "L" code.
        if (align > 1)
            x.SetAlignment(col, row, align);
    }

    void Values()
    {
        int row = 0, col = -1;
        while (p < s.size()) {
            const char c = s[p];
            if (c == kCell) {
                ++p;
                col = std::min(col + 1, 0xFFFF);
                size_t end = p;
                while (end < s.size() && s[end] != kCell && s[end] != kLine && s[end] != kSection && s[end] != kEnd)
                    ++end;
                std::string text(s.substr(p, std::min(end - p, kMaxCellText)));
                p = end;
                // Box-drawing characters of the OEM page are frames, not text.
                for (char& b : text)
                    if (BYTE(b) >= 179 && BYTE(b) <= 218)
                        b = ' ';
                Label(col, row, text, true);
            } else if (c == kLine) {
                ++p;
                row = std::min(row + 1, 0xFFFFFF);
                col = -1;
            } else {
                break;
            }
        }
    }

    // The name lines of the formulas section from p on; p is left unchanged.
    void Names()
    {
        const size_t start = p;
        int prevCol = 0, prevRow = 0;
        int rect[4] = {0, 0, 0, 0};
        bool havePrevious = false;
        while (AtSectionLine()) {
            const std::string_view line = Line();
            size_t q = 0;
            int col = 0, row = 0;
            if (!EatPosition(line, q, col, row) || q >= line.size() || line[q] == '=')
                continue;
            const size_t eq = line.find('=', q);
            if (eq == std::string_view::npos)
                continue;
            std::string_view name = line.substr(q, eq - q);
            while (!name.empty() && IsBlank(name.back()))
                name.remove_suffix(1);
            size_t r = eq + 1;
            int next[4];
            if (r < line.size() && line[r] == '!') {
                if (!havePrevious)
                    continue;
                const int dc = col - prevCol, dr = row - prevRow;
                next[0] = rect[0] + dc, next[1] = rect[1] + dr, next[2] = rect[2] + dc, next[3] = rect[3] + dr;
                if (std::min({next[0], next[1], next[2], next[3]}) < 0)
                    continue;
            } else {
                if (r >= line.size() || line[r] != '(')
                    continue;
                ++r;
                if (!EatCell(line, r, next[0], next[1]))
                    continue;
                next[2] = next[0], next[3] = next[1];
                if (line.substr(r, 2) == "..") {
                    r += 2;
                    if (!EatCell(line, r, next[2], next[3]))
                        continue;
                }
                if (r >= line.size() || line[r] != ')')
                    continue;
            }
            if (name.empty())
                continue;
            std::copy(next, next + 4, rect);
            prevCol = col, prevRow = row, havePrevious = true;
            x.AddName(FromOem(name), rect[0], rect[1], rect[2], rect[3]);
        }
        p = start;
    }

    void Formulas()
    {
        cells::CTX* ctx = x.GetFormulaContext();
        std::unique_ptr<CCFormula> previous;
        std::string previousLabel;
        int prevCol = 0, prevRow = 0;
        while (AtSectionLine()) {
            const std::string_view line = Line();
            size_t q = 0;
            int col = 0, row = 0;
            if (!EatPosition(line, q, col, row) || q >= line.size() || line[q] != '=')
                continue;
            ++q;
            while (q < line.size() && IsBlank(line[q]))
                ++q;
            const std::string_view text = line.substr(q);
            if (!text.empty() && text.front() == '!') {
                if (previous) {
                    std::unique_ptr<CCFormula> moved(previous->Copy());
                    if (moved->UpdateInPaste(col - prevCol, row - prevRow)) {
                        previous.reset(moved->Copy());
                        x.SetCellFormula(col, row, std::move(moved));
                    }
                } else if (!previousLabel.empty()) {
                    Label(col, row, previousLabel, true);
                }
                prevCol = col, prevRow = row;
                continue;
            }
            prevCol = col, prevRow = row;
            const bool label = text.empty() || text.front() == '\'' || text.front() == '"' || text.front() == '^' ||
                               text.front() == '*';
            std::unique_ptr<CCFormula> formula;
            if (!label && ctx) {
                const std::u16string wide = FromOem(text);
                formula.reset(QVDOSParse(*ctx, reinterpret_cast<LPCWSTR>(wide.c_str())));
            }
            if (formula) {
                previous.reset(formula->Copy());
                previousLabel.clear();
                x.SetCellFormula(col, row, std::move(formula));
            } else {
                previous.reset();
                previousLabel = text;
                Label(col, row, text, true);
            }
        }
    }

    void Formats()
    {
        struct Applied {
            bool locked = false, hidden = false, left = false, number = false;
            CSQV2NumberFormat format;
        } previous;
        while (AtSectionLine()) {
            const std::string_view line = Line();
            size_t q = 0;
            int col = 0, row = 0;
            if (!EatPosition(line, q, col, row))
                continue;
            std::string_view codes = line.substr(q);
            while (!codes.empty() && IsBlank(codes.back()))
                codes.remove_suffix(1);
            Applied now;
            if (codes == "!") {
                now = previous;
            } else {
                int decimals = 0;
                for (size_t i = 0; i < codes.size(); ++i) {
                    const char c = codes[i];
                    switch (c) {
                    case '#': now.locked = true; break;
                    case 'Z': now.hidden = true; break;
                    case 'L': now.left = true; break;
                    case '$': now.number = true, now.format.kind = CSQV2NumberFormat::kCurrency; break;
                    case '%': now.number = true, now.format.kind = CSQV2NumberFormat::kPercent; break;
                    case 'E': now.number = true, now.format.kind = CSQV2NumberFormat::kScientific; break;
                    case '(': now.number = true, now.format.negativeBrackets = true; break;
                    case ',': now.number = true, now.format.thousands = true; break;
                    case '.': now.number = true; break; // marks the decimals before it as fixed
                    case 'U':
                        if (i + 1 < codes.size() && codes[i + 1] >= '0' && codes[i + 1] <= '7') {
                            const int entry = codes[++i] - '0';
                            now.number = true;
                            now.format.kind = CSQV2NumberFormat::kNumber;
                            now.format.unitIndex = x.GetUnitStringIndex(GetUnitSymbol(entry));
                            now.format.unitSide = GetUnitSide(entry);
                        }
                        break;
                    case 'D': {
                        now.number = true;
                        now.format.kind = CSQV2NumberFormat::kDate;
                        now.format.dateOrder = 1;
                        const char next = i + 1 < codes.size() ? LowerAscii(codes[i + 1]) : 0;
                        size_t skip = 0;
                        if (next == 'd')
                            now.format.dateOrder = 2, skip = 3;
                        else if (next == 'l')
                            now.format.dateOrder = 0, skip = 4;
                        else if (next == 'm' || next == 'y')
                            skip = 3;
                        i = std::min(i + skip, codes.size());
                        break;
                    }
                    default:
                        if (c >= '0' && c <= '9') {
                            now.number = true;
                            decimals = std::min(decimals * 10 + (c - '0'), 15);
                            now.format.decimals = decimals;
                        }
                        break; // "?" and anything unknown are ignored
                    }
                }
            }
            if (now.locked)
                x.SetLocked(col, row);
            if (now.hidden)
                x.SetHidden(col, row);
            if (now.left)
                x.SetAlignment(col, row, 1);
            if (now.number)
                x.SetNumberFormat(col, row, now.format);
            previous = now;
        }
    }
};

int CSQV2Exchange::LoadBytes(std::span<const BYTE> bytes)
{
    // Line ends as LF (the file is a text stream).
    std::string text;
    text.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            continue;
        text += char(bytes[i]);
    }
    size_t start = 0;
    if (StartsWithNoCase(text, "--PWD--")) {
        const size_t end = text.find(kFieldEnd);
        if (end == std::string::npos)
            return 0;
        const std::string_view stored = std::string_view(text).substr(7, end - 7);
        while (true) {
            std::u16string typed;
            if (!AskPassword(typed))
                return 0;
            if (ScramblePassword(typed) == stored)
                break;
            ReportWrongPassword();
        }
        // The password line ends with a plain line end; the rest is scrambled.
        start = end + 1;
        if (start < text.size() && text[start] == kLine)
            ++start;
        for (size_t i = start; i < text.size(); ++i) {
            BYTE b = BYTE(text[i]);
            if (b == 0)
                b = '\r';
            text[i] = char(b ^ kScrambleKey);
        }
    }
    Reader r{*this, text, start};
    const size_t headerEnd = text.find(kFieldEnd, start);
    if (headerEnd == std::string::npos)
        return 0;
    const std::string_view header = std::string_view(text).substr(start, headerEnd - start);
    if (!StartsWithNoCase(header, "--HDR2.0--") && !StartsWithNoCase(header, "--HDR1.0--"))
        return 0;
    size_t q = 10;
    while (q < header.size() && IsBlank(header[q]))
        ++q;
    int declared = 0;
    if (!EatNumber(header, q, declared))
        return 0;
    while (q < header.size() && IsBlank(header[q]))
        ++q;
    if (!StartsWithNoCase(header.substr(q), "ss"))
        return 0;

    SetDeclaredRowCount(declared);
    BeginProgress(1, int(std::min<size_t>(bytes.size(), 0x7FFFFFFF)));
    r.p = headerEnd + 1;
    r.Widths();
    r.Values();
    if (r.p < text.size() && text[r.p] == kSection) {
        ++r.p;
        r.Names();
        r.Formulas();
        if (r.p < text.size() && text[r.p] == kSection) {
            ++r.p;
            r.Formats();
        }
    }
    StepProgress(int(std::min<size_t>(bytes.size(), 0x7FFFFFFF)));
    EndProgress();
    return 1;
}

int CSQV2Exchange::Load(std::u16string_view path)
{
    std::vector<BYTE> bytes;
    if (!ReadWholeFile(path, bytes))
        return 0;
    LoadUnitLibraryBeside(path);
    return LoadBytes(bytes);
}

// ---- the sheet's binding ----

CSQV2Exchange95::CSQV2Exchange95(CSDoc& sheet) : m_sheet(sheet) {}

CSQV2Exchange95::~CSQV2Exchange95() = default;

cells::CTX* CSQV2Exchange95::GetFormulaContext()
{
    return m_sheet.ctx();
}

int CSQV2Exchange95::Load(std::u16string_view path)
{
    cells::CLCTXSwitch sw(*m_sheet.ctx(), cells::invariant_LCTX);
    m_pastTheSheet = {};
    const int result = CSQV2Exchange::Load(path);
    // A file opened is not an edit: no undo step of the load remains.
    m_sheet.ClearUndoAndRedo();
    if (result == 1)
        m_pastTheSheet.Report(path);
    return result;
}

int CSQV2Exchange95::Save(std::u16string_view path)
{
    cells::CLCTXSwitch sw(*m_sheet.ctx(), cells::invariant_LCTX);
    return CSQV2Exchange::Save(path);
}

void CSQV2Exchange95::SetColumnWidth(int col, int chars)
{
    if (chars > 0 && col >= 0 && col <= 255)
        m_sheet.CSViewTable::SetColumnWidth(col, std::min(chars * kCharWidth, 0xFFFF));
}

void CSQV2Exchange95::SetRepeatedLabel(int col, int row, std::u16string_view text)
{
    if (text.empty())
        return;
    if (!m_sheet.IsInBounds(col, row)) {
        m_pastTheSheet.Count();
        return;
    }
    const long long one = (long long)text.size() * kCharWidth;
    const long long width = m_sheet.GetColumnWidth(col);
    int copies = 2;
    while ((copies + 1) * one < width)
        ++copies;
    std::u16string repeated = u"'";
    for (int i = 0; i < copies; ++i)
        repeated += text;
    m_sheet.SetCellText(col, row, repeated);
}

void CSQV2Exchange95::SetCellText(int col, int row, std::u16string_view text)
{
    if (m_sheet.IsInBounds(col, row))
        m_sheet.SetCellText(col, row, text);
    else
        m_pastTheSheet.Count();
}

void CSQV2Exchange95::SetCellFormula(int col, int row, std::unique_ptr<CCFormula> formula)
{
    if (!formula)
        return;
    if (!m_sheet.IsInBounds(col, row)) {
        m_pastTheSheet.Count();
        return;
    }
    CSCell* cell = m_sheet.GetOrCreateCell(WORD(row), BYTE(col));
    cell->SetFormula(*m_sheet.ctx(), formula.release());
}

namespace {

// What the cell, its row and column and the sheet set, without the program's defaults: only
// what was given on purpose travels in the file.
CSFormat OwnFormat(const CSDoc& sheet, int col, int row, const CSCell* cell)
{
    CSFormat format;
    if (cell)
        cell->GetDisplayFormat(format, false);
    else
        sheet.MergeInheritedFormat(format, col, row);
    return format;
}

void ApplyToCell(CSDoc& sheet, int col, int row, const CSFormat& format)
{
    if (!sheet.IsInBounds(col, row))
        return;
    CSCell* cell = sheet.GetOrCreateCell(WORD(row), BYTE(col));
    cell->ApplyFormat(*sheet.ctx(), format);
    if (cell->IsEmpty())
        sheet.DeleteCell(BYTE(col), WORD(row));
}

} // namespace

void CSQV2Exchange95::SetAlignment(int col, int row, int kind)
{
    if (kind < 1 || kind > 3)
        return;
    CSFormat format;
    format.Record().SetHAlign(kind - 1);
    ApplyToCell(m_sheet, col, row, format);
}

void CSQV2Exchange95::SetLocked(int col, int row)
{
    CSFormat format;
    format.Engine().SetLock(TRUE);
    ApplyToCell(m_sheet, col, row, format);
}

void CSQV2Exchange95::SetHidden(int col, int row)
{
    CSFormat format;
    format.Engine().SetHide(TRUE);
    ApplyToCell(m_sheet, col, row, format);
}

int CSQV2Exchange95::GetUnitStringIndex(std::u16string_view symbol)
{
    return DoGetLTStringIndex(symbol);
}

void CSQV2Exchange95::SetNumberFormat(int col, int row, const CSQV2NumberFormat& record)
{
    CCNumberFormat nf;
    switch (record.kind) {
    case CSQV2NumberFormat::kDate:
        nf.SetDefault(NFT_DATE);
        nf.SetYearType(2);
        if (record.dateOrder == 0) {
            nf.SetMDOrder(TRUE);
            nf.SetYearType(0);
            nf.SetMonthType(0);
        } else {
            nf.SetMDOrder(record.dateOrder == 2);
        }
        break;
    case CSQV2NumberFormat::kScientific:
        nf.SetDefault(NFT_SCIENTIFIC);
        nf.SetPrecision(record.decimals);
        break;
    case CSQV2NumberFormat::kCurrency:
    case CSQV2NumberFormat::kPercent:
        nf.SetDefault(record.kind == CSQV2NumberFormat::kCurrency ? NFT_CURRENCY : NFT_PERCENT);
        nf.SetPrecision(record.decimals);
        nf.SetNegBr(record.negativeBrackets);
        nf.SetCommas(record.thousands);
        break;
    default:
        nf.SetDefault(NFT_FIXED);
        nf.SetPrecision(record.decimals);
        if ((record.unitSide == 1 || record.unitSide == 2) && record.unitIndex >= 0)
            nf.SetLTString(record.unitIndex, record.unitSide);
        else
            nf.SetLTString(-1, 0);
        nf.SetNegBr(record.negativeBrackets);
        nf.SetCommas(record.thousands);
        break;
    }
    CSFormat format;
    format.Engine().SetNumberFormat(nf);
    ApplyToCell(m_sheet, col, row, format);
}

void CSQV2Exchange95::BeginProgress(int, int range)
{
    m_sheet.BeginProgress(100);
    m_sheet.SetProgressRange(0, range);
}

void CSQV2Exchange95::StepProgress(int value)
{
    m_sheet.StepProgress(value);
}

void CSQV2Exchange95::EndProgress()
{
    m_sheet.EndProgress();
}

bool CSQV2Exchange95::AskPassword(std::u16string& password)
{
    return CSImportPasswordDialog::Request(AfxGetMainWnd(), password);
}

void CSQV2Exchange95::ReportWrongPassword()
{
    m_sheet.Warn(10038);
}

bool CSQV2Exchange95::IsProtected()
{
    return m_sheet.IsProtected();
}

std::u16string CSQV2Exchange95::GetPassword()
{
    return m_sheet.GetPassword();
}

std::u16string CSQV2Exchange95::GetUnitString(int index)
{
    return ::GetLTString(index);
}

int CSQV2Exchange95::GetLastColumn()
{
    int col = 0, row = 0;
    m_sheet.GetLastCell(col, row);
    return std::clamp(col, 0, 255);
}

int CSQV2Exchange95::GetLastRow()
{
    int col = 0, row = 0;
    m_sheet.GetLastCell(col, row);
    return std::max(row, 0);
}

int CSQV2Exchange95::GetDefaultColumnWidth()
{
    return m_sheet.GetDefaultColumnWidth() / kCharWidth;
}

int CSQV2Exchange95::GetColumnWidth(int col)
{
    return m_sheet.GetColumnWidth(col) / kCharWidth;
}

bool CSQV2Exchange95::HasColumn(int col)
{
    return col >= 0 && col < m_sheet.GetColumnCounterSize() && m_sheet.GetColumnCount(col) != 0;
}

bool CSQV2Exchange95::HasRow(int row)
{
    return row >= 0 && row < m_sheet.GetRowCounterSize() && m_sheet.HasCellsInRow(row);
}

bool CSQV2Exchange95::GetCellValueText(int col, int row, int& kind, std::u16string& text)
{
    kind = kPlain;
    CSCell* cell = m_sheet.FindCell(WORD(row), BYTE(col));
    if (!cell)
        return false;
    const CCCellValue& value = cell->GetValue();
    if (value.IsText()) {
        text = std::u16string(value.GetText().view());
        const CSFormat format = OwnFormat(m_sheet, col, row, cell);
        if (format.Record().IsSet(CSCF_HALIGN)) {
            const int align = format.Record().GetHAlign();
            kind = align == 0 ? kLeft : align == 1 ? kCentre : align == 2 ? kRight : kPlain;
        }
        if (kind == kPlain) {
            // A text that would be read as a number, a date or a formula (or lose a prefix)
            // keeps the label prefix.
            CCCellValue parsed;
            CCFormula* formula = nullptr;
            const int constant = _Parse(*m_sheet.ctx(), reinterpret_cast<LPCWSTR>(text.c_str()), parsed, &formula);
            delete formula;
            if (!text.empty() && (text.front() == u'\'' || text.front() == u'^' || text.front() == u'"' ||
                                  text.front() == u'*' || !constant || !parsed.IsText()))
                kind = kLeft;
        }
        return true;
    }
    if (value.IsNumber() && !value.IsLogical()) {
        // The shortest text that reads back as the same number.
        char buffer[32];
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, value.GetDouble()).ptr;
        text.assign(buffer, end);
        return true;
    }
    return false;
}

bool CSQV2Exchange95::GetCellFormulaText(int col, int row, std::u16string& text)
{
    CSCell* cell = m_sheet.FindCell(WORD(row), BYTE(col));
    if (!cell || !cell->GetFormula())
        return false;
    text = cell->GetFormula()->PrintText(*m_sheet.ctx());
    if (!text.empty() && text.front() == u'=')
        text.erase(0, 1);
    return true;
}

bool CSQV2Exchange95::GetCellFormat(int col, int row, CSQV2CellFormat& out)
{
    out = {};
    const CSFormat format = OwnFormat(m_sheet, col, row, m_sheet.FindCell(WORD(row), BYTE(col)));
    if (format.Record().IsSet(CSCF_HALIGN)) {
        const int align = format.Record().GetHAlign();
        out.align = align <= 2 ? align + 1 : 0;
    }
    const CCCellFormat& engine = format.Engine();
    out.locked = engine.IsLocked();
    out.hidden = engine.IsHidden();
    if (engine.IsNumberFormat()) {
        const CCNumberFormat& nf = engine.GetNumberFormat();
        CSQV2NumberFormat& n = out.number;
        out.hasNumber = true;
        switch (nf.GetType()) {
        case NFT_FIXED:
            n.kind = CSQV2NumberFormat::kNumber;
            n.decimals = nf.GetPrecision();
            n.negativeBrackets = nf.GetNegBr() != 0;
            n.thousands = nf.GetCommas() != 0;
            if (nf.IsLTString()) {
                n.unitIndex = nf.GetLTString();
                n.unitSide = (nf.getAttr1() & 0x80) ? 1 : 2;
            }
            break;
        case NFT_CURRENCY:
        case NFT_PERCENT:
            n.kind = nf.GetType() == NFT_CURRENCY ? CSQV2NumberFormat::kCurrency : CSQV2NumberFormat::kPercent;
            n.decimals = nf.GetPrecision();
            n.negativeBrackets = nf.GetNegBr() != 0;
            n.thousands = nf.GetCommas() != 0;
            break;
        case NFT_SCIENTIFIC:
            n.kind = CSQV2NumberFormat::kScientific;
            n.decimals = nf.GetPrecision();
            break;
        case NFT_DATE:
            n.kind = CSQV2NumberFormat::kDate;
            n.dateOrder = nf.GetYearType() == 0 || nf.GetMonthType() == 0 ? 0 : nf.GetMDOrder() ? 2 : 1;
            break;
        default: out.hasNumber = false; break;
        }
    }
    return out.align != 0 || out.locked || out.hidden || out.hasNumber;
}

// ---- the workbook's entry points ----

bool OpenQV2File(CSWorkbook& workbook, std::u16string_view path)
{
    CSDoc* sheet = workbook.GetSheet(0);
    if (!sheet)
        return false;
    CSQV2Exchange95 exchange(*sheet);
    return exchange.Load(path) == 1;
}

bool SaveQV2File(CSWorkbook& workbook, std::u16string_view path)
{
    CSDoc* sheet = workbook.GetActiveSheet();
    if (!sheet)
        return false;
    CSQV2Exchange95 exchange(*sheet);
    return exchange.Save(path) == 1;
}
