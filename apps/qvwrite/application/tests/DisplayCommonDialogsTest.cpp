// The platform's common dialogs as the word processor's user meets them on a display: Font
// Color's More Colors..., Paste Special from the Paste arrow and File › Print with "Print to
// file" ticked, each chosen in by keys after a click opened it; the saved document read by
// python-docx, the printed file by pdftotext.
#include "apps/qvwrite/application/tests/DisplayDesk.h"

#include <regex>

using namespace qvdesk;

namespace {

// Places on the frame (window coordinates) of the 1280 x 1024 screen the desk gives it.
constexpr int FontColorArrow[] = {383, 98}, PasteArrow[] = {24, 108}; // Paste: its arrow under its caption

std::string Escaped(const std::string& name) { return std::regex_replace(name, std::regex(R"([.\[\]()])"), R"(\$&)"); }

class WriteCommonDialogs : public Desk {
protected:
    Running& Write(const fs::path& path)
    {
        return Start(m_write, {path.string()}, "^Orvanta Write - \\[" + Escaped(path.filename().string()) + "\\]$");
    }
    Shown PopUp()
    {
        Shown popup;
        for (const auto until = Clock::now() + kPatience; Clock::now() < until;)
            if (topmostPopup(display(), popup))
                break;
        return popup;
    }
    // Keys to a dialog once it has the keyboard.
    bool KeysTo(uint32_t window, std::vector<std::string> keys)
    {
        keys.insert(keys.begin(), {"windowfocus", "--sync", std::to_string(window), "key", "--delay", "40"});
        return xdotool(display(), keys);
    }
    // The runs of a paragraph as text:bold pairs.
    std::string Runs(const fs::path& path, int paragraph)
    {
        return ReadDocx(path, "out = ';'.join(r.text + ':' + str(int(bool(r.bold))) for r in d.paragraphs[" +
                                  std::to_string(paragraph) + "].runs)\n");
    }
};

} // namespace

// More Colors... under Font Color opens the colour dialog on the text's colour; four times Up
// from black is red, Enter applies it to the selected words.
TEST_F(WriteCommonDialogs, MoreColorsChoosesTheSelectedTextsColour)
{
    const fs::path doc = MakeDocx("colour.docx", "d.add_paragraph('Coloured words')\n");
    Running& w = Write(doc);
    ASSERT_NE(w.frame, 0u);
    ASSERT_TRUE(Keys(w, {"ctrl+a"}));
    ASSERT_TRUE(Click(w, FontColorArrow[0], FontColorArrow[1]));
    const Shown colours = PopUp();
    ASSERT_GT(colours.width, 0) << "Font Color's arrow opened nothing";
    ASSERT_TRUE(xdotool(display(), {"mousemove", std::to_string(colours.x + 40),
                                    std::to_string(colours.y + colours.height - 12), "click", "1"}));
    const uint32_t dialog = waitForWindow(display(), "^Color$");
    ASSERT_NE(dialog, 0u) << "More Colors... opened no colour dialog";
    Snapshot("more-colors");
    ASSERT_TRUE(KeysTo(dialog, {"Up", "Up", "Up", "Up", "Return"}));
    ASSERT_TRUE(waitForNoWindow(display(), "^Color$"));
    ASSERT_TRUE(Keys(w, {"ctrl+s"}));
    Close(w);
    EXPECT_EQ(ReadDocx(doc, "out = ';'.join(str(r.font.color.rgb) for r in d.paragraphs[0].runs)\n"), "FF0000");
}

// Paste Special lists the clipboard's formats: "Unformatted Text" chosen by keys pastes the bold
// word plain where the caret is; the first format (formatted text) keeps it bold.
TEST_F(WriteCommonDialogs, PasteSpecialPastesInTheFormatChosen)
{
    const fs::path doc = MakeDocx("paste.docx", "d.add_paragraph().add_run('Bold').bold = True\n"
                                                "d.add_paragraph('Plain')\n");
    Running& w = Write(doc);
    ASSERT_NE(w.frame, 0u);
    ASSERT_TRUE(Keys(w, {"ctrl+Home", "shift+End", "ctrl+c", "ctrl+End"}));
    for (const bool plain : {true, false}) {
        ASSERT_TRUE(Click(w, PasteArrow[0], PasteArrow[1]));
        const Shown menu = PopUp();
        ASSERT_GT(menu.width, 0) << "the Paste arrow opened nothing";
        ASSERT_TRUE(xdotool(display(), {"mousemove", std::to_string(menu.x + 40), std::to_string(menu.y + 12 + 19),
                                        "click", "1"})); // Paste, Paste Special..., Paste Link
        const uint32_t dialog = waitForWindow(display(), "^Paste Special$");
        ASSERT_NE(dialog, 0u) << "Paste Special did not show";
        Snapshot(plain ? "paste-special-plain" : "paste-special-formatted");
        if (plain)
            ASSERT_TRUE(KeysTo(dialog, {"alt+a", "Home", "Down", "Down", "Return"})); // Unformatted Text
        else
            ASSERT_TRUE(KeysTo(dialog, {"Return"}));
        ASSERT_TRUE(waitForNoWindow(display(), "^Paste Special$"));
    }
    ASSERT_TRUE(Keys(w, {"ctrl+s"}));
    Close(w);
    EXPECT_EQ(Runs(doc, 1), "PlainBold:0;Bold:1");
}

// Print with "Print to file" ticked asks for the file in the Save As dialog titled "Print to
// File"; the typed path gets the printed document.
TEST_F(WriteCommonDialogs, PrintToFileWritesTheTypedPath)
{
    if (!HaveProgram("/usr/bin/pdftotext"))
        GTEST_SKIP() << "/usr/bin/pdftotext is not installed (Debian's poppler-utils)";
    const fs::path doc = MakeDocx("printed.docx", "d.add_paragraph('Printed to a file')\n");
    const fs::path out = file("typed name.pdf");
    Running& w = Write(doc);
    ASSERT_NE(w.frame, 0u);
    ASSERT_TRUE(Keys(w, {"ctrl+p"}));
    const uint32_t print = waitForWindow(display(), "^Print$");
    ASSERT_NE(print, 0u) << "ctrl+p showed no Print dialog";
    ASSERT_TRUE(KeysTo(print, {"alt+f", "Return"}));
    const uint32_t prompt = waitForWindow(display(), "^Print to File$");
    ASSERT_NE(prompt, 0u) << "Print to file asked for no file";
    Snapshot("print-to-file");
    std::vector<std::string> clear{"alt+n", "End"};
    clear.insert(clear.end(), 12, "BackSpace"); // "Output.prn"
    ASSERT_TRUE(KeysTo(prompt, clear));
    ASSERT_TRUE(xdotool(display(), {"windowfocus", "--sync", std::to_string(prompt), "type", "--delay", "20",
                                    out.string()}));
    ASSERT_TRUE(KeysTo(prompt, {"Return"}));
    ASSERT_TRUE(waitForNoWindow(display(), "^Print to File$"));
    // The print ends before the program takes the close request.
    Close(w);
    bool ok = false;
    const std::string text = run({"/usr/bin/pdftotext", out.string(), "-"}, "", ok);
    EXPECT_TRUE(ok) << out << " is no PDF";
    EXPECT_NE(text.find("Printed to a file"), std::string::npos) << text;
}
