/*
 * Checks the drawing server's registration entry points, its class factories and the attribute set
 * object, going through COM as a client would. The registration tests read HKEY_CLASSES_ROOT back
 * and take the keys to be in place when they start, so the test that unregisters must register
 * again before it ends. The attribute set tests create their objects by class id and judge them by
 * result codes, returned values and reference counts. Ids are plain numbers here, and the id
 * decides whether a value is kept as a number, a counted pointer or a copied text.
 */
#include "servers/qvdraw/tests/ServerFixture.h"

#include "platform/com/OleAuto.h"
#include "platform/win/Registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qvdraw_test;

namespace {

// A reference count that poses as a COM object. It starts at 1 for the test's own hold, and
// Release does not delete, so an instance can live on the stack while refs is read directly to see
// who holds it.
class Counted final : public IUnknown {
public:
    ULONG refs = 1;
    STDMETHOD(QueryInterface)(REFIID, void** pp) override
    {
        *pp = nullptr;
        // Refusing every interface makes this object useful as a foreign parent set too: code that
        // asks it for a known interface is turned down.
        return E_NOINTERFACE;
    }
    STDMETHOD_(ULONG, AddRef)() override { return ++refs; }
    STDMETHOD_(ULONG, Release)() override { return --refs; }
};

// Reads the key's default value, or the named value when name is given. A missing key and a
// missing value come back as two different marker texts, so a failed comparison shows which of the
// two happened. A value too long for the buffer also reads as "<no value>".
std::u16string ReadDefault(const std::u16string& key, const char16_t* name = nullptr)
{
    HKEY h = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS)
        return u"<missing>";
    // Zeroed first because registry text need not come back with a terminator, and the string
    // below is built up to the first zero.
    char16_t buf[1024] = {};
    // The size is in bytes, not characters: 1024 units of two bytes make 2048.
    DWORD size = sizeof buf;
    DWORD type = 0;
    LSTATUS rc = RegQueryValueExW(h, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
    RegCloseKey(h);
    return rc == ERROR_SUCCESS ? std::u16string(buf) : u"<no value>";
}

// Any failure to open counts as absent, so a key that exists but cannot be read gives false as
// well.
bool KeyExists(const std::u16string& key)
{
    HKEY h = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS)
        return false;
    RegCloseKey(h);
    return true;
}

} // namespace

using Registration = ServerTest;

TEST_F(Registration, WritesTheScriptsKeys)
{
    EXPECT_EQ(ReadDefault(u"Drawings.Curve.5"), u"Curve Class");
    EXPECT_EQ(ReadDefault(u"Drawings.Curve.5\\CLSID"), u"{BB613E5D-6FB4-4209-B59A-FF558504A454}");
    // The versioned and the version-independent ProgID of this class share no stem, so each is
    // looked up by its full name and both must lead to the same class id.
    EXPECT_EQ(ReadDefault(u"Vazavaro.ZuviDudir.5"), u"AutoShape Class");
    EXPECT_EQ(ReadDefault(u"Drawings.AutoShape\\CLSID"), u"{3E3402BF-B779-4036-8A3F-8155EE6ABB67}");
    const std::u16string autoShape = u"CLSID\\{3E3402BF-B779-4036-8A3F-8155EE6ABB67}";
    EXPECT_EQ(ReadDefault(autoShape), u"AutoShape Class");
    EXPECT_EQ(ReadDefault(autoShape + u"\\ProgID"), u"Vazavaro.ZuviDudir.5");
    EXPECT_EQ(ReadDefault(autoShape + u"\\VersionIndependentProgID"), u"Drawings.AutoShape");
    EXPECT_EQ(ReadDefault(autoShape + u"\\InprocServer32", u"ThreadingModel"), u"both");
    // The module's full path depends on the build tree, so only its name is looked for.
    EXPECT_NE(ReadDefault(autoShape + u"\\InprocServer32").find(u"qvdraw"), std::u16string::npos);

    const std::u16string root = u"CLSID\\{4864926C-8EAB-4E0D-9B2C-579F18EFDA28}";
    EXPECT_EQ(ReadDefault(root + u"\\InprocServer32", u"ThreadingModel"), u"Apartment");
    EXPECT_EQ(ReadDefault(u"Drawings.RootDrawing\\CurVer"), u"Drawings.RootDrawing.5");
    EXPECT_EQ(ReadDefault(root + u"\\MiscStatus"), u"0");
    EXPECT_EQ(ReadDefault(root + u"\\MiscStatus\\1"), u"131473");
    EXPECT_EQ(ReadDefault(root + u"\\Version"), u"5.0");
    EXPECT_TRUE(KeyExists(root + u"\\Insertable"));
    const std::u16string bitmap = ReadDefault(root + u"\\ToolboxBitmap32");
    // The value ends in a comma and the resource number, after a path that varies. Taking the last
    // five characters works for the marker texts too, since both are longer than that.
    EXPECT_EQ(bitmap.substr(bitmap.size() - 5), u", 122");

    const std::u16string lib = u"CLSID\\{765DD1F9-21D9-44A3-9676-BC0DC3278648}";
    EXPECT_EQ(ReadDefault(lib), u"");
    EXPECT_EQ(ReadDefault(lib + u"\\InprocServer32", u"ThreadingModel"), u"both");
    // The scripts the class table does not name never reach the registry.
    EXPECT_FALSE(KeyExists(u"Drawings.Callout.5"));
    EXPECT_FALSE(KeyExists(u"Drawings.Segment.5"));
}

TEST_F(Registration, UnregisteringRemovesExactlyWhatItWrote)
{
    auto unreg = reinterpret_cast<HRESULT (*)()>(GetProcAddress(s_module, "DllUnregisterServer"));
    auto reg = reinterpret_cast<HRESULT (*)()>(GetProcAddress(s_module, "DllRegisterServer"));
    // A class key the server did not write. It is created before unregistering, to show that the
    // server removes its own keys and not the CLSID branch as a whole.
    HKEY other = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, u"CLSID\\{00000000-1111-2222-3333-444444444444}", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &other, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(other);
    ASSERT_EQ(unreg(), S_OK);
    for (const char16_t* key : {u"Drawings.Curve.5", u"Drawings.Curve", u"Vazavaro.ZuviDudir.5", u"Drawings.TextArt",
                                u"Drawings.RootDrawing", u"CLSID\\{3E3402BF-B779-4036-8A3F-8155EE6ABB67}",
                                u"CLSID\\{765DD1F9-21D9-44A3-9676-BC0DC3278648}",
                                u"CLSID\\{4864926C-8EAB-4E0D-9B2C-579F18EFDA28}"})
        EXPECT_FALSE(KeyExists(key)) << std::string(key, key + 8);
    EXPECT_TRUE(KeyExists(u"CLSID"));
    EXPECT_TRUE(KeyExists(u"CLSID\\{00000000-1111-2222-3333-444444444444}"));
    // Puts the keys back, since creating objects by class id depends on them.
    ASSERT_EQ(reg(), S_OK);
}

// Being registered and being creatable are separate things: both ProgIDs resolve to a class id,
// yet the module offers no factory for either class.
TEST_F(Registration, OnlyCreatableClassesHaveFactories)
{
    IUnknown* unk = nullptr;
    CLSID clsid{};
    ASSERT_EQ(CLSIDFromProgID(u"Drawings.Subpath.5", &clsid), S_OK);
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&unk)),
              CLASS_E_CLASSNOTAVAILABLE);
    ASSERT_EQ(CLSIDFromProgID(u"Drawings.RootDrawing.5", &clsid), S_OK);
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&unk)),
              CLASS_E_CLASSNOTAVAILABLE);
    // Covers both calls above, since a failed creation must leave the pointer null.
    EXPECT_FALSE(unk);
}

TEST_F(Registration, FactoriesAggregateAndLockTheModule)
{
    auto canUnload = reinterpret_cast<HRESULT (*)()>(GetProcAddress(s_module, "DllCanUnloadNow"));
    Ref<IClassFactory> factory;
    ASSERT_EQ(CoGetClassObject(CLSID_AttributeSet, CLSCTX_ALL, nullptr, IID_IClassFactory,
                               reinterpret_cast<void**>(&factory)),
              S_OK);
    // Holding a factory does not by itself keep the module loaded. A server lock does, and so does
    // a living object, as the next checks show.
    EXPECT_EQ(canUnload(), S_OK);
    factory->LockServer(TRUE);
    EXPECT_EQ(canUnload(), S_FALSE);
    factory->LockServer(FALSE);

    Counted outer;
    IUnknown* inner = nullptr;
    // An aggregated object may only be asked for IUnknown at creation, because the outer object
    // needs the inner one's own, non-delegating unknown to control its lifetime.
    EXPECT_EQ(factory->CreateInstance(&outer, qvcom::uuid_of<IAttributeSet>(), reinterpret_cast<void**>(&inner)),
              CLASS_E_NOAGGREGATION);
    ASSERT_EQ(factory->CreateInstance(&outer, IID_IUnknown, reinterpret_cast<void**>(&inner)), S_OK);
    EXPECT_EQ(canUnload(), S_FALSE);
    IAttributeSet* set = nullptr;
    ASSERT_EQ(inner->QueryInterface(qvcom::uuid_of<IAttributeSet>(), reinterpret_cast<void**>(&set)), S_OK);
    // One reference is the test's own and one comes from the QueryInterface above: 1 + 1 = 2.
    EXPECT_EQ(outer.refs, 2u); // the interface counts on the outer object
    // The interface goes first, as its Release is passed on to the outer object. Releasing inner
    // afterwards destroys the set, and the module can be unloaded again.
    set->Release();
    inner->Release();
    EXPECT_EQ(canUnload(), S_OK);
}

using AttributeSets = ServerTest;

TEST_F(AttributeSets, LookupsAndParents)
{
    Ref<IAttributeSet> set, parent;
    ASSERT_EQ(Create(CLSID_AttributeSet, &set), S_OK);
    ASSERT_EQ(Create(CLSID_AttributeSet, &parent), S_OK);
    LONG_PTR v = 0;
    // An absent id gives S_FALSE and writes -1. As -1 can also be stored, only the result code
    // tells the two cases apart, which the next lines show.
    EXPECT_EQ(set->GetAttribute1(5, &v), S_FALSE);
    EXPECT_EQ(v, -1);
    set->SetAttribute(5, -1);
    EXPECT_EQ(set->GetAttribute1(5, &v), S_OK);
    EXPECT_EQ(v, -1);

    parent->SetAttribute(10, 7);
    ASSERT_EQ(set->SetParentSet(parent), S_OK);
    IAttributeSet* got = nullptr;
    set->GetParentSet(&got);
    EXPECT_EQ(got, parent.p);
    // GetAttribute1 looks in the set itself, while GetAttribute2 goes on to the parent.
    // GetAttribute with 0 as its second argument also stops at the set.
    EXPECT_EQ(set->GetAttribute1(10, &v), S_FALSE);
    EXPECT_EQ(set->GetAttribute2(10, &v), S_OK);
    EXPECT_EQ(v, 7);
    EXPECT_EQ(set->GetAttribute(10, 0, &v), S_FALSE);
    // An own entry hides the parent's: GetAttribute2 now gives 8 instead of 7.
    set->SetAttribute(10, 8);
    EXPECT_EQ(set->GetAttribute2(10, &v), S_OK);
    EXPECT_EQ(v, 8);

    Counted foreign;
    // A parent that does not answer for the needed interface is refused, but the former parent is
    // dropped all the same. GetParentSet then succeeds with a null pointer.
    EXPECT_EQ(set->SetParentSet(reinterpret_cast<IAttributeSet*>(&foreign)), E_NOINTERFACE);
    EXPECT_EQ(set->GetParentSet(&got), S_OK);
    EXPECT_EQ(got, nullptr);
    EXPECT_EQ(set->Combine(nullptr, 0), E_POINTER);
}

TEST_F(AttributeSets, CombineOperations)
{
    // The value tells where an entry came from: 100 is the target's own, 200 the other set's, 300
    // the other set's parent's.
    struct Case {
        LONG op;
        std::vector<LONG> mine, theirs, parentOfTheirs;
        std::vector<std::pair<LONG, LONG_PTR>> expected;
    };
    // Operation 0 merges and lets the other set win, 3 merges and lets the target win. 1 removes
    // the ids the other set has, and 2 keeps only those. 4 takes the other set together with its
    // parent's entries, but leaves the target empty when there is no parent. 5 replaces the
    // target's content. An unknown number such as 9 changes nothing and still returns S_OK.
    const Case cases[] = {
        {0, {1, 2}, {2, 3}, {}, {{1, 100}, {2, 200}, {3, 200}}},
        {1, {1, 2, 3}, {2}, {}, {{1, 100}, {3, 100}}},
        {2, {1, 2, 3, 4}, {1, 3}, {}, {{1, 100}, {3, 100}}},
        {3, {1, 2}, {2, 3}, {}, {{1, 100}, {2, 100}, {3, 200}}},
        {4, {}, {2}, {1, 2}, {{1, 300}, {2, 200}}},
        {4, {1, 2}, {1}, {}, {}},
        {5, {1, 2}, {3}, {}, {{3, 200}}},
        {9, {1}, {2}, {}, {{1, 100}}},
    };
    for (const Case& c : cases) {
        Ref<IAttributeSet> a, b, p;
        ASSERT_EQ(Create(CLSID_AttributeSet, &a), S_OK);
        ASSERT_EQ(Create(CLSID_AttributeSet, &b), S_OK);
        ASSERT_EQ(Create(CLSID_AttributeSet, &p), S_OK);
        for (LONG id : c.mine)
            a->SetAttribute(id, 100);
        for (LONG id : c.theirs)
            b->SetAttribute(id, 200);
        for (LONG id : c.parentOfTheirs)
            p->SetAttribute(id, 300);
        // The parent is attached only where the case gives it entries, so the other cases run
        // without one.
        if (!c.parentOfTheirs.empty())
            b->SetParentSet(p);
        EXPECT_EQ(a->Combine(b, c.op), S_OK);
        std::vector<std::pair<LONG, LONG_PTR>> got;
        // The range covers the ids in the table, 1 to 4, and GetAttribute1 ignores parents, so a
        // 300 shows up only if Combine copied it. Ascending ids give the order the expected lists
        // use.
        for (LONG id = 0; id < 6; ++id) {
            LONG_PTR v = 0;
            if (a->GetAttribute1(id, &v) == S_OK)
                got.emplace_back(id, v);
        }
        EXPECT_EQ(got, c.expected) << "operation " << c.op;
    }
}

TEST_F(AttributeSets, CountedAndOwnedValues)
{
    // Declared outside the block so that they outlive the set, which calls Release on what it
    // still holds when it goes.
    Counted p, q;
    {
        Ref<IAttributeSet> set;
        ASSERT_EQ(Create(CLSID_AttributeSet, &set), S_OK);
        // Id 3001 holds a counted pointer: storing it takes a reference, so the count goes from 1
        // to 2.
        set->SetAttribute(3001, reinterpret_cast<LONG_PTR>(&p));
        EXPECT_EQ(p.refs, 2u);
        LONG_PTR v = 0;
        // Reading hands out a reference of its own, which the caller must release. The count is 3
        // until p.Release() below.
        set->GetAttribute1(3001, &v);
        EXPECT_EQ(p.refs, 3u);
        p.Release();
        {
            Ref<IAttributeSet> clone;
            // The clone takes one more reference (2 + 1 = 3) and gives it back when it is
            // destroyed.
            ASSERT_EQ(set->Clone(&clone), S_OK);
            EXPECT_EQ(p.refs, 3u);
        }
        EXPECT_EQ(p.refs, 2u);
        // Replacing an entry releases the old pointer and takes a reference on the new one.
        set->SetAttribute(3001, reinterpret_cast<LONG_PTR>(&q));
        EXPECT_EQ(p.refs, 1u);
        EXPECT_EQ(q.refs, 2u);

        // Texts are copied in and freed with their entry.
        char16_t text[] = u"SAMPLE";
        set->SetAttribute(192, reinterpret_cast<LONG_PTR>(text));
        set->GetAttribute1(192, &v);
        EXPECT_NE(v, reinterpret_cast<LONG_PTR>(text));
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(v)), u"SAMPLE");
        text[0] = u'X';
        set->GetAttribute1(192, &v);
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(v)), u"SAMPLE");
        set->RemoveAttribute(192);
        EXPECT_EQ(set->GetAttribute1(192, &v), S_FALSE);

        // A removed counted value lets go of its reference.
        set->SetAttribute(3001, reinterpret_cast<LONG_PTR>(&p));
        EXPECT_EQ(p.refs, 2u);
        set->RemoveAttribute(3001);
        EXPECT_EQ(p.refs, 1u);
    }
    // q was let go when p replaced it. Checking again after the set is gone shows that it was not
    // released twice.
    EXPECT_EQ(q.refs, 1u);
}

TEST_F(AttributeSets, EnumeratesIdsInOrder)
{
    Ref<IAttributeSet> set;
    ASSERT_EQ(Create(CLSID_AttributeSet, &set), S_OK);
    // Added in descending order, so the ascending result comes from the set and not from the order
    // of insertion.
    set->SetAttribute(20, 1);
    set->SetAttribute(7, 1);
    Ref<IUnknown> unk;
    ASSERT_EQ(set->_NewEnum(&unk), S_OK);
    Ref<IEnumAttributes> e;
    ASSERT_EQ(unk.As(&e.p), S_OK);
    LONG ids[3] = {};
    // Preset to a value Next cannot return here, to show that it is written.
    ULONG fetched = 9;
    // Fewer than asked for gives S_FALSE, with the count and the leading array slots filled in. An
    // exhausted enumerator gives S_FALSE with 0.
    EXPECT_EQ(e->Next(3, ids, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 2u);
    EXPECT_EQ(ids[0], 7);
    EXPECT_EQ(ids[1], 20);
    EXPECT_EQ(e->Next(3, ids, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 0u);
    EXPECT_EQ(e->Reset(), S_OK);
    // Skipping exactly as many as there are still counts as success.
    EXPECT_EQ(e->Skip(2), S_OK);
    e->Reset();
    EXPECT_EQ(e->Next(1, ids, &fetched), S_OK);
    set->SetAttribute(10, 1); // sorts after the cursor: met
    EXPECT_EQ(e->Next(1, ids, &fetched), S_OK);
    EXPECT_EQ(ids[0], 10);
    EXPECT_EQ(e->Clone(nullptr), E_NOTIMPL);
    EXPECT_EQ(set->_dump(1), S_FALSE);
    EXPECT_EQ(set->_dump(0), S_OK);
}

TEST_F(AttributeSets, AnswersThroughTheTypeLibrary)
{
    Ref<IAttributeSet> set;
    ASSERT_EQ(Create(CLSID_AttributeSet, &set), S_OK);
    UINT count = 0;
    EXPECT_EQ(set->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 1u);
    ITypeInfo* info = nullptr;
    // One type info means index 0 is the only valid one.
    EXPECT_EQ(set->GetTypeInfo(1, 0, &info), DISP_E_BADINDEX);

    OLECHAR name[] = u"SetAttribute";
    LPOLESTR names[] = {name};
    DISPID id = 0;
    ASSERT_EQ(set->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK);
    EXPECT_EQ(id, 6);
    VARIANT args[2];
    VariantInit(&args[0]);
    VariantInit(&args[1]);
    args[1].vt = VT_I4; // arguments come last first
    args[1].lVal = 42;
    // The value parameter is pointer-sized, hence the 64-bit variant, while the id is a 32-bit
    // one.
    args[0].vt = VT_I8;
    args[0].llVal = 1234;
    DISPPARAMS params{args, nullptr, 2, 0};
    ASSERT_EQ(set->Invoke(6, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr), S_OK);
    // Reading through the interface shows that the arguments landed in their places. Had they been
    // swapped, 1234 would be the id and 42 the value.
    LONG_PTR v = 0;
    EXPECT_EQ(set->GetAttribute1(42, &v), S_OK);
    EXPECT_EQ(v, 1234);

    ISupportErrorInfo* errors = nullptr;
    ASSERT_EQ(set->QueryInterface(qvcom::uuid_of<ISupportErrorInfo>(), reinterpret_cast<void**>(&errors)), S_OK);
    EXPECT_EQ(errors->InterfaceSupportsErrorInfo(qvcom::uuid_of<IAttributeSet>()), S_OK);
    EXPECT_EQ(errors->InterfaceSupportsErrorInfo(qvcom::uuid_of<IDrawing>()), S_FALSE);
    errors->Release();
}
