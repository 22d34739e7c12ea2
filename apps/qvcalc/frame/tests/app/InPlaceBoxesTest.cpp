// The in-place toolbar boxes over the program's frame data: their lists, the value shown on the
// update message, and a confirmed entry applied, refused or beeped at.
#include "apps/qvcalc/frame/AppSettings.h"
#include "apps/qvcalc/frame/InPlaceBoxes.h"
#include "apps/qvcalc/frame/tests/app/ProgramTesting.h"
#include "platform/gdi/Gdi.h"
#include "support/qvshare/shell/Shell.h"

namespace {

using InPlaceBoxes = frametest::ProgramTest;

} // namespace

TEST_F(InPlaceBoxes, TheBoxesShowAndApplyTheFrameValues)
{
    CSIPZoomComboBox zoom;
    zoom.SetFrameData(frame);
    ASSERT_TRUE(zoom.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWN, CRect(0, 0, 60, 150), frame, 40016));
    EXPECT_EQ(zoom.GetCount(), 7) << "the zoom steps of string 10163";
    frame->m_zoom = 100;
    zoom.SendMessage(WM_UPDATECONTROL, 0, 0);
    ASSERT_GE(zoom.GetCurSel(), 0);
    CString shown;
    zoom.GetLBText(zoom.GetCurSel(), shown);
    EXPECT_EQ(shown, CString(u"100%"));

    auto type = [](CComboBox& box, const char16_t* text) {
        box.SetCurSel(-1);
        box.SetWindowText(text);
    };
    type(zoom, u"150");
    zoom.Apply();
    EXPECT_EQ(frame->m_zoom, 150u);
    EXPECT_EQ(sheet->GetZoom(), 150);
    type(zoom, u"10");
    zoom.Apply();
    EXPECT_TRUE(Logged(u"Enter a zoom within the zoom range")) << "outside the zoom range";
    EXPECT_EQ(frame->m_zoom, 150u);

    CSIPFontSizeComboBox size;
    size.SetFrameData(frame);
    ASSERT_TRUE(size.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWN, CRect(70, 0, 120, 150), frame, 40048));
    EXPECT_GT(size.GetCount(), 0);
    type(size, u"256");
    const BYTE before = frame->m_fontSize;
    size.Apply();
    EXPECT_EQ(frame->m_fontSize, before) << "a size whose low byte is 0 applies nothing";
    type(size, u"300");
    size.Apply();
    EXPECT_EQ(frame->m_fontSize, 44) << "one byte: 300 gives 44";

    const short arial = FindOrAddFontIndex(u"Arial");
    CSIPFontNameComboBox names;
    names.SetFrameData(frame);
    ASSERT_TRUE(names.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWN, CRect(130, 0, 250, 150), frame, 40032));
    EXPECT_GE(names.FindStringExact(-1, u"Arial"), 0);
    const short font = frame->m_fontId;
    type(names, u"No Such Font");
    names.Apply();
    EXPECT_EQ(frame->m_fontId, font) << "a name not in the list beeps";
    type(names, u"arial");
    names.Apply();
    EXPECT_EQ(frame->m_fontId, arial);
    frame->m_fontId = arial;
    names.SetWindowText(u"");
    names.SendMessage(WM_UPDATECONTROL, 0, 0);
    EXPECT_GE(names.GetCurSel(), 0) << "the frame's font is shown";

    // A settings change lists the installed TrueType and device fonts, keeping the entry.
    names.SetCurSel(-1);
    names.SetWindowText(u"Arial");
    names.SendMessage(WM_SETTINGCHANGE, 0, 0);
    ASSERT_GT(names.GetCount(), 0);
    for (int i = 0; i < names.GetCount(); ++i)
        EXPECT_NE(names.GetItemData(i) & (TRUETYPE_FONTTYPE | DEVICE_FONTTYPE), 0u) << i;
    CString kept;
    names.GetWindowText(kept);
    EXPECT_EQ(kept.CompareNoCase(u"Arial"), 0);

    zoom.DestroyWindow();
    size.DestroyWindow();
    names.DestroyWindow();
}
