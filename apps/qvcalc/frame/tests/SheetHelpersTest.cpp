// The shared helpers: identifiers, older records' short strings, region shapes, dialog fields.
#include "apps/qvcalc/frame/SheetHelpers.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfc/CString.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/StdControls.h"
#include "platform/mfcui/FrameWnd.h"
#include "platform/user/WinUser.h"
#include "platform/user/TestInput.h"
#include "platform/win/CodePage.h"
#include "platform/win/LastError.h"
#include "support/qvtool/look/PaintManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

// The suffix number runs on from call to call, so the second invalid name gets __1. The expected 0
// and 1 hold only while nothing earlier in the same process has asked for a suffix. A false result
// means the name had to be changed.
TEST(SheetHelpers, IdentifiersAreMadeValidWithTheNextSuffix)
{
    std::u16string name = u"Sales 2012";
    EXPECT_FALSE(MakeValidIdentifier(name));
    EXPECT_EQ(name, u"Sales_2012__0");
    std::u16string next = u"a-b";
    EXPECT_FALSE(MakeValidIdentifier(next));
    EXPECT_EQ(next, u"a_b__1");
    std::u16string valid = u"Sales_2012";
    EXPECT_TRUE(MakeValidIdentifier(valid));
    EXPECT_EQ(valid, u"Sales_2012");
}

// The byte before the characters holds flags: 1 means two bytes a character, low byte first, and 8
// means that a 16-bit count follows, of 4-byte runs stored after the characters. A length of 0
// reads no flag byte, so the 7 in its case is left over.
TEST(SheetHelpers, ShortRecordStringsAreReadWithinTheRecord)
{
    struct Case {
        size_t n;
        std::vector<BYTE> bytes;
        std::optional<std::u16string> text;
        size_t left; // bytes after the string
    } cases[] = {
        {3, {1, 'a', 0, 'b', 0, 'c', 0, 9}, u"abc", 1},
        {2, {0, 'h', 'i'}, u"hi", 0},
        {1, {0, 0x80}, u"\u20AC", 0},                    // the ANSI code page's euro sign
        {1, {8, 2, 0, 'x', 1, 2, 3, 4, 5, 6, 7, 8}, u"x", 0}, // two runs of 4 bytes skipped
        {0, {7}, u"", 1},
        {3, {1, 'a', 0, 'b'}, std::nullopt, 0},            // the record ends first
        {1, {8, 1}, std::nullopt, 0},
        {1, {8, 5, 0, 'x', 1, 2}, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        std::span<const BYTE> cursor(c.bytes);
        // The call moves the cursor past what it used. Two failing cases in numbers: three wide
        // characters need 6 bytes where 3 are left, and 5 runs need 20 bytes where 2 are left,
        // although the character itself could be read.
        const auto text = ReadShortRecordString(c.n, cursor);
        EXPECT_EQ(text, c.text) << c.n << " " << c.bytes.size();
        // The cursor's place is checked after a successful read only; nothing here fixes where a
        // failed one leaves it.
        if (text) {
            EXPECT_EQ(cursor.size(), c.left);
        }
    }
}

TEST(SheetHelpers, RectanglesRatiosAndTheFillHandlesRing)
{
    RECT r{0, 0, 10, 4};
    // The odd pixel goes to the right and bottom: (21 - 10) / 2 is 5 and (11 - 4) / 2 is 3, both
    // rounded down.
    CenterRectOn(r, RECT{100, 100, 121, 111});
    EXPECT_EQ(r.left, 105);
    EXPECT_EQ(r.top, 103);
    // The ratio is 16.16 fixed point, so 10 appears as 10 << 16. A zero divisor gives 0 instead of
    // a division fault.
    EXPECT_EQ(FixedPointRatio(720, 72), LONG(10) << 16);
    EXPECT_EQ(FixedPointRatio(1, 0), 0);

    // The helpers write into a region that already exists, so one of any shape is made first. It
    // stays the caller's and is deleted at the end.
    HRGN region = CreateRectRgn(0, 0, 1, 1);
    // Pixels 9, 10 and 11 belong to the left side: one outside the rectangle, its edge, and one
    // inside.
    SetFrameRegion(region, RECT{10, 10, 30, 30}, 1);
    EXPECT_TRUE(PtInRegion(region, 9, 9)) << "grown by the width";
    EXPECT_TRUE(PtInRegion(region, 11, 20));
    EXPECT_FALSE(PtInRegion(region, 12, 20)) << "3 pixels thick";
    // Along the checked diagonal the handle covers 28 to 32, so it reaches beyond the rectangle's
    // corner at 30.
    AddFillHandleToRegion(region, RECT{10, 10, 30, 30}, false, false);
    EXPECT_FALSE(PtInRegion(region, 27, 27)) << "the ring round the handle is empty";
    EXPECT_TRUE(PtInRegion(region, 28, 28));
    EXPECT_TRUE(PtInRegion(region, 32, 32));
    EXPECT_FALSE(PtInRegion(region, 33, 33));
    // The corners are given the wrong way round on purpose. The result is the inside of 10 to 20
    // without its left edge: pixels 11 to 19, since a region's right side is exclusive.
    SetRegionToRectInterior(RECT{20, 20, 10, 10}, region);
    RECT box{};
    GetRgnBox(region, &box);
    EXPECT_EQ(box.left, 11);
    EXPECT_EQ(box.right, 20);
    DeleteObject(region);
}

TEST(SheetHelpers, DialogFieldsStepWithinTheirRange)
{
    // A plain frame window serves as the dialog, because a dialog item is found as a child window
    // by its id, here 7.
    CFrameWnd dialog;
    ASSERT_TRUE(dialog.CreateEx(0, nullptr, u"Fields", WS_OVERLAPPEDWINDOW, 0, 0, 300, 100, nullptr, nullptr));
    CEdit field;
    ASSERT_TRUE(field.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 80, 20), &dialog, 7));
    field.SetWindowText(u"5");
    auto text = [&] {
        CString shown;
        field.GetWindowText(shown);
        return shown;
    };
    // The arguments after the window are the step, the minimum and the maximum. 5 + 1 gives 6, the
    // next step would give 7 and leaves the text alone, and 6 - 5 lands exactly on the minimum,
    // which is allowed.
    StepDlgItemInt(7, dialog.m_hWnd, 1, 1, 6);
    EXPECT_EQ(text(), CString(u"6"));
    StepDlgItemInt(7, dialog.m_hWnd, 1, 1, 6);
    EXPECT_EQ(text(), CString(u"6")) << "past the maximum: kept";
    StepDlgItemInt(7, dialog.m_hWnd, -5, 1, 6);
    EXPECT_EQ(text(), CString(u"1"));
    // The field still holds 1 from the last step. The window comes first here and the id second,
    // the reverse of StepDlgItemInt.
    EXPECT_TRUE(ValidateDlgItemInt(dialog.m_hWnd, 7, 1, 6, 10063));
    EXPECT_FALSE(ValidateDlgItemInt(dialog.m_hWnd, 7, 2, 6, 10063)) << "1 is below 2";
    field.DestroyWindow();
    dialog.DestroyWindow();
}

// A character the ANSI page shows as its default character takes the byte of the first Windows
// page from 1250 on that has it; a real question mark stays.
TEST(SheetHelpers, UnmappableCharactersTakeAnotherWindowsPagesByte)
{
    // Both strings run in step, one byte per character, and the length of 4 leaves out the
    // terminator. Only the wide character at the same index tells a real question mark from a
    // failed conversion.
    const char16_t wide[] = u"a\u0141?\u4E00";
    char narrow[] = "a???";
    ReplaceUnmappableChars(wide, narrow, 4);
    EXPECT_EQ(narrow[0], 'a');
    EXPECT_EQ(BYTE(narrow[1]), 0xA3) << "L with stroke in page 1250";
    EXPECT_EQ(narrow[2], '?');
    EXPECT_EQ(narrow[3], '?') << "in no Windows page";
    EXPECT_EQ(GetDefaultAnsiCharset(), BYTE(ANSI_CHARSET)) << "the ANSI page is 1252";
}

TEST(SheetHelpers, TheThemeBlendIsThreeQuartersTheme)
{
    const COLORREF theme = XTPPaintManager()->GetXtremeColor(36);
    // The sum is formed before the division, so the remainder is cut once: theme 101 and colour 50
    // give 353 / 4 = 88. Dividing each part first would give 75 + 12 = 87.
    auto mix = [](int t, int c) { return (3 * t + c) / 4; };
    for (COLORREF colour : {RGB(0, 0, 0), RGB(255, 255, 255), RGB(200, 10, 99)}) {
        const COLORREF blended = BlendWithThemeColor(colour);
        EXPECT_EQ(GetRValue(blended), mix(GetRValue(theme), GetRValue(colour)));
        EXPECT_EQ(GetGValue(blended), mix(GetGValue(theme), GetGValue(colour)));
        EXPECT_EQ(GetBValue(blended), mix(GetBValue(theme), GetBValue(colour)));
    }
}

TEST(SheetHelpers, FaceNamesAreCollectedOnceForDeviceAndTrueTypeFonts)
{
    // The list is shared by the whole process, so names left by earlier use have to go first.
    FaceNameList().clear();
    LOGFONTW font{};
    const std::u16string face = u"Helper Face";
    // Only the letters are copied; the terminator comes from the zeroed LOGFONTW.
    std::copy(face.begin(), face.end(), reinterpret_cast<char16_t*>(font.lfFaceName));
    // The return value 1 tells the system's enumeration to go on, so a face that is skipped or
    // already listed must return it too.
    EXPECT_EQ(CollectFaceName(&font, nullptr, 0, 0), 1) << "a raster face";
    EXPECT_TRUE(FaceNameList().empty());
    EXPECT_EQ(CollectFaceName(&font, nullptr, TRUETYPE_FONTTYPE, 0), 1);
    EXPECT_EQ(CollectFaceName(&font, nullptr, DEVICE_FONTTYPE, 0), 1);
    EXPECT_EQ(FaceNameList(), std::vector<std::u16string>{face});
    // The installed fonts through the enumeration.
    FaceNameList().clear();
    HDC dc = GetDC(nullptr);
    LOGFONTW all{};
    // With this character set and an empty face name the enumeration covers all faces in all
    // character sets. A face can then arrive several times, which puts the check for duplicates to
    // work.
    all.lfCharSet = DEFAULT_CHARSET;
    EnumFontFamiliesExW(dc, &all, &CollectFaceName, 0, 0);
    ReleaseDC(nullptr, dc);
    auto names = FaceNameList();
    // Sorting a copy brings equal names together, since adjacent_find compares neighbours only.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
}

TEST(SheetHelpers, AFileIsViewedWholeOrTheErrorIsShown)
{
    // The process id keeps test runs at the same time out of each other's folder.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("qvcalc-map-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path path = folder / "book.bin";
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before it is mapped.
    std::ofstream(path, std::ios::binary) << "record bytes";
    HeadlessLogTakeForTesting();

    CSMappedFile record;
    const auto* view = static_cast<const char*>(MapFileForReading(path.u16string().c_str(), record));
    ASSERT_NE(view, nullptr);
    // The view has no terminator, so the length must come from the record.
    EXPECT_EQ(std::string(view, record.sizeLow), "record bytes");
    EXPECT_EQ(record.sizeHigh, 0u);
    EXPECT_NE(CloseMappedFile(record), -1);
    EXPECT_EQ(record.view, nullptr);
    EXPECT_EQ(record.file, INVALID_HANDLE_VALUE);
    // Closing resets the record, so a second close finds nothing and reports -1, and the record
    // can be used again below.
    EXPECT_EQ(CloseMappedFile(record), -1) << "nothing left to close";

    // A missing file shows the system's text and leaves the record empty.
    const std::u16string missing = (folder / "missing.bin").u16string();
    EXPECT_EQ(MapFileForReading(missing.c_str(), record), nullptr);
    EXPECT_EQ(record.file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(record.view, nullptr);
    // Taking the log also empties it, so each check sees only the messages since the previous
    // take.
    const auto log = HeadlessLogTakeForTesting();
    ASSERT_FALSE(log.empty());
    EXPECT_NE(log.back().find(u"The system cannot find the file specified."), std::u16string::npos) << std::string(log.back().begin(), log.back().end());
    // An empty file cannot be viewed either.
    std::ofstream(folder / "empty.bin").close();
    EXPECT_EQ(MapFileForReading((folder / "empty.bin").u16string().c_str(), record), nullptr);
    EXPECT_FALSE(HeadlessLogTakeForTesting().empty());
    // No error, no box.
    SetLastError(0);
    // The error code has to be cleared first, or the failed mapping above could still supply a
    // message.
    ShowLastErrorMessage();
    EXPECT_TRUE(HeadlessLogTakeForTesting().empty());
    std::filesystem::remove_all(folder);
}
