/*
 * Checks the font, size, colour and image galleries of the ribbon: which items they hold, how an
 * item is laid out and how it is painted. Each test builds its own command bars and creates its
 * gallery or item collection on them, so no test relies on items left by another. Painting goes
 * into the in-memory bitmap of Surface, which is probed at single pixels and then compared as a
 * whole with a PNG. The two tests that need icons skip themselves when the language library is not
 * loaded, while the colour test only drops its tooltip checks.
 */
#include "libs/qvcore/ribbon/FontGalleries.h"
#include "libs/qvcore/ribbon/GalleryItems.h"
#include "libs/qvcore/tests/FrameworkTestSupport.h"

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiSurface.h"
#include "platform/mfcui/Dc.h"
#include "support/qvtool/commandbars/CommandBars.h"
#include "support/qvtool/images/ImageManager.h"
#include "support/qvtool/misc/FontDescHolder.h"
#include "platform/user/WinUser.h"
#include "platform/win/Utf.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace qvcoretest;

namespace {

using BarsPtr = std::unique_ptr<CXTPCommandBars>;

// The caller owns the bars. Tests declare them before the controls made on them, so that the
// controls, destroyed in reverse order, go first.
BarsPtr MakeBars()
{
    return BarsPtr(new CXTPCommandBars);
}

// Collects the captions between the first heading (item 0) and the heading whose data is -2. With
// nothing recent that heading is item 1 and the result is empty; each recent font pushes it one
// place down. The count check ends the loop if the heading is not found.
std::vector<CString> RecentFonts(CXTPControlGallery* gallery)
{
    std::vector<CString> names;
    CXTPControlGalleryItems* items = gallery->GetItems();
    for (int i = 1; i < items->GetItemCount() && INT_PTR(items->GetItem(i)->GetData()) != -2; ++i)
        names.push_back(items->GetItem(i)->GetCaption());
    return names;
}

// An off-screen surface the items draw into, compared with a reference image of the test data.
class Surface {
public:
    Surface(int width, int height) : m_width(width), m_height(height)
    {
        // An information context is enough here: it only describes the display and is never drawn
        // on.
        HDC screen = CreateIC(u"DISPLAY", nullptr, nullptr, nullptr);
        m_dc = CreateCompatibleDC(screen);
        // The bitmap is made to match the screen, not m_dc: a new memory DC holds a 1x1 monochrome
        // bitmap, and one compatible with it would be monochrome too.
        m_bitmap = CreateCompatibleBitmap(screen, width, height);
        DeleteDC(screen);
        m_old = SelectObject(m_dc, m_bitmap);
        // A new bitmap has no defined content, so the white ground has to be painted before pixels
        // outside the items can be compared.
        RECT all{0, 0, width, height};
        HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
        FillRect(m_dc, &all, white);
        DeleteObject(white);
    }
    ~Surface()
    {
        // A bitmap cannot be deleted while a DC has it selected, so the DC's first bitmap goes
        // back before the two are freed.
        SelectObject(m_dc, m_old);
        DeleteObject(m_bitmap);
        DeleteDC(m_dc);
    }
    CDC* dc() { return CDC::FromHandle(m_dc); }
    COLORREF Pixel(int x, int y) const { return GetPixel(m_dc, x, y); }

    // QV_UPDATE_REFERENCES=1 rewrites the reference (look at it before committing).
    void ExpectMatches(const std::string& name)
    {
        std::string ref = std::string(QV_TEST_DATA_DIR) + "/galleries/" + name;
        // The variable counts as set whatever its value, even 0. After writing, the comparison
        // below still runs, now against the new file.
        if (std::getenv("QV_UPDATE_REFERENCES")) {
            ASSERT_TRUE(GdiSaveDCPng(m_dc, ref.c_str()));
        }
        HBITMAP expected = GdiLoadBitmapPng(ref.c_str());
        // A failed ASSERT returns from this function only; the calling test goes on to its next
        // statement.
        ASSERT_NE(expected, nullptr) << ref;
        HDC edc = CreateCompatibleDC(m_dc);
        HGDIOBJ old = SelectObject(edc, expected);
        int differ = 0;
        for (int y = 0; y < m_height; ++y) {
            for (int x = 0; x < m_width; ++x) {
                COLORREF a = GetPixel(m_dc, x, y), b = GetPixel(edc, x, y);
                // The distance is the sum of the three channel differences, from 0 to 765. A
                // difference of 32 in each channel gives 96 and still passes; 33, 32 and 32 give
                // 97 and count as one differing pixel.
                int d = std::abs(int(GetRValue(a)) - GetRValue(b)) + std::abs(int(GetGValue(a)) - GetGValue(b)) +
                        std::abs(int(GetBValue(a)) - GetBValue(b));
                differ += d > 96;
            }
        }
        // One pixel in a hundred may differ, which leaves room for small differences in text
        // rendering. For a 300 by 260 surface that is 780 pixels.
        EXPECT_LE(differ, m_width * m_height / 100) << "pixels differing from " << ref;
        SelectObject(edc, old);
        DeleteDC(edc);
        DeleteObject(expected);
    }

private:
    int m_width;
    int m_height;
    HDC m_dc;
    HBITMAP m_bitmap;
    HGDIOBJ m_old;
};

} // namespace

// Follows the recent section through its life: empty, one font, a repeated font, then more names
// than it can hold. Inserting a recent font shifts the items after it, so the indexes below depend
// on the calls made before them.
TEST(Galleries, RecentlyUsedFontsKeepTenNewestFirstWithoutDuplicates)
{
    BarsPtr bars = MakeBars();
    std::unique_ptr<CFontNameGalleryControl> gallery(CFontNameGalleryControl::CreateGallery(bars.get(), 42159));
    ASSERT_NE(gallery, nullptr);
    EXPECT_EQ(gallery->GetID(), 42159);
    EXPECT_EQ(gallery->GetControlSize(), CSize(290, 508));
    CXTPControlGalleryItems* items = gallery->GetItems();
    ASSERT_GE(items->GetItemCount(), 2);
    // The headings are told apart by their data: -1 opens the recent section and -2 the installed
    // fonts.
    EXPECT_EQ(INT_PTR(items->GetItem(0)->GetData()), -1);
    EXPECT_EQ(INT_PTR(items->GetItem(1)->GetData()), -2);
    EXPECT_EQ(items->GetItemSize(), CSize(0, 26));
    EXPECT_TRUE(RecentFonts(gallery.get()).empty());
    const int installed = items->GetItemCount() - 2;

    // Choosing a font: the gallery lets its selection go with the chosen item under the mouse.
    ASSERT_GT(installed, 0);
    // With no recent fonts, item 2 is the first installed one, right after the two headings.
    CString first = items->GetItem(2)->GetCaption();
    gallery->SetSelectedItem(2);
    gallery->OnSetSelected(FALSE);
    ASSERT_EQ(RecentFonts(gallery.get()), std::vector<CString>{first});
    // The copy inserted at index 1 moved the second heading to 2 and this font from 2 to 3.
    gallery->SetSelectedItem(3); // the same font, now in the recent section's old place
    gallery->SetSelectedItem(1);
    gallery->OnSetSelected(FALSE); // the recently used copy itself: nothing changes
    // Adding a name that is already in the list directly must not make a second entry either.
    gallery->_AddToRecentlyUsedFonts(first, FALSE);
    EXPECT_EQ(RecentFonts(gallery.get()).size(), 1u);

    // Eleven names, Face A to Face K, on top of the one already there make twelve, two more than
    // the list keeps.
    for (int i = 0; i < 11; ++i)
        gallery->_AddToRecentlyUsedFonts(CString(u"Face ") + CString(std::u16string(1, char16_t(u'A' + i)).c_str()),
                                         FALSE);
    std::vector<CString> recent = RecentFonts(gallery.get());
    ASSERT_EQ(recent.size(), 10u);
    EXPECT_EQ(recent.front(), u"Face K");
    EXPECT_EQ(recent.back(), u"Face B"); // the oldest two ("first" and "Face A") went
    // The installed fonts keep their own items: the total is those, two headings and ten recent
    // copies.
    EXPECT_EQ(items->GetItemCount(), installed + 2 + 10);

    // The headings' item (index 0) is never added.
    gallery->SetSelectedItem(0);
    gallery->OnSetSelected(FALSE);
    EXPECT_EQ(RecentFonts(gallery.get()).front(), u"Face K");

    // A copy made by the toolkit is a font-name gallery too.
    std::unique_ptr<CXTPControl> clone(gallery->Clone());
    EXPECT_NE(dynamic_cast<CFontNameGalleryControl*>(clone.get()), nullptr);
    // The copy and the gallery are destroyed here, while the bars they were made on still exist.
    clone.reset();
    gallery.reset();

    // Without command bars the factories return null instead of a control.
    EXPECT_EQ(CFontNameGalleryControl::CreateGallery(nullptr, 42159), nullptr);
    EXPECT_EQ(CFontSizeGalleryControl::CreateGallery(nullptr, 42160), nullptr);
}

TEST(Galleries, FontSizesAndStandardColours)
{
    LanguageScope language;
    BarsPtr bars = MakeBars();
    std::unique_ptr<CFontSizeGalleryControl> sizes(CFontSizeGalleryControl::CreateGallery(bars.get(), 42160));
    ASSERT_NE(sizes, nullptr);
    EXPECT_EQ(sizes->GetControlSize(), CSize(42, 272));
    ASSERT_EQ(sizes->GetItemCount(), 16);
    EXPECT_EQ(sizes->GetItem(0)->GetCaption(), u"8");
    EXPECT_EQ(sizes->GetItem(15)->GetCaption(), u"72");
    EXPECT_EQ(sizes->GetItems()->GetItemSize(), CSize(0, 17));

    CXTPControlGalleryItems* colours = CXTPControlGalleryItems::CreateItems(bars.get(), 42310);
    CGalleryItemColor::AddStandardColors(colours);
    ASSERT_EQ(colours->GetItemCount(), 40);
    // A standard colour's ID is its COLORREF, with red in the lowest byte: RGB(255, 102, 0) is 255
    // + 102 * 256 = 26367.
    EXPECT_EQ(colours->GetItem(0)->GetID(), int(RGB(0, 0, 0)));
    EXPECT_EQ(colours->GetItem(9)->GetID(), int(RGB(255, 102, 0)));
    EXPECT_EQ(colours->GetItem(39)->GetID(), int(RGB(255, 255, 255)));
    // The colour names come from the language library, so they can be checked only when it is
    // there.
    if (language.loaded()) {
        EXPECT_EQ(colours->GetItem(0)->GetToolTip(), u"Black");
        EXPECT_EQ(colours->GetItem(39)->GetToolTip(), u"White");
    }

    // The second form: its text and a height that loses 2 for each clear edge.
    CGalleryItemColor strip(RGB(1, 2, 3), u"Mine", TRUE, FALSE);
    EXPECT_EQ(strip.GetCaption(), u"Mine");
    EXPECT_EQ(strip.GetSize(), CSize(17, 15));
    // With both edges clear the height is 17 - 2 - 2 = 13; the strip above, with one clear edge,
    // has 17 - 2 = 15.
    CGalleryItemColor middle(RGB(1, 2, 3), u"Mine", FALSE, FALSE);
    EXPECT_EQ(middle.GetSize(), CSize(17, 13));
}

TEST(Galleries, ImagesAreBoundOnceFromTheirIcons)
{
    // Declared before the bars, so the library is unloaded only after they are gone.
    LanguageScope language;
    if (!language.loaded())
        GTEST_SKIP() << "QVEnu.dll is not built (support/langres is not among the components)";
    BarsPtr bars = MakeBars();
    CXTPControlGalleryItems* items = CXTPControlGalleryItems::CreateItems(bars.get(), 42900);
    // The text is split at the line break: the part before it is the caption, the rest the
    // tooltip.
    auto* withIcon = new CGalleryImageItem(42107, 42107, u"Text Box\nInsert a text box");
    // An icon number of UINT(-1) means no image. A text without a line break serves whole as the
    // tooltip.
    auto* withoutIcon = new CGalleryImageItem(42108, UINT(-1), u"Nothing");
    auto* hidden = new CGalleryImageItem(42109, 42107, u"Hidden", TRUE);
    items->AddItem(withIcon);
    items->AddItem(withoutIcon);
    items->AddItem(hidden);
    EXPECT_EQ(withIcon->GetCaption(), u"Text Box");
    EXPECT_EQ(withIcon->GetToolTip(), u"Insert a text box");
    EXPECT_EQ(withoutIcon->GetToolTip(), u"Nothing");
    CXTPControlGallery gallery;
    gallery.SetItems(items);
    EXPECT_NE(withIcon->GetImage(&gallery), nullptr);
    // The second call takes the path where the image has already been looked up, and must still
    // return one.
    EXPECT_NE(withIcon->GetImage(&gallery), nullptr);
    EXPECT_EQ(withoutIcon->GetImage(&gallery), nullptr);

    // A plain item centres its image when it has no texts; the line weight's image goes right.
    CGalleryItem centred(42293, 42293, u"", u"", u"");
    CGalleryItem right(42294, 42294, u"", u"1 pt", u"", FALSE, TRUE);
    items->AddItem(new CGalleryItem); // the empty form
    CXTPImageManagerIcon* image = centred._GetImage(&gallery);
    ASSERT_NE(image, nullptr);
    centred._CalcRects(CRect(0, 0, 100, 30), image);
    // For an image 24 wide and 24 high this would give left 38 and top 3.
    EXPECT_EQ(centred.GetImageRect().left, (100 - image->GetWidth()) / 2);
    EXPECT_EQ(centred.GetImageRect().top, (30 - image->GetHeight()) / 2);
    // The image of the first item is reused, as the layout needs only its size. It ends at the
    // right edge, and the text stops 10 before it: at 66 for a width of 24.
    right._CalcRects(CRect(0, 0, 100, 30), image);
    EXPECT_EQ(right.GetImageRect().right, 100);
    EXPECT_EQ(right.GetTextRect().right, 100 - image->GetWidth() - 10);
    // Without an image the text gets the whole rectangle, and the image rectangle of the previous
    // layout must be cleared.
    right._CalcRects(CRect(0, 0, 100, 30), nullptr);
    EXPECT_EQ(right.GetTextRect(), CRect(0, 0, 100, 30));
    EXPECT_TRUE(right.GetImageRect().IsRectEmpty());
}

TEST(Galleries, ItemsDrawAsTheirReferenceImages)
{
    LanguageScope language;
    if (!language.loaded())
        GTEST_SKIP() << "QVEnu.dll is not built (support/langres is not among the components)";
    BarsPtr bars = MakeBars();
    CXTPControlGalleryItems* items = CXTPControlGalleryItems::CreateItems(bars.get(), 42901);
    CXTPControlGallery gallery;
    gallery.SetItems(items);

    // All items share this one surface, so each is drawn in an area of its own; an overlap would
    // change both the pixel checks and the reference.
    Surface surface(300, 260);
    CDC* dc = surface.dc();
    // Font faces: a plain face, a symbol face with its sample, and one too narrow for the sample.
    auto* face = new CGalleryItemFontFace(u"DejaVu Serif", FALSE);
    auto* symbol = new CGalleryItemFontFace(u"Standard Symbols PS", TRUE);
    items->AddItem(face);
    items->AddItem(symbol);
    face->Draw(dc, &gallery, CRect(0, 0, 290, 26), TRUE, FALSE, FALSE, FALSE);
    symbol->Draw(dc, &gallery, CRect(0, 26, 290, 52), TRUE, TRUE, FALSE, FALSE);
    symbol->Draw(dc, &gallery, CRect(0, 52, 60, 78), TRUE, FALSE, FALSE, FALSE);

    // Colour swatches: a column that reads as one strip, a selected and a checked one.
    CGalleryItemColor top(RGB(255, 0, 0), u"Red", TRUE, FALSE);
    CGalleryItemColor mid(RGB(0, 128, 0), u"Green", FALSE, FALSE);
    CGalleryItemColor bottom(RGB(0, 0, 255), u"Blue", FALSE, TRUE);
    // The rectangles follow the heights of the swatches, 15, 13 and 15, so that the three touch:
    // 90 to 105, 105 to 118 and 118 to 133.
    top.Draw(dc, &gallery, CRect(10, 90, 27, 105), TRUE, FALSE, FALSE, FALSE);
    mid.Draw(dc, &gallery, CRect(10, 105, 27, 118), TRUE, FALSE, FALSE, FALSE);
    bottom.Draw(dc, &gallery, CRect(10, 118, 27, 133), TRUE, FALSE, FALSE, FALSE);
    CGalleryItemColor selected(RGB(255, 255, 0), u"Yellow", TRUE, TRUE);
    // Of the four flags that end a Draw call, the second marks the item as selected and the fourth
    // as checked.
    selected.Draw(dc, &gallery, CRect(40, 90, 57, 107), TRUE, TRUE, FALSE, FALSE);
    CGalleryItemColor checked(RGB(0, 255, 255), u"Aqua", TRUE, TRUE);
    checked.Draw(dc, &gallery, CRect(60, 90, 77, 107), TRUE, FALSE, FALSE, TRUE);

    // An image item, a caption with description, one with an image, and a line weight.
    auto* image = new CGalleryImageItem(42107, 42107, u"Text Box");
    auto* text = new CGalleryItemTextDesc(1, u"Heading", u"A longer description that wraps onto a second line.", u"");
    auto* imageText = new CGalleryImageAndItemTextDesc(42192, 42192, u"Text Art", u"Decorated text", u"");
    auto* weight = new CGalleryItem(42299, 42299, u"", u"3 pt", u"", FALSE, TRUE);
    for (CXTPControlGalleryItem* item : std::vector<CXTPControlGalleryItem*>{image, text, imageText, weight})
        items->AddItem(item);
    image->Draw(dc, &gallery, CRect(100, 92, 124, 116), TRUE, TRUE, FALSE, FALSE);
    text->Draw(dc, &gallery, CRect(130, 86, 296, 140), TRUE, FALSE, FALSE, TRUE);
    imageText->Draw(dc, &gallery, CRect(0, 150, 200, 190), TRUE, FALSE, FALSE, TRUE);
    weight->Draw(dc, &gallery, CRect(0, 200, 150, 223), TRUE, TRUE, FALSE, FALSE);

    // The swatch strip: no line between the middle swatch and its neighbours.
    EXPECT_EQ(surface.Pixel(18, 104), RGB(255, 0, 0));
    EXPECT_EQ(surface.Pixel(18, 105), RGB(0, 128, 0));
    // The outer side of the strip does keep its line, two pixels in from the left edge at 10.
    EXPECT_EQ(surface.Pixel(12, 110), RGB(197, 197, 197));
    // Two pixels in from its corner at (40, 90) the selected swatch has its outer frame, and three
    // pixels in the inner one. The checked swatch has another frame colour at the same offset.
    EXPECT_EQ(surface.Pixel(42, 92), RGB(242, 148, 54));
    EXPECT_EQ(surface.Pixel(43, 93), RGB(255, 226, 148));
    EXPECT_EQ(surface.Pixel(62, 92), RGB(239, 72, 16));
    surface.ExpectMatches("items.png");
}

TEST(Galleries, FontItemsKnowTheirSymbolFacesAsTheFacesMetricsSay)
{
    BarsPtr bars = MakeBars();
    CXTPControlGalleryItems* items = CXTPControlGalleryItems::CreateItems(bars.get(), 42902);
    CGalleryItemFontFace::AddFontItems(items);
    // The two headings, then a face for each installed family, read from each face when asked.
    const std::vector<CFontDesc>& fonts = CFontDescHolder::GetInstance()->GetFonts();
    ASSERT_EQ(items->GetItemCount(), int(fonts.size()) + 2);
    HDC dc = ::GetDC(nullptr);
    int symbols = 0;
    for (int i = 2; i < items->GetItemCount(); ++i) {
        auto* face = dynamic_cast<CGalleryItemFontFace*>(items->GetItem(i));
        ASSERT_NE(face, nullptr);
        const CString name = face->GetCaption();
        // DEFAULT_CHARSET asks for no particular character set, so the metrics report the one the
        // face itself has.
        HFONT font = ::CreateFontW(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, name.GetString());
        // The former font is kept so that it can be selected again before the new one is deleted.
        HGDIOBJ old = ::SelectObject(dc, font);
        TEXTMETRICW tm{};
        ASSERT_TRUE(::GetTextMetricsW(dc, &tm));
        ::SelectObject(dc, old);
        ::DeleteObject(font);
        EXPECT_EQ(face->IsSymbol(), tm.tmCharSet == SYMBOL_CHARSET) << "face " << qvwin::ToUtf8(name.GetString());
        symbols += face->IsSymbol();
    }
    ::ReleaseDC(nullptr, dc);
    // The faces stand in the order of their names, each once (they stood in no order at all).
    for (int i = 3; i < items->GetItemCount(); ++i)
        EXPECT_LT(items->GetItem(i - 1)->GetCaption().Str(), items->GetItem(i)->GetCaption().Str())
            << "at " << i << ": " << qvwin::ToUtf8(items->GetItem(i)->GetCaption().GetString());
    // A face that is not installed is reported as ANSI, and so not as a symbol face.
    EXPECT_EQ(CFontDescHolder::GetInstance()->GetCharSet(u"No Such Face Here"), ANSI_CHARSET);
    // An explicit answer stands as given.
    EXPECT_TRUE(CGalleryItemFontFace(u"DejaVu Serif", TRUE).IsSymbol());
    EXPECT_FALSE(CGalleryItemFontFace(u"Standard Symbols PS", FALSE).IsSymbol());
    // The number depends on the fonts of the machine, so it is only recorded in the test report,
    // not checked.
    RecordProperty("symbol_faces", symbols);
}
