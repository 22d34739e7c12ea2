// MFC finds resources in the language library set as the resource handle first, then in the
// program.
#include "platform/mfc/AfxResource.h"
#include "platform/mfcui/Dialog.h"
#include "platform/mfcui/FrameWnd.h"
#include "platform/mfcui/Menu.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/TestInput.h"
#include "platform/win/Module.h"

#include <gtest/gtest.h>

namespace {

class CCaptionDlg : public CDialog {
public:
    CCaptionDlg() : CDialog(100u) {}
    CString m_caption;
    BOOL OnInitDialog() override
    {
        GetWindowText(m_caption);
        return CDialog::OnInitDialog();
    }
};

struct ResetResourceHandle {
    ~ResetResourceHandle() { AfxSetResourceHandle(nullptr); }
};

CString MenuTitle(UINT id)
{
    CMenu menu;
    CString title;
    if (menu.LoadMenu(id))
        menu.GetMenuString(0, title, MF_BYPOSITION);
    return title;
}

CString DialogCaption()
{
    HeadlessScriptSetForTesting({{u"#100", IDOK, {}}});
    CCaptionDlg dlg;
    dlg.DoModal();
    return dlg.m_caption;
}

TEST(ResourceHandle, LanguageLibraryComesFirstAndTheProgramFillsIn)
{
    EXPECT_EQ(AfxGetResourceHandle(), AfxGetInstanceHandle());
    CString text;
    ASSERT_TRUE(text.LoadString(3001));
    EXPECT_EQ(text, CString(u"Make the selection bold\nBold"));
    EXPECT_EQ(MenuTitle(300), CString(u"&File"));
    EXPECT_EQ(DialogCaption(), CString(u"Settings"));

    HMODULE lang = LoadLibraryW(u"qvmfclangmod");
    ASSERT_NE(lang, nullptr);
    ResetResourceHandle reset;
    AfxSetResourceHandle(lang);
    EXPECT_EQ(AfxGetResourceHandle(), lang);

    ASSERT_TRUE(text.LoadString(3001));
    EXPECT_EQ(text, CString(u"Bold (language)"));
    ASSERT_TRUE(text.LoadString(300)) << "a string the library lacks comes from the program";
    EXPECT_EQ(text, CString(u"QvMdi"));
    EXPECT_EQ(MenuTitle(300), CString(u"&Language file"));
    EXPECT_EQ(MenuTitle(301), CString(u"&File")) << "a menu the library lacks comes from the program";
    EXPECT_EQ(DialogCaption(), CString(u"Settings (language)"));

    // A frame's menu comes from the library too; its title string, which the library lacks,
    // from the program.
    auto* frame = new CFrameWnd; // deletes itself with its window
    ASSERT_TRUE(frame->LoadFrame(300, WS_OVERLAPPEDWINDOW));
    WCHAR popup[64] = {};
    GetMenuStringW(GetMenu(frame->m_hWnd), 0, popup, 64, MF_BYPOSITION);
    EXPECT_EQ(std::u16string(popup), u"&Language file");
    CString title;
    frame->GetWindowText(title);
    EXPECT_EQ(title, CString(u"QvMdi"));
    frame->DestroyWindow();

    EXPECT_EQ(AfxFindResourceHandle(MAKEINTRESOURCEW(210), RT_DIALOG), AfxGetInstanceHandle());
}

TEST(ResourceChain, ExtensionLibrariesFillInAfterTheProgram)
{
    HMODULE lang = LoadLibraryW(u"qvmfclangmod");
    ASSERT_NE(lang, nullptr);
    AFX_EXTENSION_MODULE ext{};
    EXPECT_FALSE(AfxInitExtensionModule(ext, nullptr));
    ASSERT_TRUE(AfxInitExtensionModule(ext, lang));
    CString text;
    EXPECT_FALSE(text.LoadString(3999));
    new CDynLinkLibrary(ext); // owned by the chain until the module ends
    ASSERT_EQ(AfxResourceChainForTesting().size(), 1u);
    ASSERT_TRUE(text.LoadString(3999));
    EXPECT_EQ(text, CString(u"Only in the language library"));
    ASSERT_TRUE(text.LoadString(3001)) << "the program comes before the chain";
    EXPECT_EQ(text, CString(u"Make the selection bold\nBold"));
    AfxTermExtensionModule(ext);
    EXPECT_TRUE(AfxResourceChainForTesting().empty());
    EXPECT_FALSE(text.LoadString(3999));
    FreeLibrary(lang);
}

} // namespace
