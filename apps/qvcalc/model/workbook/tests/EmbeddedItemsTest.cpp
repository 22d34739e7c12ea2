// The workbook's own objects in a sheet window: the framework's item factory and the object
// items stand on the active sheet, an inserted object is placed at the current cell, closing as
// a server closes the objects active in place, and the older chart sheets take their item and
// give it back.
#include "apps/qvcalc/drawing/Comments.h"
#include "apps/qvcalc/drawing/DrawingContext.h"
#include "apps/qvcalc/drawing/SheetStub.h"
#include "apps/qvcalc/model/objects/CntrItem.h"
#include "apps/qvcalc/model/objects/SpecialOleClientItem.h"
#include "apps/qvcalc/model/workbook/SMultiDocTemplate.h"
#include "apps/qvcalc/model/workbook/tests/ChartDouble.h"
#include "apps/qvcalc/views/OleObjectView.h"
#include "apps/qvcalc/views/tests/ViewTesting.h"
#include "libs/qvcore/items/QVOleRectItem.h"
#include "libs/qvom/item/ClientItem.h"
#include "platform/mfcui/MultiDocTemplate.h"
#include "platform/mfcui/OleServer.h"
#include "platform/mfcui/WinApp.h"
#include "platform/win/Utf.h"

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace {

using viewtest::ViewTest;

class EmbeddedItems : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        frame.SetActiveView(view, FALSE);
        book->SetModifiedFlag(FALSE);
    }
    CSObjectView& objects() { return dynamic_cast<CSObjectView&>(grid()); }
    static CSCntrItem* Container(const CQVOleRectItem* item) { return CSObjectView::ContainerOf(item); }
    std::u16string Name(int n) { return std::u16string(book->GetSheetName(n).GetString()); }
};

// An object item whose object is a chart double.
class ChartObjectItem : public CSSpecialOleClientItem {
public:
    ChartObjectItem(COleDocument* doc, CQVOleItem* companion) : CSSpecialOleClientItem(doc, companion) {}
    IUnknown* GetObjectUnknown() const override { return chart.Object(); }
    booktest::ChartDouble chart;
};

TEST_F(EmbeddedItems, NewItemsStandOnTheActiveSheetAndChartsAreNeverBlank)
{
    ASSERT_TRUE(book->InsertSheetNamed(u"Second"));
    book->SetActiveSheet(1);
    std::unique_ptr<CQVOleItem> companion(book->CreateOleItem());
    auto* made = dynamic_cast<CSCntrItem*>(companion.get());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->m_sheetIndex, 1);

    CSSpecialOleClientItem* item = book->NewSpecialItem();
    ASSERT_NE(Container(item), nullptr);
    EXPECT_EQ(Container(item)->m_sheetIndex, 1);
    POSITION pos = book->GetStartPosition();
    EXPECT_EQ(book->GetNextItem(pos), item);
    // Class-tagged as the native files know it.
    CRuntimeClass* tagged = CRuntimeClass::FromName(u"CSSpecialOleClientItem");
    ASSERT_EQ(tagged, RUNTIME_CLASS(CSSpecialOleClientItem));
    EXPECT_EQ(tagged->m_wSchema, UINT(1 | VERSIONABLE_SCHEMA));

    // The content's last reference gone: an object is blank, a chart never.
    auto* chart = new ChartObjectItem(book, new CSCntrItem(1));
    for (CQVOleRectItem* each : {static_cast<CQVOleRectItem*>(item), static_cast<CQVOleRectItem*>(chart)}) {
        each->AddDocumentRef();
        each->ReleaseDocumentRef();
    }
    EXPECT_TRUE(item->IsBlank());
    EXPECT_FALSE(chart->IsBlank());
    item->Delete(TRUE);
    chart->Delete(TRUE);
}

TEST_F(EmbeddedItems, AnInsertedObjectGoesInsideTheCurrentCellSelected)
{
    grid().SetActiveCell(POINT{2, 3});
    CSSpecialOleClientItem* item = book->NewSpecialItem();
    ASSERT_TRUE(book->OnCreateItem(item));
    const RECT cell = grid().CellRangeToRect(RECT{2, 3, 2, 3});
    const CRect expected(CPoint(cell.left + 1, cell.top + 1), CSCntrItem::DefaultRect(&sheet(), 2, 3).Size());
    EXPECT_EQ(Container(item)->m_rect, expected);
    EXPECT_EQ(Container(item)->m_startCell, CPoint(2, 3));
    EXPECT_EQ(objects().GetSelectedItem(), item);
    EXPECT_TRUE(book->IsModified());

    // Nothing to place, or an item of another kind: the caller deletes it.
    EXPECT_FALSE(book->OnCreateItem(nullptr));
    auto* plain = new CQVOleRectItem(book, nullptr);
    EXPECT_FALSE(book->OnCreateItem(plain));
    plain->Delete(TRUE);
}

TEST_F(EmbeddedItems, AWorkbookWithoutASheetWindowPlacesNothing)
{
    auto* alone = new CSWorkbook;
    ASSERT_TRUE(alone->OnNewDocument());
    CSSpecialOleClientItem* item = alone->NewSpecialItem();
    const CRect before = Container(item)->m_rect;
    EXPECT_FALSE(alone->OnCreateItem(item));
    EXPECT_EQ(Container(item)->m_rect, before);
    alone->OnCloseDocument();
}

TEST_F(EmbeddedItems, ClosingAsAServerClosesTheObjectsActiveInPlace)
{
    auto* item = book->NewSpecialItem();
    Container(item)->PlaceAtRect(&sheet(), CRect(grid().CellRangeToRect(RECT{1, 1, 2, 3})));
    frame.SetFocus();
    view->SetFocus();
    ASSERT_TRUE(item->DoVerb(0, view));
    ASSERT_TRUE(item->IsInPlaceActive());
    book->OnClose(OLECLOSE_NOSAVE);
    EXPECT_FALSE(item->IsInPlaceActive());
}

TEST_F(EmbeddedItems, AnOlderChartSheetTakesItsItemAndGivesItBack)
{
    ASSERT_TRUE(book->InsertSheetNamed(u"Second"));
    ASSERT_TRUE(book->InsertSheetNamed(u"Third"));
    book->SetActiveSheet(1);
    auto* item = book->NewSpecialItem();
    const int sheets = book->GetSheetCount();
    ASSERT_NE(book->NewChartSheet(u"Plan", *item), nullptr);
    ASSERT_EQ(book->GetSheetCount(), sheets + 1);
    EXPECT_EQ(Name(0), u"Plan");
    EXPECT_TRUE(book->GetSheet(0)->IsChartSheet());
    EXPECT_EQ(Container(item)->m_sheetIndex, 0);
    EXPECT_EQ(book->GetChartSheetItem(0), item);
    EXPECT_EQ(book->GetChartSheetItem(1), nullptr); // a worksheet shows no chart
    EXPECT_EQ(book->GetActiveSheetIndex(), 0);

    // Refused, nothing changed: the chart sheet's own name, a name no sheet can have, and an
    // item that stands on a worksheet.
    EXPECT_FALSE(book->MoveChartToSheet(item, u"Plan"));
    EXPECT_FALSE(book->MoveChartToSheet(item, u""));
    auto* onSheet = book->NewSpecialItem();
    Container(onSheet)->m_sheetIndex = 2;
    EXPECT_FALSE(book->MoveChartToSheet(onSheet, u"Second"));
    EXPECT_EQ(book->GetSheetCount(), sheets + 1);
    EXPECT_EQ(Container(item)->m_sheetIndex, 0);

    // Back onto "Third": the chart sheet goes, the item and the worksheet keep together.
    ASSERT_TRUE(book->MoveChartToSheet(item, u"Third"));
    ASSERT_EQ(book->GetSheetCount(), sheets);
    const int third = book->FindSheetByName(u"Third");
    EXPECT_EQ(Container(item)->m_sheetIndex, third);
    EXPECT_EQ(Container(onSheet)->m_sheetIndex, 1);
    EXPECT_EQ(book->GetActiveSheetIndex(), third);
    EXPECT_FALSE(book->GetSheet(0)->IsChartSheet());
}

// Opened, each object of the older form is a drawing object of its sheet at its rectangle, and
// its item is gone; an item whose object cannot be copied (no server for it) stays as it was.
// Saved and opened again, the drawing object comes back once, from the sheet's drawings.
TEST_F(EmbeddedItems, OlderObjectsOpenAsDrawingObjectsOfTheirSheets)
{
    ASSERT_TRUE(book->InsertSheetNamed(u"Second"));
    // The chart server's class (its header clashes with the framework's item headers).
    constexpr CLSID chartClass = qvcom::ParseGuidLiteral("5BB9831C-F0A8-4AFE-9110-AC802D69949B");
    ASSERT_TRUE(calcdraw::RegisterDrawingServersIfMissing());
    auto* chart = new CSSpecialOleClientItem(book, new CSCntrItem(1));
    ASSERT_TRUE(chart->CreateNewItem(chartClass));
    Container(chart)->m_rect = CRect(30, 40, 330, 240);
    auto* bare = new CSSpecialOleClientItem(book, new CSCntrItem(0));
    Container(bare)->m_rect = CRect(5, 6, 50, 60);
    // A drawing object already on the sheet stays beside the converted one.
    ASSERT_TRUE(calcdraw::CreateImportedAutoShape(*calcdraw::GetSheetStub(*book->GetSheet(1)), {400, 10, 450, 60}));
    const std::string folder = TempPath("older-items");
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    auto reopen = [&](CSWorkbook& from, const std::string& name) {
        const CString path = qvwin::FromUtf8(folder + "/" + name).c_str();
        EXPECT_TRUE(from.OnSaveDocument(path));
        auto* back = new CSWorkbook;
        EXPECT_TRUE(back->OnOpenDocument(path));
        return back;
    };
    auto olderItems = [](CSWorkbook& wb) {
        std::vector<CSCntrItem*> out;
        for (POSITION pos = wb.GetStartPosition(); pos;)
            if (auto* item = dynamic_cast<CQVOleRectItem*>(wb.GetNextItem(pos)))
                if (CSCntrItem* c = Container(item))
                    out.push_back(c);
        return out;
    };
    auto expectConverted = [&](CSWorkbook& wb) {
        const std::vector<CSCntrItem*> kept = olderItems(wb);
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(kept[0]->m_sheetIndex, 0);
        EXPECT_EQ(kept[0]->m_rect, CRect(5, 6, 50, 60));
        EXPECT_EQ(calcdraw::GetSheetStub(*wb.GetSheet(0))->count(), 0);
        STUB_sheet* second = calcdraw::GetSheetStub(*wb.GetSheet(1));
        ASSERT_EQ(second->count(), 2);
        const qvo::TPtr<qvo::I_base_object> object = second->Objects().at(0);
        EXPECT_NE(calcdraw::GetObjectKind(second->Objects().at(1), second->Context()), calcdraw::kind_chart);
        EXPECT_EQ(calcdraw::GetObjectKind(object, second->Context()), calcdraw::kind_chart);
        const qvo::DRect r = qvo::query<qvo::I_anchor>(object)->get_rect(second->Context());
        // The drawings' stream keeps positions to a few ten-thousandths.
        EXPECT_NEAR(r.x0, 30, 0.01);
        EXPECT_NEAR(r.y0, 40, 0.01);
        EXPECT_NEAR(r.x1, 330, 0.01);
        EXPECT_NEAR(r.y1, 240, 0.01);
    };
    CSWorkbook* back = reopen(*book, "older.qzs");
    expectConverted(*back);
    CSWorkbook* again = reopen(*back, "again.qzs");
    expectConverted(*again);
    back->OnCloseDocument();
    again->OnCloseDocument();
    std::filesystem::remove_all(folder);
}

TEST_F(EmbeddedItems, AnItemFrameOfAnEmbeddedWorkbookIsItsLastView)
{
    // Not embedded and no template: no frame.
    EXPECT_EQ(book->OpenItemFrame(), nullptr);
    EXPECT_FALSE(book->IsFraming());
    book->m_bEmbedded = TRUE;
    EXPECT_EQ(book->OpenItemFrame(), view);
    EXPECT_NE(view->GetSpreadView(), nullptr) << "the sheet window initialised again";
    book->m_bEmbedded = FALSE;
}

// The window opened for an object that stands on no sheet shows that object's sheet; an object
// on a sheet, or none, leaves the active sheet as it is.
TEST_F(EmbeddedItems, AWindowOpenedForAnObjectOffTheSheetsShowsItsSheet)
{
    ASSERT_TRUE(book->InsertSheetNamed(u"Second"));
    ASSERT_TRUE(book->InsertSheetNamed(u"Third"));
    const int third = book->GetSheetCount() - 1;
    ASSERT_GE(third, 2);
    book->SetActiveSheet(0);
    CSSpecialOleClientItem* item = book->NewSpecialItem();
    Container(item)->m_sheetIndex = BYTE(third);
    book->m_bEmbedded = TRUE;

    book->SetFramingItem(item);
    EXPECT_EQ(book->OpenItemFrame(), view);
    EXPECT_EQ(book->GetActiveSheetIndex(), 0) << "the object stands on its sheet";

    Container(item)->m_onSheet = 0;
    EXPECT_EQ(book->OpenItemFrame(), view);
    EXPECT_EQ(book->GetActiveSheetIndex(), third);

    book->SetActiveSheet(0);
    book->SetFramingItem(nullptr);
    EXPECT_EQ(book->OpenItemFrame(), view);
    EXPECT_EQ(book->GetActiveSheetIndex(), 0) << "no object is being framed";

    Container(item)->m_sheetIndex = 200;
    book->SetFramingItem(item);
    EXPECT_EQ(book->OpenItemFrame(), view);
    EXPECT_EQ(book->GetActiveSheetIndex(), 0) << "a sheet the workbook does not have";
    book->SetFramingItem(nullptr);
    book->m_bEmbedded = FALSE;
}

// An object moved to a rectangle is one undo step (or none when asked), the same rectangle
// changes nothing, and an object the workbook does not hold is not moved.
TEST_F(EmbeddedItems, AnObjectMovedToARectangleIsOneUndoStep)
{
    CSSpecialOleClientItem* item = book->NewSpecialItem();
    CSCntrItem* c = Container(item);
    ASSERT_NE(c, nullptr);
    c->PlaceAtRect(&sheet(), CRect(10, 10, 110, 60));
    book->SetModifiedFlag(FALSE);
    const size_t steps = sheet().GetUndoStackSize();
    EXPECT_FALSE(c->MoveToRect(CRect(10, 10, 110, 60), objects(), true)) << "already there";
    EXPECT_EQ(sheet().GetUndoStackSize(), steps);
    EXPECT_FALSE(book->IsModified());

    ASSERT_TRUE(c->MoveToRect(CRect(200, 40, 260, 100), objects(), true));
    EXPECT_TRUE(c->m_rect == CRect(200, 40, 260, 100));
    EXPECT_EQ(sheet().GetUndoStackSize(), steps + 1);
    EXPECT_TRUE(book->IsModified());
    EXPECT_FALSE(sheet().CanRepeat());
    sheet().Undo();
    EXPECT_TRUE(c->m_rect == CRect(10, 10, 110, 60)) << "undo puts it back";

    const size_t before = sheet().GetUndoStackSize();
    ASSERT_TRUE(c->MoveToRect(CRect(0, 0, 50, 50), objects(), false));
    EXPECT_EQ(sheet().GetUndoStackSize(), before);
    CSCntrItem stray(0);
    EXPECT_FALSE(stray.MoveToRect(CRect(1, 1, 2, 2), objects(), true));
}

// Editing in place moves the sheet window the workbook already has into the in-place frame and
// gives it back as it was when the frame goes; a workbook without a window gets a new one.
TEST_F(EmbeddedItems, EditingInPlaceBorrowsTheSheetWindowAndGivesItBack)
{
    CSMultiDocTemplate t(RUNTIME_CLASS(CSWorkbook), RUNTIME_CLASS(CFrameWnd), RUNTIME_CLASS(CSView));
    t.SetServerInfo(0, 0, RUNTIME_CLASS(COleIPFrameWnd), RUNTIME_CLASS(CSView));
    EXPECT_EQ(book->CreateInPlaceFrame(&frame), nullptr) << "no template: no frame";
    t.AddDocument(book);
    CWnd site;
    ASSERT_TRUE(site.Create(nullptr, u"site", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), &frame, 7));
    view->ModifyStyle(WS_VSCROLL | WS_HSCROLL, 0);
    view->ModifyStyleEx(0, WS_EX_CLIENTEDGE);
    const DWORD style = view->GetStyle(), exStyle = view->GetExStyle();
    sheet().SetCellText(1, 1, u"kept");
    grid().SetActiveCell(POINT{1, 1});
    auto viewCount = [](CDocument* doc) {
        int n = 0;
        for (POSITION pos = doc->GetFirstViewPosition(); pos; doc->GetNextView(pos))
            ++n;
        return n;
    };

    COleIPFrameWnd* ip = book->CreateInPlaceFrame(&site);
    ASSERT_NE(ip, nullptr);
    EXPECT_EQ(::GetParent(ip->m_hWnd), site.m_hWnd);
    EXPECT_EQ(ip->GetActiveView(), view);
    EXPECT_EQ(::GetParent(view->m_hWnd), ip->m_hWnd);
    EXPECT_EQ(viewCount(book), 1) << "no second sheet window";
    EXPECT_EQ(view->GetExStyle() & WS_EX_CLIENTEDGE, 0u);
    EXPECT_EQ(view->GetStyle() & (WS_VSCROLL | WS_HSCROLL), DWORD(WS_VSCROLL | WS_HSCROLL));
    EXPECT_EQ(grid().GetActiveCell().x, 1) << "the same window, its state kept";

    book->DestroyInPlaceFrame(ip);
    ASSERT_TRUE(::IsWindow(view->m_hWnd)) << "the sheet window outlives the in-place frame";
    EXPECT_EQ(::GetParent(view->m_hWnd), frame.m_hWnd);
    // The scroll bars are the sheet window's own to show or hide.
    EXPECT_EQ(view->GetStyle() & ~DWORD(WS_VSCROLL | WS_HSCROLL), style);
    EXPECT_EQ(view->GetExStyle(), exStyle);
    EXPECT_EQ(viewCount(book), 1);
    EXPECT_EQ(book->m_pOrigParent, nullptr);

    // Without a window of its own the workbook is shown by a new one, which goes with the frame.
    auto* alone = new CSWorkbook;
    ASSERT_TRUE(alone->OnNewDocument());
    t.AddDocument(alone);
    COleIPFrameWnd* made = alone->CreateInPlaceFrame(&site);
    ASSERT_NE(made, nullptr);
    auto* fresh = dynamic_cast<CSView*>(made->GetActiveView());
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->GetDocument(), alone);
    EXPECT_EQ(fresh->GetStyle() & (WS_VSCROLL | WS_HSCROLL), DWORD(WS_VSCROLL | WS_HSCROLL));
    EXPECT_EQ(alone->m_pOrigParent, nullptr);
    alone->DestroyInPlaceFrame(made);
    EXPECT_EQ(viewCount(alone), 0);
    t.RemoveDocument(alone);
    alone->OnCloseDocument();
    site.DestroyWindow();
    t.RemoveDocument(book);
}

// An import opens a window of its own and one for each object off the sheets; a window that
// cannot be made fails the open and takes away the windows made for it.
TEST_F(EmbeddedItems, AnImportOpensItsWindowsOrNone)
{
    const std::string folder = TempPath("import-frames");
    std::filesystem::create_directories(folder);
    const CString path = qvwin::FromUtf8(folder + "/book.wb2").c_str();
    {
        auto* notebook = new CSWorkbook;
        ASSERT_TRUE(notebook->OnNewDocument());
        notebook->GetSheet(0)->SetCellText(0, 0, u"first");
        ASSERT_TRUE(notebook->OnSaveDocument(path));
        notebook->OnCloseDocument();
    }
    CMultiDocTemplate t(0, RUNTIME_CLASS(CSWorkbook), RUNTIME_CLASS(CFrameWnd), RUNTIME_CLASS(CSView));
    auto frames = [](CDocument* doc) {
        std::vector<CFrameWnd*> out;
        for (POSITION pos = doc->GetFirstViewPosition(); pos;)
            if (CFrameWnd* f = doc->GetNextView(pos)->GetParentFrame())
                out.push_back(f);
        return out;
    };

    auto* shown = dynamic_cast<CSWorkbook*>(t.CreateNewDocument());
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(shown->OnOpenDocument(path));
    ASSERT_FALSE(shown->GetSaveInPlace()) << "a notebook is an import";
    std::vector<CFrameWnd*> made = frames(shown);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_TRUE(made[0]->IsWindowVisible());
    EXPECT_EQ(dynamic_cast<CSView*>(made[0]->GetActiveView())->GetWorkbook(), shown);
    shown->OnCloseDocument(); // the window and the workbook go

    // An object that stands on no sheet needs a sheet window of the program's child frames,
    // which these plain frames are not: the open fails, no window is left, the workbook lives.
    auto* refused = dynamic_cast<CSWorkbook*>(t.CreateNewDocument());
    ASSERT_NE(refused, nullptr);
    auto* off = new CSSpecialOleClientItem(refused, new CSCntrItem(0));
    Container(off)->m_onSheet = 0;
    EXPECT_FALSE(refused->OnOpenDocument(path));
    EXPECT_TRUE(frames(refused).empty());
    EXPECT_EQ(refused->GetFramingItem(), nullptr);
    EXPECT_FALSE(refused->IsFraming());
    off->Delete(TRUE);
    refused->OnCloseDocument();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

// An embedded object that keeps the host names it is given.
class NamedObject final : public IOleObject {
public:
    STDMETHODIMP QueryInterface(REFIID iid, void** pp) override
    {
        *pp = nullptr;
        if (iid != IID_IUnknown && iid != IID_IOleObject && !(linked && iid == kIOleLink))
            return E_NOINTERFACE;
        *pp = static_cast<IOleObject*>(this);
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
    STDMETHODIMP_(ULONG) Release() override { return --refs; } // the test owns it
    STDMETHODIMP SetHostNames(LPCOLESTR app, LPCOLESTR obj) override
    {
        names.emplace_back(app ? app : u"", obj ? obj : u"");
        return S_OK;
    }
    STDMETHODIMP SetClientSite(IOleClientSite*) override { return S_OK; }
    STDMETHODIMP GetClientSite(IOleClientSite**) override { return E_NOTIMPL; }
    STDMETHODIMP Close(DWORD) override { return S_OK; }
    STDMETHODIMP SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
    STDMETHODIMP InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP GetClipboardData(DWORD, IDataObject**) override { return E_NOTIMPL; }
    STDMETHODIMP DoVerb(LONG, LPMSG, IOleClientSite*, LONG, HWND, LPCRECT) override { return E_NOTIMPL; }
    STDMETHODIMP EnumVerbs(IEnumOLEVERB**) override { return E_NOTIMPL; }
    STDMETHODIMP Update() override
    {
        ++updates;
        return S_OK;
    }
    STDMETHODIMP IsUpToDate() override { return S_OK; }
    STDMETHODIMP GetUserClassID(CLSID*) override { return E_NOTIMPL; }
    STDMETHODIMP GetUserType(DWORD, LPOLESTR*) override { return E_NOTIMPL; }
    STDMETHODIMP SetExtent(DWORD, SIZEL*) override { return E_NOTIMPL; }
    STDMETHODIMP GetExtent(DWORD, SIZEL*) override { return E_NOTIMPL; }
    STDMETHODIMP Advise(IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
    STDMETHODIMP Unadvise(DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP EnumAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }
    STDMETHODIMP GetMiscStatus(DWORD, DWORD*) override { return E_NOTIMPL; }
    STDMETHODIMP SetColorScheme(void*) override { return E_NOTIMPL; }
    static constexpr GUID kIOleLink = qvcom::ParseGuidLiteral("0000011D-0000-0000-C000-000000000046");
    bool linked = false; // answers IOleLink: a linked object
    int updates = 0;
    ULONG refs = 0;
    std::vector<std::pair<std::u16string, std::u16string>> names;
};

// A workbook given a path tells each embedded object the application's name and its new title.
TEST_F(EmbeddedItems, ANewPathRenewsTheObjectsHostNames)
{
    NamedObject first, second;
    CSSpecialOleClientItem* a = book->NewSpecialItem();
    CSSpecialOleClientItem* b = book->NewSpecialItem();
    first.AddRef();
    second.AddRef();
    a->m_lpObject = &first;
    b->m_lpObject = &second;
    const std::string folder = TempPath("host-names");
    std::filesystem::create_directories(folder);
    const CString path = qvwin::FromUtf8(folder + "/Sales.qzs").c_str();
    book->SetPathName(path, FALSE);
    CWinApp* app = AfxGetApp();
    const std::u16string appName = app && app->m_pszAppName ? std::u16string(app->m_pszAppName) : std::u16string();
    const std::u16string title(book->GetTitle().GetString());
    EXPECT_EQ(title, u"Sales.qzs");
    for (NamedObject* o : {&first, &second}) {
        ASSERT_EQ(o->names.size(), 1u);
        EXPECT_EQ(o->names[0].first, appName);
        EXPECT_EQ(o->names[0].second, title);
    }
    EXPECT_EQ(first.updates + second.updates, 0) << "embedded objects have no link to refresh";
    // A second path names them again; an item without an object is passed over. A linked
    // drawing-layer object refreshes its link too; an embedded one does not.
    auto* empty = new CSSpecialOleClientItem(book, new CSCntrItem(0));
    NamedObject link, embedded;
    link.linked = true;
    auto* drawnLink = new qvo::zoo::ole::IMP_client_item(book);
    auto* drawnEmbedded = new qvo::zoo::ole::IMP_client_item(book);
    link.AddRef();
    embedded.AddRef();
    drawnLink->m_lpObject = &link;
    drawnEmbedded->m_lpObject = &embedded;
    book->SetPathName(qvwin::FromUtf8(folder + "/Plan.qzs").c_str(), FALSE);
    EXPECT_EQ(first.names.back().second, u"Plan.qzs");
    EXPECT_EQ(second.names.size(), 2u);
    EXPECT_EQ(link.names.size(), 1u);
    EXPECT_EQ(link.updates, 1);
    EXPECT_EQ(embedded.updates, 0);
    EXPECT_EQ(first.updates, 0);
    for (COleClientItem* item : std::initializer_list<COleClientItem*>{a, b, drawnLink, drawnEmbedded}) {
        item->m_lpObject = nullptr;
        item->Delete(TRUE);
    }
    empty->Delete(TRUE);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

} // namespace
