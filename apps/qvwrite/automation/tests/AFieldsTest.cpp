// The inline objects for scripts, called through IDispatch as a script engine calls them: the
// collection, its enumeration, picture sizes and loading, page-number settings, stale wrappers.
#include "apps/qvwrite/automation/AFields.h"
#include "apps/qvwrite/automation/tests/DispatchCaller.h"
#include "apps/qvwrite/dialogs/Options.h"
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/drawing/DocumentDrawings.h"
#include "apps/qvwrite/drawing/PlaceHolder.h"
#include "apps/qvwrite/drawing/tests/DrawingTestEnv.h"
#include "apps/qvwrite/fields/DateTime.h"
#include "apps/qvwrite/fields/PageNum.h"
#include "apps/qvwrite/text/TextBody.h"
#include "libs/qvo/core/Anchor.h"
#include "libs/qvow/sty/StyleManager.h"
#include "libs/qvow/zoo/Creators.h"
#include "libs/qvow/zoo/PictureImport.h"
#include "platform/com/OleAuto.h"
#include "platform/win/Utf.h"

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

using namespace qvo;
using qvwtest::Caller;
using qvwtest::I4;
using qvwtest::R4;

// Builds a document whose main body holds, in text order, an autoshape, a page number and a
// picture, and opens the collection over it. The tests count on these indexes: shape 0, page
// number 1, picture 2.
class AFields : public qvwtest::DrawingTest {
protected:
    void SetUp() override
    {
        DrawingTest::SetUp();
        // A skip in the base class only returns from its own SetUp, so it has to be asked for here
        // before going on.
        if (IsSkipped())
            return;
        if (access("/usr/bin/convert", X_OK) != 0)
            GTEST_SKIP() << "ImageMagick is missing";
        CWOptions::Get().m_nUnits = 1; // millimetres
        doc = new CWDocument;
        ASSERT_EQ(sty::setup(doc->context), ok);
        body = doc->GetMainBody();
        body->InsertText(0, u"Page  and a picture here.", nullptr, FALSE);
        // The page number goes between the two spaces after "Page".
        body->InsertField(new GPageNum(body, 5, 0), FALSE);
        doc->LayoutAllBodies();
        for (const char* colour : {"#206040", "#a04020"}) {
            // The process id in the name keeps test runs going on at the same time from
            // overwriting each other's pictures. The first file ends in "a", the second in "b".
            const std::string png = std::string(::testing::TempDir()) + "qvw-afields-" + std::to_string(getpid()) +
                                    (colour[1] == '2' ? "a" : "b") + ".png";
            ASSERT_EQ(std::system(("/usr/bin/convert -size 40x20 xc:'" + std::string(colour) + "' '" + png + "'").c_str()),
                      0);
            pngs.push_back(png);
        }
        // Only the first file goes into the document; the second is kept for the Load test.
        LONG id = 0;
        TDPoint<double> size{};
        ASSERT_EQ(load_image(qvwin::FromUtf8(pngs[0]), 0, id, size), ok);
        TPtr<I_the_object> picture = zoo::create_image(doc->context, {0, 0, 400, 200}, ULONG(id));
        ASSERT_TRUE(wdraw::InsertDrawingObject(*body, 20, query<I_entity>(picture), CWPlaceHolder::InLine));
        TPtr<I_the_object> shape = zoo::create_autoshape(doc->context, {0, 0, 100, 100}, 1, {});
        // Inserted last though it stands first in the text: an earlier insert at 2 would have
        // shifted the positions 5 and 20 used above.
        ASSERT_TRUE(wdraw::InsertDrawingObject(*body, 2, query<I_entity>(shape), CWPlaceHolder::InLine));
        fields = CAFields::Create(body);
    }
    void TearDown() override
    {
        // TearDown also runs after a skipped or failed SetUp, hence the null checks. The
        // collection is released while the document it was created over is still open.
        if (fields)
            fields->Release();
        for (const std::string& png : pngs)
            std::remove(png.c_str());
        if (doc)
            doc->OnCloseDocument();
        // Drops the millimetre setting, which would otherwise carry over to later tests in the
        // process.
        CWOptions::ResetForTesting();
        DrawingTest::TearDown();
    }
    CWDocument* doc = nullptr;
    CTextBody* body = nullptr;
    IDispatch* fields = nullptr;
    std::vector<std::string> pngs;
};

// An object without a wrapper still counts and keeps its index; scripts get a null object in its
// place.
TEST_F(AFields, TheCollectionHandsOutWrappersByKindAndEnumeratesNullsForOthers)
{
    Caller c(fields);
    EXPECT_EQ(c.Id(u"count"), 1); // names are case-insensitive, ids positional
    EXPECT_EQ(c.Id(u"Item"), 2);
    ASSERT_EQ(c.Get(u"Count").lVal, 3);
    // In text order: the shape (no wrapper), the page number, the picture.
    const LONG expected[] = {0, 3, 9};
    for (LONG i = 0; i < 3; ++i) {
        VARIANT item = c.Get(u"Item", {I4(i)});
        ASSERT_EQ(item.vt, VT_DISPATCH);
        // A 0 in the table stands for no wrapper. The type check above still applies: the null
        // comes as VT_DISPATCH, not as an empty variant.
        if (!expected[i]) {
            EXPECT_EQ(item.pdispVal, nullptr);
            continue;
        }
        ASSERT_NE(item.pdispVal, nullptr) << i;
        EXPECT_EQ(Caller(item.pdispVal).Get(u"Type").lVal, expected[i]);
        VariantClear(&item);
    }
    // An index past the end gives null as well.
    EXPECT_EQ(c.Get(u"Item", {I4(7)}).pdispVal, nullptr);
    // The default member is Item.
    VARIANT byDefault;
    VariantInit(&byDefault);
    VARIANT index = I4(2);
    // One positional argument and no named ones, as a script engine passes them for an indexed
    // default member.
    DISPPARAMS params{&index, nullptr, 1, 0};
    ASSERT_EQ(fields->Invoke(DISPID_VALUE, IID_NULL, 0, DISPATCH_PROPERTYGET, &params, &byDefault, nullptr, nullptr), S_OK);
    ASSERT_NE(byDefault.pdispVal, nullptr);
    EXPECT_EQ(Caller(byDefault.pdispVal).Get(u"Type").lVal, 9);
    VariantClear(&byDefault);

    VARIANT e = c.Get(u"_NewEnum");
    ASSERT_EQ(e.vt, VT_UNKNOWN);
    IEnumVARIANT* items = nullptr;
    ASSERT_EQ(e.punkVal->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(&items)), S_OK);
    // Four are asked for where three exist, so the count shows that the enumerator stops at the
    // end. Only the fetched entries are examined and cleared, as the array starts uninitialised.
    VARIANT got[4];
    ULONG fetched = 0;
    items->Next(4, got, &fetched);
    ASSERT_EQ(fetched, 3u);
    // The shape comes out as a null object, so the enumeration keeps step with Item.
    EXPECT_EQ(got[0].vt, VT_DISPATCH);
    EXPECT_EQ(got[0].pdispVal, nullptr);
    EXPECT_NE(got[2].pdispVal, nullptr);
    for (ULONG i = 0; i < fetched; ++i)
        VariantClear(&got[i]);
    items->Release();
    VariantClear(&e);
}

TEST_F(AFields, PictureSizesLoadingAndPageNumberSettingsGoThroughDispatch)
{
    Caller c(fields);
    VARIANT item = c.Get(u"Item", {I4(2)});
    ASSERT_NE(item.pdispVal, nullptr);
    Caller picture(item.pdispVal);
    EXPECT_FLOAT_EQ(picture.Get(u"SizeX").fltVal, 40.0f); // 400 units are 40 mm
    EXPECT_FLOAT_EQ(picture.Get(u"SizeY").fltVal, 20.0f);
    EXPECT_EQ(picture.Put(u"SizeX", R4(55.5f)), S_OK);
    EXPECT_FLOAT_EQ(picture.Get(u"SizeX").fltVal, 55.5f);
    // The height stays at 20 when the width changes: setting one size does not scale the other.
    EXPECT_FLOAT_EQ(picture.Get(u"SizeY").fltVal, 20.0f);
    picture.Put(u"SizeY", R4(1000.0f)); // beyond 254 mm
    EXPECT_FLOAT_EQ(picture.Get(u"SizeY").fltVal, 254.0f);
    // Type is read-only.
    EXPECT_NE(picture.Put(u"Type", I4(1)), S_OK);

    // Load: a readable file replaces the picture; a missing or over-long name changes nothing.
    TPtr<I_the_object> object;
    // The marker is read from the drawing object itself, so the object is looked up in the
    // document's page groups. Comparing markers before and after each Load tells whether the
    // picture was replaced.
    for (auto& [key, group] : doc->pageGroups)
        for (auto& o : group->Objects())
            if (TPtr<I_the_object> t = query<I_the_object>(o); t && t->get_shape(doc->context)->get_shape_type() == 75)
                object = t;
    ASSERT_TRUE(object);
    const LONG before = object->get_marker(doc->context);
    // Each call builds a new string because the call frees its arguments; reusing one variant
    // would pass freed memory.
    auto load = [&](const std::u16string& name) {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_BSTR;
        v.bstrVal = SysAllocStringLen(name.data(), UINT(name.size()));
        picture.Call(picture.Id(u"Load"), DISPATCH_METHOD, {v}, nullptr); // the call frees v
    };
    load(u"/nonexistent/picture.png");
    EXPECT_EQ(object->get_marker(doc->context), before);
    // This name has 305 characters: the slash, 300 letters and ".png".
    load(u"/" + std::u16string(300, u'a') + u".png");
    EXPECT_EQ(object->get_marker(doc->context), before);
    load(qvwin::FromUtf8(pngs[1]));
    EXPECT_NE(object->get_marker(doc->context), before);

    VARIANT pageItem = c.Get(u"Item", {I4(1)});
    ASSERT_NE(pageItem.pdispVal, nullptr);
    Caller page(pageItem.pdispVal);
    // Values out of range are stored as the nearest limit: Format 12 becomes 9 and -3 becomes 0,
    // StartAt -5 becomes 0. The last row of each name leaves a nonzero value, which the checks
    // below depend on.
    const struct {
        const char16_t* name;
        LONG put, stored;
    } cases[] = {{u"Format", 12, 9}, {u"Format", -3, 0}, {u"Format", 1, 1}, {u"StartAt", -5, 0}, {u"StartAt", 40, 40}};
    for (const auto& k : cases) {
        page.Put(k.name, I4(k.put));
        EXPECT_EQ(page.Get(k.name).lVal, k.stored) << k.put;
    }
    // Reads the field directly, to show that the value reached the document and not just the
    // wrapper.
    EXPECT_EQ(static_cast<GPageNum*>(body->fields[1])->m_nStart, 40);

    // A wrapper whose object has gone reads 0 and ignores writes.
    body->DeleteRange(0, body->GetTextLength() - 3, FALSE);
    // The width was 55.5 and the format 1 before the deletion, so zeros here cannot be left-over
    // values. The write still reports S_OK, so a script holding such a wrapper is not stopped by
    // an error.
    EXPECT_FLOAT_EQ(picture.Get(u"SizeX").fltVal, 0.0f);
    EXPECT_EQ(picture.Put(u"SizeX", R4(10)), S_OK);
    EXPECT_EQ(page.Get(u"Format").lVal, 0);
    VariantClear(&item);
    VariantClear(&pageItem);
}

// Runs one date and time field through a chain of settings and checks all four properties after
// each step, so that a change to one that disturbs another shows up.
TEST_F(AFields, DateAndTimeSettingsAreClampedAndOnePartStaysShown)
{
    auto* date = new GDateTime(0, body);
    date->Update();
    body->InsertField(date, FALSE);
    Caller c(fields);
    // The new field stands at the start of the text, so it is now item 0, ahead of the shape.
    VARIANT item = c.Get(u"Item", {I4(0)});
    ASSERT_NE(item.pdispVal, nullptr);
    Caller d(item.pdispVal);
    EXPECT_EQ(d.Get(u"Type").lVal, 2);
    // Each row gives the value put and the whole state expected afterwards. Rows build on one
    // another and cannot be reordered: UseDate 0 is refused in the first row, but accepted in the
    // third because the second has turned the time on. Formats are cut to their range, so
    // TimeFormat 7 reads 3, and DateFormat 20 reads 13 and -2 reads 0.
    const struct {
        const char16_t* name;
        LONG put;
        LONG useDate, useTime, timeFormat, dateFormat;
    } steps[] = {
        {u"UseDate", 0, 1, 0, 0, 0},   // the date is the only part shown: it stays
        {u"UseTime", 5, 1, 1, 0, 0},   // any value but 0 is on
        {u"UseDate", 0, 0, 1, 0, 0},   // now the time is shown, the date may go
        {u"UseTime", 0, 0, 1, 0, 0},   // and the time stays
        {u"TimeFormat", 7, 0, 1, 3, 0},
        {u"DateFormat", 20, 0, 1, 3, 13},
        {u"DateFormat", -2, 0, 1, 3, 0},
    };
    for (const auto& s : steps) {
        d.Put(s.name, I4(s.put));
        // Names the property in a failure message. The names are plain ASCII, so narrowing each
        // character loses nothing.
        SCOPED_TRACE(std::string(s.name, s.name + std::char_traits<char16_t>::length(s.name)));
        EXPECT_EQ(d.Get(u"UseDate").lVal, s.useDate);
        EXPECT_EQ(d.Get(u"UseTime").lVal, s.useTime);
        EXPECT_EQ(d.Get(u"TimeFormat").lVal, s.timeFormat);
        EXPECT_EQ(d.Get(u"DateFormat").lVal, s.dateFormat);
    }
    VariantClear(&item);
}

} // namespace
