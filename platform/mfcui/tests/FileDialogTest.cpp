#include "platform/mfcui/FileDialog.h"

#include "platform/mfcui/DialogControls.h"
#include "platform/user/TestInput.h"
#include "platform/win/File.h"
#include "platform/win/WString.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::u16string Cwd()
{
    WCHAR buf[MAX_PATH] = {};
    DWORD n = GetCurrentDirectoryW(MAX_PATH, buf);
    return std::u16string(buf, n);
}

// A fresh folder with "a.txt" and a subfolder "sub"; the current folder is restored after.
class FileDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_savedCwd = Cwd();
        WCHAR tmp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, tmp);
        WCHAR name[MAX_PATH] = {};
        GetTempFileNameW(tmp, u"fd", 0, name);
        DeleteFileW(name);
        m_dir = name;
        ASSERT_TRUE(CreateDirectoryW(m_dir.c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryW((m_dir + u"\\sub").c_str(), nullptr));
        Touch(m_dir + u"\\a.txt");
        HeadlessLogTakeForTesting();
    }
    void TearDown() override
    {
        SetCurrentDirectoryW(m_savedCwd.c_str());
        HeadlessScriptSetForTesting({});
        for (const char16_t* f : {u"\\a.txt", u"\\b.doc", u"\\sub\\c.txt"})
            DeleteFileW((m_dir + f).c_str());
        RemoveDirectoryW((m_dir + u"\\sub").c_str());
        RemoveDirectoryW(m_dir.c_str());
    }
    static void Touch(const std::u16string& path)
    {
        HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        CloseHandle(h);
    }

    std::u16string m_savedCwd;
    std::u16string m_dir;
};

// Records what the framework tells a file dialog, with the folder it saw at each step.
class CRecordingDialog : public CFileDialog {
public:
    using CFileDialog::CFileDialog;
    std::vector<std::u16string> m_events;
    int m_refuseNames = 0;

protected:
    BOOL OnInitDialog() override
    {
        m_events.push_back(u"init");
        return CFileDialog::OnInitDialog();
    }
    void OnInitDone() override { m_events.push_back(u"initdone"); }
    void OnTypeChange() override
    {
        m_events.push_back(u"type " + std::u16string(1, char16_t(u'0' + m_ofn.nFilterIndex)));
    }
    void OnFolderChange() override { m_events.push_back(u"folder " + std::u16string(GetFolderPath().GetString())); }
    void OnFileNameChange() override { m_events.push_back(u"name"); }
    BOOL OnFileNameOK() override
    {
        m_events.push_back(u"ok " + std::u16string(GetPathName().GetString()));
        return m_refuseNames-- > 0;
    }
};

TEST_F(FileDialogTest, OpensAScriptedFileWithItsTypeAndNotifications)
{
    HeadlessScriptSetForTesting({{u"Open", IDOK, {{cmb1, u"2"}, {cmb13, u"a.txt"}}}});
    CRecordingDialog dlg(TRUE, u"txt", nullptr, OFN_FILEMUSTEXIST, u"Documents|*.doc|Text|*.txt||");
    dlg.m_ofn.lpstrInitialDir = m_dir.c_str();
    ASSERT_EQ(dlg.DoModal(), IDOK);
    const std::u16string path = m_dir + u"\\a.txt";
    EXPECT_EQ(std::u16string(dlg.GetPathName().GetString()), path);
    EXPECT_EQ(std::u16string(dlg.GetFileName().GetString()), u"a.txt");
    EXPECT_EQ(std::u16string(dlg.GetFileExt().GetString()), u"txt");
    EXPECT_EQ(std::u16string(dlg.GetFileTitle().GetString()), u"a");
    EXPECT_EQ(dlg.m_ofn.nFilterIndex, 2u);
    EXPECT_EQ(dlg.m_ofn.nFileOffset, WORD(m_dir.size() + 1));
    EXPECT_EQ(dlg.m_ofn.nFileExtension, WORD(m_dir.size() + 3));
    std::vector<std::u16string> expected{u"init", u"folder " + m_dir, u"initdone", u"type 2", u"name", u"ok " + path};
    EXPECT_EQ(dlg.m_events, expected);
    EXPECT_EQ(dlg.m_hWnd, nullptr);
}

TEST_F(FileDialogTest, RefusedNameKeepsTheDialogForTheNextAnswer)
{
    HeadlessScriptSetForTesting({{u"Pick", IDOK, {{cmb13, u"a.txt"}}}, {u"Pick", IDOK, {{cmb13, u"sub"}}},
                                 {u"Pick", IDOK, {{cmb13, u"c.txt"}}}});
    CRecordingDialog dlg(TRUE, nullptr, nullptr, 0, u"All|*.*||");
    dlg.m_ofn.lpstrInitialDir = m_dir.c_str();
    dlg.m_ofn.lpstrTitle = u"Pick";
    dlg.m_refuseNames = 1;
    ASSERT_EQ(dlg.DoModal(), IDOK);
    // The second answer names a folder: OK goes there and the dialog stays.
    EXPECT_EQ(std::u16string(dlg.GetPathName().GetString()), m_dir + u"\\sub\\c.txt");
    EXPECT_NE(std::find(dlg.m_events.begin(), dlg.m_events.end(), u"folder " + m_dir + u"\\sub"), dlg.m_events.end());
    // Without OFN_NOCHANGEDIR the current folder is the one last shown.
    EXPECT_EQ(Cwd(), m_dir + u"\\sub");
}

TEST_F(FileDialogTest, NoChangeDirRestoresTheCurrentFolder)
{
    const std::u16string before = Cwd();
    HeadlessScriptSetForTesting({{u"Open", IDOK, {{cmb2, m_dir + u"\\sub"}, {cmb13, u"x.txt"}}}});
    CFileDialog dlg(TRUE, nullptr, nullptr, OFN_NOCHANGEDIR);
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(std::u16string(dlg.GetPathName().GetString()), m_dir + u"\\sub\\x.txt");
    EXPECT_EQ(Cwd(), before);
}

TEST_F(FileDialogTest, MissingFileIsRefusedAndUnansweredDialogCancels)
{
    HeadlessScriptSetForTesting({{u"Open", IDOK, {{cmb13, u"missing.txt"}}}, {u"File not found", IDOK, {}}});
    CFileDialog dlg(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST);
    dlg.m_ofn.lpstrInitialDir = m_dir.c_str();
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    auto log = HeadlessLogTakeForTesting();
    ASSERT_FALSE(log.empty());
    EXPECT_NE(log.back().find(u"cancelled: no one to answer it"), std::u16string::npos);
}

TEST_F(FileDialogTest, SaveAsksBeforeReplacingAndAddsTheDefaultExtension)
{
    HeadlessScriptSetForTesting({{u"Save As", IDOK, {{cmb13, u"a"}}},
                                 {u"already exists", IDNO, {}},
                                 {u"Save As", IDOK, {{cmb13, u"b"}}}});
    CFileDialog dlg(FALSE, u"doc", u"draft", OFN_OVERWRITEPROMPT, u"Word|*.doc||");
    dlg.m_ofn.lpstrDefExt = u"txt";
    dlg.m_ofn.lpstrInitialDir = m_dir.c_str();
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(std::u16string(dlg.GetPathName().GetString()), m_dir + u"\\b.txt");
}

// A dialog with a child template of its own, as the framework's places dialog has.
class CTemplateDialog : public CFileDialog {
public:
    CTemplateDialog() : CFileDialog(TRUE)
    {
        m_ofn.Flags |= OFN_ENABLETEMPLATE;
        m_ofn.lpTemplateName = MAKEINTRESOURCEW(700);
        m_ofn.hInstance = nullptr;
    }
    UINT m_checked = 99;
    std::u16string m_parentClass;

protected:
    BOOL OnInitDialog() override
    {
        WCHAR cls[64] = {};
        GetClassNameW(::GetParent(m_hWnd), cls, 64);
        m_parentClass = cls;
        return CFileDialog::OnInitDialog();
    }
    BOOL OnFileNameOK() override
    {
        m_checked = IsDlgButtonChecked(1200);
        return FALSE;
    }
};

TEST_F(FileDialogTest, ChildTemplateSitsInTheFrameAndTakesScriptedValues)
{
    HeadlessScriptSetForTesting({{u"Open", IDOK, {{1200, u"1"}, {cmb13, m_dir + u"\\a.txt"}}}});
    CTemplateDialog dlg;
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_checked, UINT(BST_CHECKED));
    EXPECT_EQ(dlg.m_parentClass, u"QvCommonFileDialog");
}

UINT_PTR CALLBACK RecordingHook(HWND, UINT msg, WPARAM, LPARAM lParam);
std::vector<UINT> g_hookCodes;
OPENFILENAMEW* g_hookOfn = nullptr;

UINT_PTR CALLBACK RecordingHook(HWND, UINT msg, WPARAM, LPARAM lParam)
{
    if (msg == WM_INITDIALOG) {
        g_hookOfn = reinterpret_cast<OPENFILENAMEW*>(lParam);
        g_hookCodes.push_back(0);
    } else if (msg == WM_NOTIFY) {
        g_hookCodes.push_back(reinterpret_cast<const OFNOTIFYW*>(lParam)->hdr.code);
    }
    return 0;
}

TEST_F(FileDialogTest, PlainCallRunsItsHookAndReportsASmallBuffer)
{
    g_hookCodes.clear();
    WCHAR file[MAX_PATH] = {};
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.lpstrFilter = u"Text\0*.txt\0";
    ofn.lpstrFile = file;
    ofn.nMaxFile = MAX_PATH;
    ofn.lpstrInitialDir = m_dir.c_str();
    ofn.Flags = OFN_EXPLORER | OFN_ENABLEHOOK | OFN_FILEMUSTEXIST;
    ofn.lpfnHook = &RecordingHook;
    HeadlessScriptSetForTesting({{u"Open", IDOK, {{cmb13, u"a.txt"}}}});
    ASSERT_TRUE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(std::u16string(file), m_dir + u"\\a.txt");
    EXPECT_EQ(g_hookOfn, &ofn);
    std::vector<UINT> expected{0, CDN_FOLDERCHANGE, CDN_INITDONE, CDN_SELCHANGE, CDN_FILEOK};
    EXPECT_EQ(g_hookCodes, expected);

    WCHAR small[4] = {};
    ofn.lpstrFile = small;
    ofn.nMaxFile = 4;
    HeadlessScriptSetForTesting({{u"Open", IDOK, {{cmb13, u"a.txt"}}}});
    EXPECT_FALSE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), DWORD(FNERR_BUFFERTOOSMALL));
    EXPECT_EQ(small[0], WCHAR(m_dir.size() + 7));
}

} // namespace
