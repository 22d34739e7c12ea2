/*
 * Draws a text effect on the line and turns it into a picture, a clipboard bitmap or a stored
 * record. A size of 0 by 0 tells the next measuring or picture to take the size from the effect's
 * image; after that it holds, and the fit into the column is worked out anew at each measuring. In
 * the field list the effect leaves just a caption, while StoreRecord and LoadRecord carry the real
 * data.
 */
#include "apps/qvwrite/fields/PageFX.h"

#include "apps/qvwrite/fields/Image.h"
#include "apps/qvwrite/fields/Ole.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfcui/Dc.h"
#include "platform/mfcui/OleDataSource.h"
#include "platform/user/Clipboard.h"
#include "platform/user/WinUser.h"
#include "platform/win/GlobalMemory.h"
#include "platform/win/WinBase.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

int ClampSide(int v) { return std::clamp(v, 25, 2540); }

// The effect's outlines come from a screen context, as for the effect's own preview.
void FetchText(CFX& fx)
{
    HDC screen = GetDC(nullptr);
    if (!screen)
        return;
    CDC dc;
    dc.Attach(screen);
    fx.RetriveText(&dc);
    // Detached before the release: a CDC's destructor deletes the context it still holds, and this
    // one has to go back through ReleaseDC.
    dc.Detach();
    ReleaseDC(nullptr, screen);
}

} // namespace

GPageFX::GPageFX(int pos, CTextBody* body) : GField(body, pos)
{
    m_nKind = PageFX;
    FetchText(m_fx);
}

GPageFX::GPageFX(const GPageFX& source, CTextBody* body)
    : GField(source), m_rcDraw(source.m_rcDraw), m_nWidth(source.m_nWidth), m_nHeight(source.m_nHeight), m_fx(source.m_fx)
{
    if (body)
        m_pBody = body;
    FetchText(m_fx);
}

GPageFX::~GPageFX() = default;

void GPageFX::SetSize(int width, int height)
{
    m_nWidth = ClampSide(width);
    m_nHeight = ClampSide(height);
    m_rcDraw.right = m_rcDraw.left + m_nWidth;
    m_rcDraw.bottom = m_rcDraw.top + m_nHeight;
}

const char16_t* GPageFX::GetText(int)
{
    // The returned pointer leads into m_text, so it lasts until the next call or the end of the
    // field.
    m_text = m_fx.GetText().View();
    return m_text.c_str();
}

void GPageFX::Update()
{
    if (m_nWidth != 0 || m_nHeight != 0)
        return;
    // The image's pixels at 96 per inch, in 0.1 mm.
    const int px = std::abs(int(m_fx.m_bmi.bmiHeader.biWidth)), py = std::abs(int(m_fx.m_bmi.bmiHeader.biHeight));
    // For example, 192 x 96 pixels become 508 x 254. SetSize raises a side of 0 to 25, so the size
    // is no longer 0 by 0 and later calls return at once.
    SetSize(MulDiv(px, 254, 96), MulDiv(py, 254, 96));
}

SIZE GPageFX::Measure(SIZE& size, HDC, int& ascent, int)
{
    Update();
    // The fitted size goes to the caller and not into the field, unlike in GOle::Measure, so the
    // effect regains its full size when the column widens.
    size = GOle::FitIntoBody(m_pBody, m_nPos, m_nWidth, m_nHeight, 0, 20);
    ascent = size.cy;
    return size;
}

void GPageFX::Draw(HDC dc, BOOL, int page, CWView*)
{
    POINT at{0, 0};
    GetCurrentPositionEx(dc, &at);
    SIZE size{};
    int ascent = 0;
    Measure(size, dc, ascent, page);
    const int top = at.y - YDirection(dc) * size.cy;
    m_rcDraw = RECT{at.x, top, at.x + size.cx, at.y};
    CDC cdc;
    cdc.Attach(dc);
    // Top to baseline as the page runs: the effect's image is upright in device pixels.
    m_fx.Draw(&cdc, CRect(m_rcDraw));
    cdc.Detach();
    MoveToEx(dc, at.x + size.cx, at.y, nullptr);
}

std::vector<BYTE> GPageFX::MakeDib()
{
    Update();
    const int w = std::max(1, m_nWidth), h = std::max(1, m_nHeight);
    const int px = std::max(1, MulDiv(w, 96, 254)), py = std::max(1, MulDiv(h, 96, 254));
    std::vector<BYTE> dib = RenderDib24(px, py, [this](HDC dc, const RECT& all) {
        CDC cdc;
        cdc.Attach(dc);
        // A copy draws, so that the field's own image keeps the size it is shown at.
        CFX copy(m_fx);
        copy.m_bRegenerate = 1;
        copy.Draw(&cdc, CRect(all));
        cdc.Detach();
        return TRUE;
    });
    if (!dib.empty()) {
        // Rows of a DIB are padded to 4 bytes: 101 pixels take 303 bytes, stored as 304.
        const size_t stride = (size_t(px) * 3 + 3) & ~size_t(3);
        reinterpret_cast<BITMAPINFOHEADER*>(dib.data())->biSizeImage = DWORD(stride * size_t(py));
    }
    return dib;
}

GImage* GPageFX::ToImage()
{
    std::vector<BYTE> dib = MakeDib();
    if (dib.empty())
        return nullptr;
    auto* image = new GImage(m_nPos, dib, m_pBody);
    image->SetSize(std::max(1, m_nWidth), std::max(1, m_nHeight));
    image->m_rcDraw = m_rcDraw;
    return image;
}

void GPageFX::CopyToClipboard(COleDataSource& source)
{
    const std::vector<BYTE> dib = MakeDib();
    if (dib.empty())
        return;
    // Clipboard memory has to be movable, hence the lock around the copy.
    HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE, dib.size());
    if (!h)
        return;
    if (void* p = ::GlobalLock(h)) {
        std::memcpy(p, dib.data(), dib.size());
        ::GlobalUnlock(h);
        // The data source owns the handle from here on; the code frees it only when locking
        // failed.
        source.CacheGlobalData(CF_DIB, h);
        return;
    }
    ::GlobalFree(h);
}

void GPageFX::Load(CArchive&) {}

void GPageFX::Store(CArchive& ar)
{
    // The caption that holds the effect's place until the extension list brings it back.
    const CString label(u"PageFX");
    ar << BYTE(Caption) << m_nPos << INT(0) << INT(0) << INT(0) << label << label << INT(0) << INT(0) << INT(-1);
}

// The same record as Store writes, with the label in narrow characters.
void GPageFX::StoreOld(CArchive& ar)
{
    const CStringA label("PageFX");
    ar << BYTE(Caption) << m_nPos << INT(0) << INT(0) << INT(0) << label << label << INT(0) << INT(0) << INT(-1);
}

GField* GPageFX::Duplicate() const { return new GPageFX(*this, m_pBody); }

void GPageFX::StoreRecord(CArchive& ar)
{
    // Top goes before left, as LoadRecord reads them; right and bottom are left out because they
    // follow from the size.
    ar << BYTE(PageFX) << m_nPos << INT(m_rcDraw.top) << INT(m_rcDraw.left) << m_nWidth << m_nHeight;
    m_fx.Serialize(ar);
}

void GPageFX::LoadRecord(CArchive& ar)
{
    INT pos = 0, top = 0, left = 0, width = 0, height = 0;
    ar >> pos >> top >> left >> width >> height;
    m_nPos = pos;
    m_rcDraw = RECT{left, top, left, top};
    // A zero size asks for the image's own size when first measured.
    if (width == 0 && height == 0)
        m_nWidth = m_nHeight = 0;
    else
        SetSize(width, height);
    // Needed for the 0 by 0 case, where SetSize has not run: the rectangle is then empty at the
    // stored corner. A record with one zero side, such as 0 x 500, went through SetSize and is now
    // 25 x 500.
    m_rcDraw.right = left + m_nWidth;
    m_rcDraw.bottom = top + m_nHeight;
    m_fx.Serialize(ar);
    FetchText(m_fx);
}
