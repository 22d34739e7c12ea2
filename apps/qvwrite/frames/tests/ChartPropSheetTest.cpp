// The chart properties sheet's pages: every page an object names (or a range of them), titled
// by the object's category names where it has them, and the error of an object without pages.
#include "apps/qvwrite/frames/ChartPropSheet.h"

#include "platform/com/ObjBase.h"
#include "platform/com/OcIdl.h"
#include "platform/mfc/AfxResource.h"
#include "platform/mfc/Exceptions.h"
#include "platform/win/Module.h"
#include "servers/qvchart/public/QVChart.h"
#include "support/qvshare/ole/OlePropSheet.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

// Names three pages; with names, the second page has the category string 17340.
class PagedObject : public ISpecifyPropertyPages, public IQVAttrSupport {
public:
    // The two flags choose which interfaces QueryInterface admits to, so one class can play an
    // object with or without names and with or without pages.
    explicit PagedObject(bool withNames, bool withPages = true) : m_names(withNames), m_pages(withPages) {}
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown || (m_pages && riid == qvcom::uuid_of<ISpecifyPropertyPages>()))
            *ppv = static_cast<ISpecifyPropertyPages*>(this);
        else if (m_names && riid == qvcom::uuid_of<IQVAttrSupport>())
            *ppv = static_cast<IQVAttrSupport*>(this);
        else {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    // Only counts and never deletes, because the tests keep the object on the stack. The count
    // starts at 1 for that owner.
    STDMETHODIMP_(ULONG) Release() override { return --m_refs; }
    STDMETHODIMP GetPages(CAUUID* pPages) override
    {
        pPages->cElems = 3;
        // Allocated with CoTaskMemAlloc because by COM rules the caller frees the array.
        pPages->pElems = static_cast<GUID*>(CoTaskMemAlloc(3 * sizeof(GUID)));
        for (int i = 0; i < 3; ++i)
            pPages->pElems[i] = Page(i);
        return S_OK;
    }
    STDMETHODIMP GetAttributtes(IUnknown**) override { return E_NOTIMPL; }
    // Succeeds for each page; an id of 0 stands for a page without a category name.
    STDMETHODIMP GetCategoryName(REFCLSID page, UINT* pId) override
    {
        *pId = page == Page(1) ? 17340 : 0;
        return S_OK;
    }
    STDMETHODIMP Update() override { return S_OK; }
    STDMETHODIMP TranslateColor(DWORD, LONG, DWORD, DWORD*) override { return E_NOTIMPL; }

    // The page ids differ only in their first field, so a page's number can be recognised from its
    // id.
    static GUID Page(int i) { return GUID{0x5A1E0000u + unsigned(i), 0x1, 0x2, {1, 2, 3, 4, 5, 6, 7, 8}}; }
    IUnknown* Unknown() { return static_cast<ISpecifyPropertyPages*>(this); }
    std::atomic<ULONG> m_refs{1};

private:
    bool m_names, m_pages;
};

} // namespace

TEST(ChartPropSheet, PagesOfAnObjectTitledByItsCategoryNames)
{
    // The DLL is optional here: without it the page counts are still checked, but no titles are
    // expected.
    HMODULE language = ::LoadLibraryW(u"QVEnu.dll");
    HINSTANCE old = AfxGetResourceHandle();
    if (language)
        AfxSetResourceHandle(language);
    struct Case {
        bool names;
        int first, last, count;
    };
    // A range of -1, -1 takes all three pages. 1, 1 takes just the second, and 2, 9 is cut at the
    // last page and gives one.
    const Case cases[] = {{true, -1, -1, 3}, {false, -1, -1, 3}, {true, 1, 1, 1}, {true, 2, 9, 1}};
    for (const Case& c : cases) {
        // Declared before the pages and the sheet, so it is destroyed after them and outlives
        // their use of it.
        PagedObject object(c.names);
        ChartSheetPages pages;
        COlePropSheet sheet(u"Chart");
        AddObjectPages(object.Unknown(), sheet, pages, c.first, c.last);
        EXPECT_EQ(sheet.GetPageCount(), c.count);
        ASSERT_EQ(int(pages.pages.size()), c.count);
        // True when the named page, number 1, lies in the range: for 1, 1 it does, for 2, 9 it
        // does not.
        const bool titled = language && c.names && (c.first <= 1 && (c.last < 0 || c.last >= 1));
        // The named page's place among the pages added: 1 when the range starts at the beginning,
        // 0 when it starts with that page.
        const int second = c.first <= 0 ? 1 : 0;
        if (titled) {
            EXPECT_EQ(CString(pages.pages[size_t(second)]->GetPSP().pszTitle), CString(u"Chart Properties"));
        }
        EXPECT_EQ(pages.titles.size(), titled ? 1u : 0u);
    }
    // An object that names no pages: the caller gets the OLE error.
    PagedObject bare(true, false);
    ChartSheetPages pages;
    COlePropSheet sheet(u"Chart");
    bool thrown = false;
    try {
        AddObjectPages(bare.Unknown(), sheet, pages);
    } catch (COleException* e) {
        thrown = true;
        EXPECT_EQ(e->m_sc, E_NOINTERFACE);
        // MFC exceptions are caught by pointer and must be released with Delete.
        e->Delete();
    }
    EXPECT_TRUE(thrown);
    // The failure must leave no pages behind.
    EXPECT_TRUE(pages.pages.empty());
    AfxSetResourceHandle(old);
    if (language)
        ::FreeLibrary(language);
}
