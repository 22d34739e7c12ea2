// The embedded object's companion: it belongs to the inline object that shows it, keeps that
// object's place in the text when the object is resized in place, and survives a save.
#include "apps/qvwrite/application/tests/AppFixture.h"
#include "apps/qvwrite/view/OldQVOleRectItem.h"
#include "apps/qvwrite/view/RectItem.h"

#include "apps/qvwrite/docx/tests/OleTestObject.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/fields/Ole.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/view/WView.h"
#include "libs/qvcore/frame/QVMDIFrame.h"
#include "libs/qvcore/items/QVOleRectItem.h"
#include "platform/mfc/Exceptions.h"
#include "platform/user/Menu.h"
#include "platform/user/TestInput.h"
#include "platform/win/Utf.h"
#include "support/qvtool/look/SkinManager.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>
#include <unistd.h>

namespace {

class RectItem : public qvwtest::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        TestInputResetForTesting();
        BOOL started = FALSE;
        app = Start({}, &started);
        ASSERT_TRUE(started);
        view = GetActiveWView();
        ASSERT_NE(view, nullptr);
        doc = view->GetWDocument();
        body = doc->GetMainBody();
        view->SetFocus();
        TestPumpMessages();
        cookie = oletest::RegisterTestClass();
    }
    void TearDown() override
    {
        CoRevokeClassObject(cookie);
        TestInputResetForTesting();
        if (app)
            Finish(*app);
        AppFixture::TearDown();
    }

    // "ab" with an object of 20 x 10 mm between the letters, laid out.
    GOle* InsertObject(CQVOleItem* companion)
    {
        body->InsertText(0, u"ab", nullptr, FALSE);
        auto* object = new GOle(1, doc->CreateItem(companion), body);
        object->m_nWidth = 200;
        object->m_nHeight = 100;
        body->InsertField(object, FALSE);
        doc->LayoutAllBodies();
        view->UpdateScrollSizes();
        return object;
    }

    DWORD cookie = 0;
    std::unique_ptr<CWApp> app;
    CWView* view = nullptr;
    CWDocument* doc = nullptr;
    CTextBody* body = nullptr;
};

CWRectItem* CompanionOf(GOle* object)
{
    return object && object->GetItem() ? dynamic_cast<CWRectItem*>(object->GetItem()->GetOleItem()) : nullptr;
}

} // namespace

TEST_F(RectItem, TheObjectOwnsItsCompanionWhateverMadeIt)
{
    // The document's own companion, and the framework's plain one (a field cell made by an
    // import), both end as the word processor's with the object as owner.
    CQVOleItem* made = doc->CreateOleItem();
    ASSERT_NE(dynamic_cast<CWRectItem*>(made), nullptr);
    GOle* own = InsertObject(made);
    EXPECT_EQ(CompanionOf(own), made);
    GOle* plain = new GOle(0, doc->CreateItem(nullptr), body);
    body->InsertField(plain, FALSE);
    CWRectItem* companion = CompanionOf(plain);
    ASSERT_NE(companion, nullptr);
    EXPECT_EQ(companion->GetOwner(), plain);
    EXPECT_EQ(companion->GetRectItem(), plain->GetItem());
    EXPECT_EQ(plain->GetOleItem(), companion);

    EXPECT_EQ(CompanionOf(own)->GetOwner(), own);
}

// An outside-in object puts the main frame into its object mode; leaving the object's interface
// takes the mode off and removes the menu the session left on the frame.
TEST_F(RectItem, LeavingTheObjectsInterfaceRemovesTheFramesMenu)
{
    GOle* object = InsertObject(doc->CreateOleItem());
    CWRectItem* companion = CompanionOf(object);
    ASSERT_NE(companion, nullptr);
    auto* frame = dynamic_cast<CQVMDIFrame*>(AfxGetMainWnd());
    ASSERT_NE(frame, nullptr);
    companion->OnActivate();
    EXPECT_TRUE(frame->IsActiveOLEMode());
    HMENU menu = ::CreateMenu();
    ::AppendMenuW(menu, MF_STRING, 1, u"Object");
    ASSERT_TRUE(::SetMenu(frame->m_hWnd, menu));
    companion->OnDeactivateUI(FALSE);
    EXPECT_FALSE(frame->IsActiveOLEMode());
    EXPECT_EQ(::GetMenu(frame->m_hWnd), HMENU(nullptr));
    ::DestroyMenu(menu);
}

// While an object is edited in place the main frame wears no skin; leaving its interface puts the
// skin back, and a frame that had none gets none.
TEST_F(RectItem, AnActiveObjectTakesTheFrameOutOfItsSkinUntilItsInterfaceGoes)
{
    GOle* object = InsertObject(doc->CreateOleItem());
    CWRectItem* companion = CompanionOf(object);
    ASSERT_NE(companion, nullptr);
    auto* frame = dynamic_cast<CQVMDIFrame*>(AfxGetMainWnd());
    ASSERT_NE(frame, nullptr);
    CXTPSkinManager* skins = XTPSkinManager();
    skins->ApplyWindow(frame->m_hWnd);
    companion->OnActivate();
    EXPECT_FALSE(skins->IsApplied(frame->m_hWnd));
    companion->OnDeactivateUI(FALSE);
    EXPECT_TRUE(skins->IsApplied(frame->m_hWnd));
    skins->Remove(frame->m_hWnd);
    companion->OnActivate();
    companion->OnDeactivateUI(FALSE);
    EXPECT_FALSE(skins->IsApplied(frame->m_hWnd));
}

TEST(RectItemSize, ServerSizesBecomeTenthsOfMillimetres)
{
    struct Case {
        CSize in, out;
    } cases[] = {{{15000, 10000}, {1500, 1000}}, {{9, 19}, {0, 1}}, {{0, 0}, {0, 0}}};
    CWRectItem companion;
    for (const Case& c : cases) {
        CSize size = c.in;
        EXPECT_TRUE(companion.GetViewSize(size));
        EXPECT_EQ(size, c.out) << c.in.cx;
    }
}

TEST_F(RectItem, InvalidateWaitsWhileTheLayoutIsLockedOrTheDocumentLoads)
{
    GOle* object = InsertObject(nullptr);
    CWRectItem* companion = CompanionOf(object);
    ASSERT_NE(companion, nullptr);
    // Whether the body was refreshed: a refresh brings the stale drawn selection up to date.
    auto pendingAfterInvalidate = [&] {
        body->MarkRedrawDone(body->selStart, body->selEnd);
        body->drawnSelEnd = body->selEnd + 1;
        companion->Invalidate(nullptr);
        return body->drawnSelEnd == body->selEnd ? 1 : 0;
    };
    doc->LockLayout(0);
    EXPECT_EQ(pendingAfterInvalidate(), 0);
    doc->LockLayout(1);
    ++doc->loadDepth;
    EXPECT_EQ(pendingAfterInvalidate(), 0);
    --doc->loadDepth;
    EXPECT_NE(pendingAfterInvalidate(), 0);
    // A companion no object owns redraws nothing.
    companion->SetOwner(nullptr);
    EXPECT_EQ(pendingAfterInvalidate(), 0);
    companion->SetOwner(object);
}

TEST_F(RectItem, ResizingInPlaceKeepsThePlaceInTheText)
{
    ASSERT_EQ(view->GetZoomPercent(), 100);
    GOle* object = InsertObject(nullptr);
    CWRectItem* companion = CompanionOf(object);
    ASSERT_NE(companion, nullptr);
    view->InvalidateView();
    view->UpdateWindow();
    const RECT placed = object->GetViewRect(view);

    // The server moves and resizes its window: 189 x 94 pixels at 378 pixels per 100 mm.
    const int scale = view->DeviceScale(TRUE);
    const CRect asked(700, 900, 700 + 189, 900 + 94);
    EXPECT_TRUE(companion->OnChangeItemPosition(asked));
    // The size is measured where the object stays, not where the server put it.
    const int vscale = view->DeviceScale(FALSE);
    const CSize expected((placed.left + 189) * 1000 / scale - placed.left * 1000 / scale,
                         (placed.top + 94) * 1000 / vscale - placed.top * 1000 / vscale);
    ASSERT_GE(placed.left, 0);
    ASSERT_GE(placed.top, 0);
    EXPECT_EQ(object->GetItem()->GetSize(), expected);
    EXPECT_EQ(object->m_nWidth, expected.cx);
    EXPECT_EQ(object->m_nHeight, expected.cy);
    EXPECT_EQ(object->m_nPos, 1);
    EXPECT_EQ(body->GetTextRange(0, 3), std::u16string(u"a\1b"));

    // Asked where it stands, the object answers with its place in the text, not the server's.
    CRect where;
    companion->OnGetItemPosition(where);
    EXPECT_EQ(where.left, placed.left);
    EXPECT_EQ(where.top, placed.top);
    EXPECT_EQ(where.Width(), view->ToDevice(object->m_nWidth, TRUE));

    // Without an owner the move is refused.
    CWRectItem loose;
    EXPECT_FALSE(loose.OnChangeItemPosition(asked));
}

TEST_F(RectItem, ASavedObjectComesBackWithItsOwner)
{
    InsertObject(doc->CreateOleItem());
    const std::string path = std::string(::testing::TempDir()) + "qvw-rectitem-" + std::to_string(getpid()) + ".qzw";
    const CString name(qvwin::FromUtf8(path).c_str());
    ASSERT_TRUE(doc->OnSaveDocument(name));
    auto* copy = new CWDocument;
    ASSERT_TRUE(copy->OnOpenDocument(name));
    CTextBody* main = copy->GetMainBody();
    auto* object = dynamic_cast<GOle*>(main->GetFieldAt(1));
    ASSERT_NE(object, nullptr);
    ASSERT_NE(object->GetItem(), nullptr);
    CWRectItem* companion = CompanionOf(object);
    ASSERT_NE(companion, nullptr);
    EXPECT_EQ(companion->GetOwner(), object);
    copy->OnCloseDocument();
    std::remove(path.c_str());
}

TEST_F(RectItem, AChangedObjectTakesItsServersSize)
{
    GOle* object = InsertObject(doc->CreateOleItem());
    CQVOleRectItem* item = object->GetItem();
    ASSERT_TRUE(item->CreateNewItem(oletest::kClass));
    // 50.8 x 25.4 mm from the server; the line is laid out again around the new size.
    item->OnChange(OLE_CHANGED, 0);
    EXPECT_EQ(item->GetSize(), CSize(508, 254));
    EXPECT_EQ(object->m_nWidth, 508);
    EXPECT_EQ(object->m_nHeight, 254);
    EXPECT_GE(body->lines[body->FindLineAt(1)].height, 254);

    // A copy gets an object, an item and a companion of its own.
    std::unique_ptr<GField> copy(object->Duplicate());
    auto* copied = static_cast<GOle*>(copy.get());
    ASSERT_NE(copied->GetItem(), nullptr);
    EXPECT_NE(copied->GetItem(), item);
    ASSERT_NE(CompanionOf(copied), nullptr);
    EXPECT_EQ(CompanionOf(copied)->GetOwner(), copied);
    EXPECT_EQ(CompanionOf(object)->GetOwner(), object);
}

TEST_F(RectItem, AnOlderDocumentsObjectLoadsFromItsNamedStorage)
{
    const std::string path = std::string(::testing::TempDir()) + "qvw-oldobject-" + std::to_string(getpid()) + ".stg";
    const std::u16string name = qvwin::FromUtf8(path);
    IStorage* root = nullptr;
    ASSERT_TRUE(SUCCEEDED(StgCreateDocfile(name.c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &root)));
    {
        IStorage* sub = nullptr;
        ASSERT_TRUE(SUCCEEDED(root->CreateStorage(u"QVObject 7", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &sub)));
        IPersistStorage* persist = nullptr;
        ASSERT_TRUE(SUCCEEDED(CoCreateInstance(oletest::kClass, nullptr, CLSCTX_INPROC_SERVER, IID_IPersistStorage,
                                               reinterpret_cast<void**>(&persist))));
        persist->InitNew(sub);
        EXPECT_TRUE(SUCCEEDED(OleSave(persist, sub, TRUE)));
        sub->Commit(0);
        persist->Release();
        sub->Release();
    }
    IStorage* previous = doc->m_lpRootStg;
    doc->m_lpRootStg = root;

    auto* item = new CWOldQVOleRectItem(doc, nullptr);
    item->SetStorageName(u"QVObject 7");
    ASSERT_NO_THROW(item->LoadObjectFromStorage());
    ASSERT_NE(item->GetOleObject(), nullptr);
    // The first extent is the size too (the framework's companion turns it into 1/100 inch).
    EXPECT_TRUE(item->UpdateSizeFromExtent());
    EXPECT_EQ(item->GetBaseSize(), CSize(5080, 2540));
    EXPECT_EQ(item->GetSize(), CSize(200, 100));
    EXPECT_FALSE(item->UpdateSizeFromExtent());
    // A later extent scales a size the user chose; an object active in place keeps its size.
    item->SetSize(CSize(300, 100));
    SIZEL wider{10160, 2540};
    item->GetOleObject()->SetExtent(DVASPECT_CONTENT, &wider);
    EXPECT_TRUE(item->UpdateSizeFromExtent());
    EXPECT_EQ(item->GetSize(), CSize(600, 100));
    item->SetItemStateForTesting(COleClientItem::activeState);
    SIZEL back{5080, 2540};
    item->GetOleObject()->SetExtent(DVASPECT_CONTENT, &back);
    EXPECT_TRUE(item->UpdateSizeFromExtent());
    EXPECT_EQ(item->GetSize(), CSize(600, 100));
    EXPECT_EQ(item->GetBaseSize(), CSize(5080, 2540));
    item->SetItemStateForTesting(COleClientItem::loadedState);
    item->Delete();

    // A storage the document does not hold fails with the storage's own code.
    auto* missing = new CWOldQVOleRectItem(doc, nullptr);
    missing->SetStorageName(u"QVObject 8 with a name that is much longer than sixty-three characters in all");
    EXPECT_EQ(std::u16string(missing->GetStorageName()).size(), 63u);
    HRESULT code = S_OK;
    try {
        missing->LoadObjectFromStorage();
    } catch (COleException* e) {
        code = e->m_sc;
        e->Delete();
    }
    EXPECT_TRUE(FAILED(code));
    EXPECT_EQ(missing->GetOleObject(), nullptr);
    missing->Delete();

    doc->m_lpRootStg = previous;
    root->Release();
    std::remove(path.c_str());
}

namespace {

// An older record: width, height, then the name in 32 bytes (padded with zeros when shorter).
std::vector<BYTE> OldRecordBytes(int width, int height, const std::string& name)
{
    std::vector<BYTE> b{BYTE(width), BYTE(width >> 8), BYTE(height), BYTE(height >> 8)};
    for (size_t i = 0; i < 32; ++i)
        b.push_back(i < name.size() ? BYTE(name[i]) : 0);
    return b;
}

} // namespace

TEST(OldRectItemRecord, ReadsTheSizeAndTheAnsiStorageName)
{
    CWOldQVOleRectItem::OldRecord record;
    ASSERT_TRUE(CWOldQVOleRectItem::ParseOldRecord(OldRecordBytes(300, 150, "QVObject 3"), record));
    EXPECT_EQ(record.width, 300);
    EXPECT_EQ(record.height, 150);
    EXPECT_EQ(record.storageName, u"QVObject 3");
    // A name filling all 32 bytes has no end mark; ANSI letters become their characters.
    ASSERT_TRUE(CWOldQVOleRectItem::ParseOldRecord(OldRecordBytes(1, 2, std::string(31, 'x') + "\xE9"), record));
    EXPECT_EQ(record.storageName, std::u16string(31, u'x') + u"\u00E9");
    // A negative size is none; a short record is refused and leaves the record alone.
    ASSERT_TRUE(CWOldQVOleRectItem::ParseOldRecord(OldRecordBytes(-5, 20, "a"), record));
    EXPECT_EQ(record.width, 0);
    EXPECT_EQ(record.height, 20);
    std::vector<BYTE> shortRecord = OldRecordBytes(7, 8, "b");
    shortRecord.pop_back();
    EXPECT_FALSE(CWOldQVOleRectItem::ParseOldRecord(shortRecord, record));
    EXPECT_EQ(record.storageName, u"a");
}

TEST_F(RectItem, AnOldRecordsObjectComesFromItsNamedStorageOrNotAtAll)
{
    // A document file of the older form by hand: a root storage holding the object's storage.
    const std::string path = std::string(::testing::TempDir()) + "qvw-oldrecord-" + std::to_string(getpid()) + ".stg";
    const std::u16string name = qvwin::FromUtf8(path);
    IStorage* root = nullptr;
    ASSERT_TRUE(SUCCEEDED(StgCreateDocfile(name.c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &root)));
    {
        IStorage* sub = nullptr;
        ASSERT_TRUE(SUCCEEDED(root->CreateStorage(u"QVObject 3", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &sub)));
        IPersistStorage* persist = nullptr;
        ASSERT_TRUE(SUCCEEDED(CoCreateInstance(oletest::kClass, nullptr, CLSCTX_INPROC_SERVER, IID_IPersistStorage,
                                               reinterpret_cast<void**>(&persist))));
        persist->InitNew(sub);
        EXPECT_TRUE(SUCCEEDED(OleSave(persist, sub, TRUE)));
        sub->Commit(0);
        persist->Release();
        sub->Release();
    }
    IStorage* previous = doc->m_lpRootStg;
    doc->m_lpRootStg = root;
    body->InsertText(0, u"ab", nullptr, FALSE);

    CWOldQVOleRectItem::OldRecord record;
    ASSERT_TRUE(CWOldQVOleRectItem::ParseOldRecord(OldRecordBytes(300, 150, "QVObject 3"), record));
    HRESULT hr = E_FAIL;
    GOle* object = CWOldQVOleRectItem::CreateFromOldRecord(record, *body, 1, &hr);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(object->m_nPos, 1);
    EXPECT_EQ(object->m_nWidth, 300);
    EXPECT_EQ(object->m_nHeight, 150);
    auto* item = dynamic_cast<CWOldQVOleRectItem*>(object->GetItem());
    ASSERT_NE(item, nullptr);
    EXPECT_NE(item->GetOleObject(), nullptr);
    EXPECT_EQ(item->GetBaseSize(), CSize(5080, 2540)); // the object's extent was taken
    ASSERT_NE(CompanionOf(object), nullptr);
    EXPECT_EQ(CompanionOf(object)->GetOwner(), object);
    delete object;

    // A name the file does not hold, and no name at all: no object, the reason given.
    for (const char* missing : {"QVObject 4", ""}) {
        SCOPED_TRACE(missing);
        ASSERT_TRUE(CWOldQVOleRectItem::ParseOldRecord(OldRecordBytes(10, 10, missing), record));
        hr = S_OK;
        EXPECT_EQ(CWOldQVOleRectItem::CreateFromOldRecord(record, *body, 1, &hr), nullptr);
        EXPECT_TRUE(FAILED(hr));
    }

    doc->m_lpRootStg = previous;
    root->Release();
    std::remove(path.c_str());
}
