#include "libs/qvcore/app/QVApp.h"
#include "libs/qvcore/frame/QVChildWnd.h"
#include "libs/qvcore/macros/AutoObjects.h"

#include "platform/com/OleAuto.h"
#include "platform/mfcui/WinApp.h"
#include "platform/win/WinError.h"

#include <gtest/gtest.h>

namespace {

IEnumVARIANT* ThreeNumbers()
{
    auto* elements = new VARIANT[3];
    for (int i = 0; i < 3; ++i) {
        VariantInit(&elements[i]);
        elements[i].vt = VT_I4;
        elements[i].lVal = 10 + i;
    }
    auto* e = new CEnumVariant;
    e->SetContents(elements, 3, 0);
    return e->GetEnumInterface();
}

TEST(FrameworkEnumVariant, NextSkipResetAndCloneFollowTheTable)
{
    IEnumVARIANT* e = ThreeNumbers();
    VARIANT out[2];
    ULONG fetched = 99;
    EXPECT_EQ(e->Next(2, out, &fetched), S_OK);
    EXPECT_EQ(fetched, 2u);
    EXPECT_EQ(out[0].lVal, 10);
    EXPECT_EQ(out[1].lVal, 11);
    EXPECT_EQ(e->Next(2, out, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 1u);
    EXPECT_EQ(out[0].lVal, 12);
    out[0].vt = VT_I4;
    EXPECT_EQ(e->Next(1, out, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 0u);
    EXPECT_EQ(out[0].vt, VT_EMPTY);
    EXPECT_EQ(e->Next(0, out, &fetched), S_OK);
    EXPECT_EQ(e->Reset(), S_OK);

    EXPECT_EQ(e->Skip(1), S_OK);
    EXPECT_EQ(e->Skip(5), S_FALSE); // 1 + 5 > 3: to the end
    EXPECT_EQ(e->Next(1, out, nullptr), S_FALSE);
    e->Reset();
    e->Skip(1);
    EXPECT_EQ(e->Skip(2), S_OK);

    e->Reset();
    e->Skip(2);
    IEnumVARIANT* clone = nullptr;
    ASSERT_EQ(e->Clone(&clone), S_OK);
    e->Release(); // the clone keeps its source and the elements alive
    EXPECT_EQ(clone->Next(2, out, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 1u);
    EXPECT_EQ(out[0].lVal, 12);
    clone->Reset();
    EXPECT_EQ(clone->Next(1, out, nullptr), S_OK);
    EXPECT_EQ(out[0].lVal, 10);
    clone->Release();
}

class CCounted : public CObject {
public:
    explicit CCounted(int& deleted) : m_deleted(deleted) {}
    ~CCounted() override { ++m_deleted; }

private:
    int& m_deleted;
};

TEST(AutoDeleteManager, ObjectsOnceInterfacesAsGivenAllFreedAtTheEnd)
{
    int deleted = 0;
    auto* manager = new CQVAutoDeleteManager;
    auto* a = new CCounted(deleted);
    auto* b = new CCounted(deleted);
    auto* c = new CCounted(deleted);
    manager->AddObject(a);
    manager->AddObject(a);
    manager->AddObject(b);
    manager->AddObject(c);
    EXPECT_EQ(manager->FindObject(a), 0);
    EXPECT_EQ(manager->FindObject(c), 2);
    manager->ForseDelete(b);
    EXPECT_EQ(deleted, 1);
    manager->OnAutoDelete(c); // about to delete itself
    EXPECT_EQ(manager->FindObject(c), -1);
    delete c;

    IEnumVARIANT* e = ThreeNumbers();
    e->AddRef(); // two references handed over
    manager->AddInterface(e);
    manager->AddInterface(e);
    IUnknown* unknown = nullptr;
    ASSERT_EQ(e->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
    EXPECT_EQ(manager->FindInterface(unknown), 0); // the same object through another interface
    unknown->Release();
    EXPECT_EQ(manager->FindInterface(nullptr), -1);
    e->AddRef(); // watched from here
    delete manager;
    EXPECT_EQ(deleted, 3);
    EXPECT_EQ(e->Release(), 0u); // both of the manager's references were released
}

TEST(AutoWindow, TestStringJoinsTheTextAndTheCaption)
{
    CQVAutoWindow alone;
    EXPECT_EQ(alone.GetTestString(), nullptr);
    BSTR method = alone.WindowTestMethod();
    EXPECT_EQ(std::u16string(method), u"CQVAutoWindow::WindowTestMethod()");
    SysFreeString(method);

    CWinApp app(u"AutoWindowTest");
    // A document window as far as the object reads it: its caption.
    HWND h = ::CreateWindowExW(0, AfxRegisterWndClass(0), u"Doc1", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                               nullptr, nullptr);
    ASSERT_NE(h, nullptr);
    CQVChildWnd child;
    child.Attach(h);
    auto* window = new CQVAutoWindow(&child);
    EXPECT_EQ(window->m_strText, u"WindowTestString");
    window->SetTestString(u"A");
    BSTR text = window->GetTestString();
    EXPECT_EQ(std::u16string(text), u"A : Doc1");
    SysFreeString(text);
    // Through automation, by name, and the final release deletes it.
    IDispatch* dispatch = window->GetIDispatch(FALSE);
    LPOLESTR name = const_cast<LPOLESTR>(u"TestString");
    DISPID id = 0;
    ASSERT_EQ(dispatch->GetIDsOfNames(IID_NULL, &name, 1, 0, &id), S_OK);
    EXPECT_EQ(id, 1);
    VARIANT result;
    VariantInit(&result);
    DISPPARAMS none{};
    ASSERT_EQ(dispatch->Invoke(1, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr), S_OK);
    EXPECT_EQ(std::u16string(result.bstrVal), u"A : Doc1");
    VariantClear(&result);
    dispatch->Release();
    child.Detach();
    ::DestroyWindow(h);
}

} // namespace
