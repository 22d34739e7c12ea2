// The running object table, bind contexts, file monikers, display names, the OLE font and
// drop-target registration.
#include "platform/com/ComImpl.h"
#include "platform/com/ObjBase.h"
#include "platform/com/OleAuto.h"
#include "platform/com/OleFont.h"
#include "platform/com/OleIdl.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/UserTypes.h"
#include "platform/win/Path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// Implements IDispatch just far enough to be registered and bound: each of its own methods answers
// E_NOTIMPL, so the tests can use nothing of it but its identity and its reference count.
class Thing final : public qvcom::ComImpl<IDispatch> {
public:
    STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }
    // Reads the count through a balanced pair: AddRef raises it by one and Release returns the
    // value after taking that one off. With one creator and one table reference it goes 2, 3, 2
    // and yields 2.
    ULONG refs()
    {
        AddRef();
        return Release();
    }
};

// Hands the caller a reference to release. EXPECT is used because gtest's ASSERT needs a function
// returning void, so after a failure the caller still goes on with whatever pointer came out.
IMoniker* FileMk(const char16_t* path)
{
    IMoniker* mk = nullptr;
    EXPECT_EQ(CreateFileMoniker(path, &mk), S_OK);
    return mk;
}

} // namespace

TEST(RunningObjectTable, RegistersFindsAndRevokesByName)
{
    IRunningObjectTable* rot = nullptr;
    ASSERT_EQ(GetRunningObjectTable(0, &rot), S_OK);
    auto* thing = new Thing;
    IMoniker* name = FileMk(u"C:\\Docs\\Report.qzw");
    DWORD cookie = 0;
    ASSERT_EQ(rot->Register(0, thing, name, &cookie), S_OK);
    EXPECT_EQ(thing->refs(), 2u); // the table holds the object

    IMoniker* other = FileMk(u"c:\\docs\\REPORT.QZW"); // names compare without case
    EXPECT_EQ(rot->IsRunning(other), S_OK);
    IUnknown* found = nullptr;
    // A successful GetObject gives out a reference of its own, which is why found is released
    // before the counts are looked at again.
    ASSERT_EQ(rot->GetObject(other, &found), S_OK);
    EXPECT_EQ(found, static_cast<IUnknown*>(thing));
    found->Release();
    DWORD second = 0;
    // The duplicate is reported by a success code, and the entry is made all the same with its own
    // cookie. It has to be revoked here, or the enumeration below would count two equal names.
    EXPECT_EQ(rot->Register(0, thing, other, &second), MK_S_MONIKERALREADYREGISTERED);
    EXPECT_EQ(rot->Revoke(second), S_OK);

    IEnumMoniker* e = nullptr;
    rot->EnumRunning(&e);
    IMoniker* listed = nullptr;
    ULONG n = 0;
    int count = 0;
    while (e->Next(1, &listed, &n) == S_OK) {
        // IsEqual answers S_FALSE for a different name, which is also a success code, so the
        // result is compared with S_OK itself to add 1 or 0.
        count += listed->IsEqual(name) == S_OK;
        listed->Release();
    }
    e->Release();
    EXPECT_EQ(count, 1);

    EXPECT_EQ(rot->Revoke(cookie), S_OK);
    EXPECT_EQ(rot->Revoke(cookie), E_INVALIDARG);
    EXPECT_EQ(rot->IsRunning(other), S_FALSE);
    EXPECT_EQ(rot->GetObject(other, &found), MK_E_UNAVAILABLE);
    // Back to the creator's reference: Revoke dropped the table's, and the failed second Revoke
    // and GetObject changed nothing.
    EXPECT_EQ(thing->refs(), 1u);
    other->Release();
    name->Release();
    thing->Release();
    rot->Release();
}

TEST(FileMoniker, BindsToTheRunningObjectThroughParsedDisplayNames)
{
    const auto dir = std::filesystem::temp_directory_path() / "qvcom-mk";
    std::filesystem::create_directories(dir);
    // The file has to exist before the name is parsed, since at that point nothing is running
    // under it either.
    std::ofstream(dir / "doc.qzw") << "x";
    const std::u16string path = qvwin::FromLinuxPath((dir / "doc.qzw").string());

    IBindCtx* bc = nullptr;
    ASSERT_EQ(CreateBindCtx(0, &bc), S_OK);
    ULONG eaten = 0;
    IMoniker* mk = nullptr;
    ASSERT_EQ(MkParseDisplayName(bc, path.c_str(), &eaten, &mk), S_OK);
    EXPECT_EQ(eaten, path.size());
    LPOLESTR display = nullptr;
    mk->GetDisplayName(bc, nullptr, &display);
    EXPECT_EQ(std::u16string(display), path);
    CoTaskMemFree(display);

    // Not running and of no registered class: nothing to bind to.
    IDispatch* d = nullptr;
    EXPECT_EQ(mk->BindToObject(bc, nullptr, IID_IDispatch, reinterpret_cast<void**>(&d)), MK_E_UNAVAILABLE);

    IRunningObjectTable* rot = nullptr;
    bc->GetRunningObjectTable(&rot);
    auto* thing = new Thing;
    DWORD cookie = 0;
    // The object is registered under the very moniker that just failed to bind, so the same
    // BindToObject call now succeeds through the table and returns the object with a reference
    // added.
    rot->Register(0, thing, mk, &cookie);
    ASSERT_EQ(mk->BindToObject(bc, nullptr, IID_IDispatch, reinterpret_cast<void**>(&d)), S_OK);
    EXPECT_EQ(d, static_cast<IDispatch*>(thing));
    d->Release();
    rot->Revoke(cookie);
    rot->Release();
    thing->Release();
    mk->Release();

    // A name that is neither running nor a file does not parse.
    EXPECT_EQ(MkParseDisplayName(bc, u"Z:\\nowhere\\none.qzw", &eaten, &mk), MK_E_SYNTAX);
    // eaten still held the full path length and mk the moniker released above, so 0 and null show
    // that a failed parse resets both outputs.
    EXPECT_EQ(eaten, 0u);
    EXPECT_EQ(mk, nullptr);

    // Bound objects and parameters live as long as the context.
    auto* bound = new Thing;
    bc->RegisterObjectBound(bound);
    bc->RegisterObjectParam(const_cast<LPOLESTR>(u"key"), bound);
    // One reference from new, one for the bound object and one for the parameter: 1 + 1 + 1 = 3.
    EXPECT_EQ(bound->refs(), 3u);
    IUnknown* param = nullptr;
    EXPECT_EQ(bc->GetObjectParam(const_cast<LPOLESTR>(u"key"), &param), S_OK);
    // This reference must go before the context does, otherwise the count after bc->Release()
    // would be 2 instead of 1.
    param->Release();
    bc->Release();
    EXPECT_EQ(bound->refs(), 1u);
    bound->Release();
    std::filesystem::remove_all(dir);
}

TEST(OleFont, KeepsItsPropertiesAndMakesAGdiFont)
{
    FONTDESC fd{sizeof(FONTDESC), const_cast<LPOLESTR>(u"Liberation Sans"), {}, FW_BOLD, 0, TRUE, FALSE, FALSE};
    // A CY counts ten-thousandths, so 120000 / 10000 = 12.
    fd.cySize.int64 = 120000; // 12 pt
    IFont* font = nullptr;
    ASSERT_EQ(OleCreateFontIndirect(&fd, IID_IFont, reinterpret_cast<void**>(&font)), S_OK);
    HFONT h = nullptr;
    ASSERT_EQ(font->get_hFont(&h), S_OK);
    LOGFONTW lf{};
    GetObjectW(h, sizeof lf, &lf);
    // 12 * 96 / 72 = 16. The negative sign tells GDI that this is the character height and not the
    // cell height.
    EXPECT_EQ(lf.lfHeight, -16); // 12 pt at 96 pixels an inch
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_EQ(lf.lfItalic, 1);

    IDispatch* disp = nullptr;
    ASSERT_EQ(font->QueryInterface(IID_IFontDisp, reinterpret_cast<void**>(&disp)), S_OK);
    VARIANT v;
    VariantInit(&v);
    DISPPARAMS none{};
    ASSERT_EQ(disp->Invoke(DISPID_FONT_NAME, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &v, nullptr, nullptr), S_OK);
    EXPECT_EQ(std::u16string(v.bstrVal), u"Liberation Sans");
    // Frees the string that the property get allocated, so that the same VARIANT can carry the
    // BOOL of the put that follows.
    VariantClear(&v);
    v.vt = VT_BOOL;
    v.boolVal = VARIANT_FALSE;
    // In a property put the new value travels as a named argument with this id, hence one argument
    // and one named argument in dp.
    DISPID put = DISPID_PROPERTYPUT;
    DISPPARAMS dp{&v, &put, 1, 1};
    ASSERT_EQ(disp->Invoke(DISPID_FONT_BOLD, IID_NULL, 0, DISPATCH_PROPERTYPUT, &dp, nullptr, nullptr, nullptr), S_OK);
    SHORT weight = 0;
    font->get_Weight(&weight);
    // Bold was cleared through IDispatch and the weight is read through IFont: both interfaces
    // work on one font, and bold is not kept apart from the weight, which falls from 700 to 400.
    EXPECT_EQ(weight, FW_NORMAL);

    IFont* copy = nullptr;
    font->Clone(&copy);
    EXPECT_EQ(copy->IsEqual(font), S_OK);
    // The clone has properties of its own, so this change makes the two differ instead of changing
    // both.
    copy->put_Italic(FALSE);
    EXPECT_EQ(copy->IsEqual(font), S_FALSE);
    copy->Release();
    disp->Release();
    font->Release();
    EXPECT_EQ(OleCreateFontIndirect(nullptr, IID_IFont, reinterpret_cast<void**>(&font)), E_INVALIDARG);
}

namespace {

// Accepts whatever is dragged over it as a copy and counts the drops, without looking at the data
// object it is passed.
class Target final : public qvcom::ComImpl<IDropTarget> {
public:
    int drops = 0;
    STDMETHODIMP DragEnter(IDataObject*, DWORD, POINTL, DWORD* e) override
    {
        *e = DROPEFFECT_COPY;
        return S_OK;
    }
    STDMETHODIMP DragOver(DWORD, POINTL, DWORD*) override { return S_OK; }
    STDMETHODIMP DragLeave() override { return S_OK; }
    STDMETHODIMP Drop(IDataObject*, DWORD, POINTL, DWORD* e) override
    {
        ++drops;
        *e = DROPEFFECT_COPY;
        return S_OK;
    }
};

class Source final : public qvcom::ComImpl<IDropSource> {
public:
    STDMETHODIMP QueryContinueDrag(BOOL escape, DWORD keys) override
    {
        // Escape is tested first and wins over the button state. Otherwise the drag goes on while
        // the left button is down, and its release means drop; with keys of 0 the answer is
        // DRAGDROP_S_DROP.
        return escape ? DRAGDROP_S_CANCEL : (keys & MK_LBUTTON) ? S_OK : DRAGDROP_S_DROP;
    }
    STDMETHODIMP GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }
};

} // namespace

TEST(DragDrop, RegisteredTargetsReceiveTheTestDrop)
{
    HWND wnd = reinterpret_cast<HWND>(0x1234);
    auto* t = new Target;
    ASSERT_EQ(RegisterDragDrop(wnd, t), S_OK);
    EXPECT_EQ(RegisterDragDrop(wnd, t), DRAGDROP_E_ALREADYREGISTERED);
    // Takes the place of the pointer: wnd is an invented handle that serves as the key between the
    // registration and this call.
    qvcom::SetDragDropTargetForTesting(wnd, {5, 5}, 0);
    DWORD effect = 0;
    IDataObject* data = reinterpret_cast<IDataObject*>(t); // never used by the target
    auto* source = new Source;
    EXPECT_EQ(DoDragDrop(data, source, DROPEFFECT_COPY | DROPEFFECT_MOVE, &effect), DRAGDROP_S_DROP);
    // The source allowed copy and move; the single effect that comes back is the one the target
    // wrote in Drop.
    EXPECT_EQ(effect, DWORD(DROPEFFECT_COPY));
    EXPECT_EQ(t->drops, 1);
    qvcom::SetDragDropTargetForTesting(nullptr, {}, 0);
    // With no target under the pointer the drag ends as cancelled, even though wnd is still
    // registered.
    EXPECT_EQ(DoDragDrop(data, source, DROPEFFECT_COPY, &effect), DRAGDROP_S_CANCEL);
    EXPECT_EQ(RevokeDragDrop(wnd), S_OK);
    EXPECT_EQ(RevokeDragDrop(wnd), DRAGDROP_E_NOTREGISTERED);
    source->Release();
    t->Release();
}
