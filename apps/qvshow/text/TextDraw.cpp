#include "apps/qvshow/text/TextDraw.h"

#include "apps/qvshow/doc/PDoc.h"
#include "apps/qvshow/doc/Slide.h"
#include "apps/qvshow/doc/DrawingServer.h"
#include "apps/qvshow/doc/SlideObject.h"
#include "apps/qvshow/text/FormatAlgebra.h"
#include "apps/qvshow/text/Text.h"
#include "platform/com/OleIdl.h"
#include "platform/gdi/Gdi.h"

#include <algorithm>
#include <cmath>

CPTextDraw::CPTextDraw()
{
    m_ready = m_host.Create();
    if (m_ready)
        m_helper = std::make_unique<CPRichCtrlHelper>(m_host.Services());
}

CPTextDraw::~CPTextDraw() = default;

LONG CPTextDraw::AnchoredTop(LONG top, LONG bottom, LONG h, int anchor)
{
    if (anchor == 1)
        return top + (bottom - top - h) / 2;
    if (anchor == 2)
        return bottom - h;
    return top;
}

LONG CPTextDraw::DrawObjectText(CPSlideObject* object, HDC dc, const RECT& box, float scale, const CPShownText& shown)
{
    CPText* text = object ? object->GetText() : nullptr;
    if (!m_ready || !text || !dc || (text->GetString().empty() && !(shown.whole && !shown.whole->empty())))
        return 0;
    const LONG h = Draw(*text, object, dc, box, object->GetVerticalAnchor(), shown);
    if (scale > 0) {
        text->measuredWidth = float(box.right - box.left) / scale;
        text->measuredHeight = float(h) / scale;
    }
    return h;
}

LONG CPTextDraw::DrawPrompt(CPSlideObject* object, std::u16string_view prompt, HDC dc, const RECT& box, bool title)
{
    if (!m_ready || !object || !dc || prompt.empty())
        return 0;
    auto* text = new CPText;
    text->SetTextType(object->GetText() ? object->GetText()->GetTextType() : 4);
    text->StoreText(prompt);
    const LONG h = Draw(*text, object, dc, box, title ? 1 : 0);
    text->ExternalRelease();
    return h;
}

LONG CPTextDraw::Draw(CPText& text, CPSlideObject* object, HDC dc, const RECT& box, int anchor, const CPShownText& shown)
{
    CPSlide* slide = object->GetSlide();
    CPDoc* doc = slide ? slide->GetDocument() : nullptr;
    m_helper->SetContext(doc ? doc->FontTable() : nullptr, slide);
    // Text that does not wrap (the drawing's wrap attribute 0x85 at 2, none) lays out each line
    // whole, past the box's sides as its alignment puts it.
    LONG_PTR wrap = 0;
    if (IAttributeSet* set = object->GetAttributeSet()) {
        set->GetAttribute(0x85, 1, &wrap);
        set->Release();
    }
    const LONG width = box.right - box.left;
    // Lays the text out with its formats and answers its height; `visibleOnly` leaves out the
    // empty paragraphs after the last text.
    auto layOut = [&](bool visibleOnly = false) {
        m_helper->PushFormats(text, qvshow::formats::SelectTextStyles(slide, doc, text.GetTextType()));
        // The field's value, or the whole shown text, goes in after the formats, so that it takes
        // the placeholder's.
        if (shown.whole)
            m_helper->ReplaceAll(*shown.whole);
        else if (!shown.field.empty() && text.FieldPosition() >= 0 && text.FieldPosition() < text.Length())
            m_helper->ReplaceCharacter(text.FieldPosition(), shown.field);
        m_helper->DropBulletsOfEmptyParagraphs();
        m_helper->ShowBulletsAsCharacters();
        if (visibleOnly)
            m_helper->DropTrailingEmptyParagraphs();
        m_host.SetWordWrap(wrap != 2);
        // Measured on the target itself: a metafile DC lays text out at its own resolution, not the
        // printer's, so a height measured there put anchored text off centre in prints.
        LONG height = 10000, w = width;
        if (FAILED(m_host.Services()->TxGetNaturalSize(DVASPECT_CONTENT, dc, nullptr, nullptr, 0, nullptr, &w, &height)))
            height = 0;
        return height;
    };
    LONG h = layOut();
    // Text that shrinks on overflow and in the faces at hand still overflows its box at the scale
    // its file gives (found with its writer's faces) shrinks further until it fits, as its writer
    // shrinks text that outgrows its box: letters smaller a step of 2.5% at a time down to a
    // quarter, lines 10% and then 20% closer. Empty paragraphs after the last text show nothing
    // where they overflow, so they are not fitted (a deck's blank lines under a list shrank it to
    // half the size its file gives).
    if (text.GetAutofit() && box.bottom > box.top && h > box.bottom - box.top) {
        const float scale = text.GetFontScale(), reduction = text.GetLineReduction();
        LONG visible = layOut(true);
        for (int step = 1; visible > box.bottom - box.top; ++step) {
            const float smaller = scale - 0.025f * float(step);
            if (smaller < 0.25f)
                break;
            text.SetAutofit(smaller, std::max(reduction, step == 1 ? 0.1f : 0.2f));
            visible = layOut(true);
        }
        h = layOut();
        text.SetAutofit(scale, reduction);
    }
    const LONG top = AnchoredTop(box.top, box.bottom, h, anchor);
    RECTL drawBox{box.left, top, box.right, top + 10000};
    // Text whose every character is shadowed (a PowerPoint 97-2003 run's shadow bit) shows its
    // shadow beneath it, as its writer draws it (Rich Edit draws none): the letters' outlines
    // filled in the colour scheme's shadow colour, a 24th of its size down and to the right. As
    // a figure, not text, it leaves the page's words as they are.
    if (const LONG offset = ShadowOffset(text, slide, doc, dc); offset > 0 && slide) {
        const LONG rgb = slide->ResolveColorRef(0x02000000);
        RECTL shadowBox{drawBox.left + offset, drawBox.top + offset, drawBox.right + offset, drawBox.bottom + offset};
        if (BeginPath(dc)) {
            m_host.Services()->TxDraw(DVASPECT_CONTENT, 0, nullptr, nullptr, dc, nullptr, &shadowBox, nullptr, nullptr,
                                      nullptr, 0, TXTVIEW_INACTIVE);
            EndPath(dc);
            HBRUSH brush = CreateSolidBrush(COLORREF(rgb < 0 ? 0 : rgb) & 0xFFFFFF);
            HGDIOBJ old = brush ? SelectObject(dc, brush) : nullptr;
            if (brush)
                FillPath(dc);
            else
                AbortPath(dc);
            if (old)
                SelectObject(dc, old);
            if (brush)
                DeleteObject(brush);
        }
    }
    m_host.Services()->TxDraw(DVASPECT_CONTENT, 0, nullptr, nullptr, dc, nullptr, &drawBox, nullptr, nullptr, nullptr,
                              0, TXTVIEW_INACTIVE);
    return h;
}

LONG CPTextDraw::ShadowOffset(const CPText& text, CPSlide* slide, CPDoc* doc, HDC dc)
{
    const std::u16string& chars = text.GetString();
    const qvshow::formats::ShownText shown =
        qvshow::formats::ShowFormats(text, qvshow::formats::SelectTextStyles(slide, doc, text.GetTextType()));
    int size = 0;
    bool any = false;
    for (const auto& r : shown.runs) {
        bool visible = false;
        for (LONG i = std::max<LONG>(r.start, 0); i < r.end && i < LONG(chars.size()) && !visible; ++i)
            visible = chars[size_t(i)] != u' ' && chars[size_t(i)] != u'\r' && chars[size_t(i)] != u'\t' &&
                      chars[size_t(i)] != u'\v';
        if (!visible)
            continue;
        const bool shadowed = (r.cf.style & kStyleShadow) && ((r.cf.styleMask & kStyleShadow) || (r.cf.mask & kCharStyleSet));
        if (!shadowed)
            return 0;
        any = true;
        if (r.cf.mask & kCharSize)
            size = std::max(size, int(r.cf.size));
    }
    if (!any || size <= 0)
        return 0;
    const double pixels = double(size) * GetDeviceCaps(dc, LOGPIXELSY) / 72.0 / 24.0;
    return std::max<LONG>(1, std::lround(pixels));
}
