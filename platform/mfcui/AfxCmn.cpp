/*
 * Implements the MFC classes for image lists and the common controls. CImageList owns an image
 * list handle, while the control classes turn their calls into window messages and cast the
 * answers back, so the state lives in the control window. The exception is the CImageList pointers
 * given to list, tree and tab controls, which are remembered beside the handle sent to the window
 * and never owned. Create must succeed before the other calls mean anything; several methods whose
 * answer is an index return -1 while there is no window, because 0 would name the first item.
 */
#include "platform/mfcui/AfxCmn.h"

#include "platform/mfc/AfxResource.h"
#include "platform/mfcui/Dc.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/GdiObject.h"
#include "platform/user/UserResource.h"

#include <cstring>
#include <iterator>
#include <string>

// CImageList can be created from its class record; the control classes carry type information
// only.
IMPLEMENT_DYNCREATE(CImageList, CObject)
IMPLEMENT_DYNAMIC(CListCtrl, CWnd)
IMPLEMENT_DYNAMIC(CTreeCtrl, CWnd)
IMPLEMENT_DYNAMIC(CTabCtrl, CWnd)
IMPLEMENT_DYNAMIC(CSpinButtonCtrl, CWnd)
IMPLEMENT_DYNAMIC(CSliderCtrl, CWnd)
IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)
IMPLEMENT_DYNAMIC(CToolTipCtrl, CWnd)

namespace {

// T keeps its const, so pointers to const structures pass without a further cast. Handles such as
// HTREEITEM are pointers too and go the same way.
template <class T>
LPARAM lp(T* p)
{
    return reinterpret_cast<LPARAM>(p);
}

// Shared by the Create methods of the child controls. The window classes must be registered first,
// since a window of an unknown class cannot be created.
BOOL createControl(CWnd* wnd, LPCWSTR cls, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    if (!AfxRegisterControlClasses())
        return FALSE;
    // The qualified name turns off virtual dispatch, so the base version runs even where a derived
    // class overrides Create.
    return wnd->CWnd::Create(cls, nullptr, style, rect, parent, id);
}

// Reads text through a message that copies into a buffer, growing the buffer until it fits.
template <class Fill>
CString readText(Fill fill)
{
    // Sizes run 256, 1024, 4096 and so on. The fill function returns the number of characters
    // copied, without the terminator.
    for (int size = 256;; size *= 4) {
        std::u16string buf(size_t(size), u'\0');
        int n = fill(buf.data(), size);
        // A result of size - 1 may be a cut text, so it is read again: 254 characters are accepted
        // at size 256, but 255 lead to a second try at 1024. At 1 << 24 the loop stops and takes
        // what it has.
        if (n < size - 1 || size >= (1 << 24)) {
            // The length comes from the terminator and not from n. The buffer starts out zeroed,
            // so a fill that writes nothing gives an empty string.
            buf.resize(std::u16string::traits_type::length(buf.c_str()));
            return CString(buf.c_str());
        }
    }
}

} // namespace

// ---- CImageList ----

CImageList::CImageList() : m_hImageList(nullptr) {}
// Destroys the list still held. Call Detach first if the handle must live on, for example in a
// control.
CImageList::~CImageList() { DeleteImageList(); }

BOOL CImageList::Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow)
{
    // A second Create is refused, because overwriting the handle would lose the list it names.
    if (m_hImageList != nullptr)
        return FALSE;
    m_hImageList = ImageList_Create(cx, cy, nFlags, nInitial, nGrow);
    return m_hImageList != nullptr;
}

// Builds the list from one bitmap strip: cx is the width of a single image and the height is the
// bitmap's own. Pixels of colour crMask become transparent.
BOOL CImageList::Create(UINT nBitmapID, int cx, int nGrow, COLORREF crMask)
{
    HBITMAP hbm = LoadBitmapW(nullptr, MAKEINTRESOURCEW(nBitmapID)); // the main program's resources
    BITMAP bm{};
    // The tests run in order, so Create is reached only with a loaded bitmap whose size is known.
    // Whichever step fails, the bitmap is released before returning.
    if (hbm == nullptr || GetObjectW(hbm, sizeof bm, &bm) == 0 || !Create(cx, bm.bmHeight, ILC_COLOR32 | ILC_MASK, 0, nGrow)) {
        if (hbm)
            DeleteObject(hbm);
        return FALSE;
    }
    int added = ImageList_AddMasked(m_hImageList, hbm, crMask);
    // The image list has copied the pixels, so the bitmap is no longer needed.
    DeleteObject(hbm);
    // ImageList_AddMasked returns the index of the first new image, or -1 on failure.
    return added >= 0;
}

// Takes over ownership: the destructor will destroy this handle. Null is refused, and so is a
// second handle while one is held.
BOOL CImageList::Attach(HIMAGELIST hImageList)
{
    if (m_hImageList != nullptr || hImageList == nullptr)
        return FALSE;
    m_hImageList = hImageList;
    return TRUE;
}

// Gives ownership to the caller and leaves this object empty and ready for another Create or
// Attach.
HIMAGELIST CImageList::Detach()
{
    HIMAGELIST h = m_hImageList;
    m_hImageList = nullptr;
    return h;
}

BOOL CImageList::DeleteImageList()
{
    if (m_hImageList == nullptr)
        return FALSE;
    // Detach clears the member before the list is destroyed, so a second call finds null and
    // returns FALSE instead of destroying the handle twice.
    return ImageList_Destroy(Detach());
}

int CImageList::GetImageCount() const { return ImageList_GetImageCount(m_hImageList); }
BOOL CImageList::SetImageCount(UINT uNewCount) { return ImageList_SetImageCount(m_hImageList, uNewCount); }

int CImageList::Add(CBitmap* pbmImage, CBitmap* pbmMask)
{
    if (pbmImage == nullptr)
        return -1;
    // Returns the index of the first image added, or -1. The cast gives both branches of the
    // conditional one type, HBITMAP, so that a missing mask can be passed as null.
    return ImageList_Add(m_hImageList, *pbmImage, pbmMask ? static_cast<HBITMAP>(*pbmMask) : nullptr);
}

int CImageList::Add(CBitmap* pbmImage, COLORREF crMask)
{
    return pbmImage ? ImageList_AddMasked(m_hImageList, *pbmImage, crMask) : -1;
}

BOOL CImageList::Replace(int nImage, CBitmap* pbmImage, CBitmap* pbmMask)
{
    if (pbmImage == nullptr)
        return FALSE;
    return ImageList_Replace(m_hImageList, nImage, *pbmImage, pbmMask ? static_cast<HBITMAP>(*pbmMask) : nullptr);
}

BOOL CImageList::Remove(int nImage) { return ImageList_Remove(m_hImageList, nImage); }

BOOL CImageList::Draw(CDC* pDC, int nImage, POINT pt, UINT nStyle)
{
    return pDC ? ImageList_Draw(m_hImageList, nImage, pDC->GetSafeHdc(), pt.x, pt.y, nStyle) : FALSE;
}

COLORREF CImageList::SetBkColor(COLORREF cr) { return ImageList_SetBkColor(m_hImageList, cr); }
COLORREF CImageList::GetBkColor() const { return ImageList_GetBkColor(m_hImageList); }
// Starts the drag with this list's image; the hot spot is the cursor's place within that image.
BOOL CImageList::BeginDrag(int nImage, CPoint ptHotSpot)
{
    return ImageList_BeginDrag(m_hImageList, nImage, ptHotSpot.x, ptHotSpot.y);
}
// The drag calls from here on are static because the library keeps a single current drag image,
// set by BeginDrag, and needs no list handle for it.
void PASCAL CImageList::EndDrag() { ImageList_EndDrag(); }
BOOL PASCAL CImageList::DragMove(CPoint pt) { return ImageList_DragMove(pt.x, pt.y); }
BOOL PASCAL CImageList::DragShowNolock(BOOL bShow) { return ImageList_DragShowNolock(bShow); }
// A null window stands for the desktop, and the point then counts from the corner of the screen.
BOOL PASCAL CImageList::DragEnter(CWnd* pWndLock, CPoint point)
{
    return ImageList_DragEnter(pWndLock ? pWndLock->m_hWnd : nullptr, point.x, point.y);
}
BOOL PASCAL CImageList::DragLeave(CWnd* pWndLock) { return ImageList_DragLeave(pWndLock ? pWndLock->m_hWnd : nullptr); }

namespace {

// Keeps the object given for slot `type` and sets its handle; the object set before.
template <size_t N>
CImageList* setImageList(CImageList* (&slots)[N], CImageList* list, int type, const CWnd* wnd, UINT msg)
{
    // The type doubles as the slot index, so one outside the array is refused before the control
    // hears of it.
    if (type < 0 || size_t(type) >= N)
        return nullptr;
    CImageList* old = slots[type];
    // Only the pointer is kept. The caller must keep the object alive while the control uses its
    // handle, since the CImageList destructor destroys that handle.
    slots[type] = list;
    wnd->SendMessage(msg, WPARAM(type), reinterpret_cast<LPARAM>(list ? list->m_hImageList : nullptr));
    // The previous object goes back to the caller, who may now delete it; the slot no longer
    // refers to it.
    return old;
}

// Wraps a handle the control has just made. Deleting the returned object destroys the list; a null
// handle gives null and allocates nothing.
CImageList* wrapDragImage(HIMAGELIST h)
{
    if (h == nullptr)
        return nullptr;
    auto* list = new CImageList; // the caller owns it, as MFC's callers expect
    list->Attach(h);
    return list;
}

} // namespace

// ---- CListCtrl ----

CListCtrl::CListCtrl() = default;
// The image lists are plain pointers here, so they outlive the control and remain the caller's to
// delete.
CListCtrl::~CListCtrl() = default;

BOOL CListCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return createControl(this, WC_LISTVIEWW, dwStyle, rect, pParentWnd, nID);
}

int CListCtrl::GetItemCount() const { return int(SendMessage(LVM_GETITEMCOUNT)); }

int CListCtrl::InsertItem(const LVITEM* pItem)
{
    // The control returns the index the item really got, which in a sorted list can differ from
    // the one asked for.
    return m_hWnd ? int(SendMessage(LVM_INSERTITEMW, 0, lp(pItem))) : -1;
}

int CListCtrl::InsertItem(int nItem, LPCTSTR lpszItem) { return InsertItem(LVIF_TEXT, nItem, lpszItem, 0, 0, 0, 0); }

int CListCtrl::InsertItem(int nItem, LPCTSTR lpszItem, int nImage)
{
    return InsertItem(LVIF_TEXT | LVIF_IMAGE, nItem, lpszItem, 0, 0, nImage, 0);
}

// The shorter overloads end up here. nMask tells the control which members to read, so the zeros
// they pass for the rest have no effect.
int CListCtrl::InsertItem(UINT nMask, int nItem, LPCTSTR lpszItem, UINT nState, UINT nStateMask, int nImage,
                          LPARAM lParam)
{
    LVITEMW item{};
    item.mask = nMask;
    item.iItem = nItem;
    item.state = nState;
    item.stateMask = nStateMask;
    // The structure also serves to receive text, so its pointer is not const; on insertion the
    // control only reads it.
    item.pszText = const_cast<LPWSTR>(lpszItem);
    item.iImage = nImage;
    item.lParam = lParam;
    return InsertItem(&item);
}

BOOL CListCtrl::DeleteItem(int nItem) { return BOOL(SendMessage(LVM_DELETEITEM, WPARAM(nItem))); }
BOOL CListCtrl::DeleteAllItems() { return BOOL(SendMessage(LVM_DELETEALLITEMS)); }
BOOL CListCtrl::GetItem(LVITEM* pItem) const { return BOOL(SendMessage(LVM_GETITEMW, 0, lp(pItem))); }
BOOL CListCtrl::SetItem(const LVITEM* pItem) { return BOOL(SendMessage(LVM_SETITEMW, 0, lp(pItem))); }

// Changes just the members named in nMask. Sub-item 0 is the item itself, higher numbers are the
// further columns.
BOOL CListCtrl::SetItem(int nItem, int nSubItem, UINT nMask, LPCTSTR lpszItem, int nImage, UINT nState,
                        UINT nStateMask, LPARAM lParam)
{
    LVITEMW item{};
    item.mask = nMask;
    item.iItem = nItem;
    item.iSubItem = nSubItem;
    item.state = nState;
    item.stateMask = nStateMask;
    item.pszText = const_cast<LPWSTR>(lpszItem);
    item.iImage = nImage;
    item.lParam = lParam;
    return SetItem(&item);
}

CString CListCtrl::GetItemText(int nItem, int nSubItem) const
{
    // The buffer overload returns the number of characters copied, which is the count readText
    // needs to see whether the text was cut.
    return readText([&](LPWSTR buf, int size) { return GetItemText(nItem, nSubItem, buf, size); });
}

int CListCtrl::GetItemText(int nItem, int nSubItem, LPTSTR lpszText, int nLen) const
{
    LVITEMW item{};
    item.iSubItem = nSubItem;
    item.pszText = lpszText;
    item.cchTextMax = nLen;
    // Cleared first, so the caller finds an empty string if the control writes nothing.
    if (lpszText && nLen > 0)
        lpszText[0] = 0;
    // The item index travels in the message, so the structure needs only the column and the
    // buffer, and no mask.
    return int(SendMessage(LVM_GETITEMTEXTW, WPARAM(nItem), lp(&item)));
}

BOOL CListCtrl::SetItemText(int nItem, int nSubItem, LPCTSTR lpszText)
{
    LVITEMW item{};
    item.iSubItem = nSubItem;
    item.pszText = const_cast<LPWSTR>(lpszText);
    return BOOL(SendMessage(LVM_SETITEMTEXTW, WPARAM(nItem), lp(&item)));
}

DWORD_PTR CListCtrl::GetItemData(int nItem) const
{
    LVITEMW item{};
    item.mask = LVIF_PARAM;
    item.iItem = nItem;
    // A failed read and a stored 0 look the same to the caller.
    return GetItem(&item) ? DWORD_PTR(item.lParam) : 0;
}

BOOL CListCtrl::SetItemData(int nItem, DWORD_PTR dwData)
{
    return SetItem(nItem, 0, LVIF_PARAM, nullptr, 0, 0, 0, LPARAM(dwData));
}

UINT CListCtrl::GetItemState(int nItem, UINT nMask) const
{
    return UINT(SendMessage(LVM_GETITEMSTATE, WPARAM(nItem), LPARAM(nMask)));
}

// Only the bits in nMask change. To deselect an item pass nState 0 with nMask LVIS_SELECTED; other
// states such as the focus stay as they are. Index -1 applies the change to all items.
BOOL CListCtrl::SetItemState(int nItem, UINT nState, UINT nMask)
{
    LVITEMW item{};
    item.state = nState;
    item.stateMask = nMask;
    return SetItemState(nItem, &item);
}

BOOL CListCtrl::SetItemState(int nItem, LVITEM* pItem)
{
    return BOOL(SendMessage(LVM_SETITEMSTATE, WPARAM(nItem), lp(pItem)));
}

// The search starts after nItem, so -1 includes the first item. The result is -1 when nothing
// matches.
int CListCtrl::GetNextItem(int nItem, int nFlags) const
{
    return m_hWnd ? int(SendMessage(LVM_GETNEXTITEM, WPARAM(nItem), LPARAM(nFlags))) : -1;
}

UINT CListCtrl::GetSelectedCount() const { return UINT(SendMessage(LVM_GETSELECTEDCOUNT)); }

POSITION CListCtrl::GetFirstSelectedItemPosition() const
{
    int i = GetNextItem(-1, LVNI_SELECTED);
    // A POSITION must be null at the end, but index 0 is a real item, so the index is stored plus
    // one: item 0 becomes 1, and -1 for no selection becomes null.
    return reinterpret_cast<POSITION>(INT_PTR(i + 1));
}

// Returns the item in pos and moves pos to the next selected one. With items 0 and 3 selected pos
// goes 1, 4, null while the calls return 0 and 3. Test pos before each call: a null one returns -1
// and starts again from the first selected item. Since pos is just an index, inserting or deleting
// items during the loop shifts what it refers to.
int CListCtrl::GetNextSelectedItem(POSITION& pos) const
{
    int i = int(reinterpret_cast<INT_PTR>(pos)) - 1;
    int next = GetNextItem(i, LVNI_SELECTED);
    pos = reinterpret_cast<POSITION>(INT_PTR(next + 1));
    return i;
}

int CListCtrl::GetSelectionMark() const { return m_hWnd ? int(SendMessage(LVM_GETSELECTIONMARK)) : -1; }
int CListCtrl::SetSelectionMark(int iIndex) { return int(SendMessage(LVM_SETSELECTIONMARK, 0, iIndex)); }

// The search begins after nStart; -1 begins with the first item.
int CListCtrl::FindItem(LVFINDINFO* pFindInfo, int nStart) const
{
    return m_hWnd ? int(SendMessage(LVM_FINDITEMW, WPARAM(nStart), lp(pFindInfo))) : -1;
}

// The comparison function receives the lParam values of two items, not their indices, and dwData
// as its third argument. Items therefore need item data that identifies them.
BOOL CListCtrl::SortItems(PFNLVCOMPARE pfnCompare, DWORD_PTR dwData)
{
    return BOOL(SendMessage(LVM_SORTITEMS, WPARAM(dwData), reinterpret_cast<LPARAM>(pfnCompare)));
}

int CListCtrl::InsertColumn(int nCol, const LVCOLUMN* pColumn)
{
    return m_hWnd ? int(SendMessage(LVM_INSERTCOLUMNW, WPARAM(nCol), lp(pColumn))) : -1;
}

// A width or sub-item of -1 means not given: its mask bit stays off, so the control does not read
// that member.
int CListCtrl::InsertColumn(int nCol, LPCTSTR lpszColumnHeading, int nFormat, int nWidth, int nSubItem)
{
    LVCOLUMNW col{};
    col.mask = LVCF_FMT | LVCF_TEXT;
    col.fmt = nFormat;
    col.pszText = const_cast<LPWSTR>(lpszColumnHeading);
    if (nWidth != -1) {
        col.mask |= LVCF_WIDTH;
        col.cx = nWidth;
    }
    if (nSubItem != -1) {
        col.mask |= LVCF_SUBITEM;
        col.iSubItem = nSubItem;
    }
    return InsertColumn(nCol, &col);
}

BOOL CListCtrl::DeleteColumn(int nCol) { return BOOL(SendMessage(LVM_DELETECOLUMN, WPARAM(nCol))); }
BOOL CListCtrl::GetColumn(int nCol, LVCOLUMN* pColumn) const
{
    return BOOL(SendMessage(LVM_GETCOLUMNW, WPARAM(nCol), lp(pColumn)));
}
BOOL CListCtrl::SetColumn(int nCol, const LVCOLUMN* pColumn)
{
    return BOOL(SendMessage(LVM_SETCOLUMNW, WPARAM(nCol), lp(pColumn)));
}
int CListCtrl::GetColumnWidth(int nCol) const { return int(SendMessage(LVM_GETCOLUMNWIDTH, WPARAM(nCol))); }
BOOL CListCtrl::SetColumnWidth(int nCol, int cx)
{
    // Just the low 16 bits of cx are sent.
    return BOOL(SendMessage(LVM_SETCOLUMNWIDTH, WPARAM(nCol), MAKELPARAM(cx, 0)));
}

DWORD CListCtrl::GetExtendedStyle() const { return DWORD(SendMessage(LVM_GETEXTENDEDLISTVIEWSTYLE)); }
DWORD CListCtrl::SetExtendedStyle(DWORD dwNewStyle)
{
    // The zero in wParam stands for no mask, so the whole set is replaced and styles absent from
    // dwNewStyle are switched off. To add one, combine it with GetExtendedStyle first.
    return DWORD(SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LPARAM(dwNewStyle)));
}
// Chosen for a const control, this overload asks the window for the handle; a non-const control
// gets the overload below that returns the remembered CImageList.
HIMAGELIST CListCtrl::GetImageList(int nImageList) const
{
    return reinterpret_cast<HIMAGELIST>(SendMessage(LVM_GETIMAGELIST, WPARAM(nImageList)));
}
// Speaks to the control only. The pointers in m_imageLists change just through the CImageList
// overload, so the object version of GetImageList will not reflect a handle set here.
HIMAGELIST CListCtrl::SetImageList(HIMAGELIST hImageList, int nImageListType)
{
    return reinterpret_cast<HIMAGELIST>(SendMessage(LVM_SETIMAGELIST, WPARAM(nImageListType), lp(hImageList)));
}

CImageList* CListCtrl::GetImageList(int nImageList)
{
    return nImageList >= 0 && nImageList < 3 ? m_imageLists[nImageList] : nullptr;
}

CImageList* CListCtrl::SetImageList(CImageList* pImageList, int nImageListType)
{
    return setImageList(m_imageLists, pImageList, nImageListType, this, LVM_SETIMAGELIST);
}

// The control writes the starting place of the image into lpPoint. The caller must delete the
// returned object.
CImageList* CListCtrl::CreateDragImage(int nItem, LPPOINT lpPoint)
{
    return wrapDragImage(reinterpret_cast<HIMAGELIST>(SendMessage(LVM_CREATEDRAGIMAGE, WPARAM(nItem), lp(lpPoint))));
}

BOOL CListCtrl::EnsureVisible(int nItem, BOOL bPartialOK)
{
    return BOOL(SendMessage(LVM_ENSUREVISIBLE, WPARAM(nItem), LPARAM(bPartialOK)));
}
BOOL CListCtrl::GetItemPosition(int nItem, LPPOINT lpPoint) const
{
    return BOOL(SendMessage(LVM_GETITEMPOSITION, WPARAM(nItem), lp(lpPoint)));
}
BOOL CListCtrl::GetItemRect(int nItem, LPRECT lpRect, UINT nCode) const
{
    if (lpRect == nullptr)
        return FALSE;
    // The message takes its input through the result rectangle: left says which part of the item
    // is wanted, and the control then overwrites it with the answer.
    lpRect->left = LONG(nCode);
    return BOOL(SendMessage(LVM_GETITEMRECT, WPARAM(nItem), lp(lpRect)));
}
BOOL CListCtrl::GetOrigin(LPPOINT lpPoint) const { return BOOL(SendMessage(LVM_GETORIGIN, 0, lp(lpPoint))); }
int CListCtrl::GetTopIndex() const { return int(SendMessage(LVM_GETTOPINDEX)); }
int CListCtrl::GetCountPerPage() const { return int(SendMessage(LVM_GETCOUNTPERPAGE)); }

int CListCtrl::HitTest(CPoint pt, UINT* pFlags) const
{
    LVHITTESTINFO info{};
    info.pt = pt;
    // Flags are copied out even when no item is hit, since they also tell where outside the items
    // the point lies.
    int i = HitTest(&info);
    if (pFlags)
        *pFlags = info.flags;
    return i;
}

int CListCtrl::HitTest(LVHITTESTINFO* pHitTestInfo) const
{
    return m_hWnd ? int(SendMessage(LVM_HITTEST, 0, lp(pHitTestInfo))) : -1;
}

// ---- CTreeCtrl ----

CTreeCtrl::CTreeCtrl() = default;
CTreeCtrl::~CTreeCtrl() = default;

BOOL CTreeCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return createControl(this, WC_TREEVIEWW, dwStyle, rect, pParentWnd, nID);
}

HTREEITEM CTreeCtrl::InsertItem(LPTVINSERTSTRUCT lpInsertStruct)
{
    return reinterpret_cast<HTREEITEM>(SendMessage(TVM_INSERTITEMW, 0, lp(lpInsertStruct)));
}

// The parent and the sibling to insert after go beside the item data, so nMask covers only the
// latter. The two shorter overloads pass the mask bits for what they set.
HTREEITEM CTreeCtrl::InsertItem(UINT nMask, LPCTSTR lpszItem, int nImage, int nSelectedImage, UINT nState,
                                UINT nStateMask, LPARAM lParam, HTREEITEM hParent, HTREEITEM hInsertAfter)
{
    TVINSERTSTRUCTW tvis{};
    tvis.hParent = hParent;
    tvis.hInsertAfter = hInsertAfter;
    tvis.item.mask = nMask;
    tvis.item.pszText = const_cast<LPWSTR>(lpszItem);
    tvis.item.iImage = nImage;
    tvis.item.iSelectedImage = nSelectedImage;
    tvis.item.state = nState;
    tvis.item.stateMask = nStateMask;
    tvis.item.lParam = lParam;
    return InsertItem(&tvis);
}

HTREEITEM CTreeCtrl::InsertItem(LPCTSTR lpszItem, HTREEITEM hParent, HTREEITEM hInsertAfter)
{
    return InsertItem(TVIF_TEXT, lpszItem, 0, 0, 0, 0, 0, hParent, hInsertAfter);
}

HTREEITEM CTreeCtrl::InsertItem(LPCTSTR lpszItem, int nImage, int nSelectedImage, HTREEITEM hParent,
                                HTREEITEM hInsertAfter)
{
    return InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE, lpszItem, nImage, nSelectedImage, 0, 0, 0, hParent,
                      hInsertAfter);
}

BOOL CTreeCtrl::DeleteItem(HTREEITEM hItem) { return BOOL(SendMessage(TVM_DELETEITEM, 0, lp(hItem))); }
// Deleting the root pseudo-item removes every item in the tree.
BOOL CTreeCtrl::DeleteAllItems() { return DeleteItem(TVI_ROOT); }
UINT CTreeCtrl::GetCount() const { return UINT(SendMessage(TVM_GETCOUNT)); }

// The navigation methods below share this message and differ in nCode. Those passing a null item
// ask about the whole tree, such as its root or its selection; a null answer means there is no
// such item.
HTREEITEM CTreeCtrl::GetNextItem(HTREEITEM hItem, UINT nCode) const
{
    return reinterpret_cast<HTREEITEM>(SendMessage(TVM_GETNEXTITEM, nCode, lp(hItem)));
}
HTREEITEM CTreeCtrl::GetChildItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_CHILD); }
HTREEITEM CTreeCtrl::GetNextSiblingItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_NEXT); }
HTREEITEM CTreeCtrl::GetPrevSiblingItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_PREVIOUS); }
HTREEITEM CTreeCtrl::GetParentItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_PARENT); }
HTREEITEM CTreeCtrl::GetFirstVisibleItem() const { return GetNextItem(nullptr, TVGN_FIRSTVISIBLE); }
// The item given must itself be visible for this and for the previous-visible query.
HTREEITEM CTreeCtrl::GetNextVisibleItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_NEXTVISIBLE); }
HTREEITEM CTreeCtrl::GetPrevVisibleItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_PREVIOUSVISIBLE); }
// This is the last expanded item of the tree, which may lie outside the window's visible part.
HTREEITEM CTreeCtrl::GetLastVisibleItem() const { return GetNextItem(nullptr, TVGN_LASTVISIBLE); }
HTREEITEM CTreeCtrl::GetSelectedItem() const { return GetNextItem(nullptr, TVGN_CARET); }
HTREEITEM CTreeCtrl::GetDropHilightItem() const { return GetNextItem(nullptr, TVGN_DROPHILITE); }
HTREEITEM CTreeCtrl::GetRootItem() const { return GetNextItem(nullptr, TVGN_ROOT); }

BOOL CTreeCtrl::ItemHasChildren(HTREEITEM hItem) const
{
    TVITEMW item{};
    item.mask = TVIF_CHILDREN | TVIF_HANDLE;
    item.hItem = hItem;
    // cChildren is read only after a successful query, so a failed one counts as no children.
    return GetItem(&item) && item.cChildren != 0;
}

BOOL CTreeCtrl::GetItem(TVITEM* pItem) const { return BOOL(SendMessage(TVM_GETITEMW, 0, lp(pItem))); }
BOOL CTreeCtrl::SetItem(TVITEM* pItem) { return BOOL(SendMessage(TVM_SETITEMW, 0, lp(pItem))); }

BOOL CTreeCtrl::SetItem(HTREEITEM hItem, UINT nMask, LPCTSTR lpszItem, int nImage, int nSelectedImage, UINT nState,
                        UINT nStateMask, LPARAM lParam)
{
    TVITEMW item{};
    item.hItem = hItem;
    item.mask = nMask;
    item.pszText = const_cast<LPWSTR>(lpszItem);
    item.iImage = nImage;
    item.iSelectedImage = nSelectedImage;
    item.state = nState;
    item.stateMask = nStateMask;
    item.lParam = lParam;
    return SetItem(&item);
}

CString CTreeCtrl::GetItemText(HTREEITEM hItem) const
{
    // TVM_GETITEM reports success and not a length, so the lambda measures the text itself to give
    // readText its count.
    return readText([&](LPWSTR buf, int size) {
        TVITEMW item{};
        item.mask = TVIF_TEXT | TVIF_HANDLE;
        item.hItem = hItem;
        item.pszText = buf;
        item.cchTextMax = size;
        // Needed because the result of GetItem is ignored: after a failure the length is 0 and
        // readText stops at the first size with an empty string.
        buf[0] = 0;
        GetItem(&item);
        return int(std::u16string::traits_type::length(buf));
    });
}

BOOL CTreeCtrl::SetItemText(HTREEITEM hItem, LPCTSTR lpszItem)
{
    return SetItem(hItem, TVIF_TEXT, lpszItem, 0, 0, 0, 0, 0);
}

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM hItem) const
{
    TVITEMW item{};
    item.mask = TVIF_PARAM | TVIF_HANDLE;
    item.hItem = hItem;
    // As in the list control, 0 may be the stored value or a failed read.
    return GetItem(&item) ? DWORD_PTR(item.lParam) : 0;
}

BOOL CTreeCtrl::SetItemData(HTREEITEM hItem, DWORD_PTR dwData)
{
    return SetItem(hItem, TVIF_PARAM, nullptr, 0, 0, 0, 0, LPARAM(dwData));
}

UINT CTreeCtrl::GetItemState(HTREEITEM hItem, UINT nStateMask) const
{
    return UINT(SendMessage(TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(hItem), LPARAM(nStateMask)));
}

BOOL CTreeCtrl::SetItemState(HTREEITEM hItem, UINT nState, UINT nStateMask)
{
    return SetItem(hItem, TVIF_STATE, nullptr, 0, 0, nState, nStateMask, 0);
}

// Both references are left untouched when the query fails, so test the result before using them.
BOOL CTreeCtrl::GetItemImage(HTREEITEM hItem, int& nImage, int& nSelectedImage) const
{
    TVITEMW item{};
    item.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_HANDLE;
    item.hItem = hItem;
    if (!GetItem(&item))
        return FALSE;
    nImage = item.iImage;
    nSelectedImage = item.iSelectedImage;
    return TRUE;
}

BOOL CTreeCtrl::SetItemImage(HTREEITEM hItem, int nImage, int nSelectedImage)
{
    return SetItem(hItem, TVIF_IMAGE | TVIF_SELECTEDIMAGE, nullptr, nImage, nSelectedImage, 0, 0, 0);
}

BOOL CTreeCtrl::Expand(HTREEITEM hItem, UINT nCode) { return BOOL(SendMessage(TVM_EXPAND, nCode, lp(hItem))); }
// nCode decides what selecting means: the caret code moves the real selection, the drop code only
// highlights a drop target, and the first-visible code scrolls the item to the top if it can. The
// three methods below fix one code each.
BOOL CTreeCtrl::Select(HTREEITEM hItem, UINT nCode) { return BOOL(SendMessage(TVM_SELECTITEM, nCode, lp(hItem))); }
BOOL CTreeCtrl::SelectItem(HTREEITEM hItem) { return Select(hItem, TVGN_CARET); }
BOOL CTreeCtrl::SelectDropTarget(HTREEITEM hItem) { return Select(hItem, TVGN_DROPHILITE); }
BOOL CTreeCtrl::SelectSetFirstVisible(HTREEITEM hItem) { return Select(hItem, TVGN_FIRSTVISIBLE); }
BOOL CTreeCtrl::SortChildren(HTREEITEM hItem) { return BOOL(SendMessage(TVM_SORTCHILDREN, 0, lp(hItem))); }
// The parent whose children are sorted is named inside the structure, next to the comparison
// function.
BOOL CTreeCtrl::SortChildrenCB(LPTVSORTCB pSort) { return BOOL(SendMessage(TVM_SORTCHILDRENCB, 0, lp(pSort))); }
BOOL CTreeCtrl::EnsureVisible(HTREEITEM hItem) { return BOOL(SendMessage(TVM_ENSUREVISIBLE, 0, lp(hItem))); }

HTREEITEM CTreeCtrl::HitTest(CPoint pt, UINT* pFlags) const
{
    TVHITTESTINFO info{};
    info.pt = pt;
    HTREEITEM h = HitTest(&info);
    if (pFlags)
        *pFlags = info.flags;
    return h;
}

HTREEITEM CTreeCtrl::HitTest(TVHITTESTINFO* pHitTestInfo) const
{
    return reinterpret_cast<HTREEITEM>(SendMessage(TVM_HITTEST, 0, lp(pHitTestInfo)));
}

BOOL CTreeCtrl::GetItemRect(HTREEITEM hItem, LPRECT lpRect, BOOL bTextOnly) const
{
    if (lpRect == nullptr)
        return FALSE;
    static_assert(sizeof(HTREEITEM) <= sizeof(RECT));
    // The control expects the item handle at the start of the rectangle it will fill. Copying
    // bytes avoids writing through a pointer of the wrong type, and the assertion proves that the
    // handle fits; with 64-bit handles it covers left and top.
    std::memcpy(static_cast<void*>(lpRect), &hItem, sizeof hItem);
    return BOOL(SendMessage(TVM_GETITEMRECT, WPARAM(bTextOnly), lp(lpRect)));
}

UINT CTreeCtrl::GetIndent() const { return UINT(SendMessage(TVM_GETINDENT)); }
void CTreeCtrl::SetIndent(UINT nIndent) { SendMessage(TVM_SETINDENT, nIndent); }
UINT CTreeCtrl::GetVisibleCount() const { return UINT(SendMessage(TVM_GETVISIBLECOUNT)); }
HIMAGELIST CTreeCtrl::GetImageList(int nImageList) const
{
    return reinterpret_cast<HIMAGELIST>(SendMessage(TVM_GETIMAGELIST, WPARAM(nImageList)));
}
HIMAGELIST CTreeCtrl::SetImageList(HIMAGELIST hImageList, int nImageListType)
{
    return reinterpret_cast<HIMAGELIST>(SendMessage(TVM_SETIMAGELIST, WPARAM(nImageListType), lp(hImageList)));
}

CImageList* CTreeCtrl::GetImageList(int nImageList)
{
    // The bound must match the number of slots in m_imageLists; another index gives null.
    return nImageList >= 0 && nImageList < 3 ? m_imageLists[nImageList] : nullptr;
}

CImageList* CTreeCtrl::SetImageList(CImageList* pImageList, int nImageListType)
{
    return setImageList(m_imageLists, pImageList, nImageListType, this, TVM_SETIMAGELIST);
}

CImageList* CTreeCtrl::CreateDragImage(HTREEITEM hItem)
{
    return wrapDragImage(reinterpret_cast<HIMAGELIST>(SendMessage(TVM_CREATEDRAGIMAGE, 0, lp(hItem))));
}

// ---- CTabCtrl ----

CTabCtrl::CTabCtrl() = default;
CTabCtrl::~CTabCtrl() = default;

BOOL CTabCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return createControl(this, WC_TABCONTROLW, dwStyle, rect, pParentWnd, nID);
}

int CTabCtrl::GetItemCount() const { return int(SendMessage(TCM_GETITEMCOUNT)); }
BOOL CTabCtrl::GetItem(int nItem, TCITEM* pTabCtrlItem) const
{
    return BOOL(SendMessage(TCM_GETITEMW, WPARAM(nItem), lp(pTabCtrlItem)));
}
BOOL CTabCtrl::SetItem(int nItem, TCITEM* pTabCtrlItem)
{
    return BOOL(SendMessage(TCM_SETITEMW, WPARAM(nItem), lp(pTabCtrlItem)));
}
LONG CTabCtrl::InsertItem(int nItem, TCITEM* pTabCtrlItem)
{
    // A tab item has no index member, unlike a list item, so the position travels in wParam.
    return m_hWnd ? LONG(SendMessage(TCM_INSERTITEMW, WPARAM(nItem), lp(pTabCtrlItem))) : -1;
}
LONG CTabCtrl::InsertItem(int nItem, LPCTSTR lpszItem) { return InsertItem(TCIF_TEXT, nItem, lpszItem, 0, 0); }
LONG CTabCtrl::InsertItem(int nItem, LPCTSTR lpszItem, int nImage)
{
    return InsertItem(TCIF_TEXT | TCIF_IMAGE, nItem, lpszItem, nImage, 0);
}
LONG CTabCtrl::InsertItem(UINT nMask, int nItem, LPCTSTR lpszItem, int nImage, LPARAM lParam)
{
    TCITEMW item{};
    item.mask = nMask;
    item.pszText = const_cast<LPWSTR>(lpszItem);
    item.iImage = nImage;
    item.lParam = lParam;
    return InsertItem(nItem, &item);
}
BOOL CTabCtrl::DeleteItem(int nItem) { return BOOL(SendMessage(TCM_DELETEITEM, WPARAM(nItem))); }
BOOL CTabCtrl::DeleteAllItems() { return BOOL(SendMessage(TCM_DELETEALLITEMS)); }
int CTabCtrl::GetCurSel() const { return m_hWnd ? int(SendMessage(TCM_GETCURSEL)) : -1; }
// Returns the tab selected before. The control sends no selection-change notice for this message,
// so the caller must switch pages itself.
int CTabCtrl::SetCurSel(int nItem) { return m_hWnd ? int(SendMessage(TCM_SETCURSEL, WPARAM(nItem))) : -1; }
int CTabCtrl::GetCurFocus() const { return m_hWnd ? int(SendMessage(TCM_GETCURFOCUS)) : -1; }
void CTabCtrl::SetCurFocus(int nItem) { SendMessage(TCM_SETCURFOCUS, WPARAM(nItem)); }
BOOL CTabCtrl::GetItemRect(int nItem, LPRECT lpRect) const
{
    return BOOL(SendMessage(TCM_GETITEMRECT, WPARAM(nItem), lp(lpRect)));
}
int CTabCtrl::HitTest(TCHITTESTINFO* pHitTestInfo) const
{
    return m_hWnd ? int(SendMessage(TCM_HITTEST, 0, lp(pHitTestInfo))) : -1;
}
// Converts in place: with bLarger set, a page area becomes the window rectangle needed around it;
// otherwise a window rectangle shrinks to its page area.
void CTabCtrl::AdjustRect(BOOL bLarger, LPRECT lpRect) { SendMessage(TCM_ADJUSTRECT, WPARAM(bLarger), lp(lpRect)); }
int CTabCtrl::GetRowCount() const { return int(SendMessage(TCM_GETROWCOUNT)); }
HIMAGELIST CTabCtrl::GetImageList() const { return reinterpret_cast<HIMAGELIST>(SendMessage(TCM_GETIMAGELIST)); }
HIMAGELIST CTabCtrl::SetImageList(HIMAGELIST hImageList)
{
    return reinterpret_cast<HIMAGELIST>(SendMessage(TCM_SETIMAGELIST, 0, lp(hImageList)));
}

CImageList* CTabCtrl::GetImageList() { return m_imageList; }

// A tab control has one image list, so no slot index is needed. Ownership follows the same rule as
// for list and tree: the old object returns to the caller, the new one stays the caller's.
CImageList* CTabCtrl::SetImageList(CImageList* pImageList)
{
    CImageList* old = m_imageList;
    m_imageList = pImageList;
    SendMessage(TCM_SETIMAGELIST, 0, lp(pImageList ? pImageList->m_hImageList : nullptr));
    return old;
}

// ---- CSpinButtonCtrl ----

CSpinButtonCtrl::CSpinButtonCtrl() = default;
CSpinButtonCtrl::~CSpinButtonCtrl() = default;

BOOL CSpinButtonCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return createControl(this, UPDOWN_CLASSW, dwStyle, rect, pParentWnd, nID);
}

// The upper limit goes in the low word, the reverse of the progress bar's range message. Limits
// beyond 16 bits need SetRange32.
void CSpinButtonCtrl::SetRange(short nLower, short nUpper) { SendMessage(UDM_SETRANGE, 0, MAKELPARAM(nUpper, nLower)); }
void CSpinButtonCtrl::SetRange32(int nLower, int nUpper) { SendMessage(UDM_SETRANGE32, WPARAM(nLower), nUpper); }

void CSpinButtonCtrl::GetRange(int& lower, int& upper) const
{
    LRESULT r = SendMessage(UDM_GETRANGE);
    // The casts restore the sign: a lower limit of -5 arrives as 0xFFFB, which without SHORT would
    // read as 65531.
    lower = SHORT(HIWORD(r));
    upper = SHORT(LOWORD(r));
}

void CSpinButtonCtrl::GetRange32(int& lower, int& upper) const
{
    // The control writes through both pointers; zeroing first gives defined values if the message
    // is not handled.
    lower = upper = 0;
    SendMessage(UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lower), lp(&upper));
}

// Both the new and the returned old position are 16-bit values; SetPos32 carries larger ones.
int CSpinButtonCtrl::SetPos(int nPos) { return SHORT(LOWORD(SendMessage(UDM_SETPOS, 0, MAKELPARAM(nPos, 0)))); }
// The whole result is passed on: the position is in the low word, and UDM_GETPOS reports an error
// through a non-zero high word.
int CSpinButtonCtrl::GetPos() const { return int(SendMessage(UDM_GETPOS)); }
int CSpinButtonCtrl::SetPos32(int nPos) { return int(SendMessage(UDM_SETPOS32, 0, nPos)); }
int CSpinButtonCtrl::GetPos32(LPBOOL lpbError) const { return int(SendMessage(UDM_GETPOS32, 0, lp(lpbError))); }

CWnd* CSpinButtonCtrl::SetBuddy(CWnd* pWndBuddy)
{
    auto old = reinterpret_cast<HWND>(
        SendMessage(UDM_SETBUDDY, reinterpret_cast<WPARAM>(pWndBuddy ? pWndBuddy->m_hWnd : nullptr)));
    // FromHandle may return a temporary wrapper, so callers should not store the pointer.
    return CWnd::FromHandle(old);
}

CWnd* CSpinButtonCtrl::GetBuddy() const { return CWnd::FromHandle(reinterpret_cast<HWND>(SendMessage(UDM_GETBUDDY))); }

BOOL CSpinButtonCtrl::SetAccel(int nAccel, UDACCEL* pAccel)
{
    return BOOL(SendMessage(UDM_SETACCEL, WPARAM(nAccel), lp(pAccel)));
}

// nAccel is the room in pAccel, counted in entries; the result is the number of accelerators
// retrieved.
UINT CSpinButtonCtrl::GetAccel(int nAccel, UDACCEL* pAccel) const
{
    return UINT(LOWORD(SendMessage(UDM_GETACCEL, WPARAM(nAccel), lp(pAccel))));
}

int CSpinButtonCtrl::SetBase(int nBase) { return int(SendMessage(UDM_SETBASE, WPARAM(nBase))); }
UINT CSpinButtonCtrl::GetBase() const { return UINT(LOWORD(SendMessage(UDM_GETBASE))); }

// ---- CSliderCtrl ----

CSliderCtrl::CSliderCtrl() = default;
CSliderCtrl::~CSliderCtrl() = default;

BOOL CSliderCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return createControl(this, TRACKBAR_CLASSW, dwStyle, rect, pParentWnd, nID);
}

int CSliderCtrl::GetLineSize() const { return int(SendMessage(TBM_GETLINESIZE)); }
int CSliderCtrl::SetLineSize(int nSize) { return int(SendMessage(TBM_SETLINESIZE, 0, nSize)); }
int CSliderCtrl::GetPageSize() const { return int(SendMessage(TBM_GETPAGESIZE)); }
int CSliderCtrl::SetPageSize(int nSize) { return int(SendMessage(TBM_SETPAGESIZE, 0, nSize)); }
int CSliderCtrl::GetRangeMax() const { return int(SendMessage(TBM_GETRANGEMAX)); }
int CSliderCtrl::GetRangeMin() const { return int(SendMessage(TBM_GETRANGEMIN)); }

void CSliderCtrl::GetRange(int& nMin, int& nMax) const
{
    nMin = GetRangeMin();
    nMax = GetRangeMax();
}

void CSliderCtrl::SetRangeMin(int nMin, BOOL bRedraw) { SendMessage(TBM_SETRANGEMIN, WPARAM(bRedraw), nMin); }
void CSliderCtrl::SetRangeMax(int nMax, BOOL bRedraw) { SendMessage(TBM_SETRANGEMAX, WPARAM(bRedraw), nMax); }

void CSliderCtrl::SetRange(int nMin, int nMax, BOOL bRedraw)
{
    // The first change is made without redrawing, so the slider is painted at most once, with both
    // limits in place.
    SetRangeMin(nMin, FALSE);
    SetRangeMax(nMax, bRedraw);
}

void CSliderCtrl::GetSelection(int& nMin, int& nMax) const
{
    nMin = int(SendMessage(TBM_GETSELSTART));
    nMax = int(SendMessage(TBM_GETSELEND));
}

void CSliderCtrl::SetSelection(int nMin, int nMax)
{
    // As with the range, only the second message redraws.
    SendMessage(TBM_SETSELSTART, FALSE, nMin);
    SendMessage(TBM_SETSELEND, TRUE, nMax);
}

void CSliderCtrl::ClearSel(BOOL bRedraw) { SendMessage(TBM_CLEARSEL, WPARAM(bRedraw)); }
void CSliderCtrl::GetChannelRect(LPRECT lprc) const { SendMessage(TBM_GETCHANNELRECT, 0, lp(lprc)); }
void CSliderCtrl::GetThumbRect(LPRECT lprc) const { SendMessage(TBM_GETTHUMBRECT, 0, lp(lprc)); }
int CSliderCtrl::GetPos() const { return int(SendMessage(TBM_GETPOS)); }
void CSliderCtrl::SetPos(int nPos) { SendMessage(TBM_SETPOS, TRUE, nPos); }
UINT CSliderCtrl::GetNumTics() const { return UINT(SendMessage(TBM_GETNUMTICS)); }
// The array belongs to the control, so it must not be freed. It leaves out the ticks at the two
// ends of the range, so it holds two entries fewer than GetNumTics reports.
DWORD* CSliderCtrl::GetTicArray() const { return reinterpret_cast<DWORD*>(SendMessage(TBM_GETPTICS)); }
int CSliderCtrl::GetTic(int nTic) const { return int(SendMessage(TBM_GETTIC, WPARAM(nTic))); }
// Gives the tick's place in client coordinates, where GetTic gives its slider position.
int CSliderCtrl::GetTicPos(int nTic) const { return int(SendMessage(TBM_GETTICPOS, WPARAM(nTic))); }
BOOL CSliderCtrl::SetTic(int nTic) { return BOOL(SendMessage(TBM_SETTIC, 0, nTic)); }
void CSliderCtrl::SetTicFreq(int nFreq) { SendMessage(TBM_SETTICFREQ, WPARAM(nFreq)); }
void CSliderCtrl::ClearTics(BOOL bRedraw) { SendMessage(TBM_CLEARTICS, WPARAM(bRedraw)); }

// ---- CAnimateCtrl ----

IMPLEMENT_DYNAMIC(CAnimateCtrl, CWnd)
CAnimateCtrl::CAnimateCtrl() = default;
CAnimateCtrl::~CAnimateCtrl() = default;

BOOL CAnimateCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return createControl(this, ANIMATE_CLASSW, dwStyle, rect, pParentWnd, nID);
}

BOOL CAnimateCtrl::Open(LPCTSTR lpszFileName)
{
    // The instance handle lets the control look for the clip among the resources as well as on
    // disk.
    return BOOL(SendMessage(ACM_OPENW, WPARAM(AfxGetResourceHandle()), LPARAM(lpszFileName)));
}
// The number is packed into the pointer itself and must not be read as text.
BOOL CAnimateCtrl::Open(UINT nID) { return Open(MAKEINTRESOURCEW(nID)); }
BOOL CAnimateCtrl::Play(UINT nFrom, UINT nTo, UINT nRep)
{
    // Frame numbers are cut to 16 bits, so an nTo of -1 becomes 0xFFFF, which stands for the last
    // frame. An nRep of -1 repeats without end.
    return BOOL(SendMessage(ACM_PLAY, WPARAM(nRep), LPARAM(MAKELONG(WORD(nFrom), WORD(nTo)))));
}
BOOL CAnimateCtrl::Stop() { return BOOL(SendMessage(ACM_STOP)); }
// Opening a null name makes the control release its current clip.
BOOL CAnimateCtrl::Close() { return BOOL(SendMessage(ACM_OPENW, 0, 0)); }
BOOL CAnimateCtrl::IsPlaying() const { return BOOL(const_cast<CAnimateCtrl*>(this)->SendMessage(ACM_ISPLAYING)); }

// ---- CProgressCtrl ----

CProgressCtrl::CProgressCtrl() = default;
CProgressCtrl::~CProgressCtrl() = default;

BOOL CProgressCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return createControl(this, PROGRESS_CLASSW, dwStyle, rect, pParentWnd, nID);
}

// Here the lower limit goes in the low word, unlike in the spin button.
void CProgressCtrl::SetRange(short nLower, short nUpper) { SendMessage(PBM_SETRANGE, 0, MAKELPARAM(nLower, nUpper)); }
void CProgressCtrl::SetRange32(int nLower, int nUpper) { SendMessage(PBM_SETRANGE32, WPARAM(nLower), nUpper); }

void CProgressCtrl::GetRange(int& nLower, int& nUpper) const
{
    PBRANGE range{0, 0};
    // The control fills both members of range. The FALSE only chooses which limit is also
    // returned, and that result is not used.
    SendMessage(PBM_GETRANGE, FALSE, lp(&range));
    nLower = range.iLow;
    nUpper = range.iHigh;
}

int CProgressCtrl::GetPos() const { return int(SendMessage(PBM_GETPOS)); }
int CProgressCtrl::SetPos(int nPos) { return int(SendMessage(PBM_SETPOS, WPARAM(nPos))); }
int CProgressCtrl::OffsetPos(int nPos) { return int(SendMessage(PBM_DELTAPOS, WPARAM(nPos))); }
int CProgressCtrl::SetStep(int nStep) { return int(SendMessage(PBM_SETSTEP, WPARAM(nStep))); }
int CProgressCtrl::GetStep() const { return int(SendMessage(PBM_GETSTEP)); }
// Advances by the step size; passing the upper limit starts the bar again from the lower one.
int CProgressCtrl::StepIt() { return int(SendMessage(PBM_STEPIT)); }
COLORREF CProgressCtrl::SetBarColor(COLORREF clrBar) { return COLORREF(SendMessage(PBM_SETBARCOLOR, 0, clrBar)); }
COLORREF CProgressCtrl::SetBkColor(COLORREF clrNew) { return COLORREF(SendMessage(PBM_SETBKCOLOR, 0, clrNew)); }
int CProgressCtrl::SetState(int iState) { return int(SendMessage(PBM_SETSTATE, WPARAM(iState))); }
int CProgressCtrl::GetState() const { return int(SendMessage(PBM_GETSTATE)); }

// ---- CToolTipCtrl ----

CToolTipCtrl::CToolTipCtrl() = default;
CToolTipCtrl::~CToolTipCtrl() = default;

// Does not use createControl: a tip is a popup with an owner and no control id, and it starts with
// no size because the control sizes it when shown. The parent may be null.
BOOL CToolTipCtrl::Create(CWnd* pParentWnd, DWORD dwStyle)
{
    if (!AfxRegisterControlClasses())
        return FALSE;
    return CreateEx(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | dwStyle, 0, 0, 0, 0,
                    pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr, nullptr);
}

namespace {
// Fills the part common to the tool messages. The control recognises a tool by the pair of hwnd
// and uId, so a later call must produce the same pair as the one that added it. Flags and
// rectangle start at zero.
TOOLINFOW toolInfo(CWnd* pWnd, UINT_PTR nIDTool, LPCTSTR text)
{
    TOOLINFOW ti{};
    // The control reads this size to tell which version of the structure it was given.
    ti.cbSize = sizeof(ti);
    ti.hwnd = pWnd ? pWnd->GetSafeHwnd() : nullptr;
    ti.uId = nIDTool;
    ti.lpszText = const_cast<LPWSTR>(text);
    return ti;
}
} // namespace

void CToolTipCtrl::Activate(BOOL bActivate) { SendMessage(TTM_ACTIVATE, WPARAM(bActivate)); }

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, LPCTSTR lpszText, LPCRECT lpRectTool, UINT_PTR nIDTool)
{
    TOOLINFOW ti = toolInfo(pWnd, nIDTool, lpszText);
    // A rectangle makes a tool of that part of the window, under the caller's id. With neither
    // rectangle nor id the whole window is the tool, and its handle serves as the id, which
    // TTF_IDISHWND announces.
    if (lpRectTool != nullptr) {
        ti.rect = *lpRectTool;
    } else if (nIDTool == 0 && pWnd != nullptr) {
        ti.uFlags |= TTF_IDISHWND;
        ti.uId = reinterpret_cast<UINT_PTR>(pWnd->GetSafeHwnd());
    }
    return BOOL(SendMessage(TTM_ADDTOOLW, 0, lp(&ti)));
}

void CToolTipCtrl::DelTool(CWnd* pWnd, UINT_PTR nIDTool)
{
    TOOLINFOW ti = toolInfo(pWnd, nIDTool, nullptr);
    SendMessage(TTM_DELTOOLW, 0, lp(&ti));
}

void CToolTipCtrl::UpdateTipText(LPCTSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool)
{
    TOOLINFOW ti = toolInfo(pWnd, nIDTool, lpszText);
    SendMessage(TTM_UPDATETIPTEXTW, 0, lp(&ti));
}

void CToolTipCtrl::SetToolRect(CWnd* pWnd, UINT_PTR nIDTool, LPCRECT lpRect)
{
    TOOLINFOW ti = toolInfo(pWnd, nIDTool, nullptr);
    if (lpRect)
        ti.rect = *lpRect;
    SendMessage(TTM_NEWTOOLRECTW, 0, lp(&ti));
}

void CToolTipCtrl::GetText(CString& str, CWnd* pWnd, UINT_PTR nIDTool) const
{
    // Room for 1023 characters and the terminator. Starting zeroed, it yields an empty string if
    // the control finds no such tool.
    WCHAR buffer[1024] = {};
    // toolInfo takes the text as const and casts that away; here the control really writes through
    // the pointer, which is allowed since buffer itself is not const.
    TOOLINFOW ti = toolInfo(pWnd, nIDTool, buffer);
    SendMessage(TTM_GETTEXTW, WPARAM(std::size(buffer)), lp(&ti));
    str = buffer;
}

int CToolTipCtrl::GetToolCount() const { return int(SendMessage(TTM_GETTOOLCOUNT)); }

// AddTool does not ask the control to watch the tool's window, so the owner must pass mouse
// messages through here for tips to appear.
void CToolTipCtrl::RelayEvent(LPMSG lpMsg)
{
    if (lpMsg != nullptr)
        SendMessage(TTM_RELAYEVENT, 0, lp(lpMsg));
}
