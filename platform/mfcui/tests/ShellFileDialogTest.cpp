/*
 * Runs the shell's open and save dialogs through their COM interfaces, with a script in place of
 * the user. The fixture builds a temporary folder holding a.doc and an empty sub folder. A typical
 * test creates a dialog, attaches an Events listener with Advise, sets the start folder, loads the
 * script and calls Show, then compares result, folder and event log. The script must be loaded
 * before Show, because a dialog with no entry left is cancelled.
 */
#include "platform/mfcui/ShObjIdl.h"

#include "platform/com/ObjBase.h"
#include "platform/user/TestInput.h"
#include "platform/win/File.h"
#include "platform/win/Path.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// IDs by which a script entry addresses the dialog's controls. The type box takes a 1-based index
// as text, so "2" selects the second filter.
constexpr int kFolderBox = 1137, kTypeBox = 1136, kFileNameBox = 1148;

// Records the events of one dialog; answers OnFileOk with m_fileOk and OnOverwrite with
// m_overwrite.
class Events final : public IFileDialogEvents, public IFileDialogControlEvents {
public:
    std::vector<std::u16string> log;
    HRESULT m_fileOk = S_OK;
    FDE_OVERWRITE_RESPONSE m_overwrite = FDEOR_DEFAULT;
    // If set, OnItemSelected closes this dialog. It is a borrowed pointer without a reference, so
    // the dialog must outlive its use here.
    IFileDialog* m_closeOnItem = nullptr;

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        // Each base interface has its own vtable, so the cast has to match the requested ID.
        // IID_IUnknown gets the same pointer every time, as COM identity demands.
        if (riid == IID_IUnknown || riid == IID_IFileDialogEvents)
            *ppv = static_cast<IFileDialogEvents*>(this);
        else if (riid == IID_IFileDialogControlEvents)
            *ppv = static_cast<IFileDialogControlEvents*>(this);
        else
            return *ppv = nullptr, E_NOINTERFACE;
        return S_OK;
    }
    // The counts are constant because the object lives on the test's stack and must not be deleted
    // by Release. A test therefore calls Unadvise before the object goes out of scope.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }

    STDMETHODIMP OnFileOk(IFileDialog* pfd) override
    {
        IShellItem* item = nullptr;
        // The condition is evaluated first, so item is filled before Name reads it. The result can
        // already be queried here, while Show is still running.
        log.push_back(SUCCEEDED(pfd->GetResult(&item)) ? u"fileok " + Name(item) : u"fileok ?");
        if (item)
            item->Release();
        // S_OK lets the dialog close with the file; S_FALSE keeps it open.
        return m_fileOk;
    }
    STDMETHODIMP OnFolderChanging(IFileDialog*, IShellItem* psi) override
    {
        log.push_back(u"changing " + Name(psi));
        return S_OK;
    }
    STDMETHODIMP OnFolderChange(IFileDialog*) override
    {
        log.push_back(u"folder");
        return S_OK;
    }
    STDMETHODIMP OnSelectionChange(IFileDialog*) override
    {
        log.push_back(u"selection");
        return S_OK;
    }
    STDMETHODIMP OnShareViolation(IFileDialog*, IShellItem*, FDE_SHAREVIOLATION_RESPONSE*) override { return S_OK; }
    STDMETHODIMP OnTypeChange(IFileDialog* pfd) override
    {
        UINT i = 0;
        pfd->GetFileTypeIndex(&i);
        // Builds a single digit, index 2 giving "type 2". An index above 9 would produce some
        // other character.
        log.push_back(u"type " + std::u16string(1, char16_t(u'0' + i)));
        return S_OK;
    }
    STDMETHODIMP OnOverwrite(IFileDialog*, IShellItem*, FDE_OVERWRITE_RESPONSE* r) override
    {
        log.push_back(u"overwrite");
        *r = m_overwrite;
        return S_OK;
    }
    STDMETHODIMP OnItemSelected(IFileDialogCustomize*, DWORD ctl, DWORD item) override
    {
        // Control and item IDs are logged as one digit each: control 0 with item 3 gives "item
        // 0/3".
        log.push_back(u"item " + std::u16string(1, char16_t(u'0' + ctl)) + u"/" + std::u16string(1, char16_t(u'0' + item)));
        // Close is called from inside the callback; Show then returns the code passed here.
        if (m_closeOnItem)
            m_closeOnItem->Close(E_ABORT);
        return S_OK;
    }
    STDMETHODIMP OnButtonClicked(IFileDialogCustomize*, DWORD) override { return S_OK; }
    STDMETHODIMP OnCheckButtonToggled(IFileDialogCustomize*, DWORD, BOOL) override { return S_OK; }
    STDMETHODIMP OnControlActivating(IFileDialogCustomize*, DWORD) override { return S_OK; }

    // Gives "?" for a null item or a failed call, so a log entry can always be built. The returned
    // string belongs to the caller and is copied before it is freed.
    static std::u16string Name(IShellItem* item)
    {
        LPWSTR name = nullptr;
        if (!item || FAILED(item->GetDisplayName(SIGDN_NORMALDISPLAY, &name)))
            return u"?";
        std::u16string s = name;
        CoTaskMemFree(name);
        return s;
    }
};

// Gives each test a folder of its own in m_dir, so files left or changed by one cannot affect
// another.
class ShellFileDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qvmfc::RegisterShellFileDialogClasses();
        WCHAR tmp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, tmp);
        WCHAR name[MAX_PATH] = {};
        // With 0 as the number, GetTempFileNameW creates the file to reserve the name. The file
        // must be deleted before a directory can take that name.
        GetTempFileNameW(tmp, u"sd", 0, name);
        DeleteFileW(name);
        m_dir = name;
        ASSERT_TRUE(CreateDirectoryW(m_dir.c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryW((m_dir + u"\\sub").c_str(), nullptr));
        // An empty file is enough: opening needs it to exist, and saving needs it to be in the
        // way. The handle is opened without sharing, so it is closed before a test touches the
        // file.
        HANDLE h = CreateFileW((m_dir + u"\\a.doc").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        CloseHandle(h);
    }
    void TearDown() override
    {
        // Drops unused entries, which could otherwise answer a dialog of the next test.
        HeadlessScriptSetForTesting({});
        // RemoveDirectoryW takes only empty directories, so the contents go before m_dir.
        DeleteFileW((m_dir + u"\\a.doc").c_str());
        RemoveDirectoryW((m_dir + u"\\sub").c_str());
        RemoveDirectoryW(m_dir.c_str());
    }
    // Returns one reference that the caller releases, or null if creation failed, as EXPECT does
    // not stop the test. The interface ID is derived from I, which keeps the cast to void** in
    // step with the pointer type.
    template <class I>
    I* Create(const CLSID& clsid)
    {
        I* p = nullptr;
        EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, qvcom::uuid_of<I>(), reinterpret_cast<void**>(&p)), S_OK);
        return p;
    }
    // A failed ASSERT leaves only this helper; the calling test carries on.
    void SetFolder(IFileDialog* d, const std::u16string& path)
    {
        IShellItem* item = nullptr;
        ASSERT_EQ(SHCreateItemFromParsingName(path.c_str(), nullptr, IID_IShellItem, reinterpret_cast<void**>(&item)),
                  S_OK);
        d->SetFolder(item);
        item->Release();
    }
    static std::u16string Path(IShellItem* item)
    {
        LPWSTR name = nullptr;
        if (FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, &name)))
            return {};
        std::u16string s = name;
        CoTaskMemFree(name);
        return s;
    }
    std::u16string m_dir;
};

// The order matters, since tests select by 1-based index. Index 2 is "Word", whose first pattern
// supplies the extension doc in the save test.
const COMDLG_FILTERSPEC kTypes[] = {{u"Text", u"*.txt"}, {u"Word", u"*.doc;*.dot"}};

TEST_F(ShellFileDialogTest, OpenAnswersTheScriptedFileTypeAndEvents)
{
    IFileOpenDialog* d = Create<IFileOpenDialog>(CLSID_FileOpenDialog);
    ASSERT_NE(d, nullptr);
    Events ev;
    DWORD cookie = 0;
    ASSERT_EQ(d->Advise(&ev, &cookie), S_OK);
    ASSERT_EQ(d->SetFileTypes(2, kTypes), S_OK);
    // File types can be set once per dialog; a second call is refused even with the same list.
    EXPECT_EQ(d->SetFileTypes(2, kTypes), E_UNEXPECTED);
    SetFolder(d, m_dir);
    HeadlessScriptSetForTesting({{u"Open", IDOK, {{kTypeBox, u"2"}, {kFileNameBox, u"a.doc"}}}});
    ASSERT_EQ(d->Show(nullptr), S_OK);
    IShellItem* result = nullptr;
    ASSERT_EQ(d->GetResult(&result), S_OK);
    EXPECT_EQ(Path(result), m_dir + u"\\a.doc");
    result->Release();
    UINT type = 0;
    d->GetFileTypeIndex(&type);
    EXPECT_EQ(type, 2u);
    // The type box comes first in the script, so its event precedes the selection. OnFileOk comes
    // last, once the file is known.
    std::vector<std::u16string> expected{u"type 2", u"selection", u"fileok a.doc"};
    EXPECT_EQ(ev.log, expected);
    EXPECT_EQ(d->Unadvise(cookie), S_OK);
    // A count of zero shows that neither the listener nor the result item still holds the dialog.
    EXPECT_EQ(d->Release(), 0u);
}

TEST_F(ShellFileDialogTest, FolderNamesNavigateAndRefusalsKeepTheDialog)
{
    IFileOpenDialog* d = Create<IFileOpenDialog>(CLSID_FileOpenDialog);
    Events ev;
    // Refuses each file that reaches OnFileOk, so the dialog cannot end with a result.
    ev.m_fileOk = S_FALSE;
    DWORD cookie = 0;
    d->Advise(&ev, &cookie);
    SetFolder(d, m_dir);
    // "sub" is a folder, so OK enters it instead of closing. "..\a.doc" is then resolved from
    // there to the file in m_dir and refused by the handler. With no third entry the dialog is
    // cancelled.
    HeadlessScriptSetForTesting({{u"Open", IDOK, {{kFileNameBox, u"sub"}}},
                                 {u"Open", IDOK, {{kFileNameBox, u"..\\a.doc"}}}});
    EXPECT_EQ(d->Show(nullptr), HRESULT_FROM_WIN32(ERROR_CANCELLED));
    IShellItem* folder = nullptr;
    ASSERT_EQ(d->GetFolder(&folder), S_OK);
    // The relative name led to a file in the parent folder but did not move the dialog there.
    EXPECT_EQ(Path(folder), m_dir + u"\\sub");
    folder->Release();
    std::vector<std::u16string> expected{u"selection", u"changing sub", u"folder", u"selection", u"fileok a.doc"};
    EXPECT_EQ(ev.log, expected);
    IShellItem* result = nullptr;
    EXPECT_EQ(d->GetResult(&result), E_UNEXPECTED);
    d->Unadvise(cookie);
    d->Release();
}

TEST_F(ShellFileDialogTest, SaveTakesTheTypeExtensionAndAsksTheHandlerBeforeReplacing)
{
    IFileSaveDialog* d = Create<IFileSaveDialog>(CLSID_FileSaveDialog);
    IFileOpenDialog* notOpen = nullptr;
    EXPECT_EQ(d->QueryInterface(IID_IFileOpenDialog, reinterpret_cast<void**>(&notOpen)), E_NOINTERFACE);
    Events ev;
    // Refusing the overwrite sends the dialog back for another name instead of ending it.
    ev.m_overwrite = FDEOR_REFUSE;
    DWORD cookie = 0;
    d->Advise(&ev, &cookie);
    d->SetFileTypes(2, kTypes);
    d->SetFileTypeIndex(2);
    // The selected file type wins over this default: type 2 turns "a" into "a.doc", not "a.txt".
    d->SetDefaultExtension(u"txt");
    SetFolder(d, m_dir);
    // "a" becomes a.doc, which exists, so the handler is asked and refuses. "b" becomes b.doc,
    // which does not exist, and is accepted.
    HeadlessScriptSetForTesting({{u"Save As", IDOK, {{kFileNameBox, u"a"}}}, {u"Save As", IDOK, {{kFileNameBox, u"b"}}}});
    ASSERT_EQ(d->Show(nullptr), S_OK);
    IShellItem* result = nullptr;
    ASSERT_EQ(d->GetResult(&result), S_OK);
    EXPECT_EQ(Path(result), m_dir + u"\\b.doc");
    result->Release();
    EXPECT_EQ(ev.log.front(), u"selection");
    EXPECT_EQ(ev.log[1], u"overwrite");
    d->Unadvise(cookie);
    d->Release();
}

TEST_F(ShellFileDialogTest, OpenDropDownItemsReachTheControlEvents)
{
    IFileOpenDialog* d = Create<IFileOpenDialog>(CLSID_FileOpenDialog);
    IFileDialogCustomize* c = nullptr;
    // c is a second reference to the same dialog and needs its own Release.
    ASSERT_EQ(d->QueryInterface(IID_IFileDialogCustomize, reinterpret_cast<void**>(&c)), S_OK);
    ASSERT_EQ(c->EnableOpenDropDown(0), S_OK);
    for (DWORD i = 1; i <= 4; ++i)
        ASSERT_EQ(c->AddControlItem(0, i, u"mode"), S_OK);
    // Item IDs must be unique within a control, and 2 was added by the loop. The next call fails
    // because no control 7 exists.
    EXPECT_EQ(c->AddControlItem(0, 2, u"again"), E_INVALIDARG);
    EXPECT_EQ(c->AddControlItem(7, 1, u"no control"), E_INVALIDARG);
    Events ev;
    DWORD cookie = 0;
    d->Advise(&ev, &cookie);
    SetFolder(d, m_dir);
    // The drop-down is addressed by its control ID 0, next to the dialog's own boxes, and "3"
    // selects item 3.
    HeadlessScriptSetForTesting({{u"Open", IDOK, {{0, u"3"}, {kFileNameBox, u"a.doc"}}}});
    ASSERT_EQ(d->Show(nullptr), S_OK);
    DWORD mode = 0;
    EXPECT_EQ(c->GetSelectedControlItem(0, &mode), S_OK);
    EXPECT_EQ(mode, 3u);
    EXPECT_EQ(ev.log.front(), u"item 0/3");

    // A handler may end the dialog itself.
    ev.m_closeOnItem = d;
    HeadlessScriptSetForTesting({{u"Open", IDOK, {{0, u"2"}, {kFileNameBox, u"a.doc"}}}});
    EXPECT_EQ(d->Show(nullptr), E_ABORT);
    d->Unadvise(cookie);
    c->Release();
    d->Release();
}

TEST_F(ShellFileDialogTest, ClientRemembersItsLastFolderAndMissingItemsAreRefused)
{
    // Both dialogs below pass this GUID; it is what links the second one to the folder the first
    // one left.
    const GUID client = qvcom::ParseGuidLiteral("7d5fe367-e148-4a96-b326-42ef237a3662");
    IFileOpenDialog* d = Create<IFileOpenDialog>(CLSID_FileOpenDialog);
    d->SetClientGuid(client);
    // Starts in sub so that the script has to move to m_dir. The second dialog can then know m_dir
    // only from what was remembered, not from a SetFolder call.
    SetFolder(d, m_dir + u"\\sub");
    HeadlessScriptSetForTesting({{u"Open", IDOK, {{kFolderBox, m_dir}, {kFileNameBox, u"a.doc"}}}});
    ASSERT_EQ(d->Show(nullptr), S_OK);
    d->Release();
    d = Create<IFileOpenDialog>(CLSID_FileOpenDialog);
    d->SetClientGuid(client);
    HeadlessScriptSetForTesting({});
    // Even a cancelled dialog has settled on its start folder, which GetFolder reports afterwards.
    EXPECT_EQ(d->Show(nullptr), HRESULT_FROM_WIN32(ERROR_CANCELLED));
    IShellItem* folder = nullptr;
    ASSERT_EQ(d->GetFolder(&folder), S_OK);
    EXPECT_EQ(Path(folder), m_dir);
    folder->Release();
    d->Release();

    IShellItem* missing = nullptr;
    EXPECT_EQ(SHCreateItemFromParsingName((m_dir + u"\\none").c_str(), nullptr, IID_IShellItem,
                                          reinterpret_cast<void**>(&missing)),
              HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(missing, nullptr);
}

TEST_F(ShellFileDialogTest, WithoutAFolderItStartsInTheDocumentsFolderNotTheProcesssOwn)
{
    // Documents present, then missing: the profile folder above it, never the current folder.
    const char* old = std::getenv("XDG_DOCUMENTS_DIR");
    // Copied, because the setenv calls below may invalidate the pointer from getenv.
    const std::string saved = old ? old : "";
    const std::string documents = qvwin::ToLinuxPath(m_dir + u"\\sub");
    WCHAR cwd[MAX_PATH] = {};
    // The loop changes the current folder for the whole process, so it is put back before TearDown
    // removes the directories.
    GetCurrentDirectoryW(MAX_PATH, cwd);
    for (const std::string& folder : {documents, qvwin::ToLinuxPath(m_dir + u"\\none")}) {
        SCOPED_TRACE(folder);
        ::setenv("XDG_DOCUMENTS_DIR", folder.c_str(), 1);
        // The current folder is always one that would be a wrong answer: m_dir while sub is
        // expected, then sub while m_dir is expected as the parent of the missing "none".
        ASSERT_TRUE(SetCurrentDirectoryW(folder == documents ? m_dir.c_str() : (m_dir + u"\\sub").c_str()));
        IFileOpenDialog* d = Create<IFileOpenDialog>(CLSID_FileOpenDialog);
        HeadlessScriptSetForTesting({});
        EXPECT_EQ(d->Show(nullptr), HRESULT_FROM_WIN32(ERROR_CANCELLED));
        IShellItem* shown = nullptr;
        ASSERT_EQ(d->GetFolder(&shown), S_OK);
        EXPECT_EQ(qvwin::ToLinuxPath(Path(shown)), folder == documents ? documents : qvwin::ToLinuxPath(m_dir));
        shown->Release();
        d->Release();
    }
    SetCurrentDirectoryW(cwd);
    // A variable that was not set is removed again, since set but empty is a different state.
    if (old)
        ::setenv("XDG_DOCUMENTS_DIR", saved.c_str(), 1);
    else
        ::unsetenv("XDG_DOCUMENTS_DIR");
}

} // namespace
