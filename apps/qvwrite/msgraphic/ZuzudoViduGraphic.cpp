/*
 * Turns a stream of typed records into an owned list and later replays that list onto a device
 * context. Serialize reads a type word, has CreateMsgRecord make the matching record and lets it
 * read its own length and body, until the end marker or the first invalid record. Draw maps the
 * extent taken from the ID record onto the target rectangle, notes the mapping in the state from
 * CurrentMsgDrawState, runs the records in stream order and then puts the context back.
 */
#include "apps/qvwrite/msgraphic/ZuzudoViduGraphic.h"

#include "apps/qvwrite/msgraphic/MsgRecords.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/Exceptions.h"

#include <algorithm>
#include <memory>

IMPLEMENT_DYNAMIC(CZuzudoViduGraphic, CObject)
IMPLEMENT_DYNAMIC(CMSGRec, CObject)

CZuzudoViduGraphic::CZuzudoViduGraphic() : m_records(10) {}

CZuzudoViduGraphic::CZuzudoViduGraphic(const CZuzudoViduGraphic& source)
    : m_records(10), m_bValid(source.m_bValid), m_extent(source.m_extent)
{
    // A record whose Clone returns null, as the base version does, is left out, so a copy can hold
    // fewer records than its source.
    for (POSITION p = source.m_records.GetHeadPosition(); p;)
        if (CMSGRec* copy = static_cast<CMSGRec*>(source.m_records.GetNext(p))->Clone())
            m_records.AddTail(copy);
}

CZuzudoViduGraphic::~CZuzudoViduGraphic()
{
    Clear();
}

void CZuzudoViduGraphic::Clear()
{
    // The list holds plain pointers and frees only its own nodes, so each record is deleted as it
    // comes off.
    while (!m_records.IsEmpty())
        delete static_cast<CMSGRec*>(m_records.RemoveHead());
}

CMSGRec* CZuzudoViduGraphic::GetRecord(INT index) const
{
    if (index < 0 || index >= GetRecordCount())
        return nullptr;
    // FindIndex walks from the head, so the cost grows with the index. The graphic keeps ownership
    // of the record it hands out.
    return static_cast<CMSGRec*>(m_records.GetAt(m_records.FindIndex(index)));
}

void CZuzudoViduGraphic::Serialize(CArchive& ar)
{
    if (!ar.IsLoading())
        return;
    Clear();
    m_bValid = 1;
    try {
        while (m_bValid) {
            WORD type = 0;
            ar >> type;
            if (type == MsgEof)
                break;
            // Until the list takes it over, the record belongs to this pointer, so one that throws
            // while reading or proves invalid is deleted here.
            std::unique_ptr<CMSGRec> record(CreateMsgRecord(type));
            if (!record) {
                CMSGRec::Skip(ar, CMSGRec::ReadLength(ar));
                continue;
            }
            record->Serialize(ar);
            // The cast relies on CreateMsgRecord making a CMSGRecID for both types.
            if (type == MsgId || type == MsgIdUndoc)
                m_extent = static_cast<CMSGRecID*>(record.get())->m_rect;
            if (record->m_bValid)
                m_records.AddTail(record.release());
            else
                m_bValid = 0;
        }
    } catch (CException* e) {
        // Data that ends inside a record: the archive's own message.
        e->ReportError();
        // MFC throws exceptions as pointers, and a handler that ends one has to delete it. Data
        // that stops after a whole record, without an end marker, also arrives here, because
        // reading the next type throws.
        e->Delete();
        m_bValid = 0;
    }
}

void CZuzudoViduGraphic::Draw(HDC dc, INT a, INT b, INT c, INT d)
{
    const std::int64_t L = m_extent.left, T = m_extent.top, R = m_extent.right, B = m_extent.bottom;
    // An empty target or extent would divide by zero below: it draws nothing.
    if (m_records.IsEmpty() || !dc || c == a || b == d || R == L || B == T)
        return;
    MsgDrawState& state = CurrentMsgDrawState();
    state.target = RECT{a, b, c, d};
    SIZE oldViewportExt{};
    GetViewportExtEx(dc, &oldViewportExt);
    state.mapMode = SetMapMode(dc, MM_ANISOTROPIC);
    POINT origin{};
    GetWindowOrgEx(dc, &origin);
    state.windowOrg = origin;
    auto clamp = [](std::int64_t v) { return int(std::clamp<std::int64_t>(v, -0x3FFFFFFF, 0x3FFFFFFF)); };
    // For a window origin of 0, 0, a target of 0, 0, 100, 100 and an extent with left 0, top 1000,
    // right 1000 and bottom 0, ox is 0 and oy is -1000 * 100 / -100 = 1000, which puts the
    // graphic's top on the target's upper edge.
    const int ox = clamp((R - L) * (origin.x - std::int64_t(a)) / (std::int64_t(c) - a));
    const int oy = clamp((B - T) * (std::int64_t(d) - origin.y) / (std::int64_t(b) - d));
    SetWindowOrgEx(dc, ox, oy, nullptr);
    const UINT align = GetTextAlign(dc);
    const int bkMode = GetBkMode(dc);
    const COLORREF bkColor = GetBkColor(dc);
    SIZE extent{};
    GetWindowExtEx(dc, &extent);
    state.windowExt = extent;
    std::int64_t cx = extent.cx, cy = extent.cy;
    // Small extents (MM_TEXT's 1 by 1) lose the graphic's detail to integer division.
    if (std::max(cx, cy) <= 100) {
        ScaleViewportExtEx(dc, 100, 1, 100, 1, nullptr);
        cx *= 100;
        cy *= 100;
        SetWindowExtEx(dc, int(cx), int(cy), nullptr);
    }
    // In the same example cx and cy are 100 after scaling, so wx is 1000 and wy is -1000 over a
    // viewport of 100: ten units to a pixel, with y running upwards.
    const int wx = clamp(cx * (R - L) / (std::int64_t(c) - a));
    const int wy = clamp(-((B - T) * cy / (std::int64_t(b) - d)));
    HGDIOBJ brush = GetCurrentObject(dc, OBJ_BRUSH);
    HGDIOBJ pen = GetCurrentObject(dc, OBJ_PEN);
    HGDIOBJ font = GetCurrentObject(dc, OBJ_FONT);
    HGDIOBJ bitmap = GetCurrentObject(dc, OBJ_BITMAP);
    // The division can truncate to nothing: 100 * 1 / 200 is 0 for an extent one unit wide on a
    // target 200 wide. The records are then skipped, but the context is still restored.
    if (wx != 0 && wy != 0) {
        SetWindowExtEx(dc, wx, wy, nullptr);
        state.graphicWindowExt = SIZE{wx, wy};
        state.graphicWindowOrg = POINT{ox, oy};
        GetViewportExtEx(dc, &state.graphicViewportExt);
        state.viewportExt = oldViewportExt;
        for (POSITION p = m_records.GetHeadPosition(); p;)
            static_cast<CMSGRec*>(m_records.GetNext(p))->Draw(dc);
    }
    if (brush)
        SelectObject(dc, brush);
    if (pen)
        SelectObject(dc, pen);
    if (font)
        SelectObject(dc, font);
    if (bitmap)
        SelectObject(dc, bitmap);
    SetTextAlign(dc, align);
    SetBkMode(dc, bkMode);
    SetBkColor(dc, bkColor);
    // The mode comes first because GDI ignores extents set under a fixed mode such as MM_TEXT;
    // under MM_ISOTROPIC the window extent must precede the viewport extent. The old values are
    // read back from state, so the records must leave those fields alone.
    SetMapMode(dc, state.mapMode);
    SetWindowExtEx(dc, state.windowExt.cx, state.windowExt.cy, nullptr);
    SetViewportExtEx(dc, oldViewportExt.cx, oldViewportExt.cy, nullptr);
    SetWindowOrgEx(dc, state.windowOrg.x, state.windowOrg.y, nullptr);
}

CMSGRec::~CMSGRec() = default;

INT CMSGRec::ReadLength(CArchive& ar)
{
    BYTE first = 0;
    ar >> first;
    if (first < 255)
        return first;
    WORD high = 0;
    ar >> high;
    if (high < 0x8000)
        return high;
    WORD low = 0;
    ar >> low;
    // The words 0x8001 and 2 give 1 * 65536 + 2 = 65538. The largest pair gives 0x7FFFFFFF, so the
    // result fits an INT and is never negative.
    return INT((std::uint32_t(high) - 0x8000u) * 65536u + low);
}

void CMSGRec::Skip(CArchive& ar, INT count)
{
    BYTE buffer[4096];
    while (count > 0) {
        const UINT n = UINT(std::min<INT>(count, INT(sizeof buffer)));
        // A count of 10000 is read as 4096, 4096 and 1808 bytes; a short read means the data has
        // ended.
        if (ar.Read(buffer, n) != n)
            AfxThrowArchiveException(CArchiveException::endOfFile);
        count -= INT(n);
    }
}

void CMSGRec::Serialize(CArchive& ar)
{
    m_nLength = ReadLength(ar);
}

void CMSGRec::ReadExpected(CArchive& ar, INT expected)
{
    // The qualified call reads just the length, where a virtual one would enter the derived
    // record's override. A mismatch only sets the flag, on which the graphic's loop stops.
    CMSGRec::Serialize(ar);
    if (m_nLength != expected)
        m_bValid = 0;
}

void CMSGRec::Draw(HDC) {}

CMSGRec* CMSGRec::Clone() const
{
    return nullptr;
}

COLORREF ReadMsgColor(CArchive& ar)
{
    BYTE b0 = 0, b1 = 0, b2 = 0;
    ar >> b0 >> b1 >> b2;
    return COLORREF(b0) << 16 | COLORREF(b1) << 8 | b2;
}
