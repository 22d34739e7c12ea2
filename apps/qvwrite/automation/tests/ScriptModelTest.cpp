// The word processor's object model as a script reaches it: the "Application" named object,
// documents, the selection and the text, script undo groups, field insertions, dialogs by name,
// saving and printing requests.
#include "apps/qvwrite/document/WDocument.h"

#include "apps/qvwrite/automation/AApplication.h"
#include "apps/qvwrite/application/tests/AppFixture.h"
#include "apps/qvwrite/automation/ASelection.h"
#include "apps/qvwrite/dialogs/Options.h"
#include "apps/qvwrite/formats/GFontStyle.h"
#include "apps/qvwrite/automation/tests/DispatchCaller.h"
#include "apps/qvwrite/fields/Caption.h"
#include "apps/qvwrite/fields/DateTime.h"
#include "apps/qvwrite/fields/FieldCell.h"
#include "apps/qvwrite/fields/FootNote.h"
#include "apps/qvwrite/fields/PageFX.h"
#include "apps/qvwrite/fields/PageNum.h"
#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/undo/UndoRedoStack.h"
#include "apps/qvwrite/view/WView.h"
#include "libs/qvcore/items/QVOleRectItem.h"
#include "libs/qvcore/macros/GlobalMacros.h"
#include "libs/qvcore/macros/MacroServices.h"
#include "libs/qvcore/tests/FieldControlTesting.h"
#include "libs/qvmcommon/macros/MacroAddress.h"
#include "libs/qvmcommon/macros/MacroModule.h"
#include "libs/qvmcommon/macros/MacroModuleCollection.h"
#include "libs/qvcore/seams/Seams.h"
#include "platform/com/Guid.h"
#include "platform/com/TypeLib.h"
#include "platform/mfcui/Print.h"
#include "platform/user/TestInput.h"
#include "platform/win/GlobalMemory.h"
#include "platform/win/Module.h"
#include "platform/win/Utf.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using qvwtest::Bool;
using qvwtest::Caller;
using qvwtest::I2;
using qvwtest::I4;
using qvwtest::Str;

// Takes a dispatch result out of a variant (null for anything else).
IDispatch* Object(const VARIANT& v) { return v.vt == VT_DISPATCH ? v.pdispVal : nullptr; }

// Each test gets a running application with one open document. Scripts' entry points (application,
// document) sit beside the C++ objects behind them (doc, body), so a test can act through one side
// and check the other.
class ScriptModel : public qvwtest::AppFixture {
protected:
    // The ASSERTs here return early on failure. The test body is then skipped but TearDown still
    // runs, which is why the members start as null and TearDown checks them.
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
        IUnknown* unknown = nullptr;
        ASSERT_EQ(qvcore::macros::GetGlobalMacros()->GetGlobalAutoObjectIUnknown(nullptr, u"application", 0, &unknown),
                  S_OK);
        // QueryInterface adds a reference of its own, so the IUnknown can go at once. The one left
        // in application is released in TearDown.
        ASSERT_EQ(unknown->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&application)), S_OK);
        unknown->Release();
        document = doc->GetIDispatch(TRUE);
    }
    // The script's references go first, while the application is still alive, and Finish then
    // closes it. Clearing the headless answers and test input before that keeps leftovers of one
    // test away from the closing steps and the next test.
    void TearDown() override
    {
        if (document)
            document->Release();
        if (application)
            application->Release();
        HeadlessScriptSetForTesting({});
        TestInputResetForTesting();
        if (app)
            Finish(*app);
        AppFixture::TearDown();
    }
    // The main body ends in three terminator characters that GetTextLength counts. They are cut
    // off here, so an empty document gives an empty string.
    std::u16string Text() const { return body->GetTextRange(0, body->GetTextLength() - 3); }
    // A property or method result that is an object, held for the test's scope.
    struct Held {
        IDispatch* d = nullptr;
        // Held takes over the reference that came in the variant and adds none, so that variant
        // must not be cleared as well. For a result that is no object, d stays null and nothing is
        // released.
        explicit Held(const VARIANT& v) : d(Object(v)) {}
        ~Held()
        {
            if (d)
                d->Release();
        }
        // A copy would release the same reference a second time.
        Held(const Held&) = delete;
        Held& operator=(const Held&) = delete;
    };

    std::unique_ptr<CWApp> app;
    // The view, document and body pointers are borrowed from the running application. The two
    // IDispatch pointers further down are counted references that TearDown gives back.
    CWView* view = nullptr;
    CWDocument* doc = nullptr;
    CTextBody* body = nullptr;
    IDispatch* application = nullptr;
    IDispatch* document = nullptr;
};

} // namespace

TEST_F(ScriptModel, ApplicationIsOneCachedObjectUntilItsLastClientLetsGo)
{
    IUnknown* again = nullptr;
    // The fixture asked for this object in lower case. Capitals have to find the same one, since
    // scripts write names in any case.
    ASSERT_EQ(qvcore::macros::GetGlobalMacros()->GetGlobalAutoObjectIUnknown(nullptr, u"APPLICATION", 0, &again), S_OK);
    IDispatch* same = nullptr;
    ASSERT_EQ(again->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&same)), S_OK);
    again->Release();
    EXPECT_EQ(same, application);
    same->Release();
    // The application's own interface is answered too.
    IUnknown* own = nullptr;
    ASSERT_EQ(application->QueryInterface(IID_IApplication, reinterpret_cast<void**>(&own)), S_OK);
    own->Release();

    // The other references taken above are already released, so this gives back the last one the
    // test holds. The replacement goes into the same member for TearDown to release.
    application->Release();
    application = CApplication::GetCachedInstance(); // a new one, as the next request gets
    Caller a(application);
    // 72 / 2.54 is 28.346..., which the float comparison would tell apart from 28.35. The expected
    // value therefore pins the rounded factor, not the exact quotient.
    VARIANT points = a.Get(u"CentimetersToPoints", {qvwtest::R4(1.0f)});
    EXPECT_FLOAT_EQ(points.fltVal, 28.35f);
}

TEST_F(ScriptModel, DocumentsAndTheActiveDocumentAreTheDocumentItself)
{
    Caller a(application);
    EXPECT_EQ(a.Id(u"documents"), 1); // positional ids, names in any case
    EXPECT_EQ(a.Id(u"Quit"), 11);
    Held documents(a.Get(u"Documents"));
    ASSERT_NE(documents.d, nullptr);
    Caller d(documents.d);
    EXPECT_EQ(d.Get(u"Count").lVal, 1);
    // Items count from 0. The checks below compare interface pointers, so both routes must hand
    // out the very object the fixture holds and not a second wrapper of the same document.
    Held first(d.Get(u"Item", {I4(0)}));
    Held active(a.Get(u"ActiveDocument"));
    EXPECT_EQ(first.d, document);
    EXPECT_EQ(active.d, document);
    Held byName(d.Get(u"Item", {Str(doc->GetTitle().GetString())}));
    EXPECT_EQ(byName.d, document);
    CString upper = doc->GetTitle();
    upper.MakeUpper();
    Held wrongCase(d.Get(u"Item", {Str(upper.GetString())}));
    EXPECT_EQ(wrongCase.d, nullptr); // titles compare case-sensitively
    Held beyond(d.Get(u"Item", {I4(5)}));
    EXPECT_EQ(beyond.d, nullptr);
    VARIANT ignored;
    VariantInit(&ignored);
    // A negative index raises an exception, whereas one past the end, like the 5 above, just gives
    // no object. Call is used because Get would hide the HRESULT.
    EXPECT_EQ(d.Call(d.Id(u"Item"), DISPATCH_METHOD, {I4(-1)}, &ignored), DISP_E_EXCEPTION);

    // A bare template name is looked for in the templates folder; missing, a blank document.
    Held added(d.Get(u"Add", {Str(u"nosuchtemplate")}));
    ASSERT_NE(added.d, nullptr);
    EXPECT_NE(added.d, document);
    Held after(a.Get(u"Documents"));
    EXPECT_EQ(Caller(after.d).Get(u"Count").lVal, 2);
    EXPECT_EQ(Caller(documents.d).Get(u"Count").lVal, 1); // a collection never refreshes
}

TEST_F(ScriptModel, ActivePrinterReadsAndRenamesTheDefaultPrinterSettings)
{
    Caller a(application);
    VARIANT name = a.Get(u"ActivePrinter");
    ASSERT_EQ(name.vt, VT_BSTR);
    EXPECT_GT(SysStringLen(name.bstrVal), 0u);
    // A string result belongs to the caller and has to be cleared. Objects are released by Held
    // instead.
    VariantClear(&name);
    ASSERT_EQ(a.Put(u"ActivePrinter", Str(u"A printer whose name runs past thirty-one characters")), S_OK);
    name = a.Get(u"ActivePrinter");
    // The kept part is 31 characters long, counting the blank at its end. That is what a
    // 32-character name field such as dmDeviceName holds next to its terminator.
    EXPECT_EQ(std::u16string(name.bstrVal), u"A printer whose name runs past ");
    VariantClear(&name);
}

TEST_F(ScriptModel, TextReadsAndEditsByPosition)
{
    Caller c(document);
    Held text(c.Get(u"Text"));
    Caller t(text.d);
    // The terminators are left out of the count, so a blank document has 0 characters and even
    // item 0 gives an empty variant rather than an error.
    EXPECT_EQ(t.Get(u"Count").lVal, 0);
    EXPECT_EQ(t.Get(u"Item", {I4(0)}).vt, VT_EMPTY);
    VARIANT mid = t.Get(u"Mid", {I4(0), I4(5)});
    EXPECT_EQ(std::u16string(mid.bstrVal), u"");
    VariantClear(&mid);

    t.Get(u"Insert", {I4(99), Str(u"hello world")}); // clamped before the terminators
    EXPECT_EQ(Text(), u"hello world");
    EXPECT_EQ(t.Get(u"Count").lVal, 11);
    // A character comes back as its 16-bit code, not as a one-letter string: index 4 of "hello
    // world" is 'o'.
    VARIANT c0 = t.Get(u"Item", {I4(4)});
    EXPECT_EQ(c0.vt, VT_UI2);
    EXPECT_EQ(c0.uiVal, u'o');
    // Mid takes a start and a length. From 6 there are 5 characters left, so the 50 is cut to
    // "world" and no terminator leaks into the result.
    mid = t.Get(u"Mid", {I4(6), I4(50)});
    EXPECT_EQ(std::u16string(mid.bstrVal), u"world");
    VariantClear(&mid);
    // The second number is a count, not an end: 6 characters from position 5 take away " world".
    // Read as an end, it would remove the blank alone.
    t.Get(u"Delete", {I4(5), I4(6)});
    EXPECT_EQ(Text(), u"hello");
    t.Get(u"Delete", {I4(2), I4(-3)}); // a reversed range deletes nothing
    EXPECT_EQ(Text(), u"hello");
}

TEST_F(ScriptModel, SelectionMovesCollapsesAndInsertsAroundItself)
{
    // Every digit stands at the position it names, so the expected strings below can be checked by
    // eye.
    body->InsertText(0, u"0123456789", nullptr, TRUE);
    Caller c(document);
    Held selection(c.Get(u"Selection"));
    ASSERT_NE(selection.d, nullptr);
    Caller s(selection.d);
    // Start and End push each other when they cross, so the order matters. Start goes to 0 first,
    // End can then take b without crossing it, and Start moves up to a last. Setting End to 8
    // straight from a selection at (9, 9) would drag Start along.
    auto select = [&](LONG a, LONG b) {
        s.Put(u"Start", I4(0));
        s.Put(u"End", I4(b));
        s.Put(u"Start", I4(a));
    };
    auto range = [&] { return std::pair<LONG, LONG>(s.Get(u"Start").lVal, s.Get(u"End").lVal); };

    struct Case {
        VARIANT direction;
        std::pair<LONG, LONG> expected;
    };
    VARIANT empty;
    VariantInit(&empty);
    // The variant's type decides as well as its value. A long 1 collapses to the start and a long
    // 0 to the end, a short 1 goes to the end although its value is 1, and an empty variant leaves
    // the selection as it was.
    const Case cases[] = {{I4(1), {3, 3}}, {I4(0), {8, 8}}, {I2(1), {8, 8}}, {empty, {3, 8}}};
    for (const Case& k : cases) {
        select(3, 8);
        ASSERT_EQ(range(), (std::pair<LONG, LONG>(3, 8)));
        // Call clears its own copy of the argument. These variants own no memory, so k.direction
        // can still be read for the message below.
        s.Get(u"Collapse", {k.direction});
        EXPECT_EQ(range(), k.expected) << "direction type " << k.direction.vt;
    }

    select(3, 8);
    s.Put(u"Start", I4(9)); // above the end: an empty selection there
    EXPECT_EQ(range(), (std::pair<LONG, LONG>(9, 9)));
    // A negative end is raised to 0, and Start follows it down from 9 because it may not lie
    // beyond the end.
    s.Put(u"End", I4(-4));
    EXPECT_EQ(range(), (std::pair<LONG, LONG>(0, 0)));

    select(2, 4);
    s.Get(u"InsertAfter", {Str(u"")});
    EXPECT_EQ(Text(), u"0123456789");
    EXPECT_EQ(range(), (std::pair<LONG, LONG>(2, 4)));
    // The text goes in at the end, position 4, and the end moves on by its length: (2, 4) becomes
    // (2, 6).
    s.Get(u"InsertAfter", {Str(u"ab")});
    EXPECT_EQ(Text(), u"0123ab456789");
    EXPECT_EQ(range(), (std::pair<LONG, LONG>(2, 6)));
    s.Get(u"InsertBefore", {Str(u"<")});
    EXPECT_EQ(Text(), u"01<23ab456789");
    EXPECT_EQ(range(), (std::pair<LONG, LONG>(2, 7))); // the selection grows over what went in

    Held owner(s.Get(u"Document"));
    EXPECT_EQ(owner.d, document);
    // The selection (2, 7) now covers "<23ab", which is the old selection together with both
    // insertions. What stays is "01" and "456789".
    s.Get(u"Delete");
    EXPECT_EQ(Text(), u"01456789");
}

// A script's edit is laid out at once: its lines are those a fresh layout gives.
TEST_F(ScriptModel, TextEditsWrapAtTheMarginAtOnce)
{
    // Collects the position at which each laid-out line starts. Two layouts that break the text at
    // the same places give equal lists.
    const auto starts = [&] {
        std::vector<int> v;
        for (int i = 0; i < body->lines.GetCount(); ++i)
            v.push_back(body->lines[i].start);
        return v;
    };
    Caller c(document);
    Held text(c.Get(u"Text"));
    Caller t(text.d);
    // Forty times nine characters make 360. The steps below build on one another: 360 characters,
    // then 450 with the 90 put in the middle, then 150 after 300 are deleted.
    std::u16string words;
    for (int i = 0; i < 40; ++i)
        words += u"wrapping ";
    struct Step {
        const char* what;
        std::function<void()> edit;
        // A lower bound on the line count. Without it, text left on one unwrapped line could pass
        // whenever the fresh layout went wrong in the same way.
        size_t minLines;
    } const steps[] = {
        {"a long insert", [&] { t.Get(u"Insert", {I4(0), Str(words.c_str())}); }, 4},
        {"an insert in the middle", [&] { t.Get(u"Insert", {I4(20), Str(words.substr(0, 90).c_str())}); }, 5},
        {"a deletion", [&] { t.Get(u"Delete", {I4(10), I4(300)}); }, 2},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.edit();
        // The line starts are copied before ReformatAll replaces them. Taken afterwards, both
        // lists would come from the fresh layout and the comparison would prove nothing.
        const std::vector<int> now = starts();
        EXPECT_GE(now.size(), step.minLines);
        body->ReformatAll();
        EXPECT_EQ(now, starts());
    }
}

TEST_F(ScriptModel, UndoGroupsTakeBackEveryEditAtOnceAndNestedGroupsClose)
{
    // While a group is open the document works on another undo stack. Keeping its usual one here
    // lets the test see when that stack is back in place.
    CWUndoRedoStack* own = doc->undoStack;
    Caller c(document);
    Held text(c.Get(u"Text"));
    Caller t(text.d);
    c.Get(u"StartSaveUndo");
    t.Get(u"Insert", {I4(0), Str(u"one ")});
    t.Get(u"Insert", {I4(4), Str(u"two")});
    c.Get(u"EndSaveUndo");
    EXPECT_EQ(doc->undoStack, own);
    EXPECT_EQ(Text(), u"one two");
    // One undo takes back both insertions and one redo brings both back, so the group counts as a
    // single step.
    c.Get(u"MakeUndo");
    EXPECT_EQ(Text(), u"");
    c.Get(u"MakeRedo");
    EXPECT_EQ(Text(), u"one two");

    // A group opened inside another closes first; the document gets its own stack back.
    c.Get(u"StartSaveUndo");
    t.Get(u"Insert", {I4(0), Str(u"a")});
    c.Get(u"StartSaveUndo");
    t.Get(u"Insert", {I4(0), Str(u"b")});
    c.Get(u"EndSaveUndo");
    // Two groups are open, so the first EndSaveUndo ends the inner one and the document is still
    // on a group's stack. The second brings the usual stack back.
    EXPECT_NE(doc->undoStack, own);
    c.Get(u"EndSaveUndo");
    EXPECT_EQ(doc->undoStack, own);
    // The text is "baone two" at this point. A single undo removes "b" and "a" together, although
    // they were typed in different groups.
    c.Get(u"MakeUndo");
    EXPECT_EQ(Text(), u"one two");
}

TEST_F(ScriptModel, FieldInsertionsClampAndShapeTheirFields)
{
    body->InsertText(0, u"text", nullptr, TRUE);
    Caller c(document);
    // Values out of range are moved to the nearest limit instead of being refused: position -5
    // becomes 0, style 12 becomes 9 and starting number 0 becomes 1.
    c.Get(u"InsertPageNumber", {I4(-5), I4(12), I4(0)});
    ASSERT_EQ(body->fields.GetCount(), 1);
    auto* number = dynamic_cast<GPageNum*>(body->fields[0]);
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->GetPos(), 0);
    EXPECT_EQ(number->m_nStyle, 9);
    EXPECT_EQ(number->m_nStart, 1);

    // Neither "date and time" nor "time": a date-only field.
    c.Get(u"InsertDateAndTime", {I4(999), I4(40), I4(7), Bool(false), Bool(false), Bool(false), Bool(true)});
    ASSERT_EQ(body->fields.GetCount(), 2);
    auto* date = dynamic_cast<GDateTime*>(body->fields[1]);
    ASSERT_NE(date, nullptr);
    EXPECT_EQ(date->m_bDate, 1);
    EXPECT_EQ(date->m_bTime, 0);
    EXPECT_EQ(date->m_nDateStyle, 13);
    EXPECT_EQ(date->m_nTimeStyle, 7); // not shown: kept as given
    // The field takes up one character just ahead of the three terminators, which puts it at the
    // length minus 4. Position 999 was pulled back to there.
    EXPECT_EQ(date->GetPos(), body->GetTextLength() - 4);

    // Without automatic update the text goes in and no field.
    const int before = body->GetTextLength();
    c.Get(u"InsertDateAndTime", {I4(0), I4(0), I4(0), Bool(false), Bool(true), Bool(false), Bool(false)});
    EXPECT_EQ(body->fields.GetCount(), 2);
    EXPECT_GT(body->GetTextLength(), before);

    c.Get(u"InsertFootNote", {I4(2), I4(9), I4(5), Bool(false), Bool(true)});
    // The note is looked for by type, so the check doesn't depend on where it lands among the
    // fields inserted earlier.
    GFootNote* note = nullptr;
    for (int i = 0; i < body->fields.GetCount(); ++i)
        if (auto* f = dynamic_cast<GFootNote*>(body->fields[i]))
            note = f;
    ASSERT_NE(note, nullptr);
    // The requested style 9 is lowered to 3, while the fixed number 5 is kept as given.
    EXPECT_EQ(note->m_nNumStyle, 3);
    EXPECT_EQ(note->m_nFixedNumber, 5);
    EXPECT_EQ(note->m_bRestartEachPage, 1);
}

TEST_F(ScriptModel, AMailMergeFieldGoesWhereTheScriptSaysOnceAFieldIsChosen)
{
    // Merge cells are items of the field control server, registered here from its module.
    DWORD cookie = 0;
    if (!qvcoretest::RegisterFieldControl(cookie))
        GTEST_SKIP() << "the field control server is missing";
    // The class object is revoked when the scope ends, also when a failed ASSERT returns early.
    // Being declared ahead of the overrides, it is destroyed after them.
    struct Revoke {
        DWORD cookie;
        ~Revoke() { CoRevokeClassObject(cookie); }
    } revoke{cookie};
    body->InsertText(0, u"Dear ,", nullptr, TRUE);
    auto& hooks = qvcore::seams::Get();
    // No source is chosen: the dialog that would follow is answered with a cancel.
    qvcore::seams::Override<decltype(hooks.chooseMergeSource)> noSource(
        hooks.chooseMergeSource, [](CQVDoc*, CString&, CString&) { return false; });
    {
        // The inner block ends this override before the choosing one is set up, so the same script
        // call is tried once with a cancel and once with a choice.
        qvcore::seams::Override<decltype(hooks.insertMergeField)> cancel(
            hooks.insertMergeField, [](CString&, CString&, CString&) { return false; });
        Caller c(document);
        c.Get(u"InsertMailMerge", {I4(5)});
        EXPECT_EQ(body->fields.GetCount(), 0); // no field chosen: nothing goes in
    }
    // Stands in for the dialog: it fills in the source's name, its type and the field, and returns
    // true to say that a choice was made.
    qvcore::seams::Override<decltype(hooks.insertMergeField)> choose(
        hooks.insertMergeField, [](CString& name, CString& type, CString& field) {
            name = u"Contacts";
            type = u"csv";
            field = u"Surname";
            return true;
        });
    Caller c(document);
    // Position 5 lies between "Dear " and the comma, where a surname would stand in a letter.
    c.Get(u"InsertMailMerge", {I4(5)});
    ASSERT_EQ(body->fields.GetCount(), 1);
    auto* cell = dynamic_cast<GCell*>(body->fields[0]);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->GetPos(), 5);
    // The field in the text and the control item it shows are two objects. GCell holds the
    // position and size, and CQVCell the link to the data source.
    auto* item = dynamic_cast<CQVCell*>(body->GetFieldObjectAt(5));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetFieldType(), 1);
    EXPECT_EQ(item->GetDataSourceItem(), CString(u"Surname"));
    EXPECT_GE(cell->m_nWidth, 200);
    EXPECT_GE(cell->m_nHeight, 50);
    // A COLORREF keeps its colour in the low 24 bits, so the top byte of the stored option is
    // masked off before comparing.
    EXPECT_EQ(item->GetBackColor(), LONG(CWOptions::Get().m_colours[5] & 0xFFFFFF));
}

TEST_F(ScriptModel, DialogsByNameIgnoreCaseAndBlanksAndUnknownNamesDoNothing)
{
    Caller c(document);
    // Queues a cancel for one dialog, so that it closes without a user. Whether the answer is
    // still there afterwards tells if that dialog came up.
    HeadlessScriptSetForTesting({{u"#14134", IDCANCEL, {}}});
    c.Get(u"ShowDialog", {Str(u"  WORD Count \t")});
    HeadlessAnswer unused;
    EXPECT_FALSE(HeadlessScriptTake(u"#14134", u"", &unused)); // the word count dialog took it

    HeadlessScriptSetForTesting({{u"#14134", IDCANCEL, {}}});
    // Neither call may open the word count dialog: one name is different and the other is just the
    // beginning of the right one. The queued answer must therefore still be there.
    c.Get(u"ShowDialog", {Str(u"document properties")});
    c.Get(u"ShowDialog", {Str(u"word")});
    EXPECT_TRUE(HeadlessScriptTake(u"#14134", u"", &unused));
}

TEST_F(ScriptModel, SaveAsAddsTheNativeExtensionAndAPdfIsAnExport)
{
    body->InsertText(0, u"saved by a script", nullptr, TRUE);
    // A dot in a folder's name is no extension of the file's.
    const std::filesystem::path dir = m_config.file("saved.by.script");
    std::filesystem::create_directories(dir);
    Caller c(document);
    const std::u16string base = qvwin::FromUtf8((dir / "letter").string());
    // The name has no extension, so ".qzw" is added. Looking for a dot in the whole path would
    // find the folder's, and the file would be left without one.
    c.Get(u"SaveAs", {Str(base.c_str())});
    EXPECT_TRUE(std::filesystem::exists(dir / "letter.qzw"));
    const CString name = doc->GetPathName();
    EXPECT_EQ(name.Right(10), CString(u"letter.qzw"));

    // The capitals show that the extension is recognised in any case and that the file's name
    // keeps the spelling the script gave.
    const std::u16string pdf = base + u".PDF";
    c.Get(u"SaveAs", {Str(pdf.c_str())});
    std::ifstream in(dir / "letter.PDF", std::ios::binary);
    // The buffer starts as five zero characters, so a missing or too short file fails the
    // comparison.
    std::string head(5, '\0');
    in.read(head.data(), 5);
    EXPECT_EQ(head, "%PDF-");
    EXPECT_EQ(doc->GetPathName(), name); // still the document's name
}

TEST_F(ScriptModel, APrintRequestReachesTheDialogDataOnlyWhileItRuns)
{
    CPrintDialog dialog(FALSE);
    // GetDefaults fills in the default printer's settings without showing the dialog, which also
    // provides the DEVMODE read below.
    ASSERT_TRUE(dialog.GetDefaults());
    // Collation is switched on beforehand so that both outcomes can be seen: an inactive request
    // has to leave the flag alone and the active one has to clear it.
    dialog.m_pd.Flags |= PD_COLLATE;
    doc->ApplyAutomationPrintRequest(dialog);
    EXPECT_NE(dialog.m_pd.Flags & PD_COLLATE, 0u); // no request: nothing changes

    // Pages 2 to 3, four copies, no collation, and the mark that the request is active.
    doc->automationPrint = {2, 3, 4, 0, TRUE};
    doc->ApplyAutomationPrintRequest(dialog);
    EXPECT_EQ(dialog.m_pd.Flags & PD_COLLATE, 0u);
    EXPECT_EQ(dialog.m_pd.nFromPage, 2);
    EXPECT_EQ(dialog.m_pd.nToPage, 3);
    EXPECT_EQ(dialog.m_pd.nCopies, 4);
    // Copies and collation are kept both in the dialog's data and in the DEVMODE, so both places
    // are checked. GetDevMode locks the memory, and the GlobalUnlock below balances it.
    DEVMODEW* mode = dialog.GetDevMode();
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->dmCopies, 4);
    EXPECT_EQ(mode->dmCollate, 0);
    GlobalUnlock(dialog.m_pd.hDevMode);
    // The test raised this flag by hand, so it also lowers it. Otherwise the document would still
    // carry a print request while TearDown closes it.
    doc->automationPrint.active = FALSE;
}

TEST_F(ScriptModel, TheRegisteredTypeLibraryDescribesTheModel)
{
    const GUID library = qvcom::ParseGuidLiteral("274A8366-85E7-11D2-818E-0080AD4012CB");
    ITypeLib* lib = nullptr;
    // The library is found through its registration, here as version 5.0 for language 1033, US
    // English. A library that is merely present as a file would not be enough.
    ASSERT_EQ(LoadRegTypeLib(library, 5, 0, 1033, &lib), S_OK);
    ITypeInfo* info = nullptr;
    ASSERT_EQ(lib->GetTypeInfoOfGuid(IID_IWDocument, &info), S_OK);
    LPOLESTR names[] = {const_cast<LPOLESTR>(u"InsertPageNumber")};
    MEMBERID id = 0;
    // The method's id in the library has to be 16, because a client bound to the library calls by
    // that number and never asks for the name.
    EXPECT_EQ(info->GetIDsOfNames(names, 1, &id), S_OK);
    EXPECT_EQ(id, 16);
    // The pointer is used again for the coclass, so the first reference has to go before it is
    // overwritten.
    info->Release();
    const GUID coclass = qvcom::ParseGuidLiteral("5AFCECD2-330B-4103-AE91-F653C23FD35B");
    ASSERT_EQ(lib->GetTypeInfoOfGuid(coclass, &info), S_OK);
    info->Release();
    lib->Release();
}

TEST_F(ScriptModel, AMacroReachesTheDocumentThroughApplication)
{
    // The script engines are a server of their own, registered as set-up does.
    HMODULE engines = LoadLibraryW(u"platform_activescript");
    // The pointer is null both when the library can't be loaded and when it has no such export, so
    // one check covers the two.
    auto reg = engines ? reinterpret_cast<HRESULT (*)()>(GetProcAddress(engines, "DllRegisterServer")) : nullptr;
    ASSERT_NE(reg, nullptr);
    ASSERT_EQ(reg(), S_OK);
    CQVGlobalMacros* global = qvcore::macros::GetGlobalMacros();
    ASSERT_NE(global, nullptr);
    CMFMacroModuleCollection* modules = global->GetMacroModules();
    ASSERT_NE(modules, nullptr);
    ASSERT_GT(modules->GetModuleCount(), 0);
    CMFMacroModule* module = modules->GetModule(0);
    // The language is set ahead of the import, because the text that follows is VBScript.
    module->SetScriptLanguage(QVMACRO_VBSCRIPT);
    int found = 0, pos = 0;
    CString error;
    ASSERT_TRUE(module->ImportFromText(u"Sub Go()\r\n Set d = Application.ActiveDocument\r\n"
                                       u" d.Text.Insert 0, \"typed by \" & d.GetTitle\r\nEnd Sub\r\n",
                                       1, 0, 1, found, error, pos));
    CMFMacroAddress address;
    // The macro is declared as "Go" and looked up as "go", as VBScript names ignore case.
    ASSERT_TRUE(module->GetAddress(u"go", address));
    EXPECT_EQ(address.ExecuteOnce(), 1);
    // The macro reads the title and edits the text through the object model, and the result is
    // compared with the document's own title. That takes in the whole way from the script engine
    // to the text body.
    EXPECT_EQ(Text(), u"typed by " + std::u16string(doc->GetTitle().GetString()));
}

TEST_F(ScriptModel, FontReadsMixedEffectsAndWritesPointsOverTheSelection)
{
    body->InsertText(0, u"bold plain", nullptr, TRUE);
    GFontStyle bold;
    bold.SetEffect(GFontStyle::Bold, 1);
    body->ApplyFontStyle(0, 4, bold);
    // The whole text gets one size while just the first word is bold, so over the full range the
    // size is uniform and the weight is mixed.
    body->SetFontSize(0, 10, 120);
    Caller c(document);
    Held selection(c.Get(u"Selection"));
    Caller s(selection.d);
    s.Put(u"Start", I4(0));
    s.Put(u"End", I4(10));
    Held font(s.Get(u"Font"));
    ASSERT_NE(font.d, nullptr);
    Held again(s.Get(u"Font"));
    EXPECT_EQ(again.d, font.d); // the cached object while a client holds it
    Caller f(font.d);
    // 999999 stands for a value that differs within the range: "bold" has the effect and " plain"
    // has not.
    EXPECT_EQ(f.Get(u"Bold").lVal, 999999);
    // 12 mm are 12 / 25.4 * 72 = 34.02 points, read as 34.
    EXPECT_EQ(f.Get(u"Size").lVal, 34); // 120 units of 0.1 mm
    f.Put(u"Bold", I4(1));
    f.Put(u"Size", I4(12));
    SHORT style = 0;
    BYTE named = 0;
    GFontStyle format;
    body->GetRangeFontStyle(0, 10, style, named, format);
    EXPECT_EQ(format.GetEffect(GFontStyle::Bold), 1);
    // Going the other way, 12 points are 12 / 72 * 254 = 42.33 units, stored as 42.
    EXPECT_EQ(format.m_nSize, 42);
    // A character set alone is a change too.
    f.Put(u"Charset", I2(161));
    body->GetRangeFontStyle(0, 10, style, named, format);
    EXPECT_EQ(format.m_nCharSet, 161);
    // The cached object follows a new range.
    s.Put(u"End", I4(2));
    EXPECT_EQ(f.Get(u"Bold").lVal, 1);
}

TEST_F(ScriptModel, ParagraphsAlignSpaceAndCarryTabStops)
{
    // Measurements pass through this option on their way to and from the script. The expected
    // numbers below hold for millimetres.
    CWOptions::Get().m_nUnits = 1; // millimetres
    body->InsertText(0, u"one\rtwo\rthree", nullptr, TRUE);
    Caller c(document);
    Held all(c.Get(u"Paragraphs"));
    Caller p(all.d);
    EXPECT_EQ(p.Get(u"Count").lVal, 3);
    Held selection(c.Get(u"Selection"));
    Caller s(selection.d);
    // The second paragraph runs from 4 to 7, so this selection lies inside it. The collection then
    // counts from the selection, and index 1 is already past its end.
    s.Put(u"Start", I4(4));
    s.Put(u"End", I4(6));
    Held inside(s.Get(u"Paragraphs"));
    Caller in(inside.d);
    EXPECT_EQ(in.Get(u"Count").lVal, 1);
    Held beyond(in.Get(u"Item", {I4(1)}));
    EXPECT_EQ(beyond.d, nullptr);

    Held second(p.Get(u"Item", {I4(1)}));
    Caller para(second.d);
    for (LONG bad : {0, 7}) {
        // Right before each bad value the alignment is set to 3. Reading 1 afterwards shows that 0
        // and 7 are replaced by 1; if they were ignored, 3 would still be there.
        para.Put(u"Alignment", I4(3));
        para.Put(u"Alignment", I4(bad));
        EXPECT_EQ(para.Get(u"Alignment").lVal, 1) << bad;
    }
    // The multiplier has an upper limit of 10, so 12 is lowered to it.
    para.Put(u"RowSpaceMul", qvwtest::R4(12.0f));
    EXPECT_FLOAT_EQ(para.Get(u"RowSpaceMul").fltVal, 10.0f);
    para.Put(u"Before", qvwtest::R4(5.0f));
    EXPECT_FLOAT_EQ(para.Get(u"Before").fltVal, 5.0f);
    // The unnamed Held lives until the end of the full statement, long enough for the call made
    // through its pointer.
    EXPECT_FLOAT_EQ(Caller(Held(p.Get(u"Item", {I4(0)})).d).Get(u"Before").fltVal, 0.0f); // only that paragraph

    Held tabs(para.Get(u"Tabs"));
    Caller t(tabs.d);
    const LONG before = t.Get(u"Count").lVal;
    // Add takes the position in tenths of a millimetre and drops the fraction, so 250.7 is kept as
    // 250. It returns the slot the stop went into, which Item takes below.
    VARIANT slot = t.Get(u"Add", {qvwtest::R4(250.7f), I4(2)});
    ASSERT_GE(slot.lVal, 0);
    EXPECT_EQ(t.Get(u"Count").lVal, before + 1);
    Held tab(t.Get(u"Item", {I4(slot.lVal)}));
    Caller stop(tab.d);
    EXPECT_FLOAT_EQ(stop.Get(u"Pos").fltVal, 25.0f); // 250 units, shown in millimetres
    stop.Put(u"Type", I4(3));
    EXPECT_EQ(stop.Get(u"Type").lVal, 3);
    t.Get(u"Delete", {I4(15)}); // no stop in that slot: nothing goes
    EXPECT_EQ(t.Get(u"Count").lVal, before + 1);
}

TEST_F(ScriptModel, ShadingTakesATableStyleOrIgnoresOneOutsideIt)
{
    body->InsertText(0, u"shade me", nullptr, TRUE);
    Caller c(document);
    Held selection(c.Get(u"Selection"));
    Caller s(selection.d);
    s.Put(u"Start", I4(0));
    s.Put(u"End", I4(3));
    Held shading(s.Get(u"Shading"));
    Caller sh(shading.d);
    // -1 means that the selection has no shading yet.
    EXPECT_EQ(sh.Get(u"Style").lVal, -1);
    // Style 19 is outside the table. No shade group may appear, not even an empty one.
    sh.Put(u"Style", I4(19));
    EXPECT_EQ(body->shadeGroups.GetCount(), 0);
    sh.Put(u"Style", I4(8));
    EXPECT_EQ(sh.Get(u"Style").lVal, 8);
    // Style 8 comes with its own colours, a light grey on white, without the script setting them.
    EXPECT_EQ(sh.Get(u"Color").lVal, LONG(RGB(192, 192, 192)));
    EXPECT_EQ(sh.Get(u"BackColor").lVal, LONG(RGB(255, 255, 255)));
}

TEST_F(ScriptModel, StylesAreMadeFoundRenamedAndDeletedByName)
{
    Caller c(document);
    Held styles(c.Get(u"Styles"));
    Caller st(styles.d);
    const LONG count = st.Get(u"Count").lVal;
    // Inside this test the name stands for a style's index and hides the fixture's text body. New
    // appends, so the index equals the old count; a second New with the same name returns the same
    // index and adds nothing.
    const LONG body = st.Get(u"New", {Str(u"Body")}).lVal;
    EXPECT_EQ(body, count);
    EXPECT_EQ(st.Get(u"New", {Str(u"Body")}).lVal, body);
    EXPECT_EQ(st.Get(u"Count").lVal, count + 1);
    Held found(st.Get(u"Item", {Str(u"Body")}));
    ASSERT_NE(found.d, nullptr);
    // Item matches case, while the Delete further down finds the same style by "body".
    Held wrongCase(st.Get(u"Item", {Str(u"body")}));
    EXPECT_EQ(wrongCase.d, nullptr);
    Caller style(found.d);
    EXPECT_EQ(style.Get(u"IsParaStyle").boolVal, VARIANT_TRUE);
    // A paragraph style's format changes through its Paragraph.
    Held paragraph(style.Get(u"Paragraph"));
    ASSERT_NE(paragraph.d, nullptr);
    Caller(paragraph.d).Put(u"Alignment", I4(2));
    // The change is checked in the document's tables: the named style holds an index of its
    // paragraph format and another of its font, and the wrappers write to those entries.
    EXPECT_EQ(doc->ParaStyleAt(doc->NamedStyleAt(body).para).m_nAlign, 2);
    Held font(style.Get(u"Font"));
    Caller(font.d).Put(u"Italic", I4(1));
    EXPECT_EQ(doc->FontStyleAt(doc->NamedStyleAt(body).font).GetEffect(GFontStyle::Italic), 1);

    st.Get(u"Delete", {Str(u"body")}); // either kind, any case
    Held gone(st.Get(u"Item", {Str(u"Body")}));
    EXPECT_EQ(gone.d, nullptr);

    // A character style renamed stays one.
    NamedStyleEntry character;
    // The "(m) " at the front belongs to the stored name and marks a character style. Renaming to
    // "Strong" has to keep it, or the style would turn into a paragraph style.
    character.SetName(u"(m) Emphasis");
    const LONG emphasis = doc->AddNamedStyle(character, FALSE);
    Held e(st.Get(u"Item", {I4(emphasis)}));
    Caller es(e.d);
    es.Put(u"Name", Str(u"Strong"));
    EXPECT_EQ(std::u16string(doc->NamedStyleAt(emphasis).Name()), u"(m) Strong");
    EXPECT_EQ(es.Get(u"IsParaStyle").boolVal, VARIANT_FALSE);
    // A character style has no paragraph format, so there is no object to give.
    Held none(es.Get(u"Paragraph"));
    EXPECT_EQ(none.d, nullptr);
}

TEST_F(ScriptModel, FramesMoveWrapCarryCalloutsAndDeleteAsOneStep)
{
    CWOptions::Get().m_nUnits = 1; // millimetres
    body->InsertText(0, u"text beside a frame", nullptr, TRUE);
    // The frame is put together by hand: a body for its content, the frame tied to it, and the
    // frame listed among the main body's anchored ones, which is where the script's collection
    // finds it. UpdateRect comes last, when all the links are in place.
    auto* content = new CTextBody(doc, CTextBody::FrameBody);
    doc->bodies.push_back(content);
    auto* frame = new CFrame(doc, body, content, 1000, 1000, 300, 200, 0, 0, 1, 1, 2, 1, 0, 0, 1);
    content->firstFrame = frame;
    body->anchoredFrames.Append(frame);
    frame->UpdateRect(TRUE);

    Caller c(document);
    Held frames(c.Get(u"Frames"));
    Caller fs(frames.d);
    ASSERT_EQ(fs.Get(u"Count").lVal, 1);
    Held none(fs.Get(u"Item", {I4(1)}));
    EXPECT_EQ(none.d, nullptr);
    Held item(fs.Get(u"Item", {I4(0)}));
    Caller f(item.d);
    EXPECT_FLOAT_EQ(f.Get(u"SizeX").fltVal, 30.0f);
    // 40 mm are 400 units of 0.1 mm, just as the frame's 300 units read as 30 before.
    f.Put(u"SizeX", qvwtest::R4(40.0f));
    EXPECT_EQ(frame->width, 400);
    f.Put(u"HeightType", I4(5));
    EXPECT_EQ(f.Get(u"HeightType").lVal, 5);

    EXPECT_EQ(f.Get(u"TextWrapping").lVal, 0);
    // Mode 1 is kept in the frame as wrapExcluded set and wrapAround clear. The two flags are read
    // directly after the invalid mode 5 to see that neither has moved.
    f.Put(u"TextWrapping", I4(1));
    EXPECT_EQ(f.Get(u"TextWrapping").lVal, 1);
    EXPECT_EQ(frame->wrapExcluded, 1);
    f.Put(u"TextWrapping", I4(5)); // no such mode: unchanged
    EXPECT_EQ(frame->wrapAround, 0);
    EXPECT_EQ(frame->wrapExcluded, 1);

    EXPECT_EQ(f.Get(u"CalloutAttachment").lVal, 0);
    f.Put(u"CalloutAttachment", I4(0));
    f.Put(u"CalloutAttachment", I4(1));
    EXPECT_EQ(f.Get(u"CalloutAttachment").lVal, 2); // the middle flag stays
    f.Put(u"ArrowheadStyle", I4(4));
    EXPECT_EQ(frame->lineEnds1, 4);

    // An index below 0 deletes nothing; it is not taken as the last frame.
    fs.Get(u"Delete", {I4(-1)});
    EXPECT_EQ(fs.Get(u"Count").lVal, 1);
    fs.Get(u"Delete", {I4(0)});
    EXPECT_EQ(fs.Get(u"Count").lVal, 0);
    // f is still held by the script. With its frame gone it answers 0 instead of reaching for it.
    EXPECT_EQ(f.Get(u"SizeX").fltVal, 0.0f); // the wrapper outlived its frame
    // One undo brings the frame back, so a deletion is a single step.
    c.Get(u"MakeUndo");
    EXPECT_EQ(fs.Get(u"Count").lVal, 1);
}

TEST_F(ScriptModel, BordersReadTheirCommonColourAndChangeTheirSides)
{
    CWOptions::Get().m_nUnits = 1; // millimetres
    body->InsertText(0, u"one\rtwo\rthree\rfour", nullptr, TRUE);
    // Three different colours give three separate border groups, and the fourth paragraph stays
    // without a border.
    const COLORREF colours[] = {RGB(200, 0, 0), RGB(0, 200, 0), RGB(0, 0, 200)};
    for (int p = 0; p < 3; ++p)
        body->SetUniformBorder(body->ParagraphStart(p), 32 + 15, colours[p], 0, 0, body->ParagraphStart(p) + 1);
    ASSERT_EQ(body->borderGroups.GetCount(), 3);
    // Distances of 10, 20 and 30 units make it visible which group a wrapper reads: the third
    // paragraph has to show 30 units as 3.0 mm.
    for (int g = 0; g < 3; ++g)
        body->borderGroups[g].distance = 10 * (g + 1);

    Caller c(document);
    Held all(c.Get(u"Paragraphs"));
    Held third(Caller(all.d).Get(u"Item", {I4(2)}));
    Held borders(Caller(third.d).Get(u"Borders"));
    Caller b(borders.d);
    EXPECT_EQ(b.Get(u"Count").lVal, 1);
    EXPECT_FLOAT_EQ(b.Get(u"Offset").fltVal, 3.0f); // the third group's 30 units

    Held item(b.Get(u"Item", {I4(0)}));
    Caller border(item.d);
    // This refers to an element of the array, so no border group may be added or removed while it
    // is in use.
    BorderGroup& g = body->borderGroups[2];
    // Style is a set of bits, one per side. 5 is 4 + 1, the left and the top side, so the common
    // colour below depends on those two.
    border.Put(u"Style", I2(5));
    Held left(border.Get(u"Left"));
    Held top(border.Get(u"Top"));
    Caller(left.d).Put(u"Color", I4(LONG(RGB(255, 0, 0))));
    Caller(top.d).Put(u"Color", I4(LONG(RGB(0, 0, 255))));
    // Red on the left and blue on top have no common colour, which reads as -1. Once both are red,
    // that colour is returned, although the right and bottom sides still hold the blue they
    // started with.
    EXPECT_EQ(border.Get(u"Color").lVal, -1);
    Caller(top.d).Put(u"Color", I4(LONG(RGB(255, 0, 0))));
    EXPECT_EQ(border.Get(u"Color").lVal, LONG(RGB(255, 0, 0)));
    // With no side left there is no colour to report, so this reads -1 as well.
    g.sides = 0;
    EXPECT_EQ(border.Get(u"Color").lVal, -1);

    border.Get(u"SetStyle", {I2(15)});
    // Taking bit 4 out of 15 leaves 11, so the other three sides stay.
    border.Get(u"RemoveStyle", {I2(4)});
    EXPECT_EQ(border.Get(u"Style").iVal, 11);
}

TEST_F(ScriptModel, FootnoteAndCaptionWrappersClampAndIgnoreTheCurrentValue)
{
    body->InsertText(0, u"note and caption", nullptr, TRUE);
    Caller c(document);
    c.Get(u"InsertFootNote", {I4(4), I4(1), I4(0), Bool(true), Bool(false)});
    // The caption goes in at 0, ahead of the note. Fields are listed by position, so it is item 0
    // and the note is item 1, although the note was inserted first.
    c.Get(u"InsertCaption", {I4(0), Str(u"Figure"), I4(0), I4(0), Bool(false)});
    Held fields(c.Get(u"Fields"));
    Caller fs(fields.d);
    ASSERT_EQ(fs.Get(u"Count").lVal, 2);
    Held caption(fs.Get(u"Item", {I4(0)}));
    Held note(fs.Get(u"Item", {I4(1)}));
    ASSERT_NE(caption.d, nullptr);
    ASSERT_NE(note.d, nullptr);

    Caller n(note.d);
    EXPECT_EQ(n.Get(u"Type").lVal, 10);
    // Formats run from 0 to 3: -1 is raised to 0, and 9 is lowered to 3.
    n.Put(u"Format", I2(-1));
    EXPECT_EQ(n.Get(u"Format").iVal, 0);
    n.Put(u"Format", I2(9));
    EXPECT_EQ(n.Get(u"Format").iVal, 3);
    // The caret serves as a marker: a refresh moves it, so finding it still at 0 shows that none
    // took place.
    body->SetCaret(0);
    n.Put(u"Format", I2(3)); // the current value: no refresh, the caret stays
    EXPECT_EQ(body->caretPos, 0);
    n.Put(u"StartAt", I4(4));
    EXPECT_NE(body->caretPos, 0); // a change moves the caret after the note

    Caller cap(caption.d);
    VARIANT label = cap.Get(u"Label");
    EXPECT_EQ(std::u16string(label.bstrVal), u"Figure");
    VariantClear(&label);
    // The starting number stops at 999.
    cap.Put(u"StartAt", I4(1500));
    EXPECT_EQ(cap.Get(u"StartAt").lVal, 999);
    cap.Put(u"Label", Str(u"Table"));
    auto* field = dynamic_cast<GCaption*>(body->fields[0]);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->m_strLabel, CString(u"Table"));
}

TEST_F(ScriptModel, APageEffectIsInsertedAndItsWrapperClampsAndWritesChangesOnly)
{
    CWOptions::Get().m_nUnits = 1; // millimetres
    body->InsertText(0, u"effect here", nullptr, TRUE);
    Caller c(document);
    // Position 7 is just after "effect ", so the effect stands in front of "here".
    c.Get(u"InsertPageFX", {I4(7), Str(u"Wave")});
    ASSERT_EQ(body->fields.GetCount(), 1);
    auto* effect = dynamic_cast<GPageFX*>(body->fields[0]);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->m_nPos, 7);
    EXPECT_EQ(std::u16string(effect->GetText(0)), u"Wave");
    // A new effect measures 200 by 100 units, which the wrapper shows below as 20 by 10 mm.
    EXPECT_EQ(effect->m_rcDraw.right - effect->m_rcDraw.left, 200);
    EXPECT_EQ(effect->m_fx.m_rcLast, CRect(0, 0, 200, 100));
    EXPECT_TRUE(doc->IsModified());

    Held fields(c.Get(u"Fields"));
    Held item(Caller(fields.d).Get(u"Item", {I4(0)}));
    ASSERT_NE(item.d, nullptr);
    Caller fx(item.d);
    EXPECT_EQ(fx.Get(u"Type").lVal, 13);
    EXPECT_FLOAT_EQ(fx.Get(u"SizeX").fltVal, 20.0f);
    EXPECT_FLOAT_EQ(fx.Get(u"SizeY").fltVal, 10.0f);
    // 500 mm would be 5000 units. The width stops at 2540, and the height is not scaled along with
    // it.
    fx.Put(u"SizeX", qvwtest::R4(500.0f));
    EXPECT_EQ(effect->m_nWidth, 2540) << "sides stay within 2.5..254 mm";
    EXPECT_EQ(effect->m_nHeight, 100) << "the other side is kept";

    // Most rows write a value just outside a range and expect the nearest limit. Textures are
    // given as an index and read back with 4000 added: 40 is cut to 35 and reads 4035, -3 is
    // raised to 0 and reads 4000. Colours come back unchanged.
    struct Case {
        const char16_t* name;
        LONG written, read;
    } cases[] = {
        {u"BackTexture", 40, 4035},  {u"BodyTexture", -3, 4000},  {u"BodyGradient", 9, 6},
        {u"BackGradient", -1, 0},    {u"BackFillType", 0, 1},     {u"Shape", 24, 23},
        {u"ShadowBlur", 16, 15},     {u"ShadowDarkness", 101, 100}, {u"ShadowXOffset", -21, -20},
        {u"ShadowYOffset", 21, 20},  {u"BorderWidth", 11, 10},    {u"BorderPosition", 3, 2},
        {u"BodyStartColor", 0x123456, 0x123456}, {u"BorderColor", 0x00FF00, 0x00FF00},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.name, k.name + std::char_traits<char16_t>::length(k.name)));
        fx.Put(k.name, I4(k.written));
        EXPECT_EQ(fx.Get(k.name).lVal, k.read);
    }
    EXPECT_EQ(effect->m_fx.m_nShadowRadius, 15) << "the blur is the shadow's radius";
    EXPECT_EQ(effect->m_fx.m_nShadowBlur, 100) << "the darkness is the shadow's strength";

    // A textured body without a texture takes the library's first one.
    fx.Put(u"BodyGradient", I4(2));
    // The texture is cleared in the effect itself, because a write through the wrapper gives 4000
    // at the least and so can't produce the 0 this case needs.
    effect->m_fx.m_nBodyTexture = 0;
    fx.Put(u"BodyFillType", I4(2));
    EXPECT_EQ(fx.Get(u"BodyTexture").lVal, 4001);
    EXPECT_EQ(fx.Get(u"BodyFillType").lVal, 2);

    // An unchanged value leaves the image alone; a change has it made again.
    effect->m_fx.m_bRegenerate = 0;
    // The table above left the shape at 23, so this writes the value it already has.
    fx.Put(u"Shape", I4(23));
    EXPECT_EQ(effect->m_fx.m_bRegenerate, 0);
    fx.Put(u"Shape", I4(3));
    EXPECT_EQ(effect->m_fx.m_bRegenerate, 1);

    // Once the effect is gone the wrapper reads 0 and writes nothing.
    body->DeleteRange(7, 8, FALSE);
    ASSERT_EQ(body->fields.GetCount(), 0);
    EXPECT_EQ(fx.Get(u"Shape").lVal, 0);
    EXPECT_FLOAT_EQ(fx.Get(u"SizeX").fltVal, 0.0f);
    // Nothing is left to compare after this write; the point is that it returns without touching
    // the deleted effect.
    fx.Put(u"Shape", I4(5));
}
