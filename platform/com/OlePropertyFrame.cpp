/*
 * Runs a set of property pages over some objects without showing a dialog. Each page is created,
 * paired with a site of its own and given the objects; only when all of them are ready is a hidden
 * frame window made and the pages activated in it. A scripted answer, or OK by default, stands for
 * the button pressed. Changed pages are then applied, and every page is detached before the window
 * goes.
 */
#include "platform/com/OlePropertyFrame.h"

#include "platform/com/ComImpl.h"
#include "platform/com/ObjBase.h"
#include "platform/user/TestInput.h"
#include "platform/user/WinUser.h"

#include <vector>

#undef TranslateAccelerator // the method of the interfaces, not the window function

namespace {

constexpr int kApplyNow = 0x3021;

class PageSite : public qvcom::ComImpl<IPropertyPageSite> {
public:
    explicit PageSite(LCID lcid) : m_lcid(lcid) {}
    // The mark is only ever set, never cleared, and other flags are ignored. The frame reads it
    // beside IsPageDirty, so either one is enough to have the page applied.
    STDMETHODIMP OnStatusChange(DWORD dwFlags) override
    {
        if (dwFlags & PROPPAGESTATUS_DIRTY)
            m_dirty = true;
        return S_OK;
    }
    STDMETHODIMP GetLocaleID(LCID* pLocaleID) override
    {
        if (!pLocaleID)
            return E_POINTER;
        *pLocaleID = m_lcid;
        return S_OK;
    }
    STDMETHODIMP GetPageContainer(IUnknown** ppUnk) override
    {
        if (ppUnk)
            *ppUnk = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP TranslateAccelerator(LPMSG) override { return S_FALSE; }
    bool m_dirty = false;

private:
    LCID m_lcid;
};

// Holds one reference to each object, both given up in ReleasePages.
struct Page {
    IPropertyPage* page = nullptr;
    PageSite* site = nullptr;
};

// Also used when setting up fails, with pages that were never activated, so the results of these
// calls are ignored. The site is released last, after the page has been told to let go of it.
void ReleasePages(std::vector<Page>& pages)
{
    for (auto& p : pages) {
        p.page->Deactivate();
        p.page->SetObjects(0, nullptr);
        p.page->SetPageSite(nullptr);
        p.page->Release();
        p.site->Release();
    }
    pages.clear();
}

} // namespace

HRESULT OleCreatePropertyFrame(HWND hwndOwner, UINT, UINT, LPCOLESTR lpszCaption, ULONG cObjects, IUnknown** ppUnk,
                               ULONG cPages, const CLSID* pPageClsID, LCID lcid, DWORD, LPVOID)
{
    if (cObjects == 0 || !ppUnk || cPages == 0 || !pPageClsID)
        return E_INVALIDARG;
    std::vector<Page> pages;
    for (ULONG i = 0; i < cPages; ++i) {
        IPropertyPage* page = nullptr;
        HRESULT hr = CoCreateInstance(pPageClsID[i], nullptr, CLSCTX_INPROC_SERVER, IID_IPropertyPage,
                                      reinterpret_cast<void**>(&page));
        if (SUCCEEDED(hr)) {
            auto* site = new PageSite(lcid);
            hr = page->SetPageSite(site);
            if (SUCCEEDED(hr))
                hr = page->SetObjects(cObjects, ppUnk);
            // Stored even when SetPageSite or SetObjects failed, so that ReleasePages cleans up
            // this page as well.
            pages.push_back({page, site});
        }
        if (FAILED(hr)) {
            ReleasePages(pages);
            return hr;
        }
    }
    std::u16string caption = lpszCaption ? lpszCaption : u"";
    HWND frame = ::CreateWindowExW(0, u"Static", caption.c_str(), WS_POPUP, 0, 0, 400, 300, hwndOwner, nullptr,
                                   nullptr, nullptr);
    RECT area{0, 0, 400, 260};
    for (auto& p : pages)
        p.page->Activate(frame, &area, TRUE);
    HeadlessAnswer answer;
    bool scripted = HeadlessScriptTake(caption, u"", &answer);
    int button = scripted ? answer.button : 1 /* IDOK */;
    HeadlessEcho(u"Property frame \"" + caption + u"\" -> " + (button == 1 ? u"OK" : button == kApplyNow ? u"Apply" : u"Cancel") +
                (scripted ? u" (scripted)" : u" (default)"));
    HRESULT result = S_OK;
    if (button == 1 || button == kApplyNow) {
        for (auto& p : pages) {
            // A clean page answers S_FALSE, which is also a success code, so the test is for S_OK
            // itself.
            if (p.page->IsPageDirty() == S_OK || p.site->m_dirty) {
                HRESULT hr = p.page->Apply();
                // The first error is kept for the caller, while the remaining pages are still
                // applied.
                if (FAILED(hr) && SUCCEEDED(result))
                    result = hr;
            }
        }
    }
    // Must come before DestroyWindow, since the pages were activated with the frame as their
    // parent.
    ReleasePages(pages);
    if (frame)
        ::DestroyWindow(frame);
    return result;
}
