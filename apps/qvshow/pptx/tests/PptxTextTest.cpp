// Text in packages: paragraph properties, right-to-left paragraphs, master text styles, anchors,
// insets and the text of turned shapes, read and written back.
#include "apps/qvshow/doc/SaveToImage.h"
#include "apps/qvshow/doc/Slide.h"
#include "apps/qvshow/doc/SlideKinds.h"
#include "apps/qvshow/doc/SlideObject.h"
#include "apps/qvshow/doc/tests/ShowTestEnv.h"
#include "apps/qvshow/pptx/PptxPackage.h"
#include "apps/qvshow/pptx/tests/PptxTestSupport.h"
#include "apps/qvshow/text/FormatAlgebra.h"
#include "apps/qvshow/text/Text.h"
#include "apps/qvshow/text/TextDraw.h"
#include "apps/qvshow/text/TextEdit.h"
#include "platform/mfc/Exceptions.h"
#include "platform/win/Utf.h"
#include "platform/gdi/Gdi.h"
#include "apps/qvshow/text/TextStyle.h"
#include "platform/richedit/public/RichEdit.h"
#include "support/graphics/public/GraphicsInterfaces.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

using pptxtest::GraphicsClasses;
using pptxtest::Pptx;

TEST_F(Pptx, ParagraphPropertiesBothWays)
{
    pptxtest::DeckSpec deck;
    deck.slides.push_back({pptxtest::Shape(
        2, "", 0, 0, 127000, 127000,
        "<a:p><a:pPr marL=\"342900\" indent=\"-342900\" algn=\"ctr\"><a:lnSpc><a:spcPct val=\"90000\"/></a:lnSpc>"
        "<a:spcBef><a:spcPts val=\"1200\"/></a:spcBef><a:buClr><a:srgbClr val=\"FF0000\"/></a:buClr>"
        "<a:buSzPct val=\"20000\"/><a:buFont typeface=\"Symbol\"/><a:buChar char=\"*\"/>"
        "<a:tabLst><a:tab pos=\"914400\" algn=\"ctr\"/></a:tabLst>"
        "</a:pPr><a:r><a:t>bullet</a:t></a:r></a:p><a:p><a:pPr algn=\"dist\"><a:buNone/></a:pPr><a:r><a:t>plain</a:t></a:r></a:p>"
        "<a:p><a:pPr><a:buAutoNum type=\"alphaUcParenR\" startAt=\"3\"/></a:pPr><a:r><a:t>numbered</a:t></a:r></a:p>")});
    // Shrunk to fit at 62.5 %.
    std::string& tree = deck.slides[0].tree;
    tree.replace(tree.find("<a:bodyPr/>"), 11, "<a:bodyPr><a:normAutofit fontScale=\"62500\"/></a:bodyPr>");
    Doc doc = Load(deck);
    const CPText* t = doc->Slides()->GetFirst()->ObjectsInZOrder()[0]->GetText();
    ASSERT_EQ(t->ParaRuns().size(), 3u);
    EXPECT_TRUE(t->GetAutofit());
    EXPECT_FLOAT_EQ(t->GetFontScale(), 0.625f);
    const CPParaFormat& a = t->ParaRuns()[0].format;
    EXPECT_EQ(a.leftMargin, 216);
    EXPECT_EQ(a.indent, 0); // the first line's own position
    EXPECT_EQ(a.alignment, 1);
    EXPECT_EQ(a.bulletSize, 20);
    EXPECT_EQ(a.bulletFlags, 1);
    EXPECT_EQ(a.bulletChar, u'*');
    EXPECT_EQ(a.lineSpacing, 90);
    EXPECT_EQ(a.spaceBefore, -96); // 12 pt in 1/576 inch
    EXPECT_EQ(a.bulletColor, 0xFE0000FFu);
    CHARFORMAT2W face{};
    ASSERT_TRUE(doc->FontTable()->GetFontFace(a.bulletFont, face));
    EXPECT_EQ(std::u16string(face.szFaceName), u"Symbol");
    ASSERT_EQ(a.tabCount, 1);
    EXPECT_EQ(a.tabs[0], (1 << 16) | 576); // centred at one inch
    const CPParaFormat& b = t->ParaRuns()[1].format;
    EXPECT_EQ(b.alignment, 3);
    EXPECT_EQ(b.bulletFlags, 0);
    EXPECT_TRUE(b.mask & kParaBullet);
    // A number: its scheme (alphaUcParenR, the fourth) and first number, kept when saved.
    const CPParaFormat& c = t->ParaRuns()[2].format;
    EXPECT_EQ(c.bulletFlags, 1);
    EXPECT_EQ(c.autoNumber, 4);
    EXPECT_EQ(c.autoNumberStart, 3);
    const std::u16string out = Path("out.pptx");
    ASSERT_TRUE(msoxie::save_presentation(doc.get(), out).ok);
    const std::string xml = SlideXml(out);
    ASSERT_FALSE(xml.empty());
    // A bullet smaller than a quarter of the text is written as a quarter.
    for (const char* want : {"marL=\"342900\"", "indent=\"-342900\"", "algn=\"ctr\"", "<a:buSzPct val=\"25000\"/>",
                             "<a:buChar char=\"*\"/>", "algn=\"just\"", "<a:buNone/>",
                             "<a:lnSpc><a:spcPct val=\"90000\"/></a:lnSpc>", "<a:spcBef><a:spcPts val=\"1200\"/></a:spcBef>",
                             "<a:tab pos=\"914400\" algn=\"ctr\"/>", "<a:buClr><a:srgbClr val=\"ff0000\"/></a:buClr>",
                             "<a:buFont typeface=\"Symbol\"/>", "<a:normAutofit fontScale=\"62500\"/>",
                             "<a:buAutoNum type=\"alphaUcParenR\" startAt=\"3\"/>"})
        EXPECT_NE(xml.find(want), std::string::npos) << want << " in " << xml;
}

// A paragraph's alignment set while editing (the ribbon's Center) stays once the edit ends, in
// the text and in a save; the other paragraph keeps the alignment it showed.
TEST_F(Pptx, AlignmentSetWhileEditingIsKeptAndSaved)
{
    Doc doc = NewDoc();
    CPSlide* slide = doc->Slides()->GetFirst().get();
    const CPRectF box{100, 100, 400, 200};
    CPSlideObject* object = slide->NewObject(202, &box);
    ASSERT_TRUE(object && object->GetText());
    for (const bool runs : {false, true}) {
        SCOPED_TRACE(runs ? "with paragraph runs" : "the style alone");
        CPText* text = object->GetText();
        text->StoreText(u"One\rTwo");
        if (runs) {
            ParaRun one{0, 4, {}}, two{4, 8, {}};
            one.format.mask = two.format.mask = kParaDepth;
            text->ReplaceRunsForImport({}, {one, two});
        }
        CWnd parent;
        ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), u"slide", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800,
                                    600, nullptr, nullptr));
        auto edit = CPTextEdit::MakeTextEdit(1.0f, &parent);
        ASSERT_TRUE(edit && edit->BeginEdit(object));
        CHARRANGE caret{5, 5}; // inside "Two"
        LRESULT r = 0;
        edit->Services()->TxSendMessage(EM_EXSETSEL, 0, LPARAM(&caret), &r);
        CPTextEditParaFormatInfo info{};
        info.hdr = NMHDR{edit->GetSafeHwnd(), kTextEditNotifyFrom, kTextEditSetParaFormat};
        info.format.cbSize = sizeof info.format;
        info.format.dwMask = PFM_ALIGNMENT;
        info.format.wAlignment = PFA_CENTER;
        EXPECT_EQ(SendMessageW(edit->GetSafeHwnd(), WM_NOTIFY, kTextEditNotifyFrom, LPARAM(&info)), 1);
        edit->DestroyWindow();
        parent.DestroyWindow();
        const auto styles = qvshow::formats::SelectTextStyles(slide, doc.get(), text->GetTextType());
        const qvshow::formats::ShownText shown = qvshow::formats::ShowFormats(*text, styles);
        auto alignmentAt = [&](LONG at) {
            for (const auto& p : shown.paragraphs)
                if (p.start <= at && at < p.end)
                    return (p.pf.mask & kParaAlignment) ? int(p.pf.alignment) : 0;
            return -1;
        };
        EXPECT_EQ(alignmentAt(5), 1);
        EXPECT_EQ(alignmentAt(1), 0);
        const std::u16string out = Path(runs ? "Centred while editing, runs.pptx" : "Centred while editing.pptx");
        ASSERT_TRUE(msoxie::save_presentation(doc.get(), out).ok);
        const std::string xml = SlideXml(out);
        const size_t two = xml.find(">Two<");
        ASSERT_NE(two, std::string::npos) << xml;
        const size_t para = xml.rfind("<a:p>", two);
        ASSERT_NE(para, std::string::npos) << xml;
        EXPECT_NE(xml.substr(para, two - para).find("algn=\"ctr\""), std::string::npos) << xml;
        const size_t one = xml.find(">One<");
        ASSERT_NE(one, std::string::npos) << xml;
        EXPECT_EQ(xml.substr(0, one).find("algn=\"ctr\""), std::string::npos) << xml;
    }
}
// Bullets turned on or off while editing stay when the edit ends and are saved: a paragraph
// given a bullet from the ribbon keeps one (its text's character, a dot where none is given), a
// bulleted paragraph whose bullet was turned off keeps none, and the other paragraph is left alone.
TEST_F(Pptx, BulletsTurnedOnOrOffWhileEditingAreKeptAndSaved)
{
    Doc doc = NewDoc();
    CPSlide* slide = doc->Slides()->GetFirst().get();
    const CPRectF box{100, 100, 400, 200};
    CPSlideObject* object = slide->NewObject(202, &box);
    ASSERT_TRUE(object && object->GetText());
    struct Case {
        const char* name;
        WORD given;    // the bullet character of "Two" before the edit, 0 for none
        bool turnOn;   // the ribbon's Bullets at "Two"
        const char* saved;
    };
    const Case cases[] = {
        {"on, the style gives none", 0, true, "<a:buChar char=\"\u2022\"/>"},
        {"off, a bullet of its own", 0x2013, false, "<a:buNone/>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPText* text = object->GetText();
        text->StoreText(u"One\rTwo");
        ParaRun one{0, 4, {}}, two{4, 8, {}};
        one.format.mask = two.format.mask = kParaDepth;
        if (c.given) {
            two.format.mask |= kParaBullet | kParaBulletChar;
            two.format.bulletFlags = 1;
            two.format.bulletChar = c.given;
        }
        text->ReplaceRunsForImport({}, {one, two});
        CWnd parent;
        ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), u"slide", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800,
                                    600, nullptr, nullptr));
        auto edit = CPTextEdit::MakeTextEdit(1.0f, &parent);
        ASSERT_TRUE(edit && edit->BeginEdit(object));
        CHARRANGE caret{5, 5}; // inside "Two"
        LRESULT r = 0;
        edit->Services()->TxSendMessage(EM_EXSETSEL, 0, LPARAM(&caret), &r);
        CPTextEditParaFormatInfo info{};
        info.hdr = NMHDR{edit->GetSafeHwnd(), kTextEditNotifyFrom, kTextEditSetParaFormat};
        info.format.cbSize = sizeof info.format;
        info.format.dwMask = PFM_NUMBERING;
        info.format.wNumbering = c.turnOn ? PFN_BULLET : 0;
        EXPECT_EQ(SendMessageW(edit->GetSafeHwnd(), WM_NOTIFY, kTextEditNotifyFrom, LPARAM(&info)), 1);
        edit->DestroyWindow();
        parent.DestroyWindow();
        const auto styles = qvshow::formats::SelectTextStyles(slide, doc.get(), text->GetTextType());
        const qvshow::formats::ShownText shown = qvshow::formats::ShowFormats(*text, styles);
        auto bulletAt = [&](LONG at) {
            for (const auto& p : shown.paragraphs)
                if (p.start <= at && at < p.end)
                    return (p.pf.mask & kParaBullet) && (p.pf.bulletFlags & 1);
            return false;
        };
        EXPECT_EQ(bulletAt(5), c.turnOn);
        EXPECT_FALSE(bulletAt(1));
        EXPECT_EQ(text->GetString(), u"One\rTwo");
        const std::u16string out = Path(std::string("Bullets ") + (c.turnOn ? "on" : "off") + " while editing.pptx");
        ASSERT_TRUE(msoxie::save_presentation(doc.get(), out).ok);
        const std::string xml = SlideXml(out);
        const size_t twoAt = xml.find(">Two<");
        ASSERT_NE(twoAt, std::string::npos) << xml;
        const size_t para = xml.rfind("<a:p>", twoAt);
        ASSERT_NE(para, std::string::npos) << xml;
        EXPECT_NE(xml.substr(para, twoAt - para).find(c.saved), std::string::npos) << xml;
        const size_t oneAt = xml.find(">One<");
        ASSERT_NE(oneAt, std::string::npos) << xml;
        EXPECT_EQ(xml.substr(0, oneAt).find("<a:buChar"), std::string::npos) << xml;
    }
}
// An empty paragraph takes the size of its end mark's properties (its line is drawn in them, a
// table cell's empty last paragraph of 8 points made its row as tall as a 24-point line); a
// paragraph with characters keeps its mark with them.
TEST_F(Pptx, AnEmptyParagraphIsSizedByItsEndMark)
{
    pptxtest::DeckSpec deck;
    deck.slides.push_back({pptxtest::Shape(
        2, "", 0, 0, 127000, 127000,
        "<a:p><a:r><a:rPr sz=\"2400\"/><a:t>one</a:t></a:r><a:endParaRPr sz=\"1000\"/></a:p>"
        "<a:p><a:endParaRPr sz=\"1200\"/></a:p>"
        "<a:p><a:r><a:rPr sz=\"2400\"/><a:t>two</a:t></a:r></a:p><a:p><a:endParaRPr sz=\"800\"/></a:p>")});
    Doc doc = Load(deck);
    const CPText* t = doc->Slides()->GetFirst()->ObjectsInZOrder()[0]->GetText();
    ASSERT_EQ(t->GetString(), u"one\r\rtwo\r");
    auto sizeAt = [&](LONG at) {
        for (const CharRun& r : t->CharRuns())
            if (r.start <= at && at < r.end)
                return (r.format.mask & kCharSize) ? int(r.format.size) : 0;
        return -1;
    };
    EXPECT_EQ(sizeAt(3), 24); // "one"'s mark
    EXPECT_EQ(sizeAt(4), 12); // the empty paragraph
    EXPECT_EQ(sizeAt(8), 24); // "two"'s mark
    EXPECT_EQ(sizeAt(9), 8);  // the empty last paragraph, one past the text
}
// The text records a drawing made: x, text (non-ASCII as <code>) and "rtl" where it reads right
// to left, one line each.
std::string TextRecords(HENHMETAFILE emf)
{
    const UINT n = GetEnhMetaFileBits(emf, 0, nullptr);
    std::vector<BYTE> b(n);
    GetEnhMetaFileBits(emf, n, b.data());
    auto le32 = [&](size_t at) {
        return LONG(DWORD(b[at]) | DWORD(b[at + 1]) << 8 | DWORD(b[at + 2]) << 16 | DWORD(b[at + 3]) << 24);
    };
    std::string out;
    for (size_t at = 0; at + 8 <= b.size();) {
        const DWORD type = DWORD(le32(at)), size = DWORD(le32(at + 4));
        if (size < 8 || at + size > b.size())
            break;
        if (type == 84) { // EMR_EXTTEXTOUTW
            const LONG chars = le32(at + 44), off = le32(at + 48);
            std::string text;
            for (LONG i = 0; i < chars; ++i) {
                const unsigned c = b[at + size_t(off) + 2 * size_t(i)] | b[at + size_t(off) + 2 * size_t(i) + 1] << 8;
                text += c < 0x80 ? std::string(1, char(c)) : "<" + std::to_string(c) + ">";
            }
            out += std::to_string(le32(at + 36)) + " " + text + ((le32(at + 52) & ETO_RTLREADING) ? " rtl" : "") + "\n";
        }
        at += size;
    }
    return out;
}
// rtl="1" makes a right-to-left paragraph: laid out from the right, its bullet at the right,
// its words in reading order; it is written back. A paragraph without it keeps its order.
TEST_F(Pptx, RightToLeftParagraphsBothWays)
{
    pptxtest::DeckSpec deck;
    deck.slides.push_back({pptxtest::Shape(
        2, "", 0, 0, 3048000, 762000,
        "<a:p><a:pPr marL=\"228600\" indent=\"-228600\" algn=\"r\" rtl=\"1\"><a:buChar char=\"*\"/></a:pPr>"
        "<a:r><a:t>\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D abc</a:t></a:r></a:p>"
        "<a:p><a:pPr><a:buNone/></a:pPr><a:r><a:t>left</a:t></a:r></a:p>")});
    Doc doc = Load(deck);
    CPSlideObject* object = doc->Slides()->GetFirst()->ObjectsInZOrder()[0];
    const CPText* t = object->GetText();
    ASSERT_EQ(t->ParaRuns().size(), 2u);
    EXPECT_EQ(t->ParaRuns()[0].format.mask & (kParaReadingOrder | kParaRightToLeft), DWORD(kParaReadingOrder | kParaRightToLeft));
    EXPECT_EQ(t->ParaRuns()[1].format.mask & kParaRightToLeft, 0u);
    PARAFORMAT2 pf{};
    t->ParaRuns()[0].format.ToParaFormat2(pf);
    EXPECT_TRUE(pf.dwMask & PFM_RTLPARA);
    EXPECT_EQ(pf.wEffects & PFE_RTLPARA, PFE_RTLPARA);

    // Drawn into a 240-point box at a pixel a point: the bullet at the box's right edge, the
    // text its 18-point indent left of it, the Hebrew word first from the right, then "abc";
    // "left" at the left.
    CPTextDraw draw;
    ASSERT_TRUE(draw.IsReady());
    HDC dc = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(dc);
    ASSERT_GT(draw.DrawObjectText(object, dc, RECT{0, 0, 240, 60}, 1.0f), 0);
    HENHMETAFILE emf = CloseEnhMetaFile(dc);
    const std::string records = TextRecords(emf);
    DeleteEnhMetaFile(emf);
    std::istringstream lines(records);
    std::map<std::string, std::pair<int, bool>> at; // text -> x, reads right to left
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        int x = 0;
        std::string text, flag;
        fields >> x >> text >> flag;
        at[text] = {x, flag == "rtl"};
    }
    const std::string hebrew = "<1513><1500><1493><1501>";
    const std::string bullet = "*"; // the character the paragraph asks for
    ASSERT_TRUE(at.count(bullet) && at.count(hebrew) && at.count("abc") && at.count("left")) << records;
    EXPECT_GT(at[bullet].first, 225) << records;
    EXPECT_GT(at[bullet].first, at[hebrew].first) << records;
    EXPECT_GT(at[hebrew].first, at["abc"].first) << records;
    EXPECT_GT(at["abc"].first, 100) << records;
    EXPECT_TRUE(at[hebrew].second) << records;
    EXPECT_LT(at["left"].first, 20) << records;
    EXPECT_FALSE(at["left"].second) << records;

    const std::u16string out = Path("rtl.pptx");
    ASSERT_TRUE(msoxie::save_presentation(doc.get(), out).ok);
    const std::string xml = SlideXml(out);
    EXPECT_NE(xml.find("rtl=\"1\""), std::string::npos) << xml;
}
// The master's title, body and other styles become its text styles (the other style also the
// document's default), and are written back.
TEST_F(Pptx, MasterTextStylesBothWays)
{
    pptxtest::DeckSpec deck;
    deck.slides.push_back({});
    deck.masterAfter = "<p:txStyles><p:titleStyle><a:lvl1pPr algn=\"ctr\"><a:defRPr sz=\"4400\" b=\"1\"/></a:lvl1pPr>"
                       "</p:titleStyle><p:bodyStyle><a:lvl1pPr marL=\"342900\" indent=\"-342900\"><a:defRPr sz=\"3200\"/>"
                       "</a:lvl1pPr><a:lvl2pPr marL=\"742950\"><a:defRPr sz=\"2800\" i=\"1\"/></a:lvl2pPr></p:bodyStyle>"
                       "<p:otherStyle><a:lvl1pPr><a:defRPr sz=\"1000\"/></a:lvl1pPr></p:otherStyle></p:txStyles>";
    Doc doc = Load(deck);
    auto check = [](CPDoc* d, const char* when) {
        CPSlide* master = d->Masters()->GetFirst().get();
        CPCharFormat c;
        CPParaFormat p;
        ASSERT_TRUE(master->GetTextStyle(0)->GetLevelCharFormat(0, c)) << when;
        EXPECT_EQ(c.size, 44) << when;
        EXPECT_TRUE(c.style & kStyleBold) << when;
        ASSERT_TRUE(master->GetTextStyle(0)->GetLevelParaFormat(0, p)) << when;
        EXPECT_EQ(p.alignment, 1) << when;
        ASSERT_TRUE(master->GetTextStyle(1)->GetLevelCharFormat(0, c)) << when;
        EXPECT_EQ(c.size, 32) << when;
        ASSERT_TRUE(master->GetTextStyle(1)->GetLevelParaFormat(0, p)) << when;
        EXPECT_EQ(p.leftMargin, 216) << when;
        ASSERT_TRUE(master->GetTextStyle(1)->GetLevelCharFormat(1, c)) << when;
        EXPECT_EQ(c.size, 28) << when;
        EXPECT_TRUE(c.style & kStyleItalic) << when;
        ASSERT_TRUE(master->GetTextStyle(4)->GetLevelCharFormat(0, c)) << when;
        EXPECT_EQ(c.size, 10) << when;
        ASSERT_TRUE(d->DefaultTextStyle()->GetLevelCharFormat(0, c)) << when;
        EXPECT_EQ(c.size, 10) << when;
        // The centred kinds keep no alignment and no bullet.
        for (int type : {5, 6})
            if (CPTextStyle* centred = master->GetTextStyle(type); centred && centred->GetLevelParaFormat(0, p)) {
                EXPECT_FALSE(p.mask & kParaAlignment) << when << " " << type;
                EXPECT_EQ(p.bulletFlags, 0) << when << " " << type;
            }
    };
    check(doc.get(), "imported");
    const std::u16string out = Path("out.pptx");
    ASSERT_TRUE(msoxie::save_presentation(doc.get(), out).ok);
    Doc back(new CPDoc);
    ASSERT_TRUE(msoxie::load_presentation(back.get(), out).ok);
    check(back.get(), "read back");
}
// Text anchors: anchor t/ctr/b (just and dist as t), three more when centred across; written
// back as anchor and anchorCtr.
TEST_F(Pptx, TextAnchorsBothWays)
{
    const struct {
        const char* bodyPr;
        LONG anchorText;
        int vertical;
        const char* written;
    } cases[] = {
        {"anchor=\"t\"", 0, 0, "anchor=\"t\" anchorCtr=\"0\""},
        {"anchor=\"ctr\"", 1, 1, "anchor=\"ctr\" anchorCtr=\"0\""},
        {"anchor=\"b\"", 2, 2, "anchor=\"b\" anchorCtr=\"0\""},
        {"anchor=\"b\" anchorCtr=\"1\"", 5, 2, "anchor=\"b\" anchorCtr=\"1\""},
        {"anchor=\"ctr\" anchorCtr=\"1\"", 4, 1, "anchor=\"ctr\" anchorCtr=\"1\""},
        {"anchor=\"dist\"", 0, 0, "anchor=\"t\" anchorCtr=\"0\""},
    };
    pptxtest::DeckSpec deck;
    std::string shapes;
    for (size_t i = 0; i < std::size(cases); ++i) {
        std::string sp = pptxtest::Shape(int(i) + 2, "", 0, long(i) * 127000, 127000, 127000,
                                         "<a:p><a:r><a:t>x</a:t></a:r></a:p>");
        sp.replace(sp.find("<a:bodyPr/>"), 11, std::string("<a:bodyPr ") + cases[i].bodyPr + "/>");
        shapes += sp;
    }
    deck.slides.push_back({shapes});
    Doc doc = Load(deck);
    const auto objects = doc->Slides()->GetFirst()->ObjectsInZOrder();
    ASSERT_EQ(objects.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        IAttributeSet* set = objects[i]->GetAttributeSet();
        ASSERT_TRUE(set);
        LONG_PTR v = -1;
        set->GetAttribute2(0x0087, &v);
        set->Release();
        EXPECT_EQ(v, cases[i].anchorText) << cases[i].bodyPr;
        EXPECT_EQ(objects[i]->GetVerticalAnchor(), cases[i].vertical) << cases[i].bodyPr;
    }
    const std::u16string out = Path("out.pptx");
    ASSERT_TRUE(msoxie::save_presentation(doc.get(), out).ok);
    const std::string xml = SlideXml(out);
    ASSERT_FALSE(xml.empty());
    size_t at = 0;
    for (const auto& c : cases) {
        at = xml.find(c.written, at);
        ASSERT_NE(at, std::string::npos) << c.written << " in " << xml;
        ++at;
    }
}
TEST_F(Pptx, TextInsetsBothWays)
{
    // EMU in, points in the inset attributes (unset: -1), EMU out; a negative inset is not one.
    const struct {
        const char* bodyPr;
        float left, top, right, bottom;
        const char* written;
    } cases[] = {
        {"lIns=\"0\" tIns=\"0\" rIns=\"0\" bIns=\"0\"", 0, 0, 0, 0, "lIns=\"0\" tIns=\"0\" rIns=\"0\" bIns=\"0\""},
        {"lIns=\"254000\" bIns=\"12700\"", 20, -1, -1, 1, "lIns=\"254000\" bIns=\"12700\""},
        {"lIns=\"-5\"", -1, -1, -1, -1, "wrap=\"square\""},
    };
    pptxtest::DeckSpec deck;
    std::string shapes;
    for (size_t i = 0; i < std::size(cases); ++i) {
        std::string sp = pptxtest::Shape(int(i) + 2, "", 0, long(i) * 127000, 127000, 127000,
                                         "<a:p><a:r><a:t>x</a:t></a:r></a:p>");
        sp.replace(sp.find("<a:bodyPr/>"), 11, std::string("<a:bodyPr ") + cases[i].bodyPr + "/>");
        shapes += sp;
    }
    deck.slides.push_back({shapes});
    Doc doc = Load(deck);
    const auto objects = doc->Slides()->GetFirst()->ObjectsInZOrder();
    ASSERT_EQ(objects.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        IAttributeSet* set = objects[i]->GetAttributeSet();
        ASSERT_TRUE(set);
        const float want[4] = {cases[i].left, cases[i].top, cases[i].right, cases[i].bottom};
        for (LONG id = 0x81; id <= 0x84; ++id) {
            LONG_PTR v = -1;
            const bool given = set->GetAttribute2(id, &v) == S_OK && v != -1;
            if (want[id - 0x81] < 0)
                EXPECT_FALSE(given) << cases[i].bodyPr << " " << id;
            else
                EXPECT_EQ(given ? std::bit_cast<float>(std::uint32_t(v)) : -1.0f, want[id - 0x81]) << cases[i].bodyPr << " " << id;
        }
        set->Release();
    }
    const std::u16string out = Path("out.pptx");
    ASSERT_TRUE(msoxie::save_presentation(doc.get(), out).ok);
    const std::string xml = SlideXml(out);
    ASSERT_FALSE(xml.empty());
    size_t at = 0;
    for (const auto& c : cases) {
        at = xml.find(c.written, at);
        ASSERT_NE(at, std::string::npos) << c.written << " in " << xml;
        ++at;
    }
    size_t written = 0;
    for (size_t p = xml.find("lIns="); p != std::string::npos; p = xml.find("lIns=", p + 1))
        ++written;
    EXPECT_EQ(written, 2u) << xml;
}
// A turned text box turns its words with it, at their size: a wide box of one line turned a
// quarter reads down the slide, turned a half it reads upside down from the box's far corner,
// turned a twelfth its words span what they span unturned.
TEST_F(Pptx, TextTurnsWithItsShape)
{
    GraphicsClasses graphics;
    if (!graphics.ready())
        GTEST_SKIP() << "the graphics component is not built";
    // A box 400 x 60 points about (360, 270), no fill, a line of large black letters at its top left.
    const struct {
        const char* rot;
        char shape; // 'w' wide, 't' tall, 'd' diagonal
    } cases[] = {{"", 'w'}, {" rot=\"5400000\"", 't'}, {" rot=\"16200000\"", 't'}, {" rot=\"10800000\"", 'w'},
                 {" rot=\"19800000\"", 'd'}};
    double unturned = 0; // the ink's diagonal without a turn
    for (const auto& c : cases) {
        std::string sp = pptxtest::Shape(2, "", 2032000, 3048000, 5080000, 762000,
                                         "<a:p><a:r><a:rPr sz=\"2800\"><a:solidFill><a:srgbClr val=\"000000\"/>"
                                         "</a:solidFill></a:rPr><a:t>WWWWWW</a:t></a:r></a:p>");
        sp.replace(sp.find("<a:xfrm>"), 8, std::string("<a:xfrm") + c.rot + ">");
        pptxtest::DeckSpec deck;
        deck.slides.push_back({sp});
        Doc doc = Load(deck);
        CPSaveToImageManager manager(720, 540);
        ASSERT_TRUE(manager.IsReady());
        ASSERT_TRUE(manager.RenderSlide(doc->Slides()->GetFirst().get()));
        const std::vector<DWORD> pixels = manager.Pixels();
        ASSERT_EQ(pixels.size(), 720u * 540u);
        LONG left = 720, top = 540, right = -1, bottom = -1;
        for (LONG y = 0; y < 540; ++y)
            for (LONG x = 0; x < 720; ++x)
                if ((pixels[size_t(y) * 720 + size_t(x)] & 0xFFFFFFu) < 0x404040u) {
                    left = std::min(left, x), top = std::min(top, y), right = std::max(right, x), bottom = std::max(bottom, y);
                }
        ASSERT_LT(left, right) << c.rot << ": no words drawn";
        const LONG w = right - left, h = bottom - top;
        const double diagonal = std::sqrt(double(w) * w + double(h) * h);
        const std::string where = std::string(c.rot) + " " + std::to_string(left) + "," + std::to_string(top) + " " +
                                  std::to_string(right) + "," + std::to_string(bottom);
        if (!*c.rot)
            unturned = diagonal;
        if (c.shape == 'w') {
            EXPECT_GT(w, 2 * h) << where;
        } else if (c.shape == 't') {
            EXPECT_GT(h, 2 * w) << where;
        }
        // The words stay inside the turned box: 60 points across, 400 along.
        if (c.shape == 't') {
            EXPECT_GE(left, 325) << where;
            EXPECT_LE(right, 395) << where;
        }
        // Upside down, the first line runs from the box's right end, below its middle.
        if (c.shape == 'w' && *c.rot) {
            EXPECT_GE(top, 255) << where;
            EXPECT_GE(left, 300) << where;
            EXPECT_GE(right, 540) << where;
        }
        // Turned a twelfth: the line's own length and height give the ink's box, not more.
        if (c.shape == 'd') {
            EXPECT_GT(h, w / 4) << where;
            EXPECT_LT(diagonal, unturned * 1.15) << where;
        }
    }
}
// A text box turned inside a group turns its words by its own turn and then the group's: turned
// a quarter back in an unturned group it reads up the slide (its words lay level, broken into
// its narrow box), and with the group turned a quarter too it lies level, upside down.
TEST_F(Pptx, TextOfATurnedGroupMemberTurnsWithIt)
{
    GraphicsClasses graphics;
    if (!graphics.ready())
        GTEST_SKIP() << "the graphics component is not built";
    // The member: a box 400 x 60 points about (360, 270), in a group that spans it with a small
    // empty box at its corner.
    const struct {
        const char* groupRot;
        const char* memberRot;
        char shape; // 'w' wide, 't' tall
    } cases[] = {{"", " rot=\"16200000\"", 't'}, {" rot=\"5400000\"", " rot=\"5400000\"", 'w'}, {"", "", 'w'}};
    for (const auto& c : cases) {
        std::string sp = pptxtest::Shape(2, "", 2032000, 3048000, 5080000, 762000,
                                         "<a:p><a:r><a:rPr sz=\"2800\"><a:solidFill><a:srgbClr val=\"000000\"/>"
                                         "</a:solidFill></a:rPr><a:t>WWWWWW</a:t></a:r></a:p>");
        sp.replace(sp.find("<a:xfrm>"), 8, std::string("<a:xfrm") + c.memberRot + ">");
        const std::string group =
            std::string("<p:grpSp><p:nvGrpSpPr><p:cNvPr id=\"5\" name=\"g\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>"
                        "<p:grpSpPr><a:xfrm") +
            c.groupRot +
            "><a:off x=\"2032000\" y=\"3048000\"/><a:ext cx=\"5080000\" cy=\"762000\"/><a:chOff x=\"2032000\" "
            "y=\"3048000\"/><a:chExt cx=\"5080000\" cy=\"762000\"/></a:xfrm></p:grpSpPr>" +
            sp + pptxtest::Shape(3, "", 2032000, 3048000, 127000, 127000, "<a:p><a:endParaRPr/></a:p>") + "</p:grpSp>";
        pptxtest::DeckSpec deck;
        deck.slides.push_back({group});
        Doc doc = Load(deck);
        CPSaveToImageManager manager(720, 540);
        ASSERT_TRUE(manager.IsReady());
        ASSERT_TRUE(manager.RenderSlide(doc->Slides()->GetFirst().get()));
        const std::vector<DWORD> pixels = manager.Pixels();
        ASSERT_EQ(pixels.size(), 720u * 540u);
        LONG left = 720, top = 540, right = -1, bottom = -1;
        for (LONG y = 0; y < 540; ++y)
            for (LONG x = 0; x < 720; ++x)
                if ((pixels[size_t(y) * 720 + size_t(x)] & 0xFFFFFFu) < 0x404040u) {
                    left = std::min(left, x), top = std::min(top, y), right = std::max(right, x), bottom = std::max(bottom, y);
                }
        const std::string where = std::string(c.groupRot) + " /" + c.memberRot + " " + std::to_string(left) + "," +
                                  std::to_string(top) + " " + std::to_string(right) + "," + std::to_string(bottom);
        ASSERT_LT(left, right) << where << ": no words drawn";
        const LONG w = right - left, h = bottom - top;
        if (c.shape == 'w') {
            EXPECT_GT(w, 2 * h) << where;
        } else {
            EXPECT_GT(h, 2 * w) << where;
            EXPECT_GE(left, 325) << where;
            EXPECT_LE(right, 395) << where;
        }
        // Upside down, the line runs from the box's right end, below its middle.
        if (*c.groupRot) {
            EXPECT_GE(top, 255) << where;
        }
    }
}
// Text sits in its preset's text rectangle, as PowerPoint and LibreOffice place it: inside an
// ellipse's inscribed box, below a triangle's middle; a rectangle's is its whole box.
TEST_F(Pptx, TextSitsInThePresetsTextRectangle)
{
    GraphicsClasses graphics;
    if (!graphics.ready())
        GTEST_SKIP() << "the graphics component is not built";
    // A box 400 x 200 points at (160, 170), unfilled and unlined, with left-aligned black words;
    // the ink's left and top edges in points (insets 7.2 and 3.6 included).
    const struct {
        const char* preset;
        LONG left0, left1, top0;
    } cases[] = {
        {"rect", 165, 172, 172},
        {"ellipse", 220, 232, 200},     // inset 14.6 % a side
        {"triangle", 262, 272, 270},    // from a quarter across, from the middle down
    };
    for (const auto& c : cases) {
        std::string sp = pptxtest::Shape(2, "", 2032000, 2159000, 5080000, 2540000,
                                         "<a:p><a:r><a:rPr sz=\"1800\"><a:solidFill><a:srgbClr val=\"000000\"/>"
                                         "</a:solidFill></a:rPr><a:t>Iron ink in line</a:t></a:r></a:p>");
        sp.replace(sp.find("</a:xfrm>"), 9,
                   std::string("</a:xfrm><a:prstGeom prst=\"") + c.preset +
                       "\"><a:avLst/></a:prstGeom><a:noFill/><a:ln><a:noFill/></a:ln>");
        pptxtest::DeckSpec deck;
        deck.slides.push_back({sp});
        Doc doc = Load(deck);
        CPSaveToImageManager manager(720, 540);
        ASSERT_TRUE(manager.IsReady());
        ASSERT_TRUE(manager.RenderSlide(doc->Slides()->GetFirst().get()));
        const std::vector<DWORD> pixels = manager.Pixels();
        ASSERT_EQ(pixels.size(), 720u * 540u);
        LONG left = 720, top = 540;
        for (LONG y = 0; y < 540; ++y)
            for (LONG x = 0; x < 720; ++x)
                if ((pixels[size_t(y) * 720 + size_t(x)] & 0xFFFFFFu) < 0x404040u)
                    left = std::min(left, x), top = std::min(top, y);
        ASSERT_LT(left, 720) << c.preset << ": no words drawn";
        EXPECT_GE(left, c.left0) << c.preset;
        EXPECT_LE(left, c.left1) << c.preset;
        EXPECT_GE(top, c.top0) << c.preset;
        EXPECT_LE(top, c.top0 + 12) << c.preset;
    }
}
TEST_F(Pptx, PlaceholderTextTakesInheritedStyles)
{
    pptxtest::DeckSpec deck;
    deck.masterAfter = "<p:txStyles><p:titleStyle><a:lvl1pPr algn=\"ctr\"><a:defRPr sz=\"4400\" b=\"1\"/></a:lvl1pPr>"
                       "</p:titleStyle><p:bodyStyle><a:lvl1pPr><a:defRPr sz=\"3200\"/></a:lvl1pPr><a:lvl2pPr marL=\"742950\">"
                       "<a:defRPr sz=\"2800\"/></a:lvl2pPr></p:bodyStyle></p:txStyles>";
    // The layout's body placeholder makes level 2 smaller still.
    deck.layoutTree = pptxtest::Shape(3, "<p:ph type=\"body\" idx=\"1\"/>", 0, 0, 1270000, 1270000, "");
    const std::string plain = "<a:lstStyle/>";
    deck.layoutTree.replace(deck.layoutTree.find(plain), plain.size(),
                            "<a:lstStyle><a:lvl2pPr><a:defRPr sz=\"2000\"/></a:lvl2pPr></a:lstStyle>");
    deck.slides.push_back({pptxtest::Shape(2, "<p:ph type=\"ctrTitle\"/>", 0, 0, 1270000, 254000,
                                           "<a:p><a:r><a:t>Title</a:t></a:r></a:p>") +
                           pptxtest::Shape(3, "<p:ph idx=\"1\"/>", 0, 254000, 1270000, 1270000,
                                           "<a:p><a:r><a:t>one</a:t></a:r></a:p><a:p><a:pPr lvl=\"1\"/><a:r><a:t>two</a:t>"
                                           "</a:r><a:r><a:rPr sz=\"1000\"/><a:t>small</a:t></a:r></a:p>")});
    Doc doc = Load(deck);
    const auto objects = doc->Slides()->GetFirst()->ObjectsInZOrder();
    ASSERT_EQ(objects.size(), 2u);
    const CPText* title = objects[0]->GetText();
    ASSERT_FALSE(title->CharRuns().empty());
    EXPECT_EQ(title->CharRuns()[0].format.size, 44);
    EXPECT_TRUE(title->CharRuns()[0].format.style & kStyleBold);
    EXPECT_EQ(title->ParaRuns()[0].format.alignment, 1);
    const CPText* body = objects[1]->GetText();
    ASSERT_EQ(body->CharRuns().size(), 3u);
    EXPECT_EQ(body->CharRuns()[0].format.size, 32);
    EXPECT_EQ(body->CharRuns()[1].format.size, 20);
    EXPECT_EQ(body->CharRuns()[2].format.size, 10);
    EXPECT_EQ(body->ParaRuns()[1].format.leftMargin, 468); // 742950 EMU from the master
}
// A paragraph's indent stands from its margin: a slide paragraph that moves only the margin keeps
// the master level's hanging indent (its bullet hung at the old first line, the text glued to it),
// one that gives only an indent takes it from the master's margin.
TEST_F(Pptx, AParagraphsOwnMarginOrIndentKeepsTheOtherFromTheMaster)
{
    pptxtest::DeckSpec deck;
    deck.masterAfter = "<p:txStyles><p:bodyStyle><a:lvl1pPr/><a:lvl2pPr marL=\"742950\" indent=\"-285750\">"
                       "<a:buChar char=\"\u2022\"/></a:lvl2pPr></p:bodyStyle></p:txStyles>";
    deck.layoutTree = pptxtest::Shape(3, "<p:ph type=\"body\" idx=\"1\"/>", 0, 0, 1270000, 1270000, "");
    const struct {
        const char* pPr;
        int margin, firstLine; // in 1/576 inch
    } cases[] = {
        {"", 468, 288},                                   // the master's: 742950 and -285750 EMU
        {" marL=\"360000\"", 226, 46},                    // the first line 180 left of the new margin
        {" indent=\"-100000\"", 468, 406},                // 62 left of the master's margin
        {" marL=\"360000\" indent=\"0\"", 226, 226},
    };
    std::string paragraphs;
    for (const auto& c : cases)
        paragraphs += std::string("<a:p><a:pPr lvl=\"1\"") + c.pPr + "/><a:r><a:t>x</a:t></a:r></a:p>";
    deck.slides.push_back({pptxtest::Shape(3, "<p:ph idx=\"1\"/>", 0, 0, 1270000, 1270000, paragraphs)});
    Doc doc = Load(deck);
    const auto objects = doc->Slides()->GetFirst()->ObjectsInZOrder();
    ASSERT_EQ(objects.size(), 1u);
    const CPText* body = objects[0]->GetText();
    ASSERT_EQ(body->ParaRuns().size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].pPr);
        EXPECT_EQ(body->ParaRuns()[i].format.leftMargin, cases[i].margin);
        EXPECT_EQ(body->ParaRuns()[i].format.indent, cases[i].firstLine);
    }
}

} // namespace

// An auto-grow box (spAutoFit) is as tall as its text laid out in its width: a box a line high
// holding eight lines grows from the edge its anchor holds (the top; the bottom; both about the
// middle), as the drawing's "fit shape to text" says, where its text had run out of its frame.
// A box its text fits (its last paragraph's space after left out), and boxes that shrink their
// text or keep their size, stay as the file gives them.
TEST_F(Pptx, AnAutoGrowBoxGrowsToItsText)
{
    const std::string words = "<a:p><a:r><a:rPr sz=\"1800\"/><a:t>one two three four five six seven eight nine ten "
                              "eleven twelve thirteen fourteen fifteen sixteen</a:t></a:r></a:p>";
    const struct {
        const char* what;
        const char* bodyPr;
        std::string paras;
        const char* box; // "grows down", "grows up", "grows both ways" or "kept"
    } cases[] = {
        {"top", "<a:bodyPr><a:spAutoFit/></a:bodyPr>", words, "grows down"},
        {"bottom", "<a:bodyPr anchor=\"b\"><a:spAutoFit/></a:bodyPr>", words, "grows up"},
        {"middle", "<a:bodyPr anchor=\"ctr\"><a:spAutoFit/></a:bodyPr>", words, "grows both ways"},
        {"fits", "<a:bodyPr><a:spAutoFit/></a:bodyPr>", "<a:p><a:r><a:rPr sz=\"1000\"/><a:t>one</a:t></a:r></a:p>", "kept"},
        // The last paragraph's space after does not count; a space between paragraphs does.
        {"fits but for its last space after", "<a:bodyPr><a:spAutoFit/></a:bodyPr>",
         "<a:p><a:pPr><a:spcAft><a:spcPts val=\"7200\"/></a:spcAft></a:pPr><a:r><a:rPr sz=\"1000\"/><a:t>one</a:t></a:r></a:p>",
         "kept"},
        {"a space after between paragraphs", "<a:bodyPr><a:spAutoFit/></a:bodyPr>",
         "<a:p><a:pPr><a:spcAft><a:spcPts val=\"7200\"/></a:spcAft></a:pPr><a:r><a:rPr sz=\"1000\"/><a:t>one</a:t></a:r></a:p>"
         "<a:p><a:r><a:rPr sz=\"1000\"/><a:t>two</a:t></a:r></a:p>",
         "grows down"},
        {"shrinks its text", "<a:bodyPr><a:normAutofit/></a:bodyPr>", words, "kept"},
        {"keeps its size", "<a:bodyPr><a:noAutofit/></a:bodyPr>", words, "kept"},
    };
    for (const auto& c : cases) {
        pptxtest::DeckSpec deck;
        // One inch wide, a third of an inch high, an inch from the slide's corner.
        deck.slides.push_back({pptxtest::Shape(2, "", 914400, 914400, 914400, 304800, c.paras)});
        std::string& tree = deck.slides[0].tree;
        tree.replace(tree.find("<a:bodyPr/>"), 11, c.bodyPr);
        Doc doc = Load(deck);
        CPSlideObject* o = doc->Slides()->GetFirst()->ObjectsInZOrder()[0];
        CPRectF box;
        ASSERT_TRUE(o->GetBoundingRect(box)) << c.what;
        EXPECT_FLOAT_EQ(box.left, 72) << c.what;
        EXPECT_FLOAT_EQ(box.right, 144) << c.what;
        const bool topKept = std::fabs(box.top - 72) < 0.01, bottomKept = std::fabs(box.bottom - 96) < 0.01;
        const bool taller = box.bottom - box.top > 24 + 72;
        std::string got = "other";
        if (topKept && bottomKept)
            got = "kept";
        else if (topKept && taller)
            got = "grows down";
        else if (bottomKept && taller)
            got = "grows up";
        else if (taller && std::fabs((box.top + box.bottom) / 2 - 84) < 0.01)
            got = "grows both ways";
        EXPECT_EQ(got, c.box) << c.what << ": " << box.top << " to " << box.bottom;
        LONG_PTR fit = 0;
        if (IAttributeSet* set = o->GetAttributeSet()) {
            set->GetAttribute(0x0BE, FALSE, &fit);
            set->Release();
        }
        EXPECT_EQ(fit == 1, std::string(c.bodyPr).find("spAutoFit") != std::string::npos) << c.what;
    }
}

// A box's no-wrap and fit-to-text come back from a save: written as square, a one-line box
// that grows with its text broke its word in two.
TEST_F(Pptx, WrapAndFitToTextSurviveASave)
{
    const struct {
        const char* bodyPr;
        bool noWrap, fits;
    } cases[] = {
        {"<a:bodyPr wrap=\"none\"><a:spAutoFit/></a:bodyPr>", true, true},
        {"<a:bodyPr wrap=\"none\"/>", true, false},
        {"<a:bodyPr wrap=\"square\"><a:spAutoFit/></a:bodyPr>", false, true},
        {"<a:bodyPr/>", false, false},
    };
    for (const auto& c : cases) {
        pptxtest::DeckSpec deck;
        deck.slides.push_back({pptxtest::Shape(2, "", 914400, 914400, 457200, 304800,
                                               "<a:p><a:r><a:rPr sz=\"1800\"/><a:t>${TemplateText}</a:t></a:r></a:p>")});
        std::string& tree = deck.slides[0].tree;
        tree.replace(tree.find("<a:bodyPr/>"), 11, c.bodyPr);
        Doc doc = Load(deck);
        const std::u16string out = Path("out.pptx");
        std::filesystem::remove(dir / "out.pptx");
        ASSERT_TRUE(msoxie::save_presentation(doc.get(), out).ok) << c.bodyPr;
        const std::string xml = SlideXml(out);
        EXPECT_EQ(xml.find("wrap=\"none\"") != std::string::npos, c.noWrap) << c.bodyPr << " as " << xml;
        EXPECT_EQ(xml.find("<a:spAutoFit/>") != std::string::npos, c.fits) << c.bodyPr << " as " << xml;
        Doc back(new CPDoc);
        ASSERT_TRUE(msoxie::load_presentation(back.get(), out).ok) << c.bodyPr;
        LONG_PTR wrap = 0, fit = 0;
        if (IAttributeSet* set = back->Slides()->GetFirst()->ObjectsInZOrder()[0]->GetAttributeSet()) {
            set->GetAttribute(0x085, FALSE, &wrap);
            set->GetAttribute(0x0BE, FALSE, &fit);
            set->Release();
        }
        EXPECT_EQ(wrap == 2, c.noWrap) << c.bodyPr;
        EXPECT_EQ(fit == 1, c.fits) << c.bodyPr;
    }
}

// Bullets keep what they show through a save: a picture bullet (shown as the round one) stays a
// bullet, and one in the text's font does not take the style's symbol font for its number.
TEST_F(Pptx, BulletsKeepTheirShapeAndFontThroughASave)
{
    pptxtest::DeckSpec deck;
    deck.masterAfter = "<p:txStyles><p:bodyStyle><a:lvl1pPr marL=\"342900\" indent=\"-342900\">"
                       "<a:buFont typeface=\"Wingdings 3\"/><a:buChar char=\"&#x7D;\"/><a:defRPr sz=\"2400\"/>"
                       "</a:lvl1pPr></p:bodyStyle></p:txStyles>";
    deck.slides.push_back({pptxtest::Shape(
        2, "<p:ph idx=\"1\"/>", 457200, 457200, 6096000, 3048000,
        "<a:p><a:pPr><a:buBlip><a:blip/></a:buBlip></a:pPr><a:r><a:t>pictured</a:t></a:r></a:p>"
        "<a:p><a:pPr><a:buFontTx/><a:buAutoNum type=\"arabicPeriod\" startAt=\"5\"/></a:pPr><a:r><a:t>fifth</a:t></a:r></a:p>")});
    Doc doc = Load(deck);
    auto check = [](CPDoc* d, const char* when) {
        const CPText* t = d->Slides()->GetFirst()->ObjectsInZOrder()[0]->GetText();
        ASSERT_EQ(t->ParaRuns().size(), 2u) << when;
        const CPParaFormat& pictured = t->ParaRuns()[0].format;
        EXPECT_TRUE((pictured.mask & kParaBullet) && (pictured.bulletFlags & 1)) << when;
        EXPECT_TRUE(pictured.mask & kParaBulletChar) << when;
        EXPECT_EQ(pictured.bulletChar, 0x2022) << when;
        const CPParaFormat& fifth = t->ParaRuns()[1].format;
        EXPECT_EQ(fifth.autoNumber, 9) << when; // arabicPeriod
        EXPECT_EQ(fifth.autoNumberStart, 5) << when;
        // Drawn in the text's font: flags of its own, the font's not among them.
        EXPECT_TRUE(fifth.bulletFlags & 0x0C) << when;
        EXPECT_FALSE(fifth.bulletFlags & 2) << when;
    };
    check(doc.get(), "read");
    const std::u16string out = Path("out.pptx");
    ASSERT_TRUE(msoxie::save_presentation(doc.get(), out).ok);
    const std::string xml = SlideXml(out);
    const size_t numbered = xml.find("<a:buAutoNum");
    ASSERT_NE(numbered, std::string::npos) << xml;
    const size_t pPr = xml.rfind("<a:pPr", numbered);
    EXPECT_NE(xml.find("<a:buFontTx/>", pPr), std::string::npos) << xml;
    EXPECT_EQ(xml.substr(pPr, numbered - pPr).find("<a:buFont "), std::string::npos) << xml;
    Doc back(new CPDoc);
    ASSERT_TRUE(msoxie::load_presentation(back.get(), out).ok);
    check(back.get(), "read back");
}

// The deck's kerning size (the body's first level) comes back from a save: without it the saved
// deck's text set wider and a line that fitted wrapped.
TEST_F(Pptx, TheDecksKerningSurvivesASave)
{
    pptxtest::DeckSpec deck;
    deck.slides.push_back({});
    deck.masterAfter = "<p:txStyles><p:bodyStyle><a:lvl1pPr><a:defRPr sz=\"3200\" kern=\"1200\"/></a:lvl1pPr>"
                       "</p:bodyStyle></p:txStyles>";
    Doc doc = Load(deck);
    EXPECT_EQ(doc->TextKerning(), 240);
    const std::u16string out = Path("out.pptx");
    ASSERT_TRUE(msoxie::save_presentation(doc.get(), out).ok);
    Doc back(new CPDoc);
    ASSERT_TRUE(msoxie::load_presentation(back.get(), out).ok);
    EXPECT_EQ(back->TextKerning(), 240);
    // A deck of none writes none.
    pptxtest::DeckSpec plain;
    plain.slides.push_back({});
    Doc none = Load(plain);
    const std::u16string out2 = Path("none.pptx");
    ASSERT_TRUE(msoxie::save_presentation(none.get(), out2).ok);
    Doc noneBack(new CPDoc);
    ASSERT_TRUE(msoxie::load_presentation(noneBack.get(), out2).ok);
    EXPECT_EQ(noneBack->TextKerning(), 0);
}

namespace {

// A title placeholder's paragraph a level down whose styles give it no margin stands at the
// text's edge, as other readers put it, not at the margin the document's default style gives
// that level; a save keeps it there. A paragraph that leaves its margins to its styles is saved
// with the place the text's styles show it at wherever the saved master's style for the
// placeholder would put it elsewhere.
TEST_F(Pptx, PlaceholderParagraphsKeepTheirPlaceThroughASave)
{
    pptxtest::DeckSpec deck;
    deck.masterAfter = "<p:txStyles><p:titleStyle><a:lvl1pPr algn=\"ctr\"><a:defRPr sz=\"4400\"/></a:lvl1pPr>"
                       "</p:titleStyle></p:txStyles>";
    deck.slides.push_back({pptxtest::Shape(2, "<p:ph type=\"title\" idx=\"4294967295\"/>", 0, 0, 6350000, 1270000,
                                           "<a:p><a:pPr lvl=\"1\"/><a:r><a:t>Heading</a:t></a:r></a:p>")});
    auto shown = [](CPDoc* d) -> std::pair<int, int> {
        CPSlide* slide = d->Slides()->GetFirst().get();
        for (CPSlideObject* o : slide->ObjectsInZOrder())
            if (const CPText* t = o->GetText(); t && t->GetString() == u"Heading") {
                const auto f = qvshow::formats::ShowFormats(*t, qvshow::formats::SelectTextStyles(slide, d, t->GetTextType()));
                if (!f.paragraphs.empty())
                    return {f.paragraphs[0].pf.leftMargin, f.paragraphs[0].pf.indent};
            }
        return {-1, -1};
    };
    Doc doc = Load(deck);
    EXPECT_EQ(shown(doc.get()), std::make_pair(0, 0));
    const std::u16string out = Path("out.pptx");
    ASSERT_TRUE(msoxie::save_presentation(doc.get(), out).ok);
    {
        Doc back(new CPDoc);
        ASSERT_TRUE(msoxie::load_presentation(back.get(), out).ok);
        EXPECT_EQ(shown(back.get()), std::make_pair(0, 0));
    }
    // The same paragraph left to its styles: saved where they show it.
    CPSlideObject* title = nullptr;
    for (CPSlideObject* o : doc->Slides()->GetFirst()->ObjectsInZOrder())
        if (o->GetText() && o->GetText()->GetString() == u"Heading")
            title = o;
    ASSERT_TRUE(title);
    std::vector<ParaRun> paras = title->GetText()->ParaRuns();
    ASSERT_FALSE(paras.empty());
    paras[0].format.mask &= ~DWORD(kParaLeftMargin | kParaIndent);
    title->GetText()->ReplaceRunsForImport(std::vector<CharRun>(title->GetText()->CharRuns()), std::move(paras));
    const std::pair<int, int> before = shown(doc.get());
    ASSERT_TRUE(msoxie::save_presentation(doc.get(), out).ok);
    Doc back(new CPDoc);
    ASSERT_TRUE(msoxie::load_presentation(back.get(), out).ok);
    EXPECT_EQ(shown(back.get()), before) << SlideXml(out);
}

} // namespace

namespace {

// Spacing keeps its value through saves wherever eighths of a point and whole percent hold it:
// a share of 1.15 read as 114 % (binary 114.999...), and 11.3 points truncated, lost a unit on
// every open; what the units cannot hold goes to the nearest and stays there.
TEST_F(Pptx, ParagraphSpacingKeepsItsValueThroughSaves)
{
    const struct {
        const char* spacing; // of the paragraph, as read
        const char* written[2]; // as every save writes them
        SHORT line, before, after; // the model's values: percent, or minus eighths of a point (unset: 100, 0, 0)
    } cases[] = {
        {"<a:lnSpc><a:spcPts val=\"1150\"/></a:lnSpc><a:spcBef><a:spcPts val=\"600\"/></a:spcBef>",
         {"<a:lnSpc><a:spcPts val=\"1150\"/></a:lnSpc>", "<a:spcBef><a:spcPts val=\"600\"/></a:spcBef>"}, -92, -48, 0},
        {"<a:lnSpc><a:spcPct val=\"115000\"/></a:lnSpc><a:spcAft><a:spcPts val=\"1138\"/></a:spcAft>",
         {"<a:lnSpc><a:spcPct val=\"115000\"/></a:lnSpc>", "<a:spcAft><a:spcPts val=\"1138\"/></a:spcAft>"}, 115, 0, -91},
        {"<a:lnSpc><a:spcPct val=\"29000\"/></a:lnSpc><a:spcBef><a:spcPts val=\"1130\"/></a:spcBef>",
         {"<a:lnSpc><a:spcPct val=\"29000\"/></a:lnSpc>", "<a:spcBef><a:spcPts val=\"1125\"/></a:spcBef>"}, 29, -90, 0},
        {"<a:spcBef><a:spcPts val=\"280\"/></a:spcBef><a:spcAft><a:spcPts val=\"1\"/></a:spcAft>",
         {"<a:spcBef><a:spcPts val=\"275\"/></a:spcBef>", "<a:spcAft><a:spcPct val=\"0\"/></a:spcAft>"}, 100, -22, 0},
    };
    pptxtest::DeckSpec deck;
    deck.slides.push_back({});
    for (size_t i = 0; i < std::size(cases); ++i)
        deck.slides.back().tree += pptxtest::Shape(int(i) + 2, "", 127000, 127000 + long(i) * 1270000, 6350000, 1016000,
                                                   std::string("<a:p><a:pPr>") + cases[i].spacing +
                                                       "</a:pPr><a:r><a:t>Case " + std::to_string(i) + "</a:t></a:r></a:p>");
    Doc doc = Load(deck);
    auto check = [&](CPDoc* d, const std::string& when) {
        for (size_t i = 0; i < std::size(cases); ++i) {
            const CPText* t = nullptr;
            for (CPSlideObject* o : d->Slides()->GetFirst()->ObjectsInZOrder())
                if (o->GetText() && o->GetText()->GetString() == u"Case " + std::u16string(1, char16_t(u'0' + i)))
                    t = o->GetText();
            ASSERT_TRUE(t && !t->ParaRuns().empty()) << when << " " << i;
            const CPParaFormat& f = t->ParaRuns()[0].format;
            EXPECT_EQ((f.mask & kParaLineSpacing) ? f.lineSpacing : 100, cases[i].line) << when << " " << i;
            EXPECT_EQ((f.mask & kParaSpaceBefore) ? f.spaceBefore : 0, cases[i].before) << when << " " << i;
            EXPECT_EQ((f.mask & kParaSpaceAfter) ? f.spaceAfter : 0, cases[i].after) << when << " " << i;
        }
    };
    check(doc.get(), "read");
    for (int trip = 1; trip <= 2; ++trip) {
        const std::u16string out = Path("spacing " + std::to_string(trip) + ".pptx");
        ASSERT_TRUE(msoxie::save_presentation(doc.get(), out).ok);
        const std::string xml = SlideXml(out);
        for (const auto& c : cases)
            for (const char* written : c.written)
                EXPECT_NE(xml.find(written), std::string::npos) << "save " << trip << ": " << written << " in " << xml;
        doc.reset(new CPDoc);
        ASSERT_TRUE(msoxie::load_presentation(doc.get(), out).ok);
        check(doc.get(), "read back " + std::to_string(trip));
    }
}

} // namespace
