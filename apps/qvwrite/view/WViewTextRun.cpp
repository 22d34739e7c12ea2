// One run of text in one character format at the DC's current position: the view's colour for
// text that is not being edited, raised and lowered text, the advances the layout measured.
#include "apps/qvwrite/view/WView.h"

#include "apps/qvwrite/document/Section.h"
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/fields/Field.h"
#include "apps/qvwrite/formats/GFontStyle.h"
#include "apps/qvwrite/text/TextBody.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/GdiObject.h"

#include <string>

namespace {

bool IsPageEdgeKind(INT kind) { return kind >= CTextBody::FirstHeader && kind <= CTextBody::EvenFooter; }

// The body that holds a footnote's reference; any other body holds itself (and so does a note
// body that no reference names).
CTextBody* HolderOf(CTextBody* body)
{
    if (!body || body->kind != CTextBody::FootnoteBody || !body->document)
        return body;
    CWDocument* doc = body->document;
    for (int i = 0; i < doc->GetBodyCount(); ++i)
        if (CTextBody* b = doc->GetBody(i); b && b != body)
            for (int k = 0; k < b->fields.GetCount(); ++k)
                if (b->fields[k] && b->fields[k]->GetNoteBody() == body)
                    return b;
    return body;
}

// A footnote's text is compared by the kind of the text that holds it.
INT ComparedKind(CTextBody* body, INT kind)
{
    if (kind != CTextBody::FootnoteBody)
        return kind;
    CTextBody* holder = HolderOf(body);
    return holder && holder != body ? holder->kind : kind;
}

// A header run of a page whose section has no headers, or a footer run of one without footers.
bool SectionLacksIt(CWDocument* doc, INT kind, int page)
{
    if (!doc || !IsPageEdgeKind(kind) || page < 0 || doc->GetSectionCount() == 0)
        return false;
    PageFormat format = CWView::PageFormatOfPage(*doc, page);
    return kind <= CTextBody::EvenHeader ? !format.HeaderOn() : !format.FooterOn();
}

// +1 when logical y grows downward on dc, -1 when it grows upward.
int YDirection(HDC dc)
{
    POINT p[2]{{0, 0}, {0, 100}};
    LPtoDP(dc, p, 2);
    return p[1].y >= p[0].y ? 1 : -1;
}

} // namespace

void CWView::DrawTextRun(int from, int to, CWView* view, HDC dc, INT bodyKind, CTextBody* body, GFontStyle& format,
                         int page, const INT* widths)
{
    if (!dc || !body || to <= from)
        return;
    const std::u16string text = body->GetTextRange(from, to);
    if (text.empty())
        return;
    CFont* font = format.GetDisplayFont();
    const HGDIOBJ before =
        SelectObject(dc, font && font->GetSafeHandle() ? font->GetSafeHandle() : GetStockObject(DEFAULT_GUI_FONT));
    COLORREF ink =
        format.m_crColor == GFontStyle::AutoColour || format.m_crColor == COLORREF(-1) ? RGB(0, 0, 0) : format.m_crColor;
    // The text the user is not editing (the page's edges while the text is edited, or the
    // reverse, and the notes of another text) is shown grey on the screen; paper shows
    // everything in its colours.
    bool hidden = false;
    if (view && view->m_bScreenLayout && view->m_pDoc && GetDeviceCaps(dc, TECHNOLOGY) != DT_RASPRINTER) {
        if (CTextBody* active = view->m_pDoc->GetActiveBody()) {
            const bool edge = IsPageEdgeKind(ComparedKind(body, bodyKind));
            if (edge != IsPageEdgeKind(ComparedKind(active, active->kind)))
                ink = RGB(128, 128, 128);
            else if (bodyKind == CTextBody::FootnoteBody && HolderOf(body) != HolderOf(active))
                ink = RGB(128, 128, 128);
        }
        hidden = SectionLacksIt(view->m_pDoc, bodyKind, page);
    }
    const COLORREF inkBefore = SetTextColor(dc, ink);

    POINT at{};
    GetCurrentPositionEx(dc, &at);
    if (hidden) {
        // Nothing shows, but the next run still starts after this one.
        int end = at.x;
        if (widths) {
            for (size_t i = 0; i < text.size(); ++i)
                end += widths[i];
        } else {
            SIZE extent{};
            GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &extent);
            end += extent.cx;
        }
        SetTextColor(dc, inkBefore);
        SelectObject(dc, before ? before : GetStockObject(DEFAULT_GUI_FONT));
        MoveToEx(dc, end, at.y, nullptr);
        return;
    }
    // Raised and lowered text moves off the baseline; the run still ends on it.
    int y = at.y;
    if (format.m_wEffects & (GFontStyle::Superscript | GFontStyle::Subscript))
        y -= YDirection(dc) * format.m_nBaselineOffset;
    int end = at.x;
    if (widths) {
        ExtTextOutW(dc, at.x, y, 0, nullptr, text.c_str(), UINT(text.size()), widths);
        for (size_t i = 0; i < text.size(); ++i)
            end += widths[i];
    } else {
        TextOutW(dc, at.x, y, text.c_str(), int(text.size()));
        SIZE extent{};
        GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &extent);
        end += extent.cx;
    }
    // A line broken at an automatic hyphenation point ends with the next character and a
    // hyphen, as the line was measured.
    if (to < body->GetTextLength() - 3 && to - 1 < body->hyphenFlags.GetCount() && (body->hyphenFlags[to - 1] & 2) &&
        body->lines.GetCount() > 0) {
        const int line = body->FindLineAt(to);
        if (line < body->lines.GetCount() && body->lines[line].start == to) {
            for (const char16_t c : {body->text[to], u'-'}) {
                TextOutW(dc, end, y, &c, 1);
                SIZE extent{};
                GetTextExtentPoint32W(dc, &c, 1, &extent);
                end += extent.cx;
            }
        }
    }
    SetTextColor(dc, inkBefore);
    // The format's fonts go with it: nothing of them may stay selected.
    SelectObject(dc, before ? before : GetStockObject(DEFAULT_GUI_FONT));
    MoveToEx(dc, end, at.y, nullptr);
}
