// Lengths in the user's unit: conversions, the text reader, and the measure edits with their
// spin controls in a dialog.
#include "DialogTestEnv.h"

#include "apps/qvwrite/dialogs/MsrEdit.h"
#include "platform/mfcui/AfxCmn.h"
#include "platform/mfcui/CommCtrl.h"
#include "platform/mfcui/Dialog.h"
#include "platform/user/WinUser.h"

using namespace wpdtest;

namespace {

class Measure : public DialogTest {
protected:
    // The option alone is not enough: the current unit is separate state and has to be refreshed
    // from it. Codes 0 to 3 are inches, millimetres, centimetres and points.
    void Unit(INT unit)
    {
        CWOptions::Get().m_nUnits = unit;
        SetCurrentMeasureUnitFromOptions();
    }
};

// The page-margins template holds four measure edits, each followed by its spin.
class CMarginsDialog : public CDialog {
public:
    CMarginsDialog() : CDialog(14123) {}
    CMsrEdit left;
    CBlankMsrEdit right;
    COffsetMsrEdit top;

protected:
    // The last two arguments are the lowest and highest value in tenths of a millimetre. They
    // limit what is typed and also set the range of the spin.
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Measure(pDX, 55244, left, 0, 37783);
        DDX_Measure(pDX, 55341, right, 0, 37783);
        DDX_Measure(pDX, 55182, top, 0, 33020);
    }
};

// Selects the whole text first, so the first character typed replaces what the box held.
void Type(HWND edit, std::u16string_view text)
{
    ::SendMessageW(edit, EM_SETSEL, 0, -1);
    for (char16_t c : text) {
        ::SendMessageW(edit, WM_KEYDOWN, VK_SHIFT, 0); // a key press, not one the edit acts on
        ::SendMessageW(edit, WM_CHAR, c, 0);
    }
}

} // namespace

TEST_F(Measure, ConversionsFollowTheUnit)
{
    struct Case {
        INT unit;
        INT internal;
        const char16_t* shown;
        float user;
    };
    // One inch is 254 internal units, and the same length is 25.4 mm, 2.54 cm and 72 pt. Each unit
    // has its own number of decimals: two for inches and centimetres, one for millimetres, none
    // for points.
    const Case cases[] = {
        {1, 254, u"25.4 mm", 25.4f}, {0, 254, u"1.00 \"", 1.0f}, {3, 254, u"72 pt", 72.0f},
        {2, 254, u"2.54 cm", 2.54f}, {1, 0, u"0.0 mm", 0.0f},    {0, -127, u"-0.50 \"", -0.5f},
    };
    for (const Case& c : cases) {
        Unit(c.unit);
        EXPECT_EQ(std::u16string(FormatMeasure(float(c.internal))), c.shown);
        EXPECT_FLOAT_EQ(ToUserUnits(c.internal), c.user);
    }
    // Unit 4 has a name but no conversion: both directions give 0, and the suffix falls back to
    // mm.
    Unit(4);
    EXPECT_EQ(ToUserUnits(254), 0.0f);
    EXPECT_EQ(FromUserUnits(2.5f), 0);
    EXPECT_EQ(GetUnitName(), u"picas");
    EXPECT_EQ(GetUnitSuffix(), u"mm");

    struct Back {
        INT unit;
        float value;
        INT internal;
    };
    // Results are rounded with halves going up: 0.05 mm is 0.5 and becomes 1, while -2.55 mm is
    // -25.5 and becomes -25, not -26. For points, 2.5 * 254 / 72 = 8.82 becomes 9.
    for (const Back& b : {Back{2, 2.5f, 250}, Back{3, 2.5f, 9}, Back{0, 1.0f, 254}, Back{1, -2.55f, -25},
                          Back{1, 0.05f, 1}}) {
        Unit(b.unit);
        EXPECT_EQ(FromUserUnits(b.value), b.internal) << b.unit << " " << b.value;
    }
    // 101 * 2.54 = 256.54, rounded to 257.
    EXPECT_EQ(HundredthsInchToInternal(101), 257);
    EXPECT_EQ(HundredthsInchToInternal(100), 254);
    Unit(0);
    // The argument is in centimetres whatever the unit, so 2.54 shows as one inch here.
    EXPECT_EQ(FormatCmOrInch(2.54f), u"1\"");
    EXPECT_EQ(FormatUserUnits(127), u"0.50");
    Unit(2);
    EXPECT_EQ(FormatCmOrInch(1.25f), u"1.25 cm");
}

TEST_F(Measure, UnitWordsAndTypedText)
{
    float factor = -1;
    int decimals = -1;
    // The -1 values are markers: an unknown word must leave both outputs alone. A known one is
    // found in any case of letters.
    EXPECT_FALSE(ParseUnitName(u"points", &factor, &decimals));
    EXPECT_EQ(factor, -1.0f);
    EXPECT_TRUE(ParseUnitName(u"INCH", &factor, &decimals));
    EXPECT_EQ(factor, 254.0f);
    EXPECT_EQ(decimals, 2);

    struct Case {
        const char* locale;
        INT unit;
        const char16_t* text;
        bool minus;
        bool ok;
        float internal;
    };
    // A unit word in the text wins over the current unit: 2.5CM is 250 even under millimetres.
    // With no word, or an unknown one such as furlongs, the current unit counts, so 10 under
    // centimetres is 1000. A leading minus is read only when the caller allows it.
    const Case cases[] = {
        {"en_US.UTF-8", 1, u"2.5CM", false, true, 250.0f},  {"en_US.UTF-8", 1, u"1 in", false, true, 254.0f},
        {"en_US.UTF-8", 1, u"1\"", false, true, 254.0f},    {"en_US.UTF-8", 1, u"10", false, true, 100.0f},
        {"en_US.UTF-8", 2, u"10 furlongs", false, true, 1000.0f},
        {"en_US.UTF-8", 3, u".5 in", false, true, 127.0f},  {"en_US.UTF-8", 1, u"abc", false, false, 0.0f},
        {"en_US.UTF-8", 1, u"", false, false, 0.0f},        {"en_US.UTF-8", 1, u"-3", false, false, 0.0f},
        {"en_US.UTF-8", 1, u"-3", true, true, -30.0f},      {"en_US.UTF-8", 1, u". 5", false, false, 0.0f},
        // The locale's decimal comma reads as the decimal point.
        {"de_DE.UTF-8", 1, u"2,5 cm", false, true, 250.0f}, {"de_DE.UTF-8", 2, u"2.5", false, true, 250.0f},
        {"en_US.UTF-8", 1, u"1e3 mm", false, true, 10000.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + std::to_string(c.unit));
        SetLocale(c.locale);
        Unit(c.unit);
        float v = 0;
        EXPECT_EQ(ReadMeasureText(c.text, c.minus, &v), c.ok);
        // The value is compared only after a successful read.
        if (c.ok) {
            EXPECT_FLOAT_EQ(v, c.internal);
        }
    }
    SetLocale("de_DE.UTF-8");
    Unit(2);
    EXPECT_EQ(std::u16string(FormatMeasure(254)), u"2,54 cm");
}

TEST_F(Measure, EditsShowReadAndStepInTheUnit)
{
    Unit(1);
    CMarginsDialog dlg;
    // The values are set before any window exists; the edits keep them and show them once the
    // dialog is created.
    dlg.left.SetValue(254);
    dlg.right.SetValue(100);
    dlg.top.SetValue(50);
    ASSERT_TRUE(dlg.Create(14123, frame));
    dlg.EnableWindow(TRUE);
    HWND left = dlg.left.m_hWnd;
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(dlg.left.GetEditText(), u"25.4 mm");

    // Typing a unit word and leaving the box re-shows the value in the dialog's unit.
    ::SetFocus(left);
    Type(left, u"1 in");
    ::SetFocus(dlg.right.m_hWnd);
    // One inch is 254 internal units, which happens to be the starting value as well, so the text
    // reads 25.4 mm again.
    EXPECT_EQ(dlg.left.GetEditText(), u"25.4 mm");
    EXPECT_EQ(dlg.left.m_intValue, 254);
    EXPECT_EQ(dlg.left.GetValue(), 254);

    // Text that is no number restores the previous value.
    ::SetFocus(left);
    Type(left, u"abc");
    ::SetFocus(dlg.right.m_hWnd);
    EXPECT_EQ(dlg.left.GetEditText(), u"25.4 mm");

    // A leading minus keeps the value for the rounding getter, the float getter reads it.
    ::SetFocus(left);
    Type(left, u"-3");
    // The rounding getter does not accept the minus and returns the last good value, while the
    // float getter returns -3 mm as -30, without applying the lower limit of 0.
    EXPECT_EQ(dlg.left.GetValue(), 254);
    EXPECT_FLOAT_EQ(dlg.left.GetValueFloat(), -30.0f);

    // Out of range is clamped silently.
    Type(left, u"5000 mm");
    // 5000 mm would be 50000 internal units, above the limit of 37783.
    EXPECT_EQ(dlg.left.GetValue(), 37783);

    // A second decimal point cannot be typed.
    Type(left, u"1.2.5");
    // The second point is dropped as it is typed and the digits around it stay, so 1.2.5 ends up
    // as 1.25.
    EXPECT_EQ(dlg.left.GetEditText(), u"1.25");
    dlg.DestroyWindow();
}

TEST_F(Measure, SpinStepsInTheLastShownDecimal)
{
    Unit(0);
    CMarginsDialog dlg;
    dlg.left.SetValue(254);
    ASSERT_TRUE(dlg.Create(14123, frame));
    EXPECT_EQ(dlg.left.GetEditText(), u"1.00 \"");
    HWND spin = dlg.left.FindBuddySpin();
    ASSERT_NE(spin, nullptr);
    // The spin reads the position through the edit's text query.
    WCHAR text[16] = {};
    ::GetWindowTextW(dlg.left.m_hWnd, text, 16);
    // The edit answers the window text query with the spin position, 1.00 inch as 100 hundredths.
    // The text on screen has to be read with GetEditText instead.
    EXPECT_EQ(std::u16string(text), u"100");
    EXPECT_EQ(::GetWindowTextLengthW(dlg.left.m_hWnd), 3);
    int lower = 0, upper = 0;
    ::SendMessageW(spin, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lower), reinterpret_cast<LPARAM>(&upper));
    EXPECT_EQ(lower, 0);
    EXPECT_EQ(upper, 14875); // 37783 / 254 in hundredths, truncated
    // One step up: 101 hundredths of an inch.
    ::SendMessageW(spin, UDM_SETPOS32, 0, 101);
    // 101 hundredths of an inch are 256.54 internal units, rounded to 257.
    EXPECT_EQ(dlg.left.m_intValue, 257);
    EXPECT_EQ(dlg.left.GetEditText(), u"1.01 \"");
    // Small buffers of the text query.
    EXPECT_EQ(::SendMessageW(dlg.left.m_hWnd, WM_GETTEXT, 0, reinterpret_cast<LPARAM>(text)), 0);
    // The buffer size counts the terminator: size 1 holds nothing but the zero, and size 3 holds
    // the first two characters of 100.
    EXPECT_EQ(::SendMessageW(dlg.left.m_hWnd, WM_GETTEXT, 1, reinterpret_cast<LPARAM>(text)), 0);
    EXPECT_EQ(text[0], 0);
    EXPECT_EQ(::SendMessageW(dlg.left.m_hWnd, WM_GETTEXT, 3, reinterpret_cast<LPARAM>(text)), 2);
    EXPECT_EQ(std::u16string(text), u"10");
    // The offset edit records what its spin sets.
    if (HWND topSpin = dlg.top.FindBuddySpin()) {
        ::SendMessageW(topSpin, UDM_SETPOS32, 0, 200);
        // 200 hundredths are two inches, 2 * 254 = 508.
        EXPECT_EQ(SharedOffsetValue(), 508);
    }
    dlg.DestroyWindow();

    Unit(3);
    CMarginsDialog points;
    points.left.SetValue(254);
    ASSERT_TRUE(points.Create(14123, frame));
    EXPECT_EQ(points.left.GetEditText(), u"72 pt");
    ::GetWindowTextW(points.left.m_hWnd, text, 16);
    // Points are shown without decimals, so here a position is a whole point and one step up is
    // 73.
    EXPECT_EQ(std::u16string(text), u"72");
    ::SendMessageW(points.left.FindBuddySpin(), UDM_SETPOS32, 0, 73);
    EXPECT_EQ(points.left.m_intValue, 258); // 257.53 rounded
    points.DestroyWindow();
}

TEST_F(Measure, BlankEditsStandForTheirBlankValue)
{
    Unit(1);
    CMarginsDialog dlg;
    // This is the value an empty box stands for.
    dlg.right.m_blankValue = 0;
    dlg.right.SetValue(100);
    ASSERT_TRUE(dlg.Create(14123, frame));
    dlg.EnableWindow(TRUE);
    EXPECT_EQ(dlg.right.GetEditText(), u"10.0 mm");
    ::SetFocus(dlg.right.m_hWnd);
    // All the text is selected first, so a single backspace empties the box.
    Type(dlg.right.m_hWnd, u"\b");
    ::SetFocus(dlg.left.m_hWnd);
    EXPECT_EQ(dlg.right.GetEditText(), u"");
    // Leaving the empty box stores the blank value in place of the former 100.
    EXPECT_EQ(dlg.right.m_intValue, 0);
    // A value equal to the blank value is shown as an empty box; any other, such as 20 below, is
    // shown as usual.
    dlg.right.SetValueOrBlank(0);
    EXPECT_EQ(dlg.right.GetEditText(), u"");
    dlg.right.SetValueOrBlank(20);
    EXPECT_EQ(dlg.right.GetEditText(), u"2.0 mm");
    // An empty text set from outside only empties the box.
    ::SetWindowTextW(dlg.right.m_hWnd, u"");
    EXPECT_EQ(dlg.right.GetEditText(), u"");
    // Unlike leaving the box after typing, this keeps the stored 20.
    EXPECT_EQ(dlg.right.m_intValue, 20);
    dlg.DestroyWindow();
}

TEST_F(Measure, TheLocaleSeparatorIsTheOnlyOneTyped)
{
    // Set before the unit and the dialog, so that the edits work with the decimal comma from the
    // start.
    SetLocale("de_DE.UTF-8");
    Unit(2);
    CMarginsDialog dlg;
    dlg.left.SetValue(254);
    ASSERT_TRUE(dlg.Create(14123, frame));
    dlg.EnableWindow(TRUE);
    EXPECT_EQ(dlg.left.GetEditText(), u"2,54 cm");
    ::SetFocus(dlg.left.m_hWnd);
    // The point is not this locale's separator and is dropped, but the comma is kept, which leaves
    // 25,5.
    Type(dlg.left.m_hWnd, u"2.5,5");
    EXPECT_EQ(dlg.left.GetEditText(), u"25,5");
    ::SetFocus(dlg.right.m_hWnd);
    // 25.5 cm is 2550 internal units, and leaving the box shows it again with the two decimals of
    // centimetres.
    EXPECT_EQ(dlg.left.m_intValue, 2550);
    EXPECT_EQ(dlg.left.GetEditText(), u"25,50 cm");
    dlg.DestroyWindow();
}
