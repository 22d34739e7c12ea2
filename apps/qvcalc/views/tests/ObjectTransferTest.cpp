// Objects made from data through the sheet window: a copied object pastes as a new object at
// the active cell, through Paste or Paste Special's object entry; data dropped on the sheet
// become an object where they land, unless they would leave the sheet; the selection dragged
// inside its own view moves. The object descriptor's reading as a table of records.
#include "apps/qvcalc/views/tests/ViewTesting.h"

#include "apps/qvcalc/drawing/DrawingContext.h"
#include "apps/qvcalc/drawing/SheetGeometry.h"
#include "apps/qvcalc/drawing/SheetStub.h"
#include "apps/qvcalc/drawing/tests/DrawingTesting.h"
#include "apps/qvcalc/model/objects/CntrItem.h"
#include "apps/qvcalc/model/objects/SpecialOleClientItem.h"
#include "apps/qvcalc/views/GridTools.h"
#include "apps/qvcalc/views/ObjectData.h"
#include "apps/qvcalc/views/OleObjectView.h"
#include "libs/qvcore/items/QVOleRectItem.h"
#include "libs/qvo/objects/OleItem.h"
#include "libs/qvow/zoo/OleObject.h"
#include "libs/qvcore/tests/FieldControlTesting.h"
#include "platform/com/Moniker.h"
#include "platform/com/ObjBase.h"
#include "platform/com/StgApi.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfcui/Dc.h"
#include "platform/mfcui/OleClientItem.h"
#include "platform/mfcui/OleDataSource.h"
#include "platform/mfcui/OleDropTarget.h"
#include "platform/mfcui/Tracker.h"
#include "platform/user/Clipboard.h"
#include "platform/user/TestInput.h"
#include "platform/win/GlobalMemory.h"
#include "platform/win/Module.h"
#include "platform/win/Path.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using viewtest::ViewTest;

constexpr UINT kPasteSpecial = 57639;

std::vector<std::u16string> g_messages;
int Record(LPCWSTR text, UINT, UINT)
{
    g_messages.emplace_back(text ? text : u"");
    return IDOK;
}

std::vector<BYTE> Descriptor(DWORD declared, size_t size, DWORD aspect, SIZE extent, POINT offset)
{
    std::vector<BYTE> bytes(size, 0);
    auto put = [&bytes](size_t at, DWORD v) {
        for (size_t i = 0; i < 4 && at + i < bytes.size(); ++i)
            bytes[at + i] = BYTE(v >> (8 * i));
    };
    put(0, declared);
    put(4, 0x01020304); // the class's first field
    put(20, aspect);
    put(24, DWORD(extent.cx));
    put(28, DWORD(extent.cy));
    put(32, DWORD(offset.x));
    put(36, DWORD(offset.y));
    return bytes;
}

} // namespace

TEST(ObjectData, TheDescriptorIsReadWithinItsBytesAndItsDeclaredSize)
{
    struct Case {
        const char* what;
        DWORD declared;
        size_t size;
        bool read;
    } cases[] = {
        {"a full record", 52, 52, true},
        {"the fixed part only", 44, 44, true},
        {"names past the fixed part", 60, 64, true},
        {"shorter than the fixed part", 40, 40, false},
        {"declaring more than it has", 53, 52, false},
        {"declaring less than the fixed part", 20, 52, false},
        {"empty", 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        calcviews::ObjectDescriptorInfo info;
        const std::vector<BYTE> bytes = Descriptor(c.declared, c.size, 1, SIZE{2540, 1270}, POINT{-254, 508});
        ASSERT_EQ(calcviews::ReadObjectDescriptor(bytes, info), c.read);
        if (c.read) {
            EXPECT_EQ(info.clsid.Data1, 0x01020304u);
            EXPECT_EQ(info.aspect, 1u);
            EXPECT_EQ(info.extent.cx, 2540);
            EXPECT_EQ(info.extent.cy, 1270);
            EXPECT_EQ(info.offset.x, -254);
            EXPECT_EQ(info.offset.y, 508);
        }
    }
}

namespace {

// With the field control's class registered: the suite's own objects that keep their state.
class ObjectTransfer : public ViewTest {
protected:
    static void SetUpTestSuite()
    {
        CoInitialize(nullptr);
        s_fields = qvcoretest::RegisterFieldControl(s_cookie);
        // Reopened workbooks make drawing objects of their embedded objects, as the program does
        // once it has registered its drawing servers.
        calcdraw::RegisterDrawingServersIfMissing();
    }
    static void TearDownTestSuite()
    {
        qvcoretest::RevokeFieldControl(s_cookie);
        s_fields = false;
        CoUninitialize();
    }
    void SetUp() override
    {
        if (!s_fields)
            GTEST_SKIP() << "the field control is not built beside the tests";
        ViewTest::SetUp();
        frame.SetActiveView(view, FALSE);
        g_messages.clear();
        qvmfc::SetMessageBoxHook(Record);
        HeadlessScriptSetForTesting({});
        OleSetClipboard(nullptr);
        book->SetModifiedFlag(FALSE);
    }
    void TearDown() override
    {
        qvcom::SetDragDropTargetForTesting(nullptr, POINTL{0, 0}, 0);
        OleSetClipboard(nullptr);
        HeadlessScriptSetForTesting({});
        qvmfc::SetMessageBoxHook(nullptr);
        if (s_fields)
            ViewTest::TearDown();
    }
    void Command(UINT id) { ::SendMessageW(hwnd(), WM_COMMAND, id, 0); }
    CSObjectView& objects() { return dynamic_cast<CSObjectView&>(grid()); }
    // An object with a server object over the cells.
    CQVOleRectItem* AddObject(const RECT& cells)
    {
        auto* container = new CSCntrItem(BYTE(book->GetActiveSheetIndex()));
        container->PlaceAtRect(&sheet(), CRect(grid().CellRangeToRect(cells)));
        auto* item = new CQVOleRectItem(book, container);
        EXPECT_TRUE(item->CreateOleObject(CQVFieldItem::GetClsid()));
        return item;
    }
    static CLSID ClassOf(CQVOleRectItem* item)
    {
        CLSID clsid = CLSID_NULL;
        item->GetClassID(&clsid);
        return clsid;
    }
    // The item's data for a drop or the clipboard, with the descriptor's size given (HIMETRIC).
    static COleDataSource* DataOf(CQVOleRectItem* item, SIZE himetric)
    {
        return item->OnGetClipboardData(FALSE, nullptr, &himetric);
    }
    // Runs a drag of the data that drops at once on the window point with the keys held.
    DROPEFFECT DropAt(COleDataSource& data, POINT client, DWORD keys, DWORD allowed = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK)
    {
        POINT screen = client;
        ::ClientToScreen(hwnd(), &screen);
        qvcom::SetDragDropTargetForTesting(hwnd(), POINTL{screen.x, screen.y}, keys);
        // The button held starts the drag.
        Click(WM_LBUTTONDOWN, client);
        const DROPEFFECT effect = data.DoDragDrop(allowed);
        qvcom::SetDragDropTargetForTesting(nullptr, POINTL{0, 0}, 0);
        TestInputResetForTesting();
        return effect;
    }
    POINT SheetPointAt(POINT client) const
    {
        const CSSpreadView& g = *view->GetSpreadView();
        return POINT{g.ClientToPaneX(client.x, 0) + g.PaneColumnMap(0).m_nOrigin,
                     g.ClientToPaneY(client.y, 0) + g.PaneRowMap(0).m_nOrigin};
    }
    static inline bool s_fields = false;
    static inline DWORD s_cookie = 0;
};

} // namespace

TEST_F(ObjectTransfer, ACopiedObjectPastesAsANewObjectAtTheActiveCell)
{
    CQVOleRectItem* first = AddObject(RECT{1, 1, 2, 3});
    objects().SelectItem(first, false);
    EXPECT_FALSE(grid().IsCommandEnabled(ID_EDIT_PASTE));
    Command(ID_EDIT_COPY);
    EXPECT_TRUE(g_messages.empty());
    EXPECT_TRUE(grid().IsCommandEnabled(ID_EDIT_PASTE));
    EXPECT_TRUE(grid().IsCommandEnabled(kPasteSpecial));

    objects().SelectItem(nullptr, false);
    grid().MoveToCell(POINT{4, 6});
    Command(ID_EDIT_PASTE);
    const std::vector<CQVOleRectItem*> items = objects().SheetItems();
    ASSERT_EQ(items.size(), 2u);
    CQVOleRectItem* pasted = items[1];
    EXPECT_EQ(objects().GetSelectedItem(), pasted);
    EXPECT_NE(pasted->GetObjectUnknown(), first->GetObjectUnknown()) << "an object of its own";
    EXPECT_EQ(ClassOf(pasted), CQVFieldItem::GetClsid());
    EXPECT_NE(dynamic_cast<CSSpecialOleClientItem*>(pasted), nullptr) << "the chart-capable item";
    const RECT at = grid().CellRangeToRect(RECT{4, 6, 4, 6});
    const CRect placed = CSObjectView::ContainerOf(pasted)->m_rect;
    EXPECT_EQ(placed.left, at.left);
    EXPECT_EQ(placed.top, at.top);
    EXPECT_GT(placed.Width(), 0);
    EXPECT_GT(placed.Height(), 0);
    EXPECT_TRUE(book->IsModified());
    EXPECT_FALSE(sheet().CanRepeat());
    // While a cell is edited the editor pastes: no object is made.
    frame.BeginEdit(u"x", 1);
    EXPECT_FALSE(grid().IsCommandEnabled(kPasteSpecial));
    Command(ID_EDIT_PASTE);
    frame.CancelEdit();
    EXPECT_EQ(objects().SheetItems().size(), 2u);
}

TEST_F(ObjectTransfer, AnObjectCopiedAsAnIconPastesAsAnIcon)
{
    CQVOleRectItem* first = AddObject(RECT{1, 1, 2, 3});
    first->SetDrawAspect(DVASPECT_ICON);
    objects().SelectItem(first, false);
    Command(ID_EDIT_COPY);
    objects().SelectItem(nullptr, false);
    Command(ID_EDIT_PASTE);
    const std::vector<CQVOleRectItem*> items = objects().SheetItems();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1]->GetDrawAspect(), DVASPECT_ICON) << "the descriptor's aspect";
}

TEST_F(ObjectTransfer, PasteSpecialOffersTheObjectAndPastesIt)
{
    CQVOleRectItem* first = AddObject(RECT{1, 1, 2, 3});
    objects().SelectItem(first, false);
    Command(ID_EDIT_COPY);
    objects().SelectItem(nullptr, false);
    grid().MoveToCell(POINT{3, 8});
    sheet().SetCellText(3, 8, u"kept");
    // The text forms come first; the object is the last entry.
    HeadlessScriptSetForTesting({{u"Paste Special", IDCANCEL, {}}});
    Command(kPasteSpecial);
    EXPECT_EQ(objects().SheetItems().size(), 1u);
    HeadlessScriptSetForTesting({{u"Paste Special", IDOK, {{1, u"2"}}}});
    Command(kPasteSpecial);
    const std::vector<CQVOleRectItem*> items = objects().SheetItems();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(objects().GetSelectedItem(), items[1]);
    EXPECT_EQ(CSObjectView::ContainerOf(items[1])->m_rect.left, grid().CellRangeToRect(RECT{3, 8, 3, 8}).left);
    int kind = 0;
    EXPECT_EQ(sheet().GetCellEditText(3, 8, kind), u"kept");
    EXPECT_TRUE(g_messages.empty());
}

TEST_F(ObjectTransfer, ASelectionChangeUnderADropsRectangleLeavesNoTraceOfIt)
{
    CQVOleRectItem* source = AddObject(RECT{0, 0, 0, 0});
    std::unique_ptr<COleDataSource> data(DataOf(source, SIZE{2540, 1270}));
    ASSERT_TRUE(data);
    COleDataObject dragged;
    dragged.Attach(data->GetDataObject(), TRUE);
    grid().Invalidate(TRUE);
    UpdateWindow(hwnd());
    // The drop's rectangle lies over D5 while the selection moves onto D5 under it.
    ASSERT_NE(objects().OnDragEnter(&dragged, 0, CellCenter(3, 4)), DWORD(DROPEFFECT_NONE));
    grid().GetSelectionTool()->ShowSelection(RECT{3, 4, 3, 4}, POINT{3, 4}, 3);
    UpdateWindow(hwnd());
    objects().OnDragLeave();
    const std::string shown = TempPath("shown.png"), fresh = TempPath("fresh.png");
    ASSERT_TRUE(UserSaveWindowPng(hwnd(), shown.c_str()));
    grid().Invalidate(TRUE);
    UpdateWindow(hwnd());
    ASSERT_TRUE(UserSaveWindowPng(hwnd(), fresh.c_str()));
    auto bytes = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const bool same = bytes(shown) == bytes(fresh);
    std::remove(shown.c_str());
    std::remove(fresh.c_str());
    EXPECT_TRUE(same) << "the window equals a fresh paint";
}

TEST_F(ObjectTransfer, DroppedDataBecomeAnObjectWhereTheyLandUnlessTheyLeaveTheSheet)
{
    CQVOleRectItem* source = AddObject(RECT{0, 0, 0, 0});
    // One inch by half an inch: 96 x 48 sheet pixels at 100 %.
    std::unique_ptr<COleDataSource> data(DataOf(source, SIZE{2540, 1270}));
    ASSERT_TRUE(data);
    const POINT landing = CellCenter(3, 4);
    // Ctrl+Shift asks for a link, which cannot be made: the object is embedded instead.
    EXPECT_NE(DropAt(*data, landing, MK_CONTROL | MK_SHIFT), DROPEFFECT_NONE);
    std::vector<CQVOleRectItem*> items = objects().SheetItems();
    ASSERT_EQ(items.size(), 2u);
    const CRect placed = CSObjectView::ContainerOf(items[1])->m_rect;
    const POINT sheetLanding = SheetPointAt(landing);
    EXPECT_EQ(placed.TopLeft(), CPoint(sheetLanding));
    EXPECT_EQ(placed.Size(), CSize(96, 48));
    EXPECT_EQ(objects().GetSelectedItem(), items[1]);
    EXPECT_EQ(ClassOf(items[1]), CQVFieldItem::GetClsid());

    // Over the headers, nothing lands.
    EXPECT_EQ(DropAt(*data, POINT{2, 2}, 0), DROPEFFECT_NONE);
    EXPECT_EQ(objects().SheetItems().size(), 2u);
    // Scrolled to the last column, a drop whose rectangle would pass the sheet's edge is refused.
    grid().ScrollCellIntoView(POINT{sheet().GetLastColumn(), 0});
    const RECT last = grid().RangeToClientRect(RECT{sheet().GetLastColumn(), 2, sheet().GetLastColumn(), 2}, 0);
    EXPECT_EQ(DropAt(*data, POINT{last.right - 10, last.top + 2}, 0), DROPEFFECT_NONE);
    EXPECT_EQ(objects().SheetItems().size(), 2u);
    // Data without an object are offered no drop and make nothing.
    COleDataSource text;
    text.CacheGlobalData(CF_UNICODETEXT, ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 4));
    COleDataObject textData;
    textData.Attach(text.GetDataObject(), TRUE);
    EXPECT_EQ(objects().OnDragEnter(&textData, 0, CellCenter(2, 2)), DWORD(DROPEFFECT_NONE));
    EXPECT_EQ(objects().OnDragOver(&textData, MK_CONTROL, CellCenter(2, 3)), DWORD(DROPEFFECT_NONE));
    objects().OnDragLeave();
    EXPECT_EQ(DropAt(text, CellCenter(2, 2), 0), DROPEFFECT_NONE);
    EXPECT_EQ(objects().SheetItems().size(), 2u);
}

// A 2 x 2 picture as a packed DIB (owned by the caller).
HGLOBAL SmallDib()
{
    const DWORD header[10] = {40, 2, 2, 1 | (32u << 16), 0, 16, 0, 0, 0, 0};
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(header) + 16);
    auto* p = static_cast<BYTE*>(::GlobalLock(block));
    for (size_t i = 0; i < 40; ++i)
        p[i] = BYTE(header[i / 4] >> (8 * (i % 4)));
    ::GlobalUnlock(block);
    return block;
}

// Data naming a file of the class as their link source, as a server's document offers them.
void OfferLinkTo(COleDataSource& data, const char16_t* path, REFCLSID clsid)
{
    IStream* stream = nullptr;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
    IMoniker* moniker = nullptr;
    ASSERT_EQ(CreateFileMoniker(path, &moniker), S_OK);
    EXPECT_EQ(WriteClassStm(stream, CLSID_FileMoniker), S_OK);
    EXPECT_EQ(moniker->Save(stream, FALSE), S_OK);
    EXPECT_EQ(WriteClassStm(stream, clsid), S_OK);
    moniker->Release();
    FORMATETC fe{AfxGetLinkSourceFormat(), nullptr, DVASPECT_CONTENT, -1, TYMED_ISTREAM};
    STGMEDIUM medium{};
    medium.tymed = TYMED_ISTREAM;
    medium.pstm = stream;
    data.CacheData(fe.cfFormat, &medium, &fe);
}

TEST_F(ObjectTransfer, ADroppedPictureStaysAPictureAndDataNamingAFileAreLinked)
{
    // A picture without an object to embed stands on the sheet as a static picture.
    COleDataSource picture;
    picture.CacheGlobalData(CF_DIB, SmallDib());
    EXPECT_NE(DropAt(picture, CellCenter(1, 1), 0), DROPEFFECT_NONE);
    std::vector<CQVOleRectItem*> items = objects().SheetItems();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->GetType(), OT_STATIC);
    // Ctrl+Shift links to the file the data name; the link's frame is dotted, an embedding's solid.
    COleDataSource linked;
    OfferLinkTo(linked, u"/tmp/Budget.qzs", CQVFieldItem::GetClsid());
    EXPECT_NE(DropAt(linked, CellCenter(4, 6), MK_CONTROL | MK_SHIFT), DROPEFFECT_NONE);
    items = objects().SheetItems();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1]->GetType(), OT_LINK);
    CRectTracker tracker;
    objects().SetupTracker(0, items[1], tracker);
    EXPECT_NE(tracker.m_nStyle & CRectTracker::dottedLine, 0u);
    EXPECT_EQ(tracker.m_nStyle & CRectTracker::solidLine, 0u);
    objects().SetupTracker(0, items[0], tracker);
    EXPECT_NE(tracker.m_nStyle & CRectTracker::solidLine, 0u);
    // Without the keys the same data hold nothing to embed: nothing lands.
    EXPECT_EQ(DropAt(linked, CellCenter(4, 10), 0), DROPEFFECT_NONE);
    EXPECT_EQ(objects().SheetItems().size(), 2u);
}

// A Windows metafile filling its 100 x 100 window with the colour, as a METAFILEPICT block
// (owned by the caller) for the icon aspect.
HGLOBAL IconPicture(COLORREF colour)
{
    std::vector<WORD> words;
    auto record = [&](WORD function, std::initializer_list<WORD> params) {
        const DWORD size = DWORD(3 + params.size());
        words.push_back(WORD(size));
        words.push_back(WORD(size >> 16));
        words.push_back(function);
        words.insert(words.end(), params);
    };
    record(0x020B, {0, 0});     // window origin
    record(0x020C, {100, 100}); // window extent
    record(0x02FC, {0, WORD(colour & 0xFFFF), WORD(colour >> 16), 0}); // solid brush
    record(0x012D, {0});                                             // select it
    record(0x041B, {100, 100, 0, 0});                                // rectangle
    record(0x0000, {});
    const DWORD total = DWORD(9 + words.size());
    std::vector<WORD> file{1, 9, 0x0300, WORD(total), WORD(total >> 16), 1, 7, 0, 0};
    file.insert(file.end(), words.begin(), words.end());
    std::vector<BYTE> bytes;
    for (WORD w : file) {
        bytes.push_back(BYTE(w));
        bytes.push_back(BYTE(w >> 8));
    }
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof(METAFILEPICT));
    auto* pict = static_cast<METAFILEPICT*>(GlobalLock(block));
    pict->mm = MM_ANISOTROPIC;
    pict->xExt = 1270;
    pict->yExt = 1270;
    pict->hMF = SetMetaFileBitsEx(UINT(bytes.size()), bytes.data());
    GlobalUnlock(block);
    return block;
}

// An object's data that render its icon picture when asked, as a server's data do.
class IconData : public COleDataSource {
public:
    explicit IconData(COLORREF colour) : m_colour(colour)
    {
        FORMATETC icon{CF_METAFILEPICT, nullptr, DVASPECT_ICON, -1, TYMED_MFPICT};
        DelayRenderData(CF_METAFILEPICT, &icon);
    }

protected:
    BOOL OnRenderData(LPFORMATETC format, LPSTGMEDIUM medium) override
    {
        if (format->cfFormat != CF_METAFILEPICT || format->dwAspect != DVASPECT_ICON)
            return COleDataSource::OnRenderData(format, medium);
        medium->tymed = TYMED_MFPICT;
        medium->hGlobal = IconPicture(m_colour);
        medium->pUnkForRelease = nullptr;
        return TRUE;
    }

private:
    COLORREF m_colour;
};

TEST_F(ObjectTransfer, TheIconThatComesWithDroppedDataIsTheObjectsIcon)
{
    CQVOleRectItem* source = AddObject(RECT{0, 0, 0, 0});
    IconData data(RGB(255, 0, 0));
    SIZE himetric{2540, 1270};
    source->GetClipboardData(&data, FALSE, nullptr, &himetric);
    ASSERT_NE(DropAt(data, CellCenter(3, 4), 0), DROPEFFECT_NONE);
    const std::vector<CQVOleRectItem*> items = objects().SheetItems();
    ASSERT_EQ(items.size(), 2u);
    CQVOleRectItem* dropped = items[1];
    EXPECT_TRUE(dropped->HasIconicMetafile());
    EXPECT_FALSE(source->HasIconicMetafile());
    // Shown as an icon, the object draws the picture that came with it.
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bm = CreateBitmap(40, 40, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(dc, bm);
    const RECT all{0, 0, 40, 40};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    CDC* wrapped = CDC::FromHandle(dc);
    EXPECT_TRUE(dropped->Draw(wrapped, &all, DVASPECT_ICON));
    EXPECT_EQ(GetPixel(dc, 20, 20), RGB(255, 0, 0));
    SelectObject(dc, old);
    DeleteObject(bm);
    DeleteDC(dc);
    // Data without an icon picture leave the object's own icon.
    std::unique_ptr<COleDataSource> plain(DataOf(source, SIZE{2540, 1270}));
    ASSERT_NE(DropAt(*plain, CellCenter(1, 12), 0), DROPEFFECT_NONE);
    ASSERT_EQ(objects().SheetItems().size(), 3u);
    EXPECT_FALSE(objects().SheetItems()[2]->HasIconicMetafile());
}

namespace {

// The colour at the middle of what the item draws in the icon aspect; white when it draws nothing.
COLORREF IconColour(COleClientItem* item)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bm = CreateBitmap(40, 40, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(dc, bm);
    const RECT all{0, 0, 40, 40};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    item->Draw(CDC::FromHandle(dc), &all, DVASPECT_ICON);
    const COLORREF c = GetPixel(dc, 20, 20);
    SelectObject(dc, old);
    DeleteObject(bm);
    DeleteDC(dc);
    return c;
}

std::vector<COleClientItem*> ItemsOf(CSWorkbook& wb)
{
    std::vector<COleClientItem*> out;
    for (POSITION pos = wb.GetStartPosition(); pos;)
        if (auto* item = dynamic_cast<COleClientItem*>(wb.GetNextItem(pos)))
            out.push_back(item);
    return out;
}

} // namespace

// The icon picture is saved with the object, so the reopened workbook shows it; an object
// whose picture was dropped since comes back without one.
TEST_F(ObjectTransfer, TheIconPictureIsSavedWithTheWorkbook)
{
    CQVOleRectItem* source = AddObject(RECT{0, 0, 0, 0});
    IconData data(RGB(0, 0, 255));
    SIZE himetric{2540, 1270};
    source->GetClipboardData(&data, FALSE, nullptr, &himetric);
    ASSERT_NE(DropAt(data, CellCenter(3, 4), 0), DROPEFFECT_NONE);
    ASSERT_EQ(objects().SheetItems().size(), 2u);
    CQVOleRectItem* dropped = objects().SheetItems()[1];
    ASSERT_TRUE(dropped->HasIconicMetafile());
    const std::string folder = TempPath("icon-save");
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    auto reopen = [&](const std::string& name) {
        const std::string path = folder + "/" + name;
        EXPECT_TRUE(book->OnSaveDocument(qvwin::FromLinuxPath(path).c_str()));
        auto* back = new CSWorkbook;
        EXPECT_TRUE(back->OnOpenDocument(qvwin::FromLinuxPath(path).c_str()));
        return back;
    };
    // Reopened, the objects are drawing objects of their sheet, each with an item of its own.
    auto drawnItems = [](CSWorkbook& wb) {
        std::vector<COleClientItem*> out;
        STUB_sheet* stub = calcdraw::GetSheetStub(*wb.GetSheet(0));
        for (const qvo::TPtr<qvo::I_base_object>& o : stub->Objects().items())
            if (auto ole = qvo::query<qvo::zoo::ole::I_ole_object>(calcdraw::GetDrawingOleObject(o, stub->Context())))
                if (auto* item = dynamic_cast<COleClientItem*>(ole->client_item()))
                    out.push_back(item);
        return out;
    };
    CSWorkbook* back = reopen("icon.qzs");
    EXPECT_TRUE(ItemsOf(*back).empty()) << "the older items went";
    std::vector<COleClientItem*> reopened = drawnItems(*back);
    ASSERT_EQ(reopened.size(), 2u);
    COleClientItem* again = nullptr;
    for (COleClientItem* item : reopened)
        if (item->HasIconicMetafile()) {
            EXPECT_EQ(again, nullptr) << "the object without a picture gains none";
            again = item;
        }
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(IconColour(again), RGB(0, 0, 255));
    back->OnCloseDocument();

    // The picture dropped: saved again, the object opens with its own icon.
    ASSERT_TRUE(dropped->SetIconicMetafile(nullptr));
    back = reopen("plain.qzs");
    reopened = drawnItems(*back);
    EXPECT_EQ(reopened.size(), 2u);
    for (COleClientItem* item : reopened)
        EXPECT_FALSE(item->HasIconicMetafile());
    back->OnCloseDocument();
    std::filesystem::remove_all(folder);
}

TEST_F(ObjectTransfer, TheSelectionDraggedInsideItsViewMovesAndIsNotCopied)
{
    CQVOleRectItem* item = AddObject(RECT{1, 1, 2, 3});
    const POINT inside = CellCenter(1, 2);
    // The first press selects; the second, inside the object, drags it.
    grid().OnLButtonDown(MK_LBUTTON, inside.x, inside.y);
    ASSERT_EQ(objects().GetSelectedItem(), item);
    const CRect before = CSObjectView::ContainerOf(item)->m_rect;
    book->SetModifiedFlag(FALSE);
    const size_t steps = sheet().GetUndoStackSize();
    POINT screen{inside.x + 50, inside.y + 40};
    ::ClientToScreen(hwnd(), &screen);
    qvcom::SetDragDropTargetForTesting(hwnd(), POINTL{screen.x, screen.y}, 0);
    Click(WM_LBUTTONDOWN, inside);
    TestPumpMessages();
    qvcom::SetDragDropTargetForTesting(nullptr, POINTL{0, 0}, 0);
    TestInputResetForTesting();
    const std::vector<CQVOleRectItem*> items = objects().SheetItems();
    ASSERT_EQ(items, std::vector<CQVOleRectItem*>{item});
    const CRect after = CSObjectView::ContainerOf(item)->m_rect;
    EXPECT_EQ(after.left - before.left, 50);
    EXPECT_EQ(after.top - before.top, 40);
    EXPECT_EQ(after.Size(), before.Size());
    EXPECT_EQ(objects().GetSelectedItem(), item);
    EXPECT_TRUE(book->IsModified());
    // The move is one step (10165), as a move by the tracker is.
    ASSERT_EQ(sheet().GetUndoStackSize(), steps + 1);
    EXPECT_EQ(sheet().GetUndoText(), CString(u"#10127 #10165"));
    sheet().Undo();
    EXPECT_EQ(CSObjectView::ContainerOf(item)->m_rect, before);
    sheet().Redo();
    EXPECT_EQ(CSObjectView::ContainerOf(item)->m_rect, after);
}

TEST_F(ObjectTransfer, TheSelectionMovedIntoAnotherWindowLeavesTheSheet)
{
    // A second workbook in a window of its own takes the drop.
    auto* other = new CSWorkbook;
    CCreateContext otherContext;
    otherContext.m_pCurrentDoc = other;
    otherContext.m_pNewViewClass = RUNTIME_CLASS(CSView);
    viewtest::TestFrame otherFrame;
    // Beside the first window, so that presses on the first reach it.
    ASSERT_TRUE(otherFrame.CreateEx(0, nullptr, u"Other", WS_OVERLAPPEDWINDOW, 700, 0, 600, 400, nullptr, nullptr));
    auto* otherView = dynamic_cast<CSView*>(otherFrame.CreateView(&otherContext, AFX_IDW_PANE_FIRST));
    ASSERT_NE(otherView, nullptr);
    otherView->MoveWindow(0, 0, width, height, FALSE);
    otherFrame.ShowWindow(SW_SHOW);
    otherView->ShowWindow(SW_SHOW);
    otherView->OnInitialUpdate();
    RECT client{};
    ::GetClientRect(otherView->m_hWnd, &client);
    otherView->GetSpreadView()->OnSize(0, client.right, client.bottom);
    auto& otherObjects = dynamic_cast<CSObjectView&>(*otherView->GetSpreadView());

    CQVOleRectItem* item = AddObject(RECT{1, 1, 2, 3});
    const CRect before = CSObjectView::ContainerOf(item)->m_rect;
    const POINT inside = CellCenter(1, 2);
    grid().OnLButtonDown(MK_LBUTTON, inside.x, inside.y);
    ASSERT_EQ(objects().GetSelectedItem(), item);
    const size_t steps = sheet().GetUndoStackSize();
    const size_t otherSteps = other->GetActiveSheet()->GetUndoStackSize();
    const RECT target = otherView->GetSpreadView()->RangeToClientRect(RECT{3, 3, 3, 3}, 0);
    POINT screen{target.left + 5, target.top + 5};
    ::ClientToScreen(otherView->m_hWnd, &screen);
    qvcom::SetDragDropTargetForTesting(otherView->m_hWnd, POINTL{screen.x, screen.y}, 0);
    Click(WM_LBUTTONDOWN, inside);
    TestPumpMessages();
    qvcom::SetDragDropTargetForTesting(nullptr, POINTL{0, 0}, 0);
    TestInputResetForTesting();
    EXPECT_TRUE(objects().SheetItems().empty()) << "moved away";
    EXPECT_EQ(objects().GetSelectedItem(), nullptr);
    const std::vector<CQVOleRectItem*> moved = otherObjects.SheetItems();
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(ClassOf(moved[0]), CQVFieldItem::GetClsid());
    // Each side is one step: the insertion there, the removal here, whose Undo brings the
    // object back where it was and whose Redo takes it away again.
    EXPECT_EQ(other->GetActiveSheet()->GetUndoStackSize(), otherSteps + 1);
    EXPECT_EQ(other->GetActiveSheet()->GetUndoText(), CString(u"#10127 #10161"));
    ASSERT_EQ(sheet().GetUndoStackSize(), steps + 1);
    EXPECT_EQ(sheet().GetUndoText(), CString(u"#10127 #10166"));
    sheet().Undo();
    std::vector<CQVOleRectItem*> back = objects().SheetItems();
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(ClassOf(back[0]), CQVFieldItem::GetClsid());
    EXPECT_EQ(CSObjectView::ContainerOf(back[0])->m_rect, before);
    EXPECT_EQ(otherObjects.SheetItems().size(), 1u) << "the other window keeps its copy";
    sheet().Redo();
    EXPECT_TRUE(objects().SheetItems().empty());
    otherFrame.SetActiveView(nullptr);
    otherFrame.DestroyWindow();
}

TEST_F(ObjectTransfer, ADragNearThePanesEdgeScrollsAColumnOrAPage)
{
    CQVOleRectItem* source = AddObject(RECT{0, 0, 0, 0});
    std::unique_ptr<COleDataSource> data(DataOf(source, SIZE{2540, 1270}));
    COleDataObject offered;
    offered.Attach(data->GetDataObject(), TRUE);
    const RECT pane = grid().GetPaneRect(0);
    const int middleY = (pane.top + pane.bottom) / 2;
    EXPECT_EQ(objects().OnDragEnter(&offered, 0, CellCenter(2, 2)), DWORD(DROPEFFECT_MOVE));
    struct Case {
        int x;
        int columns; // columns scrolled, 100 for a page
    } cases[] = {
        {(pane.left + pane.right) / 2, 0},
        {pane.right - 10, 1},
        {pane.right - 2, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        grid().SetFirstColumn(0, 0);
        const DWORD effect = objects().OnDragScroll(0, POINT{c.x, middleY});
        EXPECT_EQ((effect & DROPEFFECT_SCROLL) != 0, c.columns != 0);
        const int first = grid().GetPaneCellRange(0).left;
        if (c.columns == 100)
            EXPECT_GT(first, 1) << "a page";
        else
            EXPECT_EQ(first, c.columns);
    }
    objects().OnDragLeave();
}

namespace {

// With the drawing servers registered, so that a picture can go on the sheet.
class PicturePasteSpecial : public ViewTest {
protected:
    static void SetUpTestSuite() { s_ready = drawtest::RegisterServers(); }
    static void TearDownTestSuite() { drawtest::UnregisterServers(); }
    void SetUp() override
    {
        if (!s_ready)
            GTEST_SKIP() << "the servers are not built beside the tests";
        ViewTest::SetUp();
        frame.SetActiveView(view, FALSE);
        g_messages.clear();
        qvmfc::SetMessageBoxHook(Record);
    }
    void TearDown() override
    {
        HeadlessScriptSetForTesting({});
        qvmfc::SetMessageBoxHook(nullptr);
        OleSetClipboard(nullptr);
        if (s_ready)
            ViewTest::TearDown();
    }
    static inline bool s_ready = false;
};

} // namespace

TEST_F(PicturePasteSpecial, AChosenPictureGoesOnTheSheetAtTheActiveCell)
{
    // A 2 x 1 cm metafile with one filled rectangle.
    const RECT frame100{0, 0, 2000, 1000};
    HDC dc = CreateEnhMetaFileW(nullptr, nullptr, &frame100, nullptr);
    ASSERT_TRUE(dc);
    Rectangle(dc, 0, 0, 75, 37);
    HENHMETAFILE emf = CloseEnhMetaFile(dc);
    ASSERT_TRUE(::OpenClipboard(hwnd()));
    ::EmptyClipboard();
    ASSERT_TRUE(::SetClipboardData(CF_ENHMETAFILE, emf));
    ::CloseClipboard();
    grid().MoveToCell(POINT{2, 4});
    EXPECT_TRUE(grid().IsCommandEnabled(kPasteSpecial));
    STUB_sheet* stub = calcdraw::GetSheetStub(sheet());
    ASSERT_TRUE(stub);
    // The text forms come first; the picture follows them.
    HeadlessScriptSetForTesting({{u"Paste Special", IDOK, {{1, u"2"}}}});
    ::SendMessageW(hwnd(), WM_COMMAND, kPasteSpecial, 0);
    EXPECT_TRUE(g_messages.empty());
    ASSERT_EQ(stub->count(), 1);
    const qvo::DRect r = qvo::query<qvo::I_anchor>(stub->Objects().at(0))->get_rect(stub->Context());
    EXPECT_EQ(r.x0, calcdraw::ColumnStart(2, sheet()));
    EXPECT_EQ(r.y0, calcdraw::RowStart(4, sheet()));
}
