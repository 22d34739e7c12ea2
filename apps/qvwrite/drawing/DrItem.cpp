/*
 * Keeps one drawing object's properties as plain values behind get and set pairs that answer
 * HRESULTs. Most setters store a value as given, while the bounding rectangle, the rotation and
 * the anchor's absolute position are converted on the way in. SetAnchorInfo derives wrapping,
 * distances, alignment, position and anchor index together from one record, and SetWriteWrapMode
 * or SetAnchIndex can replace parts of that afterwards. Getters go through small helpers that
 * check the output pointers and tell an unset value from a set one. The two run tables of the text
 * are copied in, and lent out without a copy.
 */
#include "apps/qvwrite/drawing/DrItem.h"

#include "platform/win/WinError.h"

#include <algorithm>
#include <utility>

namespace {

template <class T>
HRESULT Out(T* out, T value)
{
    if (!out)
        return E_POINTER;
    *out = value;
    return S_OK;
}

// An unset value leaves the output alone and answers S_FALSE.
template <class T>
HRESULT OutIfSet(T* out, T value, T unset)
{
    // The unset test comes before the pointer test, so a null output on an unset value answers
    // S_FALSE, and E_POINTER comes back once a value is held.
    if (value == unset)
        return S_FALSE;
    return Out(out, value);
}

HRESULT Four(INT* a, INT* b, INT* c, INT* d, const INT (&v)[4])
{
    // The pointers are checked together before the first write, so a failed call leaves the
    // caller's four variables as they were.
    if (!a || !b || !c || !d)
        return E_POINTER;
    *a = v[0];
    *b = v[1];
    *c = v[2];
    *d = v[3];
    return S_OK;
}

} // namespace

CQVDrItem::CQVDrItem() = default;
CQVDrItem::~CQVDrItem() = default;

HRESULT CQVDrItem::GetType(INT* type) const { return Out(type, m_type); }
HRESULT CQVDrItem::SetType(INT type)
{
    m_type = type;
    return S_OK;
}

HRESULT CQVDrItem::GetBoundRect(INT* left, INT* top, INT* right, INT* bottom) const
{
    return Four(left, top, right, bottom, m_bound);
}

HRESULT CQVDrItem::SetBoundRect(INT left, INT top, INT right, INT bottom)
{
    const INT v[4] = {left, top, right, bottom};
    // The product is taken in 64 bits because a coordinate above 67,108,863 times 32 no longer
    // fits an INT. For example 1440 gives 46080 / 181 = 254, and -1440 gives -254, since the
    // division truncates towards zero.
    for (int i = 0; i < 4; ++i)
        m_bound[i] = INT(LONGLONG(v[i]) * 32 / 181);
    return S_OK;
}

HRESULT CQVDrItem::GetSnapRect(INT* left, INT* top, INT* right, INT* bottom) const
{
    return Four(left, top, right, bottom, m_snap);
}

// Stored without the scaling SetBoundRect applies, so GetSnapRect gives back the numbers passed
// here.
HRESULT CQVDrItem::SetSnapRect(INT left, INT top, INT right, INT bottom)
{
    m_snap[0] = left;
    m_snap[1] = top;
    m_snap[2] = right;
    m_snap[3] = bottom;
    return S_OK;
}

HRESULT CQVDrItem::GetClosed(INT* value) const { return Out(value, m_closed); }
HRESULT CQVDrItem::SetClosed(INT value)
{
    m_closed = value;
    return S_OK;
}

// Unset is the value with all bits on, so black (0) counts as a set colour. Passing COLORREF(-1)
// to the setter makes the colour unset again.
HRESULT CQVDrItem::GetBackColor(COLORREF* colour) const { return OutIfSet(colour, m_back, COLORREF(-1)); }
HRESULT CQVDrItem::SetBackColor(COLORREF colour)
{
    m_back = colour;
    return S_OK;
}
HRESULT CQVDrItem::GetForegroundColor(COLORREF* colour) const { return OutIfSet(colour, m_fore, COLORREF(-1)); }
HRESULT CQVDrItem::SetForegroundColor(COLORREF colour)
{
    m_fore = colour;
    return S_OK;
}
HRESULT CQVDrItem::GetLineColor(COLORREF* colour) const { return OutIfSet(colour, m_line, COLORREF(-1)); }
HRESULT CQVDrItem::SetLineColor(COLORREF colour)
{
    m_line = colour;
    return S_OK;
}
HRESULT CQVDrItem::GetCompoundLineStyle(INT* value) const { return OutIfSet(value, m_compound, -1); }
HRESULT CQVDrItem::SetCompoundLineStyle(INT value)
{
    m_compound = value;
    return S_OK;
}
HRESULT CQVDrItem::GetLineDashing(INT* value) const { return OutIfSet(value, m_dashing, -1); }
HRESULT CQVDrItem::SetLineDashing(INT value)
{
    m_dashing = value;
    return S_OK;
}
// Comparing doubles exactly works here because the setter takes an INT, which a double holds
// without rounding. A width of 0 is a set value.
HRESULT CQVDrItem::GetLineWidth(double* width) const { return OutIfSet(width, m_lineWidth, -1.0); }
HRESULT CQVDrItem::SetLineWidth(INT width)
{
    m_lineWidth = width;
    return S_OK;
}

HRESULT CQVDrItem::GetRotateAngle(double* angle) const { return OutIfSet(angle, m_angle, 0.0); }
HRESULT CQVDrItem::SetRotateAngle(INT angle, INT reEvaluate)
{
    // The factor is pi / 180: 4500 is 45 degrees and is stored as about 0.7854. Converting to
    // double before dividing keeps the fraction, so 4550 counts as 45.5. The item does not record
    // which form it holds, so whoever reads the angle has to know how it was set.
    m_angle = reEvaluate ? double(angle) / 100 * 0.017453292519943278 : double(angle);
    return S_OK;
}

HRESULT CQVDrItem::SetAnchorInfo(const WIE_AnchorInfo& a)
{
    // Type 0 splits on bOutside into mode 4 or 5, types 2 to 5 share mode 3, and the rest, 1 and
    // unknown values included, become mode 1. Mode 5 is tested again below for the anchor index.
    switch (a.nSurrtype) {
    case 0: m_wrap = a.sSurrFlags.bOutside ? 4 : 5; break;
    case 2:
    case 3:
    case 4:
    case 5: m_wrap = 3; break;
    default: m_wrap = 1; break;
    }
    // Copied by name because the two orders differ: the record runs left, right, top, bottom,
    // while m_dist and GetDistFromText run left, top, right, bottom.
    m_dist[0] = a.sBBox.td_left;
    m_dist[1] = a.sBBox.td_top;
    m_dist[2] = a.sBBox.td_right;
    m_dist[3] = a.sBBox.td_bottom;
    m_hAlign = a.sHOrient.nOrient;
    m_hRelation = a.sHOrient.nRelation;
    m_vAlign = a.sVOrient.nOrient;
    m_vRelation = a.sVOrient.nRelation;
    m_anchorPage = a.nAnchorPage;
    m_nodeLength = a.nTxtNodeLen;
    // Same 32 / 181 scale as the bounding rectangle, but worked in double, so the fraction
    // survives: 1000 becomes about 176.8.
    m_absX = double(a.sHOrient.nPos) * 32 / 181;
    m_absY = double(a.sVOrient.nPos) * 32 / 181;
    // Has to follow the assignments of m_wrap and both relations, which it reads. A character
    // index is kept when either relation is WIE_REL_CHAR or the mode is 5; otherwise it is 0. With
    // nAnchorIndex 12, type 0 without bOutside keeps 12, while type 1 placed against the page
    // stores 0.
    const bool byCharacter = m_hRelation == WIE_REL_CHAR || m_vRelation == WIE_REL_CHAR || m_wrap == 5;
    m_anchorIndex = byCharacter ? a.nAnchorIndex : 0;
    return S_OK;
}

HRESULT CQVDrItem::GetWrapMode(INT* mode) const { return Out(mode, m_wrap); }
// Replaces the mode alone: the anchor index stays as SetAnchorInfo worked it out from the earlier
// mode. A later SetAnchorInfo overwrites the mode set here.
HRESULT CQVDrItem::SetWriteWrapMode(INT mode)
{
    m_wrap = mode;
    return S_OK;
}

HRESULT CQVDrItem::GetDistFromText(INT* left, INT* top, INT* right, INT* bottom) const
{
    return Four(left, top, right, bottom, m_dist);
}

HRESULT CQVDrItem::GetHAlign(INT* align, INT* relation) const
{
    if (!align || !relation)
        return E_POINTER;
    *align = m_hAlign;
    *relation = m_hRelation;
    return S_OK;
}

HRESULT CQVDrItem::GetVAlign(INT* align, INT* relation) const
{
    if (!align || !relation)
        return E_POINTER;
    *align = m_vAlign;
    *relation = m_vRelation;
    return S_OK;
}

HRESULT CQVDrItem::GetAbsPos(double* x, double* y) const
{
    if (!x || !y)
        return E_POINTER;
    *x = m_absX;
    *y = m_absY;
    return S_OK;
}

// Takes the index whatever the wrap mode and relations are, unlike SetAnchorInfo, which may reduce
// it to 0.
HRESULT CQVDrItem::SetAnchIndex(INT index, INT page)
{
    m_anchorIndex = index;
    m_anchorPage = page;
    return S_OK;
}

HRESULT CQVDrItem::GetAnchIndex(INT* index, INT* page) const
{
    if (!index || !page)
        return E_POINTER;
    *index = m_anchorIndex;
    *page = m_anchorPage;
    return S_OK;
}

HRESULT CQVDrItem::GetNodeLen(INT* length) const { return Out(length, m_nodeLength); }

HRESULT CQVDrItem::SetPicFileName(std::u16string name)
{
    m_picFile = std::move(name);
    return S_OK;
}

HRESULT CQVDrItem::SetShapeId(INT id)
{
    m_shapeId = id;
    return S_OK;
}
HRESULT CQVDrItem::GetShapeId(INT* id) const { return Out(id, m_shapeId); }

// S_FALSE is a success code, so compare the answer with S_OK; SUCCEEDED() would be true for both.
// The same holds for IsFilled and HasText.
HRESULT CQVDrItem::IsBorderNone() const { return m_borderNone ? S_OK : S_FALSE; }
HRESULT CQVDrItem::SetBorderNone(INT value)
{
    m_borderNone = value != 0;
    return S_OK;
}

HRESULT CQVDrItem::GetFillType(INT* value) const { return OutIfSet(value, m_fillType, -1); }
HRESULT CQVDrItem::SetFillType(INT value)
{
    m_fillType = value;
    return S_OK;
}
HRESULT CQVDrItem::GetFillAngle(INT* value) const { return OutIfSet(value, m_fillAngle, -1); }
HRESULT CQVDrItem::SetFillAngle(INT value)
{
    m_fillAngle = value;
    return S_OK;
}

HRESULT CQVDrItem::GetFillFocus(INT* value) const { return OutIfSet(value, m_fillFocus, -1); }
HRESULT CQVDrItem::SetFillFocus(INT value)
{
    m_fillFocus = value;
    return S_OK;
}
HRESULT CQVDrItem::GetFillToLeft(INT* value) const { return OutIfSet(value, m_fillToLeft, -1); }
HRESULT CQVDrItem::SetFillToLeft(INT value)
{
    m_fillToLeft = value;
    return S_OK;
}
HRESULT CQVDrItem::GetFillToRight(INT* value) const { return OutIfSet(value, m_fillToRight, -1); }
HRESULT CQVDrItem::SetFillToRight(INT value)
{
    m_fillToRight = value;
    return S_OK;
}
HRESULT CQVDrItem::GetFillToTop(INT* value) const { return OutIfSet(value, m_fillToTop, -1); }
HRESULT CQVDrItem::SetFillToTop(INT value)
{
    m_fillToTop = value;
    return S_OK;
}
HRESULT CQVDrItem::GetFillToBottom(INT* value) const { return OutIfSet(value, m_fillToBottom, -1); }
HRESULT CQVDrItem::SetFillToBottom(INT value)
{
    m_fillToBottom = value;
    return S_OK;
}

HRESULT CQVDrItem::IsFilled() const { return m_filled ? S_OK : S_FALSE; }
HRESULT CQVDrItem::SetFilled(INT value)
{
    // A negative value means not filled, whereas SetBorderNone takes any non-zero value as set. A
    // new item starts filled.
    m_filled = value > 0;
    return S_OK;
}

HRESULT CQVDrItem::HasText() const { return m_text.empty() ? S_FALSE : S_OK; }
HRESULT CQVDrItem::SetText(std::string rtf)
{
    m_text = std::move(rtf);
    return S_OK;
}

HRESULT CQVDrItem::SetBlock(RunTable& table, INT recordSize, INT bytes, INT count, const void* block)
{
    // The held table is dropped before block is read, so block must not be the pointer GetBlock
    // lent out for this same table.
    table = RunTable{};
    if (!block || bytes <= 0 || count <= 0)
        return S_OK;
    // With 124-byte records, 300 bytes and a count of 3, two whole records fit, so 248 bytes are
    // copied and the count becomes 2. Fewer than 124 bytes give 0, and the table stays empty.
    const INT records = std::min(count, bytes / recordSize);
    if (records <= 0)
        return S_OK;
    const auto* from = static_cast<const BYTE*>(block);
    table.bytes.assign(from, from + size_t(records) * size_t(recordSize));
    table.count = records;
    return S_OK;
}

HRESULT CQVDrItem::GetBlock(const RunTable& table, INT* bytes, INT* count, const void** block)
{
    if (!bytes || !count || !block)
        return E_INVALIDARG;
    // S_OK is answered with or without a table, so a caller has to zero its outputs beforehand to
    // tell the two cases apart.
    if (table.count > 0) {
        *bytes = INT(table.bytes.size());
        *count = table.count;
        *block = table.bytes.data();
    }
    return S_OK;
}

HRESULT CQVDrItem::SetTextBlock1(INT bytes, INT count, const void* block)
{
    return SetBlock(m_blocks[0], CharRunSize, bytes, count, block);
}
HRESULT CQVDrItem::SetTextBlock2(INT bytes, INT count, const void* block)
{
    return SetBlock(m_blocks[1], ParaRunSize, bytes, count, block);
}
HRESULT CQVDrItem::GetTextBlock1(INT* bytes, INT* count, const void** block) const
{
    return GetBlock(m_blocks[0], bytes, count, block);
}
HRESULT CQVDrItem::GetTextBlock2(INT* bytes, INT* count, const void** block) const
{
    return GetBlock(m_blocks[1], bytes, count, block);
}
