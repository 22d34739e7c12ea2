// The object property sheet: the pages of the first selected object's drawing, a copy of its
// attributes with its geometry as numbered pseudo-attributes, and a catcher that collects what
// the pages change and applies it to every selected object.
#pragma once

#include "libs/qvo/layout/Selection.h"

struct IUnknown;

namespace qvo {

class STUB_prop_sheet;

// What the sheet calls to write the collected changes (the property command).
class I_prop_sheet_callback {
public:
    virtual ~I_prop_sheet_callback();
    virtual void apply(STUB_prop_sheet& sheet) = 0;
};

// The sheet function of the shared UI library: (caption, 0, owner, count, faces) -> 1 when
// confirmed.
using prop_sheet_fn = int(const WCHAR* caption, int, LONG_PTR owner, int count, IUnknown** faces);

class STUB_prop_sheet {
public:
    virtual ~STUB_prop_sheet();
    // The working context of the showing.
    virtual ctx::c_ctx context() const = 0;
    // The objects the sheet was opened for, in selection order; the caller deletes it.
    virtual entity_iterator* objects() const = 0;
    // Writes what the pages changed into every object (attributes, then geometry).
    virtual void apply_changes() = 0;
    virtual void mark_applied() = 0;
};

// 1 confirmed, 2 cancelled or not shown (no sheet library), -1 not prepared (no pages or no
// attribute set). Takes the iterator over.
result32 run_prop_sheet(ctx::c_ctx ctx, I_prop_sheet_callback* callback, entity_iterator* selected, LONG_PTR owner);

// Replaces the sheet library's function (null: load it again by name).
void set_prop_sheet_function_for_testing(prop_sheet_fn* fn);

} // namespace qvo
