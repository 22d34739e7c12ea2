/*
 * Keeps a picture in a COM picture object and shows it as a box in the text line. Pixels travel as
 * packed DIBs (header, colour table, rows) for copying, drawing and taking over edits, and through
 * temporary files for the archive's PNG data. CreatePicture makes the object on demand, and
 * m_pImage stays null when that fails, so users of it test it first. Update derives a size from
 * the pixels while none is set; Measure fits the size into the body, and Draw records the
 * resulting box in m_rcDraw, where the editor is placed.
 */
#include "apps/qvwrite/fields/Image.h"

#include "apps/qvwrite/dialogs/Options.h"
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/document/ClipboardDocument.h"
#include "apps/qvwrite/fields/Ole.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/view/WView.h"

#include "libs/qvcore/items/QVOleItem.h"
#include "libs/qvcore/items/QVOleRectItem.h"

#include "platform/com/ObjBase.h"
#include "platform/com/OleAuto.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfc/File.h"
#include "platform/mfcui/Dc.h"
#include "platform/mfcui/WinApp.h"
#include "platform/win/File.h"
#include "platform/win/Locale.h"
#include "platform/win/Path.h"
#include "platform/win/Thread.h"
#include "platform/win/WinBase.h"
#include "platform/user/WinUser.h"
#include "support/graphics/public/GraphicsInterfaces.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

// The type tag Store writes between the byte count and the picture data, its closing zero
// included; Load compares all five bytes.
constexpr std::array<BYTE, 5> kPng{'.', 'p', 'n', 'g', 0};
constexpr std::array<BYTE, 5> kBmp{'.', 'b', 'm', 'p', 0};

int ClampSide(int v) { return std::clamp(v, 25, 2540); }

// Pixels of the screen per inch, horizontally or vertically.
int ScreenDpi(BOOL horizontal)
{
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, horizontal ? LOGPIXELSX : LOGPIXELSY) : 96;
    if (screen)
        ReleaseDC(nullptr, screen);
    // A zero answer is replaced too, because Update divides by this value.
    return dpi > 0 ? dpi : 96;
}

// A file name of our own, in a folder only this user can enter: the picture bytes pass through
// it on their way to and from the picture object.
std::u16string NewPictureFile()
{
    // Runs once per process, and the outcome is kept even when it is empty: after a failure each
    // later call returns an empty name too.
    static const std::u16string folder = [] {
        WCHAR temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        const std::string base = qvwin::ToLinuxPath(temp);
        for (int i = 0; i < 100; ++i) {
            const std::filesystem::path p =
                std::filesystem::path(base) / ("qvwimg-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(i));
            std::error_code ec;
            // create_directory returns false for a folder that exists already, so one left by an
            // earlier process with the same id is passed over and the next number is tried.
            if (std::filesystem::create_directory(p, ec)) {
                std::filesystem::permissions(p, std::filesystem::perms::owner_all, ec);
                return qvwin::FromLinuxPath(p.string());
            }
        }
        return std::u16string();
    }();
    if (folder.empty())
        return {};
    WCHAR name[MAX_PATH] = {};
    // With 0 as the number, the call also creates an empty file to reserve the name. Callers write
    // to that name plus an extension, so they have two files to remove.
    if (!GetTempFileNameW(folder.c_str(), u"tmp_img", 0, name))
        return {};
    return name;
}

void RemoveFile(const std::u16string& name)
{
    // The error code overload keeps a missing file from throwing, so callers may remove names
    // whose file was never written.
    std::error_code ec;
    std::filesystem::remove(qvwin::ToLinuxPath(name.c_str()), ec);
}

// Reads exactly n bytes in steps, so that a count from a damaged file never allocates more than
// the file holds; short reads throw.
std::vector<BYTE> ReadBytes(CArchive& ar, DWORD n)
{
    std::vector<BYTE> out;
    constexpr DWORD kStep = 1u << 16;
    while (out.size() < n) {
        // A count of 150000 is read in steps of 65536, 65536 and 18928 bytes; a count of 0 returns
        // an empty vector without touching the archive.
        const DWORD step = std::min<DWORD>(kStep, DWORD(n - out.size()));
        const size_t at = out.size();
        out.resize(at + step);
        if (ar.Read(out.data() + at, step) != step)
            AfxThrowArchiveException(CArchiveException::endOfFile);
    }
    return out;
}

// The picture editor's class: an outside component, registered by its own installer.
constexpr CLSID kEditorClass = qvcom::ParseGuidLiteral("AD976822-23DA-11D3-8929-0000E85E2FFF");
// The editor's method that takes the picture object to edit.
constexpr DISPID kEditorTakePicture = 2;

// The editor item's companion: what the editor reports changes the picture.
class CPictureEditorLink : public CQVOleItem {
public:
    explicit CPictureEditorLink(GImage* picture) : m_pPicture(picture) {}
    void OnChange(int nCode, DWORD dwParam) override
    {
        CQVOleItem::OnChange(nCode, dwParam);
        if (nCode == OLE_CHANGED || nCode == OLE_SAVED || nCode == OLE_CLOSED)
            m_pPicture->OnEditorChanged();
    }

private:
    GImage* m_pPicture; // owns the item and so outlives this companion
};

// Ties the wait cursor to a scope, so that each early return in Edit ends it. A null view is
// allowed and does nothing. Copying is barred because a copy would end the same cursor twice.
class WaitCursor {
public:
    explicit WaitCursor(CWView* view) : m_pView(view)
    {
        if (m_pView)
            m_pView->BeginWaitCursor();
    }
    ~WaitCursor()
    {
        if (m_pView)
            m_pView->EndWaitCursor();
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    CWView* m_pView;
};

BOOL EditorRegistered()
{
    // Asking for the class factory shows whether the editor can be started without making an
    // instance of it; the factory is released at once.
    IClassFactory* factory = nullptr;
    if (FAILED(CoGetClassObject(kEditorClass, CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER, nullptr, IID_IClassFactory,
                                reinterpret_cast<void**>(&factory))) ||
        !factory)
        return FALSE;
    factory->Release();
    return TRUE;
}

} // namespace

GImage::GImage(int pos, CTextBody* body) : GField(body, pos)
{
    m_nKind = Image;
    // If the object can't be created, the field still exists with its place in the text, but has
    // nothing to draw.
    CreatePicture();
    if (m_pImage)
        m_pImage->put_BackColor(CWOptions::Get().m_colours[0]);
}

GImage::GImage(int pos, std::span<const BYTE> dib, CTextBody* body) : GField(body, pos)
{
    m_nKind = Image;
    // Must come before SetDib, which ignores the pixels when there is no object.
    CreatePicture();
    SetDib(dib);
}

GImage::GImage(const GImage& source, CTextBody* body)
    : GField(source), m_rcDraw(source.m_rcDraw), m_nWidth(source.m_nWidth), m_nHeight(source.m_nHeight)
{
    if (body)
        m_pBody = body;
    if (!source.m_pImage)
        return;
    // A copy in the clipboard document shares the picture object instead of copying its pixels. It
    // takes a reference of its own, which its destructor gives back.
    if (m_pBody && IsClipboardDocument(m_pBody->document)) {
        m_pImage = source.m_pImage;
        m_pImage->AddRef();
        return;
    }
    // Elsewhere the copy gets a separate object, filled from the source's DIB, so that editing one
    // picture leaves the other as it was.
    CreatePicture();
    const std::vector<BYTE> dib = source.GetDib();
    if (m_pImage && !dib.empty()) {
        BSTR packed = SysAllocStringByteLen(reinterpret_cast<const char*>(dib.data()), UINT(dib.size()));
        m_pImage->SetDib(packed);
        SysFreeString(packed);
    }
}

void GImage::TakePaletteColour()
{
    if (m_pImage)
        m_pImage->put_BackColor(CWOptions::Get().m_colours[0]);
}

GImage::~GImage()
{
    // The editor item goes first: its companion points back to this field, and the editor was
    // handed the picture object that is released next.
    if (m_pEditItem)
        m_pEditItem->Delete(TRUE);
    if (m_pImage)
        m_pImage->Release();
}

void GImage::CreatePicture()
{
    // Calling this again is harmless, so methods that need the object call it without checking
    // whether there is one.
    if (m_pImage)
        return;
    if (FAILED(CoCreateInstance(CLSID_QVImage, nullptr, CLSCTX_INPROC_SERVER, IID_IQVImage,
                                reinterpret_cast<void**>(&m_pImage))))
        m_pImage = nullptr;
    if (!m_pImage)
        return;
    m_pImage->SetLocaleID(LONG(GetUserDefaultLCID()));
    // The picture fills whatever box it is given, enlarged if need be, without keeping its ratio;
    // the ratio is settled earlier, when the size is fitted.
    m_pImage->put_KeepAspect(0);
    m_pImage->put_StretchToFit(1);
    m_pImage->put_EnlargeToFit(1);
}

void GImage::SetDib(std::span<const BYTE> dib)
{
    // Empty input leaves the pixels that are there; it does not clear the picture.
    if (!m_pImage || dib.empty())
        return;
    // The BSTR serves as a counted byte buffer: its length is held in bytes, so zeros inside the
    // DIB do not cut it short.
    BSTR packed = SysAllocStringByteLen(reinterpret_cast<const char*>(dib.data()), UINT(dib.size()));
    m_pImage->SetDib(packed);
    SysFreeString(packed);
    m_pImage->put_KeepAspect(0);
    m_pImage->put_StretchToFit(1);
    m_pImage->put_EnlargeToFit(1);
}

BOOL GImage::LoadPicture(const CString& file)
{
    CreatePicture();
    if (!m_pImage)
        return FALSE;
    BSTR name = SysAllocString(file.GetString());
    const HRESULT hr = m_pImage->Load(name);
    SysFreeString(name);
    // A failed load drops the object and with it any picture held before, so m_pImage is null
    // afterwards. LoadPictureBytes differs: it keeps the object.
    if (FAILED(hr)) {
        m_pImage->Release();
        m_pImage = nullptr;
        return FALSE;
    }
    m_pImage->put_KeepAspect(0);
    m_pImage->put_StretchToFit(1);
    m_pImage->put_EnlargeToFit(1);
    return TRUE;
}

BOOL GImage::SavePicture(const CString& file)
{
    if (!m_pImage)
        return FALSE;
    BSTR name = SysAllocString(file.GetString());
    const HRESULT hr = m_pImage->SaveAs(name);
    SysFreeString(name);
    return SUCCEEDED(hr);
}

HRESULT GImage::Edit(CWView* view)
{
    WaitCursor wait(view);
    // Read at the start, because starting the editor takes time and the key may be up again by the
    // verb at the end.
    const BOOL ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    // An editor that is already open is only brought up again; a second item is never made for the
    // same picture.
    if (m_pEditItem)
        return m_pEditItem->DoVerb(OLEIVERB_SHOW, view) ? S_OK : E_FAIL;
    auto* doc = m_pBody ? static_cast<CQVDoc*>(m_pBody->document) : nullptr;
    if (!doc)
        return E_UNEXPECTED;
    // Checked before an item is created, so that a missing editor gives the user a message and
    // leaves the document untouched.
    if (!EditorRegistered()) {
        AfxMessageBox(u"The picture editor is not installed, so the picture cannot be edited.",
                      MB_OK | MB_ICONEXCLAMATION);
        return REGDB_E_CLASSNOTREG;
    }
    CQVOleRectItem* item = doc->CreateItem(new CPictureEditorLink(this));
    if (!item)
        return E_OUTOFMEMORY;
    // No text refers to the editor: it counts as blank, so that a save while it is open writes
    // the picture's pixels but not the editor (which the reader may not have).
    item->AddDocumentRef();
    item->ReleaseDocumentRef();
    if (!item->CreateNewItem(kEditorClass)) {
        item->Delete(TRUE);
        return E_FAIL;
    }
    // The editor works on the picture object itself.
    HRESULT hr = E_NOINTERFACE;
    IDispatch* editor = nullptr;
    if (m_pImage && SUCCEEDED(item->m_lpObject->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&editor))) &&
        editor) {
        VARIANT arg;
        VariantInit(&arg);
        arg.vt = VT_DISPATCH;
        // The argument borrows the pointer without a reference of its own, which is why it is not
        // cleared after the call: VariantClear would release a reference never taken.
        arg.pdispVal = m_pImage;
        DISPPARAMS params{&arg, nullptr, 1, 0};
        hr = editor->Invoke(kEditorTakePicture, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
        editor->Release();
    }
    if (FAILED(hr)) {
        item->Delete(TRUE);
        return hr;
    }
    // Set only once the editor has accepted the picture. Until then OnEditorChanged ignores
    // notices from the item, and the failure paths above can delete it without leaving a pointer
    // behind.
    m_pEditItem = item;
    // m_rcDraw may have its top above or below its bottom in value, depending on the mapping's y
    // direction, so the sides are sorted first.
    item->Move(CRect(std::min(m_rcDraw.left, m_rcDraw.right), std::min(m_rcDraw.top, m_rcDraw.bottom),
                     std::max(m_rcDraw.left, m_rcDraw.right), std::max(m_rcDraw.top, m_rcDraw.bottom)));
    // With Ctrl held the editor opens in a window of its own; otherwise its primary verb decides.
    // If the verb fails the item stays, and the next Edit tries to show it.
    return item->DoVerb(ctrl ? OLEIVERB_OPEN : OLEIVERB_PRIMARY, view) ? S_OK : E_FAIL;
}

void GImage::OnEditorChanged()
{
    // Drawing the item further down may cause another change notice; the flag stops that from
    // starting a second rendering inside the first.
    if (!m_pEditItem || m_bTakingEdit)
        return;
    m_bTakingEdit = TRUE;
    LONG px = 0, py = 0;
    if (m_pImage) {
        m_pImage->get_Width(&px);
        m_pImage->get_Height(&py);
    }
    // A picture without pixels yet takes its size in the text at screen resolution.
    if (px <= 0 || py <= 0) {
        // A width of 508 at 96 dpi gives 508 * 96 / 254 = 192 pixels. A width not yet set counts
        // as 25, which gives 9.
        px = MulDiv(std::max<INT>(m_nWidth, 25), ScreenDpi(TRUE), 254);
        py = MulDiv(std::max<INT>(m_nHeight, 25), ScreenDpi(FALSE), 254);
    }
    // The white ground covers whatever the editor leaves unpainted. If its drawing fails, the
    // result is empty and the old pixels stay. m_nWidth and m_nHeight are not touched, so the
    // picture keeps its size in the text.
    const std::vector<BYTE> dib = RenderDib24(px, py, [this](HDC dc, const RECT& all) {
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        CRect bounds(all);
        return m_pEditItem->Draw(CDC::FromHandle(dc), &bounds);
    });
    if (!dib.empty()) {
        // The object may be missing, for instance after a failed LoadPicture.
        CreatePicture();
        SetDib(dib);
    }
    m_bTakingEdit = FALSE;
}

RECT GImage::GetViewRect(CWView* view) const { return GOle::ViewRectOf(m_pBody, m_nPos, m_rcDraw, view); }

void GImage::SetSize(int width, int height)
{
    m_nWidth = ClampSide(width);
    m_nHeight = ClampSide(height);
}

std::vector<BYTE> GImage::GetDib() const
{
    std::vector<BYTE> out;
    BSTR dib = nullptr;
    // No object, a failed call and a null result all give an empty vector, which callers take as
    // "no picture".
    if (!m_pImage || FAILED(m_pImage->GetDIB(&dib)) || !dib)
        return out;
    const BYTE* bytes = reinterpret_cast<const BYTE*>(dib);
    out.assign(bytes, bytes + SysStringByteLen(dib));
    SysFreeString(dib);
    return out;
}

void GImage::Update()
{
    // Acts only while both sides are 0, so a size from SetSize or from a record is kept. SetSize
    // below never leaves less than 25, so this runs through at most once per picture.
    if (m_nWidth != 0 || m_nHeight != 0 || !m_pImage)
        return;
    LONG px = 0, py = 0;
    m_pImage->get_Width(&px);
    m_pImage->get_Height(&py);
    if (px <= 0 || py <= 0)
        return;
    // 300 pixels at 96 dpi become 300 * 254 / 96 = 794 units. A tiny picture of 5 pixels comes to
    // 13, which SetSize raises to 25.
    int w = MulDiv(px, 254, ScreenDpi(TRUE));
    int h = MulDiv(py, 254, ScreenDpi(FALSE));
    // Fitted, ratio kept, into the line less its indent and into the frame, one unit inside.
    const SIZE fitted = GOle::FitIntoBody(m_pBody, m_nPos, w, h, 1, 1);
    w = fitted.cx;
    h = fitted.cy;
    SetSize(w, h);
}

SIZE GImage::Measure(SIZE& size, HDC, int& ascent, int)
{
    Update();
    // Only the returned size is fitted; m_nWidth and m_nHeight keep the wanted size, so the
    // picture can grow back when the line or frame gets wider.
    size = GOle::FitIntoBody(m_pBody, m_nPos, m_nWidth, m_nHeight, 0, 20);
    ascent = size.cy;
    return size;
}

void GImage::Draw(HDC dc, BOOL, int page, CWView*)
{
    POINT at{0, 0};
    GetCurrentPositionEx(dc, &at);
    SIZE size{};
    int ascent = 0;
    Measure(size, dc, ascent, page);
    const int top = at.y - YDirection(dc) * size.cy;
    // Kept for GetViewRect, for placing the editor and for the record Store writes.
    m_rcDraw = RECT{at.x, top, at.x + size.cx, at.y};
    DrawInto(dc, m_rcDraw);
    MoveToEx(dc, at.x + size.cx, at.y, nullptr);
}

void GImage::DrawInto(HDC dc, const RECT& box)
{
    const std::vector<BYTE> dib = GetDib();
    // 40 bytes is the size of a BITMAPINFOHEADER; with less, the fields read below would lie
    // outside the data.
    if (dib.size() < 40 || box.left == box.right || box.top == box.bottom)
        return;
    const auto* info = reinterpret_cast<const BITMAPINFO*>(dib.data());
    const BITMAPINFOHEADER& header = info->bmiHeader;
    // Where biClrUsed is 0, the depth tells the table's length: 8 bits mean 256 entries, so the
    // rows start at 40 + 256 * 4 = 1064. A plain 24-bit DIB has no table and starts at 40;
    // BI_BITFIELDS puts three colour masks there.
    const DWORD colours = header.biClrUsed ? header.biClrUsed
                          : header.biBitCount <= 8 ? (1u << header.biBitCount)
                                                   : (header.biCompression == BI_BITFIELDS ? 3u : 0u);
    const size_t offset = header.biSize + size_t(colours) * 4;
    if (header.biSize < 40 || offset >= dib.size())
        return;
    // In device pixels: the DIB keeps its rows upright whichever way the mapping runs.
    POINT corners[2]{{box.left, box.top}, {box.right, box.bottom}};
    // Has to precede SetMapMode, since the conversion uses the mapping that is still in force.
    LPtoDP(dc, corners, 2);
    const int saved = SaveDC(dc);
    // With MM_TEXT and both origins at zero, one logical unit is one device pixel, so the
    // converted corners can be used as they are. RestoreDC brings the caller's mapping back.
    SetMapMode(dc, MM_TEXT);
    SetWindowOrgEx(dc, 0, 0, nullptr);
    SetViewportOrgEx(dc, 0, 0, nullptr);
    SetStretchBltMode(dc, HALFTONE);
    // The corners can come out in either order after the conversion; a negative width or height
    // would mirror the picture.
    const int left = std::min(corners[0].x, corners[1].x), right = std::max(corners[0].x, corners[1].x);
    const int upper = std::min(corners[0].y, corners[1].y), lower = std::max(corners[0].y, corners[1].y);
    // A DIB stored from the top row down has a negative biHeight, while the source rectangle needs
    // the plain number of rows.
    StretchDIBits(dc, left, upper, right - left, lower - upper, 0, 0, header.biWidth, std::abs(header.biHeight),
                  dib.data() + offset, info, DIB_RGB_COLORS, SRCCOPY);
    RestoreDC(dc, saved);
}

void GImage::Store(CArchive& ar)
{
    GField::Store(ar);
    // Load reads these six values in the same order, then the byte count, the five-byte tag and
    // the data; a change here needs the same change there.
    ar << m_nWidth << m_nHeight << m_rcDraw.left << m_rcDraw.top << m_rcDraw.right << m_rcDraw.bottom;
    std::vector<BYTE> png;
    // Without a picture the record is still written, empty, so that the list's count holds.
    if (m_pImage) {
        const std::u16string name = NewPictureFile();
        if (!name.empty()) {
            const std::u16string withType = name + u".png";
            if (SavePicture(CString(std::u16string_view(withType)))) {
                CFile file;
                if (file.Open(withType.c_str(), CFile::modeRead | CFile::shareDenyNone)) {
                    png.resize(size_t(file.GetLength()));
                    // Cut to what was really read, so that the count written below matches the
                    // bytes that follow it.
                    png.resize(file.Read(png.data(), UINT(png.size())));
                    file.Close();
                }
            }
            // Both names go whether or not saving worked: the one with the extension and the empty
            // file that reserved the bare name.
            RemoveFile(withType);
            RemoveFile(name);
        }
    }
    ar << DWORD(png.size());
    // The tag is written even when the count is 0, because Load reads five bytes here before it
    // looks at the count.
    ar.Write(kPng.data(), UINT(kPng.size()));
    if (!png.empty())
        ar.Write(png.data(), UINT(png.size()));
}

void GImage::Load(CArchive& ar)
{
    GField::Load(ar);
    DWORD n = 0;
    ar >> m_nWidth >> m_nHeight >> m_rcDraw.left >> m_rcDraw.top >> m_rcDraw.right >> m_rcDraw.bottom >> n;
    std::array<BYTE, 5> type{};
    // In an older record without a tag these five bytes are already the start of the DIB. That
    // starts with its header size, such as 40, and so does not look like '.', which is 46.
    if (ar.Read(type.data(), UINT(type.size())) != type.size())
        AfxThrowArchiveException(CArchiveException::endOfFile);
    const bool png = type == kPng, bmp = type == kBmp;
    if (!png && !bmp) {
        // An older record: the DIB follows the count directly.
        ar.Flush();
        CFile* file = ar.GetFile();
        if (!file)
            AfxThrowArchiveException(CArchiveException::genericException);
        file->Seek(-LONGLONG(type.size()), CFile::current);
    }
    // The bytes are taken from the archive before anything is decided about them, so the next
    // record is reached even if no picture object can be made.
    const std::vector<BYTE> bytes = ReadBytes(ar, n);
    if (bytes.empty())
        return;
    // Data tagged as a bitmap and untagged older data are both packed DIBs and go straight to the
    // object, without a temporary file.
    if (!png) {
        CreatePicture();
        SetDib(bytes);
        return;
    }
    // An unreadable picture leaves the object empty.
    LoadPictureBytes(bytes, u".png");
}

BOOL GImage::LoadPictureBytes(std::span<const BYTE> bytes, std::u16string_view extension)
{
    const std::u16string name = NewPictureFile();
    if (name.empty() || bytes.empty())
        return FALSE;
    // The object loads by file name, so the bytes are written out under a name that carries their
    // type.
    const std::u16string withType = name + std::u16string(extension);
    BOOL loaded = FALSE;
    CFile file;
    if (file.Open(withType.c_str(), CFile::modeCreate | CFile::modeWrite)) {
        file.Write(bytes.data(), UINT(bytes.size()));
        file.Close();
        CreatePicture();
        if (m_pImage) {
            BSTR path = SysAllocString(withType.c_str());
            loaded = SUCCEEDED(m_pImage->Load(path));
            SysFreeString(path);
            // Set again after the load, whether or not it succeeded, so the box is filled as
            // CreatePicture arranged.
            m_pImage->put_KeepAspect(0);
            m_pImage->put_StretchToFit(1);
            m_pImage->put_EnlargeToFit(1);
        }
    }
    RemoveFile(withType);
    RemoveFile(name);
    return loaded;
}

GField* GImage::Duplicate() const { return new GImage(*this, m_pBody); }

// Draws into a bitmap in memory and returns it as a packed 24-bit DIB, ready for SetDib. Both
// sides must be at least 1, which the callers see to. An empty result means that no bitmap could
// be made or that the callback returned FALSE.
std::vector<BYTE> RenderDib24(int px, int py, const std::function<BOOL(HDC, const RECT&)>& draw)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = px;
    // A positive height means the rows are stored from the bottom up.
    info.bmiHeader.biHeight = py;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC memory = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = memory ? CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
    std::vector<BYTE> dib;
    if (bitmap) {
        const HGDIOBJ old = SelectObject(memory, bitmap);
        const RECT all{0, 0, px, py};
        const BOOL drawn = draw(memory, all);
        // GetDIBits requires that the bitmap is not selected into a device context, so it is taken
        // out before the rows are read.
        SelectObject(memory, old);
        if (drawn) {
            // Rows are padded to a multiple of four bytes: 5 pixels need 15 bytes and take 16, so
            // a 5 by 2 picture makes 40 + 2 * 16 = 72 bytes.
            const size_t stride = (size_t(px) * 3 + 3) & ~size_t(3);
            dib.resize(sizeof(BITMAPINFOHEADER) + stride * size_t(py));
            std::memcpy(dib.data(), &info.bmiHeader, sizeof(BITMAPINFOHEADER));
            GetDIBits(memory, bitmap, 0, UINT(py), dib.data() + sizeof(BITMAPINFOHEADER), &info, DIB_RGB_COLORS);
        }
        DeleteObject(bitmap);
    }
    if (memory)
        DeleteDC(memory);
    return dib;
}
