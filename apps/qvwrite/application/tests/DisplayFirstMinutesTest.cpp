// A user's first ten minutes with the word processor, scripted on a display: a real-looking
// document (made here; one of the corpus when it is there), scrolled to its end, a sentence with
// accents typed there, made bold with the ribbon and a bulleted paragraph with the Bullets and
// Numbering dialog, saved under a new name, closed, opened again, and read by python-docx.
#include "apps/qvwrite/application/tests/DisplayDesk.h"

#include <regex>

using namespace qvdesk;

namespace {

// SAVE AS: F12, the new name typed into the dialog, Enter. Switched off, the test saves a copy
// made under the new name instead (the program opens it and saves it with Ctrl+S).
constexpr bool kSaveAsThroughTheDialog = true;

constexpr int BoldButton[] = {179, 98};
// The Bullets and Numbering dialog (Alt+Shift+B): its first bullet and OK, in its own window.
constexpr int FirstBullet[] = {40, 64}, DialogOk[] = {307, 345};

// Accented letters of the keyboard's own keys: the display gets a French layout for the test
// (letters that xdotool maps onto a spare key on the fly do not reach the program yet).
const char* const kSentence = "Café crème: déjà là, où ça?";

std::string Escaped(const std::string& name) { return std::regex_replace(name, std::regex(R"([.\[\]()])"), R"(\$&)"); }

class FirstMinutes : public Desk {
protected:
    // The ten minutes on `original`; the document saved under `saved`'s name.
    void Spend(const fs::path& original, const fs::path& saved)
    {
        if (!HaveProgram("/usr/bin/setxkbmap"))
            GTEST_SKIP() << "/usr/bin/setxkbmap is not installed (Debian's x11-xkb-utils)";

        const std::string paragraphs = ReadDocx(original, "out = str(len(d.paragraphs))\n");
        fs::path opened = original;
        if (!kSaveAsThroughTheDialog) {
            fs::copy_file(original, saved, fs::copy_options::overwrite_existing);
            opened = saved;
        }
        {
            Running& w = Start(m_write, {opened.string()},
                               "^Orvanta Write - \\[" + Escaped(opened.filename().string()) + "\\]$");
            ASSERT_NE(w.frame, 0u);
            // The user's keyboard is French, chosen while the program runs (its change reaches
            // the program before the keys typed after it; a layout set before the program
            // starts is not read yet).
            bool layout = false;
            run({"/usr/bin/setxkbmap", "-display", display(), "-layout", "fr"}, display(), layout);
            ASSERT_TRUE(layout) << "the display took no French keyboard";
            // Down the document a screen at a time, then to its end.
            Settled(w, PageX, PageY, PageWidth, PageHeight);
            for (int press = 0; press < 3; ++press) {
                ASSERT_TRUE(Keys(w, {"Next"}));
                Settled(w, PageX, PageY, PageWidth, PageHeight);
            }
            ASSERT_TRUE(Keys(w, {"ctrl+End", "Return"}));
            const Shot before = Settled(w, PageX, PageY, PageWidth, PageHeight);
            ASSERT_TRUE(TypeText(w, kSentence));
            const Shot typed = Settled(w, PageX, PageY, PageWidth, PageHeight);
            EXPECT_NE(typed.rgb, before.rgb) << "the sentence does not show";
            // The ribbon: the sentence made bold.
            ASSERT_TRUE(Keys(w, {"shift+Home"}));
            ASSERT_TRUE(Click(w, BoldButton[0], BoldButton[1]));
            const Shot bold = Settled(w, PageX, PageY, PageWidth, PageHeight);
            EXPECT_NE(bold.rgb, typed.rgb) << "bold changed nothing on the screen";
            // A dialog: its paragraph gets the first bullet.
            ASSERT_TRUE(Keys(w, {"End", "alt+shift+b"}));
            const uint32_t dialog = waitForWindow(display(), "^Text Properties$");
            ASSERT_NE(dialog, 0u) << "the Bullets and Numbering dialog did not show";
            const std::string id = std::to_string(dialog);
            ASSERT_TRUE(xdotool(display(), {"mousemove", "--window", id, std::to_string(FirstBullet[0]),
                                            std::to_string(FirstBullet[1]), "click", "1"}));
            ASSERT_TRUE(xdotool(display(), {"mousemove", "--window", id, std::to_string(DialogOk[0]),
                                            std::to_string(DialogOk[1]), "click", "1"}));
            ASSERT_TRUE(waitForNoWindow(display(), "^Text Properties$"));
            Settled(w, PageX, PageY, PageWidth, PageHeight);
            Snapshot("first-minutes-" + opened.stem().string());
            if (kSaveAsThroughTheDialog) {
                ASSERT_TRUE(Keys(w, {"F12"}));
                const uint32_t saveAs = waitForWindow(display(), "^Save As$");
                ASSERT_NE(saveAs, 0u) << "the Save As dialog did not show";
                ASSERT_TRUE(xdotool(display(), {"windowfocus", "--sync", std::to_string(saveAs), "type", "--delay", "40",
                                                saved.string()}));
                ASSERT_TRUE(xdotool(display(), {"key", "Return"}));
                EXPECT_EQ(WaitForTitle(w.frame, "Orvanta Write - [" + saved.filename().string() + "]"),
                          "Orvanta Write - [" + saved.filename().string() + "]");
            } else {
                ASSERT_TRUE(Keys(w, {"ctrl+s"}));
            }
            Close(w);
        }
        // Opened again: the sentence is on the screen at the end.
        {
            Running& w = Start(m_write, {saved.string()}, "^Orvanta Write - \\[" + Escaped(saved.filename().string()) + "\\]$");
            ASSERT_NE(w.frame, 0u);
            ASSERT_TRUE(Keys(w, {"ctrl+End"}));
            const Shot end = Settled(w, PageX, PageY, PageWidth, PageHeight);
            EXPECT_GT(end.DarkPixels(), 100) << "the end of the document shows nothing";
            Close(w);
        }
        // The peer reads the edits: the sentence in bold in a bulleted paragraph at the end, and
        // every paragraph the document had before it.
        EXPECT_EQ(ReadDocx(saved, "p = d.paragraphs[-1]\n"
                                  "out = '%s|%s|%s' % (p.text, all(r.bold for r in p.runs if r.text.strip()), "
                                  "p._p.pPr is not None and p._p.pPr.numPr is not None)\n"),
                  std::string(kSentence) + "|True|True");
        EXPECT_EQ(ReadDocx(saved, "out = str(len(d.paragraphs) - 1)\n"), paragraphs);
    }
};

} // namespace

TEST_F(FirstMinutes, OnAReportMadeForTheTest)
{
    const fs::path report = MakeDocx("report.docx", "d.add_heading('Quarterly report', 0)\n"
                                                    "for s in range(6):\n"
                                                    "    d.add_heading('Section %d' % (s + 1), 1)\n"
                                                    "    for n in range(5):\n"
                                                    "        d.add_paragraph('Paragraph %d of section %d: ' % (n + 1, s + 1) + "
                                                    "'the figures of the quarter and what they mean. ' * 4)\n"
                                                    "    d.add_paragraph('A point to note', style='List Bullet')\n"
                                                    "t = d.add_table(rows=3, cols=3)\n"
                                                    "for r in range(3):\n"
                                                    "    for c in range(3):\n"
                                                    "        t.cell(r, c).text = '%d' % (r * 3 + c)\n"
                                                    "d.add_paragraph('The last paragraph before the edits.')\n");
    Spend(report, file("report edited.docx"));
}

TEST_F(FirstMinutes, OnADocumentOfTheCorpus)
{
    const fs::path corpus = fs::path(QV_CORPUS_DIR) / "docx" / "poi-document_SampleDoc.docx";
    if (!fs::exists(corpus))
        GTEST_SKIP() << corpus << " is absent: the corpus is not beside the checkout";
    const fs::path original = file("sample.docx");
    fs::copy_file(corpus, original);
    fs::permissions(original, fs::perms::owner_read | fs::perms::owner_write);
    Spend(original, file("sample edited.docx"));
}
