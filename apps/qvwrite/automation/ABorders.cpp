#include "apps/qvwrite/automation/ABorders.h"

#include "apps/qvwrite/automation/AObject.h"
#include "apps/qvwrite/dialogs/MeasureUnits.h"
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/text/BodyRecords.h"
#include "apps/qvwrite/text/TextBody.h"
#include "platform/com/Guid.h"
#include "platform/com/OleAuto.h"

#include <algorithm>

const IID IID_IBorders = qvcom::ParseGuidLiteral("5808B841-F352-11D2-A5C1-0080AD40126B");
const IID IID_IBorder = qvcom::ParseGuidLiteral("C9974401-F351-11D2-A5C1-0080AD40126B");
const IID IID_IBorderLine = qvcom::ParseGuidLiteral("951463C2-9CED-11D3-A458-0080AD40126B");

namespace {

// Side mask bits.
constexpr int SideLeft = 1, SideRight = 2, SideTop = 4, SideBottom = 8;

BorderGroup* GroupOf(CTextBody* body, int index)
{
    return body && index >= 0 && index < body->borderGroups.GetCount() ? &body->borderGroups[index] : nullptr;
}

} // namespace

// ---- Borders ----

IMPLEMENT_DYNCREATE(CABorders, CCmdTarget)

BEGIN_DISPATCH_MAP(CABorders, CCmdTarget)
    DISP_PROPERTY_EX(CABorders, "Count", GetCount, SetNotSupported, VT_I4)
    DISP_PROPERTY_EX(CABorders, "Offset", GetOffset, SetOffset, VT_R4)
    DISP_FUNCTION(CABorders, "Item", Item, VT_DISPATCH, VTS_I4)
    DISP_FUNCTION_ID(CABorders, "_NewEnum", DISPID_NEWENUM, NewEnum, VT_UNKNOWN, VTS_NONE)
    DISP_DEFVALUE(CABorders, "Item")
END_DISPATCH_MAP()

CABorders::CABorders() { EnableAutomation(); }
CABorders::~CABorders() = default;

IDispatch* CABorders::Create(CTextBody* body, int start, int end)
{
    if (!body)
        return nullptr;
    auto* borders = new CABorders;
    borders->m_pBody = body;
    borders->m_nStart = start;
    borders->m_nEnd = end;
    borders->Refresh();
    return borders->GetIDispatch(FALSE);
}

IUnknown* CABorders::GetInterfaceHook(const void* iid) { return qvwauto::AnswerOwn(this, iid, IID_IBorders); }

void CABorders::Refresh()
{
    m_groups.clear();
    const int end = m_nStart != m_nEnd ? m_nEnd - 1 : m_nEnd;
    for (int i = 0; i < m_pBody->borderGroups.GetCount(); ++i) {
        const BorderGroup& g = m_pBody->borderGroups[i];
        const int low = std::max(m_nStart, int(g.start)), high = std::min(int(g.end) - 1, end);
        if (high >= low)
            m_groups.push_back(i);
    }
}

LONG CABorders::GetCount() { return LONG(m_groups.size()); }

int CABorders::GroupAtStart() const
{
    // The groups are kept in position order; a group's end is the position after it.
    const auto& groups = m_pBody->borderGroups;
    int lo = 0, hi = groups.GetCount() - 1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        if (groups[mid].start > m_nStart)
            hi = mid - 1;
        else if (groups[mid].end <= m_nStart)
            lo = mid + 1;
        else
            return mid;
    }
    return -1;
}

float CABorders::GetOffset()
{
    const int g = GroupAtStart();
    return g < 0 ? 0.0f : ToUserUnits(m_pBody->borderGroups[g].distance);
}

void CABorders::SetOffset(float value)
{
    const int g = GroupAtStart();
    if (g < 0)
        return;
    const BorderGroup group = m_pBody->borderGroups[g];
    // The group keeps exactly its sides and lines; only the distance changes.
    const INT lines[12] = {group.left[0], group.left[1], group.left[2],   group.right[0],
                           group.right[1], group.right[2], group.top[0],   group.top[1],
                           group.top[2],  group.bottom[0], group.bottom[1], group.bottom[2]};
    m_pBody->SetParaBorder(m_nStart, 32 + group.sides, lines, std::max(0, FromUserUnits(value)), m_nEnd, FALSE);
}

IDispatch* CABorders::Item(LONG index)
{
    Refresh();
    if (index < 0 || index >= GetCount())
        return nullptr;
    return CABorder::Create(m_pBody, m_groups[size_t(index)]);
}

IUnknown* CABorders::NewEnum()
{
    Refresh();
    return qvwauto::Enumerate(GetCount(), [&](LONG i) { return CABorder::Create(m_pBody, m_groups[size_t(i)]); });
}

// ---- Border ----

IMPLEMENT_DYNCREATE(CABorder, CCmdTarget)

BEGIN_DISPATCH_MAP(CABorder, CCmdTarget)
    DISP_PROPERTY_EX(CABorder, "Color", GetColor, SetColor, VT_I4)
    DISP_PROPERTY_EX(CABorder, "Style", GetStyle, SetStyle, VT_I2)
    DISP_PROPERTY_EX(CABorder, "Top", GetTop, SetNotSupported, VT_DISPATCH)
    DISP_PROPERTY_EX(CABorder, "Bottom", GetBottom, SetNotSupported, VT_DISPATCH)
    DISP_PROPERTY_EX(CABorder, "Left", GetLeft, SetNotSupported, VT_DISPATCH)
    DISP_PROPERTY_EX(CABorder, "Right", GetRight, SetNotSupported, VT_DISPATCH)
    DISP_FUNCTION(CABorder, "SetStyle", AddSides, VT_EMPTY, VTS_I2)
    DISP_FUNCTION(CABorder, "RemoveStyle", RemoveSides, VT_EMPTY, VTS_I2)
END_DISPATCH_MAP()

CABorder::CABorder() { EnableAutomation(); }
CABorder::~CABorder() = default;

IDispatch* CABorder::Create(CTextBody* body, int group)
{
    auto* border = new CABorder;
    border->m_pBody = body;
    border->m_nGroup = group;
    return border->GetIDispatch(FALSE);
}

IUnknown* CABorder::GetInterfaceHook(const void* iid) { return qvwauto::AnswerOwn(this, iid, IID_IBorder); }

BorderGroup* CABorder::Group() const { return GroupOf(m_pBody, m_nGroup); }

LONG CABorder::GetColor()
{
    const BorderGroup* g = Group();
    if (!g)
        return -1;
    LONG colour = -1;
    bool any = false;
    const std::pair<int, const INT*> sides[] = {{SideLeft, g->left}, {SideRight, g->right}, {SideTop, g->top},
                                                {SideBottom, g->bottom}};
    for (const auto& [bit, words] : sides) {
        if (!(g->sides & bit))
            continue;
        if (any && LONG(words[0]) != colour)
            return -1;
        colour = LONG(words[0]);
        any = true;
    }
    return any ? colour : -1;
}

void CABorder::SetColor(LONG value)
{
    if (BorderGroup* g = Group())
        for (INT* words : {g->left, g->right, g->top, g->bottom})
            words[0] = INT(value);
}

SHORT CABorder::GetStyle()
{
    const BorderGroup* g = Group();
    return g ? SHORT(g->sides) : 0;
}

void CABorder::SetStyle(SHORT value)
{
    if (BorderGroup* g = Group())
        g->sides = value & 15;
}

void CABorder::Redraw(const BorderGroup& group)
{
    m_pBody->ReformatRange(group.start, group.end, TRUE, FALSE, TRUE);
    m_pBody->UpdateLayout(TRUE);
}

void CABorder::AddSides(SHORT sides)
{
    if (BorderGroup* g = Group()) {
        g->sides |= sides & 15;
        Redraw(*g);
    }
}

void CABorder::RemoveSides(SHORT sides)
{
    if (BorderGroup* g = Group()) {
        g->sides &= ~(sides & 15);
        Redraw(*g);
    }
}

IDispatch* CABorder::GetTop() { return Group() ? CABorderLine::Create(m_pBody, m_nGroup, CABorderLine::Top) : nullptr; }
IDispatch* CABorder::GetBottom()
{
    return Group() ? CABorderLine::Create(m_pBody, m_nGroup, CABorderLine::Bottom) : nullptr;
}
IDispatch* CABorder::GetLeft() { return Group() ? CABorderLine::Create(m_pBody, m_nGroup, CABorderLine::Left) : nullptr; }
IDispatch* CABorder::GetRight()
{
    return Group() ? CABorderLine::Create(m_pBody, m_nGroup, CABorderLine::Right) : nullptr;
}

// ---- Border line ----

IMPLEMENT_DYNCREATE(CABorderLine, CCmdTarget)

BEGIN_DISPATCH_MAP(CABorderLine, CCmdTarget)
    DISP_PROPERTY_EX(CABorderLine, "BorderStyle", GetBorderStyle, SetBorderStyle, VT_I2)
    DISP_PROPERTY_EX(CABorderLine, "LineStyle", GetLineStyle, SetLineStyle, VT_I4)
    DISP_PROPERTY_EX(CABorderLine, "Color", GetColor, SetColor, VT_I4)
END_DISPATCH_MAP()

CABorderLine::CABorderLine() { EnableAutomation(); }
CABorderLine::~CABorderLine() = default;

IDispatch* CABorderLine::Create(CTextBody* body, int group, Side side)
{
    auto* line = new CABorderLine;
    line->m_pBody = body;
    line->m_nGroup = group;
    line->m_side = side;
    return line->GetIDispatch(FALSE);
}

IUnknown* CABorderLine::GetInterfaceHook(const void* iid) { return qvwauto::AnswerOwn(this, iid, IID_IBorderLine); }

INT* CABorderLine::Words() const
{
    BorderGroup* g = GroupOf(m_pBody, m_nGroup);
    if (!g)
        return nullptr;
    switch (m_side) {
    case Top: return g->top;
    case Bottom: return g->bottom;
    case Left: return g->left;
    case Right: return g->right;
    }
    return nullptr;
}

SHORT CABorderLine::GetBorderStyle()
{
    const INT* w = Words();
    return w ? SHORT(w[2]) : 0;
}

void CABorderLine::SetBorderStyle(SHORT value)
{
    if (INT* w = Words())
        w[2] = value;
}

LONG CABorderLine::GetLineStyle()
{
    const INT* w = Words();
    return w ? LONG(w[1]) : 0;
}

void CABorderLine::SetLineStyle(LONG value)
{
    if (INT* w = Words())
        w[1] = INT(value);
}

LONG CABorderLine::GetColor()
{
    const INT* w = Words();
    return w ? LONG(w[0]) : 0;
}

void CABorderLine::SetColor(LONG value)
{
    if (INT* w = Words())
        w[0] = INT(value);
}
