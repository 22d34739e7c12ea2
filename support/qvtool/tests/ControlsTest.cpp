// Controls, galleries, images and the small pieces of the toolkit without a frame.
#include "support/qvtool/commandbars/CommandBars.h"
#include "support/qvtool/commandbars/ControlButton.h"
#include "support/qvtool/commandbars/ControlColor.h"
#include "support/qvtool/commandbars/ControlComboBox.h"
#include "support/qvtool/commandbars/ControlCustom.h"
#include "support/qvtool/commandbars/ControlEdit.h"
#include "support/qvtool/commandbars/ControlGallery.h"
#include "support/qvtool/commandbars/Controls.h"
#include "support/qvtool/commandbars/PopupBar.h"
#include "support/qvtool/images/IconDecoder.h"
#include "support/qvtool/images/ImageManager.h"
#include "support/qvtool/internal/Draw.h"
#include "support/qvtool/internal/PopupGrid.h"
#include "support/qvtool/look/PaintManager.h"
#include "support/qvtool/look/ResourceManager.h"
#include "support/qvtool/look/SkinManager.h"
#include "support/qvtool/misc/MemDC.h"
#include "support/qvtool/report/ReportRecord.h"
#include "support/qvtool/tabs/TabControl.h"

#include "platform/gdi/Gdi.h"
#include "platform/win/Resource.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

// Checks the toolkit by building controls, images, tabs and report records directly in each test,
// driving them through their public calls and comparing the state they report. Drawing is checked
// by reading pixels back from memory bitmaps, and icon decoding by files from the test data
// directory as well as by damaged byte arrays built in place. Two small derived classes stand for
// a program's own control and record types, and show that cloning and loading keep the derived
// class. The paint, skin and resource managers are reached through global accessors, so what one
// test sets there outlives it unless it is set back.
std::vector<BYTE> ReadFile(const char* name)
{
    // Binary mode keeps every byte as it is in the file. A file that cannot be opened gives an
    // empty vector rather than an error, and the first decoding assertion then fails.
    std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/" + name, std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(in), {});
}

// A derived control as a program makes one: its copies keep the class and the extra state.
class CIconPopup : public CXTPControlPopup {
    // Run-time creation needs a default constructor and the matching IMPLEMENT_DYNCREATE below;
    // with them a CIconPopup can be made from its class information alone.
    DECLARE_DYNCREATE(CIconPopup)
public:
    CIconPopup() { m_controlType = xtpControlSplitButtonPopup; }
    int extra = 0;
    // The base part is copied first, then the extra state. The cast is unchecked, so the source
    // must itself be a CIconPopup.
    void Copy(CXTPControl* pControl, BOOL bRecursive) override
    {
        CXTPControlPopup::Copy(pControl, bRecursive);
        extra = static_cast<CIconPopup*>(pControl)->extra;
    }
};
IMPLEMENT_DYNCREATE(CIconPopup, CXTPControlPopup)

TEST(Controls, CollectionAddsFindsRemovesAndCopies)
{
    CXTPControls controls;
    controls.Add(xtpControlButton, 57600);
    CXTPControl* paste = controls.Add(xtpControlSplitButtonPopup, 57637);
    // The last argument is the position. Inserting at 0 gives the order 57635, 57600, 57637, which
    // the index checks below rely on.
    controls.Add(xtpControlButton, 57635, nullptr, 0); // before the first
    // A type value the collection cannot make a control for gives null and adds nothing, and so
    // does a null control; the count stays at 3.
    EXPECT_EQ(controls.Add(XTPControlType(77), 1), nullptr);
    EXPECT_EQ(controls.Add(static_cast<CXTPControl*>(nullptr)), nullptr);
    ASSERT_EQ(controls.GetCount(), 3);
    EXPECT_EQ(controls.GetAt(0)->GetID(), 57635);
    EXPECT_EQ(controls.FindControl(57637), paste);
    // The id exists but belongs to a split button popup, so asking for a plain button with that id
    // finds nothing. Passing xtpControlError as the type, as below, matches on the id alone.
    EXPECT_EQ(controls.FindControl(xtpControlButton, 57637, FALSE, FALSE), nullptr);
    paste->SetVisible(FALSE);
    // The third argument limits the search to visible controls, so the control just hidden is
    // skipped.
    EXPECT_EQ(controls.FindControl(xtpControlError, 57637, TRUE, FALSE), nullptr);
    // No caption was given when the control was added; it comes from the command's id.
    EXPECT_EQ(paste->GetCaption(), u"Paste");

    // Inside popups when asked to look there.
    CXTPPopupBar* popup = CXTPPopupBar::CreatePopupBar(nullptr);
    popup->GetControls()->Add(xtpControlButton, 40020);
    paste->SetCommandBar(popup);
    // Gives up the test's own reference. The popup lives on through the control it was set on,
    // which is why the recursive search below can still find 40020 in it.
    popup->InternalRelease();
    EXPECT_EQ(controls.FindControl(40020), nullptr);
    EXPECT_NE(controls.FindControl(xtpControlError, 40020, FALSE, TRUE), nullptr);

    auto* mine = new CIconPopup;
    mine->extra = 7;
    controls.Add(mine, 40030);
    CXTPControl* clone = controls.AddClone(mine);
    ASSERT_NE(clone, nullptr);
    // The clone must be of the derived class, with its extra value and its type. A copy made as a
    // plain CXTPControlPopup would fail here.
    EXPECT_TRUE(clone->IsKindOf(RUNTIME_CLASS(CIconPopup)));
    EXPECT_EQ(static_cast<CIconPopup*>(clone)->extra, 7);
    EXPECT_EQ(clone->GetType(), xtpControlSplitButtonPopup);

    // Takes the snapshot that Reset goes back to. It holds five controls: three from the start,
    // the derived one and its clone.
    controls.CreateOriginalControls();
    controls.Remove(0);
    // An index past the end and a null control are both ignored, so only the removal at 0 counts
    // and five become four.
    controls.Remove(99);
    controls.Remove(static_cast<CXTPControl*>(nullptr));
    EXPECT_EQ(controls.GetCount(), 4);
    controls.Reset();
    EXPECT_EQ(controls.GetCount(), 5);
    EXPECT_EQ(controls.GetAt(0)->GetID(), 57635);
}

TEST(Controls, ColorSelectorReportsTheColourUnderTheMouseAndTheChoice)
{
    CXTPControlColorSelector selector;
    // Swatches are 18 pixels square, start 4 pixels in from the edge and run eight to a row, so 40
    // colours make five rows.
    selector.SetRect(CRect(0, 0, 160, 110));
    ASSERT_EQ(selector.GetColorCount(), 40);
    EXPECT_EQ(selector.GetColorAt(0), RGB(0, 0, 0));
    EXPECT_EQ(selector.GetColorAt(39), RGB(255, 255, 255));
    // COLORREF(-1) means that no swatch is under the mouse. It cannot be mistaken for black, which
    // is 0.
    EXPECT_EQ(selector.GetSelectedColor(), COLORREF(-1));
    selector.OnMouseMove(CPoint(4 + 18 + 5, 4 + 5)); // second swatch
    EXPECT_EQ(selector.GetSelectedColor(), RGB(153, 51, 0));
    // Losing the selection clears the hovered colour, as if the mouse had left.
    selector.OnSetSelected(FALSE);
    EXPECT_EQ(selector.GetSelectedColor(), COLORREF(-1));
    // The point is (9, 81). Less the margin that is row 77 / 18 = 4 and column 0, so index 4 * 8 +
    // 0 = 32.
    selector.OnClick(FALSE, CPoint(4 + 5, 4 + 18 * 4 + 5)); // first of the last row
    EXPECT_EQ(selector.GetColor(), RGB(255, 153, 204));
    // A click outside the swatches leaves the chosen colour as it was.
    selector.OnClick(FALSE, CPoint(500, 500));
    EXPECT_EQ(selector.GetColor(), RGB(255, 153, 204));

    CXTPControlPopupColor popup;
    popup.SetColor(RGB(1, 2, 3));
    // The caller owns what Clone returns, so the smart pointer deletes it.
    std::unique_ptr<CXTPControl> copy(popup.Clone());
    EXPECT_EQ(static_cast<CXTPControlPopupColor*>(copy.get())->GetColor(), RGB(1, 2, 3));
}

// A picked swatch becomes the selector's colour and runs it, each swatch has its name; a swatch that is not there does
// nothing.
TEST(Controls, ColorSelectorPicksASwatchByIndex)
{
    CXTPControlColorSelector selector;
    selector.SetRect(CRect(10, 20, 170, 130));
    // Index 9 is row 1, column 1. The rectangle is in the same coordinates as the control's own,
    // so its origin (10, 20) is added to the margin and to one swatch each way.
    EXPECT_EQ(selector.GetSwatchRect(9), CRect(10 + 4 + 18, 20 + 4 + 18, 10 + 4 + 36, 20 + 4 + 36));
    selector.SelectAndExecute(16);
    EXPECT_EQ(selector.GetColor(), RGB(255, 0, 0));
    // Each swatch is named as its tip shows it.
    EXPECT_EQ(selector.GetColorName(0), CString(u"Black"));
    EXPECT_EQ(selector.GetColorName(16), CString(u"Red"));
    EXPECT_EQ(selector.GetColorName(39), CString(u"White"));
    EXPECT_TRUE(selector.GetColorName(40).IsEmpty());
    // The indexes just outside both ends, -1 and 40, are tried along with one far off; the red
    // picked before must survive all three.
    for (int bad : {-1, 40, 1000}) {
        selector.SelectAndExecute(bad);
        EXPECT_EQ(selector.GetColor(), RGB(255, 0, 0)) << bad;
    }
    selector.SetEnabled(FALSE);
    selector.SelectAndExecute(0);
    EXPECT_EQ(selector.GetColor(), RGB(255, 0, 0)) << "a disabled selector takes no pick";
}

// Which popup bars the display shows as a grid: those with swatches or a gallery of pictures;
// a gallery of captioned items and a bar of buttons stay menus.
TEST(Controls, PopupBarsOfSwatchesOrPicturesShowAsGrids)
{
    CXTPCommandBars bars;
    CXTPControlGalleryItems* pictures = CXTPControlGalleryItems::CreateItems(&bars, 501);
    // The pictures carry a label with text on purpose: a heading must not turn a picture gallery
    // into a text one.
    pictures->AddLabel(u"Standard Colors");
    for (int i = 0; i < 4; ++i)
        pictures->AddItem(new CXTPControlGalleryItem, 200 + i);
    CXTPControlGalleryItems* texts = CXTPControlGalleryItems::CreateItems(&bars, 502);
    texts->AddItem(u"Normal", 300);
    struct Case {
        const char* what;
        int content; // 0 buttons only, 1 colour selector, 2 picture gallery, 3 text gallery
        bool grid;
    };
    const Case cases[] = {{"buttons", 0, false}, {"colour selector", 1, true}, {"pictures", 2, true}, {"texts", 3, false}};
    for (const Case& c : cases) {
        CXTPPopupBar* bar = CXTPPopupBar::CreatePopupBar(&bars);
        // Every bar also holds a plain button, so one grid-like control among ordinary ones is
        // enough for a bar to show as a grid.
        bar->GetControls()->Add(xtpControlButton, 9948);
        if (c.content == 1)
            bar->GetControls()->Add(new CXTPControlColorSelector, 42120);
        if (c.content >= 2) {
            auto* gallery = new CXTPControlGallery;
            gallery->SetItems(c.content == 2 ? pictures : texts);
            bar->GetControls()->Add(gallery, 42306);
        }
        EXPECT_EQ(qvtool::ShowsAsGrid(bar), c.grid) << c.what;
        // CreatePopupBar hands over a reference, and each pass gives back its own.
        bar->InternalRelease();
    }
    EXPECT_FALSE(qvtool::ShowsAsGrid(nullptr));
}

TEST(Controls, GalleryHoverAndItemsByRow)
{
    CXTPCommandBars bars;
    CXTPControlGalleryItems* items = CXTPControlGalleryItems::CreateItems(&bars, 500);
    // With a control 100 pixels wide this makes 100 / 20 = 5 items to a row.
    items->SetItemSize(CSize(20, 20));
    // The label takes index 0, so the ten swatches have indexes 1 to 10 and ids 100 to 109.
    items->AddLabel(u"Colours");
    for (int i = 0; i < 10; ++i)
        items->AddItem(u"swatch", 100 + i);
    CXTPControlGallery gallery;
    gallery.SetItems(items);
    gallery.SetControlSize(CSize(100, 50));
    // Without a scroll bar the whole width of 100 is left for items; the fifth one in a row ends
    // exactly at 100.
    gallery.ShowScrollBar(FALSE);
    gallery.SetRect(CRect(0, 0, 100, 50));
    // The label fills a row; five items a row below it; the third row does not fit.
    EXPECT_EQ(gallery.GetItemRect(0), CRect(0, 0, 100, 20));
    EXPECT_EQ(gallery.GetItemRect(1), CRect(0, 20, 20, 40));
    EXPECT_EQ(gallery.GetItemRect(5), CRect(80, 20, 100, 40));
    // Item 6 would start the row from y = 40 to 60, past the height of 50. An item that is not
    // fully in view has an empty rectangle.
    EXPECT_TRUE(gallery.GetItemRect(6).IsRectEmpty());
    // The point (25, 25) is in the second column of the first swatch row, which is index 2 because
    // the label counts as index 0.
    gallery.OnMouseMove(CPoint(25, 25));
    EXPECT_EQ(gallery.GetSelectedItem(), 2);
    gallery.OnMouseMove(CPoint(50, 5)); // the label is not an item
    EXPECT_EQ(gallery.GetSelectedItem(), -1);
    gallery.ShowLabels(FALSE);
    // Hiding labels moves the items up but does not renumber them: index 1 is still the first
    // swatch, now at the top.
    EXPECT_EQ(gallery.GetItemRect(1), CRect(0, 0, 20, 20));
    // Checking goes by id, not by index. Id 103 is the fourth swatch, so it sits at index 4.
    gallery.SetCheckedItem(103);
    EXPECT_TRUE(gallery.IsItemChecked(items->GetItem(4)));

    // Items keep their place when inserted; removed items go.
    items->InsertItem(1, new CXTPControlGalleryItem, 99);
    EXPECT_EQ(items->GetItem(1)->GetID(), 99);
    EXPECT_EQ(items->GetItem(1)->GetIndex(), 1);
    items->Remove(1);
    // An index past the end is ignored, which leaves the label and the ten swatches: 11.
    items->Remove(500);
    EXPECT_EQ(items->GetItemCount(), 11);
}

TEST(Controls, SizeComboReadsItsTextAsTwips)
{
    // A twip is a twentieth of a point, so 12 points are 240 and 10.5 are 210. Spaces around the
    // number are allowed and a comma works as the decimal sign; empty text, words, zero and
    // negative sizes all give -1.
    CXTPControlSizeComboBox size;
    EXPECT_EQ(size.GetCount(), 16);
    struct Case {
        const char16_t* text;
        int twips;
    } cases[] = {{u"12", 240}, {u"10.5", 210}, {u" 9 ", 180}, {u"10,5", 210}, {u"", -1}, {u"abc", -1}, {u"-3", -1}, {u"0", -1}};
    for (const Case& c : cases) {
        size.SetEditText(c.text);
        EXPECT_EQ(size.GetTwipSize(), c.twips) << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)).size();
    }
    size.SetTwipSize(300);
    EXPECT_EQ(size.GetEditText(), u"15");
    // 300 twips are 15 points, which is not in the list: the text is set but no entry is selected.
    // 12 points are in the list, at index 4.
    EXPECT_EQ(size.GetCurSel(), -1);
    size.SetTwipSize(240);
    EXPECT_EQ(size.GetCurSel(), 4);

    CXTPControlFontComboBox fonts;
    EXPECT_GT(fonts.LoadFontFamilies(), 0);
    // This needs the Liberation Sans family installed where the tests run.
    EXPECT_GE(fonts.FindStringExact(-1, u"Liberation Sans"), 0);
}

TEST(Controls, EditSpinsOnlyWithSpinButtons)
{
    CXTPControlEdit edit;
    // Without spin buttons Spin does nothing and reports 0.
    EXPECT_EQ(edit.Spin(1), 0);
    edit.SetReadOnly(TRUE);
    // A read-only edit refuses typed text and reports it by returning FALSE.
    EXPECT_FALSE(edit.TypeAndExecute(u"x"));
    edit.SetReadOnly(FALSE);
    EXPECT_TRUE(edit.TypeAndExecute(u"1.5 cm"));
    EXPECT_EQ(edit.GetEditText(), u"1.5 cm");
}

TEST(IconDecoder, PicksTheEntryOfTheSizeAskedAndScalesOthers)
{
    std::vector<BYTE> newIco = ReadFile("new.ico");
    std::vector<BYTE> forward = ReadFile("forward.ico");
    qvtool::DecodedImage image;
    ASSERT_TRUE(qvtool::DecodeIcon(newIco, 32, image));
    EXPECT_EQ(image.width, 32);
    // Pixels are 32-bit values with alpha in the top byte, stored row by row from the top left.
    // Index 33 at a width of 32 is therefore row 1, column 1, just inside the border.
    EXPECT_EQ(image.pixels[0], 0xFF000000u); // black border, opaque
    EXPECT_EQ(image.pixels[33], 0xFFFAFAFAu);
    ASSERT_TRUE(qvtool::DecodeIcon(newIco, 24, image)); // scaled down from 32
    EXPECT_EQ(image.width, 24);
    ASSERT_TRUE(qvtool::DecodeIcon(forward, 32, image)); // the PNG entry
    EXPECT_EQ(image.pixels[1] >> 24, 255u);
    // The corner is half transparent, so the partial alpha of the PNG must come through and not be
    // rounded to opaque or clear.
    EXPECT_EQ(image.pixels[0] >> 24, 128u);
    ASSERT_TRUE(qvtool::DecodeIcon(ReadFile("bold.ico"), 16, image)); // 24-bit with an AND mask
    EXPECT_EQ(image.pixels[0], 0u);                                   // transparent corner
    // Row 2, column 4 of a 16 pixel wide image. The 24-bit data has no alpha of its own, so opaque
    // here and clear in the corner both come from the mask.
    EXPECT_EQ(image.pixels[2 * 16 + 4], 0xFF000000u);

    // Damaged files: described, not stored.
    auto header = [](WORD count) { return std::vector<BYTE>{0, 0, 1, 0, BYTE(count), BYTE(count >> 8)}; };
    std::vector<BYTE> pastEnd = header(1);
    // One 16-byte entry. Its offset 22 is right, as 6 + 16 = 22, but its size of 0xFFFF bytes runs
    // beyond the end of the data.
    BYTE entry[16] = {16, 16, 0, 0, 1, 0, 32, 0, 0xFF, 0xFF, 0, 0, 22, 0, 0, 0}; // size past the end
    pastEnd.insert(pastEnd.end(), std::begin(entry), std::end(entry));
    // Claims 65535 entries with not one of them present.
    std::vector<BYTE> hugeCount = header(0xFFFF);
    std::vector<BYTE> badDib = header(1);
    // Here size 40 and offset 22 agree with the bitmap header added below, so the entry itself is
    // good and the decoder has to refuse the header's width.
    BYTE dibEntry[16] = {16, 16, 0, 0, 1, 0, 32, 0, 40, 0, 0, 0, 22, 0, 0, 0};
    badDib.insert(badDib.end(), std::begin(dibEntry), std::end(dibEntry));
    std::vector<BYTE> dib(40, 0);
    dib[0] = 40;
    dib[4] = 0xFF, dib[5] = 0xFF, dib[6] = 0xFF, dib[7] = 0x7F; // width 2^31-1
    badDib.insert(badDib.end(), dib.begin(), dib.end());
    std::vector<BYTE> cursorTypeTwo = newIco;
    // Byte 2 is the low byte of the file type. 1 is an icon and 2 a cursor; 3 is neither.
    cursorTypeTwo[2] = 3;
    // The last case keeps 40 bytes, too few even for one directory entry and one bitmap header,
    // which need 6 + 16 + 40 = 62.
    for (const auto& bytes : {std::vector<BYTE>{}, header(0), pastEnd, hugeCount, badDib, cursorTypeTwo,
                              std::vector<BYTE>(newIco.begin(), newIco.begin() + 40)})
        EXPECT_FALSE(qvtool::DecodeIcon(bytes, 16, image));
}

TEST(ImageManager, IconFileImagesAreTheEntriesDecoded)
{
    // Bitmap entries are decoded at their first use: what they give is what decoding gives.
    struct Case {
        const char* file;
        int width;
    };
    for (Case c : {Case{"new.ico", 16}, Case{"new.ico", 24}, Case{"new.ico", 32}, Case{"new.ico", 48},
                   Case{"bold.ico", 16}, Case{"forward.ico", 32}}) {
        std::vector<BYTE> ico = ReadFile(c.file);
        qvtool::DecodedImage decoded;
        ASSERT_TRUE(qvtool::DecodeIcon(ico, c.width, decoded)) << c.file;
        CXTPImageManager images;
        ASSERT_TRUE(images.SetIconFromBytes(ico, 7, CSize(c.width, c.width))) << c.file << c.width;
        CXTPImageManagerIcon* icon = images.GetImage(7, c.width);
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->GetExtent(), CSize(decoded.width, decoded.height)) << c.file << c.width;
        EXPECT_EQ(icon->GetPixels(), decoded.pixels) << c.file << c.width;
    }

    // An entry whose bitmap header is damaged binds nothing.
    std::vector<BYTE> ico = ReadFile("new.ico");
    std::span<const BYTE> entry;
    ASSERT_TRUE(qvtool::FindIconEntry(ico, 16, entry));
    ASSERT_TRUE(qvtool::IsIconDib(entry));
    std::vector<BYTE> damaged = ico;
    // The span points into ico, so its distance from the start gives the same place in the copy.
    // Byte 12 of a bitmap header, after its size, width and height, is the plane count, which has
    // to be 1.
    damaged[size_t(entry.data() - ico.data()) + 12] = 2; // two planes
    CXTPImageManager images;
    EXPECT_FALSE(images.SetIconFromBytes(damaged, 7, CSize(16, 16)));
    // A refused icon must leave no binding behind for a later lookup to find.
    EXPECT_EQ(images.GetImage(7, 16), nullptr);
}

TEST(ImageManager, BindsIconsAndToolBarImages)
{
    CXTPImageManager images;
    EXPECT_TRUE(images.SetIcon(57600, 57600, CSize(16, 16)));
    EXPECT_TRUE(images.SetIcon(57600, 57600, CSize(32, 32)));
    // There is no icon resource 1, so the call fails and id 99 stays unbound, as the lookup below
    // confirms.
    EXPECT_FALSE(images.SetIcon(1, 99, CSize(16, 16)));
    EXPECT_EQ(images.GetImage(57600, 16)->GetWidth(), 16);
    EXPECT_EQ(images.GetImage(57600, 32)->GetWidth(), 32);
    // 20 is 4 away from 16 and 12 away from 32.
    EXPECT_EQ(images.GetImage(57600, 20)->GetWidth(), 16); // the nearest size
    EXPECT_EQ(images.GetImage(99, 16), nullptr);

    // The tool bar's bitmap gives one image per button; grey is transparent.
    EXPECT_TRUE(images.SetIcons(40050));
    CXTPImageManagerIcon* cut = images.GetImage(57635, 16);
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->GetPixels()[0], 0u);
    // Row 8, column 8 of the 16 pixel wide image: an opaque red that the grey key must not touch.
    EXPECT_EQ(cut->GetPixels()[8 * 16 + 8], 0xFFC83C3Cu);
    EXPECT_FALSE(images.SetIcons(1));
    images.RemoveIcon(57635);
    EXPECT_FALSE(images.IsIconExists(57635));

    // Drawing blends the image over what is there.
    HDC screen = ::GetDC(nullptr);
    CDC dc;
    dc.Attach(::CreateCompatibleDC(screen));
    // Made from the screen DC, because a new memory DC holds a one-bit bitmap and a bitmap
    // compatible with it would be monochrome.
    HBITMAP bm = ::CreateCompatibleBitmap(screen, 40, 20);
    HGDIOBJ old = ::SelectObject(dc.m_hDC, bm);
    dc.FillSolidRect(0, 0, 40, 20, RGB(0, 0, 255));
    EXPECT_TRUE(images.DrawImage(&dc, 57600, CRect(0, 0, 16, 16)));
    // The last argument draws the image as disabled. It covers x 20 to 35 and y 0 to 15, so (28,
    // 8) is the same image pixel as (8, 8) in the first drawing, and (30, 18) lies below both and
    // keeps the blue.
    images.GetImage(57600, 16)->Draw(&dc, CPoint(20, 0), CSize(16, 16), FALSE);
    EXPECT_EQ(::GetPixel(dc.m_hDC, 8, 8), RGB(250, 250, 250));
    EXPECT_NE(::GetPixel(dc.m_hDC, 28, 8), RGB(250, 250, 250)); // grey and faded
    EXPECT_EQ(::GetPixel(dc.m_hDC, 30, 18), RGB(0, 0, 255));
    ::SelectObject(dc.m_hDC, old);
    ::DeleteObject(bm);
    ::DeleteDC(dc.Detach());
    ::ReleaseDC(nullptr, screen);
}

TEST(MemDC, PaintsOffScreenAndCopiesOnce)
{
    HDC screen = ::GetDC(nullptr);
    CDC target;
    target.Attach(::CreateCompatibleDC(screen));
    HBITMAP bm = ::CreateCompatibleBitmap(screen, 50, 50);
    HGDIOBJ old = ::SelectObject(target.m_hDC, bm);
    target.FillSolidRect(0, 0, 50, 50, RGB(255, 255, 255));
    {
        // Fills its own bitmap with the background colour and is drawn on in the target's
        // coordinates. The copy to the target happens when it is destroyed, so the inner scope
        // decides when the pixels arrive.
        CXTMemDC mem(&target, CRect(10, 10, 30, 30), RGB(0, 128, 0));
        mem.FillSolidRect(20, 20, 5, 5, RGB(255, 0, 0));
        EXPECT_EQ(::GetPixel(target.m_hDC, 15, 15), RGB(255, 255, 255)); // not copied yet
    }
    EXPECT_EQ(::GetPixel(target.m_hDC, 15, 15), RGB(0, 128, 0));
    EXPECT_EQ(::GetPixel(target.m_hDC, 22, 22), RGB(255, 0, 0));
    // Outside the rectangle from 10 to 30, the target must stay untouched.
    EXPECT_EQ(::GetPixel(target.m_hDC, 5, 5), RGB(255, 255, 255));
    ::SelectObject(target.m_hDC, old);
    ::DeleteObject(bm);
    ::DeleteDC(target.Detach());
    ::ReleaseDC(nullptr, screen);
}

TEST(Look, ThemesSelectColourSetsAndSkinsNeverLoad)
{
    // SetTheme is static and changes the one shared paint manager, so code that reads colours
    // later sees the last theme set.
    CXTPPaintManager::SetTheme(xtpThemeOffice2003);
    EXPECT_EQ(XTPPaintManager()->GetCurrentTheme(), xtpThemeOffice2003);
    COLORREF blue = XTPPaintManager()->GetXtremeColor(XPCOLOR_TOOLBAR_FACE);
    CXTPPaintManager::SetTheme(xtpThemeOffice2000);
    EXPECT_NE(XTPPaintManager()->GetXtremeColor(XPCOLOR_TOOLBAR_FACE), blue);
    EXPECT_EQ(XTPColorManager()->GetColor(XPCOLOR_TOOLBAR_FACE), XTPPaintManager()->GetXtremeColor(XPCOLOR_TOOLBAR_FACE));
    // An index with no colour of its own falls back to the toolbar face colour.
    EXPECT_EQ(XTPPaintManager()->GetXtremeColor(9999), XTPPaintManager()->GetXtremeColor(XPCOLOR_TOOLBAR_FACE));

    CXTPSkinManager* skins = XTPSkinManager();
    EXPECT_FALSE(skins->LoadSkin(u"C:\\Programs\\Office2007.cjstyles", u"NormalBlue.INI"));
    // The path is remembered although the load reports failure.
    EXPECT_EQ(skins->GetSkinPath(), u"C:\\Programs\\Office2007.cjstyles");
    // The handle is only a made-up number. The manager merely records it, so no real window is
    // needed.
    skins->ApplyWindow(reinterpret_cast<HWND>(UINT_PTR(0x10)));
    EXPECT_TRUE(skins->IsApplied(reinterpret_cast<HWND>(UINT_PTR(0x10))));
    skins->Remove(reinterpret_cast<HWND>(UINT_PTR(0x10)));
    EXPECT_FALSE(skins->IsApplied(reinterpret_cast<HWND>(UINT_PTR(0x10))));

    CXTPOffice2007Theme::SetImageHandle(nullptr, u"OFFICE2010BLUE.INI");
    EXPECT_EQ(CXTPOffice2007Theme::GetImageIniName(), u"OFFICE2010BLUE.INI");
}

TEST(ResourceManager, LooksInTheLanguageModuleFirst)
{
    CString s;
    EXPECT_TRUE(XTPResourceManager()->LoadString(&s, 57600));
    EXPECT_EQ(s, u"Create a new document\nNew");
    EXPECT_FALSE(XTPResourceManager()->LoadString(&s, 4));
    // The string still held the text of the call before; a failed load empties it.
    EXPECT_TRUE(s.IsEmpty());
    // A module without the string falls back to the program's.
    XTPResourceManager()->SetResourceHandle(reinterpret_cast<HMODULE>(UINT_PTR(0x1234)));
    EXPECT_EQ(XTPLoadString(40001), u"Home");
    // The manager is shared, so the made-up module handle is taken away again before other tests
    // load strings.
    XTPResourceManager()->SetResourceHandle(nullptr);
}

TEST(ResourceManager, AHashInACommandsCaptionBreaksItsLine)
{
    CXTPControlButton button;
    button.SetID(40060);
    EXPECT_EQ(button.GetCaption(), u"Table of\nContents");
    // The line break belongs to the caption only; in the tooltip the same place is a space.
    EXPECT_EQ(button.GetTooltip(), u"Table of Contents");
    EXPECT_EQ(button.GetDescription(), u"Insert a table of contents");
    // Measured on its lines, the caption is as wide as its wider line.
    const HFONT font = HFONT(::GetStockObject(DEFAULT_GUI_FONT));
    EXPECT_EQ(qvtool::MeasureText(font, button.GetCaption()).cx, qvtool::MeasureText(font, u"Contents").cx);
    EXPECT_EQ(qvtool::MeasureText(font, button.GetCaption()).cy, 2 * qvtool::MeasureText(font, u"Contents").cy);
}

TEST(TabControl, TabsCarryDataAndSelectionTellsTheParent)
{
    CWnd parent;
    // The tab control is a child window and needs a real parent, though this one is never shown.
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), u"", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300), nullptr, 0));
    CXTPTabControl tabs;
    ASSERT_TRUE(tabs.Create(WS_VISIBLE, CRect(0, 0, 400, 30), &parent, 77));
    tabs.GetPaintManager()->SetAppearance(xtpTabAppearancePropertyPage2003);
    tabs.GetPaintManager()->SetColor(3);
    EXPECT_TRUE(tabs.GetImageManager()->SetIcon(57600, 2, CSize(16, 16)));
    // The tabs get the data values 2, 3 and 4, and only the first has an image. The first one
    // inserted becomes the selection without being asked for.
    for (int i = 0; i < 3; ++i)
        tabs.InsertItem(i, i == 0 ? u"Normal" : i == 1 ? u"Master" : u"Show", nullptr, i == 0 ? 2 : -1)->SetData(DWORD_PTR(i + 2));
    EXPECT_EQ(tabs.GetItemCount(), 3);
    EXPECT_EQ(tabs.GetCurSel(), 0);
    CXTPTabManagerItem* byData = nullptr;
    for (int i = 0; i < tabs.GetItemCount(); ++i)
        if (tabs.GetItem(i)->GetData() == 4)
            byData = tabs.GetItem(i);
    ASSERT_NE(byData, nullptr);
    tabs.SetSelectedItem(byData);
    EXPECT_EQ(tabs.GetSelectedItem(), byData);
    // An index past the end returns -1.
    EXPECT_EQ(tabs.SetCurSel(7), -1);
    tabs.PerformMouseMove(tabs.m_hWnd, CPoint(-1, -1));
    EXPECT_EQ(tabs.GetHighlighted(), nullptr);
    tabs.DeleteItem(2);
    // The selected tab was the last one, index 2; once it is deleted the selection moves to the
    // tab before it.
    EXPECT_EQ(tabs.GetCurSel(), 1);
    // Takes the child tab window down with it while both C++ objects still exist.
    parent.DestroyWindow();
}

// A record kind of a program, made again from its class name.
class CStepRecord : public CXTPReportRecord {
    DECLARE_DYNCREATE(CStepRecord)
public:
    int sequence = -1;
    // One function both stores and loads; the exchange object knows the direction. The default of
    // -1 matches the member's initial value, and the base call handles the items.
    BOOL DoPropExchange(CXTPPropExchange* pPX) override
    {
        PX_Int(pPX, u"Sequence", sequence, -1);
        return CXTPReportRecord::DoPropExchange(pPX);
    }
};
IMPLEMENT_DYNCREATE(CStepRecord, CXTPReportRecord)

TEST(ReportRecords, ExchangeMakesRecordsAndItemsOfTheStoredClasses)
{
    // Stored records name their class, so a derived class has to be registered before loading can
    // make it again.
    XTPRegisterReportClass(RUNTIME_CLASS(CStepRecord));
    CXTPReportRecords records;
    auto* step = new CStepRecord;
    step->sequence = 4;
    step->AddItem(new CXTPReportRecordItemText(u"NULL"));
    CXTPReportRecordItem* start = step->AddItem(new CXTPReportRecordItem);
    start->SetIconIndex(1);
    start->SetGroupPriority(2);
    start->SetSortPriority(2);
    records.Add(step);
    records.Add(new CXTPReportRecord);

    // FALSE means storing. The same object is then switched to loading and plays back what was
    // just written.
    CXTPPropExchange px(FALSE);
    ASSERT_TRUE(records.DoPropExchange(&px));
    px.SetLoading(TRUE);
    CXTPReportRecords back;
    ASSERT_TRUE(back.DoPropExchange(&px));
    ASSERT_EQ(back.GetCount(), 2);
    // The dynamic cast proves that the loaded record really is the derived class and not a plain
    // record holding the same items.
    auto* again = dynamic_cast<CStepRecord*>(back.GetAt(0));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->sequence, 4);
    ASSERT_EQ(again->GetItemCount(), 2);
    EXPECT_EQ(static_cast<CXTPReportRecordItemText*>(again->GetItem(0))->GetValue(), u"NULL");
    EXPECT_EQ(again->GetItem(1)->GetIconIndex(), 1);
    EXPECT_EQ(again->GetItem(1)->GetGroupPriority(), 2);
    // Loaded items must point to their new record, not to the one they were stored from.
    EXPECT_EQ(again->GetItem(1)->GetRecord(), again);

    // An unknown class name stops the load.
    CXTPPropExchange bad(FALSE);
    int one = 1;
    // Builds by hand what storing one record would start with: the count, then a section named by
    // the record's index that holds its class name.
    PX_Int(&bad, u"RecordCount", one);
    CString cls = u"CNoSuchRecord";
    PX_String(bad.GetSection(u"0"), u"Class", cls);
    bad.SetLoading(TRUE);
    CXTPReportRecords none;
    EXPECT_FALSE(none.DoPropExchange(&bad));
}

} // namespace
