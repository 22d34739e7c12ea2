#include "apps/qvshow/ui/SlideListCtrl.h"

#include "apps/qvshow/doc/PDoc.h"
#include "apps/qvshow/doc/Selection.h"
#include "apps/qvshow/doc/Slide.h"
#include "apps/qvshow/ui/AnimManager.h"
#include "libs/qvcore/app/QVApp.h"
#include "platform/mfcui/Menu.h"
#include "support/qvtool/commandbars/CommandBars.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/CommCtrl.h"
#include "platform/mfcui/Dc.h"
#include "platform/user/WinUser.h"
#include "support/qvtool/look/PaintManager.h"
#include "support/qvtool/misc/MemDC.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr int kMargin = 5;
constexpr int kVerticalGap = 30;
constexpr unsigned kSelectAdd = 0xF0000001, kSelectReplace = 0xF0000004, kSelectRemove = 0xF0000008;

std::u16string Number(int n)
{
    const std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
}

// The comparison of the position sort: item data are slide ids, the document's order decides.
int CALLBACK ComparePositions(LPARAM a, LPARAM b, LPARAM data)
{
    auto* slides = reinterpret_cast<CPSlideCollection*>(data);
    const int pa = slides->IndexOfId(int(a)), pb = slides->IndexOfId(int(b));
    return pa < pb ? -1 : pa > pb ? 1 : 0;
}

// Sets a flag for the life of a scope.
class Guard {
public:
    explicit Guard(bool& flag) : m_flag(flag), m_old(flag) { m_flag = true; }
    ~Guard() { m_flag = m_old; }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

private:
    bool& m_flag;
    bool m_old;
};

} // namespace

IMPLEMENT_DYNAMIC(CPListCtrl, CListCtrl)

BEGIN_MESSAGE_MAP(CPListCtrl, CListCtrl)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_SIZE()
    ON_WM_ERASEBKGND()
    ON_WM_PAINT()
    ON_WM_KEYDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_MOUSELEAVE()
    ON_WM_LBUTTONUP()
    ON_WM_RBUTTONDOWN()
    ON_WM_CONTEXTMENU()
    ON_NOTIFY_REFLECT(LVN_BEGINDRAG, &CPListCtrl::OnBeginDrag)
    ON_NOTIFY_REFLECT(LVN_ITEMCHANGED, &CPListCtrl::OnItemChanged)
    ON_NOTIFY_REFLECT(LVN_ITEMACTIVATE, &CPListCtrl::OnItemActivate)
    ON_NOTIFY_REFLECT(NM_CUSTOMDRAW, &CPListCtrl::OnCustomDraw)
    ON_COMMAND(CPListCtrl::kSelectAll, &CPListCtrl::OnSelectAllCommand)
END_MESSAGE_MAP()

CPListCtrl::CPListCtrl() = default;

CPListCtrl::~CPListCtrl()
{
    if (m_doc && m_observer.cookie != -1)
        m_doc->RemoveObserver(&m_observer);
    if (m_images)
        ImageList_Destroy(m_images);
}

void CPListCtrl::XSDocObserver::OnNotify(IPDocObserver*, UINT hint, LPARAM param) { m_owner->OnDocumentNotify(hint, param); }

BOOL CPListCtrl::CreateList(DWORD style, const RECT& rect, CWnd* parent, UINT id, CPDoc* doc)
{
    m_doc = doc;
    m_renderer.SetDocument(doc);
    if (!CListCtrl::Create((style & ~LVS_TYPEMASK) | LVS_ICON | LVS_SHOWSELALWAYS, rect, parent, id))
        return FALSE;
    if (doc)
        doc->AddObserver(&m_observer);
    return TRUE;
}

int CPListCtrl::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CListCtrl::OnCreate(lpCreateStruct) == -1)
        return -1;
    // The graphics object the thumbnails are drawn with; without it there is no list. Nothing
    // is drawn before the list is first painted.
    if (!m_renderer.Create(m_hWnd))
        return -1;
    m_renderer.WaitForFirstPaint();
    return 0;
}

void CPListCtrl::OnDestroy()
{
    // The document may go before this object does: nothing refers to it after the window.
    if (m_doc && m_observer.cookie != -1)
        m_doc->RemoveObserver(&m_observer);
    m_observer.cookie = -1;
    m_observer.subject = nullptr;
    m_doc = nullptr;
    m_renderer.OnDocumentClosing();
    m_renderer.SetDocument(nullptr);
    CListCtrl::OnDestroy();
}

void CPListCtrl::ApplyImageList()
{
    const SIZE item = m_renderer.ItemSize();
    const int count = m_doc ? m_doc->Slides()->GetCount() : 0;
    HIMAGELIST images = ImageList_Create(std::max(1, int(item.cx)), std::max(1, int(item.cy)), ILC_COLOR32, std::max(1, count), 1);
    ImageList_SetImageCount(images, UINT(std::max(1, count)));
    SetImageList(images, LVSIL_NORMAL);
    if (m_images)
        ImageList_Destroy(m_images);
    m_images = images;
    const int columnsGap = m_pane ? 0 : m_renderer.HorizontalGap();
    SendMessage(LVM_SETICONSPACING, 0, MAKELPARAM(item.cx + columnsGap, item.cy + kVerticalGap));
}

void CPListCtrl::UpdateSpacing()
{
    ApplyImageList();
    Invalidate();
}

void CPListCtrl::InitThumbnails()
{
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    m_renderer.SetClientWidth(client.right);
    m_renderer.StartRender(false);
    ApplyImageList();
    FillItems();
}

void CPListCtrl::SetPaneMode()
{
    m_pane = true;
    m_renderer.SetPaneMode();
}

void CPListCtrl::FillItems()
{
    if (!m_doc)
        return;
    Guard guard(m_guard);
    SetRedraw(FALSE);
    DeleteAllItems();
    CPSlideCollection* slides = m_doc->Slides();
    for (int i = 0; i < slides->GetCount(); ++i)
        InsertSlideItem(slides->GetAt(i).get());
    CPSlide* current = m_doc->GetSelection()->GetCurrentSlide();
    const int selected = current ? std::max(0, current->GetIndex()) : 0;
    SetRedraw(TRUE);
    if (selected < GetItemCount())
        SetItemState(selected, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    Invalidate();
}

void CPListCtrl::InsertSlideItem(CPSlide* slide)
{
    if (!slide)
        return;
    const int index = std::max(0, slide->GetIndex());
    CString name;
    slide->GetDisplayName(name);
    InsertItem(LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM, index, name.GetString(), 0, 0, index, LPARAM(slide->GetId()));
}

CPSlide* CPListCtrl::SlideOfItem(int item) const
{
    if (!m_doc || item < 0 || item >= GetItemCount())
        return nullptr;
    CPSlideCollection* slides = m_doc->Slides();
    const int at = slides->IndexOfId(int(GetItemData(item)));
    return at >= 0 ? slides->GetAt(at).get() : nullptr;
}

int CPListCtrl::ItemOfSlide(int slideId) const
{
    LVFINDINFO find{};
    find.flags = LVFI_PARAM;
    find.lParam = LPARAM(slideId);
    return FindItem(&find);
}

void CPListCtrl::SortByPosition()
{
    if (m_doc)
        SortItems(&ComparePositions, DWORD_PTR(m_doc->Slides()));
}

void CPListCtrl::SelectAll()
{
    for (int i = 0; i < GetItemCount(); ++i)
        SetItemState(i, LVIS_SELECTED, LVIS_SELECTED);
}

void CPListCtrl::OnDocumentNotify(UINT hint, LPARAM param)
{
    if (m_guard || !m_doc)
        return;
    Guard guard(m_guard);
    switch (hint) {
    case 6:
    case 65536:
    case 65538:
    case 65539:
    case 65540:
    case 65541:
    case 65542:
        for (const auto& slide : m_doc->GetSelection()->GetSlides()->Elements())
            m_renderer.RenderSlide(slide.get());
        Invalidate();
        break;
    case 65543:
        if (param == 0 || param == 1)
            m_renderer.RenderAll();
        else
            for (const auto& slide : m_doc->GetSelection()->GetSlides()->Elements())
                m_renderer.RenderSlide(slide.get());
        Invalidate();
        break;
    case 65544:
        Invalidate();
        break;
    case CPDoc::kHintGoToSlide: {
        for (int i = 0; i < GetItemCount(); ++i)
            SetItemState(i, 0, LVIS_SELECTED);
        int last = 0;
        for (const auto& slide : m_doc->GetSelection()->GetSlides()->Elements()) {
            last = std::max(0, slide->GetIndex());
            SetItemState(last, LVIS_SELECTED, LVIS_SELECTED);
        }
        EnsureVisible(last, FALSE);
        break;
    }
    case CPDoc::kHintSlidesChanged:
    case CPDoc::kHintOpened:
        m_renderer.StartRender(false);
        ApplyImageList();
        m_guard = false; // the refill selects under its own guard
        FillItems();
        break;
    case CPDoc::kHintPageSetup:
        m_renderer.StartRender(false);
        ApplyImageList();
        break;
    case CPDoc::kHintClosing:
        m_renderer.OnDocumentClosing();
        break;
    case CPDoc::kHintSlideInserted: {
        auto* slide = reinterpret_cast<CPSlide*>(param);
        if (!slide || m_doc->Slides()->IndexOfId(slide->GetId()) < 0)
            break;
        m_renderer.RenderSlide(slide);
        ApplyImageList();
        InsertSlideItem(slide);
        SortByPosition();
        for (int i = 0; i < GetItemCount(); ++i)
            SetItemState(i, 0, LVIS_SELECTED);
        const int item = ItemOfSlide(slide->GetId());
        SetItemState(item, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        EnsureVisible(item, FALSE);
        break;
    }
    default:
        break;
    }
}

void CPListCtrl::OnSize(UINT nType, int cx, int cy)
{
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    if (!::EqualRect(&client, &m_client)) {
        m_client = client;
        m_renderer.SetClientWidth(client.right);
        // The pane's column is fitted by a new render; the grid spreads its columns.
        if (m_pane)
            m_renderer.StartRender(true);
        else
            m_renderer.Layout();
        ApplyImageList();
    }
    CListCtrl::OnSize(nType, cx, cy);
}

BOOL CPListCtrl::OnEraseBkgnd(CDC*) { return FALSE; }

void CPListCtrl::OnPaint()
{
    // The first paint draws the thumbnails (the update region it adds is painted now).
    m_renderer.OnPaint();
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    CXTMemDC memory(&dc, client, XTPColorManager()->GetColor(5));
    if (memory.m_hDC)
        SendMessage(WM_PRINTCLIENT, WPARAM(memory.m_hDC), 4); // the client area
}

void CPListCtrl::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (nChar == VK_RETURN && GetParent())
        GetParent()->SendMessage(kOpenMessage, 0, 0);
    else if (nChar == VK_DELETE && m_doc)
        m_doc->GetSelection()->DeleteSlides(1);
    // In the slide pane a page is one slide: the next or the previous one shows, as the pane's
    // arrow keys show it (the list's own page would skip the slides between).
    if (m_pane && (nChar == VK_NEXT || nChar == VK_PRIOR)) {
        DefWindowProc(WM_KEYDOWN, nChar == VK_NEXT ? VK_DOWN : VK_UP, MAKELPARAM(nRepCnt, nFlags));
        return;
    }
    CListCtrl::OnKeyDown(nChar, nRepCnt, nFlags);
}

// ---- selection ----

void CPListCtrl::OnItemChanged(NMHDR* pNotify, LRESULT* pResult)
{
    *pResult = 0;
    const auto* change = reinterpret_cast<const NMLISTVIEW*>(pNotify);
    if (m_guard || !m_doc || !(change->uChanged & LVIF_STATE))
        return;
    const bool was = change->uOldState & LVIS_SELECTED, is = change->uNewState & LVIS_SELECTED;
    if (was == is)
        return;
    CPSlide* slide = SlideOfItem(change->iItem);
    if (!slide)
        return;
    Guard guard(m_guard);
    CPSelection* selection = m_doc->GetSelection();
    if (is) {
        // The only selected slide was just let go: the next one replaces it.
        selection->SelectSlide(slide, m_pendingReplace ? kSelectReplace : kSelectAdd);
        m_pendingReplace = false;
    } else if (selection->GetSlideCount() < 2) {
        m_pendingReplace = true;
    } else {
        selection->SelectSlide(slide, kSelectRemove);
    }
}

void CPListCtrl::OnItemActivate(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    if (GetSelectedCount() > 0 && GetParent())
        GetParent()->SendMessage(kOpenMessage, 0, 0);
}

// ---- context menu ----

void CPListCtrl::OnContextMenu(CWnd* pWnd, CPoint point)
{
    if (pWnd && pWnd->m_hWnd != m_hWnd) {
        CListCtrl::OnContextMenu(pWnd, point);
        return;
    }
    POINT client = point;
    ScreenToClient(&client);
    const int hit = HitTest(CPoint(client.x, client.y));
    if (hit < 0 || !GetItemState(hit, LVIS_SELECTED)) {
        for (int i = 0; i < GetItemCount(); ++i)
            SetItemState(i, 0, LVIS_SELECTED);
        if (hit >= 0)
            SetItemState(hit, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
    CXTPCommandBars* bars = CQVApp::GetCommandBars();
    if (!bars)
        return;
    const bool slides = GetSelectedCount() > 0;
    CMenu menu;
    if (!menu.LoadMenu(slides ? kSlidesMenu : kEmptyMenu))
        return;
    HMENU popup = menu.GetSubMenuHandle(0);
    if (!popup)
        return;
    // The pane has no slide to open in place of the list.
    if (slides && m_pane)
        ::DeleteMenu(popup, kOpenSlide, MF_BYCOMMAND);
    CMenu shown;
    shown.Attach(popup);
    CXTPCommandBars::TrackPopupMenu(&shown, TPM_RIGHTBUTTON, point.x, point.y, AfxGetMainWnd());
    shown.Detach();
}

// ---- drag and drop ----

void CPListCtrl::OnBeginDrag(NMHDR* pNotify, LRESULT* pResult)
{
    *pResult = 0;
    m_dragItem = reinterpret_cast<const NMLISTVIEW*>(pNotify)->iItem;
    m_dragging = true;
    m_drop = -1;
    ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
    SetCapture();
}

int CPListCtrl::DropPosition(POINT pt) const
{
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    if (pt.y > client.bottom)
        return -1;
    const SIZE item = m_renderer.ItemSize();
    const int gap = m_pane ? 0 : m_renderer.HorizontalGap();
    const int columns = std::max(1, int(client.right / std::max(1, int(item.cx + gap))));
    const int first = GetTopIndex(), last = std::min(GetItemCount(), first + GetCountPerPage() + columns);
    for (int i = first, k = 0; i < last; ++i, ++k) {
        RECT box = ItemBox(i);
        ::OffsetRect(&box, gap / 2, 0);
        if (k % columns == 0 && pt.x < box.left && pt.y >= box.top && pt.y < box.bottom + kVerticalGap)
            return i;
        if (k % columns == columns - 1 || i == GetItemCount() - 1)
            box.right = client.right;
        box.bottom += kVerticalGap;
        if (::PtInRect(&box, pt))
            return i + 1;
    }
    return -1;
}

RECT CPListCtrl::ItemBox(int item) const
{
    POINT p{}, origin{};
    GetItemPosition(item, &p);
    GetOrigin(&origin);
    const SIZE size = m_renderer.ItemSize();
    return RECT{p.x - origin.x, p.y - origin.y, p.x - origin.x + size.cx, p.y - origin.y + size.cy};
}

void CPListCtrl::OnMouseMove(UINT nFlags, CPoint point)
{
    if (!m_tracking) {
        TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 0};
        m_tracking = ::TrackMouseEvent(&track) != FALSE;
        Invalidate();
    }
    if (m_dragging) {
        POINT screen = point;
        ClientToScreen(&screen);
        const bool overList = ::WindowFromPoint(screen) == m_hWnd;
        ::SetCursor(::LoadCursorW(nullptr, overList ? IDC_HAND : IDC_NO));
        if (overList)
            m_drop = DropPosition(point);
    }
    UINT flags = 0;
    const int hit = HitTest(point, &flags);
    m_hot = (flags & LVHT_ONITEMICON) ? hit : -1;
    Invalidate(FALSE);
    CListCtrl::OnMouseMove(nFlags, point);
}

void CPListCtrl::OnMouseLeave()
{
    // The next move asks for the leave notice again.
    m_tracking = false;
    m_hot = -1;
    Invalidate(FALSE);
    CListCtrl::OnMouseLeave();
}

void CPListCtrl::OnRButtonDown(UINT nFlags, CPoint point)
{
    if (m_dragging) {
        ::ReleaseCapture();
        ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
        m_dragging = false;
        m_drop = -1;
        Invalidate();
        return;
    }
    CListCtrl::OnRButtonDown(nFlags, point);
}

void CPListCtrl::OnLButtonUp(UINT nFlags, CPoint point)
{
    if (m_dragging) {
        ::ReleaseCapture();
        m_dragging = false;
        ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
        POINT screen = point;
        ClientToScreen(&screen);
        if (::WindowFromPoint(screen) == m_hWnd)
            MoveSelectedTo(DropPosition(point));
        m_drop = -1;
    }
    CListCtrl::OnLButtonUp(nFlags, point);
}

void CPListCtrl::MoveSelectedTo(int target)
{
    if (!m_doc)
        return;
    if (target < 0 || target > GetItemCount())
        target = GetItemCount();
    int position = target - 1;
    struct Moved {
        std::u16string text;
        int id;
    };
    std::vector<Moved> moved;
    CPSlideCollection* slides = m_doc->Slides();
    // The selected items leave one by one, first first, each slide moving with its item.
    for (int item = GetNextItem(-1, LVNI_SELECTED); item >= 0; item = GetNextItem(-1, LVNI_SELECTED)) {
        if (item < target)
            --target;
        moved.push_back(Moved{std::u16string(GetItemText(item, 0).GetString()), int(GetItemData(item))});
        {
            Guard guard(m_guard);
            DeleteItem(item);
            const int at = slides->IndexOfId(moved.back().id);
            if (at < 0)
                continue;
            if (position < at)
                ++position;
            slides->GetAt(at)->MoveBy(position - at);
        }
    }
    Guard guard(m_guard);
    for (size_t n = 0; n < moved.size(); ++n) {
        const int at = slides->IndexOfId(moved[n].id);
        if (at < 0)
            continue;
        const int item = InsertItem(LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM, target + int(n), moved[n].text.c_str(), 0, 0, at,
                                    LPARAM(moved[n].id));
        SetItemState(item, LVIS_SELECTED, LVIS_SELECTED);
    }
    SortByPosition();
    Invalidate();
}

// ---- drawing ----

void CPListCtrl::OnCustomDraw(NMHDR* pNotify, LRESULT* pResult)
{
    auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(pNotify);
    switch (draw->nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
        *pResult = CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT;
        return;
    case CDDS_ITEMPREPAINT:
        DrawItem(draw->nmcd.hdc, int(draw->nmcd.dwItemSpec), draw->nmcd.uItemState);
        *pResult = CDRF_SKIPDEFAULT;
        return;
    case CDDS_POSTPAINT:
        if (m_dragging)
            DrawMarker(draw->nmcd.hdc);
        *pResult = CDRF_DODEFAULT;
        return;
    default:
        *pResult = CDRF_DODEFAULT;
        return;
    }
}

void CPListCtrl::DrawItem(HDC dc, int item, UINT state)
{
    const RECT box = ItemBox(item);
    const SIZE inner = m_renderer.InnerSize();
    const RECT in{box.left + kMargin, box.top + kMargin, box.left + kMargin + inner.cx, box.top + kMargin + inner.cy};
    const bool selected = state & CDIS_SELECTED;
    if (selected || item == m_hot) {
        HPEN pen = CreatePen(PS_SOLID, selected ? 3 : 1, GetSysColor(COLOR_HIGHLIGHT));
        HGDIOBJ oldPen = SelectObject(dc, pen);
        HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
        Rectangle(dc, box.left, box.top, box.right, box.bottom);
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
        DeleteObject(pen);
    }
    // A black one-pixel frame two pixels outside the thumbnail.
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, in.left - 2, in.top - 2, in.right + 2, in.bottom + 2);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    CPSlide* slide = m_doc && item < m_doc->Slides()->GetCount() ? m_doc->Slides()->GetAt(item).get() : nullptr;
    if (slide)
        m_renderer.DrawThumbnail(dc, slide->GetId(), in);
    // The number ends at the thumbnail's right edge; a hidden slide's is crossed out.
    const std::u16string number = Number(item + 1);
    RECT label{in.left, in.bottom + 4, in.right, in.bottom + 20};
    DrawTextW(dc, number.c_str(), int(number.size()), &label, DT_CALCRECT | DT_WORDBREAK | DT_RIGHT);
    const int width = label.right - label.left + 4;
    label = RECT{in.right - width, in.bottom + 4, in.right, in.bottom + 4 + (label.bottom - label.top) + 2};
    FillRect(dc, &label, GetSysColorBrush(COLOR_WINDOW));
    if (slide && qvshow::anim::IsHidden(slide->Animation())) {
        HPEN grey = CreatePen(PS_SOLID, 2, GetSysColor(COLOR_GRAYTEXT));
        HGDIOBJ old = SelectObject(dc, grey);
        HGDIOBJ hollow = SelectObject(dc, GetStockObject(NULL_BRUSH));
        Rectangle(dc, label.left, label.top, label.right, label.bottom);
        MoveToEx(dc, label.left, label.top, nullptr);
        LineTo(dc, label.right, label.bottom);
        SelectObject(dc, hollow);
        SelectObject(dc, old);
        DeleteObject(grey);
    }
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    DrawTextW(dc, number.c_str(), int(number.size()), &label, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void CPListCtrl::DrawMarker(HDC dc)
{
    if (m_drop < 0 || GetItemCount() == 0)
        return;
    const RECT box = ItemBox(std::max(0, std::min(m_drop, GetItemCount()) - 1));
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
    // A line between the items with a small triangle at each end pointing along it.
    POINT a{}, b{};
    if (m_pane) {
        const int y = m_drop == 0 ? box.top : box.bottom + kVerticalGap / 2;
        a = POINT{box.left + 4 * kMargin, y};
        b = POINT{box.right - 4 * kMargin, y};
        const POINT left[3] = {{a.x, y - kMargin}, {a.x + kMargin, y}, {a.x, y + kMargin}};
        const POINT right[3] = {{b.x, y - kMargin}, {b.x - kMargin, y}, {b.x, y + kMargin}};
        Polygon(dc, left, 3);
        Polygon(dc, right, 3);
    } else {
        const int x = m_drop == 0 ? box.left : box.right + m_renderer.HorizontalGap() / 2;
        a = POINT{x, box.top + 2 * kMargin};
        b = POINT{x, box.bottom - 2 * kMargin};
        const POINT top[3] = {{x - kMargin, a.y}, {x, a.y + kMargin}, {x + kMargin, a.y}};
        const POINT bottom[3] = {{x - kMargin, b.y}, {x, b.y - kMargin}, {x + kMargin, b.y}};
        Polygon(dc, top, 3);
        Polygon(dc, bottom, 3);
    }
    MoveToEx(dc, a.x, a.y, nullptr);
    LineTo(dc, b.x, b.y);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
}
