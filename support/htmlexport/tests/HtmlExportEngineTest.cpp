/*
 * Checks the HTML export's text escaping and template filling through free functions, and its
 * refusals through the COM interface, all without writing a page.
 */
#include "support/htmlexport/HtmlExportEngine.h"

#include <gtest/gtest.h>

TEST(HtmlExportEngine, EscapesMarkupInTextAndAttributes)
{
    // Input is UTF-16 and output UTF-8: U+1F600 arrives as two units, a surrogate pair, and must
    // leave as one four-byte sequence.
    const struct {
        std::u16string_view in;
        std::string out;
    } cases[] = {
        {u"", ""},
        {u"Q3 review", "Q3 review"},
        {u"a<b>&\"c'", "a&lt;b&gt;&amp;&quot;c&#39;"},
        {u"caf\u00e9 \U0001F600", "caf\xc3\xa9 \xf0\x9f\x98\x80"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(htmlexport::EscapeHtml(c.in), c.out);
}

TEST(HtmlExportEngine, FillsTheTemplatesPlaceholders)
{
    // The arguments run title, body, head, so "H" lands between "T" and "B" here.
    EXPECT_EQ(htmlexport::FillTemplate("<t>{{title}}</t>{{head}}<b>{{body}}</b>", "T", "B", "H"), "<t>T</t>H<b>B</b>");
    // Unknown names drop out; an unclosed one stays as written.
    EXPECT_EQ(htmlexport::FillTemplate("{{other}}x{{body", "T", "B", "H"), "x{{body");
    const std::string page = htmlexport::FillTemplate(htmlexport::BuiltInTemplate(), "T", "<p>B</p>", "");
    EXPECT_NE(page.find("<title>T</title>"), std::string::npos);
    EXPECT_NE(page.find("<p>B</p>"), std::string::npos);
}

TEST(HtmlExportEngine, RefusesAnExportWithoutPresentationOrPath)
{
    IHtmlExport* engine = nullptr;
    ASSERT_EQ(htmlexport::CHtmlExportEngine::Create(IID_IHtmlExport, reinterpret_cast<void**>(&engine)), S_OK);
    HtmlExportSettings settings{};
    // Zeroed settings leave OutputPath null, and no presentation is set; either alone is a
    // documented reason for 1.
    EXPECT_EQ(engine->Export(&settings), 1);
    EXPECT_EQ(engine->Export(nullptr), 1);
    // Something that is not a presentation is refused.
    EXPECT_EQ(engine->SetPresentation(engine), E_NOINTERFACE);
    EXPECT_EQ(engine->SetPresentation(nullptr), S_OK);
    engine->Release();
}
