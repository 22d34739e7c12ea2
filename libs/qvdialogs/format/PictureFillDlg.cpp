/*
 * Fills a shape with a picture file or a pooled texture: the image goes into the pool, and the set
 * gets its id with fill type 3 for a picture or 2 for a texture. Both pages pick files through
 * detail::ChoosePicture, which first loads the file into the page's image object, so a file that
 * object cannot read never reaches the pool. A pool object is created for each operation and
 * released at its end, so the code relies on ids staying valid from one pool object to the next.
 * COM must be running before either page creates its objects.
 */
#include "libs/qvdialogs/format/PictureFillDlg.h"

#include "libs/qvctrls/setup/LangMan.h"
#include "libs/qvdialogs/setup/LangText.h"
#include "platform/com/ObjBase.h"
#include "platform/com/OleAuto.h"
#include "platform/com/OleCtl.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/FileDialog.h"
#include "platform/user/WinUser.h"
#include "support/graphics/public/GraphicsInterfaces.h"

#include <algorithm>

#include <cstdlib>
#include <cstring>

namespace QVComDlg {

namespace {

constexpr LONG kFillType = 384, kFillBlip = 390, kFillBlipName = 391;
constexpr LONG kPictureCategories = 0x300, kTextureCategories = 0x200;
constexpr LONG kFirstTexture = 48;
constexpr int IDC_IMAGE_PLACE = 55059, IDC_IMAGE = 10002, IDC_PATH = 55061, IDC_SELECT = 55060,
              IDC_TEXTURE_PLACE = 55062, IDC_TEXTURES = 1002, IDC_BROWSE = 55076;

// The caller owns the one reference returned and must release it; null when COM cannot create the
// object.
IImageSource* CreatePool()
{
    IImageSource* pool = nullptr;
    if (FAILED(CoCreateInstance(CLSID_QVImageSource, nullptr, CLSCTX_INPROC_SERVER, IID_IImageSource,
                                reinterpret_cast<void**>(&pool))))
        return nullptr;
    return pool;
}

IQVImage* CreateImage()
{
    IQVImage* image = nullptr;
    if (FAILED(CoCreateInstance(CLSID_QVImage, nullptr, CLSCTX_INPROC_SERVER, IID_IQVImage,
                                reinterpret_cast<void**>(&image))))
        return nullptr;
    return image;
}

// The language id of the loaded language library's row in the manager's list; the fallback
// row's otherwise.
DWORD LanguageOfLoadedLibrary()
{
    const CLangMan& manager = GetLangMan();
    for (const CLangMan::Language& language : manager.languages)
        if (language.fileName == manager.loadedName)
            return language.langId;
    return manager.current.langId;
}

} // namespace

namespace detail {

std::u16string ChoosePicture(IQVImage* image)
{
    if (!image)
        return {};
    // The locale is set before GetSaveString, so that the filter text can follow the language
    // library in use.
    image->SetLocaleID(LONG(LanguageOfLoadedLibrary()));
    BSTR filter = nullptr;
    image->GetSaveString(&filter);
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter ? filter : u"", nullptr);
    SysFreeString(filter);
    if (dialog.DoModal() != IDOK)
        return {};
    // The file system tells capitals apart: the path keeps its letter case.
    const CString path = dialog.GetPathName();
    BSTR name = SysAllocString(path.GetString());
    const HRESULT loaded = image->Load(name);
    SysFreeString(name);
    // A file that fails to load looks to the callers like a cancelled dialog: both give an empty
    // path, and they stop there.
    if (FAILED(loaded))
        return {};
    return std::u16string(path.GetString());
}

} // namespace detail

// ---- the image window ----

CImageWnd::CImageWnd() = default;

CImageWnd::~CImageWnd()
{
    if (m_image)
        m_image->Release();
}

BOOL CImageWnd::Create(const RECT& rect, CWnd* parent, UINT id)
{
    // The image object is made once and kept if Create runs again. When it cannot be made the
    // window still opens and paints plain white, and callers have to expect null from Image().
    if (!m_image)
        m_image = CreateImage();
    return CreateEx(0, AfxRegisterWndClass(0), u"", WS_CHILD | WS_VISIBLE | WS_BORDER, rect.left, rect.top,
                    rect.right - rect.left, rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr,
                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)));
}

void CImageWnd::Paint()
{
    // BeginPaint also validates the update region; without it Windows would keep sending WM_PAINT.
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    ::FillRect(dc, &client, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    BSTR dib = nullptr;
    // GetDIB delivers a packed DIB (header, colour table, pixels) in a BSTR; its byte length must
    // cover a header before one is read.
    if (m_image && SUCCEEDED(m_image->GetDIB(&dib)) && dib && SysStringByteLen(dib) >= sizeof(BITMAPINFOHEADER)) {
        BITMAPINFOHEADER header;
        std::memcpy(&header, dib, sizeof header);
        // A negative height marks a top-down DIB; the size calculations need the absolute value.
        const int w = header.biWidth, h = header.biHeight < 0 ? -header.biHeight : header.biHeight;
        if (w > 0 && h > 0) {
            // Scaled to fit, keeping the picture's proportions.
            const double scale = std::min(double(client.right) / w, double(client.bottom) / h);
            // A 400 x 200 picture in a 100 x 100 window gets the scale min(0.25, 0.5) = 0.25, so
            // it is drawn 100 x 50, centred with 25 free above and below.
            const int cw = int(w * scale), ch = int(h * scale);
            const BYTE* bytes = reinterpret_cast<const BYTE*>(dib);
            // A zero biClrUsed means the full table for up to 8 bits per pixel: 256 entries at 8
            // bits, 1024 bytes. Deeper formats then have none.
            const DWORD colours = header.biClrUsed ? header.biClrUsed : (header.biBitCount <= 8 ? 1u << header.biBitCount : 0);
            // The pixels follow the table. With BI_BITFIELDS a plain BITMAPINFOHEADER is followed
            // by three colour masks, 12 bytes; longer headers contain the masks themselves.
            const BYTE* bits = bytes + header.biSize + colours * sizeof(RGBQUAD) +
                               (header.biCompression == BI_BITFIELDS && header.biSize == sizeof(BITMAPINFOHEADER) ? 12 : 0);
            // Rows are padded to whole DWORDs: 10 pixels of 24 bits are 240 bits, (240 + 31) / 32
            // = 8 DWORDs, 32 bytes.
            const size_t stride = ((size_t(w) * header.biBitCount + 31) / 32) * 4;
            // When the rows would reach beyond the end of the string, nothing is drawn and the
            // window stays white.
            if (bits + stride * size_t(h) <= bytes + SysStringByteLen(dib))
                ::StretchDIBits(dc, (client.right - cw) / 2, (client.bottom - ch) / 2, cw, ch, 0, 0, w, h, bits,
                                reinterpret_cast<const BITMAPINFO*>(bytes), DIB_RGB_COLORS, SRCCOPY);
        }
    }
    // Reached with or without a DIB; SysFreeString accepts null.
    SysFreeString(dib);
    ::EndPaint(m_hWnd, &ps);
}

LRESULT CImageWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT) {
        Paint();
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// ---- the picture page ----

CPictureDlg::CPictureDlg(CWnd* parent) : CFillPage(IDD, nullptr, parent, {55268, 55261, 55262, 55263}, true) {}

CPictureDlg::~CPictureDlg() = default;

BOOL CPictureDlg::OnInitDialog()
{
    const BOOL base = CDialog::OnInitDialog();
    CRect place;
    if (CWnd* placeholder = GetDlgItem(IDC_IMAGE_PLACE)) {
        placeholder->GetWindowRect(&place);
        ScreenToClient(&place);
        placeholder->ShowWindow(SW_HIDE);
    }
    m_imageWnd.Create(place, this, IDC_IMAGE);
    InitTransparencyRows();
    // The image window must exist by now, since ReinitDialog takes its image object from there.
    return base && ReinitDialog() ? TRUE : FALSE;
}

int CPictureDlg::ReinitDialog()
{
    IQVImage* image = m_imageWnd.Image();
    if (!m_pSet || !image)
        return 1;
    LONG_PTR v = -1;
    Read(kFillType, v);
    // Only under type 3 is the blip value a picture's id; patterns and textures keep theirs in the
    // same attribute.
    if (v == 3) {
        LONG_PTR id = -1;
        Read(kFillBlip, id);
        if (id != -1)
            if (IImageSource* pool = CreatePool()) {
                IQVImage* stored = nullptr;
                if (SUCCEEDED(pool->GetImage(LONG(id), IID_IQVImage, reinterpret_cast<void**>(&stored))) && stored) {
                    BSTR dib = nullptr;
                    // The pixels go into the window's own image object instead of replacing it, so
                    // pointers obtained from Image() stay valid and the pool's object can be
                    // released at once.
                    if (SUCCEEDED(stored->GetDIB(&dib)) && dib)
                        image->SetDib(dib);
                    SysFreeString(dib);
                    stored->Release();
                }
                pool->Release();
                m_imageWnd.Invalidate();
            }
        LONG_PTR name = -1;
        // The attribute's value is a pointer to the path text, so it can be present and still be
        // null.
        if (Present(kFillBlipName, name) && name)
            SetDlgItemText(IDC_PATH, reinterpret_cast<LPCWSTR>(name));
    }
    LoadTransparencyRows();
    return 1;
}

void CPictureDlg::OnBrowseForPicture()
{
    IQVImage* image = m_imageWnd.Image();
    const std::u16string path = detail::ChoosePicture(image);
    if (path.empty())
        return;
    IImageSource* pool = CreatePool();
    if (!pool)
        return;
    // Serves twice, first for the fill type and then for the blip id. The picture the set has
    // named so far loses its lock, the counterpart of the lock the new one gets below.
    LONG_PTR v = -1;
    if (Read(kFillType, v) && v == 3 && Read(kFillBlip, v))
        pool->LockImage(LONG(v), FALSE);
    BSTR name = SysAllocString(path.c_str());
    LONG id = -1;
    const HRESULT added = pool->AddFileImage(name, kPictureCategories, &id);
    SysFreeString(name);
    // When the pool refuses the file, the set and the path shown stay as they were and no change
    // is reported.
    if (SUCCEEDED(added)) {
        pool->LockImage(id, TRUE);
        SetDlgItemText(IDC_PATH, path.c_str());
        // ChoosePicture has already loaded the file into this window's image object; only the
        // repaint is missing.
        m_imageWnd.Invalidate();
        Write(kFillType, 3);
        Write(kFillBlip, id);
        // Without a set nobody would take over the copy, so none is made.
        if (m_pSet) {
            // The copy belongs to the set from here on.
            auto* copy = static_cast<char16_t*>(std::malloc((path.size() + 1) * sizeof(char16_t)));
            if (copy) {
                // The extra character is the terminating zero, which ReinitDialog needs when it
                // shows the text.
                std::memcpy(copy, path.c_str(), (path.size() + 1) * sizeof(char16_t));
                Write(kFillBlipName, reinterpret_cast<LONG_PTR>(copy));
            }
        }
        Changed();
    }
    pool->Release();
}

BOOL CPictureDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    if (TransparencyCommand(id, code))
        return TRUE;
    if (code == BN_CLICKED && id == IDC_SELECT) {
        OnBrowseForPicture();
        return TRUE;
    }
    return CFillPage::OnCommand(wParam, lParam);
}

BOOL CPictureDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (TransparencyNotify(reinterpret_cast<const NMHDR*>(lParam), pResult))
        return TRUE;
    return CFillPage::OnNotify(wParam, lParam, pResult);
}

LRESULT CPictureDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Scroll messages that no transparency row takes go on to the base class.
    if (message == WM_HSCROLL && TransparencyScroll(reinterpret_cast<HWND>(lParam), LOWORD(wParam), HIWORD(wParam)))
        return 0;
    return CFillPage::WindowProc(message, wParam, lParam);
}

// ---- the texture page ----

CTextureDlg::CTextureDlg(CWnd* parent) : CFormatPage(IDD, nullptr, parent) {}

CTextureDlg::~CTextureDlg()
{
    // The object has to go before CoUninitialize, which may unload the library its code lives in.
    if (m_image)
        m_image->Release();
    if (m_comStarted)
        CoUninitialize();
}

BOOL CTextureDlg::OnInitDialog()
{
    const BOOL base = CDialog::OnInitDialog();
    CRect place;
    if (CWnd* placeholder = GetDlgItem(IDC_TEXTURE_PLACE)) {
        placeholder->GetWindowRect(&place);
        ScreenToClient(&place);
        placeholder->ShowWindow(SW_HIDE);
    }
    m_grid.Create(u"adasd", WS_CHILD | WS_VISIBLE | WS_VSCROLL, place, this, IDC_TEXTURES);
    // The column count follows the width: 130 gives 130 / 40 = 3. At least one is kept for a
    // placeholder narrower than a cell. ReinitDialog replaces the 64 with the number of textures
    // found.
    m_layout = {40, 40, std::max(1, place.Width() / 40), 64};
    // Needed before CreateImage and the pool in ReinitDialog. S_FALSE, for COM already started on
    // this thread, also counts as success and also has to be balanced by CoUninitialize; a failure
    // must not be.
    m_comStarted = SUCCEEDED(CoInitialize(nullptr));
    m_image = CreateImage();
    // Browsing loads the chosen file into this object, so without it the button could do nothing.
    if (!m_image)
        ::EnableWindow(::GetDlgItem(m_hWnd, IDC_BROWSE), FALSE);
    ReinitDialog();
    return base;
}

int CTextureDlg::ReinitDialog()
{
    // Cleared before the pool is tried: after a failure OnTextureChanged finds no id for a cell
    // and writes nothing.
    m_ids.clear();
    IImageSource* pool = CreatePool();
    if (!pool) {
        const CString text = qvdialogs::LoadLangText(16643);
        ::MessageBoxW(m_hWnd, text.GetString(), u"", MB_OK | MB_ICONERROR);
        return 0;
    }
    std::vector<IPicture*> pictures;
    IEnumSourceImages* textures = nullptr;
    if (SUCCEEDED(pool->Enum(kTextureCategories, &textures)) && textures) {
        LONG id = 0;
        ULONG fetched = 0;
        while (textures->Next(1, &id, &fetched) == S_OK && fetched == 1) {
            IPicture* picture = nullptr;
            // An image that gives no IPicture is left out of both lists, so that entry n of m_ids
            // stays the id of picture n.
            if (SUCCEEDED(pool->GetImage(id, IID_IPicture, reinterpret_cast<void**>(&picture))) && picture) {
                pictures.push_back(picture);
                m_ids.push_back(id);
            }
        }
        textures->Release();
    }
    m_layout.count = INT(pictures.size());
    // The grid gets the layout with the new count before the pictures. With no grid window to take
    // them, the references from GetImage are released here.
    if (m_grid.m_hWnd) {
        m_grid.Init(m_layout);
        m_grid.SetImages(pictures);
    } else {
        for (IPicture* p : pictures)
            p->Release();
    }
    if (m_pSet) {
        // Ids below the first texture are no texture: no cell is selected.
        LONG_PTR blip = -1;
        Read(kFillBlip, blip);
        // Id 48 is cell 0 and id 50 is cell 2; -1 and the pattern indices 0 to 47 give -1.
        m_grid.Select(blip > kFirstTexture - 1 ? int(blip - kFirstTexture) : -1);
    }
    pool->Release();
    return 1;
}

int CTextureDlg::OnTextureChanged(int cell)
{
    // The negative test comes first because the cast would turn -1 into a huge index.
    if (cell < 0 || size_t(cell) >= m_ids.size())
        return 0;
    Write(kFillType, 2);
    Write(kFillBlip, m_ids[size_t(cell)]);
    Changed();
    return 1;
}

void CTextureDlg::OnBrowseForTexture()
{
    const std::u16string path = detail::ChoosePicture(m_image);
    if (path.empty())
        return;
    if (IImageSource* pool = CreatePool()) {
        BSTR name = SysAllocString(path.c_str());
        LONG id = -1;
        pool->AddFileImage(name, kTextureCategories, &id);
        SysFreeString(name);
        pool->Release();
        // The new texture is neither selected nor written to the set: the pool is listed again,
        // and the user picks its cell like the others.
        ReinitDialog();
        if (m_grid.m_hWnd)
            m_grid.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    }
}

BOOL CTextureDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDC_BROWSE) {
        OnBrowseForTexture();
        return TRUE;
    }
    return CFormatPage::OnCommand(wParam, lParam);
}

LRESULT CTextureDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == PGN_SELCHANGE)
        return OnTextureChanged(int(wParam));
    return CFormatPage::WindowProc(message, wParam, lParam);
}

} // namespace QVComDlg
