// The chart property pages the program serves: created by class id once the module has
// started, gone after it stops, and showing the object they are given.
#include "apps/qvcalc/automation/AutoModule.h"
#include "apps/qvcalc/automation/ChartPages.h"
#include "apps/qvcalc/drawing/ChartDataSource.h"
#include "apps/qvcalc/model/tests/ModelTesting.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "platform/com/Guid.h"
#include "platform/com/ObjBase.h"
#include "platform/com/OcIdl.h"
#include "platform/com/OleAuto.h"
#include "platform/mfcui/Wnd.h"
#include "platform/user/WinUser.h"
#include "platform/win/Utf.h"
#include "servers/qvchart/public/QVChartAutomation.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

constexpr CLSID kDataRangePage = qvcom::ParseGuidLiteral("F2D22FF6-0259-4FA5-A41C-181902CF07D0");

IPropertyPage* Create(REFCLSID clsid, HRESULT* result = nullptr)
{
    IPropertyPage* page = nullptr;
    const HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IPropertyPage, reinterpret_cast<void**>(&page));
    if (result)
        *result = hr;
    return SUCCEEDED(hr) ? page : nullptr;
}

std::u16string ItemText(HWND dialog, int id)
{
    char16_t text[512] = {};
    if (HWND item = GetDlgItem(dialog, id))
        GetWindowTextW(item, text, 512);
    return text;
}

// Stops the module on every way out of a test, so that no page class stays registered.
struct Started {
    Started() { calcauto::CSModule::Get().Start(); }
    ~Started() { calcauto::CSModule::Get().Stop(); }
};

} // namespace

TEST(ChartPages, TheModuleServesEachPageClassWhileStarted)
{
    calcauto::CSModule& module = calcauto::CSModule::Get();
    auto started = std::make_unique<Started>();
    for (const CLSID& clsid : calcauto::ChartPageClasses()) {
        IPropertyPage* page = Create(clsid);
        ASSERT_NE(page, nullptr) << qvwin::ToUtf8(qvcom::GuidToString(clsid));
        PROPPAGEINFO info{};
        info.cb = sizeof info;
        EXPECT_EQ(page->GetPageInfo(&info), S_OK);
        ASSERT_NE(info.pszTitle, nullptr);
        EXPECT_NE(std::u16string(info.pszTitle), u"") << "a chart's own pages go by their own titles";
        CoTaskMemFree(info.pszTitle);
        EXPECT_EQ(page->Show(SW_SHOW), E_UNEXPECTED) << "not active yet";
        page->Release();

        IClassFactory* factory = nullptr;
        ASSERT_EQ(CoGetClassObject(clsid, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
        IUnknown* made = nullptr;
        EXPECT_EQ(factory->CreateInstance(reinterpret_cast<IUnknown*>(factory), IID_IUnknown, reinterpret_cast<void**>(&made)),
                  CLASS_E_NOAGGREGATION);
        EXPECT_EQ(made, nullptr);
        factory->Release();
    }
    EXPECT_EQ(calcauto::NewChartPage(CLSID_QVPage93AC49FE), nullptr) << "a page the program does not serve";
    started.reset();
    EXPECT_FALSE(module.IsStarted());
    HRESULT hr = S_OK;
    EXPECT_EQ(Create(kDataRangePage, &hr), nullptr);
    EXPECT_TRUE(FAILED(hr));
}

TEST(ChartPages, TheDataSourcePageShowsItsSourceAndGoesWithItsWindow)
{
    Started started;
    auto* book = new CSWorkbook;
    ASSERT_TRUE(book->OnNewDocument());
    IQVDataSource* source = calcdraw::CreateSheetDataSource(book);
    ASSERT_NE(source, nullptr);
    ASSERT_TRUE(calcdraw::SetSourceRange(source, 0, 0, 0, 2, 4));
    BSTR range = nullptr;
    ASSERT_EQ(source->get_DataRange(&range), S_OK);
    const std::u16string expected = range ? std::u16string(range, SysStringLen(range)) : std::u16string();
    SysFreeString(range);
    ASSERT_FALSE(expected.empty());

    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), u"host", WS_OVERLAPPEDWINDOW, CRect(0, 0, 500, 400), nullptr, 0));
    IPropertyPage* page = Create(kDataRangePage);
    ASSERT_NE(page, nullptr);
    IUnknown* objects[] = {source};
    EXPECT_EQ(page->SetObjects(1, objects), S_OK);
    const RECT r{10, 10, 400, 300};
    EXPECT_EQ(page->Activate(nullptr, &r, TRUE), E_INVALIDARG);
    ASSERT_EQ(page->Activate(host.GetSafeHwnd(), &r, TRUE), S_OK);
    EXPECT_EQ(page->Activate(host.GetSafeHwnd(), &r, TRUE), E_UNEXPECTED) << "one window at a time";
    EXPECT_EQ(page->Show(SW_SHOW), S_OK);
    HWND dialog = GetWindow(host.GetSafeHwnd(), GW_CHILD);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(ItemText(dialog, 55112), expected);
    PROPPAGEINFO info{};
    info.cb = sizeof info;
    ASSERT_EQ(page->GetPageInfo(&info), S_OK);
    EXPECT_EQ(info.size.cx, 390);
    EXPECT_EQ(info.size.cy, 290);
    CoTaskMemFree(info.pszTitle);
    EXPECT_EQ(page->IsPageDirty(), S_FALSE) << "the page writes each change at once";
    EXPECT_EQ(page->Deactivate(), S_OK);
    EXPECT_EQ(GetWindow(host.GetSafeHwnd(), GW_CHILD), nullptr);
    EXPECT_EQ(page->Deactivate(), E_UNEXPECTED);
    EXPECT_EQ(page->SetObjects(0, nullptr), S_OK);
    page->Release();
    host.DestroyWindow();
    source->Release();
    book->OnCloseDocument();
}
