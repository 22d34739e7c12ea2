/*
 * Sends formatting, zoom and gallery requests through a command target and hands back the
 * handler's result. Each function builds its record on the stack, and Route passes it to OnCmdMsg,
 * so a handler may use it only during the call. Notify functions just send values; Query functions
 * copy the record back to the caller after a nonzero result. Text requests share RouteText, which
 * fills in the header.
 */
#include "apps/qvshow/pptx/ViewNotifications.h"

#include "apps/qvshow/text/TextEdit.h"
#include "apps/qvshow/ui/PView.h"
#include "platform/mfc/CmdTarget.h"
#include "platform/richedit/public/RichEdit.h"

namespace msoxie {
namespace {

// The records the receivers read: the notify header first, then the values.
struct ByteRecord {
    BYTE value = 0;
};
struct ItemRecord {
    UINT item = 0;
};

// Routes one record; the handler's result, 0 when none took it.
LRESULT Route(CCmdTarget* target, UINT id, UINT code, NMHDR* record)
{
    if (!target)
        return 0;
    // Stays 0 unless a handler writes through the AFX_NOTIFY pointer. What OnCmdMsg itself returns
    // is not used, so a handler that leaves 0 here looks the same as none.
    LRESULT result = 0;
    AFX_NOTIFY notify{&result, record};
    // MFC's routing takes this number apart again, the low word as the notification code and the
    // high word as the message, so it matches WM_NOTIFY handlers.
    target->OnCmdMsg(id, int(MAKELONG(code, WM_NOTIFY)), &notify, nullptr);
    return result;
}

// Record needs an NMHDR member named hdr. It is taken by reference so that a query finds the
// handler's answer in its own record.
template <class Record>
LRESULT RouteText(CCmdTarget* target, UINT code, Record& record)
{
    record.hdr.idFrom = kTextEditNotifyFrom;
    record.hdr.code = code;
    return Route(target, kTextEditNotifyFrom, code, &record.hdr);
}

LRESULT RouteValue(CCmdTarget* target, UINT code, LONG value)
{
    CPTextEditValueInfo record{};
    record.value = value;
    return RouteText(target, code, record);
}

} // namespace

LRESULT NotifyCharFormat(CCmdTarget* target, const CHARFORMAT2W& format, bool schemeColor)
{
    CPTextEditCharFormatInfo record{};
    record.format = format;
    // Set after the copy, which would otherwise bring in whatever size the caller's structure
    // holds.
    record.format.cbSize = sizeof record.format;
    record.schemeColor = schemeColor ? TRUE : FALSE;
    return RouteText(target, kTextEditSetCharFormat, record);
}

LRESULT QueryCharFormat(CCmdTarget* target, CHARFORMAT2W& format)
{
    CPTextEditCharFormatInfo record{};
    record.format = format;
    record.format.cbSize = sizeof record.format;
    const LRESULT result = RouteText(target, kTextEditGetCharFormat, record);
    // On an answer the whole structure is replaced, cbSize included, not just the members the mask
    // names.
    if (result)
        format = record.format;
    return result;
}

LRESULT NotifyParaFormat(CCmdTarget* target, const PARAFORMAT2& format)
{
    CPTextEditParaFormatInfo record{};
    record.format = format;
    record.format.cbSize = sizeof record.format;
    return RouteText(target, kTextEditSetParaFormat, record);
}

LRESULT QueryParaFormat(CCmdTarget* target, PARAFORMAT2& format)
{
    CPTextEditParaFormatInfo record{};
    record.format = format;
    record.format.cbSize = sizeof record.format;
    const LRESULT result = RouteText(target, kTextEditGetParaFormat, record);
    if (result)
        format = record.format;
    return result;
}

LRESULT NotifyVerticalAnchor(CCmdTarget* target, LONG anchor) { return RouteValue(target, kTextEditSetAnchor, anchor); }

LRESULT QueryVerticalAnchor(CCmdTarget* target, LONG& anchor)
{
    // Starts at zero, not at the caller's anchor, so the handler does not see the value passed in.
    CPTextEditValueInfo record{};
    const LRESULT result = RouteText(target, kTextEditGetAnchor, record);
    if (result)
        anchor = record.value;
    return result;
}

// The command travels as the record's value; the notification code is the same for every case
// command.
LRESULT NotifyTextCommand(CCmdTarget* target, UINT command) { return RouteValue(target, kTextEditChangeCase, LONG(command)); }

LRESULT NotifyFontSizeStep(CCmdTarget* target, bool larger) { return RouteValue(target, kTextEditGrowFont, larger ? 1 : 0); }

LRESULT QueryHasSelection(CCmdTarget* target, BYTE& has)
{
    // The handler writes one byte where the record starts.
    ByteRecord record;
    // This record has no notify header despite the cast, so the control and code reach the handler
    // only as routing arguments.
    const LRESULT result = Route(target, 1002, 309, reinterpret_cast<NMHDR*>(&record));
    if (result)
        has = record.value;
    return result;
}

LRESULT NotifyNewSlideItem(CCmdTarget* target, UINT item)
{
    // The item id sits at the very start of the record, where a header would otherwise be.
    ItemRecord record{item};
    return Route(target, 17294, 400, reinterpret_cast<NMHDR*>(&record));
}

LRESULT NotifySlideLayoutItem(CCmdTarget* target, UINT item)
{
    ItemRecord record{item};
    return Route(target, 17308, 400, reinterpret_cast<NMHDR*>(&record));
}

LRESULT NotifyZoom(CCmdTarget* target, float zoom)
{
    PZoomNotify record;
    record.hdr.idFrom = CPView::kZoomControl;
    record.hdr.code = CPView::kSetZoom;
    record.zoom = zoom;
    // Only exactly -1 sets fit; 0.5 gives fit 0. The zoom value is sent in both cases.
    record.fit = zoom == -1.0f ? 1 : 0;
    return Route(target, CPView::kZoomControl, CPView::kSetZoom, &record.hdr);
}

LRESULT QueryZoom(CCmdTarget* target, float& zoom, bool& fit, CString& list)
{
    PZoomNotify record;
    record.hdr.idFrom = CPView::kZoomControl;
    record.hdr.code = CPView::kQueryZoom;
    const LRESULT result = Route(target, CPView::kZoomControl, CPView::kQueryZoom, &record.hdr);
    if (result) {
        zoom = record.zoom;
        fit = record.fit != 0;
        list = record.list;
    }
    return result;
}

} // namespace msoxie
