// The bitmap picker, font preview and line-style combos.
#include "libs/qvctrls/combo/BitmapPickerCombo.h"
#include "libs/qvctrls/combo/FontPreviewCombo.h"
#include "libs/qvctrls/setup/QvCtrlsDll.h"
#include "platform/mfcui/Dc.h"

#include "CtrlTestSupport.h"

namespace {

// Checks three combos, two of them by drawing: Item fills in the structure an owner-drawn combo
// would get, DrawItem is called directly with it, and the pixels are read back from the 200 x 40
// bitmap selected into m_dc. The font combo is checked by its measured sizes instead. Drawings
// share that one bitmap, so a test repaints the background where earlier pixels could mislead it.
class ComboTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(AfxRegisterControlClasses());
        ASSERT_TRUE(m_parent.Make());
        m_screen = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
        m_dc.Attach(CreateCompatibleDC(m_screen));
        m_bitmap.CreateCompatibleBitmap(&m_dc, 200, 40);
        m_old = m_dc.SelectObject(&m_bitmap);
    }
    // The bitmap is selected out before its DC is deleted, so that it is free when its own
    // destructor deletes it. m_screen came from CreateDCW and therefore needs DeleteDC, not
    // ReleaseDC.
    void TearDown() override
    {
        m_dc.SelectObject(m_old);
        m_dc.DeleteDC();
        DeleteDC(m_screen);
        m_parent.DestroyWindow();
        TestPumpMessages();
    }
    // The caller owns the returned bitmap; the tests hand it on to AddBitmap. It is selected out
    // again before the return because a bitmap can be in only one DC at a time.
    CBitmap* MakeBitmap(int w, int h, COLORREF colour)
    {
        auto* b = new CBitmap;
        b->CreateCompatibleBitmap(&m_dc, w, h);
        CDC memory;
        memory.CreateCompatibleDC(&m_dc);
        CBitmap* old = memory.SelectObject(b);
        memory.FillSolidRect(0, 0, w, h, colour);
        memory.SelectObject(old);
        return b;
    }
    DRAWITEMSTRUCT Item(CWnd& combo, int id, UINT state, CRect rc = CRect(0, 0, 200, 20))
    {
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_COMBOBOX;
        dis.itemID = UINT(id);
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = state;
        dis.hwndItem = combo.m_hWnd;
        dis.hDC = m_dc.GetSafeHdc();
        dis.rcItem = rc;
        // DrawItem is not called by the system here, so the item data has to be fetched by hand.
        dis.itemData = ULONG_PTR(::SendMessageW(combo.m_hWnd, CB_GETITEMDATA, WPARAM(id), 0));
        return dis;
    }
    ctrltest::LogWnd m_parent;
    HDC m_screen = nullptr;
    CDC m_dc;
    CBitmap m_bitmap;
    CBitmap* m_old = nullptr;
};

TEST_F(ComboTest, BitmapPickerItemsTakeTheTallestHeightAndOwnTheirBitmaps)
{
    // Counted before the combo exists, so the later differences are the bitmaps it holds.
    const size_t before = GdiLiveObjectCountForTesting();
    {
        QVComCtrl::CBitmapPickerCombo combo;
        ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE | CBS_HASSTRINGS,
                                 CRect(10, 10, 210, 200), &m_parent, 70));
        EXPECT_EQ(combo.AddBitmap(MakeBitmap(10, 8, RGB(0, 0, 255)), u"Thin"), 0);
        EXPECT_EQ(combo.AddBitmap(MakeBitmap(20, 14, RGB(0, 255, 0))), 1);
        // Plain strings and single deletions are refused, which leaves the count at 2.
        EXPECT_EQ(combo.AddString(u"text"), CB_ERR);
        EXPECT_EQ(combo.DeleteString(0), CB_ERR);
        EXPECT_EQ(combo.GetCount(), 2);
        // Index -1 is the selection field. It and both items get the tallest bitmap's 14 plus 6,
        // so 20 even for the bitmap 8 pixels high.
        for (int i : {-1, 0, 1})
            EXPECT_EQ(combo.GetItemHeight(i), 14 + 6) << i;
        EXPECT_EQ(GdiLiveObjectCountForTesting(), before + 2);

        DRAWITEMSTRUCT thin = Item(combo, 0, ODS_SELECTED);
        combo.DrawItem(&thin);
        EXPECT_EQ(m_dc.GetPixel(0, 0), GetSysColor(COLOR_HIGHLIGHT));
        // The item's middle row 10 less half the tallest height, 7, is row 3, where the bitmaps
        // start; row 6 is inside the one 8 pixels high.
        EXPECT_EQ(m_dc.GetPixel(2, 10 - 7 + 3), RGB(0, 0, 255)) << "aligned for the tallest bitmap";
        DRAWITEMSTRUCT bare = Item(combo, 1, 0);
        combo.DrawItem(&bare);
        EXPECT_EQ(m_dc.GetPixel(100, 10), RGB(0, 255, 0)) << "no caption: centred";
        EXPECT_EQ(m_dc.GetPixel(0, 0), GetSysColor(COLOR_WINDOW));
        combo.EnableWindow(FALSE);
        // A marker colour: where it is still there after DrawItem, nothing was painted, although
        // the item is still flagged as selected.
        m_dc.FillSolidRect(0, 0, 200, 40, RGB(1, 2, 3));
        combo.DrawItem(&thin);
        EXPECT_EQ(m_dc.GetPixel(150, 1), RGB(1, 2, 3)) << "disabled: no highlight";
        // The bitmaps go with the window, while the combo object still exists.
        combo.DestroyWindow();
        EXPECT_EQ(GdiLiveObjectCountForTesting(), before) << "each bitmap deleted once";
        EXPECT_EQ(combo.GetSafeHwnd(), nullptr);
    }
}

TEST_F(ComboTest, LineStyleComboLabelsAndSamples)
{
    CLSComboBox combo;
    ASSERT_TRUE(combo.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(10, 10, 210, 200),
                             &m_parent, 71));
    // Create itself adds the five styles and selects the first.
    ASSERT_EQ(combo.GetCount(), 5);
    EXPECT_EQ(combo.GetCurSel(), 0);
    // The item data is a pointer to the label, "0" to "4".
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(std::u16string(reinterpret_cast<LPCTSTR>(combo.GetItemData(i))), std::u16string(1, char16_t(u'0' + i)));
    combo.SetColor(RGB(255, 0, 0));
    // Without labels the line uses the whole width: columns 2 to 197 of 200.
    combo.ShowTexts(FALSE);
    m_dc.FillSolidRect(0, 0, 200, 40, RGB(255, 255, 255));
    DRAWITEMSTRUCT single = Item(combo, 0, 0);
    combo.DrawItem(&single);
    EXPECT_EQ(m_dc.GetPixel(2, 10), RGB(255, 0, 0));
    EXPECT_EQ(m_dc.GetPixel(197, 10), RGB(255, 0, 0));
    EXPECT_NE(m_dc.GetPixel(1, 10), RGB(255, 0, 0)) << "2 pixels short of each side";
    EXPECT_NE(m_dc.GetPixel(198, 10), RGB(255, 0, 0));

    combo.ShowTexts(TRUE);
    DRAWITEMSTRUCT dbl = Item(combo, 1, ODS_SELECTED);
    combo.DrawItem(&dbl);
    // The double line takes rows 9 and 11, so row 10 between them shows the background.
    EXPECT_EQ(m_dc.GetPixel(150, 9), RGB(255, 0, 0));
    EXPECT_EQ(m_dc.GetPixel(150, 11), RGB(255, 0, 0));
    const COLORREF h = GetSysColor(COLOR_HIGHLIGHT);
    // Each channel is moved halfway to 255: 0 becomes 127, 120 becomes 187.
    EXPECT_EQ(m_dc.GetPixel(150, 10), RGB((GetRValue(h) + 255) / 2, (GetGValue(h) + 255) / 2, (GetBValue(h) + 255) / 2))
        << "a lightened highlight behind the sample";
    EXPECT_NE(m_dc.GetPixel(5, 10), RGB(255, 0, 0)) << "the label column";
}

TEST_F(ComboTest, FontPreviewListsTrueTypeFacesAndWidensItsListInStyleTwo)
{
    CFontPreviewCombo combo;
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 110, 300), &m_parent, 72));
    // Create was given only the child and visible bits; the combo adds these itself.
    EXPECT_EQ(combo.GetStyle() & 0x0333, DWORD(0x0323));
    combo.Init();
    ASSERT_GT(combo.GetCount(), 0);
    EXPECT_EQ(combo.GetItemData(0), DWORD_PTR(TRUETYPE_FONTTYPE));
    EXPECT_EQ(combo.GetCurSel(), 0);
    // Items added after Init are measured.
    const int i = combo.CComboBox::AddString(u"DejaVu Sans Condensed Bold Oblique");
    ASSERT_GE(i, 0);
    EXPECT_GT(combo.GetMaxNameWidth(), 0);
    EXPECT_GT(combo.GetItemHeight(i), 16);
    combo.ShowDropDown(TRUE);
    // The width is set as the list drops, so it is read after ShowDropDown.
    EXPECT_EQ(combo.GetDroppedWidth(),
              GetSystemMetrics(SM_CXVSCROLL) + 35 + combo.GetMaxNameWidth() + combo.GetMaxSampleWidth());
    EXPECT_GT(combo.GetDroppedWidth(), 100);
    combo.ShowDropDown(FALSE);
    // Changing the style also drops the widths measured so far; the item added next leaves them at
    // 0.
    combo.SetPreviewStyle(CFontPreviewCombo::NAME_ONLY);
    combo.CComboBox::AddString(u"Another Face");
    EXPECT_EQ(combo.GetMaxNameWidth(), 0) << "style 0 measures no widths";
    combo.ShowDropDown(TRUE);
    EXPECT_EQ(combo.GetDroppedWidth(), 100) << "the combo's own width";
}

} // namespace
