// OLE data transfer: delayed rendering of a data source, the OLE clipboard over the window
// layer's clipboard, and drags between views driven by the test input.
#include "platform/com/StgApi.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/MemFile.h"
#include "platform/mfcui/OleClientItem.h"
#include "platform/mfcui/OleServer.h"
#include "platform/mfcui/OleDataSource.h"
#include "platform/mfcui/OleDropTarget.h"
#include "platform/mfcui/View.h"
#include "platform/mfcui/WndMsgMap.h"
#include "platform/user/Clipboard.h"
#include "platform/user/TestInput.h"
#include "platform/user/WinUser.h"
#include "platform/win/GlobalMemory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace {

// Checks how data travel from a COleDataSource to a reader: straight through a COleDataObject,
// over the clipboard, and by a drag onto a view. The sources cache some bytes and promise others,
// while counters of renderings and of living sources show when data are made and when a source is
// let go. The drag tests queue mouse and key input first and pump it afterwards, so CDragWnd's
// button-down handler runs the drag and CDropView logs what reaches it. The last tests send a
// server item's text and embedding along the same two routes.
HGLOBAL globalOf(const std::string& bytes)
{
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    std::memcpy(GlobalLock(h), bytes.data(), bytes.size());
    GlobalUnlock(h);
    return h;
}

// The block's size becomes the string's length, so a stored terminator counts: "plain" with its
// zero byte comes back as 6 characters. The comparisons rely on GlobalSize reporting exactly the
// size that was asked for. The block is not freed here.
std::string bytesOf(HGLOBAL h)
{
    std::string s(static_cast<const char*>(GlobalLock(h)), GlobalSize(h));
    GlobalUnlock(h);
    return s;
}

// Reads from the file's current position, then cuts the string to what Read delivered. A file
// handed over with its pointer past the start would therefore give a shorter text and fail the
// comparison.
std::string readAll(CFile* f)
{
    std::string s(size_t(f->GetLength()), '\0');
    s.resize(f->Read(s.data(), UINT(s.size())));
    return s;
}

// Raised and lowered by the constructor and destructor of CRenderingSource. The tests compare it
// with 0 and 1 outright, so a test must leave no source behind on the clipboard.
int g_sourcesAlive = 0;

// Renders "Native" in global memory, "Stream" through a file and refuses "Broken".
class CRenderingSource : public COleDataSource {
public:
    // Shared by the sources of this class, so a test sets it to 0 before it counts.
    static inline int renders = 0;
    CRenderingSource() { ++g_sourcesAlive; }
    ~CRenderingSource() override { --g_sourcesAlive; }

protected:
    BOOL OnRenderGlobalData(LPFORMATETC fe, HGLOBAL* ph) override
    {
        // Registering a name again yields the same number, so this matches the value held in
        // Formats. Returning before the counter means that a refused format adds nothing to
        // renders.
        if (fe->cfFormat != RegisterClipboardFormatW(u"QvTest Native"))
            return FALSE;
        ++renders;
        if (*ph == nullptr)
            *ph = globalOf("native data");
        return TRUE;
    }
    BOOL OnRenderFileData(LPFORMATETC fe, CFile* file) override
    {
        if (fe->cfFormat != RegisterClipboardFormatW(u"QvTest Stream"))
            return FALSE;
        ++renders;
        // Eight characters without a terminator, which is why readers compare with the bare word.
        file->Write("streamed", 8);
        return TRUE;
    }
};

struct Formats {
    CLIPFORMAT native = CLIPFORMAT(RegisterClipboardFormatW(u"QvTest Native"));
    CLIPFORMAT stream = CLIPFORMAT(RegisterClipboardFormatW(u"QvTest Stream"));
    CLIPFORMAT broken = CLIPFORMAT(RegisterClipboardFormatW(u"QvTest Broken"));
};

// One format is ready (CF_TEXT, cached) and three are promises. The caller owns the result: a test
// either wraps it in a unique_ptr or gives it up through SetClipboard.
CRenderingSource* makeSource(const Formats& f)
{
    auto* s = new CRenderingSource;
    // The length 6 takes in the terminating zero that CF_TEXT requires.
    s->CacheGlobalData(CF_TEXT, globalOf(std::string("plain", 6)));
    s->DelayRenderData(f.native);
    s->DelayRenderFileData(f.stream);
    s->DelayRenderData(f.broken);
    return s;
}

} // namespace

// The count of 4 adds up as native as memory, stream as file, stream as memory and native as file.
// The request for the broken format fails before it is counted, and asking whether a format is
// available renders nothing.
TEST(COleDataSource, RendersDelayedFormatsOnEachRequest)
{
    Formats f;
    CRenderingSource::renders = 0;
    std::unique_ptr<CRenderingSource> source(makeSource(f));
    COleDataObject data;
    data.Attach(source->GetDataObject());
    EXPECT_EQ(CRenderingSource::renders, 0);

    EXPECT_TRUE(data.IsDataAvailable(f.native));
    EXPECT_TRUE(data.IsDataAvailable(f.broken)); // offered; it fails only when rendered
    // The CF_TEXT on offer is not converted to Unicode text by the data object.
    EXPECT_FALSE(data.IsDataAvailable(CF_UNICODETEXT));

    HGLOBAL h = data.GetGlobalData(f.native);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(bytesOf(h), "native data");
    GlobalFree(h);
    EXPECT_EQ(data.GetGlobalData(f.broken), nullptr);

    // A file-rendered format reaches the reader as a stream and, through a shared file, as
    // global memory; a global one reaches it as a file.
    std::unique_ptr<CFile> file(data.GetFileData(f.stream));
    ASSERT_TRUE(file);
    EXPECT_EQ(readAll(file.get()), "streamed");
    h = data.GetGlobalData(f.stream);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(bytesOf(h), "streamed");
    GlobalFree(h);
    file.reset(data.GetFileData(f.native));
    ASSERT_TRUE(file);
    EXPECT_EQ(readAll(file.get()), "native data");
    EXPECT_EQ(CRenderingSource::renders, 4);

    // Data cached for a delayed format replace the offer.
    source->CacheGlobalData(f.native, globalOf("cached"));
    h = data.GetGlobalData(f.native);
    EXPECT_EQ(bytesOf(h), "cached");
    GlobalFree(h);
    // Still 4, because the cached block answers the request without a call to OnRenderGlobalData.
    EXPECT_EQ(CRenderingSource::renders, 4);
    data.Release();
}

TEST(OleClipboard, PromisesRenderOnDemandAndSurviveAFlush)
{
    Formats f;
    CRenderingSource::renders = 0;
    auto* source = makeSource(f);
    // From here the clipboard keeps the source alive, and the test does not delete it.
    source->SetClipboard();
    EXPECT_EQ(COleDataSource::GetClipboardOwner(), source);
    EXPECT_EQ(CRenderingSource::renders, 0);

    // Other readers see the formats through the window layer's clipboard.
    EXPECT_TRUE(IsClipboardFormatAvailable(f.native));
    ASSERT_TRUE(OpenClipboard(nullptr));
    // This handle stays the clipboard's property, so it is read before CloseClipboard and not
    // freed, unlike the blocks from GetGlobalData.
    HANDLE h = GetClipboardData(f.native);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(bytesOf(h), "native data");
    CloseClipboard();
    EXPECT_EQ(CRenderingSource::renders, 1);

    COleDataObject clip;
    ASSERT_TRUE(clip.AttachClipboard());
    EXPECT_TRUE(clip.IsDataAvailable(f.stream));
    std::unique_ptr<CFile> file(clip.GetFileData(f.stream));
    ASSERT_TRUE(file);
    EXPECT_EQ(readAll(file.get()), "streamed");
    file.reset();

    // Flushing renders what is left and lets the source go; a format that fails is dropped.
    COleDataSource::FlushClipboard();
    // The reader clip is still attached at this point, so a count of 0 also shows that an attached
    // reader does not hold the source.
    EXPECT_EQ(g_sourcesAlive, 0);
    EXPECT_EQ(COleDataSource::GetClipboardOwner(), nullptr);
    EXPECT_FALSE(IsClipboardFormatAvailable(f.broken));
    ASSERT_TRUE(clip.AttachClipboard());
    HGLOBAL g = clip.GetGlobalData(CF_TEXT);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(bytesOf(g), std::string("plain", 6));
    GlobalFree(g);
    file.reset(clip.GetFileData(f.native));
    ASSERT_TRUE(file);
    EXPECT_EQ(readAll(file.get()), "native data");
    file.reset();
    clip.Release();

    // A new source replaces the data; emptying releases it.
    auto* next = makeSource(f);
    next->SetClipboard();
    IDataObject* current = nullptr;
    ASSERT_EQ(OleGetClipboard(&current), S_OK);
    EXPECT_EQ(OleIsCurrentClipboard(current), S_FALSE); // a view of the clipboard, not the source
    current->Release();
    EXPECT_EQ(g_sourcesAlive, 1);
    EXPECT_EQ(OleSetClipboard(nullptr), S_OK);
    EXPECT_EQ(g_sourcesAlive, 0);
    EXPECT_EQ(CountClipboardFormats(), 0);
}

// Emptying the clipboard is what ends the source's ownership. The text set afterwards comes from
// plain window-layer calls, and an OLE reader must find that text and none of the old promises.
TEST(OleClipboard, AnotherOwnerTakesTheClipboardFromTheSource)
{
    Formats f;
    makeSource(f)->SetClipboard();
    ASSERT_EQ(g_sourcesAlive, 1);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // On success the clipboard takes over the block, so it is not freed here.
    SetClipboardData(CF_TEXT, globalOf(std::string("other", 6)));
    CloseClipboard();
    EXPECT_EQ(g_sourcesAlive, 0);
    EXPECT_EQ(COleDataSource::GetClipboardOwner(), nullptr);
    COleDataObject clip;
    ASSERT_TRUE(clip.AttachClipboard());
    EXPECT_FALSE(clip.IsDataAvailable(f.native));
    HGLOBAL g = clip.GetGlobalData(CF_TEXT);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(bytesOf(g), std::string("other", 6));
    GlobalFree(g);
    clip.Release();
    // Leaves the clipboard empty for the tests that follow.
    OleSetClipboard(nullptr);
}

// ---- drag and drop ----

namespace {

// A view that accepts text: copy with Ctrl, else move; it records what it was told.
class CDropView : public CView {
public:
    std::string log;
    std::string dropped;
    CPoint dropPoint;
    bool embedding = false; // the drop offered an embedded object
    // Goes on into OnDragOver, so an entry logs "enter over* " at once and its effect follows the
    // same rule as later moves.
    DROPEFFECT OnDragEnter(COleDataObject* data, DWORD keys, CPoint point) override
    {
        log += "enter ";
        return OnDragOver(data, keys, point);
    }
    DROPEFFECT OnDragOver(COleDataObject* data, DWORD keys, CPoint) override
    {
        // Repeated calls leave one mark, which keeps the expected log independent of how many
        // moves the drag reports.
        if (!log.ends_with("over* "))
            log += "over* ";
        if (!data->IsDataAvailable(CF_TEXT))
            return DROPEFFECT_NONE;
        return (keys & MK_CONTROL) ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
    }
    void OnDragLeave() override { log += "leave "; }
    BOOL OnDrop(COleDataObject* data, DROPEFFECT, CPoint point) override
    {
        log += "drop";
        dropPoint = point;
        embedding = data->IsDataAvailable(AfxGetEmbedSourceFormat());
        HGLOBAL h = data->GetGlobalData(CF_TEXT);
        if (!h)
            return FALSE;
        dropped = bytesOf(h);
        GlobalFree(h);
        return TRUE;
    }
};

// A window that drags its text when pressed and notes what the drag did.
class CDragWnd : public CWnd {
public:
    // A value no drag returns, so a handler that never ran differs from a drag that ended in
    // DROPEFFECT_NONE.
    DROPEFFECT result = DROPEFFECT(-1);
    int buttonUps = 0;
    // The source can live on the stack because DoDragDrop returns only when the drag is over. A
    // test may put another drag in its place.
    std::function<DROPEFFECT()> drag = [] {
        COleDataSource source;
        source.CacheGlobalData(CF_TEXT, globalOf(std::string("dragged", 8)));
        return source.DoDragDrop(DROPEFFECT_COPY | DROPEFFECT_MOVE);
    };
    // The drag takes the later input out of the queue while this handler is still running,
    // including the release that ends it.
    afx_msg void OnLButtonDown(UINT, CPoint) { result = drag(); }
    afx_msg void OnLButtonUp(UINT, CPoint) { ++buttonUps; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CDragWnd, CWnd)
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

struct DragCase {
    const char* name;
    bool control;    // Ctrl held through the drag
    bool escape;     // Escape before the release
    bool leaveStart; // the pointer leaves the start rectangle
    bool overTarget; // the release is over the drop view
    DROPEFFECT effect;
    const char* log;
};

} // namespace

// The windows are 100 wide and stand at x = 0, 200 and 400, so they never overlap and each point
// belongs to one window. A case sets the input by its flags and expects one effect and one exact
// log.
TEST(DragDrop, FollowsTheQueuedInputToTheDropTarget)
{
    const DragCase cases[] = {
        {"move", false, false, true, true, DROPEFFECT_MOVE, "enter over* drop"},
        {"copy with Ctrl", true, false, true, true, DROPEFFECT_COPY, "enter over* drop"},
        {"escape", false, true, true, true, DROPEFFECT_NONE, "enter over* leave "},
        {"released over no target", false, false, true, false, DROPEFFECT_NONE, "enter over* leave "},
        {"released before the drag starts", false, false, false, true, DROPEFFECT_NONE, ""},
    };
    LPCTSTR cls = AfxRegisterWndClass(0);
    for (const DragCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestInputResetForTesting();
        CDragWnd src;
        CDropView dst;
        CWnd empty;
        ASSERT_TRUE(src.CreateEx(0, cls, u"", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr));
        ASSERT_TRUE(dst.CreateEx(0, cls, u"", WS_POPUP | WS_VISIBLE, 200, 0, 100, 100, nullptr, nullptr));
        ASSERT_TRUE(empty.CreateEx(0, cls, u"", WS_POPUP | WS_VISIBLE, 400, 0, 100, 100, nullptr, nullptr));
        COleDropTarget target;
        ASSERT_TRUE(target.Register(&dst));
        ::SetFocus(src.m_hWnd);

        // Ctrl goes down before the button and comes up after the release, so the target sees
        // MK_CONTROL through the whole drag.
        if (c.control)
            TestInputKey(VK_CONTROL, TRUE);
        TestInputMouseAt(src.m_hWnd, WM_LBUTTONDOWN, 10, 10);
        if (c.leaveStart) {
            TestInputMouseAt(src.m_hWnd, WM_MOUSEMOVE, 40, 10);
            TestInputMouseAt(dst.m_hWnd, WM_MOUSEMOVE, 20, 20);
            TestInputMouseAt(dst.m_hWnd, WM_MOUSEMOVE, 25, 30);
        } else {
            // One pixel from the press at 10, 10 is still inside the start rectangle, so no drag
            // begins.
            TestInputMouseAt(src.m_hWnd, WM_MOUSEMOVE, 11, 10);
        }
        if (c.escape)
            TestInputKeyPress(VK_ESCAPE);
        // Without leaving the start rectangle the release goes to the source window, whatever
        // overTarget says. In the escape case it goes to the drop view after the drag has ended,
        // so the source window counts no button-up.
        HWND over = c.leaveStart ? (c.overTarget ? dst.m_hWnd : empty.m_hWnd) : src.m_hWnd;
        TestInputMouseAt(over, WM_LBUTTONUP, 25, 30);
        if (c.control)
            TestInputKey(VK_CONTROL, FALSE);
        TestPumpMessages();

        EXPECT_EQ(src.result, c.effect);
        EXPECT_EQ(dst.log, c.log);
        if (c.effect != DROPEFFECT_NONE) {
            EXPECT_EQ(dst.dropped, std::string("dragged", 8));
            // The point is relative to the view: 25, 30 inside a window whose left edge is at 200
            // on the screen.
            EXPECT_EQ(dst.dropPoint, CPoint(25, 30));
        }
        // A click that never became a drag still reaches the window.
        EXPECT_EQ(src.buttonUps, c.leaveStart ? 0 : 1);
        target.Revoke();
        empty.DestroyWindow();
        dst.DestroyWindow();
        src.DestroyWindow();
    }
    TestInputResetForTesting();
}

// ---- server items ----

namespace {

class CTextDoc : public COleServerDoc {
protected:
    COleServerItem* OnGetEmbeddedItem() override { return nullptr; }
};

// A part of its document: saves its text, offers it as CF_TEXT on request.
class CTextItem : public COleServerItem {
public:
    explicit CTextItem(COleServerDoc* doc) : COleServerItem(doc, FALSE)
    {
        // In hundredths of a millimetre, one inch by half an inch. The clipboard test finds both
        // numbers again in the object descriptor.
        m_sizeExtent = CSize(2540, 1270);
        // Only a promise, so the text may be set after construction; OnRenderGlobalData reads it
        // when the data are asked for.
        GetDataSource()->DelayRenderData(CF_TEXT);
    }
    CString text;
    BOOL OnDraw(CDC*, CSize&) override { return TRUE; }
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            ar << text;
    }

protected:
    BOOL OnRenderGlobalData(LPFORMATETC fe, HGLOBAL* ph) override
    {
        // A block supplied by the caller is refused, because the text is put only in a block
        // allocated here.
        if (fe->cfFormat != CF_TEXT || *ph)
            return FALSE;
        std::string ansi;
        // Keeps the low byte of each UTF-16 unit, which is exact for the ASCII words used here.
        for (int i = 0; i < text.GetLength(); ++i)
            ansi += char(text[i]);
        *ph = globalOf(ansi + '\0');
        return TRUE;
    }
};

// Puts the bytes together low byte first, so 34 00 00 00 in hexadecimal gives 52 at any alignment.
// The casts come before the shifts, so a high top byte does not reach a sign bit.
DWORD le32(const BYTE* p) { return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24; }

} // namespace

TEST(COleServerItem, CopiesItsEmbeddingAndFormatsAndTheyOutliveTheFlush)
{
    auto doc = std::make_unique<CTextDoc>();
    auto* item = new CTextItem(doc.get());
    item->text = u"part";
    item->CopyToClipboard();
    COleDataSource::FlushClipboard(); // from here only rendered data remain

    COleDataObject clip;
    ASSERT_TRUE(clip.AttachClipboard());
    HGLOBAL h = clip.GetGlobalData(CF_TEXT);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(bytesOf(h), std::string("part", 5));
    GlobalFree(h);

    h = clip.GetGlobalData(AfxGetObjectDescriptorFormat());
    ASSERT_NE(h, nullptr);
    // Four bytes of size and 16 of class id put the aspect at offset 20 and the extent at 24 and
    // 28; a point, a status and two string offsets fill the rest up to 52.
    ASSERT_EQ(GlobalSize(h), 52u);
    const auto* d = static_cast<const BYTE*>(GlobalLock(h));
    EXPECT_EQ(le32(d), 52u);
    EXPECT_EQ(le32(d + 20), DWORD(DVASPECT_CONTENT));
    EXPECT_EQ(le32(d + 24), 2540u);
    EXPECT_EQ(le32(d + 28), 1270u);
    GlobalUnlock(h);
    GlobalFree(h);

    // The embedding comes back as a storage whose "Contents" holds what the item wrote.
    FORMATETC fe{AfxGetEmbedSourceFormat(), nullptr, DVASPECT_CONTENT, -1, TYMED_ISTORAGE};
    STGMEDIUM m{};
    ASSERT_TRUE(clip.GetData(fe.cfFormat, &m, &fe));
    ASSERT_EQ(m.tymed, DWORD(TYMED_ISTORAGE));
    COleStreamFile contents;
    ASSERT_TRUE(contents.OpenStream(m.pstg, u"Contents", STGM_READ | STGM_SHARE_EXCLUSIVE));
    CArchive ar(&contents, CArchive::load);
    CString read;
    ar >> read;
    // Closed from the inside out: the archive before its stream file, and the stream before the
    // storage that holds it.
    ar.Close();
    contents.Close();
    EXPECT_EQ(read, CString(u"part"));
    ReleaseStgMedium(&m);
    clip.Release();
    OleSetClipboard(nullptr);
}

TEST(COleServerItem, DragsItsDataToADropView)
{
    TestInputResetForTesting();
    auto doc = std::make_unique<CTextDoc>();
    auto* item = new CTextItem(doc.get());
    item->text = u"moved";
    LPCTSTR cls = AfxRegisterWndClass(0);
    CDragWnd src;
    CDropView dst;
    ASSERT_TRUE(src.CreateEx(0, cls, u"", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr));
    ASSERT_TRUE(dst.CreateEx(0, cls, u"", WS_POPUP | WS_VISIBLE, 200, 0, 100, 100, nullptr, nullptr));
    COleDropTarget target;
    ASSERT_TRUE(target.Register(&dst));
    // Replaces the default drag before any input is pumped, and captures item by reference, which
    // stays valid because the drag runs inside TestPumpMessages.
    src.drag = [&] {
        CRect rect(0, 0, 96, 48);
        return item->DoDragDrop(&rect, CPoint(10, 10));
    };
    TestInputMouseAt(src.m_hWnd, WM_LBUTTONDOWN, 10, 10);
    // The first move already lands in the other window, well outside the start rectangle, so it
    // both starts the drag and enters the view.
    TestInputMouseAt(dst.m_hWnd, WM_MOUSEMOVE, 20, 20);
    TestInputMouseAt(dst.m_hWnd, WM_LBUTTONUP, 20, 20);
    TestPumpMessages();
    EXPECT_EQ(src.result, DROPEFFECT(DROPEFFECT_MOVE));
    EXPECT_EQ(dst.dropped, std::string("moved", 6));
    EXPECT_TRUE(dst.embedding);
    target.Revoke();
    dst.DestroyWindow();
    src.DestroyWindow();
    TestInputResetForTesting();
}
