/*
 * Changes the pixels of a document's picture, or saves it to a file, on calls that arrive through
 * a COM object. Commands passes each call to its CWPictureRectItem; the pixel operations go
 * through ChangePixels, which copies the DIB out, has it altered by MapChannels, stores it back
 * and marks the document modified. FindRows checks the header before a pixel is touched, so a
 * bitmap it refuses is not stored again.
 */
#include "apps/qvwrite/view/PictureRectItem.h"

// The document's OLE classes come before the window headers, whose macros rename members.
#include "apps/qvwrite/document/WDocument.h"

#include "apps/qvwrite/fields/Image.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/view/WView.h"

#include "platform/com/OleAuto.h"
#include "platform/mfcui/FileDialog.h"
#include "platform/mfcui/WinApp.h"
#include "support/graphics/public/GraphicsInterfaces.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr UINT IdsPictureNotSaved = 15117;

// The pixel rows of a packed DIB of 24 or 32 bits a pixel: where they start, how long a row
// is and how many bytes a pixel has; false for other depths or a header the bytes do not hold.
struct PixelRows {
    size_t offset = 0, stride = 0, rows = 0, width = 0, bytesPerPixel = 0;
};

// Reads low byte first from any alignment. The caller must make sure that at + 3 is inside the
// span.
DWORD ReadU32(std::span<const BYTE> b, size_t at)
{
    return DWORD(b[at]) | DWORD(b[at + 1]) << 8 | DWORD(b[at + 2]) << 16 | DWORD(b[at + 3]) << 24;
}

bool FindRows(std::span<const BYTE> dib, PixelRows& out)
{
    // The fixed header fields read below all lie within the first 40 bytes.
    if (dib.size() < 40)
        return false;
    const DWORD headerSize = ReadU32(dib, 0);
    const auto width = LONG(ReadU32(dib, 4));
    // Signed, because a negative height marks rows stored from the top down.
    const auto height = LONG(ReadU32(dib, 8));
    const WORD bits = WORD(dib[14] | dib[15] << 8);
    const DWORD compression = ReadU32(dib, 16);
    const DWORD coloursUsed = ReadU32(dib, 32);
    if (headerSize < 40 || headerSize > dib.size() || width <= 0 || height == 0 || (bits != 24 && bits != 32))
        return false;
    // Uncompressed, or 32-bit rows with their three masks after the header.
    if (compression != 0 && !(compression == 3 && bits == 32))
        return false;
    // Only a 40-byte header is followed by separate masks; longer ones hold them inside, where
    // headerSize already counts them.
    const size_t masks = (compression == 3 && headerSize == 40) ? 12 : 0;
    // Dividing the room left, rather than multiplying the count, keeps a huge count from
    // overflowing. The subtraction cannot wrap, as headerSize was checked against the size above.
    if (coloursUsed > (dib.size() - headerSize) / 4)
        return false;
    const size_t offset = headerSize + masks + size_t(coloursUsed) * 4;
    // Widened before negation, since the lowest LONG has no positive counterpart.
    const size_t rows = size_t(height < 0 ? -LONGLONG(height) : height);
    // Rows are padded to 4 bytes: 5 pixels of 24 bits need 15 bytes and take 16.
    const size_t stride = ((size_t(width) * bits + 31) / 32) * 4;
    if (offset > dib.size() || stride == 0 || rows > (dib.size() - offset) / stride)
        return false;
    out = {offset, stride, rows, size_t(width), size_t(bits / 8)};
    return true;
}

// Applies the channel map to the blue, green and red bytes of every pixel.
template <class Map>
BOOL MapChannels(std::span<BYTE> dib, Map map)
{
    PixelRows r;
    if (!FindRows(dib, r))
        return FALSE;
    // Row direction does not matter, as each pixel is mapped on its own. Row padding and the
    // fourth byte of 32-bit pixels stay untouched.
    for (size_t y = 0; y < r.rows; ++y) {
        BYTE* row = dib.data() + r.offset + y * r.stride;
        for (size_t x = 0; x < r.width; ++x)
            for (size_t c = 0; c < 3; ++c) {
                BYTE& v = row[x * r.bytesPerPixel + c];
                v = map(c, v);
            }
    }
    return TRUE;
}

BYTE Clamp(int v) { return BYTE(std::clamp(v, 0, 255)); }

} // namespace

// The framework's picture interface: IUnknown, then the operations at the places of the
// function table the framework calls (68 brightness, 70 contrast, 72 automatic levels, 80 save).
// No destructor of its own, which would take table entries; the item owns it.
#define QV_PICTURE_GAP(n)                                                                                              \
    virtual HRESULT STDMETHODCALLTYPE Unused##n() { return E_NOTIMPL; }
class CWPictureRectItem::Commands final : public IUnknown {
public:
    explicit Commands(CWPictureRectItem* item) : m_pItem(item) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override
    {
        if (!out)
            return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IQVImage) {
            *out = static_cast<IUnknown*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_nRefs; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const ULONG left = --m_nRefs;
        if (left == 0)
            delete this;
        return left;
    }
    // The numbers are table positions: IUnknown takes 0 to 2, so the gaps start at 3 and
    // Brightness lands on 68. Adding, dropping or moving a virtual function shifts the ones after
    // it.
    QV_PICTURE_GAP(3) QV_PICTURE_GAP(4) QV_PICTURE_GAP(5) QV_PICTURE_GAP(6) QV_PICTURE_GAP(7) QV_PICTURE_GAP(8)
    QV_PICTURE_GAP(9) QV_PICTURE_GAP(10) QV_PICTURE_GAP(11) QV_PICTURE_GAP(12) QV_PICTURE_GAP(13) QV_PICTURE_GAP(14)
    QV_PICTURE_GAP(15) QV_PICTURE_GAP(16) QV_PICTURE_GAP(17) QV_PICTURE_GAP(18) QV_PICTURE_GAP(19) QV_PICTURE_GAP(20)
    QV_PICTURE_GAP(21) QV_PICTURE_GAP(22) QV_PICTURE_GAP(23) QV_PICTURE_GAP(24) QV_PICTURE_GAP(25) QV_PICTURE_GAP(26)
    QV_PICTURE_GAP(27) QV_PICTURE_GAP(28) QV_PICTURE_GAP(29) QV_PICTURE_GAP(30) QV_PICTURE_GAP(31) QV_PICTURE_GAP(32)
    QV_PICTURE_GAP(33) QV_PICTURE_GAP(34) QV_PICTURE_GAP(35) QV_PICTURE_GAP(36) QV_PICTURE_GAP(37) QV_PICTURE_GAP(38)
    QV_PICTURE_GAP(39) QV_PICTURE_GAP(40) QV_PICTURE_GAP(41) QV_PICTURE_GAP(42) QV_PICTURE_GAP(43) QV_PICTURE_GAP(44)
    QV_PICTURE_GAP(45) QV_PICTURE_GAP(46) QV_PICTURE_GAP(47) QV_PICTURE_GAP(48) QV_PICTURE_GAP(49) QV_PICTURE_GAP(50)
    QV_PICTURE_GAP(51) QV_PICTURE_GAP(52) QV_PICTURE_GAP(53) QV_PICTURE_GAP(54) QV_PICTURE_GAP(55) QV_PICTURE_GAP(56)
    QV_PICTURE_GAP(57) QV_PICTURE_GAP(58) QV_PICTURE_GAP(59) QV_PICTURE_GAP(60) QV_PICTURE_GAP(61) QV_PICTURE_GAP(62)
    QV_PICTURE_GAP(63) QV_PICTURE_GAP(64) QV_PICTURE_GAP(65) QV_PICTURE_GAP(66) QV_PICTURE_GAP(67)
    virtual HRESULT STDMETHODCALLTYPE Brightness(int percent) { return Result(m_pItem && m_pItem->Brightness(percent)); }
    QV_PICTURE_GAP(69)
    virtual HRESULT STDMETHODCALLTYPE Contrast(int percent) { return Result(m_pItem && m_pItem->Contrast(percent)); }
    QV_PICTURE_GAP(71)
    virtual HRESULT STDMETHODCALLTYPE AutoLevels() { return Result(m_pItem && m_pItem->Levels()); }
    QV_PICTURE_GAP(73) QV_PICTURE_GAP(74) QV_PICTURE_GAP(75) QV_PICTURE_GAP(76) QV_PICTURE_GAP(77) QV_PICTURE_GAP(78)
    QV_PICTURE_GAP(79)
    virtual HRESULT STDMETHODCALLTYPE Save() { return Result(m_pItem && m_pItem->SaveToFile()); }

    // The item goes first; a caller still holding the object then reaches nothing.
    void Detach() { m_pItem = nullptr; }

private:
    // A detached item, a missing picture and a refused bitmap all reach the caller as E_FAIL.
    static HRESULT Result(bool ok) { return ok ? S_OK : E_FAIL; }

    CWPictureRectItem* m_pItem;
    // The first reference belongs to the item, whose destructor releases it.
    ULONG m_nRefs = 1;
};
#undef QV_PICTURE_GAP

CWPictureRectItem::CWPictureRectItem(CWView* view) : m_pView(view), m_pCommands(new Commands(this)) {}

CWPictureRectItem::~CWPictureRectItem()
{
    m_pCommands->Detach();
    m_pCommands->Release();
}

// No reference is added, so a caller that keeps the pointer must call AddRef itself.
IUnknown* CWPictureRectItem::GetObjectUnknown() const
{
    return m_pPicture && m_pPicture->HasPicture() ? m_pCommands : nullptr;
}

void CWPictureRectItem::Invalidate(CView*)
{
    CTextBody* body = m_pPicture ? m_pPicture->m_pBody : nullptr;
    CWDocument* doc = body ? body->document : nullptr;
    if (!doc)
        return;
    // The picture keeps its size: its pixels are only drawn again.
    POSITION at = doc->GetFirstViewPosition();
    // GetNextView moves the position on and makes it null after the last view. Views of other
    // classes are skipped.
    while (at)
        if (auto* view = dynamic_cast<CWView*>(doc->GetNextView(at)))
            view->InvalidateView();
}

BOOL CWPictureRectItem::AdjustBrightness(std::span<BYTE> dib, int percent)
{
    // 20 percent gives a shift of 51, so 100 becomes 151 and 230 is held at 255. A negative
    // percent darkens.
    const int shift = percent * 255 / 100;
    return MapChannels(dib, [shift](size_t, BYTE v) { return Clamp(v + shift); });
}

BOOL CWPictureRectItem::AdjustContrast(std::span<BYTE> dib, int percent)
{
    // Values move away from or towards the middle, 128. At 50 percent the factor is 150 and 100
    // becomes 86; at -100 or below the factor is 0 and every channel becomes 128.
    const int factor = std::max(100 + percent, 0);
    return MapChannels(dib, [factor](size_t, BYTE v) { return Clamp(128 + (int(v) - 128) * factor / 100); });
}

BOOL CWPictureRectItem::AutoLevels(std::span<BYTE> dib)
{
    // The limits start reversed so that the first value read sets both. This first pass only
    // measures and returns each value unchanged.
    std::array<int, 3> low{255, 255, 255}, high{0, 0, 0};
    if (!MapChannels(dib, [&](size_t c, BYTE v) {
            low[c] = std::min(low[c], int(v));
            high[c] = std::max(high[c], int(v));
            return v;
        }))
        return FALSE;
    // A channel of one value has no range to stretch.
    return MapChannels(dib, [&](size_t c, BYTE v) {
        // Each channel is stretched by its own limits: with 50 to 150 found, 50 becomes 0, 100
        // becomes 127 and 150 becomes 255.
        return high[c] > low[c] ? Clamp((int(v) - low[c]) * 255 / (high[c] - low[c])) : v;
    });
}

namespace {

// The changed pixels go back into the picture, and its document counts as modified.
template <class Change>
BOOL ChangePixels(GImage* picture, Change change)
{
    if (!picture || !picture->HasPicture())
        return FALSE;
    std::vector<BYTE> dib = picture->GetDib();
    // A refused change leaves here before SetDib, so neither the picture nor the modified flag is
    // affected.
    if (dib.empty() || !change(std::span<BYTE>(dib)))
        return FALSE;
    picture->SetDib(dib);
    // A picture that is in no body, or whose body has no document, is still changed; there is just
    // nothing to mark.
    if (CWDocument* doc = picture->m_pBody ? picture->m_pBody->document : nullptr)
        doc->SetModifiedFlag(TRUE);
    return TRUE;
}

} // namespace

BOOL CWPictureRectItem::Brightness(int percent)
{
    return ChangePixels(m_pPicture, [percent](std::span<BYTE> d) { return AdjustBrightness(d, percent); });
}

BOOL CWPictureRectItem::Contrast(int percent)
{
    return ChangePixels(m_pPicture, [percent](std::span<BYTE> d) { return AdjustContrast(d, percent); });
}

BOOL CWPictureRectItem::Levels()
{
    return ChangePixels(m_pPicture, [](std::span<BYTE> d) { return AutoLevels(d); });
}

BOOL CWPictureRectItem::SaveToFile()
{
    IQVImage* image = m_pPicture ? m_pPicture->GetPictureObject() : nullptr;
    if (!image)
        return FALSE;
    BSTR filter = nullptr;
    CString filterText;
    if (SUCCEEDED(image->GetSaveString(&filter)) && filter)
        filterText = CString(filter);
    // The text was copied into filterText, so the string can be freed; SysFreeString accepts null.
    SysFreeString(filter);
    // FALSE makes this a save dialog, and png is added when the user types a name without an
    // extension.
    CFileDialog dialog(FALSE, u"png", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filterText.GetString(),
                       m_pView ? static_cast<CWnd*>(m_pView) : AfxGetMainWnd());
    // Cancelling returns FALSE like a failure, so Commands reports E_FAIL for it too, but no
    // message is shown.
    if (dialog.DoModal() != IDOK)
        return FALSE;
    const CString path = dialog.GetPathName();
    if (path.IsEmpty())
        return FALSE;
    if (!m_pPicture->SavePicture(path)) {
        AfxMessageBox(IdsPictureNotSaved);
        return FALSE;
    }
    return TRUE;
}
