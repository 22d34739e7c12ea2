#include "apps/qvcalc/exchange/text/TextExchange.h"

#include "apps/qvcalc/exchange/ReplaceFile.h"
#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/sheet/Table.h"
#include "support/qvcells/CellValue.h"
#include "support/qvcells/NumberFormat.h"
#include "support/qvcells/Sheet.h"
#include "platform/win/CodePage.h"
#include "platform/win/File.h"
#include "platform/win/Handle.h"

#include <algorithm>
#include <type_traits>
#include <vector>

namespace {

constexpr char16_t kQuote = u'"';

// The text's UTF-16 code units, decoded as they are read (a copy of the whole text held
// twice the file's size again); a unit's byte offset in the source follows from its index.
// The width is the type's, so the import's loops read each unit without testing it.
template <bool kWide>
class DecodedText {
public:
    explicit DecodedText(std::span<const BYTE> bytes) : m_bytes(bytes)
    {
        if constexpr (kWide) {
            if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE)
                m_start = 2;
            m_size = (bytes.size() - m_start) / 2;
        } else {
            // One code page for 8-bit text (the ANSI page, as on export), never the C library's
            // locale. The page is single-byte, so each byte is one unit and keeps its offset.
            m_size = bytes.size();
            for (int b = 0; b < 256; ++b) {
                const char byte = char(b);
                WCHAR unit = 0;
                m_page[size_t(b)] = MultiByteToWideChar(CP_ACP, 0, &byte, 1, &unit, 1) == 1 ? unit : u'?';
            }
        }
    }
    size_t size() const { return m_size; }
    char16_t operator[](size_t i) const
    {
        if constexpr (kWide)
            return char16_t(m_bytes[m_start + 2 * i] | (m_bytes[m_start + 2 * i + 1] << 8));
        else
            return m_page[m_bytes[i]];
    }
    size_t Offset(size_t i) const { return m_start + i * (kWide ? 2 : 1); }
    size_t Progress(size_t i) const { return Offset(i); }
    // Appends units [from, to) in one growth of the string.
    void AppendTo(std::u16string& out, size_t from, size_t to) const
    {
        size_t at = out.size();
        out.resize(at + (to - from));
        for (size_t i = from; i < to; ++i)
            out[at++] = (*this)[i];
    }

private:
    std::span<const BYTE> m_bytes;
    size_t m_start = 0; // bytes before the first unit (a byte order mark)
    size_t m_size = 0;
    struct NoPage {};
    [[no_unique_address]] std::conditional_t<kWide, NoPage, char16_t[256]> m_page{};
};

// Text decoded whole before the import (UTF-8 and big-endian UTF-16 files): its units, and
// their byte offsets found again from checkpoints along the source.
class DecodedUnits {
public:
    DecodedUnits(std::span<const BYTE> bytes, qvwin::TextEncoding encoding)
        : m_bytes(bytes), m_encoding(encoding), m_start(qvwin::ByteOrderMarkSize(encoding))
    {
        m_units = qvwin::DecodeText(std::span(reinterpret_cast<const char*>(bytes.data()), bytes.size()), encoding);
        if (Utf8()) {
            size_t at = std::min(m_start, bytes.size()), unit = 0;
            while (unit < m_units.size() && at < bytes.size()) {
                if (unit / kStep >= m_checkpoints.size())
                    m_checkpoints.emplace_back(unit, at);
                unit += UnitsOf(at);
                at += SequenceLength(at);
            }
        }
    }
    size_t size() const { return m_units.size(); }
    char16_t operator[](size_t i) const { return m_units[i]; }
    size_t Offset(size_t i) const
    {
        if (!Utf8())
            return m_start + 2 * i;
        // The last checkpoint at or before unit i, then the sequences up to it.
        auto it = std::upper_bound(m_checkpoints.begin(), m_checkpoints.end(), i,
                                   [](size_t unit, const auto& c) { return unit < c.first; });
        if (it == m_checkpoints.begin())
            return m_start;
        --it;
        size_t unit = it->first, at = it->second;
        while (unit < i && at < m_bytes.size()) {
            unit += UnitsOf(at);
            at += SequenceLength(at);
        }
        return at;
    }
    // Where the import is, for its progress only: in proportion for UTF-8.
    size_t Progress(size_t i) const
    {
        return Utf8() && !m_units.empty() ? size_t(double(i) / double(m_units.size()) * double(m_bytes.size()))
                                          : Offset(i);
    }
    void AppendTo(std::u16string& out, size_t from, size_t to) const { out.append(m_units, from, to - from); }

private:
    static constexpr size_t kStep = 256;
    bool Utf8() const
    {
        return m_encoding == qvwin::TextEncoding::Utf8 || m_encoding == qvwin::TextEncoding::Utf8Bom;
    }
    // The bytes of the UTF-8 sequence at byte `at` (1 for a byte that starts none) and the
    // UTF-16 units it decodes to: as qvwin::FromUtf8 decodes, each invalid byte one U+FFFD.
    size_t SequenceLength(size_t at) const
    {
        const BYTE b = m_bytes[at];
        const size_t n = b < 0xC0 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        return at + n <= m_bytes.size() ? n : 1;
    }
    size_t UnitsOf(size_t at) const { return SequenceLength(at) == 4 ? 2 : 1; }

    std::span<const BYTE> m_bytes;
    qvwin::TextEncoding m_encoding;
    size_t m_start;
    std::u16string m_units;
    std::vector<std::pair<size_t, size_t>> m_checkpoints; // (unit, byte offset)
};

bool IsStopControl(char16_t c)
{
    return (c < 0x20 && c != u'\t' && c != u'\r' && c != u'\n') || c == 0x7F;
}

// The length of the row that starts at pos, read as the import reads it (a quoted run holds
// line breaks), looking no further than limit + 1 units.
template <class Text>
size_t RowLength(const Text& t, size_t pos, char16_t separator, size_t limit)
{
    size_t i = pos;
    bool fieldStart = true;
    while (i < t.size() && i - pos <= limit) {
        const char16_t c = t[i];
        if (fieldStart && c == kQuote) {
            for (++i; i < t.size() && i - pos <= limit; ++i) {
                if (IsStopControl(t[i]))
                    return i - pos;
                if (t[i] == kQuote) {
                    if (i + 1 < t.size() && t[i + 1] == kQuote) {
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
            }
            fieldStart = false;
            continue;
        }
        if (c == u'\r' || c == u'\n' || IsStopControl(c))
            return i - pos;
        fieldStart = c == separator;
        ++i;
    }
    return i - pos;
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

// The number format that shows a plain numeral as the file wrote it ("1.10", "007", "3E-104",
// "1,722.9", "$198.0", "2.50%"): the general form drops such zeros, and export writes what a
// cell shows. Empty when the field is no plain numeral.
std::u16string WrittenNumberFormat(std::u16string_view field)
{
    size_t i = 0;
    if (i < field.size() && (field[i] == u'-' || field[i] == u'+'))
        ++i;
    const bool dollar = i < field.size() && field[i] == u'$';
    i += dollar;
    auto digits = [&] {
        const size_t from = i;
        while (i < field.size() && field[i] >= u'0' && field[i] <= u'9')
            ++i;
        return i - from;
    };
    const size_t wholeFrom = i;
    const size_t whole = digits();
    // Thousands in groups of three after a first group of one to three digits.
    bool grouped = false;
    while (whole >= 1 && whole <= 3 && i < field.size() && field[i] == u',') {
        const size_t at = i;
        ++i;
        if (digits() != 3) {
            i = at;
            break;
        }
        grouped = true;
    }
    if (grouped && field[wholeFrom] == u'0')
        return {};
    size_t fraction = 0, exponent = 0;
    bool point = false, exponentSign = false;
    if (i < field.size() && field[i] == u'.') {
        point = true;
        ++i;
        fraction = digits();
    }
    if (whole == 0 && fraction == 0)
        return {};
    if (i < field.size() && (field[i] == u'e' || field[i] == u'E')) {
        ++i;
        if (i < field.size() && (field[i] == u'-' || field[i] == u'+')) {
            exponentSign = true;
            ++i;
        }
        exponent = digits();
        if (exponent == 0 || !exponentSign || grouped || dollar)
            return {};
    }
    const bool percent = i < field.size() && field[i] == u'%';
    i += percent;
    if (i != field.size() || (percent && (exponent || dollar)))
        return {};
    std::u16string format = dollar ? u"$" : u"";
    if (grouped)
        format += u"#,##0";
    else // leading zeros (an account number, "007") keep the width written
        format += std::u16string(exponent == 0 && whole > 1 && field[wholeFrom] == u'0' ? whole : 1, u'0');
    if (point)
        format += u'.' + std::u16string(fraction, u'0');
    if (exponent)
        format += u"E+" + std::u16string(exponent, u'0');
    if (percent)
        format += u'%';
    return format;
}

std::u16string_view TrimBlanks(std::u16string_view text)
{
    const size_t from = text.find_first_not_of(u' ');
    if (from == std::u16string_view::npos)
        return {};
    return text.substr(from, text.find_last_not_of(u' ') - from + 1);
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
    if (m_unicode)
        return ImportUnits(DecodedText<true>(bytes), bytes.size());
    return ImportUnits(DecodedText<false>(bytes), bytes.size());
}

CSTextImportResult CSTextExchange::ImportText(std::span<const BYTE> bytes, qvwin::TextEncoding encoding)
{
    switch (encoding) {
    case qvwin::TextEncoding::Ansi: return ImportUnits(DecodedText<false>(bytes), bytes.size());
    case qvwin::TextEncoding::Utf16Le: return ImportUnits(DecodedText<true>(bytes), bytes.size());
    default: return ImportUnits(DecodedUnits(bytes, encoding), bytes.size());
    }
}

template <class Text>
CSTextImportResult CSTextExchange::ImportUnits(const Text& t, size_t byteCount)
{
    CSTextImportResult result;
    const Text& decoded = t;
    const size_t n = t.size();
    int col = m_startCol;
    int row = m_startRow;
    int line = 1;
    size_t pos = 0;
    size_t rowStart = 0;
    std::u16string field;
    BeginProgress(0, int(std::min<size_t>(byteCount, 0x7FFFFFFF)));
    struct End {
        CSTextExchange* x;
        ~End() { x->EndProgress(); }
    } end{this};
    while (pos < n) {
        field.clear();
        // A row longer than any a sheet holds stops the import before any of it is gathered
        // (measured only where the rest of the text could hold one: each row read twice else).
        if (pos == rowStart && n - pos > m_maxRowUnits &&
            RowLength(t, pos, m_columnSeparator, m_maxRowUnits) > m_maxRowUnits) {
            result.stopped = result.tooLong = true;
            result.offset = decoded.Offset(pos);
            result.line = line;
            return result;
        }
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
        // The unquoted run up to the separator, a line break or a stop control, taken at once.
        const size_t runStart = pos;
        while (pos < n) {
            const char16_t c = t[pos];
            if (c == m_columnSeparator || (c < 0x20 && c != u'\t') || c == 0x7F)
                break;
            ++pos;
        }
        t.AppendTo(field, runStart, pos);
        if (!field.empty()) {
            StoreField(col, row, field);
            StepProgress(int(std::min<size_t>(decoded.Progress(std::min(pos, n - 1)), 0x7FFFFFFF)));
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
            rowStart = pos + 1;
        } else {
            result.stopped = true;
            result.offset = decoded.Offset(pos);
            result.line = line;
            return result;
        }
        ++pos;
    }
    return result;
}

std::string CSTextExchange::ExportText()
{
    return ExportText(m_unicode ? qvwin::TextEncoding::Utf16Le : qvwin::TextEncoding::Ansi);
}

std::string CSTextExchange::ExportText(qvwin::TextEncoding encoding)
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
    if (text.empty())
        return {};
    return qvwin::EncodeText(text, encoding);
}

// ---- the sheet's binding ----

CSTextExchange95::CSTextExchange95(CSTable& sheet)
    : m_sheet(sheet)
{
}

CSTextExchange95::~CSTextExchange95() = default;

void CSTextExchange95::StoreField(int col, int row, std::u16string_view text)
{
    // Fields beyond the sheet are left out, and counted to be named: rows come in order. Blank
    // ones (a writer's trailing separators) hold nothing to lose.
    if (!m_sheet.IsInBounds(col, row)) {
        if (text.find_first_not_of(u" \t") == std::u16string_view::npos)
            return;
        if (m_sheet.IsInBounds(0, row)) {
            ++m_refused.fieldsPastLastColumn;
        } else if (row != m_lastRowPast) {
            m_lastRowPast = row;
            ++m_refused.rowsPastLastRow;
        }
        return;
    }
    m_sheet.SetCellText(col, row, text);
    if (m_keepWritten)
        KeepWrittenForm(col, row, text);
    // A field that leaves no cell was refused (a formula the engine cannot read): counted, the
    // first one kept to say where and what.
    if (m_sheet.FindCell(WORD(row), BYTE(col)) || text.find_first_not_of(u" \t") == std::u16string_view::npos)
        return;
    if (m_refused.refused++ > 0)
        return;
    m_refused.refusedCol = col;
    m_refused.refusedRow = row;
    m_refused.refusedLength = text.size();
    int depth = 0;
    for (const char16_t c : text)
        if (c == u'(')
            m_refused.refusedDepth = std::max(m_refused.refusedDepth, ++depth);
        else if (c == u')')
            --depth;
}

void CSTextExchange95::KeepWrittenForm(int col, int row, std::u16string_view text)
{
    CSCell* c = m_sheet.FindCell(WORD(row), BYTE(col));
    if (!c || c->GetFormula() || !c->GetValue().IsNumber() || c->GetValue().IsLogical())
        return;
    cells::CTX& ctx = *m_sheet.ctx();
    const std::u16string_view written = TrimBlanks(text);
    if (c->GetValueString(ctx) == written)
        return;
    const CCCellValue parsed = c->GetValue();
    // A date before the first day the workbook counts ("12/30/1899") is no date here: the text
    // it is, not a serial shown as another day or as "###".
    if (parsed.GetSubKind() == NSK_DATE && parsed.GetDouble() < 1) {
        m_sheet.SetCellText(col, row, u"'" + std::u16string(written));
        return;
    }
    const std::u16string format = WrittenNumberFormat(written);
    if (format.empty())
        return;
    CCNumberFormat shown;
    shown.setCustomFormat(format);
    CCCellValue value;
    value.Set(parsed.GetDouble(), shown);
    c->SetValue(ctx, value);
    if (c->GetValueString(ctx) == written)
        return;
    c->SetValue(ctx, parsed);
    // More digits than a number holds (an id, a card number): the text it is, every digit kept.
    if (written.find_first_of(u"eE") == std::u16string_view::npos &&
        std::count_if(written.begin(), written.end(), [](char16_t d) { return d >= u'0' && d <= u'9'; }) > 15)
        m_sheet.SetCellText(col, row, u"'" + std::u16string(written));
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

bool CSTextExchange95::ImportTextFile(int mode, std::u16string_view path, CSTextImportResult& result,
                                      qvwin::TextEncoding* read)
{
    const std::u16string name(path);
    HANDLE h = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    std::vector<BYTE> bytes;
    // The file's size up front: the bytes are held once, not grown into twice their size.
    LARGE_INTEGER size{};
    if (GetFileSizeEx(h, &size) && size.QuadPart > 0 && ULONGLONG(size.QuadPart) <= ULONGLONG(0x7FFFFFFF))
        bytes.reserve(size_t(size.QuadPart));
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
    const qvwin::TextEncoding encoding =
        qvwin::DetectTextEncoding(std::span(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (read)
        *read = encoding;
    SetMode(mode, encoding == qvwin::TextEncoding::Utf16Le || encoding == qvwin::TextEncoding::Utf16Be);
    m_lastRowPast = -1;
    // A file's text is its content: its numbers come back as written when saved again.
    m_keepWritten = true;
    struct KeptOff {
        bool& keep;
        ~KeptOff() { keep = false; }
    } keptOff{m_keepWritten};
    // One operation around the whole import: the fields' own edits record no undo step each,
    // and the engine recalculates and notifies once, at its end (each field had been an
    // operation of its own, with its step, its session and its recalculation).
    m_refused = {};
    // The fields queue no recalculation: every formula is calculated once when all are in.
    CCLoad load;
    if (CCWorkbook* book = m_sheet.GetWorkbook())
        load.AddAutomatic(*book);
    if (m_sheet.IsAutoCalc())
        load.Add(m_sheet);
    // The views and charts hear of the cells once, as one area, when all are in and calculated
    // (each field had told them on its own: a chart over the area read it all again each time).
    {
        const CSHeldCellNotices held(m_sheet);
        m_sheet.RunAsOneStep(CSRange{0, 0, 0, 0}, CSACT_CELLTEXT, [&] { result = ImportText(bytes, encoding); });
        load.Finish();
    }
    result.refused = m_refused.refused;
    result.refusedCol = m_refused.refusedCol;
    result.refusedRow = m_refused.refusedRow;
    result.refusedLength = m_refused.refusedLength;
    result.refusedDepth = m_refused.refusedDepth;
    result.rowsPastLastRow = m_refused.rowsPastLastRow;
    result.fieldsPastLastColumn = m_refused.fieldsPastLastColumn;
    // A file opened is not an edit: no undo step of the import remains.
    m_sheet.ClearUndoAndRedo();
    return true;
}

bool CSTextExchange95::ExportTextFile(int mode, qvwin::TextEncoding encoding, std::u16string_view path)
{
    SetMode(mode, encoding == qvwin::TextEncoding::Utf16Le || encoding == qvwin::TextEncoding::Utf16Be);
    const std::string bytes = ExportText(encoding);
    return WriteFileReplacing(path, std::span(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size()));
}
