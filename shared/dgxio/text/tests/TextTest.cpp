// Text bodies read from txBody, put to a recording builder through the property cascade and
// taken back from a host's text.
#include "shared/dgxio/images/Images.h"
#include "shared/dgxio/items/Factory.h"
#include "shared/dgxio/items/Items.h"
#include "shared/dgxio/props/Fills.h"
#include "shared/dgxio/text/Text.h"
#include "shared/dgxio/theme/Theme.h"

#include "ooxml/oxscopes/Scopes.h"
#include "oxcomplex/dml/CT_TextBody.h"
#include "oxcomplex/dml/CT_TextCharacterProperties.h"
#include "oxcomplex/dml/CT_TextParagraphProperties.h"
#include "platform/richedit/public/RichEdit.h"
#include "support/xmlbind/Sax.h"
#include "support/xmlbind/Stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace dml = msox::ooxml::dml::_2006::main;

// The leading space lets it be pasted straight after a tag name, as in "<a:txBody" + k_a + ">".
constexpr const char* k_a = " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"";

// One builder call, flattened. Paragraph calls fill only mask and alignment; text calls fill mask,
// height, colour, face and text. The mask therefore holds PFM_ bits or CFM_ bits depending on
// what, and a field left at zero may simply not belong to that kind of call.
struct Call {
    char what; // 'b' begin, 't' text, 'e' end
    DWORD mask = 0;
    WORD alignment = 0;
    LONG height = 0;
    COLORREF colour = 0;
    std::u16string face;
    std::u16string text;
};

// Copies the fields out of each format during the call, so the records do not depend on the
// structures the body passes in.
struct Recorder : dgxio::tx::ABrutalBuilder {
    std::vector<Call> calls;
    void paragraph(char what, const PARAFORMAT2* f)
    {
        Call c;
        c.what = what;
        c.mask = f->dwMask;
        c.alignment = f->wAlignment;
        calls.push_back(c);
    }
    void begin_paragraph(const PARAFORMAT2* f) override { paragraph('b', f); }
    void end_paragraph(const PARAFORMAT2* f) override { paragraph('e', f); }
    void add_text(const CHARFORMAT2W* f, const char16_t* text) override
    {
        Call c;
        c.what = 't';
        c.mask = f->dwMask;
        c.height = f->yHeight;
        c.colour = f->crTextColor;
        c.face = f->szFaceName;
        c.text = text;
        calls.push_back(c);
    }
    // Gives the order of the calls as one letter each, so a test can check the whole sequence
    // before it indexes into calls.
    std::string shape() const
    {
        std::string s;
        for (const Call& c : calls)
            s += c.what;
        return s;
    }
};

// Sets up a scope and a theme whose minor latin font is Calibri. That face is the only one given
// here, which lets the font tests tell a theme face from no face at all.
struct Fixture {
    xmlbind::impl::IOSCOPE* io = msox::create_ioscope();
    dgxio::ScopeRef scope = dgxio::create_scope(nullptr, io, dgxio::ImagesRef());
    dgxio::color::ManagerRef manager;
    dgxio::Theme* theme = nullptr;
    Fixture()
    {
        scope->color_manager(manager);
        theme = new dgxio::Theme(scope.get());
        // Replaces the collection the Theme constructor already made, so the latin slot below
        // starts from a new one.
        theme->minor = new dgxio::Fonts(scope.get());
        theme->minor->latin = new dgxio::Font(scope.get());
        theme->minor->latin->typeface = u"Calibri";
    }
    ~Fixture()
    {
        // The scope was created on io, so its reference is dropped before io is destroyed.
        scope = dgxio::ScopeRef();
        io->destroy();
    }
    template <class T>
    T* parse(const std::string& xml)
    {
        // The element belongs to the io scope and is returned even when parsing fails: the
        // expectation marks the test as failed but does not stop it.
        T* root = T::create(io->ct_scope());
        xmlbind::Stream in(std::vector<std::uint8_t>(xml.begin(), xml.end()));
        EXPECT_TRUE(xmlbind::sax::load_element_here(io, nullptr, in, root)) << xmlbind::sax::last_error();
        return root;
    }
    // The content is the inside of the body only; the wrapper declares the a prefix that the
    // content must use.
    dgxio::tx::Body* body(const std::string& content)
    {
        dgxio::tx::Body* b = scope->factory()->create_text_body(scope.get());
        b->read(parse<dml::C_CT_TextBody>(std::string("<a:txBody") + k_a + ">" + content + "</a:txBody>"));
        return b;
    }
    // Passing null for the font means no style reference takes part, so a face can then come only
    // from the text's own properties.
    Recorder put(dgxio::tx::Body* b, const dgxio::StyleReference* font = nullptr)
    {
        Recorder r;
        b->put(theme, font, r);
        return r;
    }
};

TEST(TextBody, ParagraphsRunsBreaksAndFields)
{
    Fixture f;
    // A body without paragraphs makes no builder call.
    EXPECT_EQ(f.put(f.body("<a:bodyPr/><a:lstStyle/>")).shape(), "");

    // The first paragraph is empty yet still yields a text call with an empty string, hence "bte"
    // before the five calls of the second one.
    Recorder r = f.put(f.body("<a:bodyPr/><a:p/><a:p><a:pPr algn=\"r\"/><a:r><a:rPr sz=\"1800\"/><a:t>Hello</a:t></a:r>"
                              "<a:br><a:rPr sz=\"1050\"/></a:br><a:fld id=\"{1}\" type=\"slidenum\"><a:t>12</a:t></a:fld>"
                              "</a:p>"));
    ASSERT_EQ(r.shape(), "btebttte");
    EXPECT_EQ(r.calls[1].text, u"");
    EXPECT_EQ(r.calls[1].mask, 0u); // nothing given, no mask bit
    EXPECT_EQ(r.calls[3].mask, static_cast<DWORD>(PFM_ALIGNMENT));
    EXPECT_EQ(r.calls[3].alignment, 2);
    EXPECT_EQ(r.calls[4].text, u"Hello");
    // The markup gives hundredths of a point and the format wants twips, twentieths of a point, so
    // 1800 becomes 1800 / 5 = 360 and the break's 1050 becomes 210.
    EXPECT_EQ(r.calls[4].height, 360);
    EXPECT_TRUE(r.calls[4].mask & CFM_SIZE);
    EXPECT_EQ(r.calls[5].text, u"\n");
    EXPECT_EQ(r.calls[5].height, 210);
    EXPECT_EQ(r.calls[6].text, u"12");
    EXPECT_FALSE(r.calls[6].mask & CFM_SIZE);
}

// The first paragraph asks for lvl 2, which counts from zero and so names lvl3pPr, but the
// expected values come from lvl1pPr. The second shows that a paragraph's and a run's own
// properties win over that level.
TEST(TextBody, OnlyTheFirstListLevelTakesPart)
{
    Fixture f;
    Recorder r = f.put(f.body("<a:lstStyle><a:defPPr algn=\"r\"/><a:lvl1pPr algn=\"ctr\"><a:defRPr sz=\"2400\"/>"
                              "</a:lvl1pPr><a:lvl3pPr algn=\"r\"/></a:lstStyle>"
                              "<a:p><a:pPr lvl=\"2\"/><a:r><a:t>x</a:t></a:r></a:p>"
                              "<a:p><a:pPr algn=\"just\"/><a:r><a:rPr sz=\"1\"/><a:t>y</a:t></a:r></a:p>"));
    ASSERT_EQ(r.shape(), "btebte");
    EXPECT_EQ(r.calls[0].alignment, 3); // the first level's centre, not the third level's right
    // 2400 / 5 = 480 twips.
    EXPECT_EQ(r.calls[1].height, 480);  // the level's character defaults
    EXPECT_EQ(r.calls[3].alignment, 1); // justified is handed as left
    EXPECT_EQ(r.calls[4].height, 0);    // sz 1 truncates to nothing
}

TEST(TextBody, FontsThroughTheStyleReferenceAndTheTheme)
{
    Fixture f;
    // Index 2 leads to the minor collection, the only one the fixture gives a latin face.
    dgxio::StyleReference minor{2u, {}};
    Recorder r = f.put(f.body("<a:p><a:r><a:t>a</a:t></a:r><a:r><a:rPr><a:latin typeface=\"Arial\"/>"
                              "<a:ea typeface=\"MS Mincho\"/></a:rPr><a:t>b</a:t></a:r>"
                              "<a:r><a:rPr><a:latin typeface=\"+mn-lt\"/></a:rPr><a:t>c</a:t></a:r></a:p>"),
                       &minor);
    ASSERT_EQ(r.shape(), "bttte");
    EXPECT_EQ(r.calls[1].face, u"Calibri");
    EXPECT_TRUE(r.calls[1].mask & CFM_FACE);
    EXPECT_EQ(r.calls[2].face, u"Arial"); // its own face; the East Asian one stays behind
    // "+mn-lt" is a theme reference, which Font::fill resolves to the minor latin font instead of
    // writing the name itself.
    EXPECT_EQ(r.calls[3].face, u"Calibri");

    // Without a reference no face is given.
    Recorder plain = f.put(f.body("<a:p><a:r><a:t>a</a:t></a:r></a:p>"));
    EXPECT_FALSE(plain.calls[1].mask & CFM_FACE);
}

// A run's own text fill colours that run alone; its neighbours keep the paragraph's colour.
TEST(TextBody, RunFillsColourTheirOwnRuns)
{
    Fixture f;
    Recorder r = f.put(f.body("<a:p><a:r><a:rPr><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill></a:rPr>"
                              "<a:t>red</a:t></a:r><a:r><a:t>plain</a:t></a:r><a:r><a:rPr><a:solidFill><a:srgbClr "
                              "val=\"0000FF\"/></a:solidFill></a:rPr><a:t>blue</a:t></a:r></a:p>"));
    ASSERT_EQ(r.shape(), "bttte");
    EXPECT_TRUE(r.calls[1].mask & CFM_COLOR);
    // COLORREF keeps red in its lowest byte, so the markup's FF0000 is expected as 0x0000FF, and
    // the blue run's 0000FF as 0xFF0000.
    EXPECT_EQ(r.calls[1].colour, 0x0000FFu);
    EXPECT_FALSE(r.calls[2].mask & CFM_COLOR);
    EXPECT_TRUE(r.calls[3].mask & CFM_COLOR);
    EXPECT_EQ(r.calls[3].colour, 0xFF0000u);

    // The same properties exported directly give their fill's colour.
    auto* c = new dgxio::tx::CharPr(f.scope.get());
    c->read(f.parse<dml::C_CT_TextCharacterProperties>(std::string("<a:rPr") + k_a +
                                                         "><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill></a:rPr>"));
    // Only the theme is given to this context, so the colour has to come from the properties' own
    // fill.
    dgxio::tx::Context ctx(nullptr, f.theme, nullptr, nullptr);
    CHARFORMAT2W out{};
    out.cbSize = sizeof out;
    c->export_to(ctx, &out);
    EXPECT_TRUE(out.dwMask & CFM_COLOR);
    EXPECT_EQ(out.crTextColor, 0x0000FFu);
}

TEST(TextBody, ParagraphPropertiesDefaults)
{
    Fixture f;
    auto* p = new dgxio::tx::ParaPr(f.scope.get());
    // No left margin is given, so 27 below is the default. The right margin is in EMU, 12700 to
    // the point: 25400 / 12700 = 2.
    p->read(f.parse<dml::C_CT_TextParagraphProperties>(std::string("<a:pPr") + k_a + " algn=\"just\" marR=\"25400\"/>"));
    EXPECT_EQ(std::get<std::int32_t>(p->store[dgxio::tx::prop::left_margin]), 27);
    EXPECT_EQ(std::get<std::int32_t>(p->store[dgxio::tx::prop::right_margin]), 2);
    EXPECT_EQ(std::get<std::int32_t>(p->store[dgxio::tx::prop::alignment]), 1);
}

// Plays the host: two runs in a centred paragraph, then an empty paragraph. With early set, a
// piece of text also comes before the first begin_paragraph.
struct Source : dgxio::tx::ASource {
    void produce(dgxio::tx::ABrutalBuilder& b) override
    {
        PARAFORMAT2 pf{};
        pf.cbSize = sizeof pf;
        pf.dwMask = PFM_ALIGNMENT;
        pf.wAlignment = 3;
        CHARFORMAT2W cf{};
        cf.cbSize = sizeof cf;
        cf.dwMask = CFM_SIZE | CFM_FACE | CFM_COLOR;
        cf.yHeight = 240;
        cf.crTextColor = 0x00FF00;
        std::u16string face = u"Georgia";
        // The copy writes no terminator; the zeroed structure already supplies it.
        std::copy(face.begin(), face.end(), cf.szFaceName);
        if (early)
            b.add_text(&cf, u"early");
        b.begin_paragraph(&pf);
        b.add_text(&cf, u"one");
        b.add_text(&cf, u"two");
        b.end_paragraph(&pf);
        b.begin_paragraph(&pf);
        b.end_paragraph(&pf);
    }
    bool early = false;
};

// Takes a body from a source, checks what was built, then puts it into a recorder to see which
// formatting survives the round trip.
TEST(TextBody, TakingBuildsParagraphs)
{
    Fixture f;
    dgxio::tx::Body* b = f.scope->factory()->create_text_body(f.scope.get());
    Source s;
    b->take(f.theme, nullptr, s);
    ASSERT_EQ(b->paragraphs.size(), 2u);
    ASSERT_EQ(b->paragraphs[0]->runs.size(), 2u);
    EXPECT_TRUE(b->paragraphs[1]->runs.empty());
    EXPECT_EQ(b->paragraphs[0]->runs[1]->kind, dgxio::tx::Run::text_run);
    EXPECT_EQ(b->paragraphs[0]->runs[1]->text, u"two");
    EXPECT_EQ(std::get<std::int32_t>(b->paragraphs[0]->props->store[dgxio::tx::prop::alignment]), 3);

    // What was taken puts back the same.
    Recorder r = f.put(b);
    // The second paragraph has no runs, but it is put with one empty text call all the same.
    ASSERT_EQ(r.shape(), "bttebte");
    EXPECT_EQ(r.calls[0].alignment, 3);
    EXPECT_EQ(r.calls[1].height, 240);
    EXPECT_EQ(r.calls[1].face, u"Georgia");
    // A run's colour lives in its text fill, which reads the taken colour through the context's
    // translator: this context has none, so the colour stays behind.
    EXPECT_FALSE(r.calls[1].mask & CFM_COLOR);
    // The fill itself was made when the run was taken, even though its colour did not come back
    // out.
    ASSERT_NE(b->paragraphs[0]->runs[0]->chars->fill->primary, nullptr);

    // A piece before any paragraph opens one.
    dgxio::tx::Body* early = f.scope->factory()->create_text_body(f.scope.get());
    s.early = true;
    early->take(f.theme, nullptr, s);
    // The early piece gets a paragraph of its own, and the source's two begin_paragraph calls add
    // two more.
    ASSERT_EQ(early->paragraphs.size(), 3u);
    EXPECT_EQ(early->paragraphs[0]->runs[0]->text, u"early");
}

TEST(TextBody, ShapesReadTheirTextBody)
{
    Fixture f;
    dgxio::Group* top = f.scope->factory()->create_top_group(f.scope.get());
    dgxio::Shape* s = top->add_shape();
    // A null element must leave the shape without a body, not with an empty one.
    s->read_text_body(nullptr);
    EXPECT_EQ(s->text, nullptr);
    s->read_text_body(f.parse<dml::C_CT_TextBody>(std::string("<a:txBody") + k_a + "><a:p><a:r><a:t>x</a:t></a:r></a:p></a:txBody>"));
    ASSERT_NE(s->text, nullptr);
    EXPECT_EQ(s->text->paragraphs.size(), 1u);
}

} // namespace
