// A container's item hands its object's automation to macros: the item runs and its object
// answers IDispatch.
#include "MacroTestSupport.h"

#include "libs/qvmcommon/util/AutomationHelpers.h"
#include "platform/com/ObjBase.h"
#include "platform/mfcui/OleClientItem.h"
#include "platform/mfcui/OleDoc.h"
#include "platform/mfcui/OleServer.h"

#include <gtest/gtest.h>

namespace {

constexpr CLSID kNoteClsid = {0x5B2E7D10, 0x3C4A, 0x4E21, {0x9D, 0x31, 0x7A, 0x6B, 0x5C, 0x4D, 0x3E, 0x2F}};

class CNoteItem : public COleServerItem {
public:
    explicit CNoteItem(COleServerDoc* doc) : COleServerItem(doc, TRUE) {}
    BOOL OnDraw(CDC*, CSize& size) override
    {
        // COleServerItem leaves OnDraw pure virtual, so the item needs this body to be created at
        // all; it draws nothing and reports a fixed size.
        size = CSize(100, 100);
        return TRUE;
    }
};

// A server document with one automation property.
class CNoteDoc : public COleServerDoc {
public:
    // Without this call the document would offer no IDispatch for the container's item to hand on.
    CNoteDoc() { EnableAutomation(); }
    // Each call allocates a new string that passes to the caller; the VariantClear in the test
    // frees it.
    BSTR GetText() { return SysAllocString(u"note"); }
    void SetText(LPCTSTR) {}

protected:
    COleServerItem* OnGetEmbeddedItem() override { return new CNoteItem(this); }
    DECLARE_DISPATCH_MAP()
};
BEGIN_DISPATCH_MAP(CNoteDoc, COleServerDoc)
    DISP_PROPERTY_EX(CNoteDoc, "Text", GetText, SetText, VT_BSTR)
END_DISPATCH_MAP()

// Makes the documents that the container's items embed.
class NoteFactory final : public IClassFactory {
public:
    std::vector<CNoteDoc*> docs;
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        *ppv = (riid == IID_IUnknown || riid == IID_IClassFactory) ? this : nullptr;
        return *ppv ? S_OK : E_NOINTERFACE;
    }
    // The factory lives on the test's stack, so the counts are fixed and a release cannot delete
    // it. Its registration must be revoked before it goes out of scope.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP CreateInstance(IUnknown*, REFIID riid, void** ppv) override
    {
        auto* doc = new CNoteDoc;
        // The raw pointers are kept so that the test can close the documents after the container
        // has gone.
        docs.push_back(doc);
        return HRESULT(doc->ExternalQueryInterface(&riid, ppv));
    }
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }
};

class CContainerDoc : public COleDocument {};

} // namespace

TEST(ClientItem, ItsObjectsAutomationReachesTheMacros)
{
    macrotest::EnsureEnvironment();
    const HRESULT ole = OleInitialize(nullptr); // S_FALSE: the environment did it already
    ASSERT_TRUE(SUCCEEDED(ole));
    NoteFactory factory;
    DWORD cookie = 0;
    ASSERT_EQ(CoRegisterClassObject(kNoteClsid, &factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie), S_OK);
    EXPECT_EQ(GetIDispatchFromClientItem(nullptr), nullptr);
    {
        // The inner scope destroys the container, and with it the client side, before the class is
        // revoked and the documents are closed.
        CContainerDoc container;
        auto* empty = new COleClientItem(&container);
        EXPECT_EQ(GetIDispatchFromClientItem(empty), nullptr); // no object yet
        auto* item = new COleClientItem(&container);
        ASSERT_TRUE(item->CreateNewItem(kNoteClsid));
        // The pointer comes with a reference for the caller, given back by the Release below.
        IDispatch* disp = GetIDispatchFromClientItem(item);
        ASSERT_NE(disp, nullptr);
        DISPID id = 0;
        // GetIDsOfNames takes an array of non-const names, hence the cast; one name is asked for.
        LPOLESTR name = const_cast<LPOLESTR>(u"Text");
        EXPECT_EQ(disp->GetIDsOfNames(IID_NULL, &name, 1, 0, &id), S_OK);
        DISPPARAMS none{nullptr, nullptr, 0, 0};
        VARIANT result;
        VariantInit(&result);
        EXPECT_EQ(disp->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr), S_OK);
        ASSERT_EQ(result.vt, VT_BSTR);
        EXPECT_EQ(std::u16string(result.bstrVal), u"note");
        VariantClear(&result);
        disp->Release();
        // Release ends the connection with the embedded object, then Delete destroys the item
        // itself. The empty item has no connection and needs Delete alone.
        item->Release();
        item->Delete();
        empty->Delete();
    }
    CoRevokeClassObject(cookie);
    for (CNoteDoc* doc : factory.docs)
        doc->OnCloseDocument();
    // An OleInitialize that returned S_FALSE still counts, so it needs its own OleUninitialize.
    OleUninitialize();
}
