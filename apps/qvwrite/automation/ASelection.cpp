/*
 * Gives scripts one text body's selection and its characters through IDispatch. Neither object
 * keeps positions of its own: both hold a bare pointer to the body and read or change the body at
 * each call, so two objects over one body see the same selection. Positions from a script are cut
 * to the text first. Edits through InsertText or DeleteRange are followed by Relayout, while work
 * that needs a view goes through WithBody, which makes this body the document's active one for the
 * time of the call. The selection also keeps one character format, refreshed after calls that move
 * the range.
 */
#include "apps/qvwrite/automation/ASelection.h"

#include "apps/qvwrite/automation/AObject.h"
#include "apps/qvwrite/automation/AApplication.h"
#include "apps/qvwrite/automation/ABorders.h"
#include "apps/qvwrite/automation/AFormat.h"
#include "apps/qvwrite/automation/AParagraphs.h"
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/view/WView.h"
#include "platform/com/Guid.h"
#include "platform/com/OleAuto.h"

#include <algorithm>
#include <climits>
#include <string>

// The header's extern declarations give these constants external linkage; a const at namespace
// scope would otherwise be local to this file.
const IID IID_ISelection = qvcom::ParseGuidLiteral("604C7F81-E1FC-11D2-A5C1-0080AD40126B");
const IID IID_IText = qvcom::ParseGuidLiteral("B2C38FE1-F35B-11D2-A5C1-0080AD40126B");

namespace {

// Every body ends in three characters no position here reaches.
constexpr int Terminators = 3;
// Sent to the view as WM_COMMAND by WithBody.
constexpr UINT CmdCopy = 38512, CmdCut = 38513;

// The last position a script can reach, and also the character count. A body of length 13 gives
// 10; one shorter than three gives 0, not a negative limit.
int TextEnd(const CTextBody* body) { return std::max(0, body->GetTextLength() - Terminators); }

// With a text end of 10, position 50 becomes 10 and -4 becomes 0.
int ClampPos(const CTextBody* body, LONG pos) { return int(std::clamp<LONG>(pos, 0, TextEnd(body))); }

// A script's edit has no view pass after it: lay the touched lines out again at once, so that
// inserted text wraps at the margin and the lines after a deletion close up.
void Relayout(CTextBody* body, int start, int end)
{
    // After a deletion the caller passes the same position twice, so the lines are looked up in
    // the text as it now stands.
    body->AddRedrawLines(body->FindLineAt(std::max(start, end)) + 1, body->FindLineAt(start));
    body->ReformatRange(start, end + 1, FALSE, FALSE, TRUE);
    body->UpdateLayout(TRUE);
}

// The named style of that name (the table keeps a four-character kind prefix); -1 for none.
int NamedStyleByName(const CWDocument* document, std::u16string_view name)
{
    // The first match wins and case counts. An entry "(M) Title" is found by "Title" or by "(M)
    // Title"; an entry of four characters or fewer only by its full name.
    for (size_t i = 0; i < document->namedStyles.size(); ++i) {
        const std::u16string_view full = document->namedStyles[i].Name();
        if ((full.size() > 4 && full.substr(4) == name) || full == name)
            return int(i);
    }
    return -1;
}

} // namespace

// ---- Selection ----

IMPLEMENT_DYNCREATE(CASelection, CCmdTarget)

BEGIN_DISPATCH_MAP(CASelection, CCmdTarget)
    DISP_PROPERTY_EX(CASelection, "Document", GetDocument, SetNotSupported, VT_DISPATCH)
    DISP_PROPERTY_EX(CASelection, "End", GetEnd, SetEnd, VT_I4)
    DISP_PROPERTY_EX(CASelection, "Start", GetStart, SetStart, VT_I4)
    DISP_PROPERTY_EX(CASelection, "Font", GetFont, SetFont, VT_DISPATCH)
    DISP_PROPERTY_EX(CASelection, "Paragraphs", GetParagraphs, SetNotSupported, VT_DISPATCH)
    DISP_PROPERTY_EX(CASelection, "Borders", GetBorders, SetNotSupported, VT_DISPATCH)
    DISP_PROPERTY_EX(CASelection, "Style", GetStyle, SetStyle, VT_BSTR)
    DISP_PROPERTY_EX(CASelection, "Shading", GetShading, SetNotSupported, VT_DISPATCH)
    DISP_FUNCTION(CASelection, "Collapse", Collapse, VT_EMPTY, VTS_VARIANT)
    DISP_FUNCTION(CASelection, "Copy", Copy, VT_EMPTY, VTS_NONE)
    DISP_FUNCTION(CASelection, "Cut", Cut, VT_EMPTY, VTS_NONE)
    DISP_FUNCTION(CASelection, "Delete", Delete, VT_EMPTY, VTS_NONE)
    DISP_FUNCTION(CASelection, "InsertBefore", InsertBefore, VT_EMPTY, VTS_BSTR)
    DISP_FUNCTION(CASelection, "InsertAfter", InsertAfter, VT_EMPTY, VTS_BSTR)
END_DISPATCH_MAP()

CASelection::CASelection() { EnableAutomation(); }

// A script may hold the format longer than the selection, so the format is told to let go before
// this object's memory is gone.
CASelection::~CASelection()
{
    if (m_pFont)
        m_pFont->Unbind();
}

// A format other than the cached one leaves the cache alone.
void CASelection::ForgetFont(CAFont* font)
{
    if (m_pFont == font)
        m_pFont = nullptr;
}

// Only a cached format is refreshed: one made here would have no client to let it go.
void CASelection::RefreshFont()
{
    if (m_pFont)
        m_pFont->Refresh();
}

IDispatch* CASelection::Create(CTextBody* body)
{
    if (!body)
        return nullptr;
    auto* selection = new CASelection;
    selection->m_pBody = body;
    // FALSE adds no reference: the one from construction passes to the caller, whose last Release
    // destroys the object.
    return selection->GetIDispatch(FALSE);
}

IUnknown* CASelection::GetInterfaceHook(const void* iid) { return qvwauto::AnswerOwn(this, iid, IID_ISelection); }

IDispatch* CASelection::GetDocument() { return qvwauto::DocumentDispatch(m_pBody ? m_pBody->document : nullptr); }

LONG CASelection::GetEnd() { return m_pBody ? m_pBody->selEnd : 0; }
LONG CASelection::GetStart() { return m_pBody ? m_pBody->selStart : 0; }

// A start beyond the end takes the end with it, so start never passes end: with 2 to 5 selected, a
// start of 8 gives 8 to 8.
void CASelection::SetStart(LONG value)
{
    if (!m_pBody)
        return;
    const int p = ClampPos(m_pBody, value);
    m_pBody->SetSelection(p, std::max(p, int(m_pBody->selEnd)));
    RefreshFont();
}

// The mirror of SetStart: with 4 to 9 selected, an end of 2 gives 2 to 2.
void CASelection::SetEnd(LONG value)
{
    if (!m_pBody)
        return;
    const int p = ClampPos(m_pBody, value);
    m_pBody->SetSelection(std::min(p, int(m_pBody->selStart)), p);
    RefreshFont();
}

IDispatch* CASelection::GetFont()
{
    if (!m_pBody)
        return nullptr;
    // Later callers need a reference of their own, so this path adds one. The first caller below
    // receives the reference from construction; adding one there too would leave a count that no
    // client gives back, and the format would never go away.
    if (m_pFont)
        return m_pFont->GetIDispatch(TRUE);
    m_pFont = CAFont::ForSelection(this);
    return m_pFont->GetIDispatch(FALSE);
}

// An assignment is accepted and changes nothing.
void CASelection::SetFont(IDispatch*) {}

IDispatch* CASelection::GetParagraphs() { return CAParagraphs::Create(m_pBody, TRUE); }

IDispatch* CASelection::GetBorders()
{
    return m_pBody ? CABorders::Create(m_pBody, m_pBody->selStart, m_pBody->selEnd) : nullptr;
}

IDispatch* CASelection::GetShading() { return m_pBody ? CAShading::Create(m_pBody->document, -1) : nullptr; }

BSTR CASelection::GetStyle()
{
    // Stays empty when there is no document or no suitable view, so the script then gets an empty
    // string.
    std::u16string name;
    WithBody([&] {
        if (auto* view = dynamic_cast<CWView*>(qvwauto::ActiveViewOf(m_pBody->document)))
            name = view->GetSelectionStyleName();
    });
    return SysAllocString(name.c_str());
}

void CASelection::SetStyle(LPCTSTR name)
{
    if (!m_pBody || !m_pBody->document || !name)
        return;
    // The style is looked up before any view is needed; an unknown name leaves the text as it is.
    const int index = NamedStyleByName(m_pBody->document, name);
    if (index < 0)
        return;
    WithBody([&] { m_pBody->ApplyStyle(m_pBody->selStart, m_pBody->selEnd, index); });
}

// Only a VT_I4 of 1 collapses to the start; other values collapse to the end. From 3 to 8, a 1
// gives 3 to 3 and a 2 gives 8 to 8. An empty argument returns before anything changes.
void CASelection::Collapse(const VARIANT& direction)
{
    if (!m_pBody || direction.vt == VT_EMPTY)
        return;
    if (m_pBody->selStart != m_pBody->selEnd) {
        // Set directly: no undo record and no redraw.
        if (direction.vt == VT_I4 && direction.lVal == 1)
            m_pBody->selEnd = m_pBody->selStart;
        else
            m_pBody->selStart = m_pBody->selEnd;
        // Both ends are equal by now, so either would serve as the caret's place.
        m_pBody->caretPos = m_pBody->selStart;
    }
    RefreshFont();
}

void CASelection::Copy() { WithBody(CmdCopy); }
void CASelection::Cut()
{
    // The command is sent, not posted, so it has been handled before the format is read again.
    WithBody(CmdCut);
    RefreshFont();
}

void CASelection::Delete()
{
    WithBody([&] {
        if (auto* view = dynamic_cast<CWView*>(qvwauto::ActiveViewOf(m_pBody->document)))
            view->DeleteSelection();
    });
    RefreshFont();
}

void CASelection::InsertBefore(LPCTSTR text)
{
    if (!m_pBody)
        return;
    const std::u16string s = text ? std::u16string(text) : std::u16string();
    // The position and the old length are taken before the insert. The growth in length, not the
    // size of the argument, tells Relayout how far the new text reaches.
    const int at = m_pBody->selStart, before = m_pBody->GetTextLength();
    m_pBody->InsertText(at, s, nullptr, TRUE);
    Relayout(m_pBody, at, at + m_pBody->GetTextLength() - before);
    // The end moves on by the text's length so that the selection takes in what was inserted.
    m_pBody->SetSelection(m_pBody->selStart, m_pBody->selEnd + int(s.size()));
}

void CASelection::InsertAfter(LPCTSTR text)
{
    if (!m_pBody)
        return;
    const std::u16string s = text ? std::u16string(text) : std::u16string();
    const int at = m_pBody->selEnd, before = m_pBody->GetTextLength();
    m_pBody->InsertText(at, s, nullptr, TRUE);
    Relayout(m_pBody, at, at + m_pBody->GetTextLength() - before);
    m_pBody->SetSelection(m_pBody->selStart, m_pBody->selEnd + int(s.size()));
}

// SendMessage returns after the command is handled. A posted command would run when the active
// body had already been put back.
void CASelection::WithBody(UINT command)
{
    WithBody([&] {
        if (CView* view = qvwauto::ActiveViewOf(m_pBody->document))
            view->SendMessage(WM_COMMAND, command, 0);
    });
}

// The callers' lambdas use m_pBody and its document without a test of their own; they rely on the
// check here. The work runs before the return, so it may capture locals by reference, as GetStyle
// does.
void CASelection::WithBody(const std::function<void()>& work)
{
    CWDocument* document = m_pBody ? m_pBody->document : nullptr;
    if (!document || !qvwauto::ActiveViewOf(document))
        return;
    CTextBody* previous = document->activeBody;
    document->activeBody = m_pBody;
    work();
    document->activeBody = previous;
}

// ---- Text ----

IMPLEMENT_DYNCREATE(CAText, CCmdTarget)

BEGIN_DISPATCH_MAP(CAText, CCmdTarget)
    DISP_PROPERTY_EX(CAText, "Count", GetCount, SetNotSupported, VT_I4)
    DISP_FUNCTION(CAText, "Item", Item, VT_VARIANT, VTS_I4)
    DISP_FUNCTION(CAText, "Insert", Insert, VT_EMPTY, VTS_I4 VTS_BSTR)
    DISP_FUNCTION(CAText, "Delete", Delete, VT_EMPTY, VTS_I4 VTS_I4)
    DISP_FUNCTION(CAText, "Mid", Mid, VT_BSTR, VTS_I4 VTS_I4)
    DISP_DEFVALUE(CAText, "Item")
END_DISPATCH_MAP()

CAText::CAText() { EnableAutomation(); }
CAText::~CAText() = default;

IDispatch* CAText::Create(CTextBody* body)
{
    if (!body)
        return nullptr;
    auto* text = new CAText;
    text->m_pBody = body;
    return text->GetIDispatch(FALSE);
}

IUnknown* CAText::GetInterfaceHook(const void* iid) { return qvwauto::AnswerOwn(this, iid, IID_IText); }

LONG CAText::GetCount() { return m_pBody ? TextEnd(m_pBody) : 0; }

// Valid positions run from 0 to Count - 1 and give one character code as VT_UI2. Any other
// position gives an empty variant, not an error.
VARIANT CAText::Item(LONG pos)
{
    VARIANT v;
    VariantInit(&v);
    if (m_pBody && pos >= 0 && pos < GetCount()) {
        v.vt = VT_UI2;
        v.uiVal = USHORT(m_pBody->GetCharAt(int(pos)));
    }
    return v;
}

void CAText::Insert(LONG pos, LPCTSTR text)
{
    if (!m_pBody || !text)
        return;
    // A position past the end inserts at the end of the text, a negative one at its beginning.
    const int at = ClampPos(m_pBody, pos), before = m_pBody->GetTextLength();
    m_pBody->InsertText(at, text, nullptr, TRUE);
    Relayout(m_pBody, at, at + m_pBody->GetTextLength() - before);
}

void CAText::Delete(LONG pos, LONG length)
{
    // A range reaching outside the text is cut to it; nothing for an empty or reversed one.
    if (!m_pBody || length <= 0)
        return;
    const int start = ClampPos(m_pBody, pos);
    // The sum is made in 64 bits, since pos plus a length near LONG_MAX would overflow a LONG.
    // Position -2 with length 5 ends at 3, so characters 0 to 2 go.
    const int end = ClampPos(m_pBody, LONG(std::min<long long>(LONG_MAX, (long long)pos + length)));
    if (end > start) {
        m_pBody->DeleteRange(start, end, TRUE);
        Relayout(m_pBody, start, start);
    }
}

// Unlike Delete, a negative position is not cut to 0 but gives an empty string.
BSTR CAText::Mid(LONG pos, LONG length)
{
    const LONG count = GetCount();
    if (!m_pBody || pos < 0 || pos > count || length <= 0)
        return SysAllocString(u"");
    const std::u16string text = m_pBody->GetTextFrom(int(pos));
    // Counting from GetCount keeps the three end characters out: with 10 characters, position 7
    // and length 100 give 3.
    const size_t n = size_t(std::min(length, count - pos));
    return SysAllocString(text.substr(0, std::min(n, text.size())).c_str());
}
