// A change of the system's settings: the face names are enumerated again and the default
// printer's paper and orientation become the new sheets' defaults.
#include "apps/qvcalc/frame/FrameData.h"

#include "apps/qvcalc/frame/AppSettings.h"
#include "apps/qvcalc/frame/SheetHelpers.h"
#include "platform/mfcui/FrameWnd.h"
#include "platform/mfcui/Print.h"
#include "platform/win/GlobalMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

TEST(FrameData, ASettingsChangeEnumeratesTheFacesAgainAndTakesThePrintersPaper)
{
    struct Frame : CFrameWnd, CSFrameData {
        CFrameWnd* GetFrameWnd() override { return this; }
    } frame;
    FaceNameList() = {u"Stale Face"};
    CSAppSettings& settings = CSAppSettings::Get();

    CPrintDialog printer(FALSE);
    const bool hasPrinter = printer.GetDefaults() != FALSE;
    short paper = 1, orientation = 2;
    if (DEVMODEW* mode = hasPrinter ? printer.GetDevMode() : nullptr) {
        paper = mode->dmPaperSize;
        orientation = mode->dmOrientation;
        ::GlobalUnlock(printer.m_pd.hDevMode);
    }
    ::GlobalFree(printer.m_pd.hDevMode);
    ::GlobalFree(printer.m_pd.hDevNames);
    printer.m_pd.hDevMode = printer.m_pd.hDevNames = nullptr;

    ASSERT_TRUE(hasPrinter);
    // Values no printer has, so that the printer's are seen to arrive.
    settings.newSheetPaperSize = paper + 100;
    settings.newSheetOrientation = orientation + 10;
    frame.CSFrameData::OnSettingChange();
    auto names = FaceNameList();
    EXPECT_FALSE(names.empty());
    EXPECT_EQ(std::find(names.begin(), names.end(), u"Stale Face"), names.end());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end()) << "each face once";
    EXPECT_EQ(settings.newSheetPaperSize, paper);
    EXPECT_EQ(settings.newSheetOrientation, orientation);
    settings.newSheetPaperSize = 9;
    settings.newSheetOrientation = 1;
}
