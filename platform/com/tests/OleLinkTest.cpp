// Link objects record their source and never follow it: binding, updating and verbs fail, the
// file is not opened, and the link comes back from a storage as it was saved.
#include "platform/com/ObjBase.h"
#include "platform/com/OleIdl.h"
#include "platform/com/StgApi.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// The class the tests give a link for its source. It is compared by value when it comes back and
// nothing is created from it.
constexpr CLSID kSheet = qvcom::ParseGuidLiteral("3B0E6A1C-5D2F-4E71-9A80-6C4B2D1E0F93");

// Returns the interface with a reference the caller must release, or null if the object does not
// offer it.
template <class I>
I* Query(IUnknown* unknown, REFIID iid)
{
    I* p = nullptr;
    return SUCCEEDED(unknown->QueryInterface(iid, reinterpret_cast<void**>(&p))) ? p : nullptr;
}

// Copies the name out and frees the task memory it came in. A failed call and a null name both
// become "(none)", so that a comparison with the expected path fails with a readable text.
std::u16string SourceOf(IOleLink* link)
{
    LPOLESTR name = nullptr;
    if (FAILED(link->GetSourceDisplayName(&name)) || !name)
        return u"(none)";
    std::u16string out = name;
    CoTaskMemFree(name);
    return out;
}

// Makes a compound file in global memory. TRUE lets the lock bytes free that memory at their last
// release; the storage keeps them in use, so the local reference is dropped here and releasing the
// storage ends it all.
IStorage* NewStorage()
{
    ILockBytes* bytes = nullptr;
    IStorage* storage = nullptr;
    EXPECT_EQ(CreateILockBytesOnHGlobal(nullptr, TRUE, &bytes), S_OK);
    EXPECT_EQ(StgCreateDocfileOnILockBytes(bytes, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &storage), S_OK);
    bytes->Release();
    return storage;
}

TEST(OleLink, RecordsItsSourceAndNeverBindsIt)
{
    // A file that exists, holding what a bound link would read: it must stay untouched.
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "qv-link-source.txt";
    std::ofstream(file) << "source";
    // Taken before the link is made, so that the comparison after the failed calls covers its
    // creation too.
    const auto written = std::filesystem::last_write_time(file);
    const std::u16string path = file.u16string();

    IOleObject* object = nullptr;
    ASSERT_EQ(OleCreateLinkToFile(path.c_str(), IID_IOleObject, OLERENDER_DRAW, nullptr, nullptr, nullptr,
                                  reinterpret_cast<void**>(&object)),
              S_OK);
    IOleLink* link = Query<IOleLink>(object, IID_IOleLink);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(SourceOf(link), path);
    EXPECT_EQ(link->SetSourceMoniker(nullptr, kSheet), S_OK);
    CLSID user{};
    EXPECT_EQ(object->GetUserClassID(&user), S_OK);
    EXPECT_EQ(user, kSheet);
    EXPECT_EQ(SourceOf(link), path); // the class alone leaves the name

    // Starts as a pointer that is not null, so the null found afterwards must have been written by
    // the failing call.
    IUnknown* bound = reinterpret_cast<IUnknown*>(1);
    EXPECT_EQ(link->GetBoundSource(&bound), E_FAIL);
    EXPECT_EQ(bound, nullptr);
    EXPECT_EQ(link->BindToSource(0, nullptr), OLE_E_CANT_BINDTOSOURCE);
    EXPECT_EQ(link->BindIfRunning(), OLE_E_CANT_BINDTOSOURCE);
    EXPECT_EQ(link->Update(nullptr), OLE_E_CANT_BINDTOSOURCE);
    EXPECT_EQ(object->Update(), OLE_E_CANT_BINDTOSOURCE);
    EXPECT_EQ(object->DoVerb(0, nullptr, nullptr, 0, nullptr, nullptr), OLE_E_CANT_BINDTOSOURCE);
    EXPECT_EQ(std::filesystem::last_write_time(file), written);

    // A moniker gives its display name.
    IMoniker* moniker = nullptr;
    ASSERT_EQ(CreateFileMoniker(u"C:\\data\\sheet.xls", &moniker), S_OK);
    // The link keeps the name and not a need for the caller's moniker, which is released before
    // the name is read back.
    EXPECT_EQ(link->SetSourceMoniker(moniker, kSheet), S_OK);
    moniker->Release();
    EXPECT_EQ(SourceOf(link), u"C:\\data\\sheet.xls");
    link->Release();
    object->Release();
    std::filesystem::remove(file);

    void* none = nullptr;
    EXPECT_EQ(OleCreateLinkToFile(u"", IID_IOleObject, OLERENDER_DRAW, nullptr, nullptr, nullptr, &none), E_INVALIDARG);
    EXPECT_EQ(none, nullptr);
}

// Gives a link four settings that differ from a fresh one (name, class, update option and extent),
// saves it, drops it and compares what a second object loads. The name holds letters outside
// ASCII, so a narrowing of the text on the way would show.
TEST(OleLink, ComesBackFromItsStorageWithNameClassAndExtent)
{
    IOleObject* object = nullptr;
    ASSERT_EQ(OleCreateLinkToFile(u"/home/u/Ünïcode sheet.ods", IID_IOleObject, OLERENDER_DRAW, nullptr, nullptr,
                                  nullptr, reinterpret_cast<void**>(&object)),
              S_OK);
    IOleLink* link = Query<IOleLink>(object, IID_IOleLink);
    ASSERT_NE(link, nullptr);
    link->SetSourceMoniker(nullptr, kSheet);
    EXPECT_EQ(link->SetUpdateOptions(OLEUPDATE_ONCALL), S_OK);
    // Extents are in hundredths of a millimetre, 2540 to the inch: this is 2 by 1 inches.
    SIZEL extent{5080, 2540};
    EXPECT_EQ(object->SetExtent(DVASPECT_CONTENT, &extent), S_OK);
    link->Release();

    IStorage* storage = NewStorage();
    IPersistStorage* persist = Query<IPersistStorage>(object, IID_IPersistStorage);
    ASSERT_NE(persist, nullptr);
    // FALSE says that this storage is not the one the object was loaded from, so the object has to
    // write itself out in full.
    ASSERT_EQ(OleSave(persist, storage, FALSE), S_OK);
    persist->Release();
    // The saved object is gone before OleLoad runs, so the values checked below can come from
    // nowhere but the storage.
    object->Release();
    CLSID stored{};
    EXPECT_EQ(ReadClassStg(storage, &stored), S_OK);
    // The storage is marked with the class of links, which tells OleLoad what to create. The
    // source's class, kSheet, is part of the link's own data and returns through GetUserClassID.
    EXPECT_EQ(stored, CLSID_StdOleLink);

    IOleObject* loaded = nullptr;
    ASSERT_EQ(OleLoad(storage, IID_IOleObject, nullptr, reinterpret_cast<void**>(&loaded)), S_OK);
    IOleLink* again = Query<IOleLink>(loaded, IID_IOleLink);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(SourceOf(again), u"/home/u/Ünïcode sheet.ods");
    DWORD update = 0;
    EXPECT_EQ(again->GetUpdateOptions(&update), S_OK);
    EXPECT_EQ(update, DWORD(OLEUPDATE_ONCALL));
    CLSID user{};
    loaded->GetUserClassID(&user);
    EXPECT_EQ(user, kSheet);
    SIZEL size{};
    EXPECT_EQ(loaded->GetExtent(DVASPECT_CONTENT, &size), S_OK);
    EXPECT_EQ(size.cx, 5080);
    EXPECT_EQ(size.cy, 2540);
    again->Release();
    loaded->Release();

    // A damaged link stream refuses to load rather than naming some other file.
    IStream* stream = nullptr;
    // STGM_CREATE replaces the good stream that OleSave wrote, so the next load meets 20 zero
    // bytes in its place.
    ASSERT_EQ(storage->CreateStream(u"LinkSource", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &stream),
              S_OK);
    const char shortBytes[20] = {};
    stream->Write(shortBytes, sizeof shortBytes, nullptr);
    stream->Release();
    // loaded still holds the pointer released above; it is cleared so that the null check after
    // the failed load means something.
    loaded = nullptr;
    EXPECT_TRUE(FAILED(OleLoad(storage, IID_IOleObject, nullptr, reinterpret_cast<void**>(&loaded))));
    EXPECT_EQ(loaded, nullptr);
    storage->Release();
}

} // namespace
