/*
 * Turns conditional formats, validation rules and the auto-filter into tagged byte records and
 * reads them back into the sheets. Each record has an 8-byte header (version and instance, type,
 * length) and a body that may hold further records, so a reader can step over a type it does not
 * know. The Build functions return whole records with headers, while the Apply functions take a
 * body whose header the caller has already read. PutNested writes the nesting and Walker reads it;
 * formulas and formats inside go through a CArchive over memory. A record cut short or an unusable
 * sheet index raises CArchiveException, whereas many unsuitable entries are just left out.
 */
#include "apps/qvcalc/model/workbook/ObjectsSection.h"

#include "apps/qvcalc/datadlg/DataFilter.h"
#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/cells/ConditionalFormat.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfc/MemFile.h"
#include "platform/win/CodePage.h"
#include "support/qvcells/Formula.h"

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// Record types as stored: 272, 273, 552 and 265 head outer records, the others appear inside their
// bodies. Writer and reader share these values, so changing one makes records already written
// unreadable.
constexpr WORD kCellFormats = 272;
constexpr WORD kValidations = 273;
constexpr WORD kFilter = 552;
constexpr WORD kSheetIndex = 561;
constexpr WORD kConditions = 550;
constexpr WORD kLineCondition = 591;
constexpr WORD kValidation = 551;
constexpr WORD kFormat = 562;
constexpr WORD kCondition = 564;
constexpr WORD kCriteria = 567;
constexpr WORD kFormula = 1792;
constexpr WORD kNamedFormats = 265;
constexpr WORD kNamedFormat = 548;
constexpr WORD kFormatName = 553;

// Low byte first, whatever the machine's byte order; bits above 16 are dropped. 0x1234 is stored
// as 34 12.
void Put16(std::vector<BYTE>& out, DWORD v)
{
    out.push_back(BYTE(v));
    out.push_back(BYTE(v >> 8));
}

void Put32(std::vector<BYTE>& out, DWORD v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(BYTE(v >> (8 * i)));
}

// A nested record of version 4; the instance field holds 12 bits (larger counts are not relied
// on by the reader, which reads what the body holds).
void PutNested(std::vector<BYTE>& out, WORD type, DWORD instance, const std::vector<BYTE>& body)
{
    // The low 4 bits hold the version, the upper 12 the instance. Instance 5 gives 0x0054; 5000 is
    // held at 4095 and gives 0xFFF4, where a plain shift would lose its top bits.
    Put16(out, (std::min<DWORD>(instance, 0xFFF) << 4) | 4);
    Put16(out, type);
    Put32(out, DWORD(body.size()));
    out.insert(out.end(), body.begin(), body.end());
}

// Runs the callback on a storing archive over a growing memory file and returns what it wrote, so
// that the length is known before a record header is put in front.
std::vector<BYTE> ArchiveBytes(const std::function<void(CArchive&)>& write)
{
    CMemFile file(256);
    {
        CArchive ar(&file, CArchive::store);
        write(ar);
        // The archive buffers its output: until Close flushes it, the file's length and contents
        // would be short.
        ar.Close();
    }
    std::vector<BYTE> out(size_t(file.GetLength()));
    // Writing left the position at the end, where a read would get no bytes.
    file.SeekToBegin();
    if (!out.empty())
        file.Read(out.data(), UINT(out.size()));
    return out;
}

// Reads the whole body through an archive; a read past its end raises endOfFile.
void FromArchive(std::span<const BYTE> body, const std::function<void(CArchive&)>& read)
{
    // The memory file takes a pointer to writable bytes and the body is read-only, hence the copy.
    // It is declared first so that it outlives the file and the archive.
    std::vector<BYTE> copy(body.begin(), body.end());
    CMemFile file(copy.data(), UINT(copy.size()));
    // There is no output to flush, so the archive can be destroyed without Close, also when the
    // callback throws. Bytes the callback leaves unread are ignored.
    CArchive ar(&file, CArchive::load | CArchive::bNoFlushOnDelete);
    read(ar);
}

// Nested records inside a body: header fields checked against the body.
class Walker {
public:
    explicit Walker(std::span<const BYTE> bytes) : m_bytes(bytes) {}
    // One to seven stray bytes after the last record do not count as the end; the following Next
    // raises endOfFile on them.
    bool AtEnd() const { return m_pos >= m_bytes.size(); }
    // The next record; a header or body past the end raises endOfFile.
    void Next(WORD& type, WORD& instance, std::span<const BYTE>& body)
    {
        // Compares with the bytes that remain instead of adding to m_pos, so a huge stored length
        // cannot overflow the test.
        if (m_bytes.size() - m_pos < 8)
            AfxThrowArchiveException(CArchiveException::endOfFile);
        const BYTE* p = m_bytes.data() + m_pos;
        // The shift drops the version bits, which are not checked: 0x0054 yields instance 5.
        const WORD word = WORD(p[0] | p[1] << 8);
        instance = WORD(word >> 4);
        type = WORD(p[2] | p[3] << 8);
        // The top byte is widened to DWORD before its shift, because as an int a value of 0x80 or
        // more would run into the sign bit.
        const DWORD length = DWORD(p[4] | p[5] << 8 | p[6] << 16) | DWORD(p[7]) << 24;
        m_pos += 8;
        if (m_bytes.size() - m_pos < length)
            AfxThrowArchiveException(CArchiveException::endOfFile);
        // A view into the caller's bytes, not a copy: it is valid only as long as they are.
        body = m_bytes.subspan(m_pos, length);
        m_pos += length;
    }
    // Moves the same position as Next, so a body can be read as some fixed numbers followed by
    // nested records.
    DWORD U32()
    {
        if (m_bytes.size() - m_pos < 4)
            AfxThrowArchiveException(CArchiveException::endOfFile);
        const BYTE* p = m_bytes.data() + m_pos;
        m_pos += 4;
        return DWORD(p[0] | p[1] << 8 | p[2] << 16) | DWORD(p[3]) << 24;
    }

private:
    std::span<const BYTE> m_bytes;
    // Never past m_bytes.size(), since each advance follows a check; the unsigned subtractions
    // above rely on that.
    size_t m_pos = 0;
};

// The instance tells the reader which formula this is: 0 or 1 for a condition's first or second,
// the column offset for a filter criterion.
std::vector<BYTE> FormulaRecord(const CCFormula* formula, DWORD instance)
{
    std::vector<BYTE> out;
    PutNested(out, kFormula, instance, ArchiveBytes([&](CArchive& ar) { WriteFormula(ar, formula); }));
    return out;
}

std::unique_ptr<CCFormula> ReadFormulaBody(std::span<const BYTE> body)
{
    std::unique_ptr<CCFormula> f;
    FromArchive(body, [&](CArchive& ar) { f.reset(ReadFormula(ar)); });
    return f;
}

// Body layout: condition count, column, row, then one 564 record per condition. ReadConditions
// must take the fields in the same order.
std::vector<BYTE> ConditionsRecord(const CSConditionalFormat& cf, int col, int row)
{
    std::vector<BYTE> body;
    Put32(body, DWORD(cf.GetConditionCount()));
    Put32(body, DWORD(col));
    Put32(body, DWORD(row));
    for (int i = 0; i < cf.GetConditionCount(); ++i) {
        const CSCondition* c = cf.GetCondition(i);
        // A null condition is still in the count written above. The reader copes because it also
        // stops at the end of the body.
        if (!c)
            continue;
        std::vector<BYTE> cond;
        Put32(cond, c->op);
        // A condition without a format is written with a default one, so the two cases are the
        // same once read back.
        const CSFormat empty;
        const CSFormat& f = c->format ? *c->format : empty;
        // The engine part comes before the record part, and ReadConditions reads them in that
        // order from one archive.
        PutNested(cond, kFormat, 0, ArchiveBytes([&](CArchive& ar) {
                      f.Engine().Write(ar);
                      f.Record().WriteTo(ar);
                  }));
        if (c->first) {
            const auto r = FormulaRecord(c->first.get(), 0);
            cond.insert(cond.end(), r.begin(), r.end());
        }
        if (c->second) {
            const auto r = FormulaRecord(c->second.get(), 1);
            cond.insert(cond.end(), r.begin(), r.end());
        }
        PutNested(body, kCondition, 0, cond);
    }
    std::vector<BYTE> out;
    PutNested(out, kConditions, 0, body);
    return out;
}

// A 550 body into a conditional format; answers the anchor (first, second).
void ReadConditions(std::span<const BYTE> body, CSConditionalFormat& cf, DWORD& first, DWORD& second)
{
    Walker w(body);
    const DWORD n = w.U32();
    first = w.U32();
    second = w.U32();
    // Packs the anchor as row * 256 + column: column 3, row 10 gives 2563, which the writers split
    // again with & 0xFF and / 256.
    cf.SetWord(second * 256 + (first & 0xFF));
    // The stored count is only an upper limit; a body with fewer records ends the loop without an
    // error. A record of another type uses up one turn as well.
    for (DWORD i = 0; i < n && !w.AtEnd(); ++i) {
        WORD type = 0, instance = 0;
        std::span<const BYTE> cond;
        w.Next(type, instance, cond);
        if (type != kCondition)
            continue;
        Walker cw(cond);
        auto c = CSConditionalFormat::NewCondition();
        c->op = BYTE(cw.U32());
        while (!cw.AtEnd()) {
            WORD t = 0, inst = 0;
            std::span<const BYTE> part;
            cw.Next(t, inst, part);
            // The first part of each kind wins, and repeated or unknown parts are passed over.
            if (t == kFormat && !c->format) {
                auto f = std::make_unique<CSFormat>();
                FromArchive(part, [&](CArchive& ar) {
                    f->Engine().Read(ar);
                    f->Record().ReadFrom(ar);
                });
                c->format = std::move(f);
            } else if (t == kFormula && inst == 0 && !c->first) {
                c->first = ReadFormulaBody(part);
            } else if (t == kFormula && inst == 1 && !c->second) {
                c->second = ReadFormulaBody(part);
            }
        }
        // Conditions read here therefore always have a format, even when the record holds none.
        if (!c->format)
            c->format = std::make_unique<CSFormat>();
        cf.AddCondition(std::move(c));
    }
}

// The sheet a 561 names; the first record of 272 and 273 must be it.
CSDoc* SheetOf(Walker& w, const std::vector<CSDoc*>& sheets)
{
    // Two different failures: another record type answers null and the caller skips the whole
    // record, while an index outside the list or at an empty slot raises badIndex.
    WORD type = 0, instance = 0;
    std::span<const BYTE> body;
    w.Next(type, instance, body);
    if (type != kSheetIndex)
        return nullptr;
    Walker b(body);
    const DWORD index = b.U32();
    if (index >= sheets.size() || !sheets[index])
        AfxThrowArchiveException(CArchiveException::badIndex);
    return sheets[index];
}

} // namespace

// An empty map gives no bytes at all. Null entries are skipped, so a map of nothing else still
// gives a 265 record with an empty body.
std::vector<BYTE> BuildNamedConditionalRecord(const CSNamedConditionalFormats& formats)
{
    std::vector<BYTE> out;
    if (formats.empty())
        return out;
    std::vector<BYTE> body;
    for (const auto& [name, cf] : formats) {
        if (!cf)
            continue;
        std::vector<BYTE> entry;
        // An unnamed format gets no 553 record, and the reader then keeps its name empty.
        if (!name.empty()) {
            // The first call measures, the second converts. With an explicit length no terminator
            // is stored. Both directions use the ANSI code page, so the text comes back the same
            // only under the same code page.
            const int n = WideCharToMultiByte(CP_ACP, 0, name.data(), int(name.size()), nullptr, 0, nullptr, nullptr);
            std::vector<BYTE> text(size_t(n > 0 ? n : 0));
            if (n > 0)
                WideCharToMultiByte(CP_ACP, 0, name.data(), int(name.size()), reinterpret_cast<LPSTR>(text.data()), n,
                                    nullptr, nullptr);
            PutNested(entry, kFormatName, 0, text);
        }
        const DWORD word = cf->GetWord();
        const auto conditions = ConditionsRecord(*cf, int(word & 0xFF), int(word / 256));
        entry.insert(entry.end(), conditions.begin(), conditions.end());
        PutNested(body, kNamedFormat, 0, entry);
    }
    PutNested(out, kNamedFormats, 0, body);
    return out;
}

// Merges into the map: a name already there is replaced, others stay. When a name occurs twice in
// the record, the later entry wins.
void ApplyNamedConditionalRecord(std::span<const BYTE> body, CSNamedConditionalFormats& formats)
{
    Walker w(body);
    while (!w.AtEnd()) {
        WORD type = 0, instance = 0;
        std::span<const BYTE> entry;
        w.Next(type, instance, entry);
        if (type != kNamedFormat)
            continue;
        auto cf = std::make_unique<CSConditionalFormat>();
        std::u16string name;
        Walker e(entry);
        while (!e.AtEnd()) {
            WORD t = 0, inst = 0;
            std::span<const BYTE> part;
            e.Next(t, inst, part);
            if (t == kFormatName) {
                // At most 4096 bytes of a stored name are converted, whatever length its record
                // gives.
                const int len = int(std::min<size_t>(part.size(), 4096));
                const int n = MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<LPCSTR>(part.data()), len, nullptr, 0);
                name.resize(size_t(n > 0 ? n : 0));
                if (n > 0)
                    MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<LPCSTR>(part.data()), len, name.data(), n);
            } else if (t == kConditions) {
                // The anchor needs no further handling here, as ReadConditions has already put it
                // into the format's word.
                DWORD first = 0, second = 0;
                ReadConditions(part, *cf, first, second);
            }
        }
        cf->SetText(name.empty() ? std::optional<std::u16string>() : std::optional<std::u16string>(name));
        formats[name] = std::move(cf);
    }
}

// Returns up to four outer records back to back: line conditions, cell conditions, validations,
// filter. Each is left out when the sheet has nothing for it.
std::vector<BYTE> BuildSheetObjectRecords(CSDoc& sheet, int sheetIndex)
{
    std::vector<BYTE> out;
    std::vector<BYTE> index;
    Put32(index, DWORD(sheetIndex));
    std::vector<BYTE> sheetRecord;
    // The 561 record that opens the first three bodies; SheetOf expects it there.
    PutNested(sheetRecord, kSheetIndex, 0, index);

    // Conditional formats of the sheet, then its columns and rows: before the cells' own, which
    // the lines' would take away when read after them.
    std::vector<BYTE> lines = sheetRecord;
    DWORD lineCount = 0;
    // kind is 0 for the whole sheet (index 0), 1 for a column and 2 for a row;
    // ApplySheetObjectRecord turns it back into a range.
    auto putLine = [&](DWORD kind, int index, const CSConditionalFormat* cf) {
        if (!cf)
            return;
        std::vector<BYTE> body;
        Put32(body, kind);
        Put32(body, DWORD(index));
        const DWORD word = cf->GetWord();
        const auto conditions = ConditionsRecord(*cf, int(word & 0xFF), int(word / 256));
        body.insert(body.end(), conditions.begin(), conditions.end());
        PutNested(lines, kLineCondition, 0, body);
        ++lineCount;
    };
    putLine(0, 0, sheet.GetDefaultRecord().GetConditionalFormat());
    for (int col = 0; col <= sheet.GetLastColumnRecord(); ++col)
        if (const CSRCFormat* r = sheet.GetColumnRecord(col))
            putLine(1, col, r->GetConditionalFormat());
    for (int row = 0; row <= sheet.GetLastRowRecord(); ++row)
        if (const CSRCFormat* r = sheet.GetRowRecord(row))
            putLine(2, row, r->GetConditionalFormat());
    if (lineCount)
        PutNested(out, kObjectsLineConditions, lineCount, lines);

    // Conditional formats of the cells, in position order.
    std::vector<BYTE> formats = sheetRecord;
    DWORD count = 0;
    int cols = 0, rows = 0;
    sheet.GetLastCell(cols, rows);
    if (sheet.GetCellCount() != 0)
        sheet.EnumCells(0, 0, cols, rows, [&](CCCell* c, int col, int row) {
            if (const CSConditionalFormat* cf = static_cast<CSCell*>(c)->GetConditionalFormat()) {
                // The anchor is the cell's own position rather than the format's word, because the
                // reader finds the cell by it.
                const auto r = ConditionsRecord(*cf, col, row);
                formats.insert(formats.end(), r.begin(), r.end());
                ++count;
            }
            return true;
        });
    if (count)
        PutNested(out, kCellFormats, count, formats);

    // Validations, in the order of the sheet's map.
    if (!sheet.GetValidationRules().empty()) {
        std::vector<BYTE> rules = sheetRecord;
        for (const auto& [key, rule] : sheet.GetValidationRules()) {
            std::vector<BYTE> body;
            // Stored as column << 16 | row.
            Put32(body, key);
            rule->WriteRecord(body);
            PutNested(rules, kValidation, 0, body);
        }
        // Above 4095 rules the instance no longer tells the number; the reader goes by the body's
        // length instead.
        PutNested(out, kValidations, DWORD(sheet.GetValidationRules().size()), rules);
    }

    // The auto-filter and its column criteria.
    if (sheet.HasAutoFilter()) {
        const CSRange r = sheet.GetFilterRange();
        std::vector<BYTE> body;
        // The sheet index stands here as a bare number, not as a 561 record, and the reader of 552
        // takes it that way.
        Put32(body, DWORD(sheetIndex));
        for (int v : {r.left, r.top, r.right, r.bottom})
            Put32(body, DWORD(v));
        if (const CSDataFilter* filter = sheet.GetDataFilter()) {
            std::vector<BYTE> criteria;
            Put32(criteria, DWORD(filter->GetCount()));
            for (int v : {filter->GetFirstColumn(), filter->GetFirstRow(), filter->GetLastColumn(), filter->GetLastRow()})
                Put32(criteria, DWORD(v));
            for (int col = filter->GetFirstColumn(); col <= filter->GetLastColumn(); ++col) {
                // The returned formula is owned and freed here. A column without a criterion
                // writes no record, so the position has to travel in the instance: with first
                // column 3, a criterion on column 5 gets instance 2.
                std::unique_ptr<CCFormula> f(filter->GetCriterion(col));
                if (f) {
                    const auto rec = FormulaRecord(f.get(), DWORD(col - filter->GetFirstColumn()));
                    criteria.insert(criteria.end(), rec.begin(), rec.end());
                }
            }
            PutNested(body, kCriteria, DWORD(filter->GetCount()) & 0xFFF, criteria);
        }
        PutNested(out, kFilter, 0, body);
    }
    return out;
}

// Applies one outer record; a type not handled below changes nothing. Entries applied before an
// exception stay in the sheet.
void ApplySheetObjectRecord(WORD type, std::span<const BYTE> body, const std::vector<CSDoc*>& sheets)
{
    if (type == kCellFormats) {
        Walker w(body);
        CSDoc* sheet = SheetOf(w, sheets);
        if (!sheet)
            return;
        while (!w.AtEnd()) {
            WORD t = 0, instance = 0;
            std::span<const BYTE> rec;
            w.Next(t, instance, rec);
            if (t != kConditions)
                continue;
            CSConditionalFormat cf;
            DWORD col = 0, row = 0;
            ReadConditions(rec, cf, col, row);
            // Tested before GetOrCreateCell, so a bad position or an empty format does not create
            // a cell, and the narrowing casts below see only accepted positions.
            if (!sheet->IsInBounds(int(col), int(row)) || cf.GetConditionCount() == 0)
                continue;
            sheet->GetOrCreateCell(WORD(row), BYTE(col))->SetConditionalFormat(*sheet->ctx(), &cf);
        }
    } else if (type == kObjectsLineConditions) {
        Walker w(body);
        CSDoc* sheet = SheetOf(w, sheets);
        if (!sheet)
            return;
        while (!w.AtEnd()) {
            WORD t = 0, instance = 0;
            std::span<const BYTE> rec;
            w.Next(t, instance, rec);
            if (t != kLineCondition)
                continue;
            Walker line(rec);
            // Declarators are evaluated left to right, so kind is read before index, as they were
            // written.
            const DWORD kind = line.U32(), index = line.U32();
            std::unique_ptr<CSConditionalFormat> cf;
            while (!line.AtEnd() && !cf) {
                WORD ct = 0, ci = 0;
                std::span<const BYTE> conditions;
                line.Next(ct, ci, conditions);
                if (ct != kConditions)
                    continue;
                cf = std::make_unique<CSConditionalFormat>();
                DWORD first = 0, second = 0;
                ReadConditions(conditions, *cf, first, second);
            }
            // An unknown kind, a line outside the sheet or no condition: the entry is left out.
            if (!cf || cf->GetConditionCount() == 0)
                continue;
            // Starts as the whole sheet and is narrowed to one line: kind 1 with index 4 sets left
            // and right to 4 and keeps all rows. An index past the last column fails the first
            // test and ends in the final branch, which skips the entry. The unsigned comparison
            // keeps huge values from passing as negative.
            CSRange range{0, 0, sheet->GetLastColumn(), sheet->GetLastRow()};
            if (kind == 1 && index <= DWORD(sheet->GetLastColumn()))
                range.left = range.right = int(index);
            else if (kind == 2 && index <= DWORD(sheet->GetLastRow()))
                range.top = range.bottom = int(index);
            else if (kind != 0 || index != 0)
                continue;
            sheet->SetConditionalFormat(range, cf.get());
        }
    } else if (type == kValidations) {
        Walker w(body);
        CSDoc* sheet = SheetOf(w, sheets);
        if (!sheet)
            return;
        while (!w.AtEnd()) {
            WORD t = 0, instance = 0;
            std::span<const BYTE> rec;
            w.Next(t, instance, rec);
            if (t != kValidation)
                continue;
            Walker r(rec);
            const DWORD key = r.U32();
            // Key 131077 is 2 * 65536 + 5, thus column 2, row 5.
            const int col = int(key >> 16), row = int(key & 0xFFFF);
            auto rule = std::make_unique<CSValidationRule>();
            // A damaged rule is left out alone; the cell keeps its contents.
            if (!sheet->IsInBounds(col, row) || !rule->ReadRecord(rec.subspan(4)))
                continue;
            // Called for its effect: the cell exists before the rule is attached to its position.
            sheet->GetOrCreateCell(WORD(row), BYTE(col));
            sheet->SetValidationRule(col, row, std::move(rule));
        }
    } else if (type == kFilter) {
        Walker w(body);
        const DWORD index = w.U32();
        if (index >= sheets.size() || !sheets[index])
            AfxThrowArchiveException(CArchiveException::badIndex);
        CSDoc* sheet = sheets[index];
        CSRange range;
        range.left = int(w.U32()), range.top = int(w.U32()), range.right = int(w.U32()), range.bottom = int(w.U32());
        // An unusable range drops the record without an exception and leaves the sheet's present
        // filter as it is.
        if (!sheet->IsValidRange(range) || range.left > range.right || range.top > range.bottom)
            return;
        std::unique_ptr<CSDataFilter> filter;
        // Only the first record after the range is looked at. Without criteria filter stays null,
        // and the range alone is passed on.
        if (!w.AtEnd()) {
            WORD t = 0, instance = 0;
            std::span<const BYTE> rec;
            w.Next(t, instance, rec);
            if (t == kCriteria) {
                filter = std::make_unique<CSDataFilter>(range.left, range.top, range.right, range.bottom);
                Walker c(rec);
                // The count and the four bounds are read just to get past them; the filter takes
                // its bounds from the range above.
                c.U32();
                for (int i = 0; i < 4; ++i)
                    c.U32();
                while (!c.AtEnd()) {
                    WORD ft = 0, offset = 0;
                    std::span<const BYTE> fb;
                    c.Next(ft, offset, fb);
                    if (ft != kFormula)
                        continue;
                    std::unique_ptr<CCFormula> f = ReadFormulaBody(fb);
                    // The instance is an offset from the left edge: with left 3 and instance 2 the
                    // criterion goes to column 5.
                    if (f)
                        filter->SetCriterion(range.left + offset, f.get());
                }
            }
        }
        sheet->LoadAutoFilter(range, std::move(filter));
    }
}
