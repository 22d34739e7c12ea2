// The import's form controls: the controls of a sheet's legacy drawing placed as what they print.
#include "apps/qvcalc/xlsx/XlsxImportInternal.h"

#include "apps/qvcalc/drawing/FormControls.h"
#include "apps/qvcalc/xlsx/LegacyControls.h"
#include "apps/qvcalc/xlsx/OOXMLShape.h"
#include "libs/qvow/text/RtfHelper.h"

namespace xlsximport {

namespace {

// The items a list or drop-down box shows: the cells of its range (the control's own sheet
// where the range names none), else the items the control holds.
std::vector<std::u16string> ControlItems(CSWorkbook& workbook, CSDoc& sheet, const LegacyControl& control)
{
    int at = -1, box[4] = {};
    if (control.range.empty() || !ParseAreaReference(workbook, control.range, at, box))
        return control.items;
    CSDoc* source = at < 0 ? &sheet : workbook.GetSheet(at);
    std::vector<std::u16string> out;
    for (int r = box[1]; source && r <= box[3] && out.size() < 1000; ++r)
        for (int c = box[0]; c <= box[2] && out.size() < 1000; ++c)
            out.push_back(source->GetCellDisplayText(c, r));
    return out;
}

// The caption's rich text: its runs in Excel's control font (Tahoma 8) where they name none, in
// the control's alignment. Null for no caption.
qvo::smart_pointer<qvo::arg::I_buff> CaptionText(const qvo::ctx::c_ctx& c, const LegacyControl& control)
{
    if (control.caption.empty())
        return {};
    std::vector<TextRun> runs = control.caption;
    for (TextRun& run : runs)
        if (!(run.format.dwMask & CFM_SIZE)) {
            run.format.dwMask |= CFM_SIZE;
            run.format.yHeight = 8 * 20;
        }
    qvo::smart_pointer<qvo::arg::I_buff> rich = RichTextOfRuns(c, runs);
    if (!rich || !control.align)
        return rich;
    qvo::TPtr<qvo::rtf::I_helper> helper = qvo::rtf::create_helper(c);
    if (!helper)
        return rich;
    helper->set_rtf(rich.get());
    PARAFORMAT2 pf{};
    pf.cbSize = sizeof pf;
    pf.dwMask = PFM_ALIGNMENT;
    pf.wAlignment = control.align;
    helper->set_para_format_all(&pf);
    return helper->get_rtf();
}

} // namespace

// The controls print as the workbook's programs print them (their captions and marks, a list's
// items, a drop-down box's chosen item, an ActiveX control's picture); a control marked not to
// print, a hidden one and the kinds that print nothing of their own (spinners, scroll bars,
// dialog frames) are left out.
void Reader::ReadFormControls(sml::C_CT_Worksheet* ws, CSDoc& sheet, pkgzip::Part* sheetPart)
{
    auto* legacy = ws && sheetPart ? ws->get_legacyDrawing() : nullptr;
    pkgzip::Relationship* rel =
        legacy && legacy->get_id().has() ? sheetPart->relationships().by_id(legacy->get_id().value) : nullptr;
    if (!rel || rel->mode() != pkgzip::target_mode::internal || !rel->target_part())
        return;
    xmlbind::stream_ptr stream = rel->target_part()->stream();
    STUB_sheet* stub = stream ? calcdraw::GetSheetStub(sheet) : nullptr;
    if (!stub || !r.workbook)
        return;
    const auto bytes = stream->content();
    const qvo::ctx::c_ctx c = stub->Context();
    // The sheet's ActiveX controls, by the legacy shapes that stand for them.
    std::set<std::uint32_t> activeX;
    if (auto* controls = ws->get_controls())
        for (std::uint32_t i = 0; i < controls->control_count(); ++i)
            if (auto* control = controls->control_at(i); control && control->get_shapeId().has())
                activeX.insert(control->get_shapeId().value);
    for (const LegacyControl& control :
         ReadLegacyControls(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))) {
        if (!control.printed || (!control.anchored && !control.placed))
            continue;
        const int* a = control.anchor;
        const double* b = control.box;
        // A shape without a client anchor (Excel groups some controls' shapes and anchors none
        // of them) stands where its style, in its group's coordinates, puts it.
        qvo::DRect rect = control.anchored
                              ? qvo::DRect{double(sheet.ColumnSpanWidth(a[0], 0, false) + a[1]),
                                           double(sheet.RowSpanHeight(a[2], 0, false) + a[3]),
                                           double(sheet.ColumnSpanWidth(a[4], 0, false) + a[5]),
                                           double(sheet.RowSpanHeight(a[6], 0, false) + a[7])}
                              : qvo::DRect{b[0], b[1], b[0] + b[2], b[1] + b[3]};
        if (rect.x1 <= rect.x0 || rect.y1 <= rect.y0)
            continue;
        const LONG top = stub->count();
        // An ActiveX control prints the picture the file keeps of it (no control of ours runs):
        // its legacy shape's image.
        if (control.type == u"Pict") {
            if (!activeX.count(control.shapeId) || control.picture.empty())
                continue;
            pkgzip::Relationship* image = rel->target_part()->relationships().by_id(control.picture);
            if (qvo::TPtr<qvo::I_base_object> picture = MakePictureOfPart(
                    c, image && image->mode() == pkgzip::target_mode::internal ? image->target_part() : nullptr, rect))
                stub->insert(c, picture, top);
            continue;
        }
        if (control.type == u"List" || control.type == u"Drop") {
            std::vector<std::u16string> items = ControlItems(*r.workbook, sheet, control);
            // A drop-down box shows its chosen item alone.
            if (control.type == u"Drop")
                items = control.selected > 0 && size_t(control.selected) <= items.size()
                            ? std::vector<std::u16string>{items[size_t(control.selected) - 1]}
                            : std::vector<std::u16string>{};
            calcdraw::InsertControlList(*stub, c, rect, items, top);
            continue;
        }
        const calcdraw::ControlMark mark = control.type == u"Checkbox" ? calcdraw::ControlMark::check_box
                                           : control.type == u"Radio"  ? calcdraw::ControlMark::option_button
                                                                       : calcdraw::ControlMark::none;
        if (mark == calcdraw::ControlMark::none && control.type != u"Button" && control.type != u"Label" &&
            control.type != u"GBox")
            continue;
        // A group box's caption stands on its top edge.
        if (control.type == u"GBox")
            rect.y1 = std::min(rect.y1, rect.y0 + 16);
        calcdraw::InsertControlCaption(*stub, c, rect, mark, control.checked, CaptionText(c, control), top);
    }
}

} // namespace xlsximport
