// The requests the program's formatting and gallery commands send to whatever handles commands
// (the main frame, the active view): each packs one record, routes it through the target's
// OnCmdMsg as a WM_NOTIFY of its control id and code, and returns the result the handler set.
// A null target or a request nobody takes answers 0, and a query then leaves its out values as
// they were given.
#pragma once

#include "platform/mfc/Forward.h"
#include "platform/win/WinDef.h"

class CCmdTarget;
struct CHARFORMAT2W;
struct PARAFORMAT2;

namespace msoxie {

// Control 1000, codes 1325-1332: the text of the editor while editing, else of every selected
// object. The formats travel as 116- and 188-byte Rich Edit records.
LRESULT NotifyCharFormat(CCmdTarget* target, const CHARFORMAT2W& format, bool schemeColor = false);
// `format`'s mask says what is asked; filled on an answer.
LRESULT QueryCharFormat(CCmdTarget* target, CHARFORMAT2W& format);
LRESULT NotifyParaFormat(CCmdTarget* target, const PARAFORMAT2& format);
LRESULT QueryParaFormat(CCmdTarget* target, PARAFORMAT2& format);
// 0 top, 1 centre, 2 bottom.
LRESULT NotifyVerticalAnchor(CCmdTarget* target, LONG anchor);
LRESULT QueryVerticalAnchor(CCmdTarget* target, LONG& anchor);
// One of the case commands 42101-42105.
LRESULT NotifyTextCommand(CCmdTarget* target, UINT command);
LRESULT NotifyFontSizeStep(CCmdTarget* target, bool larger);
// Control 1002, code 309: whether objects are selected.
LRESULT QueryHasSelection(CCmdTarget* target, BYTE& has);
// Code 400 of the new-slide (17294) and slide-layout (17308) galleries: the chosen item's id.
LRESULT NotifyNewSlideItem(CCmdTarget* target, UINT item);
LRESULT NotifySlideLayoutItem(CCmdTarget* target, UINT item);
// Control 1001, codes 201 and 202: the zoom factor, -1 to fit; the query also gives the zoom
// box's list.
LRESULT NotifyZoom(CCmdTarget* target, float zoom);
LRESULT QueryZoom(CCmdTarget* target, float& zoom, bool& fit, CString& list);

} // namespace msoxie
