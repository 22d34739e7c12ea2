// Save As of the presentation program on a display, as a user does it: F12, the presentation
// types in the dialog's type list, a type chosen there, a name typed without an extension,
// Enter. The file saved is of the chosen type, under that type's extension.
#include "apps/qvshow/pptx/tests/PackageBuilder.h"
#include "libs/qvcore/tests/ProgramRun.h"
#include "platform/user/tests/XvfbRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace qvtest;

namespace {

class SaveAsOnDisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_program = std::string(QV_BIN_DIR) + "/qvshow";
        m_maker = std::string(QV_BIN_DIR) + "/qvshow_make_sample";
        if (!fs::exists(m_program) || !fs::exists(m_maker))
            GTEST_SKIP() << m_program << " or " << m_maker << " is not built";
        for (const char* tool : {kXvfb, kXdotool})
            if (!HaveProgram(tool))
                GTEST_SKIP() << tool << " is not installed (Debian's xvfb, xdotool)";
        m_dir = fs::temp_directory_path() / ("qvshow-saveas-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        m_profile = std::make_unique<Profile>(m_dir / "profile");
        m_env = m_profile->Environment();
        m_deck = m_dir / "deck.pptx";
        Child make({m_maker, m_deck.string(), (m_dir / "deck.txt").string()}, "", true, &m_env);
        ASSERT_TRUE(make.started());
        ASSERT_EQ(make.wait(), 0);
        m_server = std::make_unique<XServer>("1600x1000x24");
        ASSERT_FALSE(m_server->display().empty()) << "Xvfb did not start";
    }
    void TearDown() override
    {
        m_app.reset();
        m_server.reset();
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    const std::string& display() const { return m_server->display(); }
    bool act(std::vector<std::string> args) { return xdotool(display(), std::move(args)); }

    std::string m_program, m_maker;
    fs::path m_dir, m_deck;
    std::unique_ptr<Profile> m_profile;
    std::vector<std::string> m_env;
    std::unique_ptr<XServer> m_server;
    std::unique_ptr<Child> m_app;
};

// The first bytes of a file: a package starts "PK", a compound file D0 CF 11 E0.
std::string Head(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::string head(4, '\0');
    in.read(head.data(), 4);
    return in ? head : std::string();
}

} // namespace

TEST_F(SaveAsOnDisplay, TheTypeChosenInTheDialogIsTheTypeSaved)
{
    // The save entries: Presentation (.ppt), Slide show (.pps), PowerPoint presentation
    // (.pptx), PowerPoint show (.ppsx); the first is chosen when the dialog opens.
    const struct {
        int downs;
        const char* name;
        const char* saved;
        std::string head;
    } cases[] = {
        {0, "as ppt", "as ppt.ppt", "\xD0\xCF\x11\xE0"},
        {2, "as pptx", "as pptx.pptx", "PK\x03\x04"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_app = std::make_unique<Child>(std::vector<std::string>{m_program, m_deck.string()}, display(), false, &m_env);
        ASSERT_TRUE(m_app->started());
        const uint32_t frame = waitForWindow(display(), "^Orvanta Presentation");
        ASSERT_NE(frame, 0u) << "the frame did not show";
        ASSERT_TRUE(act({"windowfocus", "--sync", std::to_string(frame), "key", "F12"}));
        const uint32_t dialog = waitForWindow(display(), "^Save As$");
        ASSERT_NE(dialog, 0u) << "F12 showed no Save As dialog";
        // The type list by its mnemonic, its entries stepped by Down, back to the name by its own.
        std::vector<std::string> keys{"windowfocus", "--sync", std::to_string(dialog), "key", "--delay", "80", "alt+t"};
        for (int d = 0; d < c.downs; ++d)
            keys.push_back("Down");
        keys.push_back("alt+n");
        ASSERT_TRUE(act(keys));
        ASSERT_TRUE(act({"type", "--delay", "30", (m_dir / c.name).string()}));
        ASSERT_TRUE(act({"key", "Return"}));
        ASSERT_TRUE(waitForNoWindow(display(), "^Save As$")) << "the dialog stayed after Enter";
        const fs::path saved = m_dir / c.saved;
        EXPECT_NE(waitForWindow(display(), "^Orvanta Presentation - \\[" + std::string(c.name) + "\\."), 0u)
            << "the frame does not name the saved file";
        ASSERT_TRUE(fs::exists(saved)) << saved << " was not written";
        EXPECT_EQ(Head(saved), c.head) << "the file is not of the type chosen";
        ASSERT_TRUE(asWindowManager(display(), [&](xcb_connection_t* x) { sendDeleteWindow(x, frame); }));
        EXPECT_EQ(m_app->wait(), 0) << "the program did not end";
        m_app.reset();
    }
}

// Ctrl+S on a deck whose shape and text hyperlinks and slide jump the file gave it keeps them:
// the save says nothing (F12 then reaches the frame, not a message), and the saved package
// relates the same outside targets and the jump's slide. The save named them as left out and
// wrote none.
TEST_F(SaveAsOnDisplay, CtrlSKeepsTheLinksOfAnOpenedDeckWithoutAWord)
{
    const std::u16string rel = u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    const std::string shape =
        "<p:sp><p:nvSpPr><p:cNvPr id=\"4\" name=\"s\"><a:hlinkClick r:id=\"rId2\"/></p:cNvPr><p:cNvSpPr/><p:nvPr/>"
        "</p:nvSpPr><p:spPr><a:xfrm><a:off x=\"254000\" y=\"254000\"/><a:ext cx=\"2540000\" cy=\"635000\"/></a:xfrm>"
        "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr><p:txBody><a:bodyPr/><a:lstStyle/><a:p><a:r>"
        "<a:t>see </a:t></a:r><a:r><a:rPr lang=\"en-US\"><a:hlinkClick r:id=\"rId3\"/></a:rPr><a:t>the site</a:t></a:r>"
        "<a:r><a:rPr lang=\"en-US\"><a:hlinkClick r:id=\"rId4\" action=\"ppaction://hlinksldjump\"/></a:rPr>"
        "<a:t> next</a:t></a:r></a:p></p:txBody></p:sp>";
    pptxtest::DeckSpec deck;
    deck.slides.push_back({shape});
    deck.slides.push_back({""});
    deck.extras.push_back({u"http://host/page.html", u"", rel + u"hyperlink", "", 0});
    deck.extras.push_back({u"\\\\host\\share\\deck.pptx", u"", rel + u"hyperlink", "", 0});
    deck.extras.push_back({u"/ppt/slides/slide2.xml", u"application/xml", rel + u"slide", "", 0});
    const fs::path linked = m_dir / "linked.pptx";
    ASSERT_TRUE(pptxtest::WriteDeck(linked.u16string(), deck));
    const std::string before = ReadAll(linked);

    m_app = std::make_unique<Child>(std::vector<std::string>{m_program, linked.string()}, display(), false, &m_env);
    ASSERT_TRUE(m_app->started());
    const uint32_t frame = waitForWindow(display(), "^Orvanta Presentation - \\[linked");
    ASSERT_NE(frame, 0u) << "the frame did not show";
    ASSERT_TRUE(act({"windowfocus", "--sync", std::to_string(frame), "key", "ctrl+s"}));
    // A message after the save would take F12; the dialog shows only when the save said nothing.
    ASSERT_TRUE(act({"windowfocus", "--sync", std::to_string(frame), "key", "F12"}));
    const uint32_t dialog = waitForWindow(display(), "^Save As$");
    ASSERT_NE(dialog, 0u) << "the save showed a message (or F12 showed no dialog)";
    ASSERT_TRUE(act({"windowfocus", "--sync", std::to_string(dialog), "key", "Escape"}));
    ASSERT_TRUE(waitForNoWindow(display(), "^Save As$"));
    ASSERT_TRUE(asWindowManager(display(), [&](xcb_connection_t* x) { sendDeleteWindow(x, frame); }));
    EXPECT_EQ(m_app->wait(), 0) << "the program did not end";
    m_app.reset();

    ASSERT_NE(ReadAll(linked), before) << "ctrl+s did not save";
    pkgzip::PackagePtr pkg = pkgzip::zip_package(linked.u16string());
    ASSERT_TRUE(pkg && pkg->is_open());
    std::vector<std::u16string> outside;
    std::vector<std::u16string> slides;
    for (pkgzip::Part* part : pkg->parts())
        for (std::size_t i = 0; part && i < part->relationships().count(); ++i)
            if (const pkgzip::Relationship* r = part->relationships().at(i)) {
                if (r->mode() == pkgzip::target_mode::external)
                    outside.push_back(r->target_uri().str());
                else if (r->type().str() == rel + u"slide" && part->name().str().rfind(u"/ppt/slides/", 0) == 0 &&
                         r->target_part())
                    slides.push_back(r->target_part()->name().str());
            }
    std::sort(outside.begin(), outside.end());
    EXPECT_EQ(outside, (std::vector<std::u16string>{u"\\\\host\\share\\deck.pptx", u"http://host/page.html"}));
    ASSERT_EQ(slides.size(), 1u) << "the jump's relationship";
    EXPECT_NE(slides[0], u"") << "the jump leads to a slide part";
}
