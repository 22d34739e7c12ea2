#include "libs/qvcore/macros/DocForMacros.h"
#include "libs/qvcore/macros/GlobalMacros.h"
#include "libs/qvcore/macros/MacroForms.h"
#include "libs/qvcore/macros/MacroMenuMgr.h"
#include "libs/qvcore/macros/MacroServices.h"

#include "libs/qvcore/tests/FrameworkTestSupport.h"
#include "libs/qvmcommon/macros/MacroModule.h"
#include "libs/qvmcommon/macros/MacroModuleCollection.h"
#include "platform/com/OleAuto.h"
#include "platform/com/OleConvert.h"
#include "platform/com/StgApi.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/MemFile.h"
#include "platform/mfcui/FrameWnd.h"
#include "platform/mfcui/Menu.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/Menu.h"
#include "platform/user/TestInput.h"
#include "platform/user/UserResource.h"
#include "platform/win/Utf.h"
#include "platform/win/WinError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The application's global macros with one module of the given macros; the accelerator list
// starts empty.
class GlobalMacrosScope {
public:
    explicit GlobalMacrosScope(const std::vector<const char16_t*>& macros)
    {
        m_global.CreateDefaultCollections(QVMACROMODULE_GLOBAL);
        CMFMacroModule* module = m_global.GetMacroModules()->GetModule(0);
        for (const char16_t* name : macros)
            module->CreateNewMacro(name, u"", u"", 0);
        GetDefaultMacroMenuMgr().ReleaseMacroAccelData();
        ClearAccelerators();
    }
    ~GlobalMacrosScope() { ClearAccelerators(); }
    CMFMacroModule* module() { return m_global.GetMacroModules()->GetModule(0); }
    CMFMacroAddress Address(const char16_t* name)
    {
        CMFMacroAddress address;
        EXPECT_TRUE(module()->GetAddress(name, address));
        return address;
    }

    static void ClearAccelerators()
    {
        CMacroMenuMgr& manager = GetDefaultMacroMenuMgr();
        std::vector<CMFMacroAddress> keyed;
        for (const auto& record : manager.GetAccelerators())
            keyed.push_back(record.address);
        for (const auto& address : keyed)
            manager.SetAccelerator(address, 0, 0);
    }

private:
    CQVGlobalMacros m_global;
};

// The application's macro services for a test: default global macros and forms, ended (with
// the shortcuts that point into them) when the scope goes.
struct MacroServicesScope {
    MacroServicesScope()
    {
        qvcore::macros::InstallHooks(hooks);
        hooks.initGlobalMacros();
        hooks.createDefaultSettings();
    }
    ~MacroServicesScope()
    {
        GlobalMacrosScope::ClearAccelerators();
        hooks.exitGlobalMacros();
    }
    qvcore::seams::Hooks hooks;
};

std::vector<BYTE> Bytes(CMemFile& file)
{
    std::vector<BYTE> out(size_t(file.GetLength()));
    file.SeekToBegin();
    if (!out.empty())
        file.Read(out.data(), UINT(out.size()));
    file.SeekToBegin();
    return out;
}

// Whether the call throws an MFC exception of type E (deleted, as a catcher must).
template <class E, class F>
bool ThrowsMfc(F&& call)
{
    try {
        call();
    } catch (CException* e) {
        const bool right = dynamic_cast<E*>(e) != nullptr;
        e->Delete();
        return right;
    }
    return false;
}

VARIANT Design(const std::vector<BYTE>& bytes)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_ARRAY | VT_I1;
    v.parray = SafeArrayCreateVector(VT_I1, 0, ULONG(bytes.size()));
    void* data = nullptr;
    SafeArrayAccessData(v.parray, &data);
    if (!bytes.empty())
        std::memcpy(data, bytes.data(), bytes.size());
    SafeArrayUnaccessData(v.parray);
    return v;
}

// A ready form of the collection with the given name and design.
CQVMacroForm* AddForm(CQVMacroFormCollection& forms, const char16_t* name, std::vector<BYTE> design)
{
    auto* form = new CQVMacroForm(&forms);
    forms.InternalAddForm(form);
    VARIANT v = Design(design);
    EXPECT_EQ(form->ReturnForm(v, name), S_OK);
    VariantClear(&v);
    return form;
}

} // namespace

// Commands of global macros: the ones with a key are numbered from 45301 in the order of all
// global macros, the others keep their button command 256 + position.
TEST(MacroMenu, ShortcutCommandsFollowTheOrderOfAllGlobalMacros)
{
    GlobalMacrosScope scope({u"First", u"Second", u"Third"});
    CMacroMenuMgr& manager = GetDefaultMacroMenuMgr();
    manager.SetAccelerator(scope.Address(u"Third"), FVIRTKEY | FCONTROL, 'T');
    manager.SetAccelerator(scope.Address(u"Second"), FVIRTKEY, VK_F5);

    // Positions are those of the manager's list of all global macros.
    const auto& data = manager.GetMacroAccelData();
    ASSERT_EQ(data.size(), 3u);
    int first = -1;
    for (size_t i = 0; i < data.size(); ++i) {
        EXPECT_EQ(data[i].command, 256u + i);
        if (data[i].name == u"First")
            first = int(i);
    }
    ASSERT_GE(first, 0);
    manager.ConvertToActualIDCOMMANDS();
    UINT next = 45301;
    std::vector<CString> keyed;
    for (size_t i = 0; i < data.size(); ++i) {
        if (data[i].key != 0) {
            EXPECT_EQ(data[i].command, next);
            EXPECT_EQ(manager.GetActualID(int(i)), next);
            ++next;
            keyed.push_back(data[i].name);
        } else {
            EXPECT_EQ(data[i].command, 256u + i);
            EXPECT_EQ(manager.GetActualID(int(i)), 0u);
        }
    }
    EXPECT_EQ(next, 45303u);
    EXPECT_TRUE(ThrowsMfc<CInvalidArgException>([&] { manager.GetActualID(3); }));
    // The list now holds the keyed macros in that order: the n-th answers 45301 + n.
    ASSERT_EQ(manager.GetAccelerators().size(), 2u);
    EXPECT_EQ(manager.GetAccelerators()[0].address.GetMacro(), keyed[0]);
    EXPECT_EQ(manager.GetAccelerators()[1].address.GetMacro(), keyed[1]);
    manager.ReleaseMacroAccelData();

    CString name;
    EXPECT_TRUE(manager.GetMacroNameFromCommandID(45302, name));
    EXPECT_EQ(name, keyed[1]);
    EXPECT_TRUE(manager.GetMacroNameFromCommandID(256u + UINT(first), name));
    EXPECT_EQ(name, u"First");
    EXPECT_FALSE(manager.GetMacroNameFromCommandID(45303, name));
    CString text(u"Ctrl+T");
    EXPECT_TRUE(manager.GetMacroShortcutFromCommandID(45302, text, 1));
    EXPECT_EQ(text, u" (Ctrl+T)");
    EXPECT_FALSE(manager.GetMacroShortcutFromCommandID(256u + UINT(first), text, 1));
    // Out-of-range commands run nothing.
    EXPECT_EQ(manager.OnAccelerator(45300), 0);
    EXPECT_EQ(manager.OnAccelerator(45303), 0);
    EXPECT_EQ(manager.OnAccelerator(45401), 0);
}

// The frame's table gets one entry per global macro; removing takes out exactly those.
TEST(MacroMenu, FrameTableMergesAndDropsTheMacroEntries)
{
    GlobalMacrosScope scope({u"One", u"Two"});
    CMacroMenuMgr& manager = GetDefaultMacroMenuMgr();
    manager.SetAccelerator(scope.Address(u"Two"), FVIRTKEY | FALT, 'X');

    CFrameWnd frame;
    ACCEL base[] = {{FVIRTKEY | FCONTROL, 'S', 57603}, {FVIRTKEY, VK_F1, 57670}};
    frame.m_hAccelTable = CreateAcceleratorTable(base, 2);
    manager.GetMacroAccelData();
    manager.ConvertToActualIDCOMMANDS();
    ASSERT_EQ(manager.AddMacroAccelsInTable(&frame), 1);
    std::vector<ACCEL> entries(size_t(CopyAcceleratorTable(frame.m_hAccelTable, nullptr, 0)));
    CopyAcceleratorTable(frame.m_hAccelTable, entries.data(), int(entries.size()));
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[2].cmd, 256);
    EXPECT_EQ(entries[3].cmd, 45301);
    EXPECT_EQ(entries[3].key, 'X');
    EXPECT_EQ(entries[3].fVirt, FVIRTKEY | FALT);

    ASSERT_EQ(manager.RemoveMacroAccelsFromTable(&frame), 1);
    entries.assign(size_t(CopyAcceleratorTable(frame.m_hAccelTable, nullptr, 0)), ACCEL{});
    CopyAcceleratorTable(frame.m_hAccelTable, entries.data(), int(entries.size()));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].cmd, 57603);
    EXPECT_EQ(entries[1].cmd, 57670);
    manager.ReleaseMacroAccelData();
    DestroyAcceleratorTable(frame.m_hAccelTable);
    frame.m_hAccelTable = nullptr;
}

// A shortcut whose macro is gone runs nothing and is dropped; the records behind it move down.
TEST(MacroMenu, StaleShortcutsAreDroppedWhenPressedAndWhenRead)
{
    GlobalMacrosScope scope({u"Keep", u"Gone", u"Last"});
    CMacroMenuMgr& manager = GetDefaultMacroMenuMgr();
    manager.SetAccelerator(scope.Address(u"Keep"), FVIRTKEY, 'K');
    manager.SetAccelerator(scope.Address(u"Gone"), FVIRTKEY, 'G');
    manager.SetAccelerator(scope.Address(u"Last"), FVIRTKEY, 'L');

    // The record as stored, before the macro goes.
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        manager.SaveAccelerators(ar);
    }
    EXPECT_EQ(Bytes(file)[0], 3); // the count

    ASSERT_TRUE(scope.module()->RemoveMacro(u"Gone"));
    EXPECT_EQ(manager.OnAccelerator(45302), 0); // "Gone" stood second
    ASSERT_EQ(manager.GetAccelerators().size(), 2u);
    EXPECT_EQ(manager.GetAccelerators()[1].address.GetMacro(), u"Last");
    EXPECT_EQ(manager.ExecuteAccelerator(FVIRTKEY, 'G'), 0);

    // Reading the older record skips the deleted macro and keeps the others in order.
    file.SeekToBegin();
    {
        CArchive ar(&file, CArchive::load);
        manager.ReadAccelerators(ar);
    }
    ASSERT_EQ(manager.GetAccelerators().size(), 2u);
    EXPECT_EQ(manager.GetAccelerators()[0].address.GetMacro(), u"Keep");
    EXPECT_EQ(manager.GetAccelerators()[1].address.GetMacro(), u"Last");

    // A record the wrong way round raises the archive's exception.
    CMemFile other;
    CArchive loading(&other, CArchive::load);
    EXPECT_TRUE(ThrowsMfc<CArchiveException>([&] { manager.SaveAccelerators(loading); }));
}

TEST(MacroMenu, QuickMacroPopupHoldsAHundredItemsAndAMoreItemOfItsOwn)
{
    std::vector<std::u16string> names;
    for (int i = 0; i < 101; ++i)
        names.push_back(u"Quick" + qvwin::FromUtf8(std::to_string(i)));
    std::vector<const char16_t*> raw;
    for (const auto& n : names)
        raw.push_back(n.c_str());
    GlobalMacrosScope scope(raw);
    CMacroMenuMgr& manager = GetDefaultMacroMenuMgr();

    CMenu menu;
    menu.CreateMenu();
    menu.AppendMenu(MF_STRING, 100, u"File");
    // Without quick macros the menu stays as it is.
    EXPECT_EQ(manager.AddQuickMacroPopupMenu(menu, 0), 1);
    EXPECT_EQ(menu.GetMenuItemCount(), 1u);

    for (const auto& n : names)
        scope.module()->SetQuickMacro(n.c_str(), 1);
    EXPECT_EQ(manager.AddQuickMacroPopupMenu(menu, 0), 1);
    ASSERT_EQ(menu.GetMenuItemCount(), 2u);
    HMENU popup = menu.GetSubMenuHandle(0);
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(GetMenuItemCount(popup), 101);
    EXPECT_EQ(GetMenuItemID(popup, 0), 45201u);
    EXPECT_EQ(GetMenuItemID(popup, 99), 45300u);
    // Never 45301: that command belongs to the first macro shortcut.
    EXPECT_EQ(GetMenuItemID(popup, 100), CMacroMenuMgr::kMoreQuickMacros);
    EXPECT_EQ(manager.GetQuickCount(), 101);
    EXPECT_EQ(manager.ExecuteMacro(45301), 0);
}

TEST(MacroForms, ArchiveRecordsRoundTripAndStopAtADamagedForm)
{
    CQVMacroFormCollection forms(nullptr);
    EXPECT_EQ(forms.GetOwnerKind(), CQVMacroFormCollection::Application);
    AddForm(forms, u"Orders", {1, 2, 3, 4, 5});
    AddForm(forms, u"Empty", {});
    // A form its editor still holds changes of is left out.
    auto* pending = new CQVMacroForm(&forms);
    forms.InternalAddForm(pending);
    VARIANT v = Design({9});
    pending->ReturnForm(v, u"Pending");
    VariantClear(&v);
    ASSERT_EQ(forms.GetFormCount(), 3);

    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        forms.Write(ar);
    }
    std::vector<BYTE> bytes = Bytes(file);
    ASSERT_GE(bytes.size(), 8u);
    EXPECT_EQ(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | unsigned(bytes[3]) << 24, 0xEFE73B29u);
    {
        CQVMacroFormCollection back(nullptr);
        CArchive ar(&file, CArchive::load);
        EXPECT_EQ(back.Read(ar), S_OK);
        ASSERT_EQ(back.GetFormCount(), 3);
        EXPECT_EQ(back.GetForm(0)->GetFormName(), u"Orders");
        EXPECT_EQ(back.GetForm(0)->GetData(), (std::vector<BYTE>{1, 2, 3, 4, 5}));
        EXPECT_EQ(back.GetForm(0)->GetFlags(), DWORD(CQVMacroForm::Ready));
        EXPECT_TRUE(back.GetForm(1)->GetData().empty());
    }

    // The second record's marker damaged: reading stops there with the first form kept.
    const std::vector<BYTE> marker = {0xC0, 0xE5, 0xD6, 0xE6};
    const size_t second =
        size_t(std::search(bytes.begin() + 12, bytes.end(), marker.begin(), marker.end()) - bytes.begin());
    ASSERT_LT(second, bytes.size());
    std::vector<BYTE> damaged = bytes;
    damaged[second] ^= 0xFF;
    // Cut inside the second form's name: the first form stays.
    std::vector<BYTE> cut(bytes.begin(), bytes.begin() + long(second + 6));
    struct Case {
        std::vector<BYTE> data;
        HRESULT result;
    } cases[] = {{damaged, CONVERT10_E_OLESTREAM_FMT}, {cut, S_FALSE}};
    for (const Case& c : cases) {
        CMemFile in;
        in.Write(c.data.data(), UINT(c.data.size()));
        in.SeekToBegin();
        CQVMacroFormCollection back(nullptr);
        CArchive ar(&in, CArchive::load);
        EXPECT_EQ(back.Read(ar), c.result);
        ASSERT_EQ(back.GetFormCount(), 1);
        EXPECT_EQ(back.GetForm(0)->GetFormName(), u"Orders");
    }

    // A stated size far beyond the data ends at the data's end instead of being allocated.
    std::vector<BYTE> huge = bytes;
    const size_t sizeAt = second - 5 - 4; // before the first form's five bytes
    huge[sizeAt] = huge[sizeAt + 1] = huge[sizeAt + 2] = 0xFF;
    huge[sizeAt + 3] = 0x7F;
    CMemFile in;
    in.Write(huge.data(), UINT(huge.size()));
    in.SeekToBegin();
    CQVMacroFormCollection back(nullptr);
    CArchive ar(&in, CArchive::load);
    EXPECT_EQ(back.Read(ar), S_FALSE);
    EXPECT_EQ(back.GetFormCount(), 0);
}

TEST(MacroForms, LookupsAndNames)
{
    CQVMacroFormCollection forms(nullptr);
    CQVMacroForm* orders = AddForm(forms, u"Orders", {1});
    AddForm(forms, u"Stock", {2});
    EXPECT_EQ(forms.FindForm(u"oRDERS"), orders);
    EXPECT_EQ(forms.FindForm(u"Order"), nullptr);
    VARIANT index;
    VariantInit(&index);
    index.vt = VT_I4;
    index.lVal = 0;
    EXPECT_EQ(forms.FindFormByVariant(index), orders);
    index.lVal = 2; // the count: nothing
    EXPECT_EQ(forms.FindFormByVariant(index), nullptr);
    index.vt = VT_BSTR;
    index.bstrVal = SysAllocString(u"STOCK");
    EXPECT_EQ(forms.FindFormByVariant(index), forms.GetForm(1));
    VariantClear(&index);

    CString unique, back;
    orders->GetFormUniqueName(unique);
    EXPECT_EQ(unique.GetLength(), 14);
    CQVMacroForm::UniqueName2FormName(unique, back);
    EXPECT_EQ(back, u"Orders");

    // A name longer than a stream name allows is refused and the form stays as it was.
    VARIANT v = Design({7, 7});
    EXPECT_EQ(orders->ReturnForm(v, u"ANameOfTwentyFourLetters"), E_INVALIDARG);
    EXPECT_EQ(orders->GetFormName(), u"Orders");
    EXPECT_EQ(orders->ReturnForm(v, u"ANameOfTwentyThreeLette"), S_OK);
    VariantClear(&v);

    EXPECT_EQ(forms.RemoveForm(u"stock"), 1);
    EXPECT_EQ(forms.RemoveForm(u"stock"), 0);
    EXPECT_EQ(forms.GetFormCount(), 1);
    EXPECT_TRUE(ThrowsMfc<CInvalidArgException>([&] { forms.GetForm(1); }));
}

// A document's macros in its compound file: "MacroModuleCollection", "MacroForms" (a stream
// per form) and the shortcut stream, which an outside reader of compound files finds byte for
// byte as written.
TEST(MacroForms, DocumentStorageRoundTripsAndOpensInOlefile)
{
    qvcoretest::ComScope com;
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("qv-macroforms-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "doc.qzd").string();
    GlobalMacrosScope scope({u"Hello"});
    GetDefaultMacroMenuMgr().SetAccelerator(scope.Address(u"Hello"), FVIRTKEY, VK_F9);

    CString formStream;
    {
        IStorage* root = nullptr;
        ASSERT_EQ(StgCreateDocfile(qvwin::FromUtf8(file).c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE,
                                   0, &root),
                  S_OK);
        CQVDocForMacros macros;
        macros.CreateDefaultCollections();
        macros.GetMacroModules()->GetModule(0)->CreateNewMacro(u"Run", u"", u"", 0);
        CQVMacroForm* form = AddForm(*macros.GetForms(), u"Orders", {0x10, 0x20, 0x30});
        form->GetFormUniqueName(formStream);
        AddForm(*macros.GetForms(), u"Stale", {1});
        EXPECT_EQ(macros.SaveToStorage(root), 1);
        // Saving again without the second form leaves only the first.
        macros.GetForms()->RemoveForm(u"Stale");
        EXPECT_EQ(macros.SaveToStorage(root), 1);
        EXPECT_EQ(GetDefaultMacroMenuMgr().WriteAccelerators(root), S_OK);
        root->Release();
    }
    {
        IStorage* root = nullptr;
        ASSERT_EQ(StgOpenStorage(qvwin::FromUtf8(file).c_str(), nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE,
                                 nullptr, 0, &root),
                  S_OK);
        CQVDocForMacros macros;
        EXPECT_EQ(macros.LoadFromStorage(root), 1);
        ASSERT_NE(macros.GetForms(), nullptr);
        ASSERT_EQ(macros.GetForms()->GetFormCount(), 1);
        EXPECT_EQ(macros.GetForms()->GetForm(0)->GetData(), (std::vector<BYTE>{0x10, 0x20, 0x30}));
        EXPECT_TRUE(macros.GetMacroModules()->GetModule(0)->IsOwnMacro(u"Run"));
        // No shortcut stream: S_FALSE and nothing changes.
        IStorage* empty = nullptr;
        ASSERT_EQ(root->CreateStorage(u"Other", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &empty),
                  S_OK);
        EXPECT_EQ(GetDefaultMacroMenuMgr().ReadAccelerators(empty), S_FALSE);
        EXPECT_EQ(GetDefaultMacroMenuMgr().GetAccelerators().size(), 1u);
        empty->Release();
        EXPECT_EQ(GetDefaultMacroMenuMgr().ReadAccelerators(root), S_OK);
        EXPECT_EQ(GetDefaultMacroMenuMgr().GetAccelerators().size(), 1u);
        root->Release();
    }

    if (!std::filesystem::exists("/usr/bin/python3") ||
        std::system("/usr/bin/python3 -c 'import olefile' 2>/dev/null") != 0) {
        std::filesystem::remove_all(dir);
        GTEST_SKIP() << "/usr/bin/python3 with olefile is not installed";
    }
    const std::string out = (dir / "list.txt").string();
    const std::string cmd =
        "/usr/bin/python3 -c \"import olefile,sys; o=olefile.OleFileIO(sys.argv[1]); "
        "print(sorted('/'.join(e) for e in o.listdir(streams=True, storages=True))); "
        "print(o.openstream(['MacroForms', sys.argv[2]]).read().hex()); "
        "print(o.openstream('MacroAcceleratorsStream').read()[:12].hex())\" '" +
        file + "' '" + qvwin::ToUtf8(formStream.GetString()) + "' > '" + out + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(out);
    std::string listing, form, accel;
    std::getline(in, listing);
    std::getline(in, form);
    std::getline(in, accel);
    EXPECT_NE(listing.find("'MacroModuleCollection'"), std::string::npos) << listing;
    EXPECT_NE(listing.find("'MacroForms/" + qvwin::ToUtf8(formStream.GetString()) + "'"), std::string::npos)
        << listing;
    EXPECT_EQ(listing.find("Stale"), std::string::npos) << listing;
    // Marker, the name "Orders" (a length byte and six UTF-16 units), size 3 and the bytes.
    EXPECT_EQ(form.substr(0, 8), "c0e5d6e6");
    EXPECT_EQ(form.substr(form.size() - 14), "03000000102030");
    // One shortcut: count 1, FVIRTKEY, VK_F9.
    EXPECT_EQ(accel, "010000000100000078000000");
    std::filesystem::remove_all(dir);
}

// The global settings file holds the global modules, the shortcuts and the global forms, in
// this order; read back, each is whole again.
TEST(MacroServices, GlobalSettingsRecordsRoundTripInOrder)
{
    qvcore::seams::Hooks hooks;
    qvcore::macros::InstallHooks(hooks);
    ASSERT_TRUE(hooks.initGlobalMacros());
    hooks.createDefaultSettings();
    ASSERT_TRUE(hooks.haveGlobalMacros());
    CQVGlobalMacros* global = qvcore::macros::GetGlobalMacros();
    CMFMacroModule* module = global->GetMacroModules()->GetModule(0);
    module->CreateNewMacro(u"Daily", u"", u"", 0);
    CMFMacroAddress daily;
    ASSERT_TRUE(module->GetAddress(u"Daily", daily));
    GetDefaultMacroMenuMgr().SetAccelerator(daily, FVIRTKEY | FSHIFT, VK_F2);
    AddForm(*qvcore::macros::GetAppMacroForms(), u"Welcome", {4, 5, 6});

    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ASSERT_TRUE(hooks.writeGlobalSettings(ar));
    }
    GetDefaultMacroMenuMgr().SetAccelerator(daily, 0, 0);
    file.SeekToBegin();
    {
        CArchive ar(&file, CArchive::load);
        EXPECT_TRUE(hooks.readGlobalSettings(ar));
    }
    global = qvcore::macros::GetGlobalMacros();
    ASSERT_NE(global->GetMacroModules(), nullptr);
    EXPECT_TRUE(global->GetMacroModules()->GetModule(0)->IsOwnMacro(u"Daily"));
    ASSERT_EQ(GetDefaultMacroMenuMgr().GetAccelerators().size(), 1u);
    EXPECT_EQ(GetDefaultMacroMenuMgr().GetAccelerators()[0].key, VK_F2);
    ASSERT_EQ(qvcore::macros::GetAppMacroForms()->GetFormCount(), 1);
    EXPECT_EQ(qvcore::macros::GetAppMacroForms()->GetForm(0)->GetFormName(), u"Welcome");

    // A file cut after the module record reads as a failure; the caller then takes defaults.
    std::vector<BYTE> bytes = Bytes(file);
    CMemFile cut;
    cut.Write(bytes.data(), UINT(bytes.size() - 5));
    cut.SeekToBegin();
    {
        CArchive ar(&cut, CArchive::load);
        bool ok = true;
        try {
            ok = hooks.readGlobalSettings(ar);
        } catch (CException* e) {
            e->Delete();
            ok = false;
        }
        EXPECT_FALSE(ok);
    }
    GlobalMacrosScope::ClearAccelerators();
    hooks.exitGlobalMacros();
    EXPECT_EQ(qvcore::macros::GetGlobalMacros(), nullptr);
    EXPECT_FALSE(hooks.haveGlobalMacros());
}

#include "libs/qvcore/macros/RunMacro.h"

namespace {

// The script engines registered in the test's registry, the English texts and a record of the
// messages shown.
class ScriptScope {
public:
    ScriptScope()
    {
        HMODULE engines = LoadLibraryW(u"platform_activescript");
        EXPECT_NE(engines, nullptr);
        if (engines) {
            auto reg = reinterpret_cast<HRESULT (*)()>(GetProcAddress(engines, "DllRegisterServer"));
            EXPECT_TRUE(reg != nullptr && SUCCEEDED(reg()));
        }
        qvmfc::SetMessageBoxHook([](LPCWSTR text, UINT, UINT) {
            Shown().push_back(text ? text : u"");
            return IDOK;
        });
    }
    ~ScriptScope() { qvmfc::SetMessageBoxHook(nullptr); }
    static std::vector<std::u16string>& Shown()
    {
        static std::vector<std::u16string> shown;
        return shown;
    }

private:
    qvcoretest::ComScope m_com;
    qvcoretest::LanguageScope m_language;
};

VARIANT Text(const char16_t* text)
{
    VARIANT v;
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(text);
    return v;
}

} // namespace

// Scripts run macros of the global macros or of a document by their titles through "RunMacro";
// further arguments become the macro's.
TEST(RunMacro, RunsAGlobalMacroWithItsArgumentsAndRefusesBadCalls)
{
    ScriptScope scope;
    MacroServicesScope services;
    CMFMacroModule* module = qvcore::macros::GetGlobalMacros()->GetMacroModules()->GetModule(0);
    int found = 0, pos = 0;
    CString error;
    ASSERT_TRUE(module->ImportFromText(u"Sub Main()\r\nEnd Sub\r\n"
                                       u"Function Twice(n)\r\n Twice = n * 2\r\nEnd Function\r\n"
                                       u"Function Hello()\r\n Hello = \"hi\"\r\nEnd Function\r\n",
                                       1, 0, 1, found, error, pos))
        << qvwin::ToUtf8(error.GetString());

    IUnknown* unknown = nullptr;
    ASSERT_EQ(qvcore::macros::GetGlobalMacros()->GetGlobalAutoObjectIUnknown(nullptr, u"runmacro", 0, &unknown), S_OK);
    IQVRunMacro* run = nullptr;
    ASSERT_EQ(unknown->QueryInterface(qvcore::IID_IQVRunMacro, reinterpret_cast<void**>(&run)), S_OK);
    unknown->Release();

    LPOLESTR names[2] = {const_cast<LPOLESTR>(u"RUN"), const_cast<LPOLESTR>(u"Document")};
    DISPID ids[2] = {0, 0};
    EXPECT_EQ(run->GetIDsOfNames(IID_NULL, names, 1, 0, ids), S_OK);
    EXPECT_EQ(ids[0], 1907);
    ScriptScope::Shown().clear();
    EXPECT_EQ(run->GetIDsOfNames(IID_NULL, names, 2, 0, ids), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(ids[1], DISPID_UNKNOWN);
    EXPECT_EQ(ScriptScope::Shown().size(), 1u);

    // Arguments last first: 21, the macro, the document.
    VARIANT args[3];
    args[0].vt = VT_I4;
    args[0].lVal = 21;
    args[1] = Text(u"Twice");
    args[2] = Text(u"global macros");
    DISPPARAMS params{args, nullptr, 3, 0};
    VARIANT result;
    VariantInit(&result);
    UINT argErr = 99;
    ASSERT_EQ(run->Invoke(1907, IID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr, &argErr), S_OK);
    VARIANT number;
    VariantInit(&number);
    ASSERT_EQ(VariantChangeType(&number, &result, 0, VT_I4), S_OK);
    EXPECT_EQ(number.lVal, 42);
    VariantClear(&result);

    struct Case {
        DISPID id;
        WORD flags;
        UINT count;
        UINT named;
        HRESULT expected;
    } cases[] = {
        {1907, DISPATCH_METHOD, 1, 0, DISP_E_BADPARAMCOUNT},
        {5, DISPATCH_METHOD, 3, 0, DISP_E_MEMBERNOTFOUND},
        {1907, DISPATCH_PROPERTYGET, 3, 0, DISP_E_MEMBERNOTFOUND},
        {DISPID_VALUE, DISPATCH_METHOD, 3, 1, DISP_E_NONAMEDARGS},
    };
    DISPID namedId = 0;
    for (const Case& c : cases) {
        DISPPARAMS p{args + (3 - c.count), c.named ? &namedId : nullptr, c.count, c.named};
        EXPECT_EQ(run->Invoke(c.id, IID_NULL, 0, c.flags, &p, &result, nullptr, &argErr), c.expected) << c.id;
    }

    // A document name no open document has: the message and an empty, successful result.
    VARIANT nowhere[2] = {Text(u"Twice"), Text(u"Nowhere")};
    DISPPARAMS two{nowhere, nullptr, 2, 0};
    result.vt = VT_I4;
    ScriptScope::Shown().clear();
    EXPECT_EQ(run->Invoke(1907, IID_NULL, 0, DISPATCH_METHOD, &two, &result, nullptr, &argErr), S_OK);
    EXPECT_EQ(result.vt, VT_EMPTY);
    ASSERT_EQ(ScriptScope::Shown().size(), 1u);
    EXPECT_EQ(ScriptScope::Shown()[0], u"No open document has that name.");
    // A name that is no text: the failing argument's index.
    VariantClear(&nowhere[1]);
    nowhere[1].vt = VT_DISPATCH;
    nowhere[1].pdispVal = nullptr;
    EXPECT_EQ(run->Invoke(1907, IID_NULL, 0, DISPATCH_METHOD, &two, &result, nullptr, &argErr), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(argErr, 1u);

    // The early-bound Run runs the macro as Invoke does.
    BSTR doc = SysAllocString(u"Global Macros");
    BSTR hello = SysAllocString(u"Hello");
    ASSERT_EQ(run->Run(doc, hello, &result), S_OK);
    ASSERT_EQ(result.vt, VT_BSTR);
    EXPECT_EQ(std::u16string(result.bstrVal), u"hi");
    VariantClear(&result);
    SysFreeString(doc);
    SysFreeString(hello);

    VariantClear(&nowhere[0]);
    VariantClear(&args[1]);
    VariantClear(&args[2]);
    run->Release();
}

#include "libs/qvcore/macros/FormAutomation.h"

namespace {

HRESULT Call(IDispatch* object, const char16_t* member, WORD flags, std::vector<VARIANT> args, VARIANT* result)
{
    LPOLESTR name = const_cast<LPOLESTR>(member);
    DISPID id = 0;
    HRESULT hr = object->GetIDsOfNames(IID_NULL, &name, 1, 0, &id);
    if (FAILED(hr))
        return hr;
    DISPPARAMS params{args.empty() ? nullptr : args.data(), nullptr, UINT(args.size()), 0};
    return object->Invoke(id, IID_NULL, 0, flags, &params, result, nullptr, nullptr);
}

} // namespace

// Scripts reach the application's forms as "Forms": count, items by position or name in any
// case, their titles and an enumerator; a form that is not there shows the message.
TEST(FormAutomation, FormsCollectionAnswersScriptsByTheTypeLibrarysNames)
{
    ScriptScope scope;
    MacroServicesScope services;
    AddForm(*qvcore::macros::GetAppMacroForms(), u"Orders", {1});
    AddForm(*qvcore::macros::GetAppMacroForms(), u"Stock", {2});

    IUnknown* unknown = nullptr;
    ASSERT_EQ(qvcore::macros::GetGlobalMacros()->GetGlobalAutoObjectIUnknown(nullptr, u"FORMS", 0, &unknown), S_OK);
    IDispatch* forms = nullptr;
    ASSERT_EQ(unknown->QueryInterface(qvcore::IID_IQVFormCollection, reinterpret_cast<void**>(&forms)), S_OK);
    unknown->Release();

    VARIANT result;
    VariantInit(&result);
    ASSERT_EQ(Call(forms, u"Count", DISPATCH_PROPERTYGET, {}, &result), S_OK);
    EXPECT_EQ(result.lVal, 2);

    VARIANT index;
    VariantInit(&index);
    index.vt = VT_I4;
    index.lVal = 1;
    ASSERT_EQ(Call(forms, u"Item", DISPATCH_PROPERTYGET, {index}, &result), S_OK);
    ASSERT_EQ(result.vt, VT_DISPATCH);
    IDispatch* stock = result.pdispVal;
    VARIANT title;
    VariantInit(&title);
    ASSERT_EQ(Call(stock, u"Title", DISPATCH_PROPERTYGET, {}, &title), S_OK);
    EXPECT_EQ(std::u16string(title.bstrVal), u"Stock");
    VariantClear(&title);
    // A form that does not run cannot be closed; one whose design does not open runs and ends.
    EXPECT_EQ(Call(stock, u"Close", DISPATCH_METHOD, {}, nullptr), TYPE_E_ELEMENTNOTFOUND);
    EXPECT_EQ(Call(stock, u"Run", DISPATCH_METHOD, {}, nullptr), S_OK);
    HeadlessLogTakeForTesting();

    VARIANT name = Text(u"oRDERS");
    ASSERT_EQ(Call(forms, u"Item", DISPATCH_PROPERTYGET, {name}, &result), S_OK);
    ASSERT_EQ(Call(result.pdispVal, u"Title", DISPATCH_PROPERTYGET, {}, &title), S_OK);
    EXPECT_EQ(std::u16string(title.bstrVal), u"Orders");
    VariantClear(&title);
    VariantClear(&result);
    VariantClear(&name);

    index.lVal = 2; // the count: no such form
    ScriptScope::Shown().clear();
    EXPECT_EQ(Call(forms, u"Item", DISPATCH_PROPERTYGET, {index}, &result), E_UNEXPECTED);
    ASSERT_EQ(ScriptScope::Shown().size(), 1u);
    EXPECT_EQ(ScriptScope::Shown()[0], u"The form was not found.");

    ASSERT_EQ(Call(forms, u"_NewEnum", DISPATCH_PROPERTYGET, {}, &result), S_OK);
    ASSERT_EQ(result.vt, VT_UNKNOWN);
    IEnumVARIANT* items = nullptr;
    ASSERT_EQ(result.punkVal->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(&items)), S_OK);
    VariantClear(&result);
    VARIANT got[3];
    ULONG fetched = 0;
    EXPECT_EQ(items->Next(3, got, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 2u);
    for (ULONG i = 0; i < fetched; ++i)
        VariantClear(&got[i]);
    items->Release();

    // A form gone under a script's reference answers E_UNEXPECTED.
    qvcore::macros::GetAppMacroForms()->RemoveForm(u"Stock");
    EXPECT_EQ(Call(stock, u"Title", DISPATCH_PROPERTYGET, {}, &title), E_UNEXPECTED);
    stock->Release();
    services.hooks.exitGlobalMacros();
    EXPECT_EQ(Call(forms, u"Count", DISPATCH_PROPERTYGET, {}, &result), E_UNEXPECTED);
    forms->Release();
}

#include "libs/qvcore/macros/CustomizeMacroPage.h"
#include "platform/user/TestInput.h"
#include "support/qvtool/commandbars/CommandBars.h"

// The macros page of the customise sheet: a shortcut assigned to a macro is stored with the
// macro and put into the table in force; a key in use moves after the user agrees; removing
// and resetting take the stored shortcuts away as well.
TEST(CustomizeMacroPage, AssignsRemovesAndResetsMacroShortcuts)
{
    ScriptScope scope;
    GlobalMacrosScope macros({u"Alpha", u"Beta"});
    CMacroMenuMgr& manager = GetDefaultMacroMenuMgr();
    CXTPCommandBars bars;
    CXTPShortcutManager* shortcuts = bars.GetShortcutManager();
    ASSERT_NE(shortcuts, nullptr);
    ACCEL save{FVIRTKEY | FCONTROL, 'S', 57603};
    shortcuts->UpdateAcellTable(&save, 1);
    qvmfc::SetMessageBoxHook([](LPCWSTR text, UINT, UINT) {
        ScriptScope::Shown().push_back(text ? text : u"");
        return IDYES;
    });
    auto run = [&](std::vector<HeadlessAnswer> steps) {
        CXTPCustomizeSheet sheet(&bars);
        CQVCustomizeMacroPage page(&sheet);
        sheet.AddPage(&page);
        sheet.SetActivePage(&page);
        steps.push_back({u"Customize", IDOK, {}});
        HeadlessScriptSetForTesting(steps);
        EXPECT_EQ(sheet.DoModal(), IDOK);
        HeadlessScriptSetForTesting({});
        HeadlessLogTakeForTesting();
    };
    auto keyOf = [&](const char16_t* name) {
        for (const auto& record : manager.GetAccelerators())
            if (record.address.GetMacro() == name)
                return record.key;
        return 0;
    };
    auto macroEntries = [&] {
        int n = 0;
        for (const ACCEL& a : shortcuts->GetAccels())
            n += CMacroMenuMgr::IsMacroCommand(a.cmd) ? 1 : 0;
        return n;
    };

    run({{u"Customize", CQVCustomizeMacroPage::kAssign,
          {{CQVCustomizeMacroPage::kMacros, u"Beta"}, {CQVCustomizeMacroPage::kNewKey, u"Ctrl+Shift+B"}}}});
    EXPECT_EQ(keyOf(u"Beta"), 'B');
    ASSERT_EQ(shortcuts->GetAccelCount(), 2);
    EXPECT_EQ(shortcuts->GetAccels()[1].cmd, 45301);

    // Ctrl+S belongs to Save: the user agrees, and Alpha takes it; the macro entries follow
    // their renumbered commands.
    ScriptScope::Shown().clear();
    run({{u"Customize", CQVCustomizeMacroPage::kAssign,
          {{CQVCustomizeMacroPage::kMacros, u"Alpha"}, {CQVCustomizeMacroPage::kNewKey, u"Ctrl+S"}}}});
    EXPECT_EQ(ScriptScope::Shown().size(), 1u);
    EXPECT_EQ(keyOf(u"Alpha"), 'S');
    EXPECT_EQ(shortcuts->GetAccelCount(), 2);
    EXPECT_EQ(macroEntries(), 2);
    const std::vector<ACCEL> expected = manager.MacroShortcutEntries();
    for (const ACCEL& a : expected)
        EXPECT_NE(std::find_if(shortcuts->GetAccels().begin(), shortcuts->GetAccels().end(),
                               [&](const ACCEL& b) { return a.cmd == b.cmd && a.key == b.key; }),
                  shortcuts->GetAccels().end());

    run({{u"Customize", CQVCustomizeMacroPage::kRemove,
          {{CQVCustomizeMacroPage::kMacros, u"Alpha"}, {CQVCustomizeMacroPage::kCurrentKeys, u"Ctrl+S"}}}});
    EXPECT_EQ(keyOf(u"Alpha"), 0);
    EXPECT_EQ(macroEntries(), 1);

    run({{u"Customize", CQVCustomizeMacroPage::kResetAll, {}}});
    EXPECT_TRUE(manager.GetAccelerators().empty());
    EXPECT_EQ(macroEntries(), 0);
    qvmfc::SetMessageBoxHook(nullptr);
}

#include "libs/qvcore/automation/Automation.h"
#include "libs/qvcore/macros/ActiveForms.h"

// A macro form runs as a modal dialog over the form host: its button's script reads the form's
// edit, runs a global macro through "RunMacro" and hands the result back through "ReturnVal".
TEST(MacroFormsRun, AFormsScriptRunsAMacroWithTheFormsValues)
{
    ScriptScope scope;
    MacroServicesScope services;
    CMFMacroModule* module = qvcore::macros::GetGlobalMacros()->GetMacroModules()->GetModule(0);
    int found = 0, pos = 0;
    CString error;
    ASSERT_TRUE(module->ImportFromText(u"Sub Main()\r\nEnd Sub\r\nFunction Twice(n)\r\n Twice = n * 2\r\nEnd Function\r\n",
                                       1, 0, 1, found, error, pos));
    const std::string design = "QVFORM 1\nTITLE Doubler\nSIZE 240 120\n"
                               "CONTROL edit Amount 10 10 100 20 12\n"
                               "CONTROL button Go 10 40 80 24 Go\n"
                               "SCRIPT vbscript\n"
                               "Sub Go_Click()\n"
                               "  ReturnVal.Var(\"result\") = RunMacro.Run(\"Global Macros\", \"Twice\", Amount.Text) & \"/\" & Forms.Active\n"
                               "End Sub\n";
    CQVMacroForm* form = AddForm(*qvcore::macros::GetAppMacroForms(), u"Doubler",
                                 std::vector<BYTE>(design.begin(), design.end()));
    // The form's button (1001, the second control) is pressed, then the form is closed.
    HeadlessScriptSetForTesting({{u"#23123", 1001, {}}, {u"#23123", IDCANCEL, {}}});
    EXPECT_EQ(form->DoModal(), S_OK);
    HeadlessScriptSetForTesting({});
    HeadlessLogTakeForTesting();
    EXPECT_FALSE(form->IsRunning());
    EXPECT_EQ(form->GetFlags(), DWORD(CQVMacroForm::Ready));
    EXPECT_EQ(CQVActiveForms::GetTheQVActiveForms()->GetActiveCount(), 0);

    VARIANT value;
    VariantInit(&value);
    BSTR result = SysAllocString(u"result");
    ASSERT_EQ(CQVReturnVal::Get()->m_xReturnVal.get_Var(result, &value), S_OK);
    SysFreeString(result);
    ASSERT_EQ(value.vt, VT_BSTR);
    EXPECT_EQ(std::u16string(value.bstrVal), u"24/Doubler");
    VariantClear(&value);

    // A form started from a running form's script stacks on top: "Active" names it.
    const std::string inner = "QVFORM 1\nTITLE Inner\nSIZE 100 50\nCONTROL button Ok 0 0 40 20 OK\nSCRIPT vbscript\n"
                              "Sub Ok_Click()\n  ReturnVal.Var(\"nested\") = Forms.Active & \":\" & Forms.Count\nEnd Sub\n";
    AddForm(*qvcore::macros::GetAppMacroForms(), u"Inner", std::vector<BYTE>(inner.begin(), inner.end()));
    const std::string outer = "QVFORM 1\nTITLE Outer\nSIZE 100 50\nCONTROL button Open 0 0 40 20 Open\nSCRIPT vbscript\n"
                              "Sub Open_Click()\n  Forms.ShowForm \"inner\"\nEnd Sub\n";
    CQVMacroForm* outerForm =
        AddForm(*qvcore::macros::GetAppMacroForms(), u"Outer", std::vector<BYTE>(outer.begin(), outer.end()));
    HeadlessScriptSetForTesting({{u"#23123", 1000, {}}, {u"#23123", 1000, {}}, {u"#23123", IDCANCEL, {}},
                                 {u"#23123", IDCANCEL, {}}});
    EXPECT_EQ(outerForm->DoModal(), S_OK);
    HeadlessScriptSetForTesting({});
    HeadlessLogTakeForTesting();
    result = SysAllocString(u"nested");
    ASSERT_EQ(CQVReturnVal::Get()->m_xReturnVal.get_Var(result, &value), S_OK);
    SysFreeString(result);
    ASSERT_EQ(value.vt, VT_BSTR);
    EXPECT_EQ(std::u16string(value.bstrVal), u"Inner:3");
    VariantClear(&value);
    EXPECT_EQ(CQVActiveForms::GetTheQVActiveForms()->GetActiveCount(), 0);

    // Closing or stopping a form that does not run.
    EXPECT_EQ(form->Close(), TYPE_E_ELEMENTNOTFOUND);
    EXPECT_EQ(form->ForseStop(), TYPE_E_ELEMENTNOTFOUND);
}

#include "libs/qvcore/macros/FormTree.h"

namespace {

// A form editor of the test's own: logs the calls and returns a design when asked to write.
class FakeEditor final : public IFormEditor, public IClassFactory {
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown || riid == qvcore::IID_IFormEditor)
            *ppv = static_cast<IFormEditor*>(this);
        else if (riid == IID_IClassFactory)
            *ppv = static_cast<IClassFactory*>(this);
        else {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
    STDMETHODIMP_(ULONG) Release() override { return --refs; }
    STDMETHODIMP CreateInstance(IUnknown*, REFIID riid, void** ppv) override { return QueryInterface(riid, ppv); }
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }
    STDMETHODIMP Reserved3() override { return E_NOTIMPL; }
    STDMETHODIMP Reserved4() override { return E_NOTIMPL; }
    STDMETHODIMP Reserved5() override { return E_NOTIMPL; }
    STDMETHODIMP Reserved6() override { return E_NOTIMPL; }
    STDMETHODIMP Reserved9() override { return E_NOTIMPL; }
    STDMETHODIMP CreateNew(IUnknown*, LONG) override { return log.push_back("new"), S_OK; }
    STDMETHODIMP CancelEdit(IUnknown*, LONG) override { return log.push_back("cancel"), S_OK; }
    STDMETHODIMP GoEdit(IUnknown*, LONG, VARIANT design) override
    {
        log.push_back("edit " + std::to_string(design.parray ? design.parray->rgsabound[0].cElements : 0));
        return S_OK;
    }
    STDMETHODIMP ShowEdit(IUnknown*, LONG) override { return log.push_back("show"), S_OK; }
    STDMETHODIMP PrepareWrite(IUnknown* form, LONG) override
    {
        log.push_back("prepare");
        IQVMacroForm* callback = nullptr;
        form->QueryInterface(qvcore::IID_IQVMacroForm, reinterpret_cast<void**>(&callback));
        VARIANT v = Design({7, 8, 9});
        BSTR title = SysAllocString(u"Edited");
        HRESULT hr = callback->ReturnForm(v, title, 0);
        SysFreeString(title);
        VariantClear(&v);
        callback->Release();
        return hr;
    }
    STDMETHODIMP ShowTree(IUnknown*) override { return log.push_back("tree"), S_OK; }
    ULONG refs = 1;
    std::vector<std::string> log;
};

// The editor's tree object: the notifications it gets.
class FakeTreeSink final : public IEditorFormTree {
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown || riid == qvcore::IID_IEditorFormTree) {
            *ppv = static_cast<IEditorFormTree*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
    STDMETHODIMP_(ULONG) Release() override { return --refs; }
    STDMETHODIMP Reserved3() override { return E_NOTIMPL; }
    STDMETHODIMP Reserved4() override { return E_NOTIMPL; }
    STDMETHODIMP Reserved5() override { return E_NOTIMPL; }
    STDMETHODIMP Reserved6() override { return E_NOTIMPL; }
    STDMETHODIMP OnCollectionsChanged(IUnknown*) override { return log.push_back("collections"), S_OK; }
    STDMETHODIMP OnFormDeleted(IUnknown*, LONG d, LONG) override { return log.push_back("deleted " + std::to_string(d)), S_OK; }
    STDMETHODIMP OnFormAdded(IUnknown*, LONG d, LONG) override { return log.push_back("added " + std::to_string(d)), S_OK; }
    STDMETHODIMP OnFormUpdated(IUnknown*, LONG d, LONG) override { return log.push_back("updated " + std::to_string(d)), S_OK; }
    STDMETHODIMP OnCollectionClosed(IUnknown*, LONG d) override { return log.push_back("closed " + std::to_string(d)), S_OK; }
    STDMETHODIMP OnTreeReleased(IUnknown*) override { return log.push_back("released"), S_OK; }
    STDMETHODIMP OnDocumentRenamed(IUnknown*, LONG d) override { return log.push_back("renamed " + std::to_string(d)), S_OK; }
    ULONG refs = 1;
    std::vector<std::string> log;
};

} // namespace

// The form editor reaches the forms through the tree by identities; the framework hands forms to
// the editor and takes their designs back before writing.
TEST(FormTree, TheEditorListsCreatesEditsAndDeletesFormsByIdentity)
{
    ScriptScope scope;
    MacroServicesScope services;
    CQVMacroFormCollection* forms = qvcore::macros::GetAppMacroForms();
    CQVBaseFormTree* tree = CQVBaseFormTree::GetTheQVBaseFormTree();
    tree->OnAddFormCollection2System(forms); // a tree made earlier in the process learns it now

    // No editor registered: the message, and no form.
    ScriptScope::Shown().clear();
    EXPECT_EQ(tree->AddNewForm(-1), E_UNEXPECTED);
    EXPECT_EQ(forms->GetFormCount(), 0);
    ASSERT_EQ(ScriptScope::Shown().size(), 1u);
    EXPECT_EQ(ScriptScope::Shown()[0], u"The form editor could not be started.");

    FakeEditor editor;
    DWORD cookie = 0;
    ASSERT_EQ(CoRegisterClassObject(qvcore::CLSID_FormEditor, static_cast<IClassFactory*>(&editor),
                                    CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie),
              S_OK);
    FakeTreeSink sink;
    EXPECT_EQ(tree->SetConnection(&sink), S_OK);
    FakeTreeSink other;
    EXPECT_EQ(tree->SetConnection(&other), S_FALSE);

    ASSERT_EQ(tree->AddNewForm(-1), S_OK);
    ASSERT_EQ(forms->GetFormCount(), 1);
    CQVMacroForm* form = forms->GetForm(0);
    EXPECT_EQ(form->GetFlags(), DWORD(CQVMacroForm::Editing | CQVMacroForm::Changed));
    EXPECT_EQ(form->GetFormName().Left(4), u"Form");
    EXPECT_EQ(form->CreateNew(), E_UNEXPECTED); // already in the editor
    const LONG id = LONG(form->GetId());

    // Written: the editor gives the design back first.
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        forms->Write(ar);
    }
    EXPECT_EQ(form->GetFormName(), u"Edited");
    EXPECT_EQ(form->GetData(), (std::vector<BYTE>{7, 8, 9}));
    EXPECT_EQ(form->GetFlags(), DWORD(CQVMacroForm::Editing | CQVMacroForm::Ready));

    VARIANT docs;
    ASSERT_EQ(tree->GetExistsDocuments(&docs), S_OK);
    LONG* values = nullptr;
    SafeArrayAccessData(docs.parray, reinterpret_cast<void**>(&values));
    EXPECT_EQ(docs.parray->rgsabound[0].cElements, 1u);
    EXPECT_EQ(values[0], -1);
    SafeArrayUnaccessData(docs.parray);
    VariantClear(&docs);
    BSTR title = nullptr;
    ASSERT_EQ(tree->GetDocumentTitle(-1, &title), S_OK);
    EXPECT_EQ(std::u16string(title), u"Global Macros");
    SysFreeString(title);
    EXPECT_EQ(tree->GetDocumentTitle(12345, &title), TYPE_E_ELEMENTNOTFOUND);
    ASSERT_EQ(tree->GetFormTitle(-1, id, &title), S_OK);
    EXPECT_EQ(std::u16string(title), u"Edited");
    SysFreeString(title);
    EXPECT_EQ(tree->GetFormTitle(-1, id + 1000, &title), TYPE_E_ELEMENTNOTFOUND);
    EXPECT_EQ(tree->EditForm(-1, id), S_OK); // held already: brought forward

    EXPECT_EQ(tree->DeleteForm(-1, id), S_OK);
    EXPECT_EQ(forms->GetFormCount(), 0);
    EXPECT_EQ(editor.log, (std::vector<std::string>{"new", "prepare", "show", "cancel"}));
    EXPECT_EQ(sink.log, (std::vector<std::string>{"added -1", "updated -1", "deleted -1"}));
    EXPECT_TRUE(other.log.empty());
    EXPECT_FALSE(CQVConnect2EditorForms::Get().IsStarted()); // the last edited form went

    // A running form cannot be deleted: the tree is asked while the form's dialog runs.
    const std::string design = "QVFORM 1\nTITLE Busy\nSIZE 50 20\nSCRIPT vbscript\n";
    CQVMacroForm* busy = AddForm(*forms, u"Busy", std::vector<BYTE>(design.begin(), design.end()));
    static CQVBaseFormTree* s_tree;
    static LONG s_id;
    static HRESULT s_deleted;
    s_tree = tree;
    s_id = LONG(busy->GetId());
    s_deleted = S_OK;
    WNDCLASSW probeClass{};
    probeClass.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_USER + 7) {
            s_deleted = s_tree->DeleteForm(-1, s_id);
            return 0;
        }
        return DefWindowProcW(h, m, w, l);
    };
    probeClass.lpszClassName = u"QvFormDeleteProbe";
    RegisterClassW(&probeClass);
    HWND probe = CreateWindowExW(0, u"QvFormDeleteProbe", u"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(probe, nullptr);
    PostMessageW(probe, WM_USER + 7, 0, 0);
    HeadlessScriptSetForTesting({{u"#23123", IDCANCEL, {}}});
    EXPECT_EQ(busy->DoModal(), S_OK);
    HeadlessScriptSetForTesting({});
    HeadlessLogTakeForTesting();
    EXPECT_EQ(s_deleted, HRESULT(0x80007001));
    EXPECT_EQ(forms->FindForm(u"Busy"), busy);
    DestroyWindow(probe);

    EXPECT_EQ(tree->ReleaseConnection(), S_OK);
    CoRevokeClassObject(cookie);
    tree->Release();
}

#include "platform/mfcui/DialogControls.h"
#include "support/qvtool/commandbars/Control.h"
#include "support/qvtool/commandbars/Controls.h"
#include "support/qvtool/commandbars/CustomizeSheet.h"
#include "support/qvtool/commandbars/FrameWnd.h"
#include "support/qvtool/commandbars/ToolBar.h"

// The macro list draws each macro as its button and, pressed on a macro, selects it, tells the
// page and drags the button: dropped on a tool bar, the bar gets the macro's button there.
TEST(CustomizeMacroPage, AMacroPressedInTheListIsDraggedOntoAToolBar)
{
    auto* frame = new CXTPFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, u"Macros", WS_OVERLAPPEDWINDOW, CRect(0, 0, 600, 300)));
    ASSERT_TRUE(frame->InitCommandBars());
    CXTPCommandBars* bars = frame->GetCommandBars();
    CXTPToolBar* bar = bars->Add(u"Standard", xtpBarTop);
    ASSERT_NE(bar, nullptr);
    bar->GetControls()->Add(xtpControlButton, 57603)->SetCaption(u"Save");
    bar->GetControls()->Add(xtpControlButton, 57607)->SetCaption(u"Print");
    frame->RecalcLayout();
    frame->ShowWindow(SW_SHOW);
    TestPumpMessages();

    // The page's list in a window of its own below the frame, with two macro buttons.
    ASSERT_TRUE(AfxRegisterControlClasses());
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), u"page", WS_POPUP | WS_VISIBLE, 0, 400, 300, 200, nullptr,
                               nullptr));
    HWND listWnd = ::CreateWindowExW(0, u"ListBox", u"", WS_CHILD | WS_VISIBLE | LBS_NOTIFY, 10, 10, 200, 150, owner.m_hWnd,
                                     reinterpret_cast<HMENU>(INT_PTR(CQVCustomizeMacroPage::kMacros)), nullptr, nullptr);
    ASSERT_NE(listWnd, nullptr);
    CQVCustomizeMacroPage::CMacroListBox list;
    ASSERT_TRUE(list.SubclassWindow(listWnd));
    list.SetCommandBars(bars);
    XTP_COMMANDBARS_CATEGORYINFO category(u"Macros", bars);
    for (auto [id, name] : {std::pair{300, u"Alpha"}, std::pair{301, u"Beta"}}) {
        CXTPControl* c = category.pControls->Add(xtpControlButton, id);
        c->SetCaption(name);
        const int item = list.AddString(name);
        list.SetItemData(item, DWORD_PTR(c));
    }
    list.SetCurSel(0);

    const CRect first = bar->GetControls()->GetAt(0)->GetRect();
    POINT drop{first.left + 1, first.CenterPoint().y};
    ::ClientToScreen(bar->m_hWnd, &drop);
    RECT row{};
    list.SendMessage(LB_GETITEMRECT, 1, LPARAM(&row));
    TestInputMouseAt(listWnd, WM_LBUTTONDOWN, 5, (row.top + row.bottom) / 2);
    TestInputMouse(WM_MOUSEMOVE, drop);
    TestInputMouse(WM_LBUTTONUP, drop);
    TestPumpMessages();

    EXPECT_EQ(list.GetCurSel(), 1);
    ASSERT_EQ(bar->GetControls()->GetCount(), 3);
    EXPECT_EQ(bar->GetControls()->GetAt(0)->GetID(), 301); // before the first button
    EXPECT_EQ(bar->GetControls()->GetAt(0)->GetCaption(), u"Beta");
    EXPECT_EQ(bars->GetDragControl(), nullptr);

    // The list paints each macro as its button, the selected one as selected.
    const std::string png = (std::filesystem::temp_directory_path() / "qvcore-macro-list.png").string();
    EXPECT_TRUE(UserSaveWindowPng(listWnd, png.c_str()));
    std::filesystem::remove(png);
    list.UnsubclassWindow();
    owner.DestroyWindow();
    frame->DestroyWindow();
    HeadlessLogTakeForTesting();
}
