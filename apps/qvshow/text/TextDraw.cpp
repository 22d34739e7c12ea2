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
#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

CPTextDraw::CPTextDraw()
{
    m_ready = m_host.Create();
    if (m_ready)
        m_helper = std::make_unique<CPRichCtrlHelper>(m_host.Services());
}

CPTextDraw::~CPTextDraw() = default;

SIZEL CPTextDraw::SlideExtent(HDC dc, LONG width, float scale)
{
    if (!(scale > 0) || width <= 0)
        return SIZEL{0, 0};
    // The DC's own units an inch, as the text services measure their layout.
    const int dpi = GetDeviceCaps(dc, LOGPIXELSX) > 0 ? GetDeviceCaps(dc, LOGPIXELSX) : 96;
    POINT p[2] = {{0, 0}, {dpi, 0}};
    double perInch = dpi;
    if (DPtoLP(dc, p, 2) && p[1].x != p[0].x)
        perInch = std::fabs(double(p[1].x - p[0].x));
    // A DC that measures at the slide's scale (a printer's, a page's) needs no zoom.
    const double zoom = 72.0 * double(scale) / perInch;
    if (std::fabs(zoom - 1.0) < 0.002)
        return SIZEL{0, 0};
    return SIZEL{LONG(std::lround(double(width) * 2540.0 / (perInch * zoom))), 0};
}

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
    const LONG h = Draw(*text, object, dc, box, object->GetVerticalAnchor(), scale, shown);
    if (scale > 0) {
        text->measuredWidth = float(box.right - box.left) / scale;
        text->measuredHeight = float(h) / scale;
    }
    return h;
}

LONG CPTextDraw::DrawPrompt(CPSlideObject* object, std::u16string_view prompt, HDC dc, const RECT& box, bool title,
                            float scale)
{
    if (!m_ready || !object || !dc || prompt.empty())
        return 0;
    auto* text = new CPText;
    text->SetTextType(object->GetText() ? object->GetText()->GetTextType() : 4);
    text->StoreText(prompt);
    const LONG h = Draw(*text, object, dc, box, title ? 1 : 0, scale);
    text->ExternalRelease();
    return h;
}

LONG CPTextDraw::Draw(CPText& text, CPSlideObject* object, HDC dc, const RECT& box, int anchor, float scale,
                      const CPShownText& shown)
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
    m_host.SetExtent(m_scaledToSlide ? SlideExtent(dc, width, scale) : SIZEL{0, 0});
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
    // shrinks text that outgrows its box: letters smaller a step of 2.5% at a time, first alone
    // down to a fifth smaller, then again from the start with lines 10% and then 20% closer
    // down to a quarter. Empty paragraphs after the last text show nothing
    // where they overflow, so they are not fitted (a deck's blank lines under a list shrank it to
    // half the size its file gives).
    if (text.GetAutofit() && box.bottom > box.top && h > box.bottom - box.top) {
        const float scale = text.GetFontScale(), reduction = text.GetLineReduction();
        LONG visible = layOut(true);
        // Letters alone first, down to a fifth smaller: a text a little too wide for its box
        // (a title wrapping a line more in the faces at hand) keeps its lines and their spacing.
        for (int step = 1; step <= 8 && visible > box.bottom - box.top && scale - 0.025f * float(step) >= 0.25f; ++step) {
            text.SetAutofit(scale - 0.025f * float(step), reduction);
            visible = layOut(true);
        }
        // Otherwise from the file's scale again, lines closer too.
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
    // Rich Edit's exact line keeps the face's own descent and takes what the share leaves from
    // above; a slide's line of a share of its size sits its baseline a fifth of the size above
    // its bottom (faces with a long descent, such as Calibri's, rose several points).
    const SIZEL zoomed = m_host.Extent();
    const double zoom = zoomed.cx > 0 && width > 0 ? SlideZoom(dc, width, zoomed.cx) : 1.0;
    const LONG top = AnchoredTop(box.top, box.bottom, h, anchor) + FirstLineSettle(dc, m_helper->FirstLineShare(), zoom);
    RECTL drawBox{box.left, top, box.right, top + 10000};
    // Shadowed characters (a PowerPoint 97-2003 run's shadow bit) show their shadow beneath
    // them, as their writer draws it (Rich Edit draws none): the letters' outlines filled in the
    // colour scheme's shadow colour, a 24th of the size down and to the right; a text shadowed
    // in part clips the shadow to its shadowed characters. A shape without fill casts its shadow
    // from what it shows, its text among it (its outline casts its own): the letters' outlines in
    // the shadow's colour at its offset. As a figure, not text, a shadow leaves the page's words
    // as they are.
    bool partial = false;
    LONG dx = 0, dy = 0, rgb = -1;
    if (const LONG offset = ShadowOffset(text, slide, doc, dc, partial); offset > 0 && slide) {
        dx = dy = offset;
        rgb = slide->ResolveColorRef(0x02000000);
    } else if (slide) {
        partial = false;
        rgb = UnfilledShapesShadow(object, *slide, dc, dx, dy);
    }
    if ((dx != 0 || dy != 0) && SaveDC(dc)) {
        RECTL shadowBox{drawBox.left + dx, drawBox.top + dy, drawBox.right + dx, drawBox.bottom + dy};
        if ((!partial || ClipToShadowedCharacters(dc, drawBox, h, dx, dy)) && BeginPath(dc)) {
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
        // Relative: a metafile being recorded keeps only restores relative to the latest save.
        RestoreDC(dc, -1);
    }
    m_host.Services()->TxDraw(DVASPECT_CONTENT, 0, nullptr, nullptr, dc, nullptr, &drawBox, nullptr, nullptr, nullptr,
                              0, TXTVIEW_INACTIVE);
    return h;
}

double CPTextDraw::SlideZoom(HDC dc, LONG width, LONG extent)
{
    const int dpi = GetDeviceCaps(dc, LOGPIXELSX) > 0 ? GetDeviceCaps(dc, LOGPIXELSX) : 96;
    POINT p[2] = {{0, 0}, {dpi, 0}};
    double perInch = dpi;
    if (DPtoLP(dc, p, 2) && p[1].x != p[0].x)
        perInch = std::fabs(double(p[1].x - p[0].x));
    const double zoom = double(width) / (double(extent) * perInch / 2540.0);
    return zoom > 0.01 && zoom < 100 ? zoom : 1.0;
}

LONG CPTextDraw::FirstLineSettle(HDC dc, const CPRichCtrlHelper::LineShare& share, double zoom)
{
    if (share.size <= 0 || share.face.empty())
        return 0;
    // The DC's own units an inch, as the text services measure their layout, at their zoom.
    const int dpi = GetDeviceCaps(dc, LOGPIXELSY) > 0 ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
    POINT p[2] = {{0, 0}, {0, dpi}};
    double perInch = dpi;
    if (DPtoLP(dc, p, 2) && p[1].y != p[0].y)
        perInch = std::fabs(double(p[1].y - p[0].y));
    const double size = double(share.size) * perInch * zoom / 72.0;
    LOGFONTW lf{};
    lf.lfHeight = -LONG(std::lround(size));
    lf.lfWeight = share.bold ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = share.italic ? 1 : 0;
    lf.lfCharSet = DEFAULT_CHARSET;
    std::copy_n(share.face.begin(), std::min<size_t>(share.face.size(), LF_FACESIZE - 1), lf.lfFaceName);
    HFONT font = CreateFontIndirectW(&lf);
    if (!font)
        return 0;
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW tm{};
    const bool measured = GetTextMetricsW(dc, &tm) != FALSE;
    SelectObject(dc, old);
    DeleteObject(font);
    if (!measured)
        return 0;
    const double fifth = size / 5.0;
    return LONG(std::lround(std::clamp(double(tm.tmDescent) - fifth, -fifth, fifth)));
}

LONG CPTextDraw::ShadowOffset(const CPText& text, CPSlide* slide, CPDoc* doc, HDC dc, bool& partial)
{
    partial = false;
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
        if (!shadowed) {
            partial = true;
            continue;
        }
        any = true;
        if (r.cf.mask & kCharSize)
            size = std::max(size, int(r.cf.size));
    }
    if (!any || size <= 0)
        return 0;
    const double pixels = double(size) * GetDeviceCaps(dc, LOGPIXELSY) / 72.0 / 24.0;
    return std::max<LONG>(1, std::lround(pixels));
}

bool CPTextDraw::ClipToShadowedCharacters(HDC dc, const RECTL& drawBox, LONG height, LONG dx, LONG dy)
{
    const LONG length = LONG(m_helper->GetServicesText().size());
    auto shadowed = [&](LONG i) {
        CHARFORMAT2W cf{};
        m_helper->GetCharFormat2(i, i + 1, cf);
        return (cf.dwMask & CFM_SHADOW) && (cf.dwEffects & CFE_SHADOW);
    };
    // Positions from the layout the drawing uses: the same box and DC.
    const RECT client = m_host.client;
    m_host.client = RECT{drawBox.left, drawBox.top, drawBox.right, drawBox.bottom};
    m_host.measureDc = dc;
    auto lineOf = [&](LONG i) { return LONG(m_host.Send(EM_EXLINEFROMCHAR, 0, i)); };
    auto at = [&](LONG i) {
        POINTL p{0, 0};
        m_host.Send(EM_POSFROMCHAR, WPARAM(&p), i);
        return p;
    };
    const LONG lines = LONG(m_host.Send(EM_GETLINECOUNT));
    auto lineBottom = [&](LONG line) {
        const LONG next = line + 1 < lines ? LONG(m_host.Send(EM_LINEINDEX, WPARAM(line + 1))) : -1;
        return next >= 0 ? at(next).y : drawBox.top + height;
    };
    // A part that reaches a line's end or start takes the rest of the line that way, where a
    // letter's overhang may lie.
    const LONG far = std::max<LONG>(drawBox.right - drawBox.left, 1);
    std::vector<POINT> corners;
    for (LONG i = 0; i < length;) {
        if (!shadowed(i)) {
            ++i;
            continue;
        }
        const LONG line = lineOf(i);
        LONG end = i + 1;
        while (end < length && lineOf(end) == line && shadowed(end))
            ++end;
        const POINTL from = at(i);
        const bool lineStart = i == 0 || lineOf(i - 1) != line;
        const bool lineEnd = end >= length || lineOf(end) != line;
        const LONG top = from.y, bottom = lineBottom(line);
        const LONG left = lineStart ? drawBox.left - far : std::min(from.x, at(end).x);
        const LONG right = lineEnd ? drawBox.right + far : std::max(from.x, at(end).x);
        if (right > left && bottom > top)
            for (const POINT p : {POINT{left, top}, POINT{right, top}, POINT{right, bottom}, POINT{left, bottom}})
                corners.push_back(POINT{p.x + dx, p.y + dy});
        i = end;
    }
    m_host.measureDc = nullptr;
    m_host.client = client;
    if (corners.empty() || !BeginPath(dc))
        return false;
    SetPolyFillMode(dc, WINDING);
    for (size_t k = 0; k + 4 <= corners.size(); k += 4)
        Polygon(dc, corners.data() + k, 4);
    EndPath(dc);
    return SelectClipPath(dc, RGN_AND) != FALSE;
}

LONG CPTextDraw::UnfilledShapesShadow(CPSlideObject* object, const CPSlide& slide, HDC dc, LONG& dx, LONG& dy)
{
    dx = dy = 0;
    IAttributeSet* set = object ? object->GetAttributeSet() : nullptr;
    if (!set)
        return -1;
    auto read = [&](LONG id) {
        LONG_PTR v = 0;
        return set->GetAttribute(id, 1, &v) == S_OK ? std::optional<LONG_PTR>(v) : std::nullopt;
    };
    auto points = [&](LONG id) {
        const std::optional<LONG_PTR> v = read(id);
        const float f = v ? std::bit_cast<float>(std::uint32_t(*v)) : 0.f;
        return std::isfinite(f) && std::fabs(f) <= 1584.f ? double(f) : 0.0;
    };
    const std::optional<LONG_PTR> filled = read(DRAWATTR_FILLED), on = read(574);
    LONG rgb = -1;
    if (filled && *filled == 0 && on && *on == 1) {
        const double x = points(517), y = points(518);
        dx = std::lround(x * GetDeviceCaps(dc, LOGPIXELSX) / 72.0);
        dy = std::lround(y * GetDeviceCaps(dc, LOGPIXELSY) / 72.0);
        const std::optional<LONG_PTR> colour = read(513);
        const DWORD shade = slide.TranslateColor(colour ? DWORD(*colour) : DWORD(0x808080), 0x0201, set) & 0xFFFFFF;
        // A solid fill has no opacity: the shadow's mixes into the background it falls on.
        const std::optional<LONG_PTR> opacity = read(516);
        const double a = opacity ? std::clamp(double(*opacity) / 65536.0, 0.0, 1.0) : 1.0;
        DWORD ground = 0xFFFFFF;
        if (!slide.GetSchemeColor(0, &ground))
            ground = 0xFFFFFF;
        auto mix = [&](int shift) {
            const double c = double((shade >> shift) & 0xFF) * a + double((ground >> shift) & 0xFF) * (1.0 - a);
            return DWORD(std::clamp(int(std::lround(c)), 0, 255)) << shift;
        };
        rgb = LONG(mix(0) | mix(8) | mix(16));
    }
    set->Release();
    return rgb;
}
