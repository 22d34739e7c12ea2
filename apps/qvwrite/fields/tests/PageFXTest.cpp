// Text effects in the line: kept through the native file's "PageFX" stream, refused when their
// records are damaged, printed as a picture, sized within their limits and copied whole.
#include "apps/qvwrite/fields/PageFX.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/document/tests/WriteTestEnv.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/undo/FieldOps.h"

#include "platform/com/StgApi.h"
#include "platform/mfcui/OleDoc.h"
#include "platform/win/Utf.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Filled through the hook by the code under test and shared by the whole process, so SetUp clears
// it, and a test that counts messages clears it again before the step it measures.
std::vector<std::u16string> g_shown;
// Answers IDOK at once, so a test runs on without a user. A null text is stored as an empty
// string, which keeps one entry for each message.
int RecordMessage(LPCWSTR text, UINT, UINT)
{
    g_shown.emplace_back(text ? text : u"");
    return IDOK;
}

// Gives the command's standard output, or an empty string when it can't be started. The exit
// status is dropped, so callers have to judge success by the text itself.
std::string Output(const std::string& cmd)
{
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        pclose(p);
    }
    return out;
}

class PageEffects : public qvwtest::WriteTest {
protected:
    void SetUp() override
    {
        WriteTest::SetUp();
        // The process id keeps test processes running side by side off each other's file. Tests
        // within one process reuse the name, hence the removal in TearDown.
        path = std::string(::testing::TempDir()) + "qvw-pagefx-" + std::to_string(getpid()) + ".qzw";
        g_shown.clear();
        qvmfc::SetMessageBoxHook(RecordMessage);
    }
    void TearDown() override
    {
        qvmfc::SetMessageBoxHook(nullptr);
        std::remove(path.c_str());
        WriteTest::TearDown();
    }
    // Returned by value: a pointer from Path().GetString() is good until the end of the full
    // expression, which covers the call it is passed to.
    CString Path() const { return CString(qvwin::FromUtf8(path).c_str()); }
    // "Before " + effect + " after", the effect 3 by 1.5 cm with a look of its own.
    CWDocument* NewDocument()
    {
        auto* doc = new CWDocument;
        doc->recordUndo = 0;
        CTextBody* body = doc->GetMainBody();
        // "Before " is seven characters, so position 7 lies between the two blanks and the effect
        // gets one on either side.
        body->InsertText(0, u"Before  after", nullptr, FALSE);
        auto* effect = new GPageFX(7, body);
        effect->m_fx.SetText(CString(u"Wave"));
        effect->m_fx.SetFontName(CString(u"Arial"));
        effect->m_fx.m_nCurShape = 5;
        // Three different channel bytes (red 0x56, green 0x34, blue 0x12), so a swapped or lost
        // channel would show on reading back.
        effect->m_fx.m_clrBody1 = 0x00123456;
        effect->m_fx.SetBackGradient(3);
        // In tenths of a millimetre: 300 by 150 is 30 by 15 mm, the size the printing test
        // measures.
        effect->SetSize(300, 150);
        body->InsertField(effect, FALSE);
        doc->LayoutAllBodies();
        return doc;
    }
    // Opens the storage exclusively, so the document is closed first. A failed open is reported
    // and gives an empty vector; ASSERT can't be used in a function that returns a value, hence
    // the null checks on stg.
    std::vector<BYTE> ReadStream(const char16_t* name)
    {
        IStorage* stg = nullptr;
        EXPECT_TRUE(SUCCEEDED(StgOpenStorage(Path().GetString(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &stg)));
        std::vector<BYTE> bytes;
        COleStreamFile file;
        if (stg && file.OpenStream(stg, name, STGM_READ | STGM_SHARE_EXCLUSIVE)) {
            bytes.resize(size_t(file.GetLength()));
            file.Read(bytes.data(), UINT(bytes.size()));
            file.Close();
        }
        if (stg)
            stg->Release();
        return bytes;
    }
    // Replaces one stream and leaves the rest of the saved file alone. STGM_CREATE drops the old
    // stream, so shorter bytes leave no old tail behind. A failed ASSERT here returns from this
    // helper, not from the calling test.
    void WriteStream(const char16_t* name, const std::vector<BYTE>& bytes)
    {
        IStorage* stg = nullptr;
        ASSERT_TRUE(SUCCEEDED(StgOpenStorage(Path().GetString(), nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, nullptr, 0, &stg)));
        COleStreamFile file;
        ASSERT_TRUE(file.CreateStream(stg, name, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE));
        file.Write(bytes.data(), UINT(bytes.size()));
        file.Close();
        stg->Commit(0);
        stg->Release();
    }
    std::string path;
};

} // namespace

TEST_F(PageEffects, NativeSaveAndOpenKeepTheEffectItsSizeAndLook)
{
    // The current form and the older one both carry the effect's record.
    for (const INT version : {0, 281}) {
        SCOPED_TRACE(version);
        CWDocument* doc = NewDocument();
        CWDocument::writeVersion = version;
        ASSERT_TRUE(doc->OnSaveDocument(Path()));
        // The version belongs to the class, not to one document, so it is set back before anything
        // else is saved.
        CWDocument::writeVersion = 0;
        doc->OnCloseDocument();
        auto* copy = new CWDocument;
        ASSERT_TRUE(copy->OnOpenDocument(Path())) << (g_shown.empty() ? "" : qvwin::ToUtf8(g_shown[0]));
        CTextBody* body = copy->GetMainBody();
        EXPECT_EQ(body->GetTextRange(0, 7), u"Before ");
        ASSERT_EQ(body->fields.GetCount(), 1);
        auto* effect = dynamic_cast<GPageFX*>(body->fields[0]);
        ASSERT_NE(effect, nullptr) << "the caption placeholder is replaced by the effect";
        EXPECT_EQ(effect->m_nPos, 7);
        // The reopened effect must point at the new document's body; the first document is already
        // closed.
        EXPECT_EQ(effect->m_pBody, body);
        EXPECT_EQ(std::u16string(effect->GetText(0)), u"Wave");
        EXPECT_EQ(effect->m_nWidth, 300);
        EXPECT_EQ(effect->m_nHeight, 150);
        EXPECT_EQ(effect->m_rcDraw.right - effect->m_rcDraw.left, 300);
        EXPECT_EQ(effect->m_fx.m_nCurShape, 5);
        EXPECT_EQ(effect->m_fx.m_clrBody1, COLORREF(0x00123456));
        // NewDocument sets the gradient and not this field directly, yet both have to come back.
        EXPECT_EQ(effect->m_fx.m_nBackFill, 1);
        EXPECT_EQ(effect->m_fx.m_nBackGradient, 3);
        copy->OnCloseDocument();
    }
}

TEST_F(PageEffects, UndoOfAResizeBringsTheOldSizeBackAndRedoTheNew)
{
    CWDocument* doc = NewDocument();
    CTextBody* body = doc->GetMainBody();
    auto* effect = static_cast<GPageFX*>(body->fields[0]);
    // Built before the size changes, so it can hold the old 300 by 150. The new size isn't passed
    // to it, so it must pick up 600 by 200 later for Redo to restore.
    CWOpResize op(0, body, 7);
    effect->SetSize(600, 200);
    ASSERT_EQ(op.Undo(), 1);
    EXPECT_EQ(effect->m_nWidth, 300);
    EXPECT_EQ(effect->m_nHeight, 150);
    ASSERT_EQ(op.Redo(), 1);
    EXPECT_EQ(effect->m_nWidth, 600);
    EXPECT_EQ(effect->m_nHeight, 200);
    doc->OnCloseDocument();
}

TEST_F(PageEffects, DamagedEffectRecordsAreTheDamagedFileError)
{
    CWDocument* doc = NewDocument();
    ASSERT_TRUE(doc->OnSaveDocument(Path()));
    doc->OnCloseDocument();
    const std::vector<BYTE> good = ReadStream(u"PageFX");
    // The main body's part comes first: its count, then kind 13 and the position; six empty
    // counts of the other bodies follow the list index, and the page background ends the stream.
    ASSERT_GT(good.size(), 60u);
    ASSERT_EQ(good[4], 13);
    // The six empty counts take 4 bytes each, 24 in all. That puts tail just behind the list
    // index, which fills bytes tail - 4 to tail - 1.
    const size_t tail = good.size() - qvwtest::PageBackgroundRecordSize() - 24;
    // Both start at values the checks below refuse, so 7 and 0 must really come from the stream.
    UINT pos = 0, index = 5;
    std::memcpy(&pos, &good[5], 4);
    std::memcpy(&index, &good[tail - 4], 4);
    ASSERT_EQ(pos, 7u);
    ASSERT_EQ(index, 0u);
    // Takes the bytes by value, so each case damages its own copy and good stays whole for the
    // last open.
    auto put = [](std::vector<BYTE> b, size_t at, UINT v) {
        std::memcpy(&b[at], &v, 4);
        return b;
    };
    struct Case {
        const char* what;
        std::vector<BYTE> bytes;
    } cases[] = {
        {"position other than the placeholder's", put(good, 5, 3)},
        {"list index past the list", put(good, tail - 4, 1)},
        {"negative list index", put(good, tail - 4, 0xFFFFFFFF)},
        {"cut inside the effect's own record", std::vector<BYTE>(good.begin(), good.begin() + 40)},
        {"cut before the list index", std::vector<BYTE>(good.begin(), good.begin() + long(tail - 2))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteStream(u"PageFX", c.bytes);
        // Exactly one message is expected per case, so those of the case before must go.
        g_shown.clear();
        auto* d = new CWDocument;
        EXPECT_FALSE(d->OnOpenDocument(Path()));
        ASSERT_EQ(g_shown.size(), 1u);
        EXPECT_EQ(d->GetMainBody()->fields.GetCount(), 0) << "nothing of the file is kept";
        d->OnCloseDocument();
    }
    // The same helper writes the undamaged bytes back and the file opens: the refusals came from
    // the damage, not from rewriting the stream.
    WriteStream(u"PageFX", good);
    auto* d = new CWDocument;
    EXPECT_TRUE(d->OnOpenDocument(Path()));
    EXPECT_NE(dynamic_cast<GPageFX*>(d->GetMainBody()->fields[0]), nullptr);
    d->OnCloseDocument();
}

TEST_F(PageEffects, APrintedEffectIsAPictureOfItsSizeInTheText)
{
    if (access("/usr/bin/pdfimages", X_OK) != 0 || access("/usr/bin/pdftotext", X_OK) != 0)
        GTEST_SKIP() << "poppler-utils is missing";
    CWDocument* doc = NewDocument();
    const std::string pdf = path + ".pdf";
    ASSERT_TRUE(doc->SavePdf(CString(qvwin::FromUtf8(pdf).c_str())));
    doc->OnCloseDocument();
    const std::string images = Output("/usr/bin/pdfimages -list '" + pdf + "'");
    const std::string text = Output("/usr/bin/pdftotext '" + pdf + "' -");
    // Removed before the checks, since a failed ASSERT leaves the test at once and TearDown
    // removes just the .qzw file.
    std::remove(pdf.c_str());
    // A header, a rule and one line for the effect's picture.
    int lines = 0;
    for (char ch : images)
        lines += ch == '\n';
    ASSERT_EQ(lines, 3) << images;
    // Its pixels over its resolution give the effect's 30 by 15 mm.
    std::istringstream row(images.substr(images.rfind('-') + 1));
    // Read in the order of the tool's columns. If a word doesn't fit, the later numbers stay 0 and
    // the resolution checks stop the test before the division.
    std::string page, num, type, colour, comp, bpc, enc, interp, object, generation;
    double width = 0, height = 0, xppi = 0, yppi = 0;
    row >> page >> num >> type >> width >> height >> colour >> comp >> bpc >> enc >> interp >> object >> generation >>
        xppi >> yppi;
    ASSERT_EQ(type, "image") << images;
    ASSERT_GT(xppi, 0);
    ASSERT_GT(yppi, 0);
    // For example, 354 pixels at 300 per inch are 354 * 25.4 / 300 = 29.97 mm. The half millimetre
    // allows for rounding to whole pixels.
    EXPECT_NEAR(width * 25.4 / xppi, 30.0, 0.5) << images;
    EXPECT_NEAR(height * 25.4 / yppi, 15.0, 0.5) << images;
    EXPECT_NE(text.find("Before"), std::string::npos) << text;
    EXPECT_NE(text.find("after"), std::string::npos) << text;
}

TEST_F(PageEffects, SizesStayWithinLimitsAndACopyHasItsOwnEffect)
{
    CWDocument* doc = NewDocument();
    auto* effect = static_cast<GPageFX*>(doc->GetMainBody()->fields[0]);
    // Size asked for, then size kept. Each side is limited by itself: 10 by 9999 becomes 25 by
    // 2540, and zero or less becomes 25. The last case fits as it is and leaves the 800 wide
    // effect that is duplicated below.
    struct Case {
        int w, h, cw, ch;
    } cases[] = {{10, 9999, 25, 2540}, {25, 2540, 25, 2540}, {-5, 0, 25, 25}, {800, 400, 800, 400}};
    for (const Case& c : cases) {
        effect->SetSize(c.w, c.h);
        EXPECT_EQ(effect->m_nWidth, c.cw);
        EXPECT_EQ(effect->m_nHeight, c.ch);
        EXPECT_EQ(effect->m_rcDraw.bottom - effect->m_rcDraw.top, c.ch);
    }
    // The duplicate is in no body's field list, so the test owns and frees it.
    std::unique_ptr<GField> copy(effect->Duplicate());
    auto* twin = dynamic_cast<GPageFX*>(copy.get());
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(twin->m_pOrigin, effect);
    EXPECT_EQ(twin->m_nWidth, 800);
    EXPECT_EQ(std::u16string(twin->GetText(0)), u"Wave");
    // Changing the twin's text must not reach the original, which shows that the two don't share
    // their settings.
    twin->m_fx.SetText(CString(u"Other"));
    EXPECT_EQ(std::u16string(effect->GetText(0)), u"Wave");
    EXPECT_EQ(effect->Clone(), nullptr);
    // Freed before the document closes, while the effect its m_pOrigin points at still exists.
    copy.reset();
    doc->OnCloseDocument();
}
