/*
 * Stores a sheet as a run of coded commands and rebuilds it from them. Write emits the settings,
 * default format, column and row records, names, cells and end command in that order, then goes
 * back to fill in the command total. On reading, OnCommand works by brackets: an opening command
 * selects a cell, column, row, default format, header or footer, and the commands after it change
 * that target until its end command. The font table serves both directions, with a different
 * meaning in each. Begin comes before either direction and End after it, on failure too; the two
 * stream functions at the bottom keep that order.
 */
#include "apps/qvcalc/exchange/native/RWExchange.h"

#include "apps/qvcalc/exchange/native/WindowBlocks.h"

#include "apps/qvcalc/frame/AppPalette.h"
#include "apps/qvcalc/frame/AppSettings.h"
#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/exchange/RegionIndex.h"
#include "apps/qvcalc/model/formats/CellFormatTable.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/workbook/NameManager.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfc/MemFile.h"
#include "platform/win/CodePage.h"

#include <algorithm>

namespace {

void Put8(std::vector<BYTE>& b, DWORD v)
{
    b.push_back(BYTE(v));
}

// Low byte first, and bits above 16 are dropped: 0x1234 is stored as 34 12.
void Put16(std::vector<BYTE>& b, DWORD v)
{
    b.push_back(BYTE(v));
    b.push_back(BYTE(v >> 8));
}

void Put32(std::vector<BYTE>& b, DWORD v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(BYTE(v >> (8 * i)));
}

// Fields of one payload; a read past its end gives 0 and clears ok.
class Fields {
public:
    // Keeps only the pointer, so the payload has to outlive the reader.
    Fields(const BYTE* p, WORD n) : m_p(p), m_n(n) {}
    DWORD U8() { return Take(1); }
    DWORD U16() { return Take(2); }
    DWORD U32() { return Take(4); }
    size_t Left() const { return m_n - at; }
    // Take never sets this back to true, so one test after several reads covers them all.
    bool ok = true;
    size_t at = 0;

private:
    DWORD Take(size_t width)
    {
        // A failed read also moves to the end. With 3 bytes, U8 followed by U32 finds 1 + 4 > 3,
        // returns 0 and leaves at = 3, so later reads fail as well and Left gives 0.
        if (at + width > m_n) {
            ok = false;
            at = m_n;
            return 0;
        }
        DWORD v = 0;
        for (size_t i = 0; i < width; ++i)
            v |= DWORD(m_p[at + i]) << (8 * i);
        at += width;
        return v;
    }
    const BYTE* m_p;
    size_t m_n;
};

// The LOGFONTW as its 92 stored bytes.
void PutLogFont(std::vector<BYTE>& b, const LOGFONTW& f)
{
    // Five 4-byte values, eight single bytes and 32 two-byte units make 20 + 8 + 64 = 92 bytes.
    // GetLogFont reads the fields by position, so both functions must keep the same order.
    for (LONG v : {f.lfHeight, f.lfWidth, f.lfEscapement, f.lfOrientation, f.lfWeight})
        Put32(b, DWORD(v));
    for (BYTE v : {f.lfItalic, f.lfUnderline, f.lfStrikeOut, f.lfCharSet, f.lfOutPrecision, f.lfClipPrecision,
                   f.lfQuality, f.lfPitchAndFamily})
        Put8(b, v);
    for (int i = 0; i < 32; ++i)
        Put16(b, f.lfFaceName[i]);
}

LOGFONTW GetLogFont(Fields& in)
{
    // A short payload leaves the remaining fields 0; the caller tests in.ok before using the
    // result.
    LOGFONTW f{};
    f.lfHeight = LONG(in.U32());
    f.lfWidth = LONG(in.U32());
    f.lfEscapement = LONG(in.U32());
    f.lfOrientation = LONG(in.U32());
    f.lfWeight = LONG(in.U32());
    f.lfItalic = BYTE(in.U8());
    f.lfUnderline = BYTE(in.U8());
    f.lfStrikeOut = BYTE(in.U8());
    f.lfCharSet = BYTE(in.U8());
    f.lfOutPrecision = BYTE(in.U8());
    f.lfClipPrecision = BYTE(in.U8());
    f.lfQuality = BYTE(in.U8());
    f.lfPitchAndFamily = BYTE(in.U8());
    for (int i = 0; i < 32; ++i)
        f.lfFaceName[i] = char16_t(in.U16());
    // A stored name may fill all 32 units, so the last one is forced to be the terminator.
    f.lfFaceName[31] = 0;
    return f;
}

// A text with its terminator in the stream's form.
std::vector<BYTE> TerminatedText(const CCRWBase& x, std::u16string_view text)
{
    std::vector<BYTE> b = x.TextBytes(text);
    // One zero byte ends an 8-bit text; a 16-bit text needs the second one below, or its
    // terminator would be half a unit.
    b.push_back(0);
    if (!x.Is8BitStrings())
        b.push_back(0);
    return b;
}

// A payload's text up to its terminator: 8-bit texts are in the ANSI page, whatever form the
// stream's other texts take.
std::u16string TextUpToTerminator(const BYTE* p, size_t n, bool wide)
{
    std::u16string out;
    if (wide) {
        // Stops at the first pair that is zero in both bytes, or at the payload's end if there is
        // none. The i + 1 < n test leaves an odd last byte unread.
        for (size_t i = 0; i + 1 < n && (p[i] || p[i + 1]); i += 2)
            out.push_back(char16_t(p[i] | (p[i + 1] << 8)));
        return out;
    }
    size_t len = 0;
    while (len < n && p[len])
        ++len;
    // MultiByteToWideChar reports a length of 0 as an error, so an empty text returns before the
    // call.
    if (len == 0)
        return out;
    // The first call only measures. The length passed leaves out the terminator, so the result
    // holds none either; a failed conversion gives an empty text.
    const int units = MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<LPCSTR>(p), int(len), nullptr, 0);
    out.resize(size_t(units > 0 ? units : 0));
    if (units > 0)
        MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<LPCSTR>(p), int(len), out.data(), units);
    return out;
}

// Which name kinds the name payload carries.
constexpr DWORD kSheetName = 2;
// The kind is the first DWORD of a name payload. The reader turns either kind into a kSheetName
// entry and tells the name manager by its arguments which one it was.
constexpr DWORD kBookName = 3;

} // namespace

CSRWExchange::CSRWExchange(int fileVersion) : CCRWExchange(fileVersion) {}

CSRWExchange::~CSRWExchange() = default;

// Drops a cell still open without storing its attributes, so Read calls FinishCell itself first.
// The version, the cell manager and m_writing are left alone.
void CSRWExchange::Reset()
{
    m_count = 0;
    m_expected = 0;
    m_started = false;
    m_cellTarget = nullptr;
    m_windows.reset();
    m_cellAttrs = CSCellFormat();
    m_column = m_row = -1;
    m_inDefault = false;
    m_hf = nullptr;
    m_fonts.clear();
    SetCurCell(nullptr);
}

void CSRWExchange::Begin(CArchive& ar)
{
    Reset();
    // The version Write puts in the stream; on reading, the version command replaces it.
    m_version = 5;
    CCRWExchange::Begin(ar);
}

void CSRWExchange::End()
{
    CCRWExchange::End();
    Reset();
    // Reset leaves this pointer alone, so it is cleared here once the writing is over.
    m_writing = nullptr;
}

// The total covers what passes through here. Write sends the count command straight to
// CCRWBase::WriteCommand, so neither the placeholder nor its replacement is counted.
void CSRWExchange::WriteCountedCommand(WORD code, const void* data, WORD length)
{
    CCRWBase::WriteCommand(code, data, length);
    ++m_count;
}

void CSRWExchange::Put(WORD code, const std::vector<BYTE>& payload)
{
    // Every payload this exchange builds is bounded well below a command's limit; a longer one
    // (a name's areas past 64 KB) is not written rather than cut.
    if (payload.size() > 0xFFFF)
        return;
    // A payload refused above never gets here, so it is missing from the total as well as from the
    // stream.
    WriteCountedCommand(code, payload.data(), WORD(payload.size()));
}

CSDoc* CSRWExchange::Sheet() const
{
    // Gives null when there is no manager or it is not a CSDoc; the reading methods test for that
    // before they touch the sheet.
    return dynamic_cast<CSDoc*>(const_cast<CSRWExchange*>(this)->GetCellManager());
}

// ---- writing ----

void CSRWExchange::WriteSheet(CSDoc& sheet)
{
    SetCellManager(&sheet);
    Write(sheet, nullptr);
}

void CSRWExchange::WriteSheetRange(CSDoc& sheet, const std::vector<CSRange>& ranges)
{
    // A manager that is already set stays, unlike in WriteSheet, which always installs its own
    // sheet.
    if (!GetCellManager())
        SetCellManager(&sheet);
    // An empty list becomes null, which Write takes as the whole sheet.
    Write(sheet, ranges.empty() ? nullptr : &ranges);
}

void CSRWExchange::Write(CSDoc& sheet, const std::vector<CSRange>* ranges)
{
    CArchive* ar = GetArchive();
    // Throws before anything is written when there is no archive or it is open for loading.
    if (!ar || ar->IsLoading())
        AfxThrowArchiveException(CArchiveException::readOnly);
    m_writing = &sheet;
    m_count = 0;
    // While writing, an entry is a flag that the font's name has already gone out. While reading,
    // the same table maps stream font numbers to local ones.
    m_fonts.clear();
    std::vector<BYTE> b;
    Put32(b, DWORD(m_version));
    Put(CSCMD_VERSION, b);
    // The archive buffers its output, so without this flush the file position would lag behind
    // what has been written and countAt would point too early.
    ar->Flush();
    CFile* file = ar->GetFile();
    const ULONGLONG countAt = file->GetPosition();
    b.clear();
    Put32(b, 0);
    CCRWBase::WriteCommand(CSCMD_COUNT, b.data(), 4); // the total is written at the end

    // Print titles: the frozen columns and rows.
    const int frozenColumns[2] = {0, sheet.GetFrozenColumns() - 1}, frozenRows[2] = {0, sheet.GetFrozenRows() - 1};
    // Each pair holds the first and last frozen index: two frozen columns give {0, 1}. Null stands
    // for no frozen lines on that axis.
    WriteFrozenPaneRecords(*this, sheet.HasFrozenColumns() ? frozenColumns : nullptr,
                           sheet.HasFrozenRows() ? frozenRows : nullptr);
    b.clear();
    Put16(b, DWORD(sheet.GetPaperSize()));
    Put(CSCMD_PAPER, b);
    b.clear();
    Put8(b, DWORD(sheet.GetOrientation()));
    Put(CSCMD_ORIENTATION, b);
    b.clear();
    for (int m : sheet.GetMargins())
        Put32(b, DWORD(m));
    Put(CSCMD_MARGINS, b);
    WriteHeaderFooter(*sheet.GetHeaderRecord(), 0);
    WriteHeaderFooter(*sheet.GetFooterRecord(), 1);
    b.clear();
    Put32(b, DWORD(sheet.GetFirstPageNumber()));
    Put(CSCMD_FIRST_PAGE, b);
    // Each switch is one byte, written as exactly 1 or 0, because the reader takes only 1 as on.
    for (auto [code, value] : {std::pair<WORD, DWORD>{CSCMD_SHOW_FORMULAS, sheet.IsShowingFormulas() ? 1u : 0u},
                               {CSCMD_GRID, sheet.GetShowGrid() ? 1u : 0u},
                               {CSCMD_SHOW_BREAKS, sheet.GetShowPageBreaks() ? 1u : 0u}}) {
        b.clear();
        Put8(b, value);
        Put(code, b);
    }
    b.clear();
    Put16(b, DWORD(WORD(sheet.GetZoom())));
    Put(CSCMD_ZOOM, b);
    b.clear();
    Put8(b, sheet.GetAutoCalc() ? 1 : 0);
    Put(CSCMD_AUTOCALC, b);
    b.clear();
    Put32(b, sheet.ViewOptions().mask), Put32(b, sheet.ViewOptions().values);
    // The print options a file gave the sheet follow; builds that read two words skip them.
    if (sheet.OwnPrintOptions().mask)
        Put32(b, sheet.OwnPrintOptions().mask), Put32(b, sheet.OwnPrintOptions().values);
    // The payload is 8 bytes, or 16 with print options; the reader tells them apart by the bytes
    // left after the first pair.
    Put(CSCMD_VIEW_OPTIONS, b);

    // The default format, then every column and row record that is not empty.
    const CSTableFormat& def = sheet.GetDefaultRecord();
    // Opens the default bracket. The reader ignores a default width or height outside it, so both
    // must come before CSCMD_DEFAULT_END.
    Put(CSCMD_DEFAULT, {});
    b.clear();
    // The cast to WORD keeps the 16-bit pattern of a signed value, and the reader's cast to short
    // restores it.
    Put16(b, DWORD(WORD(def.columnWidth)));
    Put(CSCMD_DEFAULT_WIDTH, b);
    b.clear();
    Put16(b, DWORD(WORD(def.rowHeight)));
    Put(CSCMD_DEFAULT_HEIGHT, b);
    WriteFormat(def.Engine());
    WriteAttrs(def.Record());
    Put(CSCMD_DEFAULT_END, {});
    // A column index is stored in one byte and a row index in two, so the loops stop at 255 and
    // 65535 whatever the last record is.
    for (int c = 0; c <= std::min(sheet.GetLastColumnRecord(), 255); ++c)
        if (const CSRCFormat* rec = sheet.GetColumnRecord(c); rec && !CSViewTable::IsRecordEmpty(*rec))
            WriteLineRecord(0, 0, c, *rec, rec->size, rec->restoreSize, rec->pageBreak, rec->IsHidden(),
                            rec->IsCustomSize());
    for (int r = 0; r <= std::min(sheet.GetLastRowRecord(), 65535); ++r)
        if (const CSRCFormat* rec = sheet.GetRowRecord(r); rec && !CSViewTable::IsRecordEmpty(*rec))
            WriteLineRecord(1, 1, r, *rec, rec->size, rec->restoreSize, rec->pageBreak, rec->IsHidden(),
                            rec->IsCustomSize());

    WriteNames(sheet);

    // Cells.
    auto visit = [&](CCCell* c, int, int) {
        auto* cell = static_cast<CSCell*>(c);
        WriteCellBlock(sheet, *cell);
        return true;
    };
    if (!ranges) {
        int cols = 0, rows = 0;
        // Both bounds start at 0, so without the cell count test an empty sheet would still be
        // enumerated at 0, 0.
        sheet.GetLastCell(cols, rows);
        if (sheet.GetCellCount() != 0)
            sheet.EnumCells(0, 0, cols, rows, visit);
    } else {
        // Ranges that are not valid on this sheet are skipped, and each of the others is
        // enumerated on its own.
        for (const CSRange& r : *ranges)
            if (sheet.IsValidRange(r))
                sheet.EnumCells(r.left, r.top, r.right, r.bottom, visit);
    }
    WriteManager(&sheet);
    // The workbook's windows travel with its first sheet.
    if (CSWorkbook* wb = sheet.GetWorkbookDocument(); wb && !ranges && sheet.GetSheetIndex() == 0)
        WriteWindowBlocks(*wb, [this](WORD code, const std::vector<BYTE>& payload) { Put(code, payload); });
    // Read throws when no end command arrives, so this must be the last command of every sheet.
    Put(CSCMD_END, {});

    // The command total over its placeholder.
    ar->Flush();
    // The end is noted before seeking back, so that whatever the caller writes next follows the
    // sheet instead of overwriting it.
    const ULONGLONG end = file->GetPosition();
    file->Seek(LONGLONG(countAt), CFile::begin);
    b.clear();
    Put32(b, DWORD(m_count));
    CCRWBase::WriteCommand(CSCMD_COUNT, b.data(), 4);
    // The new total must reach the file before the seek below; left in the buffer, it would land
    // after the end command instead of over the placeholder.
    ar->Flush();
    file->Seek(LONGLONG(end), CFile::begin);
}

// Sends the header (0) or footer (1) as a bracket: a text and a font for each of the three
// sections, then the offset. Every section payload starts with its section number.
void CSRWExchange::WriteHeaderFooter(const CSHeaderFooterData& data, BYTE which)
{
    std::vector<BYTE> b;
    Put8(b, which);
    Put(CSCMD_HF, b);
    for (BYTE s = 0; s < 3; ++s) {
        b.clear();
        Put8(b, s);
        const std::vector<BYTE> text =
            TerminatedText(*this, std::u16string_view(data.text[s].GetString(), size_t(data.text[s].GetLength())));
        b.insert(b.end(), text.begin(), text.end());
        // The command code itself tells whether the text is 8-bit or 16-bit, so the reader picks
        // the decoding from the code alone.
        Put(Is8BitStrings() ? CSCMD_HF_TEXT8 : CSCMD_HF_TEXT, b);
        b.clear();
        Put8(b, s);
        PutLogFont(b, data.font[s]);
        Put(CSCMD_HF_FONT, b);
    }
    b.clear();
    Put32(b, DWORD(data.offset));
    Put(CSCMD_HF_OFFSET, b);
    Put(CSCMD_HF_END, {});
}

void CSRWExchange::WriteLineRecord(BYTE isRow, BYTE, int index, const CSFormat& record, WORD size, WORD restore,
                                   BYTE pageBreak, bool hidden, bool customSize)
{
    std::vector<BYTE> b;
    if (isRow)
        Put16(b, DWORD(index));
    else
        Put8(b, DWORD(index));
    Put(isRow ? CSCMD_ROW : CSCMD_COLUMN, b);
    // The size is written only for a line that has its own, so other lines add no size command to
    // the stream.
    if (customSize) {
        b.clear();
        Put16(b, size);
        Put(CSCMD_SIZE, b);
    }
    if (pageBreak) {
        b.clear();
        Put8(b, 1);
        Put(CSCMD_PAGE_BREAK, b);
    }
    WriteFormat(record.Engine());
    WriteAttrs(record.Record());
    // A hidden line's size to restore: a size command read while the line is hidden sets it,
    // so showing the line again gives its own size back.
    if (hidden && customSize && restore != 0) {
        // A hidden line's block can thus hold two size commands. The reader applies them in stream
        // order, so this one has to stay behind the first size and the formats.
        b.clear();
        Put16(b, restore);
        Put(CSCMD_SIZE, b);
    }
    Put(isRow ? CSCMD_ROW_END : CSCMD_COLUMN_END, {});
}

void CSRWExchange::WriteNames(CSDoc& sheet)
{
    CSWorkbook* wb = sheet.GetWorkbookDocument();
    const int index = sheet.GetSheetIndex();
    // Without a workbook or a place in it, no name can be assigned to this sheet.
    if (!wb || index < 0)
        return;
    CSNameManager& names = wb->GetNameManager();
    std::vector<std::u16string> list;
    names.GetNameList(list);
    for (const std::u16string& name : list) {
        // A name is written with the sheet it belongs to. One with a negative sheet number goes
        // out only when index is 0, so it is stored once for the workbook.
        const CSNamedRegion* item = names.FindName(name);
        // The workbook's own names travel with the first sheet.
        if (!item || !(item->sheet == index || (item->sheet < 0 && index == 0)))
            continue;
        // The name is built in memory first, because its length must be known before the command
        // is written.
        CMemFile file(256);
        {
            CArchive ar(&file, CArchive::store);
            // The kind must come first as a plain DWORD: the reader takes four bytes off the front
            // and passes the rest to the name loader unchanged.
            ar << (item->sheet < 0 ? kBookName : kSheetName) << CString(name.c_str());
            item->areas.WriteAreas(*sheet.ctx(), ar);
            // Closing flushes the archive into the memory file; its length is not complete before
            // that.
            ar.Close();
        }
        std::vector<BYTE> b(size_t(file.GetLength()));
        file.SeekToBegin();
        if (!b.empty())
            file.Read(b.data(), UINT(b.size()));
        Put(CSCMD_NAME, b);
    }
}

void CSRWExchange::WriteCellBlock(CSDoc& sheet, CSCell& cell)
{
    const CSCellFormat& attrs = CSCellFormatTable::Current()->GetAt(cell.GetRecordIndex());
    const bool hasComment = cell.GetComment() != nullptr;
    // A cell is left out only when it has no content, attributes, engine format or comment and is
    // not merged. Dropping any of these tests would lose cells that only carry that one thing.
    if (cell.IsEmpty() && !attrs.HasAttributes() && cell.CCCell::GetFormat().IsEmpty() && !hasComment &&
        !cell.IsMerged())
        return;
    std::vector<BYTE> b;
    // Column in one byte, then row in two: column 3, row 258 gives 03 02 01.
    Put8(b, cell.GetCol());
    Put16(b, cell.GetRow());
    Put(CSCMD_CELL, b);
    WriteAttrs(attrs);
    if (const CSCommentData* comment = cell.GetComment()) {
        // The note's id in the drawing layer; a note not bound yet keeps the id its file gave.
        const DWORD id = comment->GetNoteId() ? comment->GetNoteId() : comment->GetStoredNoteId();
        b.clear();
        Put32(b, id);
        Put(CSCMD_COMMENT, b);
    }
    (void)sheet;
    // The content goes inside the bracket, after the attributes, so the cell is already the
    // reader's current one when it arrives.
    WriteCell(&cell);
    Put(CSCMD_CELL_END, {});
}

void CSRWExchange::WriteAttrs(const CSCellFormat& attributes)
{
    // Works on a converted copy, and the flags of that copy decide which commands are written. A
    // member without its flag is not stored at all.
    const CSCellFormat a = attributes.StoredForm();
    const DWORD m = a.flags;
    std::vector<BYTE> b;
    auto one = [&](WORD code, DWORD value) {
        b.clear();
        Put8(b, value);
        Put(code, b);
    };
    if (m & 0x1FF) {
        if (m & CSCF_FONT) {
            const WORD index = WORD(a.fontIndex);
            // The name goes out once per stream, ahead of the first use of its number, so the
            // reader can already map the number when the font command arrives.
            if (m_fonts.size() <= index)
                m_fonts.resize(size_t(index) + 1, 0);
            if (!m_fonts[index]) {
                m_fonts[index] = 1;
                b.clear();
                Put32(b, index);
                const std::vector<BYTE> face = TerminatedText(*this, GetFontNameByIndex(index));
                b.insert(b.end(), face.begin(), face.end());
                Put(Is8BitStrings() ? CSCMD_FONT_NAME8 : CSCMD_FONT_NAME, b);
            }
            b.clear();
            Put16(b, index);
            Put(261, b);
        }
        if (m & CSCF_SIZE) {
            // A size between whole points adds its twentieths in a second byte, which readers
            // of the one-byte command pass over.
            b.clear();
            // A size of 10.5 points goes out as the two bytes 10 and 10, and a size of 10 as the
            // single byte 10.
            Put8(b, a.size);
            if (a.sizeTwentieths)
                Put8(b, a.sizeTwentieths);
            Put(262, b);
        }
        if (m & CSCF_CHARSET)
            one(263, a.charSet);
        // A style is written when its flag is set, even if the style itself is off, so "explicitly
        // not bold" survives as 0. The byte keeps the bit's own value, such as 2 for italic, and
        // the reader only tests for nonzero.
        if (m & CSCF_BOLD)
            one(264, a.style & 0x1);
        if (m & CSCF_ITALIC)
            one(265, a.style & 0x2);
        if (m & CSCF_UNDERLINE)
            one(266, a.style & 0x4);
        if (m & CSCF_STRIKEOUT)
            one(267, a.style & 0x8);
        // The colour is split over two members: its low four bits are the high half of style, the
        // next two sit in extra. Style 0x50 with extra 0x10 gives 0x15.
        if (m & CSCF_TEXTCOLOR)
            one(268, DWORD((a.extra & 0x30) | (a.style >> 4)));
        // Stored as an RGB value, not a palette index; the reader looks for the nearest entry of
        // its own palette.
        if (m & CSCF_BACKGROUND) {
            b.clear();
            Put32(b, PaletteIndexToRGB(a.background));
            Put(269, b);
        }
    }
    if (m & CSCF_BORDERS) {
        // The side is part of the code, 270 to 273 for styles and 274 to 277 for colours. A double
        // line adds 8 to its style: style 2 doubled is stored as 10.
        for (int side = 0; side < 4; ++side)
            if (m & (CSCF_LEFTSTYLE << side))
                one(WORD(270 + side), DWORD(a.GetBorderStyle(side) | (a.IsDoubleLine(side) ? 8 : 0)));
        for (int side = 0; side < 4; ++side)
            if (m & (CSCF_LEFTCOLOR << side))
                one(WORD(274 + side), DWORD(a.GetBorderColor(side)));
    }
    if (m & (CSCF_HALIGN | CSCF_VALIGN | CSCF_WRAP)) {
        if (m & CSCF_HALIGN)
            one(278, DWORD(a.alignment & 3));
        if (m & CSCF_VALIGN)
            one(279, DWORD((a.alignment >> 2) & 3));
        if (m & CSCF_WRAP)
            one(280, DWORD(a.alignment & 0x10));
    }
}

// ---- reading ----

void CSRWExchange::Read()
{
    Reset();
    CSDoc* sheet = Sheet();
    // The whole read runs in one session on the sheet, and each way out below has to end it with
    // this value.
    const int session = sheet ? sheet->DoBeginSession() : 0;
    try {
        CCRWExchange::Read();
    } catch (...) {
        // What was read of an open cell is stored before the session ends, and then the same
        // exception goes on to the caller.
        if (m_cellTarget)
            FinishCell();
        if (sheet)
            sheet->DoEndSession(session);
        throw;
    }
    // A stream may stop inside a cell; its collected attributes would be lost without this.
    if (m_cellTarget)
        FinishCell();
    if (sheet)
        sheet->DoEndSession(session);
    // A stream that ends without its end command was cut short.
    if (!m_stop)
        AfxThrowArchiveException(CArchiveException::endOfFile);
}

// Picks the target for engine formats: the open cell, then column, row and default record.
// AttrTarget must keep the same order, or the two halves of one record would go to different
// places.
CCCellFormat* CSRWExchange::GetCurTargetFormat()
{
    if (m_cellTarget)
        return CCRWExchange::GetCurTargetFormat();
    CSDoc* sheet = Sheet();
    if (!sheet)
        return nullptr;
    if (m_column >= 0)
        if (CSRCFormat* rec = sheet->GetColumnRecord(m_column))
            return &rec->Engine();
    if (m_row >= 0)
        if (CSRCFormat* rec = sheet->GetRowRecord(m_row))
            return &rec->Engine();
    if (m_inDefault)
        return &sheet->GetDefaultRecord().Engine();
    return nullptr;
}

CSCellFormat* CSRWExchange::AttrTarget()
{
    // A cell's attributes are collected here and not in the format table, whose entries are looked
    // up by value; FinishCell stores the complete set.
    if (m_cellTarget)
        return &m_cellAttrs;
    CSDoc* sheet = Sheet();
    if (!sheet)
        return nullptr;
    if (m_column >= 0)
        if (CSRCFormat* rec = sheet->GetColumnRecord(m_column))
            return &rec->Record();
    if (m_row >= 0)
        if (CSRCFormat* rec = sheet->GetRowRecord(m_row))
            return &rec->Record();
    if (m_inDefault)
        return &sheet->GetDefaultRecord().Record();
    // With nothing open there is no target, and ApplyAttr then ignores the command.
    return nullptr;
}

void CSRWExchange::ApplyAttr(WORD code, const BYTE* p, WORD length)
{
    CSCellFormat* a = AttrTarget();
    Fields in(p, length);
    // The font number is two bytes, the background four and the other attributes one. A payload
    // shorter than that changes nothing.
    const DWORD v = code == 261 ? in.U16() : code == 269 ? in.U32() : in.U8();
    if (!a || !in.ok)
        return;
    switch (code) {
    case 261: {
        DWORD index = v;
        // Translates the stream's font number into the local one. A number past the table, for
        // which no name was sent, is used as it stands.
        if (index < m_fonts.size())
            index = m_fonts[index];
        a->fontIndex = short(WORD(index));
        a->flags |= CSCF_FONT;
        return;
    }
    case 262: {
        a->size = BYTE(v), a->flags |= CSCF_SIZE;
        // The second byte is optional; without it the twentieths become 0. They are also dropped
        // when they reach 20 or the size is 0.
        const DWORD twentieths = length >= 2 ? in.U8() : 0;
        a->sizeTwentieths = BYTE(a->size && twentieths < 20 ? twentieths : 0);
        return;
    }
    case 263:
        a->charSet = BYTE(v), a->flags |= CSCF_CHARSET;
        return;
    case 264:
        a->SetBold(v != 0);
        return;
    case 265:
        a->SetItalic(v != 0);
        return;
    case 266:
        a->SetUnderline(v != 0);
        return;
    case 267:
        a->SetStrikeout(v != 0);
        return;
    case 268:
        // The reverse of the split in WriteAttrs: 0x15 puts 5 into the high half of style and 0x10
        // into extra, leaving the other bits as they were.
        a->style = BYTE((a->style & 0x0F) | ((v & 0x0F) << 4));
        a->extra = BYTE((a->extra & ~0x30) | (v & 0x30));
        a->flags |= CSCF_TEXTCOLOR;
        return;
    case 269:
        a->SetBackground(NearestAppPaletteIndex(COLORREF(v)));
        return;
    case 270:
    case 271:
    case 272:
    case 273: {
        const int side = code - 270;
        // Each side owns one byte of borders, with the style in its low three bits. Code 272 with
        // value 10 is side 2: style 2 goes to bits 16 to 18, and the 8 sets bit 2 of extra.
        a->borders = (a->borders & ~(DWORD(7) << (8 * side))) | (DWORD(v & 7) << (8 * side));
        if (v & 8)
            a->extra = BYTE(a->extra | (1 << side));
        a->flags |= CSCF_LEFTSTYLE << side;
        return;
    }
    case 274:
    case 275:
    case 276:
    case 277: {
        const int side = code - 274;
        // The colour takes the five bits above the style in the same byte, so for side 1 it starts
        // at bit 11 and the style below it is untouched.
        a->borders = (a->borders & ~(DWORD(31) << (8 * side + 3))) | (DWORD(v & 31) << (8 * side + 3));
        a->flags |= CSCF_LEFTCOLOR << side;
        return;
    }
    case 278:
        // One byte holds all three settings: horizontal in bits 0 and 1, vertical in bits 2 and 3,
        // wrap in 0x10. Each case clears only its own bits.
        a->alignment = BYTE((a->alignment & ~3) | (v & 3)), a->flags |= CSCF_HALIGN;
        return;
    case 279:
        a->alignment = BYTE((a->alignment & ~0xC) | ((v & 3) << 2)), a->flags |= CSCF_VALIGN;
        return;
    case 280:
        a->alignment = BYTE(v ? (a->alignment | 0x10) : (a->alignment & ~0x10)), a->flags |= CSCF_WRAP;
        return;
    default:
        return;
    }
}

void CSRWExchange::ApplyFontName(const BYTE* p, WORD length, bool wide)
{
    Fields in(p, length);
    const DWORD index = in.U32();
    if (!in.ok)
        return;
    // A stored index is at most a 16-bit font number; a larger one is a damaged stream (the
    // table would grow as large as it says).
    if (index > 0xFFFF)
        AfxThrowArchiveException(CArchiveException::badIndex);
    // The successful U32 read proves that at least four bytes are there, so the subtraction cannot
    // go below zero.
    const std::u16string face = TextUpToTerminator(p + 4, size_t(length) - 4, wide);
    // Gaps are filled with numbers that map to themselves. Index 3 on an empty table first gives
    // 0, 1, 2, 3; then only entry 3 is replaced.
    while (m_fonts.size() <= index)
        m_fonts.push_back(DWORD(m_fonts.size()));
    // An empty face name has nothing to look up, so its number maps to itself.
    m_fonts[index] = face.empty() ? index : DWORD(WORD(FindOrAddFontIndex(face)));
}

void CSRWExchange::FinishCell()
{
    CSDoc* sheet = Sheet();
    CSCell* cell = m_cellTarget;
    // The target is cleared before the work, so a second call for the same cell, such as an end
    // command after the cell was already closed, does nothing.
    m_cellTarget = nullptr;
    SetCurCell(nullptr);
    if (!sheet || !cell)
        return;
    // Equal attribute sets share one table entry, and the cell keeps only its index.
    cell->SetRecordIndex(CSCellFormatTable::Current()->FindOrAdd(m_cellAttrs));
    // The cell was created when its opening command arrived, before its content was known, so one
    // that turns out empty is removed again.
    if (cell->IsEmpty() && cell->CCCell::GetFormat().IsEmpty())
        sheet->DeleteCell(cell->GetCol(), cell->GetRow());
}

void CSRWExchange::CloseLine(bool rows)
{
    CSDoc* sheet = Sheet();
    // A reference, so that the last line closes whichever of the two members was chosen.
    int& index = rows ? m_row : m_column;
    if (sheet && index >= 0) {
        CSRCFormat* rec = rows ? sheet->GetRowRecord(index) : sheet->GetColumnRecord(index);
        // The opening command creates the record at once; one that received nothing is taken out
        // again.
        if (rec && CSViewTable::IsRecordEmpty(*rec))
            rows ? sheet->RemoveRowRecord(index) : sheet->RemoveColumnRecord(index);
    }
    index = -1;
}

void CSRWExchange::OnCommand(WORD code, void* data, WORD length)
{
    const BYTE* p = static_cast<const BYTE*>(data);
    // The first command must be the version; anything else is refused before it can change the
    // sheet.
    if (!m_started) {
        if (code != CSCMD_VERSION)
            AfxThrowArchiveException(CArchiveException::badIndex);
        m_started = true;
    }
    ++m_count;
    CSDoc* sheet = Sheet();
    Fields in(p, length);
    switch (code) {
    case CSCMD_VERSION:
        m_version = int(in.U32());
        return;
    case CSCMD_END:
        // The cell is closed before Stop. Stop is also what tells Read that the stream reached its
        // proper end.
        if (m_cellTarget)
            FinishCell();
        Stop();
        return;
    case CSCMD_COUNT:
        m_expected = in.U32();
        return;
    case CSCMD_CELL: {
        // A new cell closes one whose end command did not come, so its attributes are not mixed
        // into the next.
        if (m_cellTarget)
            FinishCell();
        const DWORD col = in.U8(), row = in.U16();
        // A cell outside the sheet leaves no cell target, so the comment and end commands that
        // follow for it do nothing.
        if (!in.ok || !sheet || !sheet->IsInBounds(int(col), int(row)))
            return;
        // This call takes the row first, while the stream has the column first.
        m_cellTarget = sheet->GetOrCreateCell(WORD(row), BYTE(col));
        SetCurCell(m_cellTarget);
        // Values of members without their bit would make equal blocks intern apart: they start
        // empty; the mask bits outside the attributes carry over.
        const DWORD kept = m_cellAttrs.flags & ~DWORD(CSCF_ATTRIBUTES);
        m_cellAttrs = CSCellFormat();
        m_cellAttrs.flags = kept;
        // The cell may have been on the sheet already, so its former format is cleared before the
        // stored one is applied.
        GetCurFormat()->Clear(CF_ALL);
        return;
    }
    case CSCMD_CELL_END:
        FinishCell();
        return;
    case CSCMD_DEFAULT:
        m_inDefault = true;
        return;
    case CSCMD_DEFAULT_WIDTH:
    case CSCMD_DEFAULT_HEIGHT: {
        const DWORD v = in.U16();
        if (!in.ok || !sheet || !m_inDefault)
            return;
        (code == CSCMD_DEFAULT_WIDTH ? sheet->GetDefaultRecord().columnWidth : sheet->GetDefaultRecord().rowHeight) =
            short(WORD(v));
        return;
    }
    case CSCMD_DEFAULT_END:
        // The sheet is told once, after the widths, heights and formats are all in place.
        if (sheet && m_inDefault)
            sheet->NotifyDefaultFormatChanged();
        m_inDefault = false;
        return;
    case CSCMD_COLUMN: {
        const DWORD col = in.U8();
        if (!in.ok || !sheet)
            return;
        // The record must exist before the commands that follow, since they look it up by m_column
        // and never create it.
        sheet->GetOrCreateColumnRecord(int(col));
        m_column = int(col);
        return;
    }
    case CSCMD_ROW: {
        const DWORD row = in.U16();
        if (!in.ok || !sheet)
            return;
        sheet->GetOrCreateRowRecord(int(row));
        m_row = int(row);
        return;
    }
    case CSCMD_SIZE:
    case CSCMD_PAGE_BREAK: {
        const DWORD v = code == CSCMD_SIZE ? in.U16() : in.U8();
        if (!in.ok || !sheet)
            return;
        // Applies to whichever line is open; with neither open, both entries are null and the
        // command has no effect.
        for (CSRCFormat* rec : {m_column >= 0 ? sheet->GetColumnRecord(m_column) : nullptr,
                                m_row >= 0 ? sheet->GetRowRecord(m_row) : nullptr}) {
            if (!rec)
                continue;
            if (code == CSCMD_PAGE_BREAK) {
                rec->pageBreak = v ? 1 : 0;
            } else {
                rec->SetSize(WORD(v));
            }
        }
        return;
    }
    case CSCMD_COLUMN_END:
        CloseLine(false);
        return;
    case CSCMD_ROW_END:
        CloseLine(true);
        return;
    case CSCMD_AUTOCALC: {
        const DWORD v = in.U8();
        if (in.ok && sheet)
            sheet->SetAutoCalc(v != 0, false);
        return;
    }
    case CSCMD_SHOW_FORMULAS:
    case CSCMD_GRID:
    case CSCMD_SHOW_BREAKS: {
        const DWORD v = in.U8();
        if (!in.ok || !sheet)
            return;
        if (code == CSCMD_SHOW_FORMULAS)
            sheet->SetShowFormulas(v == 1);
        else if (code == CSCMD_GRID)
            sheet->SetShowGrid(v == 1);
        else
            sheet->SetShowPageBreaks(v == 1);
        return;
    }
    case CSCMD_ZOOM: {
        const DWORD v = in.U16();
        // The zoom dialog's bounds: anything else is not a zoom this program wrote.
        if (in.ok && sheet && v >= 10 && v <= 400)
            sheet->SetZoom(int(v));
        return;
    }
    case CSCMD_MARGINS: {
        // All four values are read before the one test of in.ok, so a short payload never sets
        // some of the margins.
        std::array<int, 4> m{};
        for (int& x : m)
            x = int(in.U32());
        if (in.ok && sheet)
            sheet->SetMargins(m);
        return;
    }
    case CSCMD_FIRST_PAGE: {
        const DWORD v = in.U32();
        if (in.ok && sheet)
            sheet->SetFirstPageNumber(int(v));
        return;
    }
    case CSCMD_PAPER: {
        const DWORD v = in.U16();
        if (in.ok && sheet)
            sheet->SetPaperSize(int(v));
        return;
    }
    case CSCMD_ORIENTATION: {
        const DWORD v = in.U8();
        // Only 1 and 2 are accepted; any other value keeps the sheet's present orientation.
        if (in.ok && sheet && (v == 1 || v == 2))
            sheet->SetOrientation(int(v));
        return;
    }
    case CSCMD_PRINT_TITLE_COLUMNS:
    case CSCMD_PRINT_TITLE_ROWS: {
        const int first = int(in.U32()), last = int(in.U32());
        // Frozen lines always start at 0, so a span that begins elsewhere cannot be turned into
        // them and is ignored.
        if (!in.ok || !sheet || first != 0 || last < 0)
            return;
        const bool cols = code == CSCMD_PRINT_TITLE_COLUMNS;
        if (cols ? last > 255 : last > 65535)
            return;
        // The last index becomes a count: last 1 means two frozen columns. Columns and rows arrive
        // in separate commands, so the other axis is passed back with its present count.
        sheet->SetFrozenPanes(cols ? last + 1 : sheet->GetFrozenColumns(), cols ? sheet->GetFrozenRows() : last + 1);
        return;
    }
    case CSCMD_HF: {
        const DWORD which = in.U8();
        // The text, font and offset commands write through this pointer until CSCMD_HF_END clears
        // it.
        if (in.ok && sheet && which <= 1)
            m_hf = which == 0 ? sheet->GetHeaderRecord() : sheet->GetFooterRecord();
        return;
    }
    case CSCMD_HF_TEXT8:
    case CSCMD_HF_TEXT: {
        const DWORD section = in.U8();
        if (!m_hf || !in.ok || section > 2)
            return;
        // Text begins after the section byte. A payload of that byte alone sets the section to an
        // empty text.
        const std::u16string text =
            length >= 2 ? TextUpToTerminator(p + 1, size_t(length) - 1, code == CSCMD_HF_TEXT) : std::u16string();
        m_hf->text[section] = CString(text.c_str());
        return;
    }
    case CSCMD_HF_FONT: {
        const DWORD section = in.U8();
        const LOGFONTW f = GetLogFont(in);
        // in.ok covers the section byte and all 92 font bytes, so a cut payload leaves the old
        // font whole.
        if (m_hf && in.ok && section <= 2)
            m_hf->font[section] = f;
        return;
    }
    case CSCMD_HF_OFFSET: {
        const DWORD v = in.U32();
        if (m_hf && in.ok)
            m_hf->offset = int(v);
        return;
    }
    case CSCMD_HF_END:
        m_hf = nullptr;
        return;
    case CSCMD_FONT_NAME8:
    case CSCMD_FONT_NAME:
        ApplyFontName(p, length, code == CSCMD_FONT_NAME);
        return;
    case CSCMD_COMMENT: {
        const DWORD id = in.U32();
        if (!in.ok || !m_cellTarget)
            return;
        // The drawing layer binds the note by this id once the drawings are read.
        auto comment = std::make_unique<CSCommentData>(m_cellTarget);
        comment->SetStoredNoteId(id);
        m_cellTarget->SetComment(std::move(comment));
        return;
    }
    case CSCMD_NAME: {
        // The kind takes four bytes, and the p + 4 below relies on them being there.
        if (!sheet || length < 4)
            return;
        CSWorkbook* wb = sheet->GetWorkbookDocument();
        const int index = sheet->GetSheetIndex();
        if (!wb || index < 0)
            return;
        const DWORD kind = Fields(p, length).U32();
        if (kind != kSheetName && kind != kBookName)
            return;
        // The name loader reads a counted list of kind-2 entries.
        std::vector<BYTE> list;
        // Rebuilds a list of one entry: count 1, kind 2, then the payload after its own kind. A
        // workbook name is entered as kind 2 too, since the loader reads no other here.
        Put32(list, 1);
        Put32(list, kSheetName);
        list.insert(list.end(), p + 4, p + length);
        // CMemFile works directly on the vector's bytes, so list must outlive it and must not be
        // changed from here on.
        CMemFile file(list.data(), UINT(list.size()));
        CArchive ar(&file, CArchive::load | CArchive::bNoFlushOnDelete);
        const bool book = kind == kBookName;
        // A workbook name is loaded with sheet number -1 and no sheet; a sheet name gets this
        // sheet and its index.
        wb->GetNameManager().ReadSheetItems(ar, *sheet->ctx(), book ? -1 : index, book ? nullptr : sheet);
        return;
    }
    case CSCMD_VIEW_OPTIONS: {
        const DWORD mask = in.U32(), values = in.U32();
        if (in.ok && sheet)
            sheet->ViewOptions() = SSPrintViewOptions{mask, values};
        // The second pair is optional; when it is missing, the sheet's own print options stay as
        // they are.
        if (in.ok && sheet && in.Left() >= 8) {
            const DWORD printMask = in.U32(), printValues = in.U32();
            sheet->OwnPrintOptions() = SSPrintViewOptions{printMask, printValues};
        }
        return;
    }
    case 306:
    case 307:
    case 308:
    case 309:
    case 310:
    case 311:
    case 312:
    case 313:
    case 314:
    case 315:
    case 317:
    case 319:
    case 320:
        // Windows are restored from the first sheet only.
        if (sheet && sheet->GetSheetIndex() == 0) {
            // Created at the first window command and kept for the later ones, so a single reader
            // sees the whole series. On other sheets these commands are passed over.
            if (!m_windows)
                m_windows = std::make_unique<CSWindowBlockReader>(sheet->GetWorkbookDocument());
            m_windows->Command(code, p, length);
        }
        return;
    case CSCMD_OLD_NAME: {
        // An older stream's name of one rectangle on this sheet; an invalid name defines nothing.
        const DWORD c1 = in.U8(), r1 = in.U16(), c2 = in.U8(), r2 = in.U16();
        const int index = sheet ? sheet->GetSheetIndex() : -1;
        CSWorkbook* wb = sheet ? sheet->GetWorkbookDocument() : nullptr;
        if (!in.ok || !wb || index < 0)
            return;
        // The four reads used 1 + 2 + 1 + 2 = 6 bytes, and the rest is the name, in 8-bit form.
        const std::u16string name = TextUpToTerminator(p + in.at, size_t(length) - in.at, false);
        // The corners may come in either order: columns 5 and 2 become left 2 and right 5.
        const CSRange range{int(std::min(c1, c2)), int(std::min(r1, r2)), int(std::max(c1, c2)), int(std::max(r1, r2))};
        if (sheet->IsValidRange(range))
            wb->GetNameManager().DefineNameForRange(range, name, *sheet->ctx(), index, sheet, true);
        return;
    }
    // Accepted without effect; returning here keeps these codes from reaching the base class.
    case CSCMD_OBJECT_DISPLAY:
    case 323:
    case 324:
    case 325:
    case 328:
        return;
    default:
        // The attribute codes are a continuous range, sorted out in ApplyAttr; whatever is left
        // belongs to the base class, cell content included.
        if (code >= CSCMD_ATTR_FIRST && code <= CSCMD_ATTR_LAST) {
            ApplyAttr(code, p, length);
            return;
        }
        CCRWExchange::OnCommand(code, data, length);
        return;
    }
}

// ---- the sheet streams ----

bool IsSheetCommandStream(std::span<const BYTE> head)
{
    // The size is tested first, so a head shorter than four bytes gives false without being read.
    // Only the opening is compared, so a match says nothing about the rest.
    return head.size() >= 4 && head[0] == 0x00 && head[1] == 0x01 && head[2] == 0x04 && head[3] == 0x00;
}

void WriteSheetCommandStream(CArchive& ar, CSDoc& sheet, int fileVersion)
{
    CSRWExchange x(fileVersion);
    x.Begin(ar);
    try {
        x.WriteSheet(sheet);
    } catch (...) {
        // End must run on this way out as well, and it runs before the exception goes on to the
        // caller unchanged.
        x.End();
        throw;
    }
    x.End();
}

void ReadSheetCommandStream(CArchive& ar, CSDoc& sheet)
{
    CSRWExchange x(0);
    x.Begin(ar);
    // Must come before Read, which asks for the sheet at its start to open the session.
    x.SetCellManager(&sheet);
    try {
        x.Read();
    } catch (...) {
        x.End();
        throw;
    }
    x.End();
}
