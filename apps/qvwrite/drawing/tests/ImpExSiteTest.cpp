// The filter site's drawing exchange: items a filter fills become drawing objects anchored in the
// text, and the document's objects come back out as items with their pictures in files.
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/drawing/DrItem.h"
#include "apps/qvwrite/drawing/FieldAnchor.h"
#include "apps/qvwrite/drawing/ImpExSite.h"
#include "apps/qvwrite/drawing/PageGroup.h"
#include "apps/qvwrite/drawing/PlaceHolder.h"
#include "apps/qvwrite/drawing/QVImpExImage.h"
#include "apps/qvwrite/fields/Image.h"
#include "apps/qvwrite/fields/tests/PictureTestEnv.h"
#include "apps/qvwrite/drawing/tests/DrawingTestEnv.h"
#include "apps/qvwrite/text/TextBody.h"
#include "libs/qvo/core/Anchor.h"
#include "libs/qvo/commands/ArgBuff.h"
#include "libs/qvow/text/RtfHelper.h"
#include "libs/qvow/zoo/TextItem.h"
#include "libs/qvow/sty/StyleManager.h"
#include "platform/richedit/public/RichEdit.h"
#include "platform/win/Path.h"
#include "platform/win/Utf.h"
#include "platform/com/OleAuto.h"
#include "platform/win/WinError.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace qvo;

TEST(DrItem, ConvertsItsUnitsAndReadsTheAnchorRecord)
{
    // In each coordinate 181 input units become 32, so 1810 reads back as 320 and 3620 as 640. The
    // inputs are whole multiples of 181, which keeps rounding out of the check.
    CQVDrItem item;
    item.SetBoundRect(1810, 0, 3620, 181);
    INT b[4] = {};
    item.GetBoundRect(&b[0], &b[1], &b[2], &b[3]);
    EXPECT_EQ(b[0], 320);
    EXPECT_EQ(b[1], 0);
    EXPECT_EQ(b[2], 640);
    EXPECT_EQ(b[3], 32);

    // S_FALSE means the value was not set, and the caller's variable must then stay as it was; -1
    // is there to show it.
    double angle = -1;
    EXPECT_EQ(item.GetRotateAngle(&angle), S_FALSE);
    EXPECT_EQ(angle, -1);
    // With 1 as the second argument the angle is taken as hundredths of a degree and kept in
    // radians: 9000 is 90 degrees. With 0 it is stored as given, so 9000 reads back as 9000.
    item.SetRotateAngle(9000, 1);
    item.GetRotateAngle(&angle);
    EXPECT_DOUBLE_EQ(angle, 90 * 0.017453292519943278);
    item.SetRotateAngle(9000, 0);
    item.GetRotateAngle(&angle);
    EXPECT_DOUBLE_EQ(angle, 9000);

    COLORREF colour = 7;
    EXPECT_EQ(item.GetLineColor(&colour), S_FALSE);
    EXPECT_EQ(colour, 7u);

    // The wrap mode follows the surround type, except for type 0, which gives 5, or 4 when the
    // outside flag is set. The index column shows which anchors hold on to the index they were
    // given.
    const struct {
        INT surround, outside, hRelation;
        INT wrap, index;
    } cases[] = {
        {0, 0, 0, 5, 9}, // in line keeps its index
        {0, 1, 0, 4, 0},
        {3, 0, 0, 3, 0},
        {1, 0, WIE_REL_CHAR, 1, 9}, // relative to a character keeps it too
    };
    for (const auto& c : cases) {
        WIE_AnchorInfo a;
        a.nSurrtype = c.surround;
        a.sSurrFlags.bOutside = c.outside;
        a.sHOrient.nRelation = c.hRelation;
        a.sHOrient.nPos = 1810;
        // Every case goes in with index 9, so a 0 read back shows that SetAnchorInfo cleared it.
        a.nAnchorIndex = 9;
        CQVDrItem anchored;
        anchored.SetAnchorInfo(a);
        INT wrap = 0, index = -1, page = -1;
        anchored.GetWrapMode(&wrap);
        anchored.GetAnchIndex(&index, &page);
        EXPECT_EQ(wrap, c.wrap) << c.surround << "/" << c.outside;
        EXPECT_EQ(index, c.index) << c.surround << "/" << c.outside;
        // The position is kept as a double and scaled like the bounds: 1810 * 32 / 181 is 320.
        double x = 0, y = 0;
        anchored.GetAbsPos(&x, &y);
        EXPECT_DOUBLE_EQ(x, 1810.0 * 32 / 181);
    }
}

TEST(DrItem, RunTablesKeepOnlyTheWholeRecordsTheirBytesHold)
{
    // The block has room for three 196-byte records and 50 bytes over, a tail too short for a
    // record of either table. The fill byte lets the copy be recognised later.
    std::vector<BYTE> bytes(3 * 196 + 50, 0x5A);
    // The kept count is the smaller of the claimed count and the whole records in the bytes. 372
    // bytes with a count of 2 keep 2, 638 bytes in the second table with a count of 5 keep 3, and
    // 123 bytes keep none. A negative size, a zero count or a null block keeps none as well.
    struct Case {
        int table;
        INT bytes, count;
        bool null;
        INT keptCount;
    } cases[] = {
        {1, 124, 10, false, 1}, // a count larger than the bytes: one record read
        {1, 3 * 124, 2, false, 2},
        {1, 123, 1, false, 0},
        {1, -124, 1, false, 0},
        {1, 124, 0, false, 0},
        {1, 124, 1, true, 0},
        {2, 3 * 196 + 50, 5, false, 3},
        {2, 196, 1, false, 1},
    };
    for (const Case& c : cases) {
        CQVDrItem item;
        const void* block = c.null ? nullptr : bytes.data();
        c.table == 1 ? item.SetTextBlock1(c.bytes, c.count, block) : item.SetTextBlock2(c.bytes, c.count, block);
        // A getter with nothing to give still returns S_OK, so the marker -7 and the null pointer
        // are what tell an empty table from a filled one.
        INT gotBytes = -7, gotCount = -7;
        const void* got = nullptr;
        ASSERT_EQ(c.table == 1 ? item.GetTextBlock1(&gotBytes, &gotCount, &got)
                               : item.GetTextBlock2(&gotBytes, &gotCount, &got),
                  S_OK);
        if (c.keptCount == 0) {
            EXPECT_EQ(gotCount, -7) << c.bytes << " " << c.count << ": untouched";
            EXPECT_EQ(got, nullptr);
            continue;
        }
        EXPECT_EQ(gotCount, c.keptCount) << c.bytes << " " << c.count;
        EXPECT_EQ(gotBytes, c.keptCount * (c.table == 1 ? 124 : 196));
        ASSERT_NE(got, nullptr);
        EXPECT_NE(got, static_cast<const void*>(bytes.data())) << "the item keeps a copy";
        // Reading the last byte of the reported size shows that the copy reaches that far and
        // holds the source's bytes.
        EXPECT_EQ(static_cast<const BYTE*>(got)[gotBytes - 1], 0x5A);
    }
    CQVDrItem item;
    INT n = 0;
    const void* p = nullptr;
    // A null output pointer is refused in any position, even though the item has no table to give.
    EXPECT_EQ(item.GetTextBlock1(nullptr, &n, &p), E_INVALIDARG);
    EXPECT_EQ(item.GetTextBlock2(&n, &n, nullptr), E_INVALIDARG);
}

class ImpExSite : public qvwtest::DrawingTest {
protected:
    // A skip in the base SetUp returns from that function alone, so it has to be tested here
    // before a document is made.
    void SetUp() override
    {
        DrawingTest::SetUp();
        if (IsSkipped())
            return;
        // The fixture never deletes the document itself; TearDown ends it through OnCloseDocument.
        doc = new CWDocument;
        ASSERT_EQ(sty::setup(doc->context), ok);
        // These are 25 characters, the number the anchor positions are later checked against.
        doc->GetMainBody()->InsertText(0, u"Text before the drawings.", nullptr, FALSE);
        doc->LayoutAllBodies();
        site = std::make_unique<CQVWordImpExSite>();
        ASSERT_EQ(site->SetWDocument(doc), S_OK);
    }
    void TearDown() override
    {
        // The site is bound to the document, so it goes first, while the document still exists.
        // After a skipped SetUp both pointers are null, hence the test before closing.
        site.reset();
        if (doc)
            doc->OnCloseDocument();
        DrawingTest::TearDown();
    }
    CWDocument* doc = nullptr;
    std::unique_ptr<CQVWordImpExSite> site;
};

TEST_F(ImpExSite, ItemsBecomeAnchoredObjectsAndComeBackOut)
{
    if (access("/usr/bin/convert", X_OK) != 0)
        GTEST_SKIP() << "ImageMagick is missing";
    // The process id in the name keeps test processes that run at the same time from sharing a
    // file.
    const std::string png = std::string(::testing::TempDir()) + "qvw-site-" + std::to_string(getpid()) + ".png";
    ASSERT_EQ(std::system(("/usr/bin/convert -size 40x20 xc:'#2060a0' '" + png + "'").c_str()), 0);

    // A picture in line at the end of the text: 1440 twips (1 inch) wide.
    CQVDrItem picture;
    picture.SetType(CQVDrItem::PictureFrame);
    picture.SetBoundRect(0, 0, 1440, 720);
    picture.SetPicFileName(qvwin::FromUtf8(png));
    ASSERT_EQ(site->AddDrItem(&picture), S_OK);
    // The source is deleted as soon as the item is in. The picture that comes out later must
    // therefore come from what the document took in, not from this path.
    std::remove(png.c_str());

    // A red ellipse floating 2 inches from the page's left edge and 1 inch from its top.
    CQVDrItem ellipse;
    ellipse.SetType(3);
    ellipse.SetBoundRect(0, 0, 1440, 1440);
    WIE_AnchorInfo a;
    a.nSurrtype = 1;
    a.sHOrient.nRelation = WIE_REL_PAGE;
    a.sHOrient.nPos = 2880;
    a.sVOrient.nRelation = WIE_REL_PAGE;
    a.sVOrient.nPos = 1440;
    ellipse.SetAnchorInfo(a);
    ellipse.SetForegroundColor(RGB(255, 0, 0));
    ASSERT_EQ(site->AddDrItem(&ellipse), S_OK);

    INT count = 0;
    ASSERT_EQ(site->GetDrawingCount(&count), S_OK);
    ASSERT_EQ(count, 2);
    // GetDrawing hands each item over to the caller, and the items may outlive the site.
    std::unique_ptr<CQVDrItem> out[2];
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(site->GetDrawing(i, &out[i]), S_OK);
    std::unique_ptr<CQVDrItem> none;
    // Valid indices run from 0 to count - 1, so 2 is the first one refused.
    EXPECT_EQ(site->GetDrawing(2, &none), E_INVALIDARG);

    INT type = 0, wrap = 0;
    CQVDrItem* pic = nullptr;
    CQVDrItem* shape = nullptr;
    // The order in which the drawings come out is not assumed; they are told apart by type. Two
    // items of the same kind would leave one pointer null and fail the check below.
    for (auto& item : out) {
        item->GetType(&type);
        (type == CQVDrItem::PictureFrame ? pic : shape) = item.get();
    }
    ASSERT_TRUE(pic && shape);
    pic->GetWrapMode(&wrap);
    EXPECT_EQ(wrap, 5);
    ASSERT_FALSE(pic->GetPicFileName().empty());
    const std::filesystem::path written(qvwin::ToLinuxPath(pic->GetPicFileName()));
    EXPECT_TRUE(std::filesystem::exists(written)) << written;
    // The snap rectangle of a picture gives its size in pixels, 40 by 20 as made above, and not
    // its size on the page.
    INT snap[4] = {};
    pic->GetSnapRect(&snap[0], &snap[1], &snap[2], &snap[3]);
    EXPECT_EQ(snap[2], 40);
    EXPECT_EQ(snap[3], 20);
    INT b[4] = {};
    pic->GetBoundRect(&b[0], &b[1], &b[2], &b[3]);
    // Bounds come out in tenths of a millimetre: 1440 twips are one inch, or 254. The tolerance of
    // 1 allows for rounding on the way in and out.
    EXPECT_NEAR(b[2] - b[0], 254, 1);

    shape->GetWrapMode(&wrap);
    EXPECT_EQ(wrap, 1);
    shape->GetBoundRect(&b[0], &b[1], &b[2], &b[3]);
    // The anchor offsets have become part of the bounds: 2880 twips give a left edge of 508, 1440
    // give a top of 254, and the width of 254 puts the right edge at 762.
    EXPECT_NEAR(b[0], 508, 1);
    EXPECT_NEAR(b[1], 254, 1);
    EXPECT_NEAR(b[2], 762, 1);
    // The red went in as the foreground colour and comes out as the back colour, since a solid
    // fill is handed out that way.
    COLORREF fill = 0;
    ASSERT_EQ(shape->GetBackColor(&fill), S_OK);
    EXPECT_EQ(fill, RGB(255, 0, 0));

    // Both anchors stand at the end of the text, where the filter's text stopped.
    for (int i = 0; i < doc->GetMainBody()->drawingAnchors.GetCount(); ++i)
        EXPECT_EQ(doc->GetMainBody()->drawingAnchors[i]->anchor->GetPos(), 25 + i) << i;

    // The site's picture files go with it.
    site.reset();
    // The item still holds the file name, but the site's destructor has removed both the file and
    // its folder. A caller must copy the picture before letting the site go.
    EXPECT_FALSE(std::filesystem::exists(written));
    EXPECT_FALSE(std::filesystem::exists(written.parent_path()));
}

TEST_F(ImpExSite, ATextBoxTakesItsTextAndRunsAndGivesThemBack)
{
    // The filter's runs make the first word bold over RTF that has none.
    TPtr<rtf::I_helper> maker = rtf::create_helper(doc->context);
    if (!maker)
        GTEST_SKIP() << "no text services";
    const std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 Boxed words\\par}";
    // The buffer holds exactly the RTF bytes, with no terminator after them.
    smart_pointer<arg::I_buff> in(arg::create_buff(nullptr, UINT32(rtf.size()), true));
    std::memcpy(in->data(), rtf.data(), rtf.size());
    maker->set_rtf(in.get());
    ASSERT_TRUE(SUCCEEDED(maker->last_result()));
    // Characters 0 to 5 are the word "Boxed", so the first record of this list describes a run
    // inside it.
    smart_pointer<arg::I_buff> list = maker->get_char_format_runs_in(0, 5);
    ASSERT_TRUE(list);
    UINT32 count = 0;
    // The list opens with a four-byte count, and the run records follow after the header.
    std::memcpy(&count, list->data(), 4);
    ASSERT_GE(count, 1u);
    // One 124-byte record is copied out so that it can be changed without touching the helper's
    // list.
    std::vector<BYTE> run(static_cast<const BYTE*>(list->data()) + rtf::char_list_header,
                          static_cast<const BYTE*>(list->data()) + rtf::char_list_header + 124);
    // The CHARFORMAT2W starts 8 bytes into the record and fills the remaining 116. With bold alone
    // in the mask, the font and size stay as the RTF sets them.
    auto* cf = reinterpret_cast<CHARFORMAT2W*>(run.data() + 8);
    cf->dwMask = CFM_BOLD;
    cf->dwEffects = CFE_BOLD;

    CQVDrItem box;
    box.SetType(CQVDrItem::TextBox);
    box.SetBoundRect(0, 0, 2880, 1440);
    WIE_AnchorInfo a;
    a.nSurrtype = 1;
    box.SetAnchorInfo(a);
    box.SetText(rtf);
    // Ten records claimed, one held by the bytes.
    box.SetTextBlock1(124, 10, run.data());
    ASSERT_EQ(site->AddDrItem(&box), S_OK);

    ASSERT_EQ(doc->GetMainBody()->drawingAnchors.GetCount(), 1);
    // The anchor leads to the drawing object, and the object's "text" decorator holds what was
    // typed in the box.
    TPtr<I_the_object> object = query<I_the_object>(doc->GetMainBody()->drawingAnchors[0]->GetEntity());
    ASSERT_TRUE(object);
    TPtr<zoo::text::I_text_item> text = query<zoo::text::I_text_item>(object->find_decorator(doc->context, u"text"));
    ASSERT_TRUE(text);
    // The first 11 characters are compared, because a paragraph mark may follow the words.
    EXPECT_EQ(zoo::text::buffer_text(text->get_plain_text(doc->context).get()).substr(0, 11), u"Boxed words");

    std::unique_ptr<CQVDrItem> out;
    ASSERT_EQ(site->GetDrawing(0, &out), S_OK);
    ASSERT_EQ(out->HasText(), S_OK);
    // The bold run splits the words in the RTF.
    EXPECT_NE(out->GetText().find("Boxed"), std::string::npos) << out->GetText();
    EXPECT_NE(out->GetText().find("words"), std::string::npos) << out->GetText();
    EXPECT_NE(out->GetText().find("\\b"), std::string::npos) << "the bold run came in";
    INT bytes = 0, runs = 0;
    const void* block = nullptr;
    ASSERT_EQ(out->GetTextBlock1(&bytes, &runs, &block), S_OK);
    ASSERT_GE(runs, 2) << "bold and plain runs";
    EXPECT_EQ(bytes, runs * CQVDrItem::CharRunSize);
    // The block is untyped bytes, so the format is copied out from offset 8, the same place it was
    // written to above.
    CHARFORMAT2W first{};
    std::memcpy(&first, static_cast<const BYTE*>(block) + 8, sizeof first);
    EXPECT_TRUE(first.dwEffects & CFE_BOLD);
    ASSERT_EQ(out->GetTextBlock2(&bytes, &runs, &block), S_OK);
    EXPECT_GE(runs, 1);
}

TEST_F(ImpExSite, FillsGoOutByTheirKind)
{
    struct Case {
        LONG fillType;
        COLORREF back, fore;
        INT focus, angle;
    };
    // The same value fills the variables before the getters run, so "none" in the table means that
    // the getter left its output alone.
    const COLORREF none = COLORREF(-1);
    // The layer holds COLORREFs: fill colour red, fill back colour blue.
    const Case cases[] = {
        {0, RGB(255, 0, 0), none, -1, -1}, // solid: the fill colour is the back colour
        {1, RGB(0, 0, 255), RGB(255, 0, 0), -1, -1}, // pattern: both
        {5, RGB(0, 0, 255), RGB(255, 0, 0), 50, 45}, // shaded: both and the shading
        {9, none, none, -1, -1}, // anything else: no fill values
    };
    for (const Case& c : cases) {
        CQVDrItem shape;
        shape.SetType(1);
        shape.SetBoundRect(0, 0, 1440, 1440);
        ASSERT_EQ(site->AddDrItem(&shape), S_OK);
        // Each pass adds another shape to the same document, and the newest anchor is the last in
        // the list.
        const int last = doc->GetMainBody()->drawingAnchors.GetCount() - 1;
        TPtr<I_the_object> object = query<I_the_object>(doc->GetMainBody()->drawingAnchors[last]->GetEntity());
        ASSERT_TRUE(object);
        smart_pointer<I_attributes_wrapper> a = object->get_shape(doc->context)->get_attributes();
        ASSERT_TRUE(a);
        // Fill type aside, every case gets the same colours, focus 50, angle 45 and left value 10.
        // Whatever differs on the way out therefore follows from the fill type.
        a->set_value(0x180, c.fillType, false);
        a->set_value(0x181, RGB(255, 0, 0), false);
        a->set_value(0x183, RGB(0, 0, 255), false);
        a->set_value(0x18C, 50, false);
        a->set_value(0x18B, 45, false);
        a->set_value(0x18D, 10, false);
        std::unique_ptr<CQVDrItem> out;
        // Looking the shape up by its anchor avoids any dependence on how GetDrawing numbers the
        // shapes left by earlier passes.
        ASSERT_EQ(site->GetAnchoredDrawing(doc->GetMainBody()->drawingAnchors[last]->anchor, &out), S_OK);
        COLORREF back = none, fore = none;
        out->GetBackColor(&back);
        out->GetForegroundColor(&fore);
        INT focus = -1, angle = -1, toLeft = -1, type = -1;
        out->GetFillFocus(&focus);
        out->GetFillAngle(&angle);
        out->GetFillToLeft(&toLeft);
        out->GetFillType(&type);
        EXPECT_EQ(type, c.fillType);
        EXPECT_EQ(back, c.back) << c.fillType;
        EXPECT_EQ(fore, c.fore) << c.fillType;
        EXPECT_EQ(focus, c.focus) << c.fillType;
        EXPECT_EQ(angle, c.angle) << c.fillType;
        // The left value has no column of its own; it is expected as 10 just where the focus is
        // expected, which is the shaded case.
        EXPECT_EQ(toLeft, c.focus < 0 ? -1 : 10) << c.fillType;
    }
}

TEST_F(ImpExSite, BadItemsAreRefusedAndLeaveTheDocumentAlone)
{
    EXPECT_EQ(site->AddDrItem(nullptr), E_INVALIDARG);
    CQVDrItem missing;
    // The item is well formed except for its file, so the failure comes from loading the picture,
    // and the count below shows that no half-made drawing stays behind.
    missing.SetType(CQVDrItem::PictureFrame);
    missing.SetBoundRect(0, 0, 1440, 1440);
    missing.SetPicFileName(u"/nonexistent/picture.png");
    EXPECT_EQ(site->AddDrItem(&missing), E_FAIL);
    INT count = -1;
    ASSERT_EQ(site->GetDrawingCount(&count), S_OK);
    EXPECT_EQ(count, 0);
    // This site was never given a document. The same item would yield E_FAIL on a bound site, so
    // E_UNEXPECTED shows that the binding is checked first.
    CQVWordImpExSite unbound;
    EXPECT_EQ(unbound.AddDrItem(&missing), E_UNEXPECTED);
}

TEST_F(ImpExSite, PicturesGoInTheLastParagraphAndOnlyTheSitesOwnFilesAreDeleted)
{
    if (access("/usr/bin/convert", X_OK) != 0)
        GTEST_SKIP() << "ImageMagick is missing";
    DWORD pictureClass = 0;
    ASSERT_TRUE(qvwtest::RegisterPictureObject(pictureClass));
    const std::string outside = std::string(::testing::TempDir()) + "qvw-image-" + std::to_string(getpid()) + ".png";
    ASSERT_EQ(std::system(("/usr/bin/convert -size 30x10 xc:'#40a060' '" + outside + "'").c_str()), 0);
    // The same picture now lies in two places, one of them the site's own folder. The folder is
    // what decides whether AddImage deletes the file.
    const std::u16string inside = site->TemporaryFolder() + u"filter-picture.png";
    ASSERT_TRUE(std::filesystem::copy_file(outside, qvwin::ToLinuxPath(inside)));

    IClassFactory* factory = nullptr;
    ASSERT_EQ(site->GetImageFactory(&factory), S_OK);
    ASSERT_TRUE(factory);
    // The caller owns the reference this returns and releases it at the end. The string is freed
    // right after SetFileName, so the image has to keep the name itself.
    auto make = [&](const std::u16string& file, USHORT node) {
        IQVImpExImage* image = nullptr;
        EXPECT_EQ(factory->CreateInstance(nullptr, IID_IQVImpExImage, reinterpret_cast<void**>(&image)), S_OK);
        BSTR name = SysAllocStringLen(file.data(), UINT(file.size()));
        image->SetFileName(name);
        SysFreeString(name);
        image->SetSize(1440, 720);
        image->SetNodePosition(node);
        return image;
    };
    const int before = doc->GetMainBody()->fields.GetCount();
    // The first picture goes in at position 4 of the paragraph. The second goes in at 0 and pushes
    // it one place along, to 5.
    IQVImpExImage* first = make(qvwin::FromUtf8(outside), 4);
    EXPECT_EQ(site->AddImage(first), S_OK);
    EXPECT_TRUE(std::filesystem::exists(outside)); // not the site's to delete
    IQVImpExImage* second = make(inside, 0);
    EXPECT_EQ(site->AddImage(second), S_OK);
    EXPECT_FALSE(std::filesystem::exists(qvwin::ToLinuxPath(inside)));
    IQVImpExImage* missing = make(u"/no/such/picture.png", 0);
    // A picture that can't be loaded gives S_FALSE and inserts no field, which is why the count
    // below rises by two and not three.
    EXPECT_EQ(site->AddImage(missing), S_FALSE);
    EXPECT_EQ(site->AddImage(nullptr), E_INVALIDARG);

    CTextBody& body = *doc->GetMainBody();
    ASSERT_EQ(body.fields.GetCount(), before + 2);
    auto* picture = dynamic_cast<GImage*>(body.GetFieldAt(4 + 1)); // after the one at 0
    ASSERT_TRUE(picture);
    // The size in twips is stored in tenths of a millimetre: 1440 becomes 254 and 720 becomes 127.
    EXPECT_EQ(picture->m_nWidth, 254);
    EXPECT_EQ(picture->m_nHeight, 127);
    EXPECT_TRUE(dynamic_cast<GImage*>(body.GetFieldAt(0)));

    // The picture field bound to an image object writes itself out; the name fits its buffer.
    IWImage* side = nullptr;
    ASSERT_EQ(missing->QueryInterface(IID_IWImage, reinterpret_cast<void**>(&side)), S_OK);
    // The image whose own file does not exist is now tied to the field in the text, so the file
    // written below has its picture from the document.
    side->SetGImage(picture);
    LONG w = 0, h = 0;
    missing->GetSize(&w, &h);
    EXPECT_EQ(w, 1440);
    const std::u16string written = site->TemporaryFolder() + u"written.png";
    BSTR target = SysAllocStringLen(written.data(), UINT(written.size()));
    EXPECT_EQ(site->WriteImageToFile(missing, target), S_OK);
    EXPECT_EQ(site->WriteImageToFile(nullptr, target), E_INVALIDARG);
    SysFreeString(target);
    EXPECT_TRUE(std::filesystem::exists(qvwin::ToLinuxPath(written)));
    std::filesystem::remove(qvwin::ToLinuxPath(written));
    side->Release();

    const std::u16string longName(300, u'x');
    BSTR name = SysAllocStringLen(longName.data(), UINT(longName.size()));
    missing->SetFileName(name);
    SysFreeString(name);
    // Eight extra characters behind the buffer serve as a guard: 300 characters must be cut to
    // NameBuffer - 1 plus a terminator, and the '#' behind that must survive.
    WCHAR buffer[CQVImpExImage::NameBuffer + 8];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    // GetFileName writes into the memory the caller points it at and allocates no string, so there
    // is nothing to free with SysFreeString here.
    BSTR into = buffer;
    EXPECT_EQ(missing->GetFileName(&into), S_OK);
    EXPECT_EQ(std::u16string(buffer).size(), CQVImpExImage::NameBuffer - 1);
    EXPECT_EQ(buffer[CQVImpExImage::NameBuffer], u'#');

    first->Release();
    second->Release();
    missing->Release();
    factory->Release();
    std::remove(outside.c_str());
    CoRevokeClassObject(pictureClass);
}

} // namespace
