// Layout, drawing, scrolling and in-place activation of the text services.
#include "platform/gdi/Gdi.h"
#include "platform/richedit/internal/Layout.h"
#include "platform/richedit/internal/TextServices.h"
#include "platform/user/WinUser.h"

#include <algorithm>
#include <cmath>

namespace qvre {

namespace {

// Logical units per inch of a context in each direction, from its resolution and mapping.
void UnitsPerInch(HDC dc, double& x, double& y)
{
    // A context that reports no resolution is treated as 96 dots per inch.
    int dpiX = GetDeviceCaps(dc, LOGPIXELSX), dpiY = GetDeviceCaps(dc, LOGPIXELSY);
    if (dpiX <= 0)
        dpiX = 96;
    if (dpiY <= 0)
        dpiY = 96;
    // Each axis on its own: under a turning world transform a diagonal's parts mix both.
    POINT p[3] = {{0, 0}, {dpiX, 0}, {0, dpiY}};
    // One inch along each device axis is turned into logical units and its length measured. With
    // one unit per pixel at 96 dots this gives 96; with two units per pixel, 192. hypot keeps the
    // length right when the axes are turned.
    if (DPtoLP(dc, p, 3)) {
        x = std::hypot(double(p[1].x - p[0].x), double(p[1].y - p[0].y));
        y = std::hypot(double(p[2].x - p[0].x), double(p[2].y - p[0].y));
    }
    // If the conversion fails, the caller's starting values stand. A length of zero would later be
    // divided by, so the device resolution replaces it.
    if (!(x > 0))
        x = dpiX;
    if (!(y > 0))
        y = dpiY;
}

// HIMETRIC is a hundredth of a millimetre, 2540 to the inch: 1270 at 96 units per inch gives 48.
LONG Himetric(LONG v, double lpi) { return LONG(std::lround(double(v) * lpi / 2540.0)); }

// A screen context for measuring when the host gives none.
class MeasureDc {
public:
    // Only a context fetched here is owned. A given one still belongs to the caller and is not
    // released.
    explicit MeasureDc(HDC given) : dc_(given ? given : GetDC(nullptr)), own_(!given) {}
    ~MeasureDc()
    {
        if (own_ && dc_)
            ReleaseDC(nullptr, dc_);
    }
    // A copy would release the same context a second time.
    MeasureDc(const MeasureDc&) = delete;
    MeasureDc& operator=(const MeasureDc&) = delete;
    HDC get() const { return dc_; }

private:
    HDC dc_;
    bool own_;
};

} // namespace

COLORREF TextServices::BackgroundColor() const
{
    return systemBackground_ ? host_->TxGetSysColor(COLOR_WINDOW) : background_;
}

// Works out where the text goes inside the bounds and what the layout depends on. The parameters
// double as the key by which LayoutFor decides whether the present layout still fits.
LayoutParams TextServices::ParamsFor(HDC dc, const RECT& bounds, RECT* textRect)
{
    LayoutParams p;
    double lpiX = 96, lpiY = 96;
    UnitsPerInch(dc, lpiX, lpiY);
    // The host's extent against the box gives the zoom.
    double zoom = 1.0;
    SIZEL extent{0, 0};
    LONG boxW = bounds.right - bounds.left, boxH = bounds.bottom - bounds.top;
    if (SUCCEEDED(host_->TxGetExtent(&extent))) {
        // The width decides, and the height is used only when there is no usable width. An extent
        // of 2540 at 96 units per inch is naturally 96 wide, so a box of 192 gives a zoom of 2.
        if (extent.cx > 0 && boxW > 0)
            zoom = double(boxW) / (double(extent.cx) * lpiX / 2540.0);
        else if (extent.cy > 0 && boxH > 0)
            zoom = double(boxH) / (double(extent.cy) * lpiY / 2540.0);
        // An extent far out of proportion to the box is not taken as a zoom; the text then keeps
        // its natural size.
        if (!(zoom > 0.01 && zoom < 100))
            zoom = 1.0;
    }
    RECT inset{0, 0, 0, 0};
    host_->TxGetViewInset(&inset);
    LONG selBar = 0;
    host_->TxGetSelectionBarWidth(&selBar);
    RECT r = bounds;
    // The selection bar takes its room from the left, on top of the inset. A negative width is
    // ignored.
    r.left += Himetric(inset.left + std::max<LONG>(selBar, 0), lpiX);
    r.top += Himetric(inset.top, lpiY);
    r.right -= Himetric(inset.right, lpiX);
    r.bottom -= Himetric(inset.bottom, lpiY);
    // Insets wider than the box leave an empty rectangle rather than a reversed one. The layout
    // width below is still at least 1.
    if (r.right < r.left)
        r.right = r.left;
    if (textRect)
        *textRect = r;
    // The zoom reaches the layout only as more units per inch: 96 at zoom 2 becomes 192.
    p.lpiX = lpiX * zoom;
    p.lpiY = lpiY * zoom;
    p.width = std::max<LONG>(r.right - r.left, 1);
    p.wrap = props_ & TXTBIT_WORDWRAP;
    p.multiline = props_ & TXTBIT_MULTILINE;
    p.password = (props_ & TXTBIT_USEPASSWORD) ? passwordChar_ : 0;
    p.defaultTab = LONG(std::lround(defaultTab_ * 20.0));
    return p;
}

// There is a single layout, shared by drawing, measuring, scrolling and hit tests, and it is
// rebuilt when the document version or the parameters differ. The reference therefore shows the
// latest build: don't keep it across another call with different bounds.
const Layout& TextServices::LayoutFor(HDC dc, const RECT& bounds, RECT* textRect)
{
    LayoutParams p = ParamsFor(dc, bounds, textRect);
    if (!layout_->Matches(doc_->version, p)) {
        layout_->Build(doc_->store, p, dc, *fonts_);
        layout_->SetVersion(doc_->version);
    }
    return *layout_;
}

// A format rectangle, when set, is used as it is, without the margins.
RECT TextServices::ViewBox(const RECT& client) const
{
    if (formatRect_)
        return *formatRect_;
    RECT r = client;
    r.left += marginLeft_;
    r.right -= marginRight_;
    if (r.right < r.left)
        r.right = r.left;
    return r;
}

const Layout& TextServices::ViewLayout(RECT* textRect)
{
    RECT client{0, 0, 0, 0};
    host_->TxGetClientRect(&client);
    HDC hostDc = host_->TxGetDC();
    // Falls back to a screen context if the host gives none. MeasureDc doesn't release the host's
    // context, so that is done below through the host.
    MeasureDc dc(hostDc);
    const Layout& l = LayoutFor(dc.get(), ViewBox(client), textRect);
    if (hostDc)
        host_->TxReleaseDC(hostDc);
    return l;
}

// Paints the background, then line by line the list marker and the segments, each on its own
// background. Margins, scrolling, clipping and the selection apply only to the active view; any
// other view gets the text from its top, laid out in the bounds.
HRESULT TextServices::Draw(HDC dc, const RECT& bounds, bool activeView, const RECT* update)
{
    RECT tr{};
    const Layout& lay = LayoutFor(dc, activeView ? ViewBox(bounds) : bounds, &tr);
    // The restore at the end undoes the clip, colours and alignment and takes the layout's fonts
    // out of the caller's context.
    int saved = SaveDC(dc);
    if (backStyle_ == TXTBACK_OPAQUE) {
        HBRUSH b = CreateSolidBrush(BackgroundColor());
        FillRect(dc, &bounds, b);
        DeleteObject(b);
    }
    if (activeView)
        IntersectClipRect(dc, bounds.left, bounds.top, bounds.right, bounds.bottom);
    SetBkMode(dc, TRANSPARENT);
    // The y given to the text calls is the baseline, so fonts of different heights on a line stand
    // level.
    SetTextAlign(dc, TA_BASELINE | TA_LEFT);
    LONG ox = tr.left - (activeView ? scrollX_ : 0);
    LONG oy = tr.top - (activeView ? scrollY_ : 0);
    LONG selA = doc_->SelMin(), selB = doc_->SelMax();
    // Focus overrides TXTBIT_HIDESELECTION, but not hideSelection_, which EM_HIDESELECTION sets.
    bool showSel = activeView && selA < selB && !hideSelection_ && (focused_ || !(props_ & TXTBIT_HIDESELECTION));
    COLORREF text = host_->TxGetSysColor(COLOR_WINDOWTEXT);
    COLORREF highlight = host_->TxGetSysColor(COLOR_HIGHLIGHT);
    COLORREF highlightText = host_->TxGetSysColor(COLOR_HIGHLIGHTTEXT);
    auto fill = [&](LONG l, LONG t, LONG r, LONG b, COLORREF c) {
        RECT rc{l, t, r, b};
        HBRUSH br = CreateSolidBrush(c);
        FillRect(dc, &rc, br);
        DeleteObject(br);
    };
    for (const Line& line : lay.Lines()) {
        LONG top = oy + line.top, bottom = top + line.height;
        // Lines that only touch the edge are still drawn.
        if (activeView && (bottom < bounds.top || top > bounds.bottom))
            continue;
        if (update && (bottom < update->top || top > update->bottom))
            continue;
        LONG baseline = top + line.ascent;
        if (!line.marker.empty() && line.markerFont) {
            SelectObject(dc, line.markerFont->font);
            SetTextColor(dc, (line.markerProps.effects & CFE_AUTOCOLOR) ? text : line.markerProps.color);
            ExtTextOutW(dc, ox + line.markerX, baseline, line.rtl ? ETO_RTLREADING : 0, nullptr, line.marker.data(),
                        UINT(line.marker.size()), nullptr);
        }
        for (const Segment& s : line.segments) {
            if (s.props.effects & CFE_HIDDEN)
                continue;
            LONG x = ox + s.x;
            if (!(s.props.effects & CFE_AUTOBACKCOLOR))
                fill(x, top, x + s.width, bottom, s.props.backColor);
            COLORREF color = (s.props.effects & CFE_AUTOCOLOR) ? text : s.props.color;
            SelectObject(dc, s.font->font);
            // A positive shift raises the text above the baseline.
            LONG y = baseline - s.baselineShift;
            // The selected part of the segment is drawn on the highlight in its own colour.
            LONG a = showSel ? std::clamp(selA, s.cpFirst, s.cpLim) : s.cpLim;
            LONG b = showSel ? std::clamp(selB, s.cpFirst, s.cpLim) : s.cpLim;
            // A right-to-left segment's first unit is at its right: its parts go leftward.
            LONG pos = s.rtl ? x + s.width : x;
            // The cuts give three parts: before, inside and after the selection. For a segment 10
            // to 20 and a selection 13 to 16 they are 10, 13, 16, 20. Without a selection a and b
            // are both the segment's end, so the first part is all of it and the others are empty.
            const LONG cuts[4] = {s.cpFirst, a, b, s.cpLim};
            for (int part = 0; part < 3; ++part) {
                LONG from = cuts[part], to = cuts[part + 1];
                if (from >= to)
                    continue;
                // The offset within the segment indexes the text and the advances alike, and the
                // part's width is the sum of its advances.
                size_t i0 = size_t(from - s.cpFirst), n = std::min(size_t(to - from), s.dx.size() - i0);
                LONG w = 0;
                for (size_t k = 0; k < n; ++k)
                    w += s.dx[i0 + k];
                // ExtTextOutW takes the left edge in both directions. From right to left, pos is
                // the part's right edge: at 100 with a width of 30 the part starts at 70, which is
                // also where the next one ends.
                const LONG left = s.rtl ? pos - w : pos;
                bool selected = part == 1;
                if (selected)
                    fill(left, top, left + w, bottom, highlight);
                SetTextColor(dc, selected ? highlightText : color);
                // A tab is laid out as a segment with a single space. Its highlight is filled, but
                // no glyph is drawn.
                bool blank = s.text.size() == 1 && s.text[0] == u' ' && s.cpLim - s.cpFirst == 1 &&
                             doc_->store.At(s.cpFirst) == u'\t';
                if (!blank)
                    ExtTextOutW(dc, left, y, s.rtl ? ETO_RTLREADING : 0, nullptr, s.text.data() + i0, UINT(n),
                                s.dx.data() + i0);
                pos = s.rtl ? pos - w : pos + w;
            }
        }
    }
    RestoreDC(dc, saved);
    return S_OK;
}

STDMETHODIMP TextServices::TxDraw(DWORD, LONG, void*, DVTARGETDEVICE*, HDC hdcDraw, HDC, LPCRECTL lprcBounds,
                                  LPCRECTL, LPRECT lprcUpdate, BOOL(CALLBACK*)(DWORD), DWORD, LONG lViewId)
{
    if (!hdcDraw)
        return E_INVALIDARG;
    RECT bounds{0, 0, 0, 0};
    // Without bounds the host's client rectangle is used.
    if (lprcBounds)
        bounds = *lprcBounds;
    else
        host_->TxGetClientRect(&bounds);
    return Draw(hdcDraw, bounds, lViewId == TXTVIEW_ACTIVE, lprcUpdate);
}

// The incoming width is the one the text is wrapped to. The height is always answered, the width
// only when fitting to the content.
STDMETHODIMP TextServices::TxGetNaturalSize(DWORD, HDC hdcDraw, HDC, DVTARGETDEVICE*, DWORD dwMode,
                                            const SIZEL*, LONG* pwidth, LONG* pheight)
{
    if (!pwidth || !pheight)
        return E_INVALIDARG;
    MeasureDc dc(hdcDraw);
    RECT bounds{0, 0, std::max<LONG>(*pwidth, 1), std::max<LONG>(*pheight, 1)};
    RECT tr{};
    const Layout& lay = LayoutFor(dc.get(), bounds, &tr);
    // The insets are found as the difference between the box and the text rectangle. ParamsFor
    // doesn't clamp the bottom, so this holds even in a box one unit high.
    LONG insetH = (bounds.bottom - bounds.top) - (tr.bottom - tr.top);
    LONG insetW = (bounds.right - bounds.left) - (tr.right - tr.left);
    *pheight = lay.Height() + insetH;
    if (dwMode & TXTNS_FITTOCONTENT)
        *pwidth = lay.Width() + insetW;
    return S_OK;
}

STDMETHODIMP TextServices::TxGetHScroll(LONG* plMin, LONG* plMax, LONG* plPos, LONG* plPage, BOOL* pfEnabled)
{
    RECT tr{};
    const Layout& lay = ViewLayout(&tr);
    LONG page = tr.right - tr.left;
    if (plMin)
        *plMin = 0;
    // The range is never smaller than the page: a text 80 wide in a page of 200 reports 200 and a
    // disabled bar. Each output may be null.
    if (plMax)
        *plMax = std::max(lay.Width(), page);
    if (plPos)
        *plPos = scrollX_;
    if (plPage)
        *plPage = page;
    if (pfEnabled)
        *pfEnabled = lay.Width() > page;
    return S_OK;
}

STDMETHODIMP TextServices::TxGetVScroll(LONG* plMin, LONG* plMax, LONG* plPos, LONG* plPage, BOOL* pfEnabled)
{
    RECT tr{};
    const Layout& lay = ViewLayout(&tr);
    LONG page = tr.bottom - tr.top;
    if (plMin)
        *plMin = 0;
    // As for the horizontal bar: a text shorter than the page reports the page as its range.
    if (plMax)
        *plMax = std::max(lay.Height(), page);
    if (plPos)
        *plPos = scrollY_;
    if (plPage)
        *plPage = page;
    if (pfEnabled)
        *pfEnabled = lay.Height() > page;
    return S_OK;
}

STDMETHODIMP TextServices::OnTxSetCursor(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, HDC, LPCRECT, INT, INT)
{
    host_->TxSetCursor(LoadCursorW(nullptr, IDC_IBEAM), TRUE);
    return S_OK;
}

STDMETHODIMP TextServices::TxQueryHitPoint(DWORD, LONG, void*, DVTARGETDEVICE*, HDC hdcDraw, HDC,
                                           LPCRECT lprcClient, INT x, INT y, DWORD* pHitResult)
{
    if (!pHitResult)
        return E_INVALIDARG;
    RECT client{0, 0, 0, 0};
    if (lprcClient)
        client = *lprcClient;
    else
        host_->TxGetClientRect(&client);
    MeasureDc dc(hdcDraw);
    RECT tr{};
    const Layout& lay = LayoutFor(dc.get(), ViewBox(client), &tr);
    POINT pt{x, y};
    *pHitResult = TXTHITRESULT_NOHIT;
    if (!PtInRect(&client, pt))
        return S_OK;
    // Into layout coordinates, as the drawing does in reverse. Within the text's height it is a
    // hit, elsewhere in the client area it is close; the horizontal position isn't looked at.
    LONG ly = y - tr.top + scrollY_;
    *pHitResult = ly >= 0 && ly < lay.Height() ? TXTHITRESULT_HIT : TXTHITRESULT_CLOSE;
    return S_OK;
}

STDMETHODIMP TextServices::OnTxInPlaceActivate(LPCRECT)
{
    active_ = true;
    Invalidate();
    return S_OK;
}

STDMETHODIMP TextServices::OnTxInPlaceDeactivate()
{
    active_ = false;
    // Focus goes too, so a selection under TXTBIT_HIDESELECTION is no longer shown.
    focused_ = false;
    Invalidate();
    return S_OK;
}

STDMETHODIMP TextServices::OnTxUIActivate() { return S_OK; }
STDMETHODIMP TextServices::OnTxUIDeactivate() { return S_OK; }

STDMETHODIMP TextServices::TxGetCurTargetX(LONG* x)
{
    if (!x)
        return E_INVALIDARG;
    RECT tr{};
    const Layout& lay = ViewLayout(&tr);
    *x = lay.XOf(doc_->active, lay.LineOf(doc_->active));
    return S_OK;
}

STDMETHODIMP TextServices::TxGetBaseLinePos(LONG* x)
{
    if (!x)
        return E_INVALIDARG;
    RECT tr{};
    // A layout without lines answers 0.
    const Layout& lay = ViewLayout(&tr);
    *x = lay.Lines().empty() ? 0 : lay.Lines().front().ascent;
    return S_OK;
}

STDMETHODIMP TextServices::TxGetDropTarget(IDropTarget** ppDropTarget)
{
    // Cleared even though the call fails, so the caller holds no stale pointer.
    if (ppDropTarget)
        *ppDropTarget = nullptr;
    return E_NOTIMPL;
}

// Answers from the layout as last built, without bringing it up to date first.
STDMETHODIMP TextServices::TxGetCachedSize(DWORD* pdwWidth, DWORD* pdwHeight)
{
    if (!pdwWidth || !pdwHeight)
        return E_INVALIDARG;
    *pdwWidth = DWORD(layout_->Width());
    *pdwHeight = DWORD(layout_->Height());
    return S_OK;
}

STDMETHODIMP TextServices::RangeFromPoint(LONG x, LONG y, ITextRange** ppRange)
{
    if (!ppRange)
        return E_INVALIDARG;
    *ppRange = nullptr;
    RECT tr{};
    const Layout& lay = ViewLayout(&tr);
    POINT pt{x, y};
    host_->TxScreenToClient(&pt);
    // Reverses the offsets used for drawing: a client x of 50 with the text at 10 and a scroll of
    // 30 is 70 in the layout. The resulting range is empty, both ends at that position.
    LONG cp = lay.CpAt(pt.x - tr.left + scrollX_, pt.y - tr.top + scrollY_);
    return Range(cp, cp, ppRange);
}

} // namespace qvre
