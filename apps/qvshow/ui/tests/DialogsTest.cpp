// The dialogs' own rules: the time text, the show range, the slide size in centimetres and
// inches, and the grid spacing.
#include "apps/qvshow/doc/Settings.h"
#include "apps/qvshow/doc/ShowSettings.h"
#include "apps/qvshow/ui/GridDlg.h"
#include "apps/qvshow/ui/MinuteEdit.h"
#include "apps/qvshow/ui/PageSetupDlg.h"
#include "apps/qvshow/ui/SlideSetupDlg.h"
#include "apps/qvshow/ui/SlideZoomDlg.h"
#include "platform/win/Utf.h"

#include <gtest/gtest.h>

namespace {

TEST(MinuteEdit, FormatsAndParses)
{
    const struct {
        long long seconds;
        const char16_t* text;
    } shown[] = {{0, u"00:00"}, {59, u"00:59"}, {330, u"05:30"}, {3599, u"59:59"},
                 {3600, u"01:00:00"}, {3725, u"01:02:05"}, {12345, u"03:25:45"}, {-4, u"00:00"}};
    for (const auto& s : shown)
        EXPECT_EQ(CPMinuteEdit::Format(s.seconds), s.text) << s.seconds;
    const struct {
        const char16_t* text;
        long long seconds;
    } typed[] = {{u"5:30", 330},    {u"12345", 12345}, {u"1:02:05", 3725}, {u"", 0},   {u":", 0},
                 {u"1::", 3600},    {u"::7", 7},       {u"2:75", 195},     {u"1:2:3:4", 3723},
                 {u"99999999999999999999", 1000000000}};
    for (const auto& t : typed)
        EXPECT_EQ(CPMinuteEdit::Parse(t.text), t.seconds) << qvwin::ToUtf8(t.text);
    EXPECT_EQ(CPMinuteEdit::Step(0, false), 0);
    EXPECT_EQ(CPMinuteEdit::Step(3599, true), 3600);
    EXPECT_TRUE(CPMinuteEdit::AcceptsChar(u':'));
    EXPECT_TRUE(CPMinuteEdit::AcceptsChar(u'\b'));
    EXPECT_FALSE(CPMinuteEdit::AcceptsChar(u'a'));
}

TEST(SlideSetup, RangesOutsideTheSlidesKeepTheDialogOpen)
{
    const struct {
        int first, last;
        bool ends;
        int firstSpin, lastSpin;
    } cases[] = {
        {5, 3, false, 5, 12},  // backwards: the last spin goes to the count
        {3, 20, false, 3, 12}, // past the end
        {0, 4, false, 2, 4},   // an emptied edit restores the range
        {2, 12, true, 2, 12},
        {13, 14, false, 12, 12},
    };
    for (const auto& c : cases) {
        CPSlideShowSettings settings;
        settings.SetSlideRange(2, 4);
        CPSlideSetupDlg dlg(12);
        dlg.Load(settings);
        EXPECT_FALSE(dlg.m_allSlides);
        EXPECT_EQ(dlg.OnOK(c.first, c.last), c.ends) << c.first << "-" << c.last;
        EXPECT_EQ(dlg.m_firstSpin, c.firstSpin) << c.first << "-" << c.last;
        EXPECT_EQ(dlg.m_lastSpin, c.lastSpin) << c.first << "-" << c.last;
    }
    CPSlideShowSettings settings;
    settings.options |= 0x80;
    CPSlideSetupDlg dlg(12);
    dlg.Load(settings);
    EXPECT_TRUE(dlg.m_allSlides);
    EXPECT_EQ(dlg.m_last, 12);
    EXPECT_TRUE(dlg.m_showOption);
    EXPECT_FALSE(dlg.m_checkBox) << "bit 0x1 set: the box is clear";
    EXPECT_TRUE(dlg.OnOK(0, 0));
    dlg.m_allSlides = false;
    ASSERT_TRUE(dlg.OnOK(3, 5));
    dlg.m_checkBox = true;
    dlg.Store(settings);
    EXPECT_EQ(settings.firstSlide, 3);
    EXPECT_EQ(settings.lastSlide, 5);
    EXPECT_FALSE(settings.IsAllSlides());
    EXPECT_EQ(settings.options & 0x01, 0);
}

TEST(PageSetupDialog, SizesInCentimetresAndInches)
{
    CPPageSetupSettings setup;
    setup.SetSizeKind(1);
    CPPagaSetupDlg metric(setup, true);
    EXPECT_EQ(metric.m_listIndex, 3);
    EXPECT_DOUBLE_EQ(metric.Shown(metric.m_width), 35.6);
    EXPECT_DOUBLE_EQ(metric.Shown(metric.m_height), 26.7);
    CPPageSetupSettings letter;
    letter.SetSizeKind(12);
    CPPagaSetupDlg us(letter, false);
    EXPECT_DOUBLE_EQ(us.Shown(us.m_width), 10.0);
    EXPECT_DOUBLE_EQ(us.Shown(us.m_height), 7.5);
    // Kind 7 in portrait: 72 x 576.
    us.OnToggleOrientation();
    us.OnSelectKind(9);
    EXPECT_EQ(us.m_kind, 7);
    EXPECT_EQ(us.m_width, 72);
    EXPECT_EQ(us.m_height, 576);
    // A width typed below the height in landscape turns to portrait.
    CPPagaSetupDlg typed(letter, false);
    typed.OnEdited(5, 8);
    EXPECT_EQ(typed.m_kind, 8);
    EXPECT_EQ(typed.m_listIndex, 10);
    EXPECT_EQ(typed.m_width, 360);
    EXPECT_EQ(typed.m_orientation, 2);
    typed.OnEdited(0, 8); // below a point: refused
    EXPECT_EQ(typed.m_width, 360);
    // The spin stops at 72 points (1 inch, 2.54 cm).
    typed.OnSpin(true, -100);
    EXPECT_EQ(typed.m_height, 72);
    CPPagaSetupDlg cm(setup, true);
    cm.OnSpin(false, -1000);
    EXPECT_EQ(cm.m_width, 72);
    EXPECT_DOUBLE_EQ(cm.Shown(cm.m_width), 2.5) << "2.54 shown to a decimal";
}

TEST(GridDialog, SpacingBelowThreeIsRefused)
{
    const struct {
        const char16_t* text;
        bool ends;
        const char16_t* shown;
    } cases[] = {{u"2.5", false, u"3.00"}, {u"3", true, u"3"}, {u"x", false, u"3.00"}, {u"10.25", true, u"10.25"}};
    for (const auto& c : cases) {
        double spacing = 0;
        std::u16string shown;
        EXPECT_EQ(CPGridDlg::CheckSpacing(c.text, spacing, shown), c.ends) << qvwin::ToUtf8(c.text);
        EXPECT_EQ(shown, c.shown) << qvwin::ToUtf8(c.text);
    }
    EXPECT_EQ(CPGridDlg::FormatSpacing(0.2 * 72 * 0.3937008), u"5.67");
}

TEST(ZoomDialog, PresetsAndFit)
{
    EXPECT_EQ(CPSlideZoomDlg(400, 400, true).m_radio, CPSlideZoomDlg::kRadioFit);
    EXPECT_EQ(CPSlideZoomDlg(66, 80, true).m_radio, 55027);
    CPSlideZoomDlg dlg(100, 80, false);
    EXPECT_EQ(dlg.m_radio, 55026);
    EXPECT_EQ(dlg.OnEditChanged(u"66"), 55027);
    EXPECT_EQ(dlg.OnEditChanged(u"75"), CPSlideZoomDlg::kNoRadio);
    EXPECT_TRUE(dlg.Validate());
    EXPECT_EQ(dlg.OnEditChanged(u"5"), CPSlideZoomDlg::kNoRadio);
    EXPECT_FALSE(dlg.Validate()) << "below 10 is refused";
    dlg.OnRadio(CPSlideZoomDlg::kRadioFit);
    EXPECT_EQ(dlg.m_zoom, 80);
    EXPECT_TRUE(dlg.m_fit);
    EXPECT_EQ(dlg.OnEditChanged(u"80"), CPSlideZoomDlg::kRadioFit);
    dlg.OnSpin(500);
    EXPECT_EQ(dlg.m_zoom, 400);
    EXPECT_FALSE(dlg.m_fit);
}

TEST(PictureSizeDialog, RememberedSizes)
{
    const struct {
        int width, height, radio, shownWidth, shownHeight;
    } cases[] = {{0, 0, 55085, 720, 540}, {1024, 768, 55081, 1024, 768}, {640, 480, 55079, 640, 480},
                 {500, 400, 55082, 500, 400}, {0, 300, 55082, 0, 300}};
    for (const auto& c : cases) {
        CPGlobalSettings::Instance().pictureWidth = c.width;
        CPGlobalSettings::Instance().pictureHeight = c.height;
        CPImagePropertiesDlg dlg(720, 540);
        EXPECT_EQ(dlg.m_radio, c.radio) << c.width << "x" << c.height;
        EXPECT_EQ(dlg.m_width, c.shownWidth);
        EXPECT_EQ(dlg.m_height, c.shownHeight);
    }
    CPImagePropertiesDlg dlg(720, 540);
    dlg.OnRadio(CPImagePropertiesDlg::kRadio800);
    dlg.OnOK();
    EXPECT_EQ(CPGlobalSettings::Instance().pictureWidth, 800);
    EXPECT_EQ(CPGlobalSettings::Instance().pictureHeight, 600);
    CPGlobalSettings::Instance().ResetForTesting();
}

} // namespace

#include "apps/qvshow/ui/ColorSchemeSheet.h"
#include "platform/user/WinUser.h"

#include <memory>

namespace {

CPColorSchemes FiveSchemes()
{
    CPColorSchemes list;
    for (DWORD i = 0; i < 5; ++i) {
        auto scheme = std::make_unique<CPColorScheme>();
        for (int c = 0; c < 8; ++c)
            scheme->SetColor(c, i * 16 + DWORD(c));
        list.Add(std::move(scheme));
    }
    return list;
}

TEST(ColorSchemeSheet, StandardAndCustomSchemes)
{
    CPColorSchemes list = FiveSchemes();
    CPColorSchemeSheet found(list, *list.GetAt(4));
    EXPECT_EQ(found.m_page, CPColorSchemeSheet::kStandardPage);
    EXPECT_EQ(found.m_selected, 4);
    found.OnSelectCell(7);
    EXPECT_EQ(found.m_selected, 4) << "kept on the last scheme";
    EXPECT_EQ(found.OnFinish(CPColorSchemeSheet::kApplyToSelection), CPColorSchemeSheet::kApplyToSelection);
    EXPECT_TRUE(found.m_result.Equals(*list.GetAt(4)));
    // Deleting the last of five selects the new last; with one left it warns.
    EXPECT_TRUE(found.OnDelete());
    EXPECT_EQ(list.GetCount(), 4);
    EXPECT_EQ(found.m_selected, 3);
    while (list.GetCount() > 1)
        found.OnDelete();
    EXPECT_FALSE(found.OnDelete());
    EXPECT_EQ(list.GetCount(), 1);

    CPColorSchemes others = FiveSchemes();
    CPColorScheme mine;
    mine.SetColor(0, 0x123456);
    CPColorSchemeSheet custom(others, mine);
    EXPECT_EQ(custom.m_page, CPColorSchemeSheet::kCustomPage);
    EXPECT_TRUE(custom.m_canAdd);
    EXPECT_EQ(custom.m_working.GetColor(0), 0x123456u);
    custom.OnSwatchColor(3, 0xABCDEF);
    custom.OnAdd();
    custom.OnAdd();
    EXPECT_EQ(others.GetCount(), 6) << "one scheme appended";
    EXPECT_FALSE(custom.m_canAdd);
    custom.OnFinish(IDOK);
    EXPECT_EQ(custom.m_result.GetColor(3), 0xABCDEFu);
    // Picking a standard scheme, the custom page then starts from it.
    custom.OnSelectCell(2);
    custom.OnActivateCustom();
    EXPECT_TRUE(custom.m_working.Equals(*others.GetAt(2)));
    EXPECT_FALSE(custom.m_canAdd);
}

} // namespace

#include "apps/qvshow/ui/WizardBase.h"
#include "platform/mfcui/PropertySheet.h"

namespace {

TEST(WizardBase, ButtonRowAndNavigation)
{
    // OK at 100, Cancel at 180, Apply at 260: Back 100, Next 180, Finish 260, Cancel at 20.
    EXPECT_EQ(CPWizardBase::CancelLeft(180, 260), 20);
    EXPECT_FALSE(CPWizardBase::CanGoBack(0, 1));
    EXPECT_FALSE(CPWizardBase::CanGoNext(0, 1)) << "one page: neither";
    EXPECT_TRUE(CPWizardBase::CanGoNext(0, 2));
    EXPECT_FALSE(CPWizardBase::CanGoNext(1, 2)) << "Next on the last page does nothing";
    EXPECT_TRUE(CPWizardBase::CanGoBack(1, 2));
}

TEST(WizardBase, TheSheetShowsBackNextAndFinish)
{
    CPWizardBase wizard(u"Wizard");
    CPropertyPage first(9101u), second(9102u);
    wizard.AddPage(&first);
    wizard.AddPage(&second);
    ASSERT_TRUE(wizard.Create());
    ASSERT_TRUE(wizard.m_back.m_hWnd && wizard.m_next.m_hWnd && wizard.m_finish.m_hWnd);
    EXPECT_FALSE(wizard.m_back.IsWindowEnabled()) << "Back starts disabled";
    EXPECT_TRUE(wizard.m_finish.IsWindowEnabled());
    HWND ok = ::GetDlgItem(wizard.m_hWnd, IDOK);
    EXPECT_TRUE(ok == nullptr || !::IsWindowVisible(ok)) << "OK hidden";
    wizard.SendMessage(WM_COMMAND, CPWizardBase::kNext, 0);
    EXPECT_EQ(wizard.GetActiveIndex(), 1);
    EXPECT_FALSE(wizard.m_next.IsWindowEnabled()) << "the last page";
    EXPECT_TRUE(wizard.m_back.IsWindowEnabled());
    wizard.SendMessage(WM_COMMAND, CPWizardBase::kNext, 0);
    EXPECT_EQ(wizard.GetActiveIndex(), 1) << "Next on the last page does nothing";
    wizard.SendMessage(WM_COMMAND, CPWizardBase::kBack, 0);
    EXPECT_EQ(wizard.GetActiveIndex(), 0);
    EXPECT_TRUE(wizard.m_finish.IsWindowEnabled()) << "Finish is never disabled";
    wizard.DestroyWindow();
}

} // namespace
