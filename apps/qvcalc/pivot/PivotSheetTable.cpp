/*
 * Converts between a live pivot table and its stored CSPivotTable record, and makes new tables
 * from the wizard's data source. StorePivotTable flattens the source, options, fields and output
 * range into the record. LoadPivotTable works in the opposite direction: it rebuilds the source
 * first, because the table is constructed around it, then adds the fields one by one and restores
 * each one's settings. Both directions share the same area order, flag positions and subtotal
 * packing, so a change to one side needs the matching change on the other.
 */
#include "apps/qvcalc/pivot/PivotSheetTable.h"

#include "apps/qvcalc/model/ranges/RangeList.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "apps/qvcalc/pivot/PivotDataSource.h"
#include "apps/qvcalc/pivot/PivotWizard.h"
#include "apps/qvcalc/views/GridView.h"
#include "platform/win/WinError.h"
#include "support/qvpivot/AdoDataSource.h"

namespace pv = orvanta::pivot;
using PString = orvanta::types::CString;

namespace {

// Position in this array is the index into the record's areas. Reordering it would load the fields
// of tables already stored into the wrong areas.
constexpr int kAreaOrder[4] = {pv::liRow, pv::liColumn, pv::liPage, pv::liData};

// A key field's subtotals in its kind value: the type in the low byte, the chosen functions as
// bits from bit 8.
DWORD SubtotalsValue(const pv::CPivotFieldSubtotals& s)
{
    // Type 1 with functions 0 and 3 gives 0x01 | 0x100 | 0x800 = 0x901. Only functions 0 to 23
    // have a bit, as 8 + 23 is the last bit of a DWORD; others are dropped.
    DWORD v = DWORD(s.type) & 0xFF;
    for (int f : s.functions)
        if (f >= 0 && f < 24)
            v |= DWORD(1) << (8 + f);
    return v;
}

// Reverses SubtotalsValue: 0x901 becomes type 1 with functions 0 and 3. A type byte beyond the
// known types is read as automatic.
pv::CPivotFieldSubtotals SubtotalsOf(DWORD v)
{
    pv::CPivotFieldSubtotals s;
    const int type = int(v & 0xFF);
    s.setType(type <= pv::CPivotFieldSubtotals::kNone ? type : pv::CPivotFieldSubtotals::kAutomatic);
    for (int f = 0; f < 24; ++f)
        if (v & (DWORD(1) << (8 + f)))
            s.addFunction(f);
    return s;
}

// Appends an 8-byte header, made of the word 1, the type and the text's length in bytes, and then
// the UTF-16 units without a terminator. All numbers are low byte first. Type 4119 with the text
// "ab" gives 01 00 17 10, 04 00 00 00, 61 00 62 00.
void PutRecord(std::vector<BYTE>& out, WORD type, std::u16string_view text)
{
    const DWORD length = DWORD(text.size() * 2);
    for (BYTE b : {BYTE(1), BYTE(0), BYTE(type), BYTE(type >> 8), BYTE(length), BYTE(length >> 8), BYTE(length >> 16),
                   BYTE(length >> 24)})
        out.push_back(b);
    for (char16_t c : text) {
        out.push_back(BYTE(c));
        out.push_back(BYTE(c >> 8));
    }
}

std::unique_ptr<pv::CPivotDataSource> LoadSource(const CSPivotDataSourceInfo& info, CSWorkbook& workbook)
{
    if (info.kind == 2) {
        auto source = std::make_unique<CSPivotDataSource>();
        // rect: top, left, bottom, right.
        if (FAILED(source->initRange(&workbook, PString(info.rangeText), info.rect[1], info.rect[0], info.rect[3], info.rect[2])))
            return nullptr;
        return source;
    }
    if (info.kind == 1) {
        // Through the source's own record, so that nothing connects before the table runs.
        std::vector<BYTE> inner;
        PutRecord(inner, 4119, info.connection);
        PutRecord(inner, 4120, info.selected);
        std::vector<BYTE> outer;
        PutRecord(outer, 4117, {});
        // The outer record was written with an empty text, so its length field, bytes 4 to 7,
        // still says zero. It is set to the size of the two inner records: texts of 10 and 5 units
        // make (8 + 20) + (8 + 10) = 46 bytes.
        const DWORD length = DWORD(inner.size());
        for (int i = 0; i < 4; ++i)
            outer[size_t(4 + i)] = BYTE(length >> (8 * i));
        outer.insert(outer.end(), inner.begin(), inner.end());
        auto source = std::make_unique<pv::CADODataSource>();
        source->init();
        if (!source->read(outer))
            return nullptr;
        return source;
    }
    // An unknown kind yields no source, and LoadPivotTable then yields no table.
    return nullptr;
}

} // namespace

CSPivotSheetTable::CSPivotSheetTable(std::unique_ptr<pv::CPivotDataSource> source) : CBasePivotTable(std::move(source)) {}

CSPivotSheetTable::~CSPivotSheetTable() = default;

// Recalculates only after a change, but runs update() each time unless the recalculation fails; in
// that case the error is returned first and update() is not reached.
HRESULT CSPivotSheetTable::Update()
{
    if (isChanged()) {
        const HRESULT hr = recalc();
        if (FAILED(hr))
            return hr;
    }
    return update();
}

void StorePivotTable(const CSPivotSheetTable& table, CSPivotTable& stored)
{
    // A source of neither type below leaves the record's source information as it was.
    CSPivotDataSourceInfo& info = stored.source;
    if (const auto* range = dynamic_cast<const CSPivotDataSource*>(table.getDataSource())) {
        info.kind = 2;
        info.rangeText = range->sheetName().str();
        int left = 0, top = 0, right = 0, bottom = 0;
        range->GetRect(left, top, right, bottom);
        // The record keeps rectangles as top, left, bottom, right, while GetRect fills left, top,
        // right, bottom.
        info.rect[0] = top, info.rect[1] = left, info.rect[2] = bottom, info.rect[3] = right;
        info.ownData.clear();
    } else if (const auto* ado = dynamic_cast<const pv::CADODataSource*>(table.getDataSource())) {
        info.kind = 1;
        info.connection = ado->getConnectionString().str();
        info.selected = ado->getSelectedSource().str();
        info.ownData.clear();
    }
    // LoadPivotTable reads these flags back by position, so their order is part of the stored
    // form.
    const bool flags[5] = {table.rowGrandTotals, table.columnGrandTotals, table.autoFormat, table.mergeLabels,
                           table.preserveFormatting};
    std::copy(std::begin(flags), std::end(flags), stored.flags5);
    stored.texts[0] = table.caption.str();
    stored.texts[1] = table.getPivotDesingStyle().str();
    for (int a = 0; a < 4; ++a) {
        CSPivotArea& area = stored.areas[a];
        // The record may have been filled before; without clearing, storing again would append the
        // fields a second time.
        area.fields.clear();
        for (int i = 0; i < table.getFieldsCount(kAreaOrder[a]); ++i) {
            const pv::CPivotField* f = table.getField(kAreaOrder[a], i);
            CSPivotField out;
            out.name = f->name.str();
            out.caption = f->caption.str();
            // Kind 3 marks a calculated field, which is stored by its base field and function. Its
            // subtotals and filter are not stored.
            if (const auto* calc = dynamic_cast<const pv::CPivotCalcField*>(f)) {
                out.kind = 3;
                out.baseField = calc->baseField.str();
                out.calcValue = DWORD(calc->function);
            } else {
                out.kind = f->kind;
                out.kindValue = SubtotalsValue(f->subtotals);
                for (const auto& e : f->filter.getFilter()) {
                    CSPivotValue v;
                    // An entry without a value is stored as kind 0. Text values fill the text
                    // member, and other values are kept as a number.
                    v.kind = e.value ? e.value->getType() : 0;
                    if (v.kind == pv::kTextValue)
                        v.text = e.value->toString().str();
                    else if (e.value)
                        v.number = e.value->toDouble();
                    v.flag = e.shown ? 1 : 0;
                    out.filter.push_back(std::move(v));
                }
            }
            area.fields.push_back(std::move(out));
        }
    }
    const CSRange& r = table.Range();
    stored.output[0] = r.top, stored.output[1] = r.left, stored.output[2] = r.bottom, stored.output[3] = r.right;
    stored.sheet = table.sheetName;
}

std::unique_ptr<CSPivotSheetTable> LoadPivotTable(const CSPivotTable& stored, CSWorkbook& workbook)
{
    std::unique_ptr<pv::CPivotDataSource> source = LoadSource(stored.source, workbook);
    if (!source)
        return nullptr;
    auto table = std::make_unique<CSPivotSheetTable>(std::move(source));
    table->setRowsGrandTotals(stored.flags5[0]);
    table->setColsGrandTotals(stored.flags5[1]);
    table->setAutoFormat(stored.flags5[2]);
    table->setMergeLabels(stored.flags5[3]);
    table->setPreserveFormatting(stored.flags5[4]);
    table->setCaption(PString(stored.texts[0]));
    table->setPivotDesingStyle(PString(stored.texts[1]));
    for (int a = 0; a < 4; ++a) {
        const int area = kAreaOrder[a];
        for (const CSPivotField& f : stored.areas[a].fields) {
            // A calculated field is added under its base field's name; other fields are added
            // under their own name.
            const bool calc = f.kind == 3;
            // A field the source no longer has is left out.
            if (FAILED(table->addFieldsTo(area, {PString(calc ? f.baseField : f.name)})))
                continue;
            // This relies on addFieldsTo placing the new field last in its area.
            pv::CPivotField* added = table->getField(area, table->getFieldsCount(area) - 1);
            if (!added)
                continue;
            added->caption = PString(f.caption);
            if (auto* c = dynamic_cast<pv::CPivotCalcField*>(added)) {
                // An unknown function number leaves the function the new field was created with.
                // Since the number is unsigned, a negative function stored earlier fails this test
                // too.
                if (calc && f.calcValue < DWORD(pv::kCalcFunctionCount))
                    c->function = int(f.calcValue);
                continue;
            }
            added->subtotals = SubtotalsOf(f.kindValue);
            // The entries hold plain pointers into these values, so the values must live until
            // modifyFilter returns. They are separate heap objects, so growing the vector does not
            // move them.
            std::vector<std::unique_ptr<pv::CPivotValue>> values;
            std::vector<std::pair<const pv::CPivotValue*, bool>> entries;
            for (const CSPivotValue& v : f.filter) {
                values.push_back(pv::MakePivotValue(v.kind, v.number, PString(v.text)));
                entries.emplace_back(values.back().get(), v.flag != 0);
            }
            // With no stored entries the new field's filter stays as addFieldsTo left it.
            if (!entries.empty())
                added->filter.modifyFilter(entries);
        }
    }
    // Swaps each pair back, because CSRange takes left before top: a stored output of {2, 1, 9, 4}
    // becomes {1, 2, 4, 9}.
    table->SetRange(CSRange{stored.output[1], stored.output[0], stored.output[3], stored.output[2]});
    table->sheetName = stored.sheet;
    // A table with data fields was laid out in its cells when it was stored.
    table->running = table->getDataFieldsCount() > 0;
    table->invalidate();
    return table;
}

// The view may be null; the wizard then starts without a proposed range. The result is null when
// the wizard is cancelled or supplies no source. A new table gets no fields or output range here,
// so the caller has to set them.
std::unique_ptr<CSPivotSheetTable> CreatePivotTable(CWnd* parent, CSWorkbook& workbook, const CSGridView* view)
{
    std::u16string proposed;
    CSDoc* active = workbook.GetActiveSheet();
    if (view && active && !view->GetRangeList().empty()) {
        CSRangeNode list;
        CSRangeNode* last = nullptr;
        for (const CSRangeNodeView& node : view->GetRangeList()) {
            const RECT n = CSGridView::Normalize(node.range);
            const CSRange r{n.left, n.top, n.right, n.bottom};
            // A node without a sheet of its own refers to the active sheet.
            CSCellContainer* sheet = node.sheet ? static_cast<CSCellContainer*>(node.sheet) : active;
            // The first range replaces the head node and the later ones are appended behind the
            // last. As last points at the local list, that object must stay in place while the
            // loop runs.
            if (!last) {
                list = CSRangeNode(sheet, r);
                last = &list;
            } else {
                last = last->Append(sheet, r);
            }
        }
        proposed = PrintRangeList(3, list, active);
    }
    CSPivotWizard wizard(parent, workbook, std::move(proposed));
    // The wizard is given the page's address, so the page must outlive DoModal.
    CSelectDataSourcePage first(wizard);
    wizard.AddPage(&first);
    wizard.SetWizardMode();
    wizard.SetTreeViewMode(false);
    // A property sheet in wizard mode reports completion with ID_WIZFINISH, not IDOK.
    if (wizard.DoModal() != ID_WIZFINISH)
        return nullptr;
    std::unique_ptr<pv::CPivotDataSource> source = wizard.TakeDataSource();
    if (!source)
        return nullptr;
    return std::make_unique<CSPivotSheetTable>(std::move(source));
}
