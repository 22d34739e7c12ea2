#include "apps/qvcalc/exchange/text/TextExchange.h"

#include "apps/qvcalc/exchange/ReplaceFile.h"
#include "apps/qvcalc/model/sheet/Table.h"
#include "platform/win/CodePage.h"
#include "platform/win/File.h"
#include "platform/win/Handle.h"

#include <algorithm>
#include <vector>

namespace {

constexpr char16_t kQuote = u'"';

// The text as UTF-16 code units, with each unit's byte offset in the source.
struct DecodedText {
    std::u16string text;
    std::vector<size_t> offsets;
};

DecodedText Decode(std::span<const BYTE> bytes, bool unicode)
{
    DecodedText out;
    size_t start = 0;
    if (unicode) {
        if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE)
            start = 2;
        for (size_t i = start; i + 1 < bytes.size(); i += 2) {
            out.text += char16_t(bytes[i] | (bytes[i + 1] << 8));
            out.offsets.push_back(i);
        }
        return out;
    }
    // One code page for 8-bit text (the ANSI page, as on export), never the C library's locale.
    // The page is single-byte, so each byte is one unit and keeps its offset.
    const int count = int(std::min<size_t>(bytes.size(), 0x7FFFFFFF));
    out.text.resize(size_t(count));
    const int got = count ? MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<LPCSTR>(bytes.data()), count,
                                                reinterpret_cast<LPWSTR>(out.text.data()), count)
                          : 0;
    out.text.resize(size_t(std::max(got, 0)));
    out.offsets.resize(out.text.size());
    for (size_t i = 0; i < out.offsets.size(); ++i)
        out.offsets[i] = std::min(i, bytes.size());
    return out;
}

bool IsStopControl(char16_t c)
{
    return (c < 0x20 && c != u'\t' && c != u'\r' && c != u'\n') || c == 0x7F;
}

bool NeedsQuotes(std::u16string_view text, char16_t separator)
{
    if (text.empty())
        return false;
    if (text.front() == u' ' || text.back() == u' ')
        return true;
    return std::any_of(text.begin(), text.end(), [&](char16_t c) {
        return c == separator || c == kQuote || c == u'\r' || c == u'\n' || IsStopControl(c);
    });
}

} // namespace

void CSTextExchange::AppendField(std::u16string& out, std::u16string_view text, char16_t separator)
{
    if (!NeedsQuotes(text, separator)) {
        out += text;
        return;
    }
    out += kQuote;
    for (char16_t c : text) {
        if (c == kQuote)
            out += kQuote;
        out += c;
    }
    out += kQuote;
}

CSTextExchange::CSTextExchange() = default;
CSTextExchange::~CSTextExchange() = default;

void CSTextExchange::SetMode(int mode, bool unicode)
{
    m_mode = mode;
    m_unicode = unicode;
    m_columnSeparator = mode == kComma ? u',' : u'\t';
}

void CSTextExchange::GetExtent(int& lastCol, int& lastRow)
{
    lastCol = 0;
    lastRow = 0;
}

bool CSTextExchange::IsColumnUsed(int)
{
    return true;
}

bool CSTextExchange::IsRowUsed(int)
{
    return true;
}

std::u16string CSTextExchange::GetCellText(int, int)
{
    return {};
}

void CSTextExchange::BeginProgress(int, int) {}

void CSTextExchange::StepProgress(int) {}

void CSTextExchange::EndProgress() {}

CSTextImportResult CSTextExchange::ImportText(std::span<const BYTE> bytes)
{
    CSTextImportResult result;
    const DecodedText decoded = Decode(bytes, m_unicode);
    const std::u16string& t = decoded.text;
    const size_t n = t.size();
    int col = m_startCol;
    int row = m_startRow;
    int line = 1;
    size_t pos = 0;
    std::u16string field;
    BeginProgress(0, int(std::min<size_t>(bytes.size(), 0x7FFFFFFF)));
    struct End {
        CSTextExchange* x;
        ~End() { x->EndProgress(); }
    } end{this};
    while (pos < n) {
        field.clear();
        if (t[pos] == kQuote) {
            // A quoted run: separators and line breaks inside are text; "" is one quote.
            ++pos;
            while (pos < n) {
                const char16_t c = t[pos];
                if (c == kQuote) {
                    if (pos + 1 < n && t[pos + 1] == kQuote) {
                        field += kQuote;
                        pos += 2;
                        continue;
                    }
                    ++pos;
                    break;
                }
                if (IsStopControl(c))
                    break;
                if (c == u'\n' || (c == u'\r' && !(pos + 1 < n && t[pos + 1] == u'\n')))
                    ++line;
                field += c;
                ++pos;
            }
        }
        while (pos < n) {
            const char16_t c = t[pos];
            if (c == m_columnSeparator || c == u'\r' || c == u'\n' || IsStopControl(c))
                break;
            field += c;
            ++pos;
        }
        if (!field.empty()) {
            StoreField(col, row, field);
            StepProgress(int(std::min<size_t>(decoded.offsets[std::min(pos, n - 1)], 0x7FFFFFFF)));
        }
        if (pos >= n)
            break;
        const char16_t stop = t[pos];
        if (stop == m_columnSeparator) {
            col = std::min(col + 1, 0x7FFF);
        } else if (stop == u'\r' || stop == u'\n') {
            if (stop == u'\r' && pos + 1 < n && t[pos + 1] == u'\n')
                ++pos;
            row = std::min(row + 1, 0x7FFFFFF);
            col = m_startCol;
            ++line;
        } else {
            result.stopped = true;
            result.offset = decoded.offsets[pos];
            result.line = line;
            return result;
        }
        ++pos;
    }
    return result;
}

std::string CSTextExchange::ExportText()
{
    int lastCol = 0, lastRow = 0;
    GetExtent(lastCol, lastRow);
    const long long cells = (long long)(lastRow + 1) * (lastCol + 1);
    BeginProgress(1, int(std::min<long long>(cells, 0x7FFFFFFF)));
    std::u16string text;
    int pendingRows = 0;
    for (int row = 0; row <= lastRow; ++row) {
        bool written = false;
        if (IsRowUsed(row)) {
            int pendingCols = 0;
            for (int col = 0; col <= lastCol; ++col) {
                const std::u16string cell = IsColumnUsed(col) ? GetCellText(col, row) : std::u16string();
                if (cell.empty()) {
                    ++pendingCols;
                    continue;
                }
                for (; pendingRows > 0; --pendingRows)
                    text += u"\r\n";
                if (written)
                    text += m_columnSeparator;
                text.append(size_t(pendingCols), m_columnSeparator);
                pendingCols = 0;
                AppendField(text, cell, m_columnSeparator);
                written = true;
                StepProgress(int(std::min<long long>(col + (long long)(lastCol + 1) * row, 0x7FFFFFFF)));
            }
        }
        if (written)
            text += u"\r\n";
        else
            ++pendingRows;
    }
    EndProgress();
    std::string out;
    if (m_unicode) {
        if (text.empty())
            return out;
        out.reserve(2 + text.size() * 2);
        out += "\xFF\xFE";
        for (char16_t c : text) {
            out += char(c & 0xFF);
            out += char(c >> 8);
        }
        return out;
    }
    if (text.empty())
        return out;
    const int need = WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<LPCWSTR>(text.data()), int(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    out.resize(size_t(std::max(need, 0)));
    if (need > 0)
        WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<LPCWSTR>(text.data()), int(text.size()), out.data(), need,
                            nullptr, nullptr);
    return out;
}

// ---- the sheet's binding ----

CSTextExchange95::CSTextExchange95(CSTable& sheet)
    : m_sheet(sheet)
{
}

CSTextExchange95::~CSTextExchange95() = default;

void CSTextExchange95::StoreField(int col, int row, std::u16string_view text)
{
    // Fields beyond the sheet are dropped: the sheet refuses them.
    if (m_sheet.IsInBounds(col, row))
        m_sheet.SetCellText(col, row, text);
}

void CSTextExchange95::GetExtent(int& lastCol, int& lastRow)
{
    m_sheet.GetLastCell(lastCol, lastRow);
}

bool CSTextExchange95::IsColumnUsed(int col)
{
    return col >= 0 && col < m_sheet.GetColumnCounterSize() && m_sheet.GetColumnCount(col) != 0;
}

bool CSTextExchange95::IsRowUsed(int row)
{
    return row >= 0 && row < m_sheet.GetRowCounterSize() && m_sheet.HasCellsInRow(row);
}

std::u16string CSTextExchange95::GetCellText(int col, int row)
{
    return m_sheet.GetCellValueText(col, row);
}

void CSTextExchange95::BeginProgress(int, int total)
{
    m_sheet.BeginProgress(100);
    m_sheet.SetProgressRange(0, total);
}

void CSTextExchange95::StepProgress(int position)
{
    m_sheet.StepProgress(position);
}

void CSTextExchange95::EndProgress()
{
    m_sheet.EndProgress();
}

bool CSTextExchange95::ImportTextFile(int mode, bool unicode, std::u16string_view path, CSTextImportResult& result)
{
    const std::u16string name(path);
    HANDLE h = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    std::vector<BYTE> bytes;
    BYTE buffer[4096];
    DWORD got = 0;
    bool ok = true;
    while (true) {
        if (!ReadFile(h, buffer, sizeof buffer, &got, nullptr)) {
            ok = false;
            break;
        }
        if (got == 0)
            break;
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    CloseHandle(h);
    if (!ok)
        return false;
    SetMode(mode, unicode);
    result = ImportText(bytes);
    // A file opened is not an edit: no undo step of the import remains.
    m_sheet.ClearUndoAndRedo();
    return true;
}

bool CSTextExchange95::ExportTextFile(int mode, bool unicode, std::u16string_view path)
{
    SetMode(mode, unicode);
    const std::string bytes = ExportText();
    return WriteFileReplacing(path, std::span(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size()));
}
