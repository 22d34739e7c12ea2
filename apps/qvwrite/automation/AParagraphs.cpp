/*
 * Gives scripts the paragraphs of a text body or of its selection, with their spacing, indents and
 * tab stops. CAParagraphs turns an index into a text position, and a CAParagraph works either on
 * that position or on a named style. Writes to text go through the body's setters over a
 * one-character range; writes to a style go through ChangeStyle, which adds a changed copy of the
 * format and points the style at it. CATabs edits the tab table of a format entry in place and
 * then lays the body out again, while CATab replaces one slot through the body or the style.
 */
#include "apps/qvwrite/automation/AParagraphs.h"

#include "apps/qvwrite/automation/AObject.h"
#include "apps/qvwrite/automation/ABorders.h"
#include "apps/qvwrite/automation/AFormat.h"
#include "apps/qvwrite/dialogs/MeasureUnits.h"
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/formats/GParaStyle.h"
#include "apps/qvwrite/text/TextBody.h"
#include "platform/com/Guid.h"
#include "platform/com/OleAuto.h"

#include <algorithm>
#include <cmath>

const IID IID_IParagraphs = qvcom::ParseGuidLiteral("9BA56141-EC3E-11D2-A5C1-0080AD40126B");
const IID IID_IParagraph = qvcom::ParseGuidLiteral("C57E29C1-EC34-11D2-A5C1-0080AD40126B");
const IID IID_ITabs = qvcom::ParseGuidLiteral("6AE0AF21-EDE1-11D2-A5C1-0080AD40126B");
const IID IID_ITab = qvcom::ParseGuidLiteral("917C8F61-EDC7-11D2-A5C1-0080AD40126B");

namespace {

// The paragraph records of a body, without the closing one.
int ParagraphCount(const CTextBody* body) { return std::max(0, body->paragraphs.GetCount() - 1); }

// A null body, a body without a document and an index outside the list are all refused, so callers
// may pass on what they hold unchecked.
bool ValidStyle(const CTextBody* body, int style)
{
    return body && body->document && style >= 0 && size_t(style) < body->document->namedStyles.size();
}

// The paragraph-format entry a paragraph record or a named style uses; -1 for none.
int FormatIndex(const CTextBody* body, int para, int style)
{
    // A style index of 0 or more takes precedence over the paragraph. The last line checks the
    // range for both ways, so a result other than -1 can index paraStyles directly.
    const CWDocument* doc = body ? body->document : nullptr;
    if (!doc)
        return -1;
    int index = -1;
    if (style >= 0) {
        index = ValidStyle(body, style) ? doc->NamedStyleAt(style).para : -1;
    } else if (para >= 0 && para < ParagraphCount(body)) {
        const ParaRecord& p = body->paragraphs[para];
        // The record's style field has two meanings. If named is set it is a named style's index,
        // and that style holds the format entry; otherwise it is the entry itself. A named record
        // with style 2, whose style has para 7, and an unnamed record with style 7 both give 7.
        index = p.named ? doc->NamedStyleAt(p.style).para : p.style;
    }
    return index >= 0 && size_t(index) < doc->paraStyles.size() ? index : -1;
}

} // namespace

// ---- Paragraphs ----

IMPLEMENT_DYNCREATE(CAParagraphs, CCmdTarget)

BEGIN_DISPATCH_MAP(CAParagraphs, CCmdTarget)
    DISP_PROPERTY_EX(CAParagraphs, "Count", GetCount, SetNotSupported, VT_I4)
    DISP_FUNCTION(CAParagraphs, "Item", Item, VT_DISPATCH, VTS_I4)
    DISP_FUNCTION_ID(CAParagraphs, "_NewEnum", DISPID_NEWENUM, NewEnum, VT_UNKNOWN, VTS_NONE)
    DISP_DEFVALUE(CAParagraphs, "Item")
END_DISPATCH_MAP()

CAParagraphs::CAParagraphs() { EnableAutomation(); }
CAParagraphs::~CAParagraphs() = default;

IDispatch* CAParagraphs::Create(CTextBody* body, BOOL inSelection)
{
    if (!body)
        return nullptr;
    auto* paragraphs = new CAParagraphs;
    paragraphs->m_pBody = body;
    paragraphs->m_bSelection = inSelection;
    return paragraphs->GetIDispatch(FALSE);
}

IUnknown* CAParagraphs::GetInterfaceHook(const void* iid) { return qvwauto::AnswerOwn(this, iid, IID_IParagraphs); }

// The selection is read at the time of the call, so a collection bound to it follows the selection
// as it moves.
int CAParagraphs::First() const { return m_bSelection ? m_pBody->FindParagraphAt(m_pBody->selStart) : 0; }

LONG CAParagraphs::GetCount()
{
    if (!m_pBody)
        return 0;
    if (!m_bSelection)
        return ParagraphCount(m_pBody);
    // The closing record is cut off here. With five records there are four paragraphs, 0 to 3; a
    // selection from paragraph 2 into the closing record gives last 3 and a count of 2. A
    // selection wholly in the closing record gives 3 - 4 + 1 = 0.
    const int last = std::min(m_pBody->FindParagraphAt(m_pBody->selEnd), ParagraphCount(m_pBody) - 1);
    return std::max(0, last - First() + 1);
}

IDispatch* CAParagraphs::Item(LONG index)
{
    if (!m_pBody || index < 0 || index >= GetCount())
        return nullptr;
    // The index counts from the first selected paragraph. What the new object keeps is the
    // character position where the paragraph starts now, not its number.
    return CAParagraph::Create(m_pBody, m_pBody->ParagraphStart(First() + int(index)));
}

IUnknown* CAParagraphs::NewEnum() { return qvwauto::Enumerate(GetCount(), [this](LONG i) { return Item(i); }); }

// ---- Paragraph ----

IMPLEMENT_DYNCREATE(CAParagraph, CCmdTarget)

BEGIN_DISPATCH_MAP(CAParagraph, CCmdTarget)
    DISP_PROPERTY_EX(CAParagraph, "Alignment", GetAlignment, SetAlignment, VT_I4)
    DISP_PROPERTY_EX(CAParagraph, "Before", GetBefore, SetBefore, VT_R4)
    DISP_PROPERTY_EX(CAParagraph, "After", GetAfter, SetAfter, VT_R4)
    DISP_PROPERTY_EX(CAParagraph, "Indent", GetIndent, SetIndent, VT_R4)
    DISP_PROPERTY_EX(CAParagraph, "LeftMargin", GetLeftMargin, SetLeftMargin, VT_R4)
    DISP_PROPERTY_EX(CAParagraph, "RightMargin", GetRightMargin, SetRightMargin, VT_R4)
    DISP_PROPERTY_EX(CAParagraph, "RowSpaceAdd", GetRowSpaceAdd, SetRowSpaceAdd, VT_R4)
    DISP_PROPERTY_EX(CAParagraph, "RowSpaceMul", GetRowSpaceMul, SetRowSpaceMul, VT_R4)
    DISP_PROPERTY_EX(CAParagraph, "Tabs", GetTabs, SetNotSupported, VT_DISPATCH)
    DISP_PROPERTY_EX(CAParagraph, "Borders", GetBorders, SetNotSupported, VT_DISPATCH)
    DISP_PROPERTY_EX(CAParagraph, "Shading", GetShading, SetNotSupported, VT_DISPATCH)
END_DISPATCH_MAP()

CAParagraph::CAParagraph() { EnableAutomation(); }
CAParagraph::~CAParagraph() = default;

IDispatch* CAParagraph::Create(CTextBody* body, int pos, int namedStyle)
{
    if (!body || (namedStyle >= 0 && !ValidStyle(body, namedStyle)))
        return nullptr;
    auto* paragraph = new CAParagraph;
    paragraph->m_pBody = body;
    // A named style of 0 or more binds the object to the style and the position is dropped; a
    // negative one binds it to the text.
    paragraph->m_nPos = namedStyle >= 0 ? 0 : pos;
    paragraph->m_nStyle = namedStyle;
    return paragraph->GetIDispatch(FALSE);
}

IUnknown* CAParagraph::GetInterfaceHook(const void* iid) { return qvwauto::AnswerOwn(this, iid, IID_IParagraph); }

// Returns a copy, so a setter can change it freely but must hand it back for the change to count.
// Without a body the getters report the values of a default format.
GParaStyle CAParagraph::Format() const
{
    if (!m_pBody)
        return GParaStyle();
    if (m_nStyle >= 0) {
        const int index = FormatIndex(m_pBody, -1, m_nStyle);
        return m_pBody->document->ParaStyleAt(index);
    }
    return m_pBody->GetParaFormatAt(m_nPos);
}

// Callers must have a body and a style index of 0 or more. Format entries are referred to by index
// and may be shared, so the old entry is left alone: the copy is changed, AddParaStyle gives its
// index, and the style is pointed there. A style that used entry 4 may end at 9, while unnamed
// paragraphs on 4 keep their look.
template <class Change>
void CAParagraph::ChangeStyle(Change change)
{
    CWDocument* doc = m_pBody->document;
    NamedStyleEntry entry = doc->NamedStyleAt(m_nStyle);
    ParaStyleEntry format;
    format.value = Format();
    change(format.value);
    entry.para = doc->AddParaStyle(format, FALSE);
    doc->UpdateNamedStyle(entry, m_nStyle);
}

// A stored alignment of 0 reads as 1, so scripts see codes from 1 up.
LONG CAParagraph::GetAlignment() { return std::max<LONG>(Format().m_nAlign, 1); }

void CAParagraph::SetAlignment(LONG value)
{
    if (!m_pBody)
        return;
    // Codes 1 to 4 are kept and others become 1, so 0 and 7 both store 1. The check comes before
    // the narrowing to BYTE, which would otherwise turn 257 into 1 and 258 into 2.
    const BYTE code = BYTE(value >= 1 && value <= 4 ? value : 1);
    if (m_nStyle >= 0)
        ChangeStyle([&](GParaStyle& f) { f.m_nAlign = code; });
    else
        m_pBody->SetParaAlignment(m_nPos, m_nPos + 1, code);
}

float CAParagraph::GetBefore() { return ToUserUnits(Format().m_nSpaceBefore.value); }
float CAParagraph::GetAfter() { return ToUserUnits(Format().m_nSpaceAfter.value); }
float CAParagraph::GetIndent() { return ToUserUnits(Format().m_nFirstIndent.value); }
float CAParagraph::GetLeftMargin() { return ToUserUnits(Format().m_nLeftIndent.value); }
float CAParagraph::GetRightMargin() { return ToUserUnits(Format().m_nRightIndent.value); }
float CAParagraph::GetRowSpaceAdd() { return ToUserUnits(Format().m_nLineHeight.value); }
// This is a factor, not a length, so it is not converted to the user's unit as the values above
// are.
float CAParagraph::GetRowSpaceMul() { return Format().m_fLineSpacing; }

namespace {

// A length written into one value of a format.
void SetLength(ParaValue& target, float value)
{
    // The clamp must come before the narrowing to SHORT: 40000 is stored as 32767, where a bare
    // cast would wrap it to -25536.
    target.value = SHORT(std::clamp<INT>(FromUserUnits(value), -32768, 32767));
    target.defined = 1;
}

} // namespace

void CAParagraph::SetBefore(float value)
{
    if (!m_pBody)
        return;
    if (m_nStyle >= 0) {
        ChangeStyle([&](GParaStyle& f) { SetLength(f.m_nSpaceBefore, value); });
        return;
    }
    // The whole format is read, one value changed and all of it written back, so the paragraph's
    // other settings go in as they were.
    GParaStyle f = Format();
    SetLength(f.m_nSpaceBefore, value);
    m_pBody->SetParaFormat(m_nPos, m_nPos + 1, f);
}

void CAParagraph::SetAfter(float value)
{
    if (!m_pBody)
        return;
    if (m_nStyle >= 0) {
        ChangeStyle([&](GParaStyle& f) { SetLength(f.m_nSpaceAfter, value); });
        return;
    }
    GParaStyle f = Format();
    SetLength(f.m_nSpaceAfter, value);
    m_pBody->SetParaFormat(m_nPos, m_nPos + 1, f);
}

void CAParagraph::SetIndent(float value)
{
    if (!m_pBody)
        return;
    // A style takes the length through SetLength and its clamp; for text the body's own setter
    // gets the converted length. The two margins below work the same way.
    if (m_nStyle >= 0)
        ChangeStyle([&](GParaStyle& f) { SetLength(f.m_nFirstIndent, value); });
    else
        m_pBody->SetParaFirstLineIndent(m_nPos, m_nPos + 1, FromUserUnits(value));
}

void CAParagraph::SetLeftMargin(float value)
{
    if (!m_pBody)
        return;
    if (m_nStyle >= 0)
        ChangeStyle([&](GParaStyle& f) { SetLength(f.m_nLeftIndent, value); });
    else
        m_pBody->SetParaLeftIndent(m_nPos, m_nPos + 1, FromUserUnits(value));
}

void CAParagraph::SetRightMargin(float value)
{
    if (!m_pBody)
        return;
    if (m_nStyle >= 0)
        ChangeStyle([&](GParaStyle& f) { SetLength(f.m_nRightIndent, value); });
    else
        m_pBody->SetParaRightIndent(m_nPos, m_nPos + 1, FromUserUnits(value));
}

void CAParagraph::SetRowSpaceAdd(float value)
{
    if (!m_pBody)
        return;
    if (m_nStyle >= 0) {
        ChangeStyle([&](GParaStyle& f) {
            // In a style the added height is also capped at 500 after SetLength, so a converted
            // 800 is stored as 500; smaller and negative values pass unchanged.
            SetLength(f.m_nLineHeight, value);
            f.m_nLineHeight.value = std::min<SHORT>(f.m_nLineHeight.value, 500);
        });
        return;
    }
    // SetParaSpacing takes the factor and the added height together, so the current factor is read
    // and passed along to keep it.
    m_pBody->SetParaSpacing(m_nPos, m_nPos + 1, Format().m_fLineSpacing, FromUserUnits(value));
}

void CAParagraph::SetRowSpaceMul(float value)
{
    // NaN has to be stopped here, since its comparisons are false and std::clamp would return it
    // unchanged. Infinities are ignored as well.
    if (!m_pBody || !std::isfinite(value))
        return;
    if (m_nStyle >= 0) {
        ChangeStyle([&](GParaStyle& f) {
            // In a style the factor is held between 1 and 10: 0.5 becomes 1 and 12 becomes 10.
            f.m_fLineSpacing = std::clamp(value, 1.0f, 10.0f);
            f.m_bLineSpacingDefined = 1;
        });
        return;
    }
    m_pBody->SetParaSpacing(m_nPos, m_nPos + 1, value, Format().m_nLineHeight.value);
}

IDispatch* CAParagraph::GetTabs()
{
    if (!m_pBody)
        return nullptr;
    // Just one of the two is passed as real: a style goes with paragraph -1, a text position with
    // its paragraph number and a negative style.
    return CATabs::Create(m_pBody, m_nStyle >= 0 ? -1 : m_pBody->FindParagraphAt(m_nPos), m_nStyle);
}

IDispatch* CAParagraph::GetBorders()
{
    if (!m_pBody)
        return nullptr;
    // From the position to the start of the next paragraph.
    const int para = m_pBody->FindParagraphAt(m_nPos);
    // The next paragraph counts only if it is not the closing record. With five records, paragraph
    // 2 ends at the start of 3, but for paragraph 3 the test 4 < 4 fails and the text length less
    // 3 is used, never below 0.
    const int end = para + 1 < m_pBody->paragraphs.GetCount() - 1 ? m_pBody->ParagraphStart(para + 1)
                                                                   : std::max(0, m_pBody->GetTextLength() - 3);
    // The end is kept from falling before the position, so the range may be empty but not
    // reversed.
    return CABorders::Create(m_pBody, m_nPos, std::max(end, m_nPos));
}

IDispatch* CAParagraph::GetShading()
{
    if (!m_pBody)
        return nullptr;
    return CAShading::Create(m_pBody->document, m_nStyle >= 0 ? 0 : m_pBody->FindParagraphAt(m_nPos));
}

// ---- Tabs ----

IMPLEMENT_DYNCREATE(CATabs, CCmdTarget)

BEGIN_DISPATCH_MAP(CATabs, CCmdTarget)
    DISP_PROPERTY_EX(CATabs, "Count", GetCount, SetNotSupported, VT_I4)
    DISP_FUNCTION(CATabs, "Item", Item, VT_DISPATCH, VTS_I4)
    DISP_FUNCTION(CATabs, "Delete", Delete, VT_EMPTY, VTS_I4)
    DISP_FUNCTION(CATabs, "Add", Add, VT_I4, VTS_R4 VTS_I4)
    DISP_FUNCTION_ID(CATabs, "_NewEnum", DISPID_NEWENUM, NewEnum, VT_UNKNOWN, VTS_NONE)
    DISP_DEFVALUE(CATabs, "Item")
END_DISPATCH_MAP()

CATabs::CATabs() { EnableAutomation(); }
CATabs::~CATabs() = default;

IDispatch* CATabs::Create(CTextBody* body, int para, int namedStyle)
{
    if (!body)
        return nullptr;
    auto* tabs = new CATabs;
    tabs->m_pBody = body;
    tabs->m_nPara = para;
    tabs->m_nStyle = namedStyle;
    return tabs->GetIDispatch(FALSE);
}

IUnknown* CATabs::GetInterfaceHook(const void* iid) { return qvwauto::AnswerOwn(this, iid, IID_ITabs); }

// The pointer leads into the document's own format list, so a change through it reaches whatever
// else uses that entry. Look it up anew for each operation and don't keep it across calls that may
// add formats.
TabStops* CATabs::Table() const
{
    const int index = FormatIndex(m_pBody, m_nPara, m_nStyle);
    return index >= 0 ? &m_pBody->document->paraStyles[size_t(index)].value.m_tabs : nullptr;
}

LONG CATabs::GetCount()
{
    const TabStops* table = Table();
    return table ? table->UsedCount() : 0;
}

IDispatch* CATabs::Item(LONG index)
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    auto* tab = new CATab;
    tab->m_pBody = m_pBody;
    tab->m_nPara = m_nPara;
    tab->m_nStyle = m_nStyle;
    // The index serves directly as the slot number, which holds only while used slots stand ahead
    // of free ones. Delete sorts the table after freeing a slot.
    tab->m_nSlot = int(index);
    return tab->GetIDispatch(FALSE);
}

IUnknown* CATabs::NewEnum() { return qvwauto::Enumerate(GetCount(), [this](LONG i) { return Item(i); }); }

// Reads the body and its document unchecked; Delete and Add call it only after Table has returned
// a table, which proves both exist.
void CATabs::Refresh()
{
    CWDocument* doc = m_pBody->document;
    // A changed format lays out every paragraph that may use it.
    m_pBody->ReformatRange(0, m_pBody->GetTextLength(), TRUE, FALSE, TRUE);
    m_pBody->UpdateLayout(TRUE);
    doc->SetModifiedFlag(TRUE);
}

void CATabs::Delete(LONG slot)
{
    TabStops* table = Table();
    if (!table)
        return;
    // The range is tested before the slot is read, so a wild number from a script never indexes
    // the table.
    const bool used = slot >= 0 && slot < TabStops::Count && (*table)[int(slot)].pos != TabStops::Free;
    if (used) {
        (*table)[int(slot)].pos = TabStops::Free;
        table->Sort();
    } else if (table->UsedCount() == TabStops::Count) {
        return;
    }
    Refresh();
}

LONG CATabs::Add(float pos, LONG type)
{
    TabStops* table = Table();
    if (!table || !std::isfinite(pos))
        return -1;
    // A count of 0.1 mm, whatever the user's unit.
    TabStop stop;
    stop.kind = BYTE(type);
    // The fraction is dropped and the result clamped before the cast to SHORT, so 12.9 gives 12
    // and -3 gives 0. CATab's Pos differs in that it converts from the user's unit.
    stop.pos = SHORT(std::clamp<double>(std::trunc(pos), 0, TabStops::MaxPos));
    stop.defined = 1;
    const int slot = table->FindOrAdd(stop);
    Refresh();
    return slot;
}

// ---- Tab ----

IMPLEMENT_DYNCREATE(CATab, CCmdTarget)

BEGIN_DISPATCH_MAP(CATab, CCmdTarget)
    DISP_PROPERTY_EX(CATab, "Pos", GetPos, SetPos, VT_R4)
    DISP_PROPERTY_EX(CATab, "Type", GetType, SetType, VT_I4)
END_DISPATCH_MAP()

CATab::CATab() { EnableAutomation(); }
CATab::~CATab() = default;

IUnknown* CATab::GetInterfaceHook(const void* iid) { return qvwauto::AnswerOwn(this, iid, IID_ITab); }

namespace {

// Accepts slots up to the table's full size, not just the used ones. A non-null result also proves
// the body and its document exist, which the setters rely on before they call Write.
const TabStop* StopOf(CTextBody* body, int para, int style, int slot)
{
    const int index = FormatIndex(body, para, style);
    if (index < 0 || slot < 0 || slot >= TabStops::Count)
        return nullptr;
    return &body->document->paraStyles[size_t(index)].value.m_tabs[slot];
}

} // namespace

float CATab::GetPos()
{
    const TabStop* stop = StopOf(m_pBody, m_nPara, m_nStyle, m_nSlot);
    return stop ? ToUserUnits(stop->pos) : 0.0f;
}

LONG CATab::GetType()
{
    const TabStop* stop = StopOf(m_pBody, m_nPara, m_nStyle, m_nSlot);
    return stop ? stop->kind : 0;
}

// Replaces the slot's whole stop, so a caller changing one part must pass the current value of the
// other: SetPos passes the present type, SetType the present position.
void CATab::Write(BYTE kind, INT pos)
{
    TabStop stop;
    stop.kind = kind;
    stop.pos = SHORT(std::clamp<INT>(pos, 0, TabStops::MaxPos));
    stop.defined = 1;
    if (m_nStyle >= 0) {
        // A style's table changes in its own format, as the style's other values do.
        CWDocument* doc = m_pBody->document;
        NamedStyleEntry entry = doc->NamedStyleAt(m_nStyle);
        ParaStyleEntry format;
        format.value = doc->ParaStyleAt(entry.para);
        format.value.m_tabs.SetAt(m_nSlot, stop, 1);
        entry.para = doc->AddParaStyle(format, FALSE);
        doc->UpdateNamedStyle(entry, m_nStyle);
        return;
    }
    // The paragraph is kept by number here, so its start is looked up again at each write and a
    // one-character range marks it for the body.
    const int start = m_pBody->ParagraphStart(m_nPara);
    m_pBody->SetParaTabStop(stop, start, start + 1, m_nSlot, 1);
}

void CATab::SetPos(float value)
{
    if (StopOf(m_pBody, m_nPara, m_nStyle, m_nSlot) && std::isfinite(value))
        Write(BYTE(GetType()), FromUserUnits(value));
}

void CATab::SetType(LONG value)
{
    // The position is handed over by value. Write may add a format to the list that stop points
    // into, so the pointer should not be used after that call.
    if (const TabStop* stop = StopOf(m_pBody, m_nPara, m_nStyle, m_nSlot))
        Write(BYTE(value), stop->pos);
}
