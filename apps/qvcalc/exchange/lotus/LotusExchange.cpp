#include "apps/qvcalc/exchange/lotus/LotusExchange.h"

#include "apps/qvcalc/exchange/ReplaceFile.h"
#include "apps/qvcalc/exchange/lotus/LotusFormula.h"
#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "platform/mfc/CString.h"
#include "platform/win/CodePage.h"
#include "platform/win/File.h"
#include "platform/win/Handle.h"
#include "platform/win/WinBase.h"
#include "support/qvcells/CTX.h"
#include "support/qvcells/Formula.h"
#include "support/qvcells/NumberFormat.h"
#include "support/qvcells/Parse.h"
#include "support/qvcells/Sheet.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

enum : WORD {
    kBof = 0,
    kEof = 1,
    kColW1 = 8,
    kColW2 = 10,
    kBlank = 12,
    kInteger = 13,
    kNumber = 14,
    kLabel = 15,
    kFormula = 16,
    kFooter = 37,
    kHeader = 38,
    kLabelFormat = 41,
};

WORD U16(std::span<const BYTE> d, size_t at)
{
    return WORD(d[at] | (d[at + 1] << 8));
}

double F64(std::span<const BYTE> d, size_t at)
{
    double v;
    std::memcpy(&v, d.data() + at, 8); // a little-endian IEEE double, as the machine's
    return v;
}

// ANSI bytes up to the first NUL (or the end).
std::u16string Ansi(std::span<const BYTE> bytes)
{
    const auto nul = std::find(bytes.begin(), bytes.end(), BYTE(0));
    const int count = int(nul - bytes.begin());
    if (count == 0)
        return {};
    std::u16string out(size_t(count), u'\0');
    const int got = MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<LPCSTR>(bytes.data()), count,
                                        reinterpret_cast<LPWSTR>(out.data()), count);
    out.resize(size_t(std::max(got, 0)));
    return out;
}

std::string ToAnsi(std::u16string_view text)
{
    std::string out = qvwin::ToAnsi(text);
    // A NUL would end the text early in every reader.
    std::replace(out.begin(), out.end(), '\0', '?');
    return out;
}

struct Writer {
    std::vector<BYTE> b;
    void U8(unsigned v) { b.push_back(BYTE(v)); }
    void U16(unsigned v)
    {
        U8(v & 0xFF);
        U8((v >> 8) & 0xFF);
    }
    void F64(double v)
    {
        BYTE raw[8];
        std::memcpy(raw, &v, 8);
        b.insert(b.end(), raw, raw + 8);
    }
    void Header(unsigned type, size_t length)
    {
        U16(type);
        U16(unsigned(length));
    }
    void Raw(const void* p, size_t n)
    {
        const BYTE* c = static_cast<const BYTE*>(p);
        b.insert(b.end(), c, c + n);
    }
};

// Splits a header or footer text at "|" into left, centre and right; text after a third bar
// stays in the right part.
void SplitParts(const std::u16string& text, std::u16string (&parts)[3])
{
    size_t start = 0;
    for (int i = 0; i < 3; ++i) {
        if (start > text.size()) {
            parts[i].clear();
            continue;
        }
        const size_t bar = i < 2 ? text.find(u'|', start) : std::u16string::npos;
        const size_t end = bar == std::u16string::npos ? text.size() : bar;
        parts[i] = text.substr(start, end - start);
        start = bar == std::u16string::npos ? text.size() + 1 : bar + 1;
    }
}

} // namespace

CSLotusImp::CSLotusImp(std::u16string_view path, CSWorkbook& workbook) : m_path(path), m_workbook(workbook) {}

CSLotusImp::~CSLotusImp() = default;

bool CSLotusImp::ReadFile(std::vector<BYTE>& out) const
{
    HANDLE h = CreateFileW(m_path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    out.clear();
    BYTE buffer[65536];
    DWORD got = 0;
    bool ok = true;
    while ((ok = ::ReadFile(h, buffer, sizeof buffer, &got, nullptr)) && got > 0) {
        if (out.size() + got > kMaxFileBytes) {
            ok = false;
            break;
        }
        out.insert(out.end(), buffer, buffer + got);
    }
    CloseHandle(h);
    return ok;
}

CSFormat CSLotusImp::MakeFormat(BYTE format)
{
    CSFormat f;
    CCNumberFormat nf;
    const int cls = (format >> 4) & 7;
    const int low = format & 0x0F;
    switch (cls) {
    case 1: nf.setType(NFT_SCIENTIFIC), nf.setPrecision(BYTE(low)); break;
    case 2: nf.setType(NFT_CURRENCY), nf.setPrecision(BYTE(low)); break;
    case 3: nf.setType(NFT_PERCENT), nf.setPrecision(BYTE(low)); break;
    case 7:
        if (low <= 1 || low >= 13) {
            nf.setType(NFT_GENERAL);
            nf.setPrecision(4);
        } else if (low == 2 || low == 4 || low == 3) {
            nf.setType(NFT_DATE);
            nf.setMonthType(low == 3 ? 1 : 2);
            nf.setYearType(low == 3 ? 1 : 2);
            nf.setMDOrder(FALSE);
        } else if (low >= 7) {
            nf.setType(NFT_TIME);
            nf.setTimeSeconds(TRUE);
        } else {
            return f; // text and hidden: the default
        }
        break;
    default: nf.setType(NFT_FIXED), nf.setPrecision(BYTE(low)); break;
    }
    f.Engine().SetNumberFormat(nf);
    return f;
}

BYTE CSLotusImp::FormatByte(const CSFormat& format)
{
    if (!format.Engine().IsNumberFormat())
        return 0x71;
    const BYTE p = BYTE(format.Engine().GetNFPrecision() & 0x0F);
    switch (format.Engine().GetNFType()) {
    case NFT_FIXED: return p; // fixed keeps its decimals
    case NFT_CURRENCY: return BYTE(0x20 + p);
    case NFT_PERCENT: return BYTE(0x30 + p);
    case NFT_SCIENTIFIC: return BYTE(0x10 + p);
    case NFT_TIME: return 0x7B;
    case NFT_DATE: return 0x72;
    case NFT_BOOLEAN: return 0x00;
    default: return 0x71;
    }
}

void CSLotusImp::ReadCell(WORD type, std::span<const BYTE> data)
{
    if (data.size() < 5)
        return;
    const BYTE formatByte = data[0];
    const WORD col = U16(data, 1);
    const WORD row = U16(data, 3);
    if (col > 255) {
        m_pastTheSheet.Count();
        return;
    }
    const std::span<const BYTE> value = data.subspan(5);
    CSFormat format = MakeFormat(formatByte);
    cells::CTX& ctx = *m_sheet->ctx();
    switch (type) {
    case kBlank:
        m_sheet->GetOrCreateCell(row, BYTE(col))->ApplyFormat(ctx, format);
        break;
    case kInteger:
        if (value.size() >= 2)
            m_sheet->GetOrCreateCell(row, BYTE(col))
                ->SetValueAndApplyFormat(ctx, CCCellValue(double(int16_t(U16(value, 0)))), format);
        break;
    case kNumber:
        if (value.size() >= 8) {
            double v = F64(value, 0);
            if (!std::isfinite(v))
                v = 0;
            m_sheet->GetOrCreateCell(row, BYTE(col))->SetValueAndApplyFormat(ctx, CCCellValue(v), format);
        }
        break;
    case kLabel: {
        if (value.empty())
            break;
        // The label's own prefix gives its alignment; the file's default one (LABELFMT) serves a
        // label without a known prefix.
        BYTE prefix = value[0];
        if (prefix != '\'' && prefix != '"' && prefix != '^' && prefix != '\\')
            prefix = m_labelPrefix;
        format.Record().SetHAlign(prefix == '"' ? 2 : prefix == '^' ? 1 : 0);
        CCCellValue text;
        text.SetText(LabelText(value));
        m_sheet->GetOrCreateCell(row, BYTE(col))->SetValueAndApplyFormat(ctx, text, format);
        break;
    }
    case kFormula: {
        if (value.size() < 10)
            break;
        double cached = F64(value, 0);
        if (!std::isfinite(cached))
            cached = 0;
        std::u16string text;
        CCFormula* formula = nullptr;
        if (FormulaText(col, row, value, text)) {
            cells::CLCTXSwitch sw(ctx, cells::invariant_LCTX);
            formula = ParseFormula(ctx, text.c_str());
        }
        CSCell* cell = m_sheet->GetOrCreateCell(row, BYTE(col));
        cell->SetValueAndApplyFormat(ctx, CCCellValue(cached), format);
        if (formula)
            cell->SetFormula(ctx, formula);
        break;
    }
    default:
        break;
    }
}

std::u16string CSLotusImp::LabelText(std::span<const BYTE> value)
{
    return Ansi(value.subspan(1));
}

bool CSLotusImp::FormulaText(WORD col, WORD row, std::span<const BYTE> value, std::u16string& text)
{
    const size_t length = std::min<size_t>(U16(value, 8), value.size() - 10);
    CSLotusUnparser unparser(col, row, value.subspan(10, length));
    return unparser.Translate(text);
}

bool CSLotusImp::FormulaData(WORD col, WORD row, const CCFormula* formula, std::vector<BYTE>& out)
{
    CSLotusReparse reparse{col, row};
    return reparse.Translate(formula, out);
}

void CSLotusImp::LabelData(char prefix, const std::string& text, std::vector<BYTE>& out)
{
    out.push_back(BYTE(prefix));
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

void CSLotusImp::ApplyHeaderFooter(bool header, std::span<const BYTE> data)
{
    std::u16string parts[3];
    SplitParts(Ansi(data), parts);
    CSHeaderFooterData hf = header ? m_sheet->GetHeader() : m_sheet->GetFooter();
    for (int i = 0; i < 3; ++i)
        hf.text[i] = CString(parts[i].c_str());
    if (header)
        m_sheet->SetHeader(hf);
    else
        m_sheet->SetFooter(hf);
}

bool CSLotusImp::ReadOneSheet(std::span<const BYTE> file)
{
    if (file.size() < 4 || U16(file, 0) != kBof)
        return false;
    m_sheet = m_workbook.GetSheet(0);
    if (!m_sheet)
        return false;
    m_labelPrefix = 0;
    size_t at = 4 + U16(file, 2);
    // Each record is found from the previous header's length, whatever its handler read; a
    // record cut off by the file's end ends the file as EOF does.
    while (at + 4 <= file.size()) {
        const WORD type = U16(file, at);
        const size_t length = U16(file, at + 2);
        if (at + 4 + length > file.size())
            break;
        const std::span<const BYTE> data = file.subspan(at + 4, length);
        at += 4 + length;
        switch (type) {
        case kEof: return true;
        case kColW1:
        case kColW2:
            if (data.size() >= 3 && U16(data, 0) <= 255 && data[2] > 0)
                m_sheet->CSViewTable::SetColumnWidth(U16(data, 0), data[2] * 8);
            break;
        case kBlank:
        case kInteger:
        case kNumber:
        case kLabel:
        case kFormula: ReadCell(type, data); break;
        case kFooter:
        case kHeader: ApplyHeaderFooter(type == kHeader, data); break;
        case kLabelFormat:
            if (!data.empty())
                m_labelPrefix = data[0];
            break;
        default: break;
        }
    }
    return true;
}

BOOL CSLotusImp::Import()
{
    std::vector<BYTE> file;
    return ReadFile(file) && ReadOneSheet(file);
}

std::vector<BYTE> CSLotusImp::WriteActiveSheet()
{
    Writer w;
    CSDoc* sheet = m_workbook.GetActiveSheet();
    if (!sheet)
        return {};
    cells::CTX& ctx = *sheet->ctx();
    int lastCol = 0, lastRow = 0;
    sheet->GetLastCell(lastCol, lastRow);
    lastCol = std::clamp(lastCol, 0, 255);
    lastRow = std::clamp(lastRow, 0, 65535);

    // The leading block: BOF, RANGE, calculation and window settings.
    w.Header(kBof, 2), w.U16(BofVersion());
    w.Header(6, 8), w.U16(0), w.U16(0), w.U16(unsigned(lastCol)), w.U16(unsigned(lastRow));
    w.Header(47, 1), w.U8(0x32);
    w.Header(2, 1), w.U8(0xFF);
    w.Header(3, 1), w.U8(0);
    w.Header(4, 1), w.U8(0);
    w.Header(5, 1), w.U8(0);
    w.Header(7, 31);
    w.U16(0), w.U16(0), w.U8(0xF1), w.U8(0);
    for (unsigned v : {8u, 8u, 20u, 0u, 0u, 0u, 0u, 0u, 0u, 4u, 4u, 72u})
        w.U16(v);
    w.U8(0);
    w.Header(49, 1), w.U8(1);
    w.Header(36, 1), w.U8(0);

    auto columnWidth = [&](int col) {
        w.Header(kColW1, 3), w.U16(unsigned(col));
        w.U8(unsigned(std::clamp(sheet->GetColumnWidth(col) >> 3, 1, 255)));
    };
    cells::CLCTXSwitch sw(ctx, cells::invariant_LCTX);
    for (int col = lastCol; col >= 0; --col) {
        for (int row = lastRow; row >= 0; --row) {
            CSCell* cell = sheet->FindCell(WORD(row), BYTE(col));
            if (!cell)
                continue;
            CSFormat format;
            cell->GetDisplayFormat(format, false);
            const CCCellValue& value = cell->GetValue();
            if (value.IsNumber() && (!format.Engine().IsNumberFormat() || format.Engine().GetNFType() == 0) &&
                value.GetNumberFormat().getType() != 0 && !value.IsLogical())
                format.Engine().SetNumberFormat(value.GetNumberFormat());
            if (cell->GetFormula()) {
                std::vector<BYTE> code;
                if (FormulaData(WORD(col), WORD(row), cell->GetFormula(), code)) {
                    w.Header(kFormula, 13 + code.size());
                    w.U8(FormatByte(format)), w.U16(unsigned(col)), w.U16(unsigned(row));
                    w.F64(value.IsNumber() && std::isfinite(value.GetDouble()) ? value.GetDouble() : 0.0);
                    w.Raw(code.data(), code.size());
                    columnWidth(col);
                    continue;
                }
            }
            if (value.IsText()) {
                // The prefix carries the alignment.
                const int align = format.Record().GetHAlign();
                const char prefix = align == 2 ? '"' : align == 1 ? '^' : '\'';
                std::string text = ToAnsi(value.GetText().view());
                text.resize(std::min<size_t>(text.size(), 0xFFFF - 7));
                std::vector<BYTE> data;
                LabelData(prefix, text, data);
                w.Header(kLabel, 5 + data.size());
                w.U8(0x71), w.U16(unsigned(col)), w.U16(unsigned(row));
                w.Raw(data.data(), data.size());
            } else if (value.IsNumber()) {
                w.Header(kNumber, 13);
                w.U8(FormatByte(format)), w.U16(unsigned(col)), w.U16(unsigned(row));
                w.F64(std::isfinite(value.GetDouble()) ? value.GetDouble() : 0.0);
            }
        }
        columnWidth(col);
    }

    // HEADER, then FOOTER: the parts joined by bars in a fixed 242-byte area.
    for (const bool header : {true, false}) {
        const CSHeaderFooterData hf = header ? sheet->GetHeader() : sheet->GetFooter();
        std::u16string joined;
        for (int i = 0; i < 3; ++i) {
            if (i)
                joined += u'|';
            joined.append(hf.text[i].GetString(), size_t(hf.text[i].GetLength()));
        }
        if (joined == u"||")
            joined.clear();
        std::string text = ToAnsi(std::u16string_view(joined).substr(0, 241));
        text.resize(std::min<size_t>(text.size(), 241));
        w.Header(header ? kHeader : kFooter, 242);
        w.Raw(text.data(), text.size());
        w.b.insert(w.b.end(), 242 - text.size(), 0);
    }
    w.Header(42, 16);
    w.b.insert(w.b.end(), 16, 0xFF);
    w.Header(kEof, 0);
    return std::move(w.b);
}

BOOL CSLotusImp::Export()
{
    if (m_path.empty())
        return FALSE;
    const std::vector<BYTE> bytes = WriteActiveSheet();
    return !bytes.empty() && WriteFileReplacing(m_path, bytes);
}

// ---- WK3 and WK4 ----

bool CSLotusImpNew::ReadAnyGeneration(std::span<const BYTE> file)
{
    if (file.size() < 6 || U16(file, 0) != kBof)
        return false;
    const WORD length = U16(file, 2);
    const WORD version = U16(file, 4);
    if ((version == 0x0404 || version == 0x0406) && length == 2)
        return ReadOneSheet(file);
    if (version == 0x1000) {
        if (length != 26 || file.size() < 8 || U16(file, 6) != 4)
            return false;
        return ReadMultiSheet(file);
    }
    if (version == 0x1002)
        return ReadMultiSheet(file);
    return false;
}

BOOL CSLotusImpNew::Import()
{
    std::vector<BYTE> file;
    return ReadFile(file) && ReadAnyGeneration(file);
}

namespace {

// Calls visit(type, data) for each whole record; false from visit stops the walk.
template <class Visit>
void Walk(std::span<const BYTE> file, Visit visit)
{
    size_t at = 0;
    while (at + 4 <= file.size()) {
        const WORD type = U16(file, at);
        const size_t length = U16(file, at + 2);
        if (at + 4 + length > file.size())
            return;
        if (!visit(type, file.subspan(at + 4, length)))
            return;
        at += 4 + length;
    }
}

} // namespace

bool CSLotusImpNew::ReadMultiSheet(std::span<const BYTE> file)
{
    int last = -1;
    bool password = false;
    Walk(file, [&](WORD type, std::span<const BYTE> data) {
        if (type == 6 && !data.empty())
            last = std::max(last, int(data[0]));
        password = type == 2;
        return type != kEof && type != 2;
    });
    if (password)
        return false;
    m_sheetCount = BYTE(std::clamp(last + 1, 1, CSWorkbook::kMaxSheets));
    m_workbook.InitSheets(m_sheetCount);
    for (int i = 0; i < m_sheetCount; ++i) {
        m_workbook.GetSheet(i);
        m_workbook.RenameSheet(i, CSLotusUnparser::ColumnLetters(i));
    }
    m_sheet = m_workbook.GetSheet(0);

    bool ok = true;
    Walk(file, [&](WORD type, std::span<const BYTE> data) {
        if (type == kEof)
            return false;
        if (type == 2) {
            ok = false;
            return false;
        }
        if (type == 27) {
            if (data.size() >= 2) {
                const WORD subtype = U16(data, 0);
                if (subtype == 2007)
                    RowHeights(data);
                else if (subtype == 14000)
                    SheetName(data);
            }
            return true;
        }
        if (type < 20 || type > 25 || data.size() < 4)
            return true;
        const WORD row = U16(data, 0);
        const int sheetNumber = data[2];
        const BYTE col = data[3];
        if (sheetNumber >= m_sheetCount)
            return true;
        CSDoc* sheet = m_workbook.GetSheet(sheetNumber);
        cells::CTX& ctx = *sheet->ctx();
        const std::span<const BYTE> rest = data.subspan(4);
        CCCellValue value;
        switch (type) {
        case 20: value.SetError(EK_VALUE); break; // ERR
        case 21: value.SetError(EK_NA); break;    // NA
        case 22: {
            if (rest.empty())
                return true;
            const std::u16string text = Ansi(rest.subspan(1));
            if (text.empty())
                return true;
            value.SetText(text);
            break;
        }
        case 23:
            if (rest.size() < 10)
                return true;
            value.Set(CSLotusUnparser::ExtendedReal(rest.first<10>()));
            break;
        case 24:
            if (rest.size() < 2)
                return true;
            value.Set(CSLotusUnparser::PackedNumber(U16(rest, 0)));
            break;
        case 25: {
            if (rest.size() < 10)
                return true;
            double cached = CSLotusUnparser::ExtendedReal(rest.first<10>());
            if (!std::isfinite(cached))
                cached = 0;
            CSLotusWK4Unpars unparser(col, row, rest.subspan(10));
            std::u16string text;
            CCFormula* formula = nullptr;
            if (unparser.Translate(text)) {
                cells::CLCTXSwitch sw(ctx, cells::invariant_LCTX);
                formula = ParseFormula(ctx, text.c_str());
            }
            CSCell* cell = sheet->GetOrCreateCell(row, col);
            cell->SetValue(ctx, CCCellValue(cached));
            if (formula)
                cell->SetFormula(ctx, formula);
            return true;
        }
        default: return true;
        }
        if (value.IsNumber() && !std::isfinite(value.GetDouble()))
            value.Set(0.0);
        sheet->GetOrCreateCell(row, col)->SetValue(ctx, value);
        return true;
    });
    if (!ok)
        return false;
    m_workbook.SetActiveSheet(0);
    return true;
}

void CSLotusImpNew::RowHeights(std::span<const BYTE> data)
{
    if (data.size() < 4 || data[2] >= m_sheetCount)
        return;
    CSDoc* sheet = m_workbook.GetSheet(data[2]);
    constexpr int dpi = 96;
    const int normal = MulDiv(MulDiv(16, 1440, dpi), 32, 20);
    for (size_t at = 4; at + 8 <= data.size(); at += 8) {
        const WORD row = U16(data, at);
        const WORD height = U16(data, at + 2);
        const BYTE flags = data[at + 6];
        if ((flags & 2) && height != normal)
            sheet->CSViewTable::SetRowHeight(row, std::clamp(MulDiv(height, dpi * 20, 46080), 1, 2000));
    }
}

void CSLotusImpNew::SheetName(std::span<const BYTE> data)
{
    if (data.size() < 4)
        return;
    const WORD number = U16(data, 2);
    const std::u16string name = Ansi(data.subspan(4));
    // A name the workbook cannot take, or one another sheet has, keeps the letters.
    if (number >= m_sheetCount || name.empty() || !CCSheet::IsValidSheetName(name) ||
        name.find(u' ') != std::u16string::npos)
        return;
    const int taken = m_workbook.FindSheetByName(name);
    if (taken >= 0 && taken != number)
        return;
    m_workbook.RenameSheet(number, name);
}

// ---- DOS Vantrel ----

bool CSVantroDosImpExp::ReadOwnVersion(std::span<const BYTE> file)
{
    if (file.size() < 6 || U16(file, 0) != kBof || U16(file, 2) != 2 || U16(file, 4) != kVersion)
        return false;
    return ReadOneSheet(file);
}

BOOL CSVantroDosImpExp::Import()
{
    std::vector<BYTE> file;
    return ReadFile(file) && ReadOwnVersion(file);
}

std::u16string CSVantroDosImpExp::LabelText(std::span<const BYTE> value)
{
    // The record's length decides, not the length byte.
    return value.size() > 2 ? Ansi(value.subspan(2)) : std::u16string();
}

bool CSVantroDosImpExp::FormulaText(WORD col, WORD row, std::span<const BYTE> value, std::u16string& text)
{
    if (value.size() < 14)
        return false;
    const size_t end = 10 + size_t(U16(value, 8));
    const size_t cells = 10 + size_t(U16(value, 10));
    const size_t ranges = 10 + size_t(U16(value, 12));
    if (cells < 14 || cells > ranges || ranges > end || end > value.size())
        return false;
    CSVantroDosUnparse unparser(col, WORD(row & 0x1FFF), value.subspan(14, cells - 14),
                                value.subspan(cells, ranges - cells), value.subspan(ranges, end - ranges));
    return unparser.Translate(text);
}

bool CSVantroDosImpExp::FormulaData(WORD col, WORD row, const CCFormula* formula, std::vector<BYTE>& out)
{
    CSVantroDosReparse reparse(col, row);
    return reparse.Translate(formula, out);
}

void CSVantroDosImpExp::LabelData(char prefix, const std::string& text, std::vector<BYTE>& out)
{
    out.push_back(BYTE(prefix));
    out.push_back(BYTE(std::min<size_t>(text.size(), 255)));
    out.insert(out.end(), text.begin(), text.end());
}

// ---- the workbook's routes ----

bool OpenLotusFile(CSWorkbook& workbook, std::u16string_view path)
{
    CSLotusImpNew exchange(path, workbook);
    const bool read = exchange.Import() != FALSE;
    if (read)
        exchange.PastTheSheet().Report(path);
    return read;
}

bool SaveLotusFile(CSWorkbook& workbook, std::u16string_view path)
{
    CSLotusImpNew exchange(path, workbook);
    return exchange.Export() != FALSE;
}

bool OpenVantrelDosFile(CSWorkbook& workbook, std::u16string_view path)
{
    CSVantroDosImpExp exchange(path, workbook);
    const bool read = exchange.Import() != FALSE;
    if (read)
        exchange.PastTheSheet().Report(path);
    return read;
}

bool SaveVantrelDosFile(CSWorkbook& workbook, std::u16string_view path)
{
    CSVantroDosImpExp exchange(path, workbook);
    return exchange.Export() != FALSE;
}
