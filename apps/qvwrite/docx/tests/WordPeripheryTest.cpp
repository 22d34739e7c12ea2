// Word-processor values kept among the DOCX code: the default border record, which a growing
// border table gives every new element, and the main window's placement section, written on
// close and read on the next start.
#include "apps/qvwrite/application/tests/AppFixture.h"
#include "apps/qvwrite/frames/WMainFrame.h"
#include "apps/qvwrite/text/BorderSides.h"
#include "apps/qvwrite/text/GrowTable.h"

#include <string>

namespace {

TEST(BorderRecord, ATableGrownToThreeHoldsRecordsThatDrawNothing)
{
    GrowTable<BorderGroup> groups(32);
    groups.OpenGap(0, 3);
    ASSERT_EQ(groups.GetCount(), 3);
    wlayout::BorderBox box;
    box.para = {0, 0, 1000, 500};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const BorderGroup& g = groups[i];
        EXPECT_EQ(g.start, 0);
        EXPECT_EQ(g.end, 0);
        EXPECT_EQ(g.distance, 0);
        EXPECT_EQ(g.sides, 0);
        for (const INT* side : {g.top, g.bottom, g.left, g.right}) {
            EXPECT_EQ(side[0], 0);
            EXPECT_EQ(side[1], 0);
            EXPECT_EQ(side[2], 9);
        }
        EXPECT_TRUE(wlayout::BorderSideStrokes(g, box).empty());
        // Even asked for every side, a new record has no line to draw.
        BorderGroup all = g;
        all.sides = 15;
        EXPECT_TRUE(wlayout::BorderSideStrokes(all, box).empty());
    }
}

class WindowPlacement : public qvwtest::AppFixture {};

// The eleven values of the placement section, "Init" first.
const char16_t* const kPlacementValues[] = {u"Init",          u"Flags",         u"Show Command",   u"MinPosX",
                                            u"MinPosY",       u"MaxPosX",       u"MaxPosY",        u"NormalPosLeft",
                                            u"NormalPosTop",  u"NormalPosRight", u"NormalPosBottom"};

// With no placement stored the window opens maximised; closing it writes "Init" 1 and the ten
// values, and the next start takes them.
TEST_F(WindowPlacement, AFirstStartOpensMaximisedAndClosingStoresInitAndTenValues)
{
    const std::u16string section = std::u16string(CWApp::ProgramKey) + u"\\" + CWApp::PlacementSection;
    EXPECT_EQ(qvwtest::ReadValue(HKEY_CURRENT_USER, section.c_str(), u"Init"), CString(u"<no key>"));
    BOOL started = FALSE;
    auto app = Start({}, &started);
    ASSERT_TRUE(started);
    CWMainFrame* frame = GetWMainFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->IsZoomed());
    // Restored to a place of its own before closing: the next start shows it there.
    frame->ShowWindow(SW_SHOWNORMAL);
    frame->MoveWindow(30, 40, 640, 480);
    frame->SendMessage(WM_CLOSE, 0, 0);
    Finish(*app);
    // One application at a time, as in a process: the next start must not overlap this one.
    app.reset();

    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, section.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD values = 0;
    ASSERT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr,
                               nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(values, 11u);
    DWORD init = 0, type = 0, size = sizeof init;
    for (const char16_t* name : kPlacementValues) {
        DWORD value = 0;
        size = sizeof value;
        EXPECT_EQ(RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size), ERROR_SUCCESS)
            << std::string(name, name + std::char_traits<char16_t>::length(name));
        if (name == kPlacementValues[0])
            init = value;
    }
    RegCloseKey(key);
    EXPECT_EQ(init, 1u);

    app = Start({}, &started);
    ASSERT_TRUE(started);
    frame = GetWMainFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(frame->IsZoomed());
    RECT r{};
    frame->GetWindowRect(&r);
    EXPECT_EQ(r.left, 30);
    EXPECT_EQ(r.top, 40);
    EXPECT_EQ(r.right - r.left, 640);
    EXPECT_EQ(r.bottom - r.top, 480);
    Finish(*app);
}

} // namespace
