// Editing the field at the caret through its dialog: an unchanged dialog records nothing, a
// change replaces the field as one undo step that undo takes back.
#include "apps/qvwrite/document/WDocument.h"

#include "apps/qvwrite/view/WView.h"

#include "apps/qvwrite/application/tests/AppFixture.h"
#include "apps/qvwrite/drawing/tests/DrawingTestEnv.h"
#include "apps/qvwrite/dialogs/Options.h"
#include "apps/qvwrite/document/Section.h"
#include "apps/qvwrite/fields/Caption.h"
#include "apps/qvwrite/frames/Trackers.h"
#include "apps/qvwrite/fields/DateTime.h"
#include "apps/qvwrite/fields/FieldCell.h"
#include "apps/qvwrite/fields/HyperlinkCell.h"
#include "apps/qvwrite/fields/PageFX.h"
#include "apps/qvwrite/fields/PageNum.h"
#include "apps/qvwrite/fields/Toc.h"
#include "apps/qvwrite/formats/GFontStyle.h"
#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/undo/UndoRedoStack.h"

#include "libs/qvcore/items/QVOleRectItem.h"
#include "libs/qvcore/seams/Seams.h"
#include "libs/qvcore/tests/FieldControlTesting.h"
#include "platform/com/ObjBase.h"
#include "platform/com/Moniker.h"
#include "platform/com/StgApi.h"
#include "platform/mfcui/Dc.h"
#include "platform/win/GlobalMemory.h"
#include "apps/qvwrite/fields/Ole.h"
#include "platform/mfcui/OleClientItem.h"
#include "platform/mfcui/OleDataSource.h"
#include "platform/user/Clipboard.h"
#include "support/qvshare/dialogs/CommonDialogs.h"
#include "platform/mfcui/PropertySheet.h"
#include "platform/user/Menu.h"
#include "platform/user/TestInput.h"
#include "platform/win/Module.h"

#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// These tests drive a running word processor as a user would: they send command ids or mouse and
// key input to its view and answer its dialogs from a script set beforehand. They then compare the
// document's text, fields, frames and undo count with what stood there before. The fixtures start
// the application for a test and hold its view, document and main text, and two derived ones add
// the field control or the drawing servers and skip their tests where these are not built. A
// dialog's answers have to be scripted before the command that opens it, because the command runs
// the dialog before it returns. The recurring rule is that a cancelled or unchanged edit leaves
// the field and the undo count alone, while a real edit adds one step that undo takes back.
constexpr UINT CmdInsertDateTime = 38571, CmdEditDateTime = 38514, CmdEditPageNumber = 38520, CmdEditCaption = 38510;
constexpr UINT CmdInsertHyperlink = 38663, CmdFrameUnlink = 38689, CmdFrameDelete = 38676, CmdInsertFrame = 38576, CmdInsertPicture = 38580,
                CmdInsertMailMergeField = 38577, CmdToolsMailMerge = 38608, CmdInsertFormField = 38574, CmdInsertCallout = 38567,
                CmdUndo = 57643, CmdRedo = 57644, CmdEditObject = 38511;
// The date/time dialog's custom choice and format, and its "as a field" box.
constexpr int CustomFormat = 55313, CustomText = 55307, AsField = 55120;
// The hyperlink dialog's address and text.
constexpr int LinkAddress = 55427, LinkText = 55426;

// Starts the application for a test and gives shorthands for commands, undo steps and the main
// text. Positions are character indexes into that text, in which a field takes up a single
// character.
class ViewObjectEdit : public qvwtest::AppFixture {
protected:
    // A failed ASSERT here keeps the test body from running but not TearDown, so the members have
    // to make sense when they are only partly set.
    void SetUp() override
    {
        AppFixture::SetUp();
        // Input state is shared by the process, so keys or mouse state left from an earlier test
        // are dropped before the window comes up.
        TestInputResetForTesting();
        BOOL started = FALSE;
        app = Start({}, &started);
        ASSERT_TRUE(started);
        view = GetActiveWView();
        ASSERT_NE(view, nullptr);
        doc = view->GetWDocument();
        body = doc->GetMainBody();
        // Typed test input goes to the window with the focus, so the view takes it before a test
        // types.
        view->SetFocus();
        TestPumpMessages();
    }
    // Runs after a skipped or failed SetUp too, which is why the application is finished only if
    // it was started.
    void TearDown() override
    {
        // Answers a test did not use up are dropped, or a dialog of the next test could take them.
        HeadlessScriptSetForTesting({});
        TestInputResetForTesting();
        if (app)
            Finish(*app);
        AppFixture::TearDown();
    }
    // Runs a menu command to its end: SendMessage returns after the handler, with any scripted
    // dialog in it, and the pump then lets posted messages such as repaints through before the
    // test looks at the result.
    void Command(UINT id)
    {
        view->SendMessage(WM_COMMAND, id, 0);
        TestPumpMessages();
    }
    // Tests compare this count with one taken earlier and do not expect fixed totals, since typing
    // and other preparation may have recorded steps of their own.
    int Steps() const { return doc->undoStack->GetUndoCount(); }
    // A field stands in the text as the character 1, so the character is tested before the field
    // is asked for. The pointer identifies the field object: an edit that replaces the field shows
    // as another pointer here.
    GField* FieldAt0() const { return body->text[0] == 1 ? body->GetFieldAt(0) : nullptr; }
    // The body's length counts three characters at its end beyond what was typed. With "ab" the
    // length is 5, and the range 0 to 2 gives "ab" back.
    std::u16string Text() const { return body->GetTextRange(0, body->GetTextLength() - 3); }
    // Puts a field at the start of the text, with the caret before it and no undo step.
    void Place(GField* field)
    {
        // Undo recording is off just for the insertion and then gets its earlier value back, so
        // that a test's step count starts with the edit it makes and not with this preparation.
        const int recording = doc->recordUndo;
        doc->recordUndo = 0;
        body->InsertField(field, TRUE);
        doc->recordUndo = recording;
        // The edit commands work on the field at the caret, so the caret goes back in front of the
        // new field.
        body->SetSelection(0, 0);
        body->SetCaret(0);
        // The insertion went round the view, so the view is told of it here and the messages are
        // pumped. Without this a caret rectangle asked for next could come from the old layout.
        view->AfterEdit(view->GetPageCount());
        TestPumpMessages();
    }

    // The one owned member. It stays alive through TearDown and is destroyed with the fixture,
    // while the three pointers below lead into the running application and have no use once it is
    // finished.
    std::unique_ptr<CWApp> app;
    CWView* view = nullptr;
    CWDocument* doc = nullptr;
    CTextBody* body = nullptr;
};

// With the field control's class registered, so that the document can make link cells.
class ViewHyperlink : public ViewObjectEdit {
protected:
    // Runs once for all the tests of the fixture. COM has to be initialized before the class is
    // registered, and the teardown undoes the two in the opposite order.
    static void SetUpTestSuite()
    {
        CoInitialize(nullptr);
        s_fields = qvcoretest::RegisterFieldControl(s_cookie);
    }
    static void TearDownTestSuite()
    {
        qvcoretest::RevokeFieldControl(s_cookie);
        s_fields = false;
        CoUninitialize();
    }
    // The skip comes before the application starts, so on this path app stays null and TearDown
    // has nothing to finish.
    void SetUp() override
    {
        if (!s_fields)
            GTEST_SKIP() << "the field control is not built beside the tests";
        ViewObjectEdit::SetUp();
    }
    // Static because the registration outlasts the single test: the flag tells SetUp whether to
    // skip, and the cookie is what the registration is revoked with.
    static inline bool s_fields = false;
    static inline DWORD s_cookie = 0;
};

// With the drawing servers registered, so that pictures can be placed.
class ViewPicture : public ViewObjectEdit {
protected:
    // Here the application starts first and the servers are registered after it, so a skip leaves
    // a running application that TearDown still finishes.
    void SetUp() override
    {
        ViewObjectEdit::SetUp();
        if (!qvwtest::RegisterDrawingServers(cookies))
            GTEST_SKIP() << "the drawing servers are not built beside the tests";
    }
    void TearDown() override
    {
        // The servers are revoked while the application still runs, the reverse of the order in
        // SetUp.
        qvwtest::RevokeDrawingServers(cookies);
        ViewObjectEdit::TearDown();
    }
    // Filled by the registration, one list for all the servers, and handed back to revoke them.
    std::vector<DWORD> cookies;
};

// Turns a CString into a standard string, which can be compared with a literal and is printed by a
// failing check.
std::u16string Str(const CString& s) { return std::u16string(s.View()); }

} // namespace

// Takes a date field through four edits: inserted, confirmed unchanged, given another format, and
// turned into plain text. Pointer identity tells a kept field from a replaced one.
TEST_F(ViewObjectEdit, ADateFieldIsReplacedOnlyWhenItsFormatChanges)
{
    // A script entry names the dialog, the button that ends it and the values its controls get
    // first. Here the custom choice is switched on and its format typed.
    HeadlessScriptSetForTesting({{u"#14110", IDOK, {{CustomFormat, u"1"}, {CustomText, u"dd.MM.yyyy"}}}});
    Command(CmdInsertDateTime);
    GField* first = FieldAt0();
    ASSERT_NE(first, nullptr);
    // The insertion leaves the caret behind the field, so it is moved back to make the field the
    // one at the caret.
    body->SetSelection(0, 0);
    body->SetCaret(0);
    const int steps = Steps();
    // A copy of the string, since the field it comes from is replaced further down.
    const CString code = static_cast<GDateTime*>(first)->m_strSwitches;

    // OK on the same format: the field stays, nothing is recorded.
    HeadlessScriptSetForTesting({{u"#14110", IDOK, {{CustomFormat, u"1"}, {CustomText, u"dd.MM.yyyy"}}}});
    Command(CmdEditDateTime);
    // The same pointer means the field itself was kept, not exchanged for an equal one.
    EXPECT_EQ(FieldAt0(), first);
    EXPECT_EQ(Steps(), steps);

    // Another format: a new field in its place, one step.
    HeadlessScriptSetForTesting({{u"#14110", IDOK, {{CustomFormat, u"1"}, {CustomText, u"HH:mm"}}}});
    Command(CmdEditDateTime);
    auto* edited = static_cast<GDateTime*>(FieldAt0());
    ASSERT_NE(edited, nullptr);
    EXPECT_EQ(edited->m_nKind, GField::DateTime);
    // Only the end is compared: the format stands last in the field's switches, and what comes
    // before it does not matter here.
    EXPECT_TRUE(Str(edited->m_strSwitches).ends_with(u"HH:mm"));
    // The text is still one character long, so the new field took the old one's place and did not
    // go in beside it.
    EXPECT_EQ(body->GetTextLength() - 3, 1);
    EXPECT_EQ(Steps(), steps + 1);
    Command(CmdUndo);
    ASSERT_NE(FieldAt0(), nullptr);
    // The switches are compared and not the pointer, so undo may bring back another object as long
    // as it has the old format.
    EXPECT_EQ(Str(static_cast<GDateTime*>(FieldAt0())->m_strSwitches), Str(code));
    EXPECT_EQ(body->GetTextLength() - 3, 1);

    // Plain text: the field's text, with no field left.
    body->SetSelection(0, 0);
    body->SetCaret(0);
    HeadlessScriptSetForTesting(
        {{u"#14110", IDOK, {{CustomFormat, u"1"}, {CustomText, u"yyyy"}, {AsField, u"0"}}}});
    Command(CmdEditDateTime);
    EXPECT_EQ(FieldAt0(), nullptr);
    EXPECT_EQ(body->fields.GetCount(), 0);
    // The format yyyy gives a year of four digits, and these are now ordinary characters of the
    // text.
    EXPECT_EQ(Text().size(), 4u);
    // The undo above brought the count back to its start, so this third edit makes it one more
    // than that, not two.
    EXPECT_EQ(Steps(), steps + 1);
}

// The dialog is confirmed first as it opens and then with another number style. Only the second
// may record a step.
TEST_F(ViewObjectEdit, APageNumberTakesANewStyleAsOneStep)
{
    Place(new GPageNum(body, 0, 0));
    const int steps = Steps();
    // No control values are given, so OK confirms what the dialog shows when it opens.
    HeadlessScriptSetForTesting({{u"#14126", IDOK, {}}});
    Command(CmdEditPageNumber);
    EXPECT_EQ(Steps(), steps);
    HeadlessScriptSetForTesting({{u"#14126", IDOK, {{55287, u"i, ii, iii, ..."}}}});
    Command(CmdEditPageNumber);
    auto* field = static_cast<GPageNum*>(FieldAt0());
    ASSERT_NE(field, nullptr);
    // The field was made with style 0, so any other value shows that the choice reached the new
    // field.
    EXPECT_NE(field->m_nStyle, 0);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(doc->undoStack->GetUndoDescription(0), CString(u"Edit Page Number"));
    Command(CmdUndo);
    ASSERT_NE(FieldAt0(), nullptr);
    EXPECT_EQ(static_cast<GPageNum*>(FieldAt0())->m_nStyle, 0);
}

TEST_F(ViewObjectEdit, ACaptionTakesANewLabelAndTheSwitchAsOneStep)
{
    auto* caption = new GCaption(0, nullptr, body, 0);
    Place(caption);
    // Copied before the edit, because the label is compared after the caption has been replaced.
    const CString label = caption->m_strLabel;
    // The options are shared by the whole process and the dialog can change this one, so the value
    // is kept and put back at the end.
    const BOOL automatic = CWOptions::Get().m_bAutoCaption;
    const int steps = Steps();
    HeadlessScriptSetForTesting({{u"#14107", IDOK, {}}});
    Command(CmdEditCaption);
    EXPECT_EQ(FieldAt0(), caption);
    EXPECT_EQ(Steps(), steps);

    HeadlessScriptSetForTesting({{u"#14107", IDOK, {{55170, u"Table"}}}});
    Command(CmdEditCaption);
    auto* edited = static_cast<GCaption*>(FieldAt0());
    ASSERT_NE(edited, nullptr);
    // The counterpart of the unchanged case above: a changed label gives a new field object in the
    // old one's place.
    EXPECT_NE(edited, caption);
    EXPECT_EQ(Str(edited->m_strLabel), u"Table");
    EXPECT_EQ(Steps(), steps + 1);
    Command(CmdUndo);
    ASSERT_NE(FieldAt0(), nullptr);
    EXPECT_EQ(Str(static_cast<GCaption*>(FieldAt0())->m_strLabel), Str(label));
    CWOptions::Get().m_bAutoCaption = automatic;
}

// Covers cancelling, the address and text of a link, its font and smallest size, and the undo of
// two links one after the other.
TEST_F(ViewHyperlink, AHyperlinkGoesInAtTheCaretAsOneLinkCell)
{
    TestInputText(u"ab");
    TestPumpMessages();
    // The caret stands between the two letters, so a link that goes in has position 1 and pushes
    // the "b" to position 2.
    body->SetSelection(1, 1);
    body->SetCaret(1);
    const int steps = Steps();
    // Cancel inserts nothing.
    HeadlessScriptSetForTesting({{u"#14142", IDCANCEL, {}}});
    Command(CmdInsertHyperlink);
    EXPECT_EQ(body->fields.GetCount(), 0);
    EXPECT_EQ(Steps(), steps);

    // The quotes inside the address test that it comes through whole when it is stored in the
    // field and read back.
    HeadlessScriptSetForTesting({{u"#14142", IDOK, {{LinkAddress, u"http://example.org/\"q\""}, {LinkText, u""}}}});
    Command(CmdInsertHyperlink);
    ASSERT_EQ(body->text[1], 1);
    auto* cell = dynamic_cast<GCell*>(body->GetFieldAt(1));
    ASSERT_NE(cell, nullptr);
    EXPECT_TRUE(cell->IsHyperlink());
    // The quotes of the address stay in it; an empty text shows the address.
    EXPECT_EQ(Str(cell->GetHyperlink()), u"http://example.org/\"q\"");
    EXPECT_EQ(Str(cell->GetDisplayValue()), u"http://example.org/\"q\"");
    // The caret ends up behind the new link, which is also where the next link of this test goes
    // in.
    EXPECT_EQ(body->caretPos, 2);
    EXPECT_EQ(Steps(), steps + 1);
    if (auto* item = dynamic_cast<CQVFieldItem*>(cell->GetItem())) {
        // The link's font is the text's size (the format's tenths of a millimetre, not pixels).
        LOGFONTW lf{};
        item->GetLogFont(&lf, TRUE);
        // Both heights are in tenths of a millimetre. The sign of a LOGFONT height only says how
        // it is measured, so its absolute value is compared.
        EXPECT_NEAR(std::abs(lf.lfHeight), body->GetFontStyleAt(0).m_nSize, 3);
    } else {
        ADD_FAILURE() << "a link is a field item";
    }
    // A link is placed at least 20 x 5 mm; it is not the selected object.
    HeadlessScriptSetForTesting({{u"#14142", IDOK, {{LinkAddress, u"http://x.y/"}, {LinkText, u"i"}}}});
    Command(CmdInsertHyperlink);
    // The caret was left at 2 by the first link, so the second one stands there.
    auto* small = dynamic_cast<GCell*>(body->GetFieldAt(2));
    ASSERT_NE(small, nullptr);
    // Sizes are in tenths of a millimetre: 200 is 20 mm and 50 is 5 mm. The one-letter text alone
    // would need far less, so the lower limit is what counts here.
    EXPECT_GE(small->m_nWidth, 200);
    EXPECT_GE(small->m_nHeight, 50);
    EXPECT_EQ(view->GetSelectedObject(CWView::OleSlot), nullptr);
    // Each link was a step of its own, so it takes two undos to get back to the typed text.
    Command(CmdUndo);
    Command(CmdUndo);
    EXPECT_EQ(body->fields.GetCount(), 0);
    EXPECT_EQ(Text(), u"ab");
}

// Pastes an object, then one whose class has no program, then asks for a link to an object. The
// last two have to show a message and leave the text as it was.
TEST_F(ViewHyperlink, AnEmbeddedObjectOnTheClipboardGoesInAtTheCaretAtTheDescriptorsSize)
{
    TestInputText(u"ab");
    TestPumpMessages();
    body->SetSelection(1, 1);
    body->SetCaret(1);
    // The object as another container offers it: its embedding and its descriptor alone.
    auto offerObject = [&](SIZE himetric) {
        // The item lives on the stack just long enough to fill the data source. It is deleted
        // again right after the hand-over, so what is pasted can come only from the clipboard's
        // data.
        COleClientItem source(doc);
        ASSERT_TRUE(source.CreateNewItem(CQVFieldItem::GetClsid()));
        auto* data = new COleDataSource; // the clipboard's from SetClipboard on
        source.GetClipboardData(data, FALSE, nullptr, &himetric);
        data->SetClipboard();
        source.Delete(FALSE);
    };
    // HIMETRIC has 2540 units to the inch, so this size is 2 inches wide and 1 inch high.
    offerObject(SIZE{5080, 2540});
    const int steps = Steps();
    // This command puts the clipboard's object in at the caret, without a dialog.
    Command(38521);
    ASSERT_EQ(body->text[1], 1);
    auto* object = dynamic_cast<GOle*>(body->GetFieldAt(1));
    ASSERT_NE(object, nullptr);
    ASSERT_NE(object->m_pItem, nullptr);
    // 2 x 1 inches of HIMETRIC become hundredths of an inch, y negative.
    EXPECT_EQ(object->m_pItem->GetSize(), CSize(200, -100));
    EXPECT_EQ(body->caretPos, 2);
    // Unlike a new link, a pasted object becomes the view's selected object at once.
    EXPECT_EQ(view->GetSelectedObject(CWView::OleSlot), object);
    EXPECT_EQ(Steps(), steps + 1);
    Command(CmdUndo);
    EXPECT_EQ(Text(), u"ab");

    // Without the object's program nothing goes in, and the user is told.
    {
        ILockBytes* bytes = nullptr;
        IStorage* storage = nullptr;
        // The storage is built in memory. TRUE lets the bytes free their memory block when the
        // last reference to them goes.
        ASSERT_EQ(CreateILockBytesOnHGlobal(nullptr, TRUE, &bytes), S_OK);
        ASSERT_EQ(StgCreateDocfileOnILockBytes(bytes, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &storage),
                  S_OK);
        // The storage holds a reference of its own to the bytes, so the test's one can go while
        // the storage is still in use.
        bytes->Release();
        const CLSID unknown{0x5eed0001, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, 8}};
        // Stamps the storage with a class that has no registered program, which is what the paste
        // has to fail on. The storage is otherwise empty.
        WriteClassStg(storage, unknown);
        storage->Commit(0);
        auto* data = new COleDataSource;
        STGMEDIUM medium{};
        medium.tymed = TYMED_ISTORAGE;
        medium.pstg = storage;
        FORMATETC fe{AfxGetEmbedSourceFormat(), nullptr, DVASPECT_CONTENT, -1, TYMED_ISTORAGE};
        // From this call on the data source owns the medium and the storage in it, so the test
        // does not release the storage.
        data->CacheData(fe.cfFormat, &medium, &fe);
        data->SetClipboard();
    }
    HeadlessAnswer unused;
    // The entry is matched by part of the message's text. Without it the message would have no
    // scripted answer.
    HeadlessScriptSetForTesting({{u"could not be pasted", IDOK, {}}});
    Command(38521);
    // A message that is shown uses up its entry. Finding no such entry left is therefore the proof
    // that the user was told.
    EXPECT_FALSE(HeadlessScriptTake(u"", u"could not be pasted", &unused)) << "the message was shown";
    HeadlessScriptSetForTesting({});
    EXPECT_EQ(Text(), u"ab");
    EXPECT_EQ(body->fields.GetCount(), 0);
    // A link to the object cannot be made here: paste link says so and changes nothing.
    offerObject(SIZE{5080, 2540});
    HeadlessScriptSetForTesting({{u"could not be pasted", IDOK, {}}});
    // This command asks for a link to the clipboard's object and not for a copy of it.
    Command(38522);
    EXPECT_FALSE(HeadlessScriptTake(u"", u"could not be pasted", &unused)) << "the message was shown";
    HeadlessScriptSetForTesting({});
    EXPECT_EQ(Text(), u"ab");
}

// Has two halves: a link made from nothing but a stream naming its source, and a bare bitmap that
// becomes an object without a program. Both are held against the selection frame the view would
// draw.
TEST_F(ViewObjectEdit, PasteLinkRecordsTheSourceAndAPictureWithoutServerGoesInAsAStaticObject)
{
    TestInputText(u"ab");
    TestPumpMessages();
    body->SetSelection(1, 1);
    // The source's file moniker with its class first, then the source's class.
    const CLSID sourceClass{0x5eed0002, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, 8}};
    // No such file exists, so the test also shows that making the link does not need to open its
    // source.
    const std::u16string source = u"/nowhere/linked source.qvw";
    {
        IStream* stream = nullptr;
        ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
        IMoniker* moniker = nullptr;
        ASSERT_EQ(CreateFileMoniker(source.c_str(), &moniker), S_OK);
        IPersistStream* persist = nullptr;
        ASSERT_EQ(moniker->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&persist)), S_OK);
        // The order is the format: a reader takes the moniker's class, then has the moniker load
        // itself, and finds the source's class right behind it. Writing them in another order
        // would make the stream unreadable.
        ASSERT_EQ(WriteClassStm(stream, CLSID_FileMoniker), S_OK);
        ASSERT_EQ(persist->Save(stream, FALSE), S_OK);
        ASSERT_EQ(WriteClassStm(stream, sourceClass), S_OK);
        persist->Release();
        moniker->Release();
        auto* data = new COleDataSource; // the clipboard's from SetClipboard on
        STGMEDIUM medium{};
        medium.tymed = TYMED_ISTREAM;
        medium.pstm = stream;
        FORMATETC fe{AfxGetLinkSourceFormat(), nullptr, DVASPECT_CONTENT, -1, TYMED_ISTREAM};
        // The data source takes over the medium with its stream, so the stream is not released
        // here. The moniker was released above because its data is already written.
        data->CacheData(fe.cfFormat, &medium, &fe);
        data->SetClipboard();
    }
    const int steps = Steps();
    Command(38522);
    auto* linked = dynamic_cast<GOle*>(body->GetFieldAt(1));
    ASSERT_NE(linked, nullptr);
    ASSERT_NE(linked->m_pItem, nullptr);
    // The object's type tells a real link from a copy of the source, which would be an embedded
    // object.
    EXPECT_EQ(linked->m_pItem->GetType(), OT_LINK);
    EXPECT_EQ(Steps(), steps + 1);
    {
        IOleLink* link = nullptr;
        ASSERT_EQ(linked->m_pItem->GetOleObject()->QueryInterface(IID_IOleLink, reinterpret_cast<void**>(&link)), S_OK);
        LPOLESTR name = nullptr;
        ASSERT_EQ(link->GetSourceDisplayName(&name), S_OK);
        EXPECT_EQ(std::u16string(name), source);
        // The name was allocated by COM for the caller, who has to free it with the task
        // allocator.
        CoTaskMemFree(name);
        // Never followed: the file is not there and nothing tried to open it.
        IUnknown* bound = nullptr;
        EXPECT_TRUE(FAILED(link->GetBoundSource(&bound)));
        EXPECT_EQ(bound, nullptr);
        link->Release();
        CLSID recorded{};
        // Gives the class written last into the stream, so the link knows its source's program
        // without having reached the source.
        linked->m_pItem->GetOleObject()->GetUserClassID(&recorded);
        EXPECT_EQ(recorded, sourceClass);
    }
    // Selected, a linked object's frame is dotted.
    const auto frameLine = [&](GOle* object) {
        // Makes the object the current one, has the view set up a tracker for it, and reduces the
        // tracker's style to its two line bits, so that a result is either solid or dotted.
        view->SetCurrentOleItem(object);
        CWLimitedTracker tracker;
        EXPECT_TRUE(view->SetupObjectTracker(tracker, body, object->m_nPos));
        EXPECT_TRUE(tracker.m_nStyle & CRectTracker::resizeInside);
        return tracker.m_nStyle & (CRectTracker::solidLine | CRectTracker::dottedLine);
    };
    EXPECT_EQ(frameLine(linked), UINT(CRectTracker::dottedLine));
    Command(CmdUndo);
    EXPECT_EQ(Text(), u"ab");

    // A 2 x 2 red DIB offered alone, by a drop: a picture object without a server.
    std::vector<BYTE> dib(40 + 16, 0);
    // Writes the lowest n bytes of a value, lowest byte first, as the header's fields are laid
    // out. The value 24 over 2 bytes becomes 24, 0.
    auto put = [&](size_t at, DWORD v, int n) {
        for (int i = 0; i < n; ++i)
            dib[at + i] = BYTE(v >> (8 * i));
    };
    // Fills the header's size, width, height, planes and bits per pixel. The remaining fields stay
    // zero, which means no compression and no colour table.
    put(0, 40, 4);
    put(4, 2, 4);
    put(8, 2, 4);
    put(12, 1, 2);
    put(14, 24, 2);
    // A pixel is stored as blue, green, red, so its third byte is the red one. The last pixel's
    // red byte is at 40 + 8 + 3 + 2 = 53, inside the 56 bytes.
    for (size_t row = 0; row < 2; ++row)
        for (size_t px = 0; px < 2; ++px)
            dib[40 + row * 8 + px * 3 + 2] = 0xFF;
    COleDataSource offered;
    HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE, dib.size());
    std::memcpy(::GlobalLock(h), dib.data(), dib.size());
    ::GlobalUnlock(h);
    // The memory block belongs to the data source after this call and is not freed here.
    offered.CacheGlobalData(CF_DIB, h);
    COleDataObject dropped;
    // FALSE leaves the reference alone: the data object belongs to the source on the stack, which
    // outlives this use of it.
    dropped.Attach(offered.GetDataObject(), FALSE);
    // Hands the data to the view directly, as a drop would, so the clipboard's link from above
    // plays no part.
    ASSERT_TRUE(view->PasteFromData(dropped, 0, FALSE, *body));
    auto* picture = dynamic_cast<GOle*>(body->GetFieldAt(1));
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(picture->m_pItem, nullptr);
    EXPECT_EQ(picture->m_pItem->GetType(), OT_STATIC);
    EXPECT_EQ(frameLine(picture), UINT(CRectTracker::solidLine)) << "not linked: solid";
    // It draws its pixels, and a copy through its storage is the same picture.
    COleClientItem copy(doc);
    // The clone is drawn in place of the original, so the check at the end covers the stored
    // picture too and not just the object as it was pasted.
    ASSERT_TRUE(copy.CreateCloneFrom(picture->m_pItem));
    EXPECT_EQ(copy.GetType(), OT_STATIC);
    CDC screen;
    screen.Attach(::GetDC(nullptr));
    CDC memory;
    ASSERT_TRUE(memory.CreateCompatibleDC(&screen));
    // The bitmap has to be made for the screen's context: a fresh memory context holds a
    // monochrome bitmap, and one made for it would have no colours.
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen.GetSafeHdc(), 20, 20);
    HGDIOBJ old = ::SelectObject(memory.GetSafeHdc(), bitmap);
    const CRect bounds(0, 0, 20, 20);
    ASSERT_TRUE(copy.Draw(&memory, &bounds));
    // The middle pixel is looked at, well inside the stretched picture and away from its edges.
    // The mask leaves the red, green and blue bytes.
    EXPECT_EQ(::GetPixel(memory.GetSafeHdc(), 10, 10) & 0xFFFFFF, RGB(255, 0, 0));
    ::SelectObject(memory.GetSafeHdc(), old);
    ::DeleteObject(bitmap);
    copy.Delete(FALSE);
    // Data without an object, a link or a picture is not pasted.
    COleDataSource empty;
    COleDataObject nothing;
    nothing.Attach(empty.GetDataObject(), FALSE);
    EXPECT_FALSE(view->PasteFromData(nothing, 0, TRUE, *body));
}

// Unlinks the first of two linked frames while the caret is in it, and undoes that again.
TEST_F(ViewObjectEdit, UnlinkTakesTheCaretsFrameOutOfItsChainAsOneStep)
{
    TestInputText(u"anchor");
    TestPumpMessages();
    CFrame* a = doc->InsertTextFrame(body, 0, 1000, 500, 3000, 1500);
    doc->LockLayout(1);
    CFrame* b = doc->InsertTextFrame(body, 0, 1000, 2000, 3000, 3000);
    doc->LockLayout(1);
    // Linking makes the two frames show one body of text, which is why the shared contentBody
    // pointer is the test for a chain throughout these tests.
    doc->RecordFrameLink(a, b);
    ASSERT_EQ(a->contentBody, b->contentBody);
    CTextBody* chain = a->contentBody;
    view->SetActiveTextBody(chain);
    const int steps = Steps();
    Command(CmdFrameUnlink);
    // The caret stands in the first frame: it leaves the chain, which goes on in the second.
    EXPECT_NE(a->contentBody, chain);
    EXPECT_EQ(b->contentBody, chain);
    EXPECT_EQ(chain->GetChainFrameCount(), 1);
    EXPECT_EQ(Steps(), steps + 1);
    Command(CmdUndo);
    // Both frames share a body again. Which body object that is does not matter.
    EXPECT_EQ(b->contentBody, a->contentBody);

    // A frame alone in its chain: nothing happens.
    view->SetActiveTextBody(a->contentBody);
    Command(CmdFrameUnlink);
    Command(CmdFrameUnlink);
    const int after = Steps();
    view->SetActiveTextBody(b->contentBody);
    EXPECT_EQ(Steps(), after);
}

// Both frames of a chain have handles that react to the mouse, though only one of them holds the
// caret and is the view's current frame.
TEST_F(ViewObjectEdit, EveryFrameOfTheCaretsChainShowsItsSizingCursors)
{
    TestInputText(u"anchor");
    TestPumpMessages();
    CFrame* a = doc->InsertTextFrame(body, 0, 1000, 500, 3000, 1500);
    doc->LockLayout(1);
    CFrame* b = doc->InsertTextFrame(body, 0, 1000, 2500, 3000, 3500);
    doc->LockLayout(1);
    doc->RecordFrameLink(a, b);
    ASSERT_EQ(a->contentBody, b->contentBody);
    view->SetActiveTextBody(a->contentBody);
    ASSERT_EQ(view->GetCurrentFrame(), a);
    // Moves the mouse, then asks for the cursor with the message Windows sends after a move: the
    // hit test goes in the low word and the mouse message in the high one. The cursor the view has
    // set is then read back.
    auto cursorAt = [&](POINT p) {
        TestInputMouseAt(view->m_hWnd, WM_MOUSEMOVE, p.x, p.y);
        TestPumpMessages();
        view->SendMessage(WM_SETCURSOR, WPARAM(view->m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        return ::GetCursor();
    };
    auto topLeftHandle = [&](CFrame* frame) {
        // The handles lie outside the tracker's rectangle, so the point is 2 pixels up and left of
        // its corner. A frame without a tracker gives the point 0, 0 and a failed check, not a
        // crash.
        CWLimitedTracker* tracker = view->GetFrameTracker(frame);
        EXPECT_NE(tracker, nullptr);
        return tracker ? POINT{tracker->m_rect.left - 2, tracker->m_rect.top - 2} : POINT{};
    };
    // The handle's cursor is checked by what it is not: neither the text cursor nor the plain
    // arrow. The second frame is then held against this same cursor.
    const HCURSOR sizing = cursorAt(topLeftHandle(a));
    EXPECT_NE(sizing, ::LoadCursorW(nullptr, IDC_IBEAM));
    EXPECT_NE(sizing, ::LoadCursorW(nullptr, IDC_ARROW));
    // The caret's frame is the first; the second frame of its chain has its handles too, and
    // its text the I-beam.
    EXPECT_EQ(cursorAt(topLeftHandle(b)), sizing);
    // Moving over the second frame's handle must not make it the current one.
    EXPECT_EQ(view->GetCurrentFrame(), a);
    CWLimitedTracker* second = view->GetFrameTracker(b);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(cursorAt(second->m_rect.CenterPoint()), ::LoadCursorW(nullptr, IDC_IBEAM));
}

// Goes through the frame tool's whole course three times: the command arms the tool, the press and
// release use it up, and a new frame with the caret in it is the result unless Escape came
// between.
TEST_F(ViewObjectEdit, TheFrameToolDrawsAFrameOrGivesTwoInchesForAClick)
{
    TestInputText(u"anchor");
    TestPumpMessages();
    body->SetSelection(6, 6);
    struct Case {
        const char* what;
        int docY; // of the press, clear of the frames made before
        int dx, dy; // the drag in pixels (0: a click)
        bool escape;
        // In tenths of a millimetre, in which an inch is 254, so 508 is 2 inches.
        int width; // of the frame made, 0 for none
    } cases[] = {
        {"a click", 400, 0, 0, false, 508},
        {"Escape during the drag", 1000, 100, 100, true, 0},
        {"a drag of 2 inches by 1", 1000, 192, 96, false, 508},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int docY = c.docY;
        int x = 400, y = docY;
        // Turns the document position into pixels of the window, in place, because the mouse input
        // wants pixels.
        view->DocToDevice(x, y);
        // A frame made by the previous case still holds the caret, and the tool has to start from
        // the main text again.
        view->SetActiveTextBody(body);
        const int frames = body->anchoredFrames.GetCount();
        const int steps = Steps();
        Command(CmdInsertFrame);
        ASSERT_EQ(view->m_nInsertTool, CWView::InsertFrameTool);
        TestInputMouseAt(view->m_hWnd, WM_LBUTTONDOWN, x, y);
        // A plain click sends no move at all, so the view sees a press and a release at the same
        // point.
        if (c.dx || c.dy)
            TestInputMouseAt(view->m_hWnd, WM_MOUSEMOVE, x + c.dx, y + c.dy);
        // Escape comes while the button is still down. The release that follows must then make
        // nothing.
        if (c.escape)
            TestInputKeyPress(VK_ESCAPE);
        TestInputMouseAt(view->m_hWnd, WM_LBUTTONUP, x + c.dx, y + c.dy);
        TestPumpMessages();
        // The tool works once and is then off, whether it made a frame or was given up.
        EXPECT_EQ(view->m_nInsertTool, 0);
        if (c.width == 0) {
            EXPECT_EQ(body->anchoredFrames.GetCount(), frames);
            EXPECT_EQ(Steps(), steps);
            continue;
        }
        ASSERT_EQ(body->anchoredFrames.GetCount(), frames + 1);
        // A new frame is put at the end of the list, so the old count is its index.
        CFrame* frame = body->anchoredFrames[frames];
        EXPECT_NEAR(frame->width, c.width, 4);
        // At 96 pixels to the inch the drag of 192 by 96 pixels is 508 by 254 tenths of a
        // millimetre. A click gives 508 both ways. The tolerance of 4 covers the rounding between
        // pixels and document units.
        EXPECT_NEAR(frame->height, c.dy ? 254 : 508, 4);
        // Where the press was on the page.
        RECT r{};
        frame->GetPageRect(0, r, FALSE);
        EXPECT_NEAR(r.left, 400, 4);
        // The frame's rectangle counts from the top of its page but the press from the top of the
        // document, so the page's offset is taken off.
        EXPECT_NEAR(r.top, docY - view->GetPageOffset(0), 4);
        EXPECT_EQ(view->GetCaretBody(), frame->contentBody);
        EXPECT_EQ(Steps(), steps + 1);
    }
    Command(CmdUndo);
    // Two of the three cases made a frame and one step is undone, which leaves one.
    EXPECT_EQ(body->anchoredFrames.GetCount(), 1);
}

// Drags the corner handle to resize the frame and the band along its top to move it, then checks
// that a press in the text ends the band's armed state.
TEST_F(ViewObjectEdit, TheCurrentFramesTrackerResizesAndMovesItAsOneStepEach)
{
    TestInputText(u"anchor");
    TestPumpMessages();
    // Time stands still unless the test moves it on, so the timing between two presses does not
    // depend on how fast the test runs.
    UserTestClockEnableForTesting(TRUE);
    // A second goes by between two presses. Without it, two presses at the same point could count
    // as a double click.
    auto later = [] {
        UserTestClockAdvanceForTesting(1000);
        TestPumpMessages();
    };
    // A 2-inch frame from a click of the frame tool; its text holds the caret.
    int x = 400, y = 400;
    view->DocToDevice(x, y);
    Command(CmdInsertFrame);
    TestInputMouseAt(view->m_hWnd, WM_LBUTTONDOWN, x, y);
    TestInputMouseAt(view->m_hWnd, WM_LBUTTONUP, x, y);
    TestPumpMessages();
    later();
    ASSERT_EQ(body->anchoredFrames.GetCount(), 1);
    CFrame* frame = body->anchoredFrames[0];
    ASSERT_EQ(view->GetCaretBody(), frame->contentBody);
    CWLimitedTracker* tracker = view->GetFrameTracker(frame);
    ASSERT_NE(tracker, nullptr);
    // A copy in window pixels, since the drag below changes the tracker itself.
    const CRect box = tracker->m_rect;
    RECT page{};
    frame->GetPageRect(0, page, FALSE);
    const int width = frame->width, height = frame->height, top = page.top;

    // The bottom-right handle (outside the corner), 38 pixels (10 mm) right and 19 down.
    const int steps = Steps();
    // The press is 2 pixels outside the corner and the release 40 and 21 pixels outside it, so the
    // corner travels 38 pixels right and 19 down.
    TestInputMouseAt(view->m_hWnd, WM_LBUTTONDOWN, box.right + 2, box.bottom + 2);
    TestInputMouseAt(view->m_hWnd, WM_MOUSEMOVE, box.right + 40, box.bottom + 21);
    TestInputMouseAt(view->m_hWnd, WM_LBUTTONUP, box.right + 40, box.bottom + 21);
    TestPumpMessages();
    later();
    // 38 pixels are 38 * 254 / 96, about 100 tenths of a millimetre, and 19 pixels are about 50.
    EXPECT_NEAR(frame->width, width + 100, 4);
    EXPECT_NEAR(frame->height, height + 50, 4);
    EXPECT_EQ(Steps(), steps + 1);
    Command(CmdUndo);
    EXPECT_EQ(frame->width, width);
    EXPECT_EQ(frame->height, height);

    // The band above it: the first press arms it and changes nothing, the next one moves the
    // frame 10 mm down.
    const CRect moved = view->GetFrameTracker(frame)->m_rect;
    // A quarter along, clear of the middle handle.
    const POINT band{moved.left + moved.Width() / 4, moved.top - 2};
    TestInputMouseAt(view->m_hWnd, WM_LBUTTONDOWN, band.x, band.y);
    TestInputMouseAt(view->m_hWnd, WM_LBUTTONUP, band.x, band.y);
    TestPumpMessages();
    later();
    // The first press on the band is remembered in the view and records no step. Only the next
    // press can drag the frame.
    EXPECT_EQ(view->m_pArmedFrame, frame);
    EXPECT_EQ(Steps(), steps);
    // The same point is pressed again, now as a drag 38 pixels down, which is about 100 tenths of
    // a millimetre.
    TestInputMouseAt(view->m_hWnd, WM_LBUTTONDOWN, band.x, band.y);
    TestInputMouseAt(view->m_hWnd, WM_MOUSEMOVE, band.x, band.y + 38);
    TestInputMouseAt(view->m_hWnd, WM_LBUTTONUP, band.x, band.y + 38);
    TestPumpMessages();
    later();
    frame->GetPageRect(0, page, FALSE);
    EXPECT_NEAR(page.top, top + 100, 4);
    // A move changes the place alone, so the width has to be the one from before.
    EXPECT_EQ(frame->width, width);
    EXPECT_EQ(Steps(), steps + 1);
    Command(CmdUndo);
    frame->GetPageRect(0, page, FALSE);
    EXPECT_NEAR(page.top, top, 2);
    // A press inside its text gives the armed band up.
    const CRect inside = view->GetFrameTracker(frame)->m_rect;
    // The point is 10 pixels below the top edge and half way across, inside the text and clear of
    // the band and the handles.
    TestInputMouseAt(view->m_hWnd, WM_LBUTTONDOWN, inside.CenterPoint().x, inside.top + 10);
    TestInputMouseAt(view->m_hWnd, WM_LBUTTONUP, inside.CenterPoint().x, inside.top + 10);
    TestPumpMessages();
    later();
    EXPECT_EQ(view->m_pArmedFrame, nullptr);
    UserTestClockEnableForTesting(FALSE);
}

// Presses the right button on a new frame's band and in its text, with menu choices that the menu
// shown there has or lacks.
TEST_F(ViewObjectEdit, ARightPressOnTheFramesBandShowsTheFrameMenu)
{
    TestInputText(u"anchor");
    TestPumpMessages();
    UserTestClockEnableForTesting(TRUE);
    int x = 400, y = 400;
    view->DocToDevice(x, y);
    Command(CmdInsertFrame);
    TestInputMouseAt(view->m_hWnd, WM_LBUTTONDOWN, x, y);
    TestInputMouseAt(view->m_hWnd, WM_LBUTTONUP, x, y);
    TestPumpMessages();
    UserTestClockAdvanceForTesting(1000);
    TestPumpMessages();
    ASSERT_EQ(body->anchoredFrames.GetCount(), 1);
    // Kept as a copy for the presses below, which all take place before the frame is deleted.
    const CRect box = view->GetFrameTracker(body->anchoredFrames[0])->m_rect;
    const POINT band{box.left + box.Width() / 4, box.top - 2};
    auto rightPress = [&](POINT at, UINT choice) {
        // The choice is set before the press, because the menu takes over as soon as it shows and
        // would leave no chance to choose from here.
        TestPopupMenuChoose(choice);
        TestInputMouseAt(view->m_hWnd, WM_RBUTTONDOWN, at.x, at.y);
        TestInputMouseAt(view->m_hWnd, WM_RBUTTONUP, at.x, at.y);
        TestPumpMessages();
    };
    // Insert Frame is not on the frame menu: the menu goes without a command.
    rightPress(band, CmdInsertFrame);
    EXPECT_EQ(body->anchoredFrames.GetCount(), 1);
    EXPECT_EQ(view->m_nInsertTool, 0);
    // A right press in the frame's text is no press on the band: the context menu shows, and
    // it has no Delete Frame.
    rightPress(box.CenterPoint(), CmdFrameDelete);
    view->SendMessage(WM_CONTEXTMENU, WPARAM(view->m_hWnd), MAKELPARAM(0, 0));
    TestPumpMessages();
    EXPECT_EQ(body->anchoredFrames.GetCount(), 1);
    // Delete Frame from the frame menu.
    rightPress(band, CmdFrameDelete);
    EXPECT_EQ(body->anchoredFrames.GetCount(), 0);
    UserTestClockEnableForTesting(FALSE);
}

// In a chain, the frame deleted has to be the one whose band was pressed. The caret is put into
// the second frame, so deleting the first by mistake would show.
TEST_F(ViewObjectEdit, TheFrameMenuDeletesTheFrameItWasShownFor)
{
    TestInputText(u"anchor");
    TestPumpMessages();
    CFrame* a = doc->InsertTextFrame(body, 0, 1000, 500, 3000, 1000);
    doc->LockLayout(1);
    CFrame* b = doc->InsertTextFrame(body, 0, 1000, 1200, 3000, 2000);
    doc->LockLayout(1);
    doc->RecordFrameLink(a, b);
    CTextBody* chain = a->contentBody;
    ASSERT_EQ(b->contentBody, chain);
    std::u16string text;
    // 30 lines of 11 characters and "end" make 333, more than the first frame holds, so the text
    // runs on into the second.
    for (int i = 0; i < 30; ++i)
        text += u"chain line\r";
    text += u"end";
    chain->InsertText(0, text, nullptr, FALSE);
    // The question which frame a position falls in can be answered only after the text has been
    // laid out over the chain.
    doc->LayoutAllBodies();
    view->SetActiveTextBody(chain);
    // The length less the three characters at the end, so the caret stands right behind "end".
    const int last = chain->GetTextLength() - 3;
    chain->SetSelection(last, last);
    chain->SetCaret(last);
    // Frame indexes in a chain count from 0, so 1 is the second frame. This makes sure the text
    // really reached it.
    ASSERT_EQ(chain->FindFrameIndexAt(last), 1);
    ASSERT_EQ(view->GetCurrentFrame(), b);
    TestPumpMessages();
    CWLimitedTracker* tracker = view->GetFrameTracker(b);
    ASSERT_NE(tracker, nullptr);
    const CRect box = tracker->m_rect;
    const POINT band{box.left + box.Width() / 4, box.top - 2};
    // Has to come before the right press, which runs the menu.
    TestPopupMenuChoose(CmdFrameDelete);
    TestInputMouseAt(view->m_hWnd, WM_RBUTTONDOWN, band.x, band.y);
    TestInputMouseAt(view->m_hWnd, WM_RBUTTONUP, band.x, band.y);
    TestPumpMessages();
    // The second frame went; the first keeps its place and the start of the text.
    ASSERT_EQ(body->anchoredFrames.GetCount(), 1);
    EXPECT_EQ(body->anchoredFrames[0], a);
    ASSERT_NE(a->contentBody, nullptr);
    // The text belongs to the chain and not to the deleted frame, so its beginning is still there
    // in the frame that stays.
    EXPECT_EQ(a->contentBody->GetTextRange(0, 10), u"chain line");
}

// With a selection the command does not arm the tool but makes the frame at once and moves the
// selected text into it.
TEST_F(ViewObjectEdit, InsertFrameOverASelectionMovesItIntoANewFrame)
{
    TestInputText(u"one two three");
    TestPumpMessages();
    // Characters 4 up to 7 are "two". The spaces on both sides stay behind, which is why the text
    // has two spaces in a row afterwards.
    body->SetSelection(4, 7);
    const int steps = Steps();
    Command(CmdInsertFrame);
    EXPECT_EQ(view->m_nInsertTool, 0);
    ASSERT_EQ(body->anchoredFrames.GetCount(), 1);
    CFrame* frame = body->anchoredFrames[0];
    EXPECT_EQ(frame->contentBody->GetTextRange(0, frame->contentBody->GetTextLength() - 3), u"two");
    EXPECT_EQ(Text(), u"one  three");
    PageFormat f = CWView::PageFormatOfPage(*doc, 0);
    // The frame's size comes from the page: a third of its printable width and a quarter of its
    // printable height, with fixed additions.
    EXPECT_NEAR(frame->width, f.PrintableWidth() / 3 + 72, 2);
    EXPECT_NEAR(frame->height, f.PrintableHeight() / 4 + 36, 2);
    EXPECT_EQ(view->GetCaretBody(), frame->contentBody);
    EXPECT_EQ(Steps(), steps + 1);
    // Making the frame and taking the text out of the main body are one step, so a single undo
    // reverses both.
    Command(CmdUndo);
    EXPECT_EQ(Text(), u"one two three");
    EXPECT_EQ(body->anchoredFrames.GetCount(), 0);
}

// A cancelled dialog and a file that is no picture leave the text alone. A real picture adds one
// character to it and one step.
TEST_F(ViewPicture, APictureFileGoesInAtTheCaretAsOneStep)
{
    TestInputText(u"ab");
    TestPumpMessages();
    body->SetSelection(1, 1);
    body->SetCaret(1);
    const std::string png = m_config.file("picture.png");
    // The picture is the view's own window saved as a file, so the test does not depend on an
    // image stored beside it.
    ASSERT_TRUE(UserSaveWindowPng(view->m_hWnd, png.c_str()));
    const std::u16string path(png.begin(), png.end());
    const int steps = Steps();
    // Cancel, then a file that is no picture: nothing goes in.
    const std::string text = m_config.file("words.txt");
    FILE* f = std::fopen(text.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("not a picture", f);
    std::fclose(f);
    // Three answers for two commands: the first dialog is cancelled, and the second is given the
    // text file, which leads to the message that it could not be inserted.
    HeadlessScriptSetForTesting({{u"Insert Picture", IDCANCEL, {}},
                                 {u"Insert Picture", IDOK, {{0x047c /* cmb13 */, std::u16string(text.begin(), text.end())}}},
                                 {u"could not be inserted", IDOK, {}}});
    Command(CmdInsertPicture);
    Command(CmdInsertPicture);
    EXPECT_EQ(Text(), u"ab");
    EXPECT_EQ(Steps(), steps);

    HeadlessScriptSetForTesting({{u"Insert Picture", IDOK, {{0x047c /* cmb13 */, path}}}});
    Command(CmdInsertPicture);
    ASSERT_EQ(Text().size(), 3u);
    EXPECT_EQ(body->text[1], 1);
    ASSERT_NE(body->GetFieldAt(1), nullptr);
    // What stands in the text is an anchor field, the picture's place in it.
    EXPECT_EQ(body->GetFieldAt(1)->m_nKind, GField::Anchor);
    EXPECT_EQ(Steps(), steps + 1);
    Command(CmdUndo);
    EXPECT_EQ(Text(), u"ab");
}

namespace {
// Targets the view asked to have opened. It is global because the hook is a plain function with no
// object to keep them in.
std::vector<std::u16string> g_opened;
// Stands in for the shell: it notes the target, reports success and opens nothing.
BOOL RecordOpen(const CString& target)
{
    g_opened.emplace_back(target.View());
    return TRUE;
}
} // namespace

// A link opens on a click with Ctrl held and no other key tried here. A file is opened only after
// the user has said yes, while a web address needs no question.
TEST_F(ViewHyperlink, CtrlClickFollowsALinkAndAsksBeforeAFile)
{
    TestInputText(u"a b");
    TestPumpMessages();
    // Set before the first click, so that no case can reach the real shell. It is taken out again
    // at the end.
    CWView::SetShellOpenForTesting(RecordOpen);
    UserTestClockEnableForTesting(TRUE);
    struct Case {
        const char* what;
        const char16_t* target;
        std::vector<UINT> keys;
        // The expected question with its answer. It is empty in the cases where none should be
        // asked.
        std::vector<HeadlessAnswer> script;
        bool opened;
    } cases[] = {
        {"Ctrl on a web address", u"http://example.org/", {VK_CONTROL}, {}, true},
        {"a plain click", u"http://example.org/", {}, {}, false},
        {"Ctrl+Shift", u"http://example.org/", {VK_CONTROL, VK_SHIFT}, {}, false},
        {"Ctrl on a file, refused", u"/tmp/notes.txt", {VK_CONTROL}, {{u"notes.txt", IDNO, {}}}, false},
        {"Ctrl on a file, confirmed", u"/tmp/notes.txt", {VK_CONTROL}, {{u"notes.txt", IDYES, {}}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A link of its own at position 2, laid out before the click.
        while (body->fields.GetCount() > 0)
            body->DeleteRange(body->fields[0]->m_nPos, body->fields[0]->m_nPos + 1, FALSE);
        // Position 2 lies behind "a " and before the "b". With the previous case's link deleted
        // above, the text is "a b" again and the position is right for each case.
        ASSERT_NE(hyperlinkcell::Insert(*body, 2, c.target, u"link"), nullptr);
        view->AfterEdit(view->GetPageCount());
        TestPumpMessages();
        int x = 0, y = 0;
        SIZE size{};
        // Gives the place and size of the character at position 2 in document units. The clicks
        // need pixels, hence the conversion after it.
        view->GetCaretRect(body, 2, x, y, &size);
        view->DocToDevice(x, y);
        // Slightly inside the link's left edge and half way down its height, so the point is
        // surely on the link and not on its border.
        const int px = x + 3, py = y + view->ToDevice(size.cy, FALSE) / 2;
        g_opened.clear();
        HeadlessScriptSetForTesting(c.script);
        // The keys go down before the click and up after it. The view has to see them held when
        // the button is released as well as when it is pressed.
        for (UINT k : c.keys)
            TestInputKey(k, TRUE);
        TestInputMouseAt(view->m_hWnd, WM_LBUTTONDOWN, px, py);
        TestInputMouseAt(view->m_hWnd, WM_LBUTTONUP, px, py);
        TestPumpMessages();
        for (UINT k : c.keys)
            TestInputKey(k, FALSE);
        // Lets time pass so that the next case's click at nearly the same place cannot join this
        // one into a double click.
        UserTestClockAdvanceForTesting(2000);
        TestPumpMessages();
        EXPECT_EQ(g_opened.size(), c.opened ? 1u : 0u);
        if (c.opened && !g_opened.empty()) {
            // The target arrives as it was written into the link, without any change.
            EXPECT_EQ(g_opened[0], c.target);
        }
    }
    UserTestClockEnableForTesting(FALSE);
    CWView::SetShellOpenForTesting(nullptr);
}

// Compares the cursor over a link with and without Ctrl, and over plain text with Ctrl.
TEST_F(ViewHyperlink, TheHandShowsOverALinkOnlyWhileCtrlIsHeld)
{
    TestInputText(u"a b");
    TestPumpMessages();
    ASSERT_NE(hyperlinkcell::Insert(*body, 2, u"http://example.org/", u"link"), nullptr);
    view->AfterEdit(view->GetPageCount());
    TestPumpMessages();
    int x = 0, y = 0;
    SIZE size{};
    view->GetCaretRect(body, 2, x, y, &size);
    view->DocToDevice(x, y);
    const int px = x + 3, py = y + view->ToDevice(size.cy, FALSE) / 2;
    // Ctrl goes down before the move and stays down until the view has set its cursor. It is let
    // go afterwards, which leaves the cursor to be read as it was.
    auto cursorAt = [&](int cx, bool ctrl) {
        if (ctrl)
            TestInputKey(VK_CONTROL, TRUE);
        TestInputMouseAt(view->m_hWnd, WM_MOUSEMOVE, cx, py);
        TestPumpMessages();
        view->SendMessage(WM_SETCURSOR, WPARAM(view->m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        if (ctrl)
            TestInputKey(VK_CONTROL, FALSE);
        return ::GetCursor();
    };
    const HCURSOR beam = ::LoadCursorW(nullptr, IDC_IBEAM);
    EXPECT_EQ(cursorAt(px, false), beam);
    const HCURSOR hand = cursorAt(px, true);
    // The hand is known here only as a cursor that is neither the I-beam nor missing.
    EXPECT_NE(hand, beam);
    EXPECT_NE(hand, nullptr);
    // Ctrl over plain text keeps the I-beam.
    int tx = 0, ty = 0;
    view->GetCaretRect(body, 0, tx, ty, &size);
    view->DocToDevice(tx, ty);
    // Uses the same height as before, as "a" stands on the same line as the link.
    EXPECT_EQ(cursorAt(tx + 2, true), beam);
}

// The tip's text is asked for from the view after the mouse has moved onto the link and again
// after it has left it.
TEST_F(ViewHyperlink, ALinksTipShowsItsAddressWhileTheMouseRestsOnIt)
{
    TestInputText(u"a b");
    TestPumpMessages();
    ASSERT_NE(hyperlinkcell::Insert(*body, 2, u"http://example.org/", u"link"), nullptr);
    view->AfterEdit(view->GetPageCount());
    TestPumpMessages();
    int x = 0, y = 0;
    SIZE size{};
    view->GetCaretRect(body, 2, x, y, &size);
    view->DocToDevice(x, y);
    TestInputMouseAt(view->m_hWnd, WM_MOUSEMOVE, x + 3, y + view->ToDevice(size.cy, FALSE) / 2);
    TestPumpMessages();
    const std::u16string shown(view->LinkTipTextForTesting().View());
    // The tip has two lines, the address and how to follow it, parted by a carriage return and
    // line feed. The link's own text "link" is not in it.
    EXPECT_EQ(shown, u"http://example.org/\r\nCtrl+click to follow the link");
    // Away from the link the tip goes.
    view->GetCaretRect(body, 0, x, y, &size);
    view->DocToDevice(x, y);
    // The mouse goes to the "a" at the start of the line, which belongs to no link.
    TestInputMouseAt(view->m_hWnd, WM_MOUSEMOVE, x + 1, y + view->ToDevice(size.cy, FALSE) / 2);
    TestPumpMessages();
    EXPECT_TRUE(view->LinkTipTextForTesting().IsEmpty());
}

// Arms the link mode from frame a, checks the cursor over every kind of target, and then links a
// to b with one click. Frame c exists to be refused.
TEST_F(ViewObjectEdit, LinkModeLinksTheNextFrameClickedAsOneStep)
{
    TestInputText(u"anchor");
    TestPumpMessages();
    CFrame* a = doc->InsertTextFrame(body, 0, 400, 400, 900, 700);
    doc->LockLayout(1);
    CFrame* b = doc->InsertTextFrame(body, 0, 400, 900, 900, 1200);
    doc->LockLayout(1);
    // A frame with text of its own cannot take the link.
    CFrame* c = doc->InsertTextFrame(body, 0, 1100, 900, 1600, 1200);
    doc->LockLayout(1);
    c->contentBody->InsertText(0, u"full", nullptr, TRUE);
    view->AfterEdit(view->GetPageCount());
    TestPumpMessages();
    ASSERT_NE(a->contentBody, b->contentBody);
    // Asks the view whether a command is on, as a menu would. The result is 1 for on, 0 for off,
    // and -1 if no handler said anything.
    auto enabled = [&](UINT id) {
        struct UI : CCmdUI {
            void Enable(BOOL on) override { state = on; }
            int state = -1;
        } ui;
        ui.m_nID = id;
        view->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui, nullptr);
        return ui.state;
    };
    view->SetActiveTextBody(a->contentBody);
    // Frame a stands alone, so it can be linked and there is nothing to unlink.
    EXPECT_EQ(enabled(38688), 1);
    EXPECT_EQ(enabled(38689), 0);
    // Arms the mode. Until a frame is clicked both commands are off, so it cannot be armed twice.
    Command(38688);
    EXPECT_EQ(enabled(38688), 0);
    EXPECT_EQ(enabled(38689), 0);
    const int steps = Steps();
    // The middle of a frame in window pixels. The page's offset is added because GetPageRect
    // counts from the top of the page while DocToDevice wants document positions.
    auto middleOf = [&](CFrame* f) {
        RECT r{};
        f->GetPageRect(0, r, FALSE);
        int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2 + view->GetPageOffset(0);
        view->DocToDevice(x, y);
        return POINT{x, y};
    };
    auto cursorAt = [&](POINT p) {
        TestInputMouseAt(view->m_hWnd, WM_MOUSEMOVE, p.x, p.y);
        TestPumpMessages();
        view->SendMessage(WM_SETCURSOR, WPARAM(view->m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        return ::GetCursor();
    };
    // The armed mode shows whether a press would link: the up arrow over b only.
    const HCURSOR up = ::LoadCursorW(nullptr, IDC_UPARROW), no = ::LoadCursorW(nullptr, IDC_NO);
    // If the two cursors were the same, the checks below would prove nothing.
    ASSERT_NE(up, no);
    EXPECT_EQ(cursorAt(middleOf(b)), up);
    // c has text of its own, so a press there would not link. Neither would one on a itself, the
    // frame the link starts from.
    EXPECT_EQ(cursorAt(middleOf(c)), no);
    EXPECT_EQ(cursorAt(middleOf(a)), no);
    // A point near the top of the page, outside the three frames.
    int tx = 200, ty = 30 + view->GetPageOffset(0);
    view->DocToDevice(tx, ty);
    EXPECT_EQ(cursorAt(POINT{tx, ty}), no);
    // A press inside b on its page.
    const auto [x, y] = middleOf(b);
    TestInputMouseAt(view->m_hWnd, WM_LBUTTONDOWN, x, y);
    TestInputMouseAt(view->m_hWnd, WM_LBUTTONUP, x, y);
    TestPumpMessages();
    EXPECT_EQ(b->contentBody, a->contentBody);
    // The chain runs from the frame where the mode was armed to the frame clicked, not the other
    // way round.
    EXPECT_EQ(a->next, b);
    EXPECT_EQ(Steps(), steps + 1);
    view->SetActiveTextBody(a->contentBody);
    EXPECT_EQ(enabled(38688), 0); // a has a next frame now
    EXPECT_EQ(enabled(38689), 1);
    // Out of the mode, b shows the text cursor again.
    EXPECT_EQ(cursorAt(middleOf(b)), ::LoadCursorW(nullptr, IDC_IBEAM));
    Command(CmdUndo);
    EXPECT_NE(b->contentBody, a->contentBody);
}

// The dialog has to change the frame the caret is in, not the first of its chain. The two frames
// begin with the same width, so the change shows in one of them alone.
TEST_F(ViewObjectEdit, FramePropertiesEditTheLinkedFrameThatHoldsTheCaret)
{
    TestInputText(u"anchor");
    TestPumpMessages();
    CFrame* a = doc->InsertTextFrame(body, 0, 400, 400, 900, 500);
    doc->LockLayout(1);
    CFrame* b = doc->InsertTextFrame(body, 0, 400, 900, 900, 1400);
    doc->LockLayout(1);
    doc->RecordFrameLink(a, b);
    ASSERT_EQ(a->next, b);
    CTextBody* chain = a->contentBody;
    std::u16string text;
    // Twelve lines are more than the first frame holds, which is 100 units or 10 mm high, so the
    // text goes on into the second.
    for (int i = 0; i < 12; ++i)
        text += u"line of text\r";
    chain->InsertText(0, text, nullptr, TRUE);
    view->AfterEdit(view->GetPageCount());
    TestPumpMessages();
    view->SetActiveTextBody(chain);
    int inB = 0;
    // Finds the first position that was laid out in the second frame. The length ends the search
    // if the text never gets there, and the check after it then fails.
    while (inB < chain->GetTextLength() && chain->FindFrameIndexAt(inB) < 1)
        ++inB;
    ASSERT_EQ(chain->FindFrameIndexAt(inB), 1) << "the text runs on into the second frame";
    chain->SetSelection(inB, inB);
    chain->SetCaret(inB);
    const int widthA = a->width;
    // With this choice of units, a number typed into the dialog is the frame's width as it is
    // stored: 450 typed is 450 kept.
    CWOptions::Get().m_nUnits = 1;
    HeadlessScriptSetForTesting({{u"Frame Properties", IDOK, {{55218, u"450"}}}});
    Command(38544);
    EXPECT_EQ(b->width, 450);
    // The first frame keeps the width it had before the dialog.
    EXPECT_EQ(a->width, widthA);
}

// The choices a user would make are supplied through hooks, first declined and then made. Only the
// second may put a field into the letter.
TEST_F(ViewHyperlink, AMailMergeFieldGoesInAtTheCaretOnceAFieldIsChosen)
{
    TestInputText(u"Dear ,");
    TestPumpMessages();
    body->SetSelection(5, 5);
    // Position 5 is right before the comma, so the field lands between the greeting and its
    // punctuation.
    body->SetCaret(5);
    auto& hooks = qvcore::seams::Get();
    // An override holds as long as the variable lives. This one covers the whole test, so the
    // document has no merge source throughout.
    qvcore::seams::Override<decltype(hooks.chooseMergeSource)> noSource(
        hooks.chooseMergeSource, [](CQVDoc*, CString&, CString&) { return false; });
    const int steps = Steps();
    {
        // No field chosen: the mail-merge command, without merge data, inserts nothing.
        qvcore::seams::Override<decltype(hooks.insertMergeField)> cancel(
            hooks.insertMergeField, [](CString&, CString&, CString&) { return false; });
        Command(CmdToolsMailMerge);
        EXPECT_EQ(body->fields.GetCount(), 0);
        EXPECT_EQ(Steps(), steps);
    }
    // Fills in what the user would have picked and returns true for OK.
    qvcore::seams::Override<decltype(hooks.insertMergeField)> choose(
        hooks.insertMergeField, [](CString& name, CString& type, CString& field) {
            name = u"Contacts";
            type = u"csv";
            field = u"Surname";
            return true;
        });
    Command(CmdInsertMailMergeField);
    ASSERT_EQ(body->fields.GetCount(), 1);
    auto* cell = dynamic_cast<GCell*>(body->fields[0]);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->GetPos(), 5);
    // The same least size as for a link: 200 by 50 tenths of a millimetre.
    EXPECT_GE(cell->m_nWidth, 200);
    EXPECT_GE(cell->m_nHeight, 50);
    auto* item = dynamic_cast<CQVCell*>(cell->GetItem());
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetFieldType(), 1);
    // The field takes its background from the options. The mask leaves the three colour bytes, as
    // a colour value may carry more in its top byte.
    EXPECT_EQ(item->GetBackColor(), LONG(CWOptions::Get().m_colours[5] & 0xFFFFFF));
    EXPECT_EQ(body->caretPos, 6);
    EXPECT_EQ(Steps(), steps + 1);
    Command(CmdUndo);
    EXPECT_EQ(body->fields.GetCount(), 0);
    EXPECT_EQ(Text(), u"Dear ,");
}

// The field stays only if the wizard says so. When it is cancelled, neither a field nor a step may
// be left over.
TEST_F(ViewHyperlink, AFormFieldGoesInThroughTheWizardUnlessItIsCancelled)
{
    TestInputText(u"ab");
    TestPumpMessages();
    body->SetSelection(1, 1);
    body->SetCaret(1);
    auto& hooks = qvcore::seams::Get();
    const int steps = Steps();
    {
        // Replaces the wizard by one the user cancels, for this block alone.
        qvcore::seams::Override<decltype(hooks.fieldWizard)> cancel(hooks.fieldWizard,
                                                                    [](CQVCell*, CQVDoc*) { return false; });
        Command(CmdInsertFormField);
        EXPECT_EQ(body->fields.GetCount(), 0);
        EXPECT_EQ(Steps(), steps);
    }
    // The wizard runs with the document's own field naming off; it comes back afterwards.
    static int namingInWizard;
    // -1 marks that the wizard has not run, and differs from both values the document can have
    // here. The variable is static so that the hook can write it without capturing anything.
    namingInWizard = -1;
    doc->namesFields = 1;
    qvcore::seams::Override<decltype(hooks.fieldWizard)> accept(hooks.fieldWizard, [](CQVCell*, CQVDoc* d) {
        namingInWizard = static_cast<CWDocument*>(d)->namesFields;
        return true;
    });
    Command(CmdInsertFormField);
    // 0 proves two things: the wizard was called, and naming was off while it ran.
    EXPECT_EQ(namingInWizard, 0);
    EXPECT_EQ(doc->namesFields, 1);
    ASSERT_EQ(body->fields.GetCount(), 1);
    auto* cell = dynamic_cast<GCell*>(body->fields[0]);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->GetPos(), 1);
    auto* item = dynamic_cast<CQVCell*>(cell->GetItem());
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetBackColor(), LONG(CWOptions::Get().m_colours[5] & 0xFFFFFF));
    // The field's font is the text's size (the format's tenths of a millimetre, not pixels).
    LOGFONTW lf{};
    item->GetLogFont(&lf, TRUE);
    EXPECT_NEAR(std::abs(lf.lfHeight), body->GetFontStyleAt(0).m_nSize, 3);
    EXPECT_EQ(Steps(), steps + 1);
    // The new field is the selected object.
    EXPECT_EQ(view->GetSelectedObject(CWView::OleSlot), cell);
}

// A press puts the callout's box at that point and its pointer to one side. Which side depends on
// the room left of the box.
TEST_F(ViewObjectEdit, TheCalloutToolPlacesABoxWithItsPointerBesideIt)
{
    TestInputText(u"anchor");
    TestPumpMessages();
    const PageFormat f = CWView::PageFormatOfPage(*doc, 0);
    struct Case {
        const char* what;
        int docX; // of the press, on the page
        bool escape;
        int pointerX; // on the page; 0 for no callout
    } cases[] = {
        {"room on the left", 1000, false, 1000 - 180},
        {"at the text's left edge", f.w[4] + 50, false, f.w[4] + 50 + 540},
        {"Escape", 1000, true, 0},
    };
    int docY = 400;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The callout made by the previous case holds the caret, so the main text is made active
        // again first.
        view->SetActiveTextBody(body);
        const int frames = body->anchoredFrames.GetCount();
        const int steps = Steps();
        Command(CmdInsertCallout);
        ASSERT_EQ(view->m_nInsertTool, CWView::InsertCalloutTool);
        int x = c.docX, y = docY;
        view->DocToDevice(x, y);
        TestInputMouseAt(view->m_hWnd, WM_LBUTTONDOWN, x, y);
        if (c.escape)
            TestInputKeyPress(VK_ESCAPE);
        TestInputMouseAt(view->m_hWnd, WM_LBUTTONUP, x, y);
        TestPumpMessages();
        EXPECT_EQ(view->m_nInsertTool, 0);
        if (c.pointerX == 0) {
            EXPECT_EQ(body->anchoredFrames.GetCount(), frames);
            EXPECT_EQ(Steps(), steps);
            continue;
        }
        ASSERT_EQ(body->anchoredFrames.GetCount(), frames + 1);
        CFrame* frame = body->anchoredFrames[frames];
        EXPECT_EQ(frame->hasCallout, 1);
        EXPECT_NEAR(frame->width, 360, 4);
        // The pointer's offset counts from the left edge of the text, so that edge is added to get
        // a place on the page.
        EXPECT_NEAR(frame->calloutDx + f.w[4], c.pointerX, 4);
        EXPECT_EQ(view->GetCaretBody(), frame->contentBody);
        EXPECT_EQ(Steps(), steps + 1);
        // The next press goes 70 mm lower, clear of the box just made.
        docY += 700;
    }
}

// Drags the pointer past several paragraphs and checks that it is then kept against a nearer one,
// with undo and redo of the whole change.
TEST_F(ViewObjectEdit, TheCalloutsPointerIsDraggedAndKeptAgainstTheParagraphBesideIt)
{
    std::u16string text;
    // Twenty short paragraphs give the pointer others to be kept against as it moves down.
    for (int i = 0; i < 20; ++i)
        text += u"line\r";
    TestInputText(text);
    TestPumpMessages();
    Command(CmdInsertCallout);
    int x = 1000, y = 400;
    view->DocToDevice(x, y);
    TestInputMouseAt(view->m_hWnd, WM_LBUTTONDOWN, x, y);
    TestInputMouseAt(view->m_hWnd, WM_LBUTTONUP, x, y);
    TestPumpMessages();
    ASSERT_EQ(body->anchoredFrames.GetCount(), 1);
    CFrame* frame = body->anchoredFrames[0];
    ASSERT_EQ(view->GetCaretBody(), frame->contentBody);
    // The current frame has the box round its pointer.
    ASSERT_NE(view->GetCalloutAnchorTracker(frame), nullptr);
    // Called without a device context before each reading of calloutAnchor, so that the anchor is
    // up to date with the paragraph and offsets it follows from.
    frame->DrawCallout(nullptr, FALSE, nullptr);
    const POINT before = frame->calloutAnchor;
    // The pointer's place is stored as a paragraph with an offset from it, not as a point on the
    // page. These three values are what undo has to restore.
    const INT paragraph = frame->calloutParagraph;
    const CPoint box = CRect(frame->calloutTracker->m_rect).CenterPoint();
    const INT dy = frame->calloutDy, dx = frame->calloutDx;
    const int steps = Steps();
    // 20 mm down and 10 mm right: 76 and 38 pixels at 100 %.
    TestInputMouseAt(view->m_hWnd, WM_LBUTTONDOWN, box.x, box.y);
    // 38 pixels are about 100 tenths of a millimetre and 76 about 201, which the tolerance of 4
    // below allows for.
    TestInputMouseAt(view->m_hWnd, WM_MOUSEMOVE, box.x + 38, box.y + 76);
    TestInputMouseAt(view->m_hWnd, WM_LBUTTONUP, box.x + 38, box.y + 76);
    TestPumpMessages();
    frame->DrawCallout(nullptr, FALSE, nullptr);
    EXPECT_NEAR(frame->calloutAnchor.x, before.x + 100, 4);
    EXPECT_NEAR(frame->calloutAnchor.y, before.y + 200, 4);
    // Against a later paragraph, by less than a line from its top.
    EXPECT_GT(frame->calloutParagraph, paragraph);
    EXPECT_GE(frame->calloutDy, 0);
    // An offset of a line or more would mean the pointer still hangs on a paragraph further up
    // than the one beside it.
    EXPECT_LT(frame->calloutDy, body->lines[0].height);
    EXPECT_TRUE(doc->IsModified());
    // The frame itself stays where it was.
    EXPECT_NEAR(frame->width, 360, 4);
    // The move is one undo step, which puts the pointer back and forth.
    ASSERT_EQ(Steps(), steps + 1);
    const POINT moved = frame->calloutAnchor;
    const INT movedParagraph = frame->calloutParagraph;
    Command(CmdUndo);
    EXPECT_EQ(frame->calloutParagraph, paragraph);
    EXPECT_EQ(frame->calloutDy, dy);
    EXPECT_EQ(frame->calloutDx, dx);
    frame->DrawCallout(nullptr, FALSE, nullptr);
    // After undo the anchor is compared exactly, since it follows from restored values and not
    // from a drag in pixels.
    EXPECT_EQ(frame->calloutAnchor.x, before.x);
    EXPECT_EQ(frame->calloutAnchor.y, before.y);
    Command(CmdRedo);
    // Redo brings back the paragraph the drag ended at, so the step holds both states.
    EXPECT_EQ(frame->calloutParagraph, movedParagraph);
    frame->DrawCallout(nullptr, FALSE, nullptr);
    EXPECT_EQ(frame->calloutAnchor.x, moved.x);
    EXPECT_EQ(frame->calloutAnchor.y, moved.y);
}

// ---- page effects ----

namespace {

constexpr UINT CmdInsertPageEffect = 38585, CmdEditPageEffect = 38526;
// The effect sheet and its text box.
constexpr const char16_t* EffectSheet = u"#4047";
constexpr int EffectText = 16015;

std::u16string EffectTextOf(GField* field)
{
    return field && field->m_nKind == GField::PageFX
               ? std::u16string(static_cast<GPageFX*>(field)->m_fx.m_strText.GetString())
               : u"<none>";
}

} // namespace

// The effect sheet is cancelled once and confirmed once with the same text.
TEST_F(ViewObjectEdit, InsertPageEffectPutsTheSheetsEffectAtTheCaretAsOneStep)
{
    body->InsertText(0, u"ab", nullptr, TRUE);
    body->SetSelection(1, 1);
    body->SetCaret(1);
    const int steps = Steps();
    // The text is filled in even though the sheet is cancelled, so the check shows that typed
    // values are dropped too.
    HeadlessScriptSetForTesting({{EffectSheet, IDCANCEL, {{EffectText, u"Wave"}}}});
    Command(CmdInsertPageEffect);
    EXPECT_EQ(Text(), u"ab") << "Cancel inserts nothing";
    EXPECT_EQ(Steps(), steps);

    HeadlessScriptSetForTesting({{EffectSheet, IDOK, {{EffectText, u"Wave"}}}});
    Command(CmdInsertPageEffect);
    ASSERT_EQ(body->text[1], u'\x01');
    GField* field = body->GetFieldAt(1);
    EXPECT_EQ(EffectTextOf(field), u"Wave");
    auto* effect = static_cast<GPageFX*>(field);
    // The sheet's default picture of 357 x 136 pixels at 96 per inch.
    EXPECT_EQ(effect->m_nWidth, 945);
    EXPECT_EQ(effect->m_nHeight, 360);
    EXPECT_EQ(body->caretPos, 2);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_TRUE(doc->IsModified());
    Command(CmdUndo);
    EXPECT_EQ(Text(), u"ab");
}

// Tries the sheet with Cancel, with OK unchanged and with a new text, and last with no effect at
// the caret.
TEST_F(ViewObjectEdit, EditPageEffectReplacesItOnlyWhenTheSheetChangedIt)
{
    auto* effect = new GPageFX(0, body);
    effect->m_fx.SetText(CString(u"Before"));
    effect->m_fx.m_rcLast = CRect(0, 0, 200, 100);
    effect->SetSize(500, 250);
    Place(effect);
    // Asks the view for the command's state as a menu would: 1 is on, 0 is off, and -1 means
    // nobody answered.
    auto enabled = [&] {
        struct UI : CCmdUI {
            void Enable(BOOL on) override { state = on; }
            int state = -1;
        } ui;
        ui.m_nID = CmdEditPageEffect;
        view->OnCmdMsg(CmdEditPageEffect, CN_UPDATE_COMMAND_UI, &ui, nullptr);
        return ui.state;
    };
    EXPECT_EQ(enabled(), 1);
    const int steps = Steps();
    // Both answers give no new values, so the effect has to remain the very same object.
    for (int answer : {IDCANCEL, IDOK}) {
        HeadlessScriptSetForTesting({{EffectSheet, answer, {}}});
        Command(CmdEditPageEffect);
        EXPECT_EQ(FieldAt0(), effect) << answer;
        EXPECT_EQ(Steps(), steps) << answer;
    }
    HeadlessScriptSetForTesting({{EffectSheet, IDOK, {{EffectText, u"After"}}}});
    Command(CmdEditPageEffect);
    GField* edited = FieldAt0();
    ASSERT_NE(edited, nullptr);
    EXPECT_NE(edited, effect);
    EXPECT_EQ(EffectTextOf(edited), u"After");
    // An edited effect keeps the size it has in the text, where a newly inserted one takes the
    // size of the sheet's picture.
    EXPECT_EQ(static_cast<GPageFX*>(edited)->m_nWidth, 500) << "the size stays";
    EXPECT_EQ(Steps(), steps + 1);
    Command(CmdUndo);
    EXPECT_EQ(EffectTextOf(FieldAt0()), u"Before");
    // Without an effect at the caret the command is off and does nothing.
    body->SetSelection(1, 1);
    body->SetCaret(1);
    EXPECT_EQ(enabled(), 0);
    // An answer is scripted all the same: if the command opened the sheet by mistake, the text
    // would change to "Other".
    HeadlessScriptSetForTesting({{EffectSheet, IDOK, {{EffectText, u"Other"}}}});
    Command(CmdEditPageEffect);
    EXPECT_EQ(EffectTextOf(FieldAt0()), u"Before");
}

// Does the same with three kinds of field: a page effect, a page number and a date. In each case a
// double click has to open the dialog of that kind.
TEST_F(ViewObjectEdit, ADoubleClickOnAnObjectRunsItsEditingCommand)
{
    auto* effect = new GPageFX(0, body);
    effect->m_fx.SetText(CString(u"Before"));
    effect->SetSize(500, 250);
    Place(effect);
    int x = 0, y = 0;
    SIZE size{};
    view->GetCaretRect(body, 0, x, y, &size);
    view->DocToDevice(x, y);
    // The position of a mouse message is in window pixels, x in the low word and y in the high
    // one. The point is just inside the field and half way down it.
    const LPARAM at = MAKELPARAM(x + 2, y + view->ToDevice(size.cy, FALSE) / 2);
    HeadlessScriptSetForTesting({{EffectSheet, IDOK, {{EffectText, u"Clicked"}}}});
    // The message goes straight to the view, so no pair of clicks and no timing between them is
    // needed.
    view->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    TestPumpMessages();
    EXPECT_EQ(EffectTextOf(FieldAt0()), u"Clicked");
    // A page number the same way: its dialog, not a word selection.
    Command(CmdUndo);
    // Clears the first field away so that the next one is again the only thing at position 0.
    body->DeleteRange(0, 1, TRUE);
    Place(new GPageNum(body, 0, 0));
    HeadlessScriptSetForTesting({{u"#14126", IDOK, {{55287, u"i, ii, iii, ..."}}}});
    view->GetCaretRect(body, 0, x, y, &size);
    view->DocToDevice(x, y);
    // Only 1 pixel in from the edge this time, because a page number is as narrow as a digit.
    view->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(x + 1, y + view->ToDevice(size.cy, FALSE) / 2));
    TestPumpMessages();
    ASSERT_NE(FieldAt0(), nullptr);
    EXPECT_NE(static_cast<GPageNum*>(FieldAt0())->m_nStyle, 0);
    // A date field opens its dialog too.
    body->DeleteRange(0, 1, TRUE);
    HeadlessScriptSetForTesting({{u"#14110", IDOK, {{CustomFormat, u"1"}, {CustomText, u"dd.MM.yyyy"}}}});
    Command(CmdInsertDateTime);
    ASSERT_NE(FieldAt0(), nullptr);
    // The date is measured right after this, so the view first brings its layout up to date.
    view->AfterEdit(view->GetPageCount());
    HeadlessScriptSetForTesting({{u"#14110", IDOK, {{CustomFormat, u"1"}, {CustomText, u"HH:mm"}}}});
    view->GetCaretRect(body, 0, x, y, &size);
    view->DocToDevice(x, y);
    view->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(x + 1, y + view->ToDevice(size.cy, FALSE) / 2));
    TestPumpMessages();
    ASSERT_NE(FieldAt0(), nullptr);
    ASSERT_EQ(FieldAt0()->m_nKind, GField::DateTime);
    EXPECT_TRUE(Str(static_cast<GDateTime*>(FieldAt0())->m_strSwitches).ends_with(u"HH:mm"));
}

// An index entry is confirmed unchanged, then edited, then brought back by undo.
TEST_F(ViewObjectEdit, ADoubleClickOnAnIndexEntryEditsItAsOneStep)
{
    Place(new GFieldIndexEntry(0, body, CString(u"Term"), FALSE));
    // Works out the entry's place afresh on each call, since an edit may have put another field
    // there.
    auto dblClick = [&] {
        int x = 0, y = 0;
        SIZE size{};
        view->GetCaretRect(body, 0, x, y, &size);
        view->DocToDevice(x, y);
        view->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(x + 1, y + view->ToDevice(size.cy, FALSE) / 2));
        TestPumpMessages();
    };
    // Looks the field up on every call and gives null for any other kind, so it stays right after
    // the entry has been replaced or restored.
    auto entry = [&] { return FieldAt0() && FieldAt0()->m_nKind == GField::IndexEntry ? static_cast<GFieldIndexEntry*>(FieldAt0()) : nullptr; };
    // The dialog opens on the entry's values; OK unchanged keeps the entry itself.
    HeadlessScriptSetForTesting({{u"#14145", IDOK, {}}});
    GFieldIndexEntry* const before = entry();
    dblClick();
    // The dialog uses up its entry when it opens, so nothing is left to take. Without this check a
    // double click that did nothing would pass as an unchanged edit.
    EXPECT_FALSE(HeadlessScriptTake(u"#14145", u"", nullptr)) << "the dialog opened";
    EXPECT_EQ(entry(), before);
    ASSERT_NE(entry(), nullptr);
    EXPECT_EQ(Str(entry()->m_strText), u"Term");

    // Gives the entry another text and switches its hidden flag on, two changes that have to come
    // back together in one undo.
    HeadlessScriptSetForTesting({{u"#14145", IDOK, {{55451, u"Other term"}, {55452, u"1"}}}});
    dblClick();
    ASSERT_NE(entry(), nullptr);
    EXPECT_EQ(Str(entry()->m_strText), u"Other term");
    EXPECT_TRUE(entry()->m_bHidden);
    Command(CmdUndo);
    ASSERT_NE(entry(), nullptr);
    EXPECT_EQ(Str(entry()->m_strText), u"Term") << "one undo step brings the old entry back";
    EXPECT_FALSE(entry()->m_bHidden);
}

// Follows a form field from its insertion through sizing, activation in place and the text's
// context menu to its closing. The steps build on each other, because the active or closed state
// one part leaves is where the next begins.
TEST_F(ViewHyperlink, EditObjectSizesAFormFieldToItsFormulaAndActivatesIt)
{
    TestInputText(u"ab");
    TestPumpMessages();
    body->SetSelection(1, 1);
    body->SetCaret(1);
    auto& hooks = qvcore::seams::Get();
    // The wizard runs with the document's own field naming off; it comes back afterwards.
    static int namingInWizard;
    namingInWizard = -1;
    doc->namesFields = 1;
    qvcore::seams::Override<decltype(hooks.fieldWizard)> accept(hooks.fieldWizard, [](CQVCell*, CQVDoc* d) {
        namingInWizard = static_cast<CWDocument*>(d)->namesFields;
        return true;
    });
    Command(CmdInsertFormField);
    EXPECT_EQ(namingInWizard, 0);
    EXPECT_EQ(doc->namesFields, 1);
    ASSERT_EQ(body->fields.GetCount(), 1);
    auto* cell = dynamic_cast<GCell*>(body->fields[0]);
    ASSERT_NE(cell, nullptr);
    auto* item = dynamic_cast<CQVFieldItem*>(cell->GetItem());
    ASSERT_NE(item, nullptr);
    const int steps = Steps();
    // Caret moves of the test record no steps; as the view's own moves, they leave no object
    // selected (the new field was).
    const auto caretAt = [&](int pos) {
        doc->recordUndo = 0;
        body->SetSelection(pos, pos);
        body->SetCaret(pos);
        doc->recordUndo = 1;
        view->DeselectObjects();
    };

    // The caret after the field: no object to edit.
    caretAt(2);
    Command(CmdEditObject);
    EXPECT_EQ(view->GetSelectedObject(CWView::OleSlot), nullptr);

    // The two sizes are kept to be compared at the end, after everything else has been done with
    // the field.
    CSize sizes[2];
    const char16_t* formulas[2] = {u"=1", u"=1+2+3+4+5+6+7+8"};
    for (int i = 0; i < 2; ++i) {
        item->SetFormulaText(formulas[i]);
        // The item is closed before the command, so the second pass starts from an inactive item
        // as the first one does.
        item->Close();
        caretAt(1);
        Command(CmdEditObject);
        EXPECT_EQ(view->GetSelectedObject(CWView::OleSlot), cell);
        // Read after the command, which fits the field to the formula it now holds.
        sizes[i] = item->GetSize();
        EXPECT_TRUE(item->IsInPlaceActive()) << "activated in place";
    }
    // It shows the formula in the text's own font, at the text's size.
    LOGFONTW shown{}, text{};
    item->GetLogFont(&shown, TRUE);
    GFontStyle format = body->GetFontStyleAt(1);
    ASSERT_NE(format.GetDisplayFont(), nullptr);
    // The sizes are compared with the font the text is shown in, not with the format's own
    // measure, since the active field shows the same font.
    format.GetDisplayFont()->GetLogFont(&text);
    EXPECT_NEAR(std::abs(shown.lfHeight), std::abs(text.lfHeight), 1);
    EXPECT_EQ(std::u16string(shown.lfFaceName), std::u16string(text.lfFaceName));
    // The text menu offers the same command on a form field.
    item->Close();
    caretAt(2);
    view->SetCurrentOleItem(nullptr);
    const CRect r = view->GetInlineObjectDeviceRect(body, 1);
    // WM_CONTEXTMENU carries a position on the screen, so the middle of the field is converted
    // from window to screen coordinates after this.
    POINT p{r.CenterPoint().x, r.CenterPoint().y};
    ::ClientToScreen(view->m_hWnd, &p);
    caretAt(1);
    TestPopupMenuChoose(CmdEditObject);
    view->SendMessage(WM_CONTEXTMENU, WPARAM(view->m_hWnd), MAKELPARAM(p.x, p.y));
    TestPumpMessages();
    EXPECT_EQ(view->GetSelectedObject(CWView::OleSlot), cell);
    EXPECT_TRUE(item->IsInPlaceActive());
    // Another current object closes the active one unless it is asked to keep it.
    view->SetCurrentOleItem(nullptr, TRUE);
    EXPECT_TRUE(item->IsInPlaceActive());
    view->SetCurrentOleItem(cell);
    EXPECT_TRUE(item->IsInPlaceActive()) << "its own object stays active";
    EXPECT_TRUE(view->IsSelected(item)) << "the item active in place is the selected one";
    // While it is active in place the text shows no menu: the choice waits for the next one,
    // which (the object closed) runs it and activates the object again.
    TestPopupMenuChoose(CmdEditObject);
    view->SendMessage(WM_CONTEXTMENU, WPARAM(view->m_hWnd), MAKELPARAM(p.x, p.y));
    TestPumpMessages();
    // Takes the current object away and with it closes the item, which the text needs before it
    // will show a menu again.
    view->SetCurrentOleItem(nullptr);
    EXPECT_FALSE(item->IsInPlaceActive());
    caretAt(1);
    view->SendMessage(WM_CONTEXTMENU, WPARAM(view->m_hWnd), MAKELPARAM(p.x, p.y));
    TestPumpMessages();
    // The choice was set once and two menus were asked for. That the second one ran it shows that
    // it was still waiting.
    EXPECT_TRUE(item->IsInPlaceActive()) << "the first menu was not shown";
    view->SetCurrentOleItem(cell);
    view->SetCurrentOleItem(nullptr);
    EXPECT_FALSE(item->IsInPlaceActive());
    EXPECT_FALSE(view->IsSelected(item));
    EXPECT_FALSE(view->IsSelected(nullptr));
    EXPECT_EQ(view->GetSelectedObject(CWView::OleSlot), nullptr);
    // The margins, then the longer formula's width; one line high either way.
    EXPECT_GT(sizes[0].cx, 45);
    EXPECT_GT(sizes[0].cy, 45);
    // The second formula has 16 characters and the first has 2, so the field has to be clearly
    // wider.
    EXPECT_GT(sizes[1].cx, sizes[0].cx + 50);
    EXPECT_EQ(sizes[1].cy, sizes[0].cy);
    EXPECT_EQ(Steps(), steps) << "editing records no step";
}

// A press in the main text leaves the text frame the caret is in, and a press in the frame's
// text goes back into it: the insert commands of the main text then work again.
TEST_F(ViewObjectEdit, APressMovesTheCaretBetweenTheMainTextAndItsFrame)
{
    TestInputText(u"anchor text");
    TestPumpMessages();
    UserTestClockEnableForTesting(TRUE);
    // A press and release at a document position, with a second let pass afterwards so that the
    // next press is not taken for a double click.
    auto press = [&](int docX, int docY) {
        int x = docX, y = docY;
        view->DocToDevice(x, y);
        TestInputMouseAt(view->m_hWnd, WM_LBUTTONDOWN, x, y);
        TestInputMouseAt(view->m_hWnd, WM_LBUTTONUP, x, y);
        TestPumpMessages();
        UserTestClockAdvanceForTesting(1000);
        TestPumpMessages();
    };
    Command(CmdInsertFrame);
    // A click with the armed tool makes the frame and puts the caret into it, which is where the
    // presses below start from.
    press(1000, 1500);
    ASSERT_EQ(body->anchoredFrames.GetCount(), 1);
    CFrame* frame = body->anchoredFrames[0];
    ASSERT_EQ(view->GetCaretBody(), frame->contentBody);
    const CRect box = view->GetFrameTracker(frame)->m_rect;
    struct Case {
        const char* what;
        bool inFrame; // where the press goes
    } cases[] = {{"into the main text", false}, {"back into the frame", true}, {"the main text again", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The frame's text, or the main text's page beside the frame.
        const POINT at = c.inFrame ? POINT{box.CenterPoint().x, box.top + 10} : POINT{box.left - 100, box.CenterPoint().y};
        TestInputMouseAt(view->m_hWnd, WM_LBUTTONDOWN, at.x, at.y);
        TestInputMouseAt(view->m_hWnd, WM_LBUTTONUP, at.x, at.y);
        TestPumpMessages();
        UserTestClockAdvanceForTesting(1000);
        TestPumpMessages();
        EXPECT_EQ(view->GetCaretBody(), c.inFrame ? frame->contentBody : body);
    }
    UserTestClockEnableForTesting(FALSE);
}
