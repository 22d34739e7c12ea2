// The printed form of a sheet's form controls (buttons, check boxes, option buttons, labels,
// group boxes, list and drop-down boxes), as ordinary drawing objects: the workbook formats keep
// the controls themselves, which no control of ours stands for, so what prints is what the
// control draws of itself.
#pragma once

#include "apps/qvcalc/drawing/SheetStub.h"

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace qvo::arg {
class I_buff;
}

namespace calcdraw {

// The mark a control draws beside its caption.
enum class ControlMark { none, check_box, option_button };

// Inserts at `at` in the sheet's drawing a control's caption and mark over the control's
// rectangle: the caption (rich text; null for none) as a box without line or fill, its text
// centred on the control's height, after the mark where there is one; the mark a small white
// square or circle in a thin dark line at the control's left, on its middle, ticked or dotted
// when the control is checked. Answers how many objects were inserted.
int InsertControlCaption(STUB_sheet& stub, const qvo::ctx::c_ctx& c, const qvo::DRect& control, ControlMark mark,
                         bool checked, const qvo::smart_pointer<qvo::arg::I_buff>& rich, LONG at);

// Inserts at `at` a list box's printed form: its items, one a line from the top, in the
// control's 8-point font, in a box with a thin line on a white ground. False when nothing was
// made.
bool InsertControlList(STUB_sheet& stub, const qvo::ctx::c_ctx& c, const qvo::DRect& control,
                       const std::vector<std::u16string>& items, LONG at);

// Sets shape properties (id, value) of a drawing object's shape and applies them at once.
void SetShapeProperties(const qvo::ctx::c_ctx& c, const qvo::TPtr<qvo::I_the_object>& shape,
                        std::initializer_list<std::pair<LONG, LONG_PTR>> properties);

} // namespace calcdraw
