#include "FrameworkTestSupport.h"
#include "libs/qvcore/app/Languages.h"
#include "libs/qvcore/app/QVApp.h"
#include "libs/qvcore/app/Settings.h"
#include "libs/qvcore/controls/ATComboBox.h"
#include "libs/qvcore/frame/QVMDIFrame.h"
#include "libs/qvcore/ribbon/CommandHandlers.h"
#include "libs/qvcore/frame/QVFontComboBtn.h"
#include "libs/qvcore/ribbon/HoverControls.h"
#include "libs/qvcore/ribbon/RibbonHandler.h"
#include "libs/qvcore/ribbon/ToolbarsHandler.h"
#include "libs/qvcore/ribbon/UiBuilder.h"
#include "platform/user/TestInput.h"
#include "platform/win/Registry.h"
#include "support/qvtool/commandbars/ControlColor.h"
#include "support/qvtool/commandbars/PopupBar.h"
#include "support/qvtool/ribbon/RibbonBar.h"
#include "platform/mfc/AfxResource.h"
#include "platform/win/Module.h"
#include "platform/win/tests/RegistryTestDir.h"
#include "support/qvtool/commandbars/CommandBars.h"
#include "support/qvtool/commandbars/ControlGallery.h"
#include "support/qvtool/commandbars/Controls.h"
#include "support/qvtool/commandbars/ToolBar.h"
#include "support/qvtool/look/PaintManager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <unistd.h>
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
    int ShowQuickAccessCustomize(int page) override
    {
        customizePages.push_back(page);
        return ownSheet;
    }
    std::vector<int> styles, themes, customizePages;
    int ownSheet = 0;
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
        app.m_pMainWnd = nullptr; // the test ends, not the program: no quit message for later tests
        frame->DestroyWindow();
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
    qvcoretest::ComScope com; // the ribbon definitions are read through the SAX reader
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

// ---- the style handlers behind the frame's builder ----

namespace {

NSCommandHandler::IMP_ribbon* RibbonOf(CQVMDIFrame* frame)
{
    auto* builder = dynamic_cast<qvcore::CQVUiBuilder*>(frame->GetUiBuilder());
    return builder ? dynamic_cast<NSCommandHandler::IMP_ribbon*>(builder->GetHandler()) : nullptr;
}

struct CheckUi : CCmdUI {
    int checked = -1, enabled = -1;
    void SetCheck(int n) override { checked = n; }
    void Enable(BOOL b) override { enabled = b; }
};

int CheckOf(CCmdTarget* target, UINT id)
{
    CheckUi ui;
    ui.m_nID = id;
    target->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui, nullptr);
    return ui.checked;
}

void Command(CCmdTarget* target, UINT id) { target->OnCmdMsg(id, CN_COMMAND, nullptr, nullptr); }

// A value notification as the customise options send it: the value's address as the header.
LRESULT ValueNotify(CCmdTarget* target, UINT id, UINT code, void* value)
{
    LRESULT result = 0;
    AFX_NOTIFY notify{&result, static_cast<tagNMHDR*>(value)};
    target->OnCmdMsg(id, int(MAKELONG(WORD(code), WM_NOTIFY)), &notify, nullptr);
    return result;
}

} // namespace

// With no stored style the English library chooses the ribbon: the frame's builder makes it
// with its application button, quick access, right-hand controls and colour galleries.
TEST_F(Handlers, TheRibbonIsBuiltWithTheFrame)
{
    NSCommandHandler::IMP_ribbon* ribbon = RibbonOf(frame);
    ASSERT_NE(ribbon, nullptr);
    CXTPRibbonBar* bar = ribbon->GetRibbonBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(frame->GetRibbonBar(), bar);
    ASSERT_NE(bar->GetSystemButton(), nullptr);
    EXPECT_EQ(bar->GetSystemButton()->GetID(), 19151);
    EXPECT_EQ(bar->GetSystemButton()->GetCaption(), u"File");
    EXPECT_NE(bar->GetSystemButton()->GetCommandBar(), nullptr);
    std::vector<int> quick;
    for (int i = 0; i < bar->GetQuickAccessControls()->GetCount(); ++i)
        quick.push_back(bar->GetQuickAccessControls()->GetAt(i)->GetID());
    EXPECT_EQ(quick, (std::vector<int>{57600, 57601, 57603, 57643, 57644, 57607}));
    CXTPControl* about = bar->GetControls()->FindControl(57664);
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->GetFlags(), DWORD(xtpFlagRightAlign));
    // Forty colours after the label, 19 pixels square.
    CXTPControlGalleryItems* colours = ribbon->GetColorItems(42310);
    ASSERT_NE(colours, nullptr);
    EXPECT_EQ(colours->GetItemCount(), 41);
    EXPECT_TRUE(colours->GetItem(0)->IsLabel());
    EXPECT_EQ(colours->GetItemSize(), CSize(19, 19));
    XTP_COMMANDBARS_CREATECONTROL cc = Request(42306, nullptr);
    ASSERT_TRUE(ribbon->OnCreateControl(&cc));
    auto* gallery = dynamic_cast<CQVControlGallery*>(cc.pControl);
    ASSERT_NE(gallery, nullptr);
    EXPECT_EQ(gallery->GetItems(), ribbon->GetColorItems(42306));
    delete cc.pControl;

    // The framework's own tabs: drawing format contextual and hidden with the shapes gallery
    // first in its group; PDF and cloud tabs shown.
    EXPECT_TRUE(frame->CreateDrawingFormatToolbar_());
    CXTPRibbonTab* drawing = bar->FindTab(42164);
    ASSERT_NE(drawing, nullptr);
    EXPECT_FALSE(drawing->IsVisible());
    EXPECT_EQ(drawing->GetContextCaption(), u"Drawing Tools");
    CXTPRibbonGroup* group = drawing->FindGroup(42165);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetAt(0)->GetID(), 42142);
    ribbon->CreatePDFViewerTab();
    ribbon->CreateCloudOpsTab();
    ASSERT_NE(bar->FindTab(42366), nullptr);
    EXPECT_TRUE(bar->FindTab(42366)->IsVisible());
    ASSERT_NE(bar->FindTab(42376), nullptr);
    EXPECT_TRUE(bar->FindTab(42376)->IsVisible());
}

TEST_F(Handlers, RibbonPreferencesAreCheckedAndStored)
{
    NSCommandHandler::IMP_ribbon* ribbon = RibbonOf(frame);
    ASSERT_NE(ribbon, nullptr);
    CXTPRibbonBar* bar = ribbon->GetRibbonBar();
    bar->SetFontHeight(13);
    EXPECT_EQ(CheckOf(frame, 42178), 1);
    EXPECT_EQ(CheckOf(frame, 42176), 0);
    Command(frame, 42176);
    EXPECT_EQ(bar->GetFontHeight(), 0);
    DWORD stored = 99;
    EXPECT_TRUE(qvcore::ReadUserOrMachineDword(qvcore::kCommonKey, u"rbFontSize", stored));
    EXPECT_EQ(stored, 0u);

    Command(frame, 42175);
    EXPECT_EQ(ribbon->GetSkin(), 2);
    EXPECT_EQ(CheckOf(frame, 42175), 1);
    EXPECT_EQ(bar->GetSystemButton()->GetStyle(), XTPButtonStyle(0));
    Command(frame, 42383);
    EXPECT_EQ(StoredSkin(), 5u);
    EXPECT_EQ(bar->GetSystemButton()->GetStyle(), XTPButtonStyle(1));

    EXPECT_EQ(CheckOf(frame, 42182), 1);
    Command(frame, 42182);
    EXPECT_FALSE(bar->IsAnimationEnabled());
    EXPECT_TRUE(qvcore::ReadUserOrMachineDword(qvcore::kCommonKey, u"rbEnableAnimation", stored));
    EXPECT_EQ(stored, 0u);

    // Switching to classic menus: the frame stores the style, then the message.
    HeadlessLogTakeForTesting();
    Command(frame, 42186);
    EXPECT_TRUE(ribbon->IsClassicMenus());
    auto log = HeadlessLogTakeForTesting();
    ASSERT_EQ(log.size(), 1u);
    DWORD style = 0;
    EXPECT_TRUE(qvcore::ReadUserOrMachineDword(qvcore::kCommonKey, u"tbStyle", style));
    EXPECT_NE(style, qvcore::kRibbonStyleValue);
    Command(frame, 42186); // back to the ribbon: no message
    EXPECT_TRUE(HeadlessLogTakeForTesting().empty());
}

TEST_F(Handlers, PortableSettingsTakeTheRibbonPreferences)
{
    NSCommandHandler::IMP_ribbon* ribbon = RibbonOf(frame);
    ASSERT_NE(ribbon, nullptr);
    char old[4096] = {};
    ASSERT_NE(::getcwd(old, sizeof old), nullptr);
    ASSERT_EQ(::chdir(dir.path().c_str()), 0);
    std::ofstream("office_portable.ini") << "";
    Command(frame, 42182);
    Command(frame, 42182);
    std::ifstream in("office_portable.ini");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("rbEnableAnimation=0x1"), std::string::npos) << text;
    DWORD stored = 0;
    EXPECT_FALSE(qvcore::ReadUserOrMachineDword(qvcore::kCommonKey, u"rbEnableAnimation", stored));
    ASSERT_EQ(::chdir(old), 0);
}

TEST_F(Handlers, CheckForUpdatesFollowsTheStoredSwitch)
{
    struct Case {
        const char16_t* value; // null: not stored
        int visible;           // -1: left as it was
    } cases[] = {{nullptr, -1}, {u"0", 1}, {u"1", 0}, {u"yes", 0}};
    for (const Case& c : cases) {
        if (c.value)
            qvcore::WriteRegistryValue(HKEY_CURRENT_USER, qvcore::kCommonKey, u"hideUPDATES", REG_SZ, c.value,
                                       DWORD((std::char_traits<char16_t>::length(c.value) + 1) * 2));
        EXPECT_EQ(NSCommandHandler::IMP_toolbars::UpdatesItemVisible(), c.visible);
    }
}

TEST_F(Handlers, ClassicHandlerSwitchesStyleAndSkinThroughValueNotifications)
{
    NSCommandHandler::IMP_toolbars handler(frame);
    BYTE style = 0;
    EXPECT_EQ(ValueNotify(&handler, 2045, XTP_FN_SETVALUE, &style), 1);
    BYTE back = 7;
    EXPECT_EQ(ValueNotify(&handler, 2045, XTP_FN_GETVALUE, &back), 1);
    EXPECT_EQ(back, 0);
    EXPECT_EQ(ValueNotify(&handler, 2045, XTP_FN_SETVALUE, nullptr), 0);
    int skin = 3;
    EXPECT_EQ(ValueNotify(&handler, 2046, XTP_FN_SETVALUE, &skin), 1);
    EXPECT_EQ(StoredSkin(), 3u);
    int skinBack = 0;
    EXPECT_EQ(ValueNotify(&handler, 2046, XTP_FN_GETVALUE, &skinBack), 1);
    EXPECT_EQ(skinBack, 3);

    // The drawing bars: 42205 shows and hides the shadow bar.
    ASSERT_TRUE(handler.CreateDrawingFormat());
    CXTPToolBar* shadow = frame->GetCommandBars()->GetToolBar(19004);
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(CheckOf(&handler, 42205), 0);
    Command(&handler, 42205);
    EXPECT_TRUE(shadow->IsVisible());
    EXPECT_EQ(CheckOf(&handler, 42205), 1);
    Command(&handler, 42205);
    EXPECT_FALSE(shadow->IsVisible());
}

TEST_F(Handlers, ClassicHandlerMakesItsControlsAndTearOffPopups)
{
    NSCommandHandler::IMP_toolbars handler(frame);
    handler.CreateUI();
    ASSERT_TRUE(handler.CreateDrawingFormat());
    CXTPToolBar* drawing = frame->GetCommandBars()->GetToolBar(19005);
    ASSERT_NE(drawing, nullptr);
    XTP_COMMANDBARS_CREATECONTROL fill = Request(42096, drawing);
    ASSERT_TRUE(handler.OnCreateControl(&fill));
    auto* popup = dynamic_cast<CXTPControlPopupColor*>(fill.pControl);
    ASSERT_NE(popup, nullptr);
    auto* bar = dynamic_cast<CXTPPopupBar*>(popup->GetCommandBar());
    ASSERT_NE(bar, nullptr);
    std::vector<int> ids;
    for (int i = 0; i < bar->GetControls()->GetCount(); ++i)
        ids.push_back(bar->GetControls()->GetAt(i)->GetID());
    EXPECT_EQ(ids, (std::vector<int>{42311, 42309, 42320, 42318, 42312, 42313}));
    EXPECT_TRUE(bar->GetControls()->FindControl(42312)->GetBeginGroup());
    EXPECT_NE(dynamic_cast<CQVColorSelector*>(bar->GetControls()->FindControl(42318)), nullptr);
    CString title;
    UINT tearId = 0;
    int width = -1;
    EXPECT_TRUE(bar->IsTearOffPopup(title, tearId, width));
    EXPECT_EQ(tearId, 1005u);
    delete fill.pControl;

    XTP_COMMANDBARS_CREATECONTROL font = Request(42307, drawing);
    ASSERT_TRUE(handler.OnCreateControl(&font));
    EXPECT_NE(dynamic_cast<CQVFontComboBtn*>(font.pControl), nullptr);
    EXPECT_EQ(font.pControl->GetWidth(), 145);
    delete font.pControl;
    XTP_COMMANDBARS_CREATECONTROL menuShape = Request(42215, nullptr);
    ASSERT_TRUE(handler.OnCreateControl(&menuShape));
    EXPECT_EQ(menuShape.controlType, xtpControlButtonPopup);

    // Popups by id and by caption; the two "Other Shapes" strings share their tear-off id.
    auto requestBar = [&](UINT id, const char16_t* caption) {
        XTP_COMMANDBARS_CREATEBAR cb;
        cb.bPopup = TRUE;
        cb.nID = id;
        cb.lpcstrCaption = caption;
        UINT tear = 0;
        int tearWidth = -1;
        if (handler.OnCreateCommandBar(&cb) && cb.pCommandBar) {
            CString t;
            static_cast<CXTPPopupBar*>(cb.pCommandBar)->IsTearOffPopup(t, tear, tearWidth);
            cb.pCommandBar->InternalRelease();
        }
        return std::pair(tear, tearWidth);
    };
    EXPECT_EQ(requestBar(42215, u""), std::pair(19007u, 92));
    EXPECT_EQ(requestBar(42217, u""), std::pair(19009u, 115));
    EXPECT_EQ(requestBar(0, u"Other Shapes"), std::pair(1003u, 400));
    EXPECT_EQ(requestBar(0, u"Something else"), std::pair(0u, -1));
}

// The quick-access customise shows the frame's own sheet when it has one, else the framework's.
TEST_F(Handlers, QuickAccessCustomiseAsksTheFrameFirst)
{
    ASSERT_NE(RibbonOf(frame), nullptr);
    for (const int own : {1, 0, -1}) {
        frame->ownSheet = own;
        frame->customizePages.clear();
        HeadlessScriptSetForTesting({{u"Customize", IDCANCEL, {}}});
        HeadlessLogTakeForTesting();
        Command(frame, XTP_ID_RIBBONCUSTOMIZE);
        EXPECT_EQ(frame->customizePages, std::vector<int>{2}) << own;
        bool framework = false;
        for (const std::u16string& line : HeadlessLogTakeForTesting())
            framework = framework || line.find(u"Customize") != std::u16string::npos;
        EXPECT_EQ(framework, own != 1) << own;
        HeadlessScriptSetForTesting({});
    }
}
