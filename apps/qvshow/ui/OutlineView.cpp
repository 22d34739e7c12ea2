/*
 * Mirrors the document's current slide collection in a flat tree and turns actions on the tree
 * into document changes. Each item carries its slide's id, which links a tree item to a slide in
 * both directions. Hints from the document arrive in OnDocumentNotify and change the tree, while a
 * selection made by the user leaves through OnSelChanged as a go-to-slide hint; m_updating keeps
 * the first path from setting off the second. A drag runs from BeginDrag through OnMouseMove to
 * EndDrag, which moves the slide, and holds a reference to it meanwhile.
 */
#include "apps/qvshow/ui/OutlineView.h"

#include "apps/qvshow/doc/PDoc.h"
#include "apps/qvshow/doc/Selection.h"
#include "apps/qvshow/doc/Slide.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/AfxResource.h"
#include "platform/mfcui/CommCtrl.h"
#include "platform/mfcui/GdiObject.h"
#include "platform/user/UserResource.h"
#include "platform/user/WinUser.h"

#include <string>

namespace {

CString DisplayName(CPSlide* slide)
{
    CString name;
    slide->GetDisplayName(name);
    return name;
}

} // namespace

IMPLEMENT_DYNCREATE(CPOutlineView, CPView)

BEGIN_MESSAGE_MAP(CPOutlineView, CPView)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_SIZE()
    ON_WM_SETFOCUS()
    ON_WM_ERASEBKGND()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_NOTIFY(TVN_SELCHANGED, CPOutlineView::kTreeId, &CPOutlineView::OnSelChanged)
    ON_NOTIFY(TVN_BEGINDRAG, CPOutlineView::kTreeId, &CPOutlineView::OnBeginDrag)
    ON_COMMAND(CPOutlineView::kDelete, &CPOutlineView::OnDelete)
    ON_UPDATE_COMMAND_UI(CPOutlineView::kDelete, &CPOutlineView::OnUpdateDelete)
    ON_COMMAND(CPOutlineView::kDuplicate, &CPOutlineView::OnDuplicate)
    ON_COMMAND(CPOutlineView::kPrevious, &CPOutlineView::OnPrevious)
    ON_COMMAND(CPOutlineView::kNext, &CPOutlineView::OnNext)
    ON_COMMAND(CPOutlineView::kFirst, &CPOutlineView::OnFirst)
    ON_COMMAND(CPOutlineView::kLast, &CPOutlineView::OnLast)
END_MESSAGE_MAP()

CPOutlineView::CPOutlineView() = default;

CPOutlineView::~CPOutlineView()
{
    // A drag that never reached EndDrag still holds its reference to the slide and perhaps a
    // picture; both are given back here.
    if (m_dragged)
        m_dragged->ExternalRelease();
    ForgetDragImage();
}

int CPOutlineView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CPView::OnCreate(lpCreateStruct) == -1)
        return -1;
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    if (!m_tree.Create(0x50000020, client, this, kTreeId))
        return -1;
    if (!m_images.Create(16, 16, ILC_COLOR32 | ILC_MASK, 0, 2))
        return -1;
    // The order fixes the image indexes: the normal picture is added first as 0 and the selected
    // one as 1, the numbers AppendItem passes. White becomes the transparent colour.
    for (UINT id : {UINT(kItemBitmap), UINT(kSelectedBitmap)})
        if (HBITMAP bmp = LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(id))) {
            CBitmap bitmap;
            // Attach hands the bitmap to the local object, which deletes it at the end of the
            // scope. The image list has its own copy by then.
            bitmap.Attach(bmp);
            m_images.Add(&bitmap, RGB(255, 255, 255));
        }
    m_tree.SetImageList(&m_images, TVSIL_NORMAL);
    m_accel = LoadAcceleratorsW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kAccelerators));
    return 0;
}

void CPOutlineView::OnDestroy()
{
    CPView::OnDestroy();
    if (m_accel) {
        DestroyAcceleratorTable(m_accel);
        m_accel = nullptr;
    }
}

BOOL CPOutlineView::PreTranslateMessage(MSG* pMsg)
{
    // The tested key codes are Page Up, Page Down, End and Home (33 to 36) and Delete (46). Other
    // keys skip the accelerator table and reach the tree as usual. The commands are sent to this
    // view, whose message map handles them, although the tree has the focus.
    if (pMsg && pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST &&
        ((pMsg->wParam >= 33 && pMsg->wParam <= 36) || pMsg->wParam == 46) && m_accel &&
        TranslateAcceleratorW(m_hWnd, m_accel, pMsg))
        return TRUE;
    return CWnd::PreTranslateMessage(pMsg);
}

void CPOutlineView::OnInitialUpdate()
{
    CView::OnInitialUpdate();
    RebuildTree();
}

void CPOutlineView::OnSize(UINT nType, int cx, int cy)
{
    CPView::OnSize(nType, cx, cy);
    // WM_SIZE can arrive before OnCreate has made the tree.
    if (m_tree.m_hWnd)
        m_tree.MoveWindow(0, 0, cx, cy, FALSE);
}

void CPOutlineView::OnSetFocus(CWnd* pOldWnd)
{
    CView::OnSetFocus(pOldWnd);
    // The tree fills the view, so it takes over the focus and the arrow keys work in it.
    if (m_tree.m_hWnd)
        m_tree.SetFocus();
}

HTREEITEM CPOutlineView::AppendItem(CPSlide* slide)
{
    HTREEITEM item = m_tree.InsertItem(DisplayName(slide), 0, 1, TVI_ROOT, TVI_LAST);
    // The id is stored rather than the pointer, so an item left over after its slide is gone leads
    // to a failed lookup, not to a dead object.
    if (item)
        m_tree.SetItemData(item, DWORD_PTR(slide->GetId()));
    return item;
}

// Walking the root items' siblings is enough because AppendItem puts every item at the root.
HTREEITEM CPOutlineView::FindItem(int id) const
{
    for (HTREEITEM item = m_tree.GetRootItem(); item; item = m_tree.GetNextSiblingItem(item))
        if (int(m_tree.GetItemData(item)) == id)
            return item;
    return nullptr;
}

void CPOutlineView::RebuildTree()
{
    CPDoc* doc = GetPDoc();
    if (!m_tree.m_hWnd || !doc)
        return;
    // Deleting and selecting items makes the tree report selection changes, which must not go out
    // as requests to change slides. The old value is restored instead of false because
    // OnDocumentNotify calls this with the flag already set.
    const bool was = m_updating;
    m_updating = true;
    m_tree.DeleteAllItems();
    CPSlide* current = doc->GetSelection() ? doc->GetSelection()->GetCurrentSlide() : nullptr;
    HTREEITEM currentItem = nullptr;
    CPSlideCollection* slides = doc->CurrentCollection();
    for (int i = 0; slides && i < slides->GetCount(); ++i) {
        CPSmartPtr<CPSlide> slide = slides->GetAt(i);
        HTREEITEM item = AppendItem(slide.get());
        if (current && slide->GetId() == current->GetId())
            currentItem = item;
    }
    if (currentItem)
        m_tree.SelectItem(currentItem);
    m_updating = was;
}

void CPOutlineView::OnDocumentNotify(UINT hint, LPARAM param)
{
    CPDoc* doc = GetPDoc();
    if (!doc || !m_tree.m_hWnd)
        return;
    const bool was = m_updating;
    m_updating = true;
    if (hint == CPDoc::kHintGoToSlide) {
        // The selection is cleared first, so that no old item stays marked when the current slide
        // has no item in the tree.
        m_tree.SelectItem(nullptr);
        CPSlide* current = doc->GetSelection() ? doc->GetSelection()->GetCurrentSlide() : nullptr;
        if (HTREEITEM item = current ? FindItem(current->GetId()) : nullptr)
            m_tree.SelectItem(item);
    } else if (hint == CPDoc::kHintSlidesChanged) {
        RebuildTree();
    } else if (hint == CPDoc::kHintSlideInserted) {
        // Appended until the next rebuild, wherever the slide went.
        if (auto* slide = reinterpret_cast<CPSlide*>(param))
            if (HTREEITEM item = AppendItem(slide))
                m_tree.SelectItem(item);
    }
    m_updating = was;
}

void CPOutlineView::OnSelChanged(NMHDR* pNotify, LRESULT* pResult)
{
    *pResult = 0;
    // Changes made by RebuildTree and OnDocumentNotify come from the document itself and are not
    // sent back to it.
    if (m_updating)
        return;
    auto* tv = reinterpret_cast<NMTREEVIEW*>(pNotify);
    // The new item is null when the selection is merely cleared. Otherwise the slide's id goes out
    // as the hint's parameter.
    if (tv->itemNew.hItem)
        NotifyDocument(CPDoc::kHintGoToSlide, LPARAM(m_tree.GetItemData(tv->itemNew.hItem)));
}

void CPOutlineView::OnBeginDrag(NMHDR* pNotify, LRESULT* pResult)
{
    *pResult = 0;
    auto* tv = reinterpret_cast<NMTREEVIEW*>(pNotify);
    BeginDrag(tv->itemNew.hItem, tv->ptDrag);
}

void CPOutlineView::BeginDrag(HTREEITEM item, POINT start)
{
    CPDoc* doc = GetPDoc();
    if (!item || !doc)
        return;
    // The flag m_updating is normally clear here, so this selection passes through OnSelChanged
    // and the dragged slide also becomes the current one.
    m_tree.SelectItem(item);
    if (m_dragged) {
        m_dragged->ExternalRelease();
        m_dragged = nullptr;
    }
    CPSmartPtr<CPSlide> slide = doc->Slides()->GetById(int(m_tree.GetItemData(item)));
    if (!slide)
        return;
    m_dragged = slide.get();
    // The smart pointer lets go at the end of this method; this reference keeps the slide alive
    // until EndDrag, the next BeginDrag or the destructor releases it.
    m_dragged->ExternalAddRef();
    m_dragStart = start;
    m_dragging = true;
    m_line = RECT{-1, -1, -1, -1};
    // The item's picture follows the cursor over the desktop.
    delete m_dragImage;
    m_dragImage = m_tree.CreateDragImage(item);
    // The negative hot spot puts the picture to the right of and below the cursor: with the cursor
    // at (100, 100) its corner is at (120, 105).
    if (m_dragImage && ImageList_BeginDrag(m_dragImage->m_hImageList, 0, -20, -5)) {
        POINT screen = start;
        ::ClientToScreen(m_tree.m_hWnd, &screen);
        // A null window means the whole desktop, so the position must be in screen coordinates,
        // here and in ImageList_DragMove.
        ImageList_DragEnter(nullptr, screen.x, screen.y);
    }
    m_tree.SetCapture();
}

// The picture is taken off the screen and the drag ended before the image list behind it is
// deleted.
void CPOutlineView::ForgetDragImage()
{
    if (!m_dragImage)
        return;
    ImageList_DragLeave(nullptr);
    ImageList_EndDrag();
    delete m_dragImage;
    m_dragImage = nullptr;
}

void CPOutlineView::DrawInsertionLine(const RECT& line)
{
    HDC dc = ::GetDC(m_tree.m_hWnd);
    // With this mode a black pen inverts the pixels below it, so drawing the same line a second
    // time restores them. OnMouseMove relies on this to erase the previous line.
    const int old = SetROP2(dc, R2_NOTXORPEN);
    HGDIOBJ pen = SelectObject(dc, GetStockObject(BLACK_PEN));
    MoveToEx(dc, line.left, line.top, nullptr);
    LineTo(dc, line.right, line.bottom);
    SelectObject(dc, pen);
    SetROP2(dc, old);
    ::ReleaseDC(m_tree.m_hWnd, dc);
}

void CPOutlineView::OnMouseMove(UINT nFlags, CPoint point)
{
    if (m_dragging) {
        POINT inTree = point;
        ::MapWindowPoints(m_hWnd, m_tree.m_hWnd, &inTree, 1);
        // The drag picture is hidden while the line changes; otherwise the picture's saved
        // background would go stale and leave traces when it moves on.
        if (m_dragImage)
            ImageList_DragShowNolock(FALSE);
        if (HTREEITEM item = m_tree.HitTest(CPoint(inTree))) {
            RECT r{};
            m_tree.GetItemRect(item, &r, FALSE);
            // The line shows on which side the slide will land: above the item when the pointer is
            // higher than the start of the drag, else below it. For an item from 40 to 56 that is
            // y = 39 or y = 57.
            const int y = inTree.y < m_dragStart.y ? r.top - 1 : r.bottom + 1;
            const RECT line{r.left, y, r.right, y};
            if (!EqualRect(&line, &m_line)) {
                // A left edge of -1 means that no line has been drawn yet in this drag, so there
                // is nothing to erase.
                if (m_line.left >= 0)
                    DrawInsertionLine(m_line);
                DrawInsertionLine(line);
                m_line = line;
            }
        }
        if (m_dragImage) {
            ImageList_DragShowNolock(TRUE);
            POINT screen = point;
            ::ClientToScreen(m_hWnd, &screen);
            ImageList_DragMove(screen.x, screen.y);
        }
    }
    CPView::OnMouseMove(nFlags, point);
}

void CPOutlineView::EndDrag(POINT pt)
{
    if (!m_dragging)
        return;
    ::ReleaseCapture();
    ForgetDragImage();
    m_line = RECT{-1, -1, -1, -1};
    CPDoc* doc = GetPDoc();
    // The reference passes from the member to the local, and the drag counts as over before the
    // slide moves. The last line of the method releases it.
    CPSlide* slide = m_dragged;
    m_dragged = nullptr;
    m_dragging = false;
    if (!slide)
        return;
    const int from = slide->GetIndex();
    const int count = doc ? doc->Slides()->GetCount() : 0;
    int to;
    if (HTREEITEM item = m_tree.HitTest(CPoint(pt))) {
        CPSmartPtr<CPSlide> target = doc->Slides()->GetById(int(m_tree.GetItemData(item)));
        to = target ? target->GetIndex() : from;
    } else {
        // A point on no item means the last place when it lies below the tree's top edge, else the
        // first. With five slides, a slide at index 1 released below the items gets to = 4 and
        // moves by 3.
        to = pt.y > 0 ? count - 1 : 0;
    }
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    POINT inView = pt;
    ::MapWindowPoints(m_tree.m_hWnd, m_hWnd, &inView, 1);
    // Released outside the view: no move.
    if (PtInRect(&client, inView) && to != from)
        slide->MoveBy(to - from);
    slide->ExternalRelease();
}

void CPOutlineView::OnLButtonUp(UINT nFlags, CPoint point)
{
    if (m_dragging) {
        POINT inTree = point;
        ::MapWindowPoints(m_hWnd, m_tree.m_hWnd, &inTree, 1);
        EndDrag(inTree);
    }
    CPView::OnLButtonUp(nFlags, point);
}

// The command handlers act on the document and leave the tree alone; it follows when a hint
// reaches OnDocumentNotify.
void CPOutlineView::OnDelete()
{
    if (CPDoc* doc = GetPDoc(); doc && doc->GetSelection())
        doc->GetSelection()->DeleteSlides(1);
}

void CPOutlineView::OnDuplicate()
{
    if (CPDoc* doc = GetPDoc())
        doc->DuplicateSelectedSlides();
}

void CPOutlineView::OnPrevious()
{
    if (CPDoc* doc = GetPDoc())
        doc->GoToPreviousSlide();
}

void CPOutlineView::OnNext()
{
    if (CPDoc* doc = GetPDoc())
        doc->GoToNextSlide();
}

void CPOutlineView::OnFirst()
{
    if (CPDoc* doc = GetPDoc())
        doc->GoToFirstSlide();
}

void CPOutlineView::OnLast()
{
    if (CPDoc* doc = GetPDoc())
        doc->GoToLastSlide();
}
