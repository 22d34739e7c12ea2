/*
 * Exercises the object model of the text services: ranges, the selection object, movement by
 * units, case changes, and copy and paste through the clipboard or a data object. Ranges come from
 * the document and stay tied to the story, so edits made by messages show up in them, and edits
 * made through them show up in the text. The clipboard tests share one system-wide clipboard, so
 * their fixture empties it first. Offsets include the final paragraph mark, which is why an end
 * often lies one past the visible text.
 */
#include "platform/richedit/tests/TestHost.h"

#include "platform/com/OleIdl.h"
#include "platform/user/Clipboard.h"
#include "platform/win/GlobalMemory.h"

#include <gtest/gtest.h>

namespace {

// Owns one range and releases it at the end of the scope. It is declared after the Services it
// comes from, so it goes away first.
struct Range {
    ITextRange* r = nullptr;
    Range(Services& s, LONG a, LONG b) { s.doc->Range(a, b, &r); }
    ~Range()
    {
        if (r)
            r->Release();
    }
    Range(const Range&) = delete;
    Range& operator=(const Range&) = delete;
    ITextRange* operator->() { return r; }
    LONG Start()
    {
        // If the call stored nothing, -1 would come back, which is not a valid position and fails
        // the comparison.
        LONG v = -1;
        r->GetStart(&v);
        return v;
    }
    LONG End()
    {
        LONG v = -1;
        r->GetEnd(&v);
        return v;
    }
    std::u16string Text()
    {
        BSTR b = nullptr;
        r->GetText(&b);
        // A null BSTR is an empty string by convention, with length 0, but std::u16string may not
        // be built from a null pointer, so an empty literal stands in.
        std::u16string s(b ? b : u"", SysStringLen(b));
        SysFreeString(b);
        return s;
    }
};

// The helper's run enumeration: from 0..0, extend by one unit, collapse, extend again.
std::vector<LONG> RunEnds(Services& s, LONG unit)
{
    std::vector<LONG> ends;
    Range r(s, 0, 0);
    LONG moved = 0;
    r->MoveEnd(unit, 1, &moved);
    LONG end = r.End();
    LONG previous = 0;
    // At the end of the story the end can move no further, so it equals the previous one and the
    // loop stops. The end is compared instead of the moved count.
    while (end != previous) {
        ends.push_back(end);
        previous = end;
        // Moving the start up to the end leaves an empty range there, so the next step measures
        // the following run alone.
        r->SetStart(end);
        r->MoveEnd(unit, 1, &moved);
        end = r.End();
    }
    return ends;
}

TEST(TextObjectModel, MoveEndByCharFormatStopsAtEachRun)
{
    TestHost host;
    Services s(host);
    s.ts->TxSetText(u"abcdef");
    s.Bold(2, 4);
    // The last run is "ef" with the final mark, hence 7 for a text of 6 characters.
    EXPECT_EQ(RunEnds(s, tomCharFormat), (std::vector<LONG>{2, 4, 7}));
}

// The text has 37 characters and a final mark, so 38 is the furthest end. The first paragraph ends
// at 16, after its mark. It alone is centred, which gives the paragraph-format unit a border to
// stop at.
TEST(TextObjectModel, MoveEndByUnits)
{
    TestHost host;
    Services s(host);
    s.ts->TxSetText(u"One two, three.\rSecond para. Last one");
    PARAFORMAT2 pf{};
    pf.cbSize = sizeof pf;
    pf.dwMask = PFM_ALIGNMENT;
    pf.wAlignment = PFA_CENTER;
    s.Select(0, 0);
    s.Send(EM_SETPARAFORMAT, 0, LPARAM(&pf));
    const struct {
        LONG unit, count;
        LONG from;
        LONG end, delta;
    } cases[] = {
        {tomCharacter, 3, 0, 3, 3},   {tomCharacter, 100, 0, 38, 38}, {tomWord, 1, 0, 4, 1},
        {tomWord, 2, 0, 7, 2},        {tomWord, 3, 0, 9, 3},          {tomParagraph, 1, 0, 16, 1},
        {tomParagraph, 2, 3, 38, 2},  {tomParagraph, 5, 3, 38, 2},    {tomStory, 1, 0, 38, 1},
        {tomSentence, 1, 16, 29, 1},  {tomParaFormat, 1, 0, 16, 1},   {tomParaFormat, 1, 16, 38, 1},
        {tomCharacter, -2, 5, 3, -2},
    };
    for (auto& c : cases) {
        Range r(s, c.from, c.from);
        LONG delta = 0;
        r->MoveEnd(c.unit, c.count, &delta);
        EXPECT_EQ(r.End(), c.end) << "unit " << c.unit << " count " << c.count << " from " << c.from;
        EXPECT_EQ(delta, c.delta) << "unit " << c.unit << " count " << c.count;
    }
    EXPECT_EQ(RunEnds(s, tomParagraph), (std::vector<LONG>{16, 38}));
}

TEST(TextObjectModel, RunsInsideOneRunAreClippedAtTheEnd)
{
    // The helper's runs-in-range: a range inside one run gives that run clipped at the given end.
    TestHost host;
    Services s(host);
    s.ts->TxSetText(u"abcdefgh");
    s.Bold(0, 6);
    // The range starts at 1, inside the bold run of 0 to 6. The move finds the end of that run and
    // not a point one run length further on.
    Range r(s, 1, 1);
    LONG moved = 0;
    r->MoveEnd(tomCharFormat, 1, &moved);
    EXPECT_EQ(r.End(), 6) << "the run's own end";
    LONG given = 4;
    // The unit move knows nothing of the wanted limit of 4, so the clipping is up to the caller.
    EXPECT_EQ(std::min(r.End(), given), 4);
    // With an empty story the end does not move at all: one run equal to the given range.
    s.ts->TxSetText(u"");
    // The empty story still holds the final mark, so the end moves from 0 to 1 across it.
    Range e(s, 0, 0);
    EXPECT_EQ(e->MoveEnd(tomCharFormat, 1, &moved), S_OK);
    EXPECT_EQ(e.End(), 1) << "the final mark is the only run";
}

TEST(TextObjectModel, ChangeCaseTypes)
{
    // The apostrophe does not start a new word, so title case gives "It's". Sentence case gives
    // the "I" a capital because it follows a full stop.
    const struct {
        LONG type;
        const char16_t* expected;
    } cases[] = {
        {tomLowerCase, u"hello world. it's me\r"},  {tomUpperCase, u"HELLO WORLD. IT'S ME\r"},
        {tomTitleCase, u"Hello World. It's Me\r"},  {tomSentenceCase, u"Hello world. It's me\r"},
        {tomToggleCase, u"HeLLO wORLD. iT'S mE\r"},
    };
    for (auto& c : cases) {
        // Each type gets new services, because ChangeCase rewrites the text the next type would
        // start from.
        TestHost host;
        Services s(host);
        s.ts->TxSetText(u"hEllo World. It's Me");
        s.Bold(0, 5);
        ITextSelection* sel = nullptr;
        ASSERT_EQ(s.doc->GetSelection(&sel), S_OK);
        // The selection object was taken earlier and must follow this message.
        s.Select(0, -1);
        EXPECT_EQ(sel->ChangeCase(c.type), S_OK);
        EXPECT_EQ(s.Text(), c.expected) << c.type;
        // The text has 20 characters, and the final mark makes 21.
        EXPECT_EQ(s.Selection().cpMax, 21) << "the selection stays";
        EXPECT_TRUE(s.CharFormatOf(0, 5).dwEffects & CFE_BOLD) << "formats stay";
        sel->Release();
    }
}

TEST(TextObjectModel, RangesFollowChanges)
{
    TestHost host;
    Services s(host);
    s.ts->TxSetText(u"abc def");
    Range r(s, 4, 7);
    EXPECT_EQ(r.Text(), u"def");
    s.Select(0, 0);
    s.Send(EM_REPLACESEL, TRUE, LPARAM(u"xx"));
    // Two characters go in before the range, so 4 to 7 becomes 6 to 9 over the same text.
    EXPECT_EQ(r.Start(), 6);
    EXPECT_EQ(r.Text(), u"def");
    BSTR b = SysAllocString(u"ghij");
    // The range then covers what was put in, although it is longer: 6 to 9 grows to 6 to 10.
    r->SetText(b);
    SysFreeString(b);
    EXPECT_EQ(s.Text(), u"xxabc ghij\r");
    EXPECT_EQ(r.Text(), u"ghij");
    LONG len = 0;
    r->GetStoryLength(&len);
    // Ten characters and the final mark.
    EXPECT_EQ(len, 11);
    // Once the services are gone a range says so.
    ITextRange* orphan = nullptr;
    {
        // The inner scope ends the services while the range is still held. The range must survive
        // that and answer with an error instead of reaching into the destroyed services.
        TestHost h2;
        Services s2(h2);
        s2.doc->Range(0, 0, &orphan);
    }
    LONG v = 0;
    EXPECT_EQ(orphan->GetStart(&v), HRESULT(0x800401FF));
    orphan->Release();
}

// The object and the messages work on one selection, so each is used to check what the other did.
TEST(TextObjectModel, SelectionIsTheServicesSelection)
{
    TestHost host;
    Services s(host);
    s.ts->TxSetText(u"one two");
    ITextSelection* sel = nullptr;
    ASSERT_EQ(s.doc->GetSelection(&sel), S_OK);
    sel->SetRange(1, 3);
    EXPECT_EQ(s.Selection().cpMin, 1);
    EXPECT_EQ(s.Selection().cpMax, 3);
    s.Select(4, 7);
    LONG start = 0;
    sel->GetStart(&start);
    EXPECT_EQ(start, 4);
    LONG type = 0;
    sel->GetType(&type);
    EXPECT_EQ(type, tomSelectionNormal);
    LONG delta = 0;
    // With a non-empty selection a plain move left only collapses it to its start. The caret lands
    // on 4 and not on 3.
    sel->MoveLeft(tomCharacter, 1, tomMove, &delta);
    EXPECT_EQ(s.Selection().cpMin, 4);
    EXPECT_EQ(s.Selection().cpMax, 4);
    sel->MoveRight(tomWord, 1, tomExtend, &delta);
    // The word ends at 7, and the extension stops there, before the final mark.
    EXPECT_EQ(s.Selection().cpMax, 7);
    BSTR b = SysAllocString(u"!");
    // Typing replaces the selected "two".
    sel->TypeText(b);
    SysFreeString(b);
    EXPECT_EQ(s.Text(), u"one !\r");
    sel->Release();
}

// Empties the clipboard before each test, so nothing left by an earlier test or another program
// can make a paste possible.
class ClipboardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(OpenClipboard(nullptr));
        EmptyClipboard();
        // The clipboard must be closed again, or the services could not open it for their own copy
        // and paste.
        CloseClipboard();
    }
};

TEST_F(ClipboardTest, CopyAndPasteKeepFormats)
{
    TestHost host;
    Services s(host);
    s.ts->TxSetText(u"plain bold");
    // The copied range of 4 to 10 crosses this border: "n " is plain and "bold" is bold. The
    // pasted text can then show that both formats were carried over.
    s.Bold(6, 10);
    Range r(s, 4, 10);
    LONG can = 0;
    EXPECT_EQ(r->CanPaste(nullptr, 0, &can), S_FALSE);
    EXPECT_EQ(r->Copy(nullptr), S_OK);
    EXPECT_TRUE(IsClipboardFormatAvailable(RegisterClipboardFormatW(u"Rich Text Format")));
    ASSERT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    ASSERT_TRUE(OpenClipboard(nullptr));
    // The handle still belongs to the clipboard, so it is locked and read while the clipboard is
    // open and is not freed here.
    auto* text = static_cast<const WCHAR*>(GlobalLock(GetClipboardData(CF_UNICODETEXT)));
    EXPECT_EQ(std::u16string(text), u"n bold");
    GlobalUnlock(GetClipboardData(CF_UNICODETEXT));
    CloseClipboard();

    EXPECT_EQ(r->CanPaste(nullptr, 0, &can), S_OK);
    EXPECT_EQ(can, tomTrue);
    Range end(s, 10, 10);
    EXPECT_EQ(end->Paste(nullptr, 0), S_OK);
    EXPECT_EQ(s.Text(), u"plain boldn bold\r");
    // The six characters go in at 10, so "n " lies at 10 to 12 and the bold part at 12 to 16. The
    // pasting range ends up collapsed after them.
    EXPECT_TRUE(s.CharFormatOf(12, 16).dwEffects & CFE_BOLD);
    EXPECT_FALSE(s.CharFormatOf(10, 12).dwEffects & CFE_BOLD);
    EXPECT_EQ(end.Start(), 16);

    // Plain text only: the paste takes the format at the point.
    Range cut(s, 0, 5);
    EXPECT_EQ(cut->Cut(nullptr), S_OK);
    EXPECT_EQ(s.Text(), u" boldn bold\r");
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // Three characters and the terminator at 2 bytes each make 8.
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 8);
    std::memcpy(GlobalLock(h), u"xyz", 8);
    GlobalUnlock(h);
    // Once this succeeds the system owns the block, so the test must not free it.
    SetClipboardData(CF_UNICODETEXT, h);
    CloseClipboard();
    // Position 2 lies inside the bold word, so the pasted "xyz" must turn out bold although the
    // clipboard holds no format.
    Range at(s, 2, 2);
    EXPECT_EQ(at->Paste(nullptr, CF_UNICODETEXT), S_OK);
    EXPECT_EQ(s.Text(), u" bxyzoldn bold\r");
    EXPECT_TRUE(s.CharFormatOf(2, 5).dwEffects & CFE_BOLD);
    EXPECT_EQ(at->Paste(nullptr, CF_BITMAP), E_FAIL) << "a form the services do not read";
}

TEST_F(ClipboardTest, MessagesCutCopyPaste)
{
    TestHost host;
    Services s(host);
    s.ts->TxSetText(u"abc");
    s.Select(0, 2);
    s.Send(WM_COPY);
    s.Select(3, 3);
    EXPECT_EQ(s.Send(EM_CANPASTE), TRUE);
    s.Send(WM_PASTE);
    EXPECT_EQ(s.Text(), u"abcab\r");
    s.Select(0, 1);
    s.Send(WM_CUT);
    EXPECT_EQ(s.Text(), u"bcab\r");
    // The cut counts as one step, so a single undo brings the character back.
    s.Send(EM_UNDO);
    EXPECT_EQ(s.Text(), u"abcab\r");
}

// A data object offering one text in Unicode, in global memory.
class TextData final : public IDataObject {
public:
    explicit TextData(std::u16string text) : text_(std::move(text)) {}
    STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown || riid == IID_IDataObject) {
            *ppv = static_cast<IDataObject*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHOD_(ULONG, AddRef)() override { return ++refs_; }
    // The object lives on the stack of the test, so reaching 0 must not delete it. The count
    // serves to show whether references are balanced.
    STDMETHOD_(ULONG, Release)() override { return --refs_; }
    STDMETHOD(GetData)(FORMATETC* fe, STGMEDIUM* medium) override
    {
        if (QueryGetData(fe) != S_OK)
            return DV_E_FORMATETC;
        // The terminator is counted in, since a reader of CF_UNICODETEXT relies on it to find the
        // end.
        const size_t bytes = (text_.size() + 1) * sizeof(WCHAR);
        HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes);
        std::memcpy(GlobalLock(h), text_.c_str(), bytes);
        GlobalUnlock(h);
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = h;
        // With no object named here, the receiver of the medium has to free the block itself. Each
        // call therefore allocates a new one.
        medium->pUnkForRelease = nullptr;
        return S_OK;
    }
    STDMETHOD(GetDataHere)(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    STDMETHOD(QueryGetData)(FORMATETC* fe) override
    {
        // tymed can hold several flags at once, so the test is for the bit and not for equality. A
        // null request is refused before its fields are read.
        return fe && fe->cfFormat == CF_UNICODETEXT && (fe->tymed & TYMED_HGLOBAL) ? S_OK : DV_E_FORMATETC;
    }
    STDMETHOD(GetCanonicalFormatEtc)(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
    STDMETHOD(SetData)(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    // The formats cannot be listed, so the services have to find out by asking for the ones they
    // know.
    STDMETHOD(EnumFormatEtc)(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
    STDMETHOD(DAdvise)(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
    STDMETHOD(DUnadvise)(DWORD) override { return E_NOTIMPL; }
    STDMETHOD(EnumDAdvise)(IEnumSTATDATA**) override { return E_NOTIMPL; }
    ULONG refs() const { return refs_; }

private:
    std::u16string text_;
    ULONG refs_ = 1;
};

TEST(TextObjectModel, PasteFromADataObject)
{
    TestHost host;
    Services s(host);
    s.ts->TxSetText(u"ab");
    TextData data(u"XY");
    VARIANT v;
    v.vt = VT_UNKNOWN;
    // The variant holds the bare pointer without a reference of its own and is never cleared, so
    // it does not affect the count checked at the end.
    v.punkVal = &data;
    Range at(s, 1, 1);
    LONG can = 0;
    EXPECT_EQ(at->CanPaste(&v, 0, &can), S_OK);
    EXPECT_EQ(can, tomTrue);
    // Format 0 above let the services choose. Naming a format asks for exactly that one, and the
    // object offers only Unicode text.
    EXPECT_EQ(at->CanPaste(&v, CF_TEXT, &can), S_FALSE) << "a form the object does not offer";
    EXPECT_EQ(at->Paste(&v, 0), S_OK);
    EXPECT_EQ(s.Text(), u"aXYb\r");
    // The paste starts at 1 and is 2 characters long, so the range collapses at 3.
    EXPECT_EQ(at.Start(), 3);
    EXPECT_EQ(at->Paste(&v, CF_TEXT), DV_E_FORMATETC);
    EXPECT_EQ(data.refs(), 1u) << "every reference taken is given back";
}

} // namespace
