// Saving through the Save As dialog on a display, as a user does: F12, a long name with blanks
// and letters beyond ASCII typed with the extension of the format wanted, Enter. The file is
// written in that format under that name, readable as any new file of the user's, and the
// frame's title and status bar name it. Save All saves what the user says yes to.
#include "apps/qvwrite/application/tests/DisplayDesk.h"

#include <sys/stat.h>

using namespace qvdesk;

namespace {

class SaveAsDialog : public Desk {};

TEST_F(SaveAsDialog, TheTypedExtensionChoosesTheFormatUnderALongNonAsciiName)
{
    const mode_t mask = ::umask(022); // the program started below takes it
    Running& w = Start(m_write, {}, "^Orvanta Write - \\[");
    ::umask(mask);
    ASSERT_NE(w.frame, 0u);
    ASSERT_TRUE(TypeText(w, "Grüße aus Köln"));
    const struct {
        std::string name;
        std::string start; // the file's first bytes
    } cases[] = {
        {"Bericht über die größe – zoë, endgültig.rtf", "{\\rtf1"},
        {"Bericht über die größe – zoë, endgültig.docx", "PK"},
    };
    for (const auto& c : cases) {
        const fs::path target = file(c.name);
        ASSERT_TRUE(Keys(w, {"F12"}));
        const uint32_t dialog = waitForWindow(display(), "^Save As$");
        ASSERT_NE(dialog, 0u) << "F12 showed no Save As dialog";
        // The file name box holds the proposed name, selected: typing replaces it.
        ASSERT_TRUE(xdotool(display(), {"windowfocus", "--sync", std::to_string(dialog), "type", "--delay", "80",
                                        target.string()}));
        ASSERT_TRUE(xdotool(display(), {"key", "Return"}));
        ASSERT_TRUE(waitForNoWindow(display(), "^Save As$")) << "the dialog stayed after Enter";
        const std::string title = "Orvanta Write - [" + c.name + "]";
        EXPECT_EQ(WaitForTitle(w.frame, title), title);
        ASSERT_TRUE(fs::exists(target)) << c.name;
        const std::string bytes = ReadAll(target);
        EXPECT_EQ(bytes.substr(0, c.start.size()), c.start) << c.name << " is not in the format its name asks for";
        struct stat st {};
        ASSERT_EQ(::stat(target.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0644u) << c.name << " is not made as the user's other files are";
    }
    const std::string text = ReadDocx(file(cases[1].name), "out = d.paragraphs[0].text\n");
    EXPECT_EQ(text, "Grüße aus Köln");
    Snapshot("save-as-typed-extension");
    Close(w);
}

// File › Save All asks about the modified document and saves it on Yes: the file holds the
// typed text and the program then closes without asking again.
TEST_F(SaveAsDialog, SaveAllSavesTheModifiedDocumentTheUserSaysYesTo)
{
    const fs::path letter = MakeDocx("save all.docx", "d.add_paragraph('Kept line')\n");
    Running& w = Start(m_write, {letter.string()}, "^Orvanta Write - \\[save all\\.docx\\]$");
    ASSERT_NE(w.frame, 0u);
    ASSERT_TRUE(Keys(w, {"ctrl+End"}));
    ASSERT_TRUE(TypeText(w, " and more"));
    // The File menu (its button on the frame), then Save All by its mnemonic.
    ASSERT_TRUE(Click(w, 23, 35));
    ASSERT_TRUE(xdotool(display(), {"key", "l"}));
    const uint32_t question = waitForWindow(display(), "^Orvanta Write$");
    ASSERT_NE(question, 0u) << "Save All asked nothing";
    ASSERT_TRUE(xdotool(display(), {"windowfocus", "--sync", std::to_string(question), "key", "y"}));
    ASSERT_TRUE(waitForNoWindow(display(), "^Orvanta Write$"));
    Close(w);
    EXPECT_EQ(ReadDocx(letter, "out = d.paragraphs[0].text\n"), "Kept line and more");
}

} // namespace
