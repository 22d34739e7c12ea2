/*
 * Gives scripts two dispatch objects, one for character format and one for paragraph shading. A
 * font object holds a copy of the values: Refresh fills its members from the selection or from a
 * named style, and a script's write changes the member first and then calls an On... handler that
 * carries it to the text or the style. A shading object keeps no values; each get or set finds the
 * body and its shade group again, and the setters merge one new value with the group's others
 * before Write applies all four. Both objects have two modes, chosen by an index that is negative
 * when they follow the selection.
 */
#include "apps/qvwrite/automation/AFormat.h"

#include "apps/qvwrite/automation/AObject.h"
#include "apps/qvwrite/automation/ASelection.h"
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/text/TextBody.h"
#include "platform/com/Guid.h"

#include <algorithm>
#include <array>
#include <string>

const IID IID_IAFont = qvcom::ParseGuidLiteral("F79A3501-2FDE-11D3-A456-0080AD40126B");
const IID IID_IShading = qvcom::ParseGuidLiteral("4609DB91-1D90-11D3-8B85-0080AD40126B");

namespace {

// Character sizes are kept in 0.1 mm and shown in points: 253 units to 72 points.
LONG ToPoints(INT units) { return LONG(units) * 72 / 253; }
// The product is taken in 64 bits so that a huge script value cannot overflow before the clamp. 72
// points give 253 units, 0 or a negative value gives 1, and 10000 points (35138 units) stop at
// 32767.
INT FromPoints(LONG points) { return INT(std::clamp<long long>((long long)points * 253 / 72, 1, 32767)); }

// The shading styles: white background, light grey foreground, percentage and pattern.
struct ShadeStyle {
    INT percent, pattern;
};
// The position in this table is the style number scripts read and write, so entries must not be
// reordered. Styles 0 to 12 vary the percentage with pattern 1, and 13 to 18 keep 100 percent with
// patterns 2 to 7; {25, 1}, for example, is style 5. No pair occurs twice, so a lookup by pair has
// one answer.
constexpr std::array<ShadeStyle, 19> ShadeStyles = {{{0, 1},
                                                     {100, 1},
                                                     {5, 1},
                                                     {10, 1},
                                                     {20, 1},
                                                     {25, 1},
                                                     {30, 1},
                                                     {40, 1},
                                                     {50, 1},
                                                     {60, 1},
                                                     {70, 1},
                                                     {80, 1},
                                                     {90, 1},
                                                     {100, 2},
                                                     {100, 3},
                                                     {100, 4},
                                                     {100, 5},
                                                     {100, 6},
                                                     {100, 7}}};
// Defaults for text that has no shade group yet; where a group exists its own colours are used
// instead.
constexpr COLORREF ShadeBackground = RGB(255, 255, 255), ShadeForeground = RGB(192, 192, 192);

} // namespace

// ---- Font ----

IMPLEMENT_DYNCREATE(CAFont, CCmdTarget)

BEGIN_DISPATCH_MAP(CAFont, CCmdTarget)
    DISP_PROPERTY_NOTIFY(CAFont, "Size", m_nSize, OnSize, VT_I4)
    DISP_PROPERTY_NOTIFY(CAFont, "Bold", m_nBold, OnBold, VT_I4)
    DISP_PROPERTY_NOTIFY(CAFont, "Italic", m_nItalic, OnItalic, VT_I4)
    DISP_PROPERTY_NOTIFY(CAFont, "Underline", m_nUnderline, OnUnderline, VT_I4)
    DISP_PROPERTY_NOTIFY(CAFont, "Strikeout", m_nStrikeout, OnStrikeout, VT_I4)
    DISP_PROPERTY_NOTIFY(CAFont, "Name", m_strName, OnName, VT_BSTR)
    DISP_PROPERTY_NOTIFY(CAFont, "Charset", m_nCharset, OnCharset, VT_I2)
    DISP_PROPERTY_NOTIFY(CAFont, "SuperScript", m_nSuperScript, OnSuperScript, VT_I4)
    DISP_PROPERTY_NOTIFY(CAFont, "SubScript", m_nSubScript, OnSubScript, VT_I4)
    DISP_PROPERTY_NOTIFY(CAFont, "Color", m_nColor, OnColor, VT_I4)
END_DISPATCH_MAP()

CAFont::CAFont() { EnableAutomation(); }
CAFont::~CAFont() = default;

// The owner must not be null. It is kept as well as the body because Body depends on it and the
// final release reports back to it.
CAFont* CAFont::ForSelection(CASelection* owner)
{
    auto* font = new CAFont;
    font->m_pOwner = owner;
    font->m_pBody = owner->m_pBody;
    font->Refresh();
    return font;
}

// The index is checked here once, before Refresh uses it to read the style. GetIDispatch(FALSE)
// adds no reference, so the caller takes over the one the object was created with.
IDispatch* CAFont::ForStyle(CTextBody* body, int namedStyle)
{
    if (!body || !body->document || namedStyle < 0 || size_t(namedStyle) >= body->document->namedStyles.size())
        return nullptr;
    auto* font = new CAFont;
    font->m_pBody = body;
    font->m_nStyle = namedStyle;
    font->Refresh();
    return font->GetIDispatch(FALSE);
}

IUnknown* CAFont::GetInterfaceHook(const void* iid) { return qvwauto::AnswerOwn(this, iid, IID_IAFont); }

// The owner has to be told first: the base class deletes the object, and m_pOwner cannot be read
// after that.
void CAFont::OnFinalRelease()
{
    if (m_pOwner)
        m_pOwner->ForgetFont(this);
    CCmdTarget::OnFinalRelease();
}

// A font that has neither a style index nor an owner gets null even if m_pBody is still set, and
// the handlers then do nothing.
CTextBody* CAFont::Body() const { return m_nStyle >= 0 || m_pOwner ? m_pBody : nullptr; }

void CAFont::Read(const GFontStyle& format, bool uniform)
{
    m_nSize = ToPoints(format.m_nSize);
    // A named style has one definite state per effect, so its bit is tested directly. A selection
    // can mix states, and a GetEffect result above 1 is passed to scripts as Undetermined.
    auto effect = [&](WORD bit) -> LONG {
        const int state = uniform ? ((format.m_wEffects & bit) ? 1 : 0) : format.GetEffect(bit);
        return state > 1 ? Undetermined : state;
    };
    m_nBold = effect(GFontStyle::Bold);
    m_nItalic = effect(GFontStyle::Italic);
    m_nUnderline = effect(GFontStyle::Underline);
    m_nStrikeout = effect(GFontStyle::StrikeOut);
    m_nSuperScript = effect(GFontStyle::Superscript);
    m_nSubScript = effect(GFontStyle::Subscript);
    m_strName = format.GetFaceName();
    m_nCharset = SHORT(format.m_nCharSet);
    m_nColor = LONG(format.m_crColor);
}

void CAFont::Refresh()
{
    CTextBody* body = Body();
    if (!body || !body->document)
        return;
    if (m_nStyle >= 0) {
        Read(body->document->FontStyleAt(body->document->NamedStyleAt(m_nStyle).font), true);
        return;
    }
    SHORT style = 0;
    BYTE named = 0;
    GFontStyle format;
    body->GetRangeFontStyle(body->selStart, body->selEnd, style, named, format);
    Read(format, false);
}

// Reads the current format, lets the change edit a copy and writes the whole format back, so the
// attributes the change leaves alone keep the values just read. For a named style the edited copy
// goes in through AddFontStyle and the entry is pointed at the index returned; the font style at
// the old index is not edited in place.
template <class Change>
void CAFont::Apply(Change change)
{
    CTextBody* body = Body();
    CWDocument* document = body ? body->document : nullptr;
    if (!document)
        return;
    if (m_nStyle >= 0) {
        NamedStyleEntry entry = document->NamedStyleAt(m_nStyle);
        FontStyleEntry format;
        format.value = document->FontStyleAt(entry.font);
        change(format.value);
        entry.font = document->AddFontStyle(format, FALSE);
        document->UpdateNamedStyle(entry, m_nStyle);
        return;
    }
    SHORT style = 0;
    BYTE named = 0;
    GFontStyle format;
    body->GetRangeFontStyle(body->selStart, body->selEnd, style, named, format);
    change(format);
    body->ApplyFontStyle(body->selStart, body->selEnd, format);
}

void CAFont::OnSize()
{
    CTextBody* body = Body();
    if (!body)
        return;
    // A selection goes through the body's own size call, which takes just the size, so the rest of
    // the format is not read and written back as Apply would do.
    if (m_nStyle >= 0)
        Apply([&](GFontStyle& f) { f.SetSize(FromPoints(m_nSize)); });
    else
        body->SetFontSize(body->selStart, body->selEnd, FromPoints(m_nSize));
}

void CAFont::OnName()
{
    CTextBody* body = Body();
    if (!body)
        return;
    std::u16string face(m_strName.GetString());
    // 31 characters and the terminating null fill the 32 that Windows allows for a face name.
    if (face.size() > 31)
        face.resize(31);
    if (m_nStyle >= 0)
        Apply([&](GFontStyle& f) { f.SetFaceName(face.c_str()); });
    else
        body->SetFontFace(body->selStart, body->selEnd, face);
}

// Any value but 0 switches the effect on, so -1 works like 1 and a script cannot write a mixed
// state.
void CAFont::SetEffect(WORD bit, LONG value)
{
    Apply([&](GFontStyle& f) { f.SetEffect(bit, value != 0 ? 1 : 0); });
}

void CAFont::OnBold() { SetEffect(GFontStyle::Bold, m_nBold); }
void CAFont::OnItalic() { SetEffect(GFontStyle::Italic, m_nItalic); }
void CAFont::OnUnderline() { SetEffect(GFontStyle::Underline, m_nUnderline); }
void CAFont::OnStrikeout() { SetEffect(GFontStyle::StrikeOut, m_nStrikeout); }
void CAFont::OnSuperScript() { SetEffect(GFontStyle::Superscript, m_nSuperScript); }
void CAFont::OnSubScript() { SetEffect(GFontStyle::Subscript, m_nSubScript); }
void CAFont::OnCharset() { Apply([&](GFontStyle& f) { f.SetCharSet(BYTE(m_nCharset)); }); }
void CAFont::OnColor() { Apply([&](GFontStyle& f) { f.SetColor(COLORREF(m_nColor)); }); }

// ---- Shading ----

IMPLEMENT_DYNCREATE(CAShading, CCmdTarget)

BEGIN_DISPATCH_MAP(CAShading, CCmdTarget)
    DISP_PROPERTY_EX(CAShading, "Style", GetStyle, SetStyle, VT_I4)
    DISP_PROPERTY_EX(CAShading, "Color", GetColor, SetColor, VT_I4)
    DISP_PROPERTY_EX(CAShading, "BackColor", GetBackColor, SetBackColor, VT_I4)
END_DISPATCH_MAP()

CAShading::CAShading() { EnableAutomation(); }
CAShading::~CAShading() = default;

IDispatch* CAShading::Create(CWDocument* document, int run)
{
    if (!document)
        return nullptr;
    auto* shading = new CAShading;
    shading->m_pDocument = document;
    shading->m_nRun = run;
    return shading->GetIDispatch(FALSE);
}

IUnknown* CAShading::GetInterfaceHook(const void* iid) { return qvwauto::AnswerOwn(this, iid, IID_IShading); }

// Returns the index of the first shade group that covers paragraph m_nRun, or the group at the
// selection when m_nRun is negative; -1 when there is none or the body is null. Callers rely on
// that last case and use the body only after a result of 0 or more.
int CAShading::FindGroup(CTextBody* body) const
{
    if (!body)
        return -1;
    if (m_nRun < 0)
        return body->FindShadeGroupAtSelection();
    const int a = m_nRun, b = m_nRun + 1;
    for (int i = 0; i < body->shadeGroups.GetCount(); ++i) {
        const ShadeGroup& g = body->shadeGroups[i];
        // The end is exclusive, so the last character is end - 1; the max keeps an empty group at
        // its start. With m_nRun 4, a group over paragraphs 3 to 6 matches and one over 5 to 6
        // does not.
        const int first = body->FindParagraphAt(g.start), last = body->FindParagraphAt(std::max(g.start, g.end - 1));
        if ((first >= a && last < b) || (first <= a && last >= b - 1))
            return i;
    }
    return -1;
}

// Gives -1 both when nothing is shaded and when the group's percentage and pattern are not a pair
// in the table.
LONG CAShading::GetStyle()
{
    CTextBody* body = m_pDocument->GetBodyByKind(-1);
    const int g = FindGroup(body);
    if (g < 0)
        return -1;
    const ShadeGroup& group = body->shadeGroups[g];
    for (size_t i = 0; i < ShadeStyles.size(); ++i)
        if (ShadeStyles[i].percent == group.density && ShadeStyles[i].pattern == group.pattern)
            return LONG(i);
    return -1;
}

// 0 stands for no group and is also the value of black, so a script cannot tell the two apart
// here; the style tells it whether a table shading is present.
LONG CAShading::GetColor()
{
    CTextBody* body = m_pDocument->GetBodyByKind(-1);
    const int g = FindGroup(body);
    return g < 0 ? 0 : LONG(body->shadeGroups[g].colour2);
}

LONG CAShading::GetBackColor()
{
    CTextBody* body = m_pDocument->GetBodyByKind(-1);
    const int g = FindGroup(body);
    return g < 0 ? 0 : LONG(body->shadeGroups[g].colour1);
}

// Expects four values in the order background, foreground, percentage, pattern. A paragraph index
// is checked against the current list on each write, and the list's last entry is not accepted:
// with 5 entries, 0 to 3 are written and 4 is ignored.
void CAShading::Write(const INT* words)
{
    CTextBody* body = m_pDocument->GetBodyByKind(-1);
    if (!body)
        return;
    if (m_nRun < 0) {
        body->SetParaShading(body->selStart, body->selEnd, words, FALSE);
        return;
    }
    // Shading covers whole paragraphs: a position in the paragraph names it.
    if (m_nRun >= body->paragraphs.GetCount() - 1)
        return;
    const int start = body->ParagraphStart(m_nRun);
    body->SetParaShading(start, start + 1, words, FALSE);
}

// Changes percentage and pattern and keeps the colours of an existing group. A number outside the
// table is ignored.
void CAShading::SetStyle(LONG value)
{
    if (value < 0 || value >= LONG(ShadeStyles.size()))
        return;
    CTextBody* body = m_pDocument->GetBodyByKind(-1);
    const int g = FindGroup(body);
    const ShadeStyle& s = ShadeStyles[size_t(value)];
    INT words[4] = {INT(ShadeBackground), INT(ShadeForeground), s.percent, s.pattern};
    if (g >= 0) {
        words[0] = INT(body->shadeGroups[g].colour1);
        words[1] = INT(body->shadeGroups[g].colour2);
    }
    Write(words);
}

// Without a group the new colour is joined with style 1, so setting 255 on unshaded text writes
// white, 255, 100 and 1. The group's values are copied out before Write, which may change the list
// the reference points into.
void CAShading::SetColor(LONG value)
{
    CTextBody* body = m_pDocument->GetBodyByKind(-1);
    const int g = FindGroup(body);
    INT words[4] = {INT(ShadeBackground), INT(value), ShadeStyles[1].percent, ShadeStyles[1].pattern};
    if (g >= 0) {
        const ShadeGroup& group = body->shadeGroups[g];
        words[0] = INT(group.colour1);
        words[2] = group.density;
        words[3] = group.pattern;
    }
    Write(words);
}

// The counterpart for the first value: the foreground, percentage and pattern come from the group,
// or from light grey and style 1 when there is none.
void CAShading::SetBackColor(LONG value)
{
    CTextBody* body = m_pDocument->GetBodyByKind(-1);
    const int g = FindGroup(body);
    INT words[4] = {INT(value), INT(ShadeForeground), ShadeStyles[1].percent, ShadeStyles[1].pattern};
    if (g >= 0) {
        const ShadeGroup& group = body->shadeGroups[g];
        words[1] = INT(group.colour2);
        words[2] = group.density;
        words[3] = group.pattern;
    }
    Write(words);
}
