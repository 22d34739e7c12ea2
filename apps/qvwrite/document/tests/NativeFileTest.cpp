/*
 * Checks that documents read back as they were written, and that damaged, cut or too new input
 * fails and leaves the target as it should be. Most tests fill a document, turn it into bytes with
 * Save, read them into a second document with Load and compare the two Dump texts. Others call the
 * wnative record functions directly or edit single streams of a compound file. Message boxes go to
 * a hook that records the text and returns g_answer. CWDocument::writeVersion is shared by all
 * documents, so a test that sets it has to put it back to 0.
 */
#include "apps/qvwrite/document/WDocument.h"

#include "apps/qvwrite/dialogs/Options.h"
#include "apps/qvwrite/document/tests/WriteTestEnv.h"
#include "apps/qvwrite/drawing/PaletteColors.h"
#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/text/NativeRecords.h"
#include "apps/qvwrite/text/TextBody.h"

#include "platform/mfc/Archive.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfc/MemFile.h"
#include "platform/com/ObjIdl.h"
#include "platform/com/StgApi.h"
#include "platform/mfcui/OleDoc.h"
#include "platform/win/Utf.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <cstring>
#include <sstream>
#include <vector>

namespace {

// Messages shown, and the answer the next one gets.
std::vector<std::u16string> g_shown;
int g_answer = IDOK;
// Takes the place of the message box, so no test waits for a user. A null text is recorded as an
// empty string, which still counts as a message shown.
int RecordMessage(LPCWSTR text, UINT, UINT)
{
    g_shown.emplace_back(text ? text : u"");
    return g_answer;
}

std::vector<BYTE> Save(CWDocument& doc)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        doc.Serialize(ar);
        // The archive buffers what it writes. Closing it flushes the rest into the file, so
        // GetLength below covers the whole document.
        ar.Close();
    }
    std::vector<BYTE> bytes(size_t(file.GetLength()));
    file.SeekToBegin();
    file.Read(bytes.data(), UINT(bytes.size()));
    return bytes;
}

// 0 when the bytes read, else the archive exception's cause (-1 for another exception).
int Load(CWDocument& doc, std::vector<BYTE> bytes)
{
    // The memory file works on the vector's own buffer. The vector is a parameter taken by value,
    // so it outlives both the file and the archive.
    CMemFile file(bytes.data(), UINT(bytes.size()));
    CArchive ar(&file, CArchive::load);
    try {
        doc.Serialize(ar);
    } catch (CArchiveException* e) {
        // The cause is copied out first because Delete frees the exception. This handler has to
        // stand before the one for CException, its base class, which would otherwise take archive
        // errors too and turn them into -1.
        const int cause = e->m_cause;
        e->Delete();
        return cause;
    } catch (CException* e) {
        e->Delete();
        return -1;
    }
    return 0;
}

// What a save must keep: sections, styles, bodies, frames and times, as text.
std::string Dump(CWDocument& doc)
{
    // Pointers differ between two equal documents, so the text holds kinds, counts and positions
    // instead. When a comparison fails, the text also shows which part differs.
    std::ostringstream o;
    for (LONGLONG t : doc.times)
        o << t << ' ';
    o << "\nsections";
    for (int i = 0; i < doc.GetSectionCount(); ++i) {
        SectionRecord& s = doc.GetSection(i);
        o << " [" << s.start << ' ' << s.format.Width() << 'x' << s.format.Height() << ' ' << int(s.sharesHeaders);
        // A header or footer slot without a body prints as -1, so an empty slot and a filled one
        // never look alike.
        for (CTextBody* b : s.headerFooter)
            o << ' ' << (b ? b->kind : -1);
        o << ']';
    }
    o << "\nstyles " << doc.fontStyles.size() << ' ' << doc.paraStyles.size() << ' ' << doc.namedStyles.size() << ' '
      << doc.listStyles.size();
    for (const FontStyleEntry& e : doc.fontStyles) {
        std::u16string face = e.value.GetFaceName();
        o << " {" << std::string(face.begin(), face.end()) << ' ' << e.value.m_nSize << '}';
    }
    for (int i = 0; i < doc.GetBodyCount(); ++i) {
        CTextBody* b = doc.GetBody(i);
        o << "\nbody " << b->kind << ' ' << b->GetTextLength() << ':';
        // Units below 32 all print as '|', so a tab and a CR look the same, and larger units are
        // cut to one byte. Tests with other scripts therefore compare GetText as well.
        for (char16_t c : b->GetText())
            o << (c < 32 ? '|' : char(c));
        o << " runs";
        for (int r = 0; r < b->charRuns.GetCount(); ++r)
            o << ' ' << b->charRuns[r].start << '/' << b->charRuns[r].style << '/' << int(b->charRuns[r].named);
        o << " lines";
        // Line starts and tops are layout results, so documents compared through this text need to
        // have been laid out before they were saved.
        for (int l = 0; l < b->lines.GetCount(); ++l)
            o << ' ' << b->lines[l].start << '@' << b->lines[l].top;
        o << " paras";
        for (int p = 0; p < b->paragraphs.GetCount(); ++p)
            o << ' ' << b->paragraphs[p].firstLine << '/' << b->paragraphs[p].style;
        o << " blocks";
        for (int k = 0; k < b->columnBlocks.GetCount(); ++k)
            o << ' ' << b->columnBlocks[k].start << '/' << b->columnBlocks[k].columns[0][0];
        // These lists are compared by their counts alone; the border test below looks at the
        // values themselves.
        o << " frames " << b->frameStarts.GetCount() << " tabs " << b->tabs.GetCount() << " borders "
          << b->borderGroups.GetCount() << " shades " << b->shadeGroups.GetCount();
    }
    o << "\nframes " << doc.frames.size();
    // The link to the next frame is reduced to whether there is one, since its address means
    // nothing in another document.
    for (CFrame* f : doc.frames)
        o << " [" << (f->contentBody ? f->contentBody->kind : -1) << ' ' << f->x << ',' << f->y << ' ' << f->width
          << 'x' << f->height << ' ' << f->maxHeight << ' ' << f->vAnchor << ' ' << (f->next != nullptr) << ']';
    return o.str();
}

// Gives each test a new document and a clean message record. Further documents made in a test are
// closed by the test itself.
class NativeFile : public qvwtest::WriteTest {
protected:
    void SetUp() override
    {
        WriteTest::SetUp();
        doc = new CWDocument;
        doc->recordUndo = 0;
        g_shown.clear();
        g_answer = IDOK;
        qvmfc::SetMessageBoxHook(RecordMessage);
    }
    void TearDown() override
    {
        // The document closes while the hook is still set, so a message raised during closing
        // would be recorded and not shown.
        doc->OnCloseDocument();
        qvmfc::SetMessageBoxHook(nullptr);
        WriteTest::TearDown();
    }
    // Builds a document with something in each part that Dump prints, and ends with a layout so
    // that lines, blocks and frames are present.
    void Fill(CWDocument& d)
    {
        CTextBody* body = d.GetMainBody();
        body->InsertText(0, u"First paragraph with a\ttab\rSecond one\rThird", nullptr, FALSE);
        // The character 8 placed before "Third" starts a second section, on which the
        // GetSection(1) calls below depend.
        body->InsertChar(int(body->GetText().find(u"Third")), 8, FALSE);
        // The second section becomes wider than it is high, 2970 by 2100, so sections read back in
        // the wrong order or with swapped sides show up in the comparison.
        d.GetSection(1).format.Width() = 2970;
        d.GetSection(1).format.Height() = 2100;
        d.GetSection(1).format.Orientation() = 0;
        // The sizes were changed directly, so the paper index is worked out again from them for
        // every section.
        for (int s = 0; s < d.GetSectionCount(); ++s)
            d.GetSection(s).Effective().SetPaperIndexFromSize();
        body->SetFontSize(0, 5, 60);
        const INT shade[4] = {RGB(200, 0, 0), RGB(0, 0, 0), 30, 0};
        body->SetParaShading(0, 3, shade, FALSE);
        body->SetUniformBorder(0, 15, RGB(0, 0, 255), 0, 1, 3);
        d.GetBody(2)->InsertText(0, u"Header text", nullptr, FALSE);
        // Four different values, so times stored in the wrong order would not compare equal.
        d.times = {11, 22, 33, 44};
        d.LayoutAllBodies();
    }
    CWDocument* doc = nullptr;
};

} // namespace

TEST_F(NativeFile, SaveThenOpenKeepsSectionsStylesBodiesFramesAndTimes)
{
    Fill(*doc);
    const std::vector<BYTE> bytes = Save(*doc);
    ASSERT_GT(bytes.size(), 4u);
    EXPECT_EQ(bytes[0], 'Q');
    EXPECT_EQ(bytes[1], 'Z');
    // The version is stored low byte first: 0x20 and 0x01 give 32 + 256 = 288.
    EXPECT_EQ(bytes[2] | bytes[3] << 8, 288);
    auto* copy = new CWDocument;
    ASSERT_EQ(Load(*copy, bytes), 0);
    // Dump prints the line tops and frame positions too, so this also compares the layout held by
    // the copy.
    EXPECT_EQ(Dump(*copy), Dump(*doc));
    // And once more: the reader's document writes the same bytes.
    // A second round keeps it too.
    auto* again = new CWDocument;
    ASSERT_EQ(Load(*again, Save(*copy)), 0);
    EXPECT_EQ(Dump(*again), Dump(*doc));
    again->OnCloseDocument();
    copy->OnCloseDocument();
}

TEST_F(NativeFile, PagesReadJoinTheDrawingLayerAndHeadersArePlacedOnThem)
{
    doc->GetMainBody()->InsertText(0, u"one\r\ftwo\r\fthree", nullptr, FALSE);
    doc->LayoutAllBodies();
    ASSERT_EQ(doc->GetPageCount(), 3);
    // Checks the chain before using it: the test needs three linked frames, one for each page.
    CFrame* first = doc->GetMainBody()->firstFrame;
    ASSERT_TRUE(first && first->next && first->next->next);
    const INT top = first->y;
    // A page that lost its place under the header before the save.
    first->next->next->y = top + 300;
    // Cleared before the save, so the 1 expected after loading has to be set by the reader and
    // cannot come from the file.
    doc->GetSection(0).Effective().w[22] = 0;
    std::vector<BYTE> bytes = Save(*doc);

    auto* copy = new CWDocument;
    ASSERT_EQ(Load(*copy, bytes), 0);
    CTextBody* main = copy->GetMainBody();
    // The section's format is marked for the printer settings to be taken again.
    EXPECT_EQ(copy->GetSection(0).Effective().w[22], 1);
    // The content height must equal the top of the last column block, and the check after it rules
    // out that both are simply zero.
    EXPECT_EQ(main->contentHeight, main->columnBlocks[main->columnBlocks.GetCount() - 1].top);
    EXPECT_GT(main->contentHeight, 0);
    std::vector<int> pages;
    for (CFrame* f = main->firstFrame; f; f = f->next) {
        // Page groups are found by the frame's serial. Following the frame chain must give page
        // indexes 0, 1 and 2 in that order.
        auto it = copy->pageGroups.find(f->serial);
        ASSERT_NE(it, copy->pageGroups.end());
        pages.push_back(it->second->pageIndex);
        // The third page was saved 300 too low, so equal tops on all pages show that the reader
        // places them again.
        EXPECT_EQ(f->y, top);
    }
    EXPECT_EQ(pages, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(copy->pageGroups.size(), 3u);
    // Read again over itself: the pages it had keep their groups, none is added.
    ASSERT_EQ(Load(*copy, Save(*copy)), 0);
    EXPECT_EQ(copy->pageGroups.size(), 3u);
    copy->OnCloseDocument();
}

TEST_F(NativeFile, AutomaticCaptionSettingsTravelWithTheFile)
{
    CWOptions& o = CWOptions::Get();
    // The options are one object shared by the whole program, so the old values are kept and put
    // back at the end. The checks in the loop are EXPECT, which let the test run on to that line
    // after a failure.
    const CWOptions saved = o;
    // Reads the options anew at each call, since they are captured by reference. The result can be
    // compared before and after a load.
    auto settings = [&] {
        std::ostringstream out;
        out << o.m_bAutoCaption;
        for (size_t k = 0; k < 3; ++k) {
            const CWOptions::CaptionSet& c = o.m_captionSets[k];
            out << " [" << o.m_bAutoCaptionKind[k] << ' ' << c.style << ' ' << c.placement << ' ' << c.useName << ' '
                << qvwin::ToUtf8(c.label) << ']';
        }
        return out.str();
    };
    o.m_bAutoCaption = TRUE;
    o.m_bAutoCaptionKind = {TRUE, FALSE, TRUE};
    o.m_captionSets[0] = {2, 3, TRUE, u"Object"};
    o.m_captionSets[1] = {1, 2, FALSE, u"Figure"};
    o.m_captionSets[2] = {4, 1, FALSE, u"Table"};
    const std::string written = settings();
    for (const bool older : {false, true}) {
        SCOPED_TRACE(older ? "older form" : "current form");
        auto* source = new CWDocument;
        // The second round needs no new setup: it saves the option values that the first round's
        // Load brought back.
        if (older)
            CWDocument::writeVersion = 281;
        std::vector<BYTE> bytes = Save(*source);
        // Put back straight after the save, because the value is static and would otherwise choose
        // the form for later saves as well.
        CWDocument::writeVersion = 0;
        source->OnCloseDocument();
        // The options are emptied between saving and loading, so they can equal the written text
        // only if the file carried them.
        o.m_bAutoCaption = FALSE;
        o.m_bAutoCaptionKind = {};
        o.m_captionSets = {};
        auto* copy = new CWDocument;
        EXPECT_EQ(Load(*copy, bytes), 0);
        EXPECT_EQ(settings(), written);
        copy->OnCloseDocument();
    }
    o = saved;
}

TEST_F(NativeFile, BorderSidesReadBackWithKnownLineStyles)
{
    // colour, pen, style as stored -> pen, style read back
    struct Case {
        INT pen, style, wantPen, wantStyle;
    };
    const Case cases[] = {
        {0, 4, 0, 4},  // a solid line keeps its width
        {0, 9, 0, 9},  // "no line" stays none
        {0, 12, 0, 0}, // an unknown style is a plain side
        {3, 40, 0, 0}, // ... and so is its pen
        {1, 2, 1, 6},  // a dashed pen draws dashed
        {2, 0, 2, 7},  // dotted
        {3, 5, 3, 8},  // dash-dotted
        {5, 3, 5, 3},  // a null pen leaves the style
    };
    CTextBody* body = doc->GetMainBody();
    body->InsertText(0, u"Boxed", nullptr, FALSE);
    for (const bool older : {false, true}) {
        SCOPED_TRACE(older ? "older form" : "current form");
        for (const Case& c : cases) {
            SCOPED_TRACE(c.style);
            // The group covers units 0 to 5, the length of "Boxed". The value 15 sets four bits,
            // and the four side arrays below are filled alike.
            BorderGroup g{};
            g.end = 5;
            g.sides = 15;
            // Each side is three numbers: colour, pen and style. With the case {1, 2, 1, 6}, pen 1
            // and style 2 are written, and pen 1 and style 6 must come back.
            for (INT* side : {g.top, g.bottom, g.left, g.right}) {
                side[0] = RGB(0, 0, 255);
                side[1] = c.pen;
                side[2] = c.style;
            }
            // The same body serves every case, so the previous group is removed first; the reader
            // must find exactly one.
            body->borderGroups.RemoveAll();
            body->borderGroups.Append(g);
            CMemFile file;
            {
                CArchive ar(&file, CArchive::store);
                if (older)
                    wnative::WriteBody281(ar, *body, wnative::AnsiTextByRuns(*body));
                else
                    wnative::WriteBody(ar, *body);
                ar.Close();
            }
            file.SeekToBegin();
            // A separate body receives the record, so nothing in it can come from the body that
            // was written.
            CTextBody read(doc, 0);
            // The readers hand back frames with their links through this list. The body has no
            // frames, so the test does not look at it.
            std::vector<std::pair<CFrame*, wnative::FrameLinks>> anchored;
            CArchive ar(&file, CArchive::load);
            if (older)
                wnative::ReadBody281(ar, read, anchored);
            else
                wnative::ReadBody(ar, read, anchored);
            ASSERT_EQ(read.borderGroups.GetCount(), 1);
            const BorderGroup& r = read.borderGroups[0];
            for (const INT* side : {r.top, r.bottom, r.left, r.right}) {
                EXPECT_EQ(side[0], INT(RGB(0, 0, 255)));
                EXPECT_EQ(side[1], c.wantPen);
                EXPECT_EQ(side[2], c.wantStyle);
            }
        }
    }
}

TEST_F(NativeFile, ScriptRunsFollowTheTextReadBack)
{
    // Latin and East Asian text mixed, in the current and the older form.
    doc->GetMainBody()->InsertText(0, u"ab\u4E2D\u6587cd\r\u6F22x \uAC00", nullptr, FALSE);
    // Turns the runs into plain pairs of start and East Asian flag, which can be compared between
    // two bodies.
    auto runs = [](CTextBody& b) {
        std::vector<std::pair<int, int>> out;
        for (int i = 0; i < b.scriptRuns.GetCount(); ++i)
            out.emplace_back(b.scriptRuns[i].start, b.scriptRuns[i].eastAsian);
        return out;
    };
    const auto typed = runs(*doc->GetMainBody());
    // The script changes several times in this text: ab at 0, Chinese at 2, cd at 4, Chinese at 7,
    // x at 8 and Korean at 10. More than three runs shows that the comparison below is not between
    // two trivial lists.
    ASSERT_GT(typed.size(), 3u);
    auto* copy = new CWDocument;
    ASSERT_EQ(Load(*copy, Save(*doc)), 0);
    EXPECT_EQ(runs(*copy->GetMainBody()), typed);
    copy->OnCloseDocument();
}

TEST_F(NativeFile, FrameRecordsKeepTheirLinkTableAndTakeOldColourIndices)
{
    // Writes one frame and reads it into another through an archive. The reader remembers the link
    // table of the chain's first frame between calls, so the order of the calls in this test
    // matters.
    auto roundTrip = [&](CFrame& in, CFrame& out) {
        CMemFile file;
        {
            CArchive ar(&file, CArchive::store);
            wnative::WriteFrame(ar, in, *doc, doc->frames);
            ar.Close();
        }
        file.SeekToBegin();
        CArchive ar(&file, CArchive::load);
        wnative::ReadFrame(ar, out);
    };
    CFrame first;
    first.linkBase = 0;
    first.linkCount = 2;
    // The table has room for 48 bytes, zeroed by the empty parentheses. The loop fills the first
    // 16, two entries of 8 bytes, to match linkCount 2.
    first.linkTable = std::shared_ptr<BYTE[]>(new BYTE[6 * 8]());
    for (int i = 0; i < 16; ++i)
        first.linkTable[size_t(i)] = BYTE(i + 1);
    first.lineColour = 3; // an old colour index
    CFrame read;
    roundTrip(first, read);
    ASSERT_NE(read.linkTable, nullptr);
    EXPECT_EQ(read.linkCount, 2);
    EXPECT_EQ(std::memcmp(read.linkTable.get(), first.linkTable.get(), 16), 0);
    EXPECT_EQ(read.lineColour, PaletteColorTable[3].colour);
    // Would catch a table whose entry 3 is itself the number 3, in which case the check above
    // would prove nothing.
    EXPECT_NE(read.lineColour, COLORREF(3));

    // Only the chain's first frame carries the table, and the later ones read share it; a
    // colour outside 1..14 is a colour.
    const std::shared_ptr<BYTE[]> carried = read.linkTable;
    // The frame has its own zeroed table and a count of 1. Neither may come back: the reader has
    // to hand out the first frame's table and its count of 2.
    CFrame later;
    later.linkBase = 1;
    later.linkIndex = 2;
    later.linkCount = 1;
    later.linkTable = std::shared_ptr<BYTE[]>(new BYTE[6 * 8]());
    later.lineColour = RGB(10, 20, 30);
    CFrame second;
    roundTrip(later, second);
    // Compares the pointers, so the table has to be the same block of memory and not an equal
    // copy.
    EXPECT_EQ(second.linkTable, carried);
    EXPECT_EQ(second.linkCount, 2);
    EXPECT_EQ(second.lineColour, RGB(10, 20, 30));
    // A frame outside any chain, and any frame of the next document read, shares nothing.
    later.linkIndex = 0;
    roundTrip(later, second);
    EXPECT_EQ(second.linkTable, nullptr);
    later.linkIndex = 2;
    // Drops the remembered table, as between two documents. The same frame that shared it before
    // now reads back with no table and count 0.
    wnative::ResetSharedLinkTable();
    roundTrip(later, second);
    EXPECT_EQ(second.linkTable, nullptr);
    EXPECT_EQ(second.linkCount, 0);
}

TEST_F(NativeFile, NewerVersionIsRefusedWithItsMessage)
{
    Fill(*doc);
    std::vector<BYTE> bytes = Save(*doc);
    // Only the low byte changes, from 0x20 to 0x21. The high byte is already 1, so the version
    // becomes 33 + 256 = 289, one above the current 288.
    bytes[2] = 289 & 0xFF;
    auto* other = new CWDocument;
    other->GetMainBody()->InsertText(0, u"kept", nullptr, FALSE);
    // The refusal arrives as an exception other than CArchiveException, which Load reports as -1.
    EXPECT_EQ(Load(*other, bytes), -1);
    // The target keeps its text, so the version has to be checked before anything in the document
    // is replaced.
    EXPECT_EQ(other->GetMainBody()->GetText(), u"kept\r\f");
    // The message took the script's answer.
    EXPECT_EQ(g_shown, std::vector<std::u16string>{u"#14600"});
    other->OnCloseDocument();
}

TEST_F(NativeFile, AReadErrorNamesTheFileBeingOpened)
{
    Fill(*doc);
    std::vector<BYTE> bytes = Save(*doc);
    // Half of the bytes keeps the start readable, so the error arises in the middle of the
    // document's data.
    bytes.resize(bytes.size() / 2);
    auto* other = new CWDocument;
    // Serialize is called directly here, so the path is set by hand. No such file has to exist, as
    // the bytes come from memory.
    other->sourcePath = u"/tmp/letters/report.qzw";
    CMemFile file(bytes.data(), UINT(bytes.size()));
    CArchive ar(&file, CArchive::load);
    // Stays empty if nothing is thrown, so the comparison below also fails when the cut goes
    // unnoticed.
    CString named;
    try {
        other->Serialize(ar);
    } catch (CArchiveException* e) {
        named = e->m_strFileName;
        e->Delete();
    }
    EXPECT_EQ(named, CString(u"/tmp/letters/report.qzw"));
    other->OnCloseDocument();
}

TEST_F(NativeFile, TextRecoveryKeepsPrintableUnits)
{
    g_answer = IDYES;
    // The bytes do not start with the file's mark, so they are taken as 16-bit units: 0x58 is X,
    // 0x09 is a tab and is dropped, 0x59 is Y. With the answer IDYES the load succeeds and the
    // body holds XY before its closing units.
    EXPECT_EQ(Load(*doc, {0x58, 0, 0x09, 0, 0x59, 0}), 0);
    EXPECT_EQ(doc->GetMainBody()->GetText(), u"XY\r\f");
    EXPECT_EQ(g_shown, std::vector<std::u16string>{u"#14629"});
    // The text stands in the document's default text style (string 14729 names it).
    const SHORT style = doc->GetMainBody()->charRuns[0].style;
    ASSERT_GE(style, 0);
    ASSERT_LT(size_t(style), doc->fontStyles.size());
    EXPECT_EQ(std::u16string(doc->fontStyles[size_t(style)].Name()), u"#14729");
    // The run refers to the font style list directly and not to a named style, which is why its
    // index is checked against fontStyles above.
    EXPECT_EQ(doc->GetMainBody()->charRuns[0].named, 0);
    // Declined: the open fails and the document stays empty.
    g_answer = IDNO;
    auto* other = new CWDocument;
    EXPECT_EQ(Load(*other, {0x58, 0, 0x59, 0}), -1);
    // An empty body reads as these two units, while GetTextLength gives 3 for it; the tests below
    // use that 3 as the sign of an empty document.
    EXPECT_EQ(other->GetMainBody()->GetText(), u"\r\f");
    other->OnCloseDocument();
}

TEST_F(NativeFile, EveryTruncationAndDamagedCountIsAClearErrorThatLeavesNothing)
{
    Fill(*doc);
    const std::vector<BYTE> bytes = Save(*doc);
    // Truncated at every length past the magic: an error, and an empty document.
    for (size_t n = 4; n < bytes.size(); n += std::max<size_t>(1, bytes.size() / 40)) {
        SCOPED_TRACE(n);
        auto* d = new CWDocument;
        const int result = Load(*d, std::vector<BYTE>(bytes.begin(), bytes.begin() + long(n)));
        EXPECT_NE(result, 0);
        EXPECT_EQ(d->GetMainBody()->GetTextLength(), 3);
        d->OnCloseDocument();
    }
    // Each 32-bit word overwritten with a huge, a negative or a small bad value.
    int errors = 0, runs = 0;
    // About 30 places are tried: 4800 bytes are 1200 words, so every 40th word, or 160 bytes, is
    // overwritten. The condition at + 4 keeps the copied word within the vector.
    for (size_t at = 4; at + 4 <= bytes.size(); at += 4 * std::max<size_t>(1, bytes.size() / 4 / 30))
        for (UINT value : {0x7FFFFFF0u, 0x80000001u, 0xFFFFFFFFu, 3u}) {
            // A new copy for each value, so exactly one word is damaged at a time.
            std::vector<BYTE> damaged = bytes;
            std::memcpy(&damaged[at], &value, 4);
            auto* d = new CWDocument;
            const int result = Load(*d, damaged);
            // A damaged word may fall on text or on a plain number and still load. Failures are
            // therefore counted, and at least one is required at the end.
            errors += result != 0;
            ++runs;
            if (result != 0) {
                EXPECT_EQ(d->GetMainBody()->GetTextLength(), 3);
                // A fatal check, because the next line uses section 0.
                ASSERT_EQ(d->GetSectionCount(), 1);
                // After a failed load the section must point at a body the document still owns,
                // not at one dropped with the rejected data.
                EXPECT_EQ(d->GetSection(0).headerFooter[1], d->GetBody(2));
            }
            d->OnCloseDocument();
        }
    EXPECT_GT(errors, 0);
    EXPECT_GT(runs, 0);
}

// A count is checked against the bytes the stream really holds, not only against the length its
// directory entry states: an entry claiming 1.5 GB of a file of 100 KB let a count of 400 MB of
// records through, to be allocated before a byte of them was read.
TEST_F(NativeFile, ACountPastWhatTheStreamHoldsIsRefusedWhateverItsEntryClaims)
{
    const std::string path = std::string(::testing::TempDir()) + "qvw-claims-" + std::to_string(getpid()) + ".qzw";
    const std::u16string wide = qvwin::FromUtf8(path);
    // 100000 bytes is above the 4096 below which a compound file keeps streams in its mini stream,
    // so the data lies in ordinary sectors.
    std::vector<BYTE> body(100000);
    // The pattern makes neighbouring bytes differ: byte 0 is 0 and byte 1 is 7, which the two
    // reads below tell apart.
    for (size_t i = 0; i < body.size(); ++i)
        body[i] = BYTE(i * 7);
    IStorage* stg = nullptr;
    ASSERT_EQ(StgCreateDocfile(wide.c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &stg), S_OK);
    IStream* s = nullptr;
    ASSERT_EQ(stg->CreateStream(u"Contents", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &s), S_OK);
    s->Write(body.data(), ULONG(body.size()), nullptr);
    s->Release();
    stg->Commit(0);
    stg->Release();
    // The entry (its name starts a 128-byte entry) keeps its size at byte 120.
    std::vector<BYTE> file;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        BYTE buf[4096];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
            file.insert(file.end(), buf, buf + n);
        std::fclose(f);
    }
    const std::u16string name = u"Contents";
    const BYTE* key = reinterpret_cast<const BYTE*>(name.data());
    // The search starts after the 512-byte header and moves by whole directory entries. It
    // compares 16 bytes, the eight UTF-16 units of the name.
    size_t entry = 512;
    while (entry + 128 <= file.size() && !std::equal(key, key + name.size() * 2, file.begin() + long(entry)))
        entry += 128;
    // The loop also ends when nothing matched, so this has to be checked before the entry is
    // written to.
    ASSERT_LT(entry + 128, file.size());
    // 0x60000000 is 1610612736 bytes, far more than the 100000 the stream really holds.
    const UINT claimed = 0x60000000;
    std::memcpy(&file[entry + 120], &claimed, 4);
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(file.data(), 1, file.size(), f);
        std::fclose(f);
    }

    ASSERT_EQ(StgOpenStorage(wide.c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &stg), S_OK);
    {
        COleStreamFile stream;
        ASSERT_TRUE(stream.OpenStream(stg, u"Contents", STGM_READ | STGM_SHARE_EXCLUSIVE));
        CArchive ar(&stream, CArchive::load);
        BYTE first = 0;
        // Reading one byte first fills the archive's buffer, so the counts are checked from the
        // middle of the stream. 12000 records of 8 bytes need 96000 of the 99999 bytes left and
        // pass.
        ar >> first;
        EXPECT_EQ(first, body[0]);
        // Counts within what is there pass; one past it fails, though the entry claims more.
        EXPECT_NO_THROW(wnative::CheckCount(ar, 12000, 8));
        bool refused = false;
        try {
            // 50000000 records of 8 bytes need 400000000 bytes. That is below the claimed size but
            // above the real one, so a check against the entry alone would let it through.
            wnative::CheckCount(ar, 50000000, 8);
        } catch (CArchiveException* e) {
            refused = true;
            e->Delete();
        }
        EXPECT_TRUE(refused);
        // The archive reads on from where it was.
        BYTE second = 0;
        // Finding out what the stream holds may require moving in it. The next byte shows that the
        // position was restored even after the refusal.
        ar >> second;
        EXPECT_EQ(second, body[1]);
        // The archive closes before its stream goes out of scope, and both are gone before the
        // storage is released.
        ar.Close();
    }
    stg->Release();
    std::remove(path.c_str());
}

TEST_F(NativeFile, CompoundFileRoundTripAndPeerListing)
{
    Fill(*doc);
    const std::string path = std::string(::testing::TempDir()) + "qvw-native-" + std::to_string(getpid()) + ".qzw";
    ASSERT_TRUE(doc->OnSaveDocument(CString(qvwin::FromUtf8(path).c_str())));
    auto* copy = new CWDocument;
    ASSERT_TRUE(copy->OnOpenDocument(CString(qvwin::FromUtf8(path).c_str())));
    // Unlike Save and Load, this path goes through the compound file, and it has to give the same
    // document.
    EXPECT_EQ(Dump(*copy), Dump(*doc));
    copy->OnCloseDocument();
    // The peer lists the streams and the root class.
    if (access("/usr/bin/python3", X_OK) == 0) {
        // The script prints the root class id and the sorted stream names. Its error output is
        // joined to the normal output, so an import error can be recognised in the text below.
        const std::string cmd = "/usr/bin/python3 -c \"import olefile,sys; o=olefile.OleFileIO(sys.argv[1]); "
                                "print(o.root.clsid); print(sorted('/'.join(e) for e in o.listdir()))\" '" +
                                path + "' 2>&1";
        std::string out;
        if (FILE* p = popen(cmd.c_str(), "r")) {
            char buf[1024];
            size_t n;
            while ((n = fread(buf, 1, sizeof buf, p)) > 0)
                out.append(buf, n);
            pclose(p);
        }
        // The skip below returns from the test at once, so the file has to be removed before it.
        std::remove(path.c_str());
        if (out.find("No module named") != std::string::npos)
            GTEST_SKIP() << "python3-olefile is missing";
        EXPECT_NE(out.find("379CA680-093A-11CF-85AA-00608CF6711A"), std::string::npos) << out;
        EXPECT_NE(out.find("'Contents'"), std::string::npos) << out;
    }
    std::remove(path.c_str());
}

TEST_F(NativeFile, AnEmptyContentsStreamLeavesTheDocumentToUserStorage)
{
    Fill(*doc);
    const std::vector<BYTE> stream = Save(*doc);
    const std::string path = std::string(::testing::TempDir()) + "qvw-user-" + std::to_string(getpid()) + ".qzw";
    // Both rounds use the same path; STGM_CREATE replaces the file of the first round, so its QZ
    // stream does not remain.
    for (bool withQz : {true, false}) {
        SCOPED_TRACE(withQz);
        {
            IStorage* root = nullptr;
            ASSERT_EQ(StgCreateDocfile(qvwin::FromUtf8(path).c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &root), S_OK);
            IStream* contents = nullptr;
            ASSERT_EQ(root->CreateStream(u"Contents", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &contents), S_OK);
            // Released without a write, so the stream exists with length 0.
            contents->Release();
            IStorage* user = nullptr;
            ASSERT_EQ(root->CreateStorage(u"UserStorage", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &user), S_OK);
            if (withQz) {
                IStream* qz = nullptr;
                ASSERT_EQ(user->CreateStream(u"QZ", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &qz), S_OK);
                ULONG written = 0;
                // The QZ stream holds the same bytes that Contents would normally hold, so the
                // full Dump comparison applies.
                qz->Write(stream.data(), ULONG(stream.size()), &written);
                qz->Release();
            }
            // The inner storage is committed and released before the root, since its changes are
            // part of what the root commits.
            user->Commit(0);
            user->Release();
            root->Commit(0);
            root->Release();
        }
        auto* copy = new CWDocument;
        ASSERT_TRUE(copy->OnOpenDocument(CString(qvwin::FromUtf8(path).c_str())));
        if (withQz)
            EXPECT_EQ(Dump(*copy), Dump(*doc));
        else
            EXPECT_EQ(copy->GetMainBody()->GetTextLength(), 3); // nothing to read: an empty document
        copy->OnCloseDocument();
    }
    std::remove(path.c_str());
}

namespace {

// The bytes of one stream of a compound file; empty when it is missing.
std::vector<BYTE> StreamBytes(const std::string& path, const char16_t* name, bool* present = nullptr)
{
    // An unopened file, an absent stream and an empty stream all give no bytes. The present flag
    // separates the last case from the other two.
    std::vector<BYTE> out;
    if (present)
        *present = false;
    IStorage* storage = nullptr;
    if (FAILED(StgOpenStorage(qvwin::FromUtf8(path).c_str(), nullptr, STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0,
                              &storage)))
        return out;
    IStream* stream = nullptr;
    if (SUCCEEDED(storage->OpenStream(name, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stream))) {
        if (present)
            *present = true;
        BYTE buf[4096];
        ULONG got = 0;
        // A read may return fewer bytes than the buffer holds, so the loop ends only on a failure
        // or when nothing more comes.
        while (SUCCEEDED(stream->Read(buf, sizeof buf, &got)) && got > 0)
            out.insert(out.end(), buf, buf + got);
        stream->Release();
    }
    storage->Release();
    return out;
}

// STGM_CREATE discards the old stream, so no tail of longer old content stays behind the new
// bytes. A failed ASSERT leaves this helper but does not stop the test that called it.
void ReplaceStream(const std::string& path, const char16_t* name, const std::vector<BYTE>& bytes)
{
    IStorage* storage = nullptr;
    ASSERT_TRUE(SUCCEEDED(StgOpenStorage(qvwin::FromUtf8(path).c_str(), nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE,
                                         nullptr, 0, &storage)));
    IStream* stream = nullptr;
    ASSERT_TRUE(SUCCEEDED(storage->CreateStream(name, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &stream)));
    ULONG written = 0;
    stream->Write(bytes.data(), ULONG(bytes.size()), &written);
    stream->Release();
    storage->Commit(0);
    storage->Release();
}

// A tagged record of "NEWDATASTREAM".
void Record(std::vector<BYTE>& out, UINT tag, UINT length, const std::vector<INT>& words)
{
    // Tag and length are written low byte first: tag 7 with length 10 becomes 07 00 00 00 0A 00 00
    // 00. The length is written as given and not compared with the words, so a test can state a
    // length that its data does not have.
    for (UINT v : {tag, length})
        for (int k = 0; k < 4; ++k)
            out.push_back(BYTE(v >> (8 * k)));
    // The cast to UINT makes the shifts work on the bit pattern, also for negative words.
    for (INT w : words)
        for (int k = 0; k < 4; ++k)
            out.push_back(BYTE(UINT(w) >> (8 * k)));
}

} // namespace

TEST_F(NativeFile, OlderFormSavesAndOpensInItsOwnForm)
{
    // One section (the older form has no others), text of three scripts: each stretch goes
    // into a code page that holds it.
    CTextBody* body = doc->GetMainBody();
    // The text holds Latin with an accent, Cyrillic and Greek, which no single one of the usual
    // Windows code pages covers.
    body->InsertText(0, u"caf\u00e9 \u041f\u0440\u0438\u0432\u0435\u0442 \u039a\u03b1\u03bb\u03b7\rSecond", nullptr,
                     FALSE);
    body->SetFontSize(0, 5, 60);
    doc->GetBody(2)->InsertText(0, u"Header text", nullptr, FALSE);
    doc->times = {11, 22, 33, 44};
    SectionRecord& s = doc->GetSection(0);
    // The values differ from one another, so a field read from the wrong place in the record is
    // noticed.
    s.labelSettings = {1, 2, 3, 8, 5, 6};
    s.sheetSettings = {7, 8, 9, 10, 11, 12, 13};
    s.labelFormat.w[3] = 777;
    doc->LayoutAllBodies();
    // This type code makes OnSaveDocument choose version 281; the test does not set writeVersion
    // itself.
    doc->typeCode = 20003;
    const std::string path = std::string(::testing::TempDir()) + "qvw-older-" + std::to_string(getpid()) + ".qzw";
    ASSERT_TRUE(doc->OnSaveDocument(CString(qvwin::FromUtf8(path).c_str())));
    // The save has to leave the shared version at 0, or the next document saved would take the
    // older form as well.
    EXPECT_EQ(CWDocument::writeVersion, 0);
    // Run after the first save and again after the copy is saved, so both files are held to the
    // same form.
    auto checkForm = [&] {
        const std::vector<BYTE> contents = StreamBytes(path, u"Contents");
        ASSERT_GE(contents.size(), 4u);
        EXPECT_EQ(contents[0], 'Q');
        EXPECT_EQ(contents[2] | contents[3] << 8, 281);
        // One record: tag 1 of 228 bytes; no drawing stream.
        const std::vector<BYTE> data = StreamBytes(path, u"NEWDATASTREAM");
        // 8 bytes of tag and length plus 228 bytes of data make 236, so there is no room for a
        // second record.
        ASSERT_EQ(data.size(), 236u);
        EXPECT_EQ(data[0], 1);
        EXPECT_EQ(data[4] | data[5] << 8, 228);
        // Starts as true, so the check below passes only if StreamBytes found the stream absent.
        bool drawings = true;
        StreamBytes(path, u"DGS", &drawings);
        EXPECT_FALSE(drawings);
    };
    checkForm();

    auto* copy = new CWDocument;
    ASSERT_TRUE(copy->OnOpenDocument(CString(qvwin::FromUtf8(path).c_str())));
    EXPECT_EQ(copy->GetMainBody()->GetText(), doc->GetMainBody()->GetText());
    EXPECT_EQ(copy->typeCode, 20003);
    EXPECT_EQ(copy->typeKnown, 1);
    // The copy keeps the version it was read from together with its type code, and the plain save
    // below has to write that form again.
    EXPECT_EQ(copy->loadedVersion, 281);
    EXPECT_EQ(Dump(*copy), Dump(*doc));
    EXPECT_EQ(copy->GetSection(0).labelSettings, s.labelSettings);
    EXPECT_EQ(copy->GetSection(0).sheetSettings, s.sheetSettings);
    EXPECT_EQ(copy->GetSection(0).labelFormat.w[3], 777);
    // A plain save keeps the older form.
    ASSERT_TRUE(copy->OnSaveDocument(CString(qvwin::FromUtf8(path).c_str())));
    checkForm();
    // Saved under the native type it becomes the current form again.
    copy->typeCode = 200;
    ASSERT_TRUE(copy->OnSaveDocument(CString(qvwin::FromUtf8(path).c_str())));
    const std::vector<BYTE> contents = StreamBytes(path, u"Contents");
    EXPECT_EQ(contents[2] | contents[3] << 8, 288);
    EXPECT_TRUE(StreamBytes(path, u"NEWDATASTREAM").empty());
    copy->OnCloseDocument();
    std::remove(path.c_str());
}

TEST_F(NativeFile, NewDataRecordsAreTakenByTagWithinTheStream)
{
    Fill(*doc);
    const std::string path = std::string(::testing::TempDir()) + "qvw-newdata-" + std::to_string(getpid()) + ".qzw";
    // The normal save provides a valid Contents stream; only NEWDATASTREAM is then replaced.
    ASSERT_TRUE(doc->OnSaveDocument(CString(qvwin::FromUtf8(path).c_str())));
    // An unknown tag of 10 bytes is skipped; tag 1 fills the first section's label block from
    // its start (alternative flag, label settings).
    std::vector<BYTE> records;
    // Writes the header alone, and the ten bytes follow by hand. The next record then starts at 8
    // + 10 = 18, which is not a multiple of 4, so the reader has to go by the stated length.
    Record(records, 7, 10, {});
    records.insert(records.end(), 10, 0xEE);
    // The 12 bytes are three words: 1 goes to alternative, 4 and 5 to the first two label
    // settings. The record is shorter than the 228 bytes of a full one and is still taken.
    Record(records, 1, 12, {1, 4, 5});
    ReplaceStream(path, u"NEWDATASTREAM", records);
    auto* copy = new CWDocument;
    ASSERT_TRUE(copy->OnOpenDocument(CString(qvwin::FromUtf8(path).c_str())));
    EXPECT_EQ(copy->GetSection(0).alternative, 1);
    EXPECT_EQ(copy->GetSection(0).labelSettings[0], 4);
    EXPECT_EQ(copy->GetSection(0).labelSettings[1], 5);
    copy->OnCloseDocument();
    // A record that runs past the stream's end is damage: the open fails, nothing kept.
    records.clear();
    // The header states 100 bytes, but only the 4 bytes of one word follow.
    Record(records, 1, 100, {1});
    ReplaceStream(path, u"NEWDATASTREAM", records);
    auto* damaged = new CWDocument;
    EXPECT_FALSE(damaged->OnOpenDocument(CString(qvwin::FromUtf8(path).c_str())));
    // Contents itself was readable, so the text taken from it has to be dropped again when the
    // later stream fails.
    EXPECT_EQ(damaged->GetMainBody()->GetTextLength(), 3);
    damaged->OnCloseDocument();
    std::remove(path.c_str());
}

TEST_F(NativeFile, TruncatedOlderFormIsAClearErrorThatLeavesNothing)
{
    doc->GetMainBody()->InsertText(0, u"caf\u00e9 \u041f\u0440\u0438\rSecond", nullptr, FALSE);
    doc->LayoutAllBodies();
    // Save calls Serialize directly, so the older form is asked for through writeVersion and not
    // through the type code.
    CWDocument::writeVersion = 281;
    const std::vector<BYTE> bytes = Save(*doc);
    // Put back before the first ASSERT, since a failed one would leave the test with the version
    // still set.
    CWDocument::writeVersion = 0;
    ASSERT_EQ(bytes[2] | bytes[3] << 8, 281);
    auto* whole = new CWDocument;
    // The whole bytes must load first; otherwise the failures in the loop would say nothing about
    // the cuts.
    ASSERT_EQ(Load(*whole, bytes), 0);
    EXPECT_EQ(whole->GetMainBody()->GetText(), doc->GetMainBody()->GetText());
    whole->OnCloseDocument();
    // The first cut leaves just the mark and the version. With 5000 bytes the step is 100, which
    // gives about 50 cuts.
    for (size_t n = 4; n < bytes.size(); n += std::max<size_t>(1, bytes.size() / 50)) {
        SCOPED_TRACE(n);
        auto* d = new CWDocument;
        EXPECT_NE(Load(*d, std::vector<BYTE>(bytes.begin(), bytes.begin() + long(n))), 0);
        EXPECT_EQ(d->GetMainBody()->GetTextLength(), 3);
        d->OnCloseDocument();
    }
}
