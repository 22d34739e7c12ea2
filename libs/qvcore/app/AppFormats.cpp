// CQVApp: the framework's message box, the document-format lists and their remembered filters,
// the program launchers; the library's self-registration.
#include "libs/qvcore/app/QVApp.h"
#include "platform/win/WString.h"

#include "platform/com/TypeLib.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/WinUser.h"
#include "platform/win/Module.h"
#include "support/qvshare/shell/RunApplication.h"

int CQVApp::QVDoMessageBox(LPCTSTR lpszText, UINT nType, UINT nIDHelp, UINT nIDCaption)
{
    // Modeless windows and the top-level owner are disabled while the box shows.
    HWND topLevel = nullptr;
    HWND top = CWnd::GetSafeOwner_(nullptr, &topLevel);
    // The help context of the box, kept in the owner's cell when it has one.
    DWORD* cell = nullptr;
    if (top)
        cell = reinterpret_cast<DWORD*>(::SendMessageW(top, 0x0376 /* WM_HELPPROMPTADDR */, 0, 0));
    static DWORD promptContext = 0; // the application's prompt context
    DWORD* context = cell ? cell : &promptContext;
    DWORD saved = *context;
    if (nIDHelp != 0)
        *context = 0x30000 + nIDHelp;
    if ((nType & MB_ICONMASK) == 0) {
        switch (nType & MB_TYPEMASK) {
        case MB_OK:
        case MB_OKCANCEL:
        case MB_YESNOCANCEL:
        case MB_YESNO:
            nType |= MB_ICONEXCLAMATION;
            break;
        default:
            break;
        }
    }
    CString caption;
    caption.LoadString(nIDCaption);
    int result = ::MessageBoxW(top, lpszText, caption, nType);
    *context = saved;
    if (topLevel)
        ::EnableWindow(topLevel, TRUE);
    return result;
}

BOOL CQVApp::FillDocFmtArr(CQVDocFmtArr& arr, const CString& filter, const CUIntArray* pDrop)
{
    std::vector<CString> parts;
    int start = 0;
    for (int i = 0; i <= filter.GetLength(); ++i)
        if (i == filter.GetLength() || filter[i] == u'|') {
            parts.push_back(filter.Mid(start, i - start));
            start = i + 1;
        }
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        const CString& name = parts[i];
        CString pattern = parts[i + 1];
        if (name.IsEmpty() || pattern.IsEmpty())
            break;
        int semi = pattern.Find(u';');
        if (semi >= 0)
            pattern = pattern.Left(semi);
        pattern.TrimLeft();
        if (!pattern.IsEmpty() && pattern[0] == u'*')
            pattern = pattern.Mid(1);
        arr.Add(CQVDocFmtItm(pattern, name, lstrcmpiW(pattern, u".txt") == 0 ? 1 : 0));
    }
    if (pDrop)
        for (INT_PTR i = 0; i < pDrop->GetSize(); ++i)
            if (CQVDocFmtItm* p = arr.GetPtrAt(int(pDrop->GetAt(i)))) {
                p->m_strExt.Empty();
                p->m_strName.Empty();
            }
    for (int i = arr.GetSize() - 1; i >= 0; --i) {
        CQVDocFmtItm* p = arr.GetPtrAt(i);
        if (!p || p->m_strExt.IsEmpty() || p->m_strName.IsEmpty())
            arr.RemoveAt(i);
    }
    return arr.GetSize() > 0;
}

BOOL CQVApp::FillDocFmtArrOpen(CQVDocFmtArr& arr)
{
    arr.Add(CQVDocFmtItm(u".*:>", u"CQVApp::FillDocFmtArrLoad"));
    return 0;
}

BOOL CQVApp::FillDocFmtArrSave(CQVDocFmtArr& arr, int)
{
    arr.Add(CQVDocFmtItm(u".*:>", u"CQVApp::FillDocFmtArrLoad"));
    return 0;
}

int CQVApp::GetDefaultOpenFilterIdx()
{
    m_nOpenFilterIdx = int(GetProfileInt(u"Filters", u"idxOpen", 0));
    return m_nOpenFilterIdx;
}

int CQVApp::GetDefaultSaveFilterIdx()
{
    m_nSaveFilterIdx = int(GetProfileInt(u"Filters", u"idxSave", 0));
    return m_nSaveFilterIdx;
}

void CQVApp::SetDefaultOpenFilterIdx(int index)
{
    m_nOpenFilterIdx = index;
    WriteProfileInt(u"Filters", u"idxOpen", index);
}

void CQVApp::SetDefaultSaveFilterIdx(int index)
{
    m_nSaveFilterIdx = index;
    WriteProfileInt(u"Filters", u"idxSave", index);
}

BOOL CQVApp::RunWrite() { return m_pRunApp->RunWrite(); }
BOOL CQVApp::RunData() { return m_pRunApp->RunData(); }
BOOL CQVApp::RunSpread() { return m_pRunApp->RunSpread(); }
BOOL CQVApp::RunDraw() { return m_pRunApp->RunDraw(); }
BOOL CQVApp::RunPaint() { return m_pRunApp->RunPaint(); }
BOOL CQVApp::RunPresentation() { return m_pRunApp->RunPresentation(); }
BOOL CQVApp::RunPhotoAlbum() { return m_pRunApp->RunPhotoAlbum(); }
BOOL CQVApp::RunMail() { return m_pRunApp->RunMail(); }
BOOL CQVApp::RunLauncher() { return m_pRunApp->RunLauncher(); }

// Registers the framework's type library from the library's own file (no help folder); the
// failure is reported, not hidden.
STDAPI DllRegisterServer()
{
    HMODULE self = GetModuleHandleW(u"qvcore.dll");
    char16_t path[MAX_PATH * 2] = {};
    if (!self || !GetModuleFileNameW(self, path, MAX_PATH * 2))
        return E_FAIL;
    ITypeLib* lib = nullptr;
    HRESULT hr = LoadTypeLib(path, &lib);
    if (FAILED(hr))
        return hr;
    hr = RegisterTypeLib(lib, path, nullptr);
    lib->Release();
    return hr;
}
