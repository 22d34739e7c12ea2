// Save As of the presentation program on a display, as a user does it: F12, the presentation
// types in the dialog's type list, a type chosen there, a name typed without an extension,
// Enter. The file saved is of the chosen type, under that type's extension.
#include "libs/qvcore/tests/ProgramRun.h"
#include "platform/user/tests/XvfbRun.h"

#include <gtest/gtest.h>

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
