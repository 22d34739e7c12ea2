#include "libs/qvcore/app/Languages.h"
#include "libs/qvcore/app/QVApp.h"
#include "libs/qvcore/app/Settings.h"
#include "libs/qvcore/controls/ATComboBox.h"
#include "libs/qvcore/frame/QVMDIFrame.h"
#include "libs/qvcore/ribbon/CommandHandlers.h"
#include "libs/qvcore/ribbon/HoverControls.h"
#include "platform/mfc/AfxResource.h"
#include "platform/win/Module.h"
#include "platform/win/tests/RegistryTestDir.h"
#include "support/qvtool/commandbars/CommandBars.h"
#include "support/qvtool/commandbars/ControlGallery.h"
#include "support/qvtool/commandbars/Controls.h"
#include "support/qvtool/commandbars/ToolBar.h"
#include "support/qvtool/look/PaintManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using NSCommandHandler::IMP_UI_base;

namespace {

class CHandlerApp : public CQVApp {
public:
    CHandlerApp() { m_pszAppName = u"QvCoreHandlerTest"; }
};

class CStyleFrame : public CQVMDIFrame {
public:
    CStyleFrame() : CQVMDIFrame(23164) {}
    void OnStyleChanged(int index) override { styles.push_back(index); }
    void OnThemeChanged(int theme) override { themes.push_back(theme); }
    std::vector<int> styles, themes;
};

class Handlers : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_language = ::LoadLibraryW(u"QVEnu.dll");
        ASSERT_NE(m_language, nullptr);
        m_oldResource = AfxGetResourceHandle();
        AfxSetResourceHandle(m_language);
        app.SetActiveLanguageID(qvcore::kEnglishLanguageId);
        frame = new CStyleFrame;
        ASSERT_TRUE(frame->Create(nullptr, u"Main"));
        app.m_pMainWnd = frame;
        ASSERT_NE(frame->GetCommandBars(), nullptr);
    }
    void TearDown() override
    {
        CXTPPaintManager::SetTheme(0); // the look the other tests draw with
        frame->DestroyWindow();
        app.m_pMainWnd = nullptr;
        AfxSetResourceHandle(m_oldResource);
        ::FreeLibrary(m_language);
    }
    static DWORD StoredSkin()
    {
        DWORD value = 0xFFFF;
        EXPECT_TRUE(qvcore::ReadUserOrMachineDword(qvcore::kCommonKey, u"SkinType", value));
        return value;
    }
    XTP_COMMANDBARS_CREATECONTROL Request(int id, CXTPCommandBar* bar)
    {
        XTP_COMMANDBARS_CREATECONTROL cc;
        cc.nID = id;
        cc.bToolBar = bar != nullptr;
        cc.pCommandBar = bar;
        return cc;
    }

    TempConfigDir dir;
    CHandlerApp app;
    CStyleFrame* frame = nullptr;
    HMODULE m_language = nullptr;
    HINSTANCE m_oldResource = nullptr;
};

} // namespace

TEST_F(Handlers, ThemeAndSkinComeFromTheProfileAndAreWritten)
{
    IMP_UI_base handler(frame);
    EXPECT_EQ(handler.GetSkin(), 1);
    ASSERT_TRUE(handler.CreateUI());
    EXPECT_EQ(handler.GetTheme(), 5);
    EXPECT_EQ(handler.GetSkin(), 5);
    EXPECT_EQ(StoredSkin(), 5u); // written at start-up
    EXPECT_EQ(app.GetProfileInt(handler.GetThemeSection(), u"CurrentTheme", -1), 5u);
    EXPECT_EQ(handler.GetThemeSection(), frame->GetAppActiveLangCommandBarsRegKey() + u"-Theme");
    EXPECT_EQ(frame->styles.back(), 5);
    EXPECT_EQ(frame->GetCommandBars()->GetCommandBarsOptions()->keyboardCuesShow, XTPKeyboardCuesShow(2));

    // A skin past the known ones loads nothing but is kept and saved.
    handler.SetSkin(8, TRUE);
    EXPECT_EQ(handler.GetSkin(), 8);
    EXPECT_EQ(StoredSkin(), 8u);
    IMP_UI_base next(frame);
    next.CreateUI();
    EXPECT_EQ(next.GetSkin(), 8);

    // The theme control sets a theme through the frame's routing.
    int theme = 2;
    LRESULT result = 0;
    AFX_NOTIFY notify{&result, reinterpret_cast<tagNMHDR*>(&theme)};
    EXPECT_TRUE(handler.OnCmdMsg(2035, int(MAKELONG(1425, WM_NOTIFY)), &notify, nullptr));
    EXPECT_EQ(result, 1);
    EXPECT_EQ(handler.GetTheme(), 2);
    EXPECT_EQ(frame->themes.back(), 2);
    EXPECT_EQ(app.GetProfileInt(handler.GetThemeSection(), u"CurrentTheme", -1), 2u);
    EXPECT_EQ(IMP_UI_base::GetSkinFolder().Right(1), CString(u"\\"));
}

TEST_F(Handlers, SharedControlsAreMadeForTheirIdsAndBars)
{
    IMP_UI_base handler(frame);
    handler.CreateGalleryItems();
    CXTPCommandBars* bars = frame->GetCommandBars();
    CXTPToolBar* fields = bars->Add(u"Fields", xtpBarTop);
    ASSERT_NE(fields, nullptr);
    ASSERT_TRUE(fields->LoadToolBar(23156));
    CXTPToolBar* autotext = bars->Add(u"Autotext", xtpBarBottom);
    ASSERT_TRUE(autotext->LoadToolBar(23176));

    for (int id : {42047, 42147, 42157, 42204, 42265}) {
        auto cc = Request(id, nullptr); // from a menu as well
        EXPECT_TRUE(handler.OnCreateControl(&cc)) << id;
        EXPECT_EQ(cc.controlType, xtpControlButtonPopup);
        EXPECT_EQ(int(cc.buttonStyle), 2);
    }
    auto gallery = Request(42264, fields);
    ASSERT_TRUE(handler.OnCreateControl(&gallery));
    std::unique_ptr<CXTPControl> dashes(gallery.pControl);
    EXPECT_NE(dynamic_cast<CQVControlGallery*>(dashes.get()), nullptr);

    auto edit = Request(55261, fields);
    EXPECT_TRUE(handler.OnCreateControl(&edit));
    EXPECT_EQ(edit.controlType, xtpControlEdit);
    auto elsewhere = Request(55261, autotext);
    EXPECT_FALSE(handler.OnCreateControl(&elsewhere));
    auto fromMenu = Request(55261, nullptr);
    EXPECT_FALSE(handler.OnCreateControl(&fromMenu));
    auto combo = Request(55255, autotext);
    ASSERT_TRUE(handler.OnCreateControl(&combo));
    EXPECT_EQ(combo.controlType, xtpControlComboBox);
    std::unique_ptr<CXTPControl> atCombo(combo.pControl);
    EXPECT_NE(dynamic_cast<CQVATComboBox*>(atCombo.get()), nullptr);
    auto other = Request(12345, fields);
    EXPECT_FALSE(handler.OnCreateControl(&other));
}

TEST_F(Handlers, OptionalBarsAreAddedHidden)
{
    IMP_UI_base handler(frame);
    CXTPCommandBars* bars = frame->GetCommandBars();
    const int before = bars->GetCount();
    ASSERT_TRUE(handler.CreateFieldBars());
    ASSERT_TRUE(handler.CreateImageBar());
    ASSERT_TRUE(handler.CreateLaunchBar());
    ASSERT_EQ(bars->GetCount(), before + 6);
    for (int i = before; i < bars->GetCount(); ++i)
        EXPECT_FALSE(bars->GetAt(i)->IsVisible()) << i;
    CString name;
    name.LoadString(23590);
    CXTPToolBar* navigation = bars->GetAt(before + 2);
    EXPECT_EQ(navigation->GetTitle(), name);
    CXTPControls* controls = navigation->GetControls();
    for (int i = 0; i < controls->GetCount(); ++i) {
        EXPECT_NE(controls->GetAt(i)->GetID(), 45027);
        EXPECT_NE(controls->GetAt(i)->GetID(), 45028);
    }
    // The test program is none of the three: the launch bar keeps all its buttons.
    EXPECT_EQ(bars->GetAt(before + 5)->GetControls()->GetCount(), 3);
}
