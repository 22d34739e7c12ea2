/*
 * Builds the printed look of form controls from text boxes, preset shapes and a curve, and inserts
 * them into a sheet's drawing. Each piece is created first, then given its fill and line through
 * SetShapeProperties, and only then inserted at the index the caller passed. A caption with a mark
 * can take up to three consecutive indexes, so the caller needs the returned count to place what
 * follows. A list box is a single text box whose text and formats are prepared in a rich text
 * helper beforehand. No undo step is opened here.
 */
#include "apps/qvcalc/drawing/FormControls.h"

#include "apps/qvcalc/drawing/Comments.h"
#include "libs/qvo/commands/ArgBuff.h"
#include "libs/qvo/core/Anchor.h"
#include "libs/qvow/text/RtfHelper.h"
#include "libs/qvow/zoo/Creators.h"
#include "libs/qvow/zoo/TextItem.h"
#include "platform/richedit/public/RichEdit.h"
#include "servers/qvdraw/public/Drawings.h"

#include <algorithm>
#include <bit>
#include <initializer_list>
#include <utility>

using namespace qvo;

namespace {

constexpr LONG kFillOn = 0x1BB, kFillColour = 0x181, kLineOn = 0x1FC, kLineColour = 0x1C0, kLineWidth = 0x1CB;
constexpr float kThinLine = 0.75f;

// Line widths travel as the bit pattern of a float inside an integer property. 1.5 points goes out
// as 0x3FC00000; an ordinary conversion would send 1 and lose the fraction.
LONG_PTR Width(float points)
{
    return std::bit_cast<INT32>(points);
}

// The tick of a checked box over the box: two strokes, down to a third of the width from the
// left and up to the far corner, as the control draws it.
TPtr<I_the_object> Tick(const ctx::c_ctx& c, const DRect& box)
{
    // The points are fractions of the box, with y growing downwards. In a 12-point square at the
    // origin they are (2.4, 6), (5.04, 9) and (9.6, 3).
    const double w = box.x1 - box.x0, h = box.y1 - box.y0;
    const TDPoint<double> points[3] = {{box.x0 + w * 0.2, box.y0 + h * 0.5},
                                       {box.x0 + w * 0.42, box.y0 + h * 0.75},
                                       {box.x0 + w * 0.8, box.y0 + h * 0.25}};
    const LONG kinds[3] = {0, 1, 1};
    TPtr<I_the_object> tick = zoo::create_curve(c, 3, points, kinds, TComPtr<IUnknown>());
    if (!tick)
        return {};
    // The anchor is the bounding rectangle of the three points: left from the first, bottom from
    // the second, top and right from the third. If a point is moved so that another becomes the
    // outermost, these arguments must change too.
    if (TPtr<I_anchor> anchor = query<I_anchor>(tick))
        anchor->set_rect(c, points[0].x, points[2].y, points[2].x, points[1].y);
    calcdraw::SetShapeProperties(c, tick, {{kFillOn, 0}, {kLineOn, 1}, {kLineColour, 0}, {kLineWidth, Width(1.5f)}});
    return tick;
}

} // namespace

namespace calcdraw {

void SetShapeProperties(const ctx::c_ctx& c, const TPtr<I_the_object>& shape,
                        std::initializer_list<std::pair<LONG, LONG_PTR>> properties)
{
    // Without a drawing nothing is set and the caller is not told. The drawing and its attribute
    // set are both released here.
    if (IDrawing* drawing = calcdraw::GetShapeDrawing(query<I_base_object>(shape), c)) {
        IAttributeSet* set = nullptr;
        if (SUCCEEDED(drawing->GetAttributes(&set)) && set) {
            for (const auto& [id, value] : properties)
                set->SetAttribute(id, value);
            // The values are collected in the set first and applied to the drawing by this one
            // call.
            drawing->DoAttributeSet(1, nullptr);
            set->Release();
        }
        drawing->Release();
    }
}

// The pieces go in the order caption, square or circle, sign, each at the next index. With at = 5,
// a checked box with a caption fills 5, 6 and 7 and the answer is 3. Without a caption the mark
// starts at 5 itself.
int InsertControlCaption(STUB_sheet& stub, const ctx::c_ctx& c, const DRect& control, ControlMark mark, bool checked,
                         const smart_pointer<arg::I_buff>& rich, LONG at)
{
    const bool marked = mark != ControlMark::none;
    if (!rich && !marked)
        return 0;
    DRect r = control;
    constexpr double kMark = 12, kMarkGap = 3, kInset = 4;
    if (marked) {
        // The caption starts after the mark and its gap, then widens by the inset on both sides. A
        // control from 100 to 200 gives a box from 113 to 204. In one from 100 to 110 the left
        // edge is held at 110 before the inset, giving 106 to 114.
        r.x0 = std::min(control.x1, control.x0 + 2 + kMark + kMarkGap) - kInset;
        r.x1 = std::max(r.x0, control.x1 + kInset);
    }
    int made = 0;
    if (rich) {
        TPtr<I_the_object> box = zoo::create_text_box(c, r, u"");
        TPtr<zoo::text::I_text_item> item =
            box ? query<zoo::text::I_text_item>(box->find_decorator(c, u"text")) : TPtr<zoo::text::I_text_item>();
        // This leaves before anything is inserted, so a caption that cannot be made also drops its
        // mark and the count stays 0.
        if (!item)
            return 0;
        item->set_rich_text(c, rich);
        item->set_valign(c, 1);
        SetShapeProperties(c, box, {{kFillOn, 0}, {kLineOn, 0}});
        stub.insert(c, query<I_base_object>(box), at + made++);
    }
    // The mark needs 12 points of height and 14 of width, its own size plus the 2-point offset. In
    // a smaller control it is left out and only the caption remains.
    if (marked && control.x1 - control.x0 >= kMark + 2 && control.y1 - control.y0 >= kMark) {
        const double middle = (control.y0 + control.y1) / 2;
        const DRect square{control.x0 + 2, middle - kMark / 2, control.x0 + 2 + kMark, middle + kMark / 2};
        // The preset shapes' rectangle and ellipse.
        const bool box = mark == ControlMark::check_box;
        if (TPtr<I_the_object> shape = zoo::create_autoshape(c, square, box ? 1 : 3, TComPtr<IUnknown>())) {
            SetShapeProperties(c, shape, {{kFillOn, 1}, {kFillColour, 0xFFFFFF}, {kLineOn, 1}, {kLineColour, 0x404040},
                                          {kLineWidth, Width(kThinLine)}});
            stub.insert(c, query<I_base_object>(shape), at + made++);
        }
        if (checked) {
            TPtr<I_the_object> sign;
            if (box) {
                sign = Tick(c, square);
            } else {
                // The dot reaches a quarter of the mark's size to each side of the centre: 3
                // points, so it is 6 wide in the 12-point circle.
                const double cx = (square.x0 + square.x1) / 2, cy = (square.y0 + square.y1) / 2, d = kMark / 4;
                sign = zoo::create_autoshape(c, DRect{cx - d, cy - d, cx + d, cy + d}, 3, TComPtr<IUnknown>());
                if (sign)
                    SetShapeProperties(c, sign, {{kFillOn, 1}, {kFillColour, 0}, {kLineOn, 0}});
            }
            if (sign)
                stub.insert(c, query<I_base_object>(sign), at + made++);
        }
    }
    return made;
}

bool InsertControlList(STUB_sheet& stub, const ctx::c_ctx& c, const DRect& control,
                       const std::vector<std::u16string>& items, LONG at)
{
    std::u16string lines;
    // The break goes before an item, not after it, so the text does not end in an empty line: "a",
    // "b" and "c" become three lines with two breaks.
    for (const std::u16string& item : items)
        lines += (lines.empty() ? u"" : u"\n") + item;
    TPtr<I_the_object> box = zoo::create_text_box(c, control, u"");
    TPtr<zoo::text::I_text_item> item = box ? query<zoo::text::I_text_item>(box->find_decorator(c, u"text")) : TPtr<zoo::text::I_text_item>();
    TPtr<rtf::I_helper> helper = item ? rtf::create_helper(c) : TPtr<rtf::I_helper>();
    // The helper exists only if the box and its text item do, so this one test covers all three,
    // and nothing has been inserted yet.
    if (!helper)
        return false;
    helper->set_text(zoo::text::text_buffer(lines).get());
    // The file gives a list box no font: Excel draws its items in its 8-point control font.
    CHARFORMAT2W cf{};
    cf.cbSize = sizeof cf;
    cf.dwMask = CFM_SIZE;
    cf.yHeight = 8 * 20;
    helper->set_char_format_all(&cf);
    PARAFORMAT2 pf{};
    pf.cbSize = sizeof pf;
    pf.dwMask = PFM_ALIGNMENT;
    pf.wAlignment = PFA_LEFT;
    helper->set_para_format_all(&pf);
    // The rich text is taken from the helper after both formats are set, because it has to carry
    // them into the box.
    item->set_rich_text(c, helper->get_rtf());
    // 0 keeps the items at the top, where the captions use 1 for centred text.
    item->set_valign(c, 0);
    SetShapeProperties(c, box, {{kFillColour, 0xFFFFFF}, {kLineColour, 0}}); // white ground, black line
    stub.insert(c, query<I_base_object>(box), at);
    return true;
}

} // namespace calcdraw
