/*
 * Checks what a document does beside editing: naming cells, counting text, choosing a character
 * set, relaying out, adding styles for contents levels and dealing with OLE items. The fixture
 * makes a fresh document for each test and closes it before the environment goes. The step between
 * contents levels is static and outlives a document, so it is cleared on both sides of a test. The
 * OLE tests bring small classes of their own, which count or note the calls that reach them.
 */
#include "apps/qvwrite/document/WDocument.h"

#include "WriteTestEnv.h"

#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/text/TextBody.h"
#include "platform/com/ComImpl.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfcui/OleClientItem.h"
#include "platform/mfcui/OleServer.h"
#include "support/qvshare/summary/SummInfo.h"

#include <string>
#include <vector>

namespace {

class DocumentServices : public qvwtest::WriteTest {
protected:
    void SetUp() override
    {
        WriteTest::SetUp();
        CWDocument::ResetTocStepForTesting();
        doc = new CWDocument;
        main = doc->GetMainBody();
    }
    void TearDown() override
    {
        doc->OnCloseDocument();
        CWDocument::ResetTocStepForTesting();
        WriteTest::TearDown();
    }
    CWDocument* doc = nullptr;
    CTextBody* main = nullptr;
};

} // namespace

TEST_F(DocumentServices, CellNamesFromSerialAndHeaderObjects)
{
    // The argument does not show in the name, and asking for a name registers no cell: the lookup
    // that follows finds nothing.
    EXPECT_EQ(std::u16string(doc->GetNewCellName(u"x").GetString()), u"field_1_1");
    EXPECT_EQ(doc->FindCellItem(u"field_1_1"), nullptr);
    EXPECT_EQ(doc->FindCellItem(nullptr), nullptr);
}

TEST_F(DocumentServices, Counts)
{
    main->InsertText(0, u"ab c\rde", nullptr, FALSE);
    doc->GetBody(2)->InsertText(0, u"x y", nullptr, FALSE);
    // The characters come from the main text alone, without the paragraph mark, while the word
    // count takes in the header as well: 3 + 2.
    EXPECT_EQ(doc->UpdateCharCount(), 6) << "five letters and one space";
    EXPECT_EQ(doc->UpdatePageCount(), 1);
    EXPECT_EQ(doc->UpdateWordCount(), 5) << "three words in the main text, two in the header";
    DWORD pages = 77;
    INT frame = 42;
    EXPECT_FALSE(doc->FindOleObjectPage(frame, 12345));
    EXPECT_EQ(frame, 42) << "untouched when no body holds the object";
    if (!doc->GetSummInfo()) {
        EXPECT_FALSE(doc->GetQVDocumentNumPages(pages));
    }
}

// The properties command shows the counts of the text as it is, not as it was last saved.
TEST_F(DocumentServices, PropertiesCommandRefreshesTheCounts)
{
    doc->NewSummaryInfo();
    CXSummInfo* info = doc->GetSummInfo();
    ASSERT_NE(info, nullptr);
    main->InsertText(0, u"ab c\rde", nullptr, FALSE);
    doc->GetBody(2)->InsertText(0, u"x y", nullptr, FALSE);
    info->SetTemplate(u"");
    // Cleared so that the flag checked below can only come from the command; the counts, too, are
    // not asked for before it runs.
    doc->SetModifiedFlag(FALSE);
    // The sheet closes with its default button, OK, which marks the document modified.
    EXPECT_TRUE(doc->OnCmdMsg(45020, CN_COMMAND, nullptr, nullptr));
    EXPECT_TRUE(doc->IsModified()) << "the sheet was shown";
    EXPECT_EQ(info->GetNumChars(), 6u);
    EXPECT_EQ(info->GetNumWords(), 5u);
    EXPECT_EQ(info->GetNumPages(), DWORD(doc->UpdatePageCount()));
    EXPECT_FALSE(info->GetTemplate().IsEmpty()) << "an empty template takes the blank document's name";
}

TEST_F(DocumentServices, PredominantCharset)
{
    EXPECT_EQ(doc->GetPredominantCharset(), 0) << "only the Western set";
    main->InsertText(0, u"abcd", nullptr, FALSE);
    GFontStyle cyrillic = main->GetFontStyleAt(0);
    cyrillic.m_nCharSet = 204;
    GFontStyle greek = cyrillic;
    greek.m_nCharSet = 161;
    // The end position is exclusive: three characters get set 204 and one gets 161, so 204 wins by
    // 3 to 1.
    main->PointRunsAt(0, 3, SHORT(doc->FindOrAddFontStyle(cyrillic)), 0);
    main->PointRunsAt(3, 4, SHORT(doc->FindOrAddFontStyle(greek)), 0);
    EXPECT_EQ(doc->GetPredominantCharset(), 204);
}

TEST_F(DocumentServices, ViewsAndRelayoutWithoutViews)
{
    EXPECT_EQ(doc->GetActiveView(), nullptr);
    EXPECT_EQ(doc->SetViewsRedraw(FALSE), 0);
    doc->RedrawAllViews();
    main->InsertText(0, u"text", nullptr, FALSE);
    // The text was just changed; with the flag cleared here, the check below shows that the
    // relayout itself marks the document modified.
    doc->SetModifiedFlag(FALSE);
    doc->RelayoutAll(TRUE, TRUE);
    EXPECT_TRUE(doc->IsModified());
    // -1 means that no range waits to be redrawn, although there was no view to draw it.
    EXPECT_EQ(main->redraw.first, -1);
}

TEST_F(DocumentServices, TocStylesAddedOnce)
{
    const size_t paras = doc->paraStyles.size(), named = doc->namedStyles.size();
    doc->EnsureTocStyles();
    doc->EnsureTocStyles();
    ASSERT_EQ(doc->paraStyles.size(), paras + 9);
    ASSERT_EQ(doc->namedStyles.size(), named + 9);
    // The new entries follow those already there, in level order. For d = 2 that is (p) TOC 3 and
    // the named style #15008, which points at paragraph style paras + 2.
    for (int d = 0; d < 9; ++d) {
        const ParaStyleEntry& p = doc->paraStyles[paras + size_t(d)];
        EXPECT_EQ(std::u16string(p.Name()), u"(p) TOC " + std::u16string(1, char16_t(u'1' + d)));
        const NamedStyleEntry& n = doc->namedStyles[named + size_t(d)];
        const std::string id = "#" + std::to_string(15006 + d);
        EXPECT_EQ(std::u16string(n.Name()), std::u16string(id.begin(), id.end()));
        EXPECT_EQ(n.para, int(paras) + d);
        EXPECT_EQ(n.font, 0);
    }
}

TEST_F(DocumentServices, TocLevelStepByWidth)
{
    struct Case {
        INT width, step;
    };
    // 630 over nine levels gives 70. For 1800 the same division would give 200, but a step of 100
    // is expected. The third level, at index 2, is indented by two steps: 140 and 200. Its tab
    // stands at the full text width.
    for (const Case& c : {Case{630, 70}, Case{1800, 100}}) {
        // The step is kept between documents, so without the reset the second width would meet the
        // step of the first.
        CWDocument::ResetTocStepForTesting();
        CWDocument* d = new CWDocument;
        PageFormat& f = d->GetSection(0).Effective();
        f.RightEdge() = f.LeftMargin() + c.width;
        const size_t paras = d->paraStyles.size();
        d->EnsureTocStyles();
        EXPECT_EQ(d->paraStyles[paras + 2].value.m_nLeftIndent.value, 2 * c.step) << c.width;
        EXPECT_EQ(d->paraStyles[paras + 2].value.m_tabs[0].pos, c.width);
        EXPECT_EQ(d->paraStyles[paras + 2].value.m_tabs[0].kind, 2);
        d->OnCloseDocument();
    }
}

namespace {

// A client of the embedded item: counts the change notices it hears.
class CountingSink final : public qvcom::ComImpl<IAdviseSink> {
public:
    int changes = 0;
    STDMETHODIMP_(void) OnDataChange(FORMATETC*, STGMEDIUM*) override {}
    STDMETHODIMP_(void) OnViewChange(DWORD, LONG) override { ++changes; }
    STDMETHODIMP_(void) OnRename(IMoniker*) override {}
    STDMETHODIMP_(void) OnSave() override {}
    STDMETHODIMP_(void) OnClose() override {}
};

class PlainServerItem : public COleServerItem {
public:
    explicit PlainServerItem(COleServerDoc* doc) : COleServerItem(doc, TRUE) {}
    // OnDraw is pure virtual in the base, so an item needs one even when nothing is drawn.
    BOOL OnDraw(CDC*, CSize&) override { return FALSE; }
};

class EmbeddingDocument : public CWDocument {
protected:
    COleServerItem* OnGetEmbeddedItem() override { return new PlainServerItem(this); }
};

// An item that notes how its document's flags stood when the items were committed.
class NotingItem : public COleClientItem {
public:
    explicit NotingItem(COleDocument* doc, bool fail) : COleClientItem(doc), m_fail(fail) {}
    void CommitItem(BOOL bSuccess) override
    {
        // Noted before the throw, so a failing commit leaves its record too.
        seen.push_back({bSuccess, m_pDocument->m_bSameAsLoad, m_pDocument->m_bRemember});
        if (m_fail)
            AfxThrowOleException(E_FAIL);
    }
    struct Seen {
        BOOL success, sameAsLoad, remember;
    };
    std::vector<Seen> seen;

private:
    bool m_fail;
};

} // namespace

TEST_F(DocumentServices, DeactivatingAndClosingTellTheEmbeddedItemsClients)
{
    auto* embedding = new EmbeddingDocument;
    embedding->OnDeactivateUI(FALSE);
    EXPECT_EQ(embedding->GetExistingEmbeddedItem(), nullptr) << "no item is made to be told";
    COleServerItem* item = embedding->GetEmbeddedItem();
    ASSERT_NE(item, nullptr);
    // Now there is an item but no client yet. The count starts with Advise, so this call adds
    // nothing to it.
    embedding->OnDeactivateUI(FALSE);
    auto* sink = new CountingSink;
    DWORD cookie = 0;
    ASSERT_EQ(item->GetOleObject()->Advise(sink, &cookie), S_OK);
    embedding->OnDeactivateUI(TRUE);
    EXPECT_EQ(sink->changes, 1);
    // Closing deletes the document, but the sink can still be read afterwards: the test holds its
    // own reference until the Release.
    embedding->OnCloseDocument();
    EXPECT_EQ(sink->changes, 2);
    sink->Release();
}

TEST_F(DocumentServices, CommitItemsQuietlySavesAsACopyAndDropsFailures)
{
    for (bool fail : {false, true}) {
        SCOPED_TRACE(fail ? "the commit throws" : "the commit succeeds");
        auto* first = new NotingItem(doc, false);
        auto* second = new NotingItem(doc, fail);
        // Both flags are FALSE while the items are committed and TRUE again afterwards, even when
        // the second item throws: the exception does not leave the call.
        doc->CommitItemsQuietly(TRUE);
        ASSERT_EQ(first->seen.size(), 1u);
        EXPECT_EQ(first->seen[0].success, TRUE);
        EXPECT_EQ(first->seen[0].sameAsLoad, FALSE);
        EXPECT_EQ(first->seen[0].remember, FALSE);
        EXPECT_EQ(second->seen.size(), 1u);
        EXPECT_EQ(doc->m_bSameAsLoad, TRUE);
        EXPECT_EQ(doc->m_bRemember, TRUE);
        // Items stay with the document until deleted, so without this the next round would commit
        // the old ones again.
        first->Delete();
        second->Delete();
    }
    // Both items are gone by now, so this call has to get through an empty list.
    doc->CommitItemsQuietly(FALSE);
}
