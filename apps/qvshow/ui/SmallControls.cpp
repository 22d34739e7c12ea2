/*
 * Turns zoom text into factors and back, paints and edits colour swatches, shows a scheme bitmap,
 * fills context menus and saves the animation list's rows. The zoom box sends a query along the
 * frame's command routing, lists the answer and takes from it the bounds for typed numbers. The
 * swatches share two process-wide variables, the selected window and the mouse state, so that a
 * drag carries the selection from one to the next. A context menu has to be loaded before items
 * are inserted into it. Animation items pass their kind through SetKind, both when made and when
 * loaded, so that icon and sort order follow it.
 */
#include "apps/qvshow/ui/SmallControls.h"

#include "apps/qvshow/ui/PView.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/CmdTarget.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/Menu.h"
#include "platform/user/WinUser.h"
#include "support/qvtool/misc/ColorDialog.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

// The number of an entry or typed text without its "%" (the C library's reading: leading
// digits, 0 without any).
int NumberOf(const CString& text)
{
    std::string digits;
    for (char16_t c : std::u16string_view(text.GetString(), size_t(text.GetLength())))
        if (c != u'%')
            digits.push_back(c < 128 ? char(c) : '?');
    // The sign is dropped wherever it stands, so "75%" gives 75. Characters beyond ASCII have
    // become '?', which ends the number.
    return std::atoi(digits.c_str());
}

CString PercentText(int p)
{
    const std::string s = std::to_string(p) + "%";
    return CString(std::u16string(s.begin(), s.end()).c_str());
}

} // namespace

// ---- zoom box ----

IMPLEMENT_DYNCREATE(CPZoomComboBox, CXTPControlComboBox)

CPZoomComboBox::CPZoomComboBox()
{
    // The fit text is the part after the last line feed, or the whole string without one. If the
    // load fails it stays empty, and GetZoomFromText then has no text to answer -1 for.
    CString all;
    if (all.LoadString(kFitStrings)) {
        const int cut = all.ReverseFind(u'\n');
        m_fitText = cut < 0 ? all : all.Mid(cut + 1);
    }
}

CPZoomComboBox::~CPZoomComboBox() = default;

void CPZoomComboBox::OnSetPopup(CCmdTarget* frame)
{
    if (!frame)
        return;
    PZoomNotify query;
    query.hdr.idFrom = CPView::kZoomControl;
    query.hdr.code = CPView::kQueryZoom;
    LRESULT result = 0;
    AFX_NOTIFY notify{&result, &query.hdr};
    // Being handled is not enough: a handler that leaves the result at 0 has given no list, and
    // the box keeps its entries.
    if (!frame->OnCmdMsg(CPView::kZoomControl, int(MAKELONG(CPView::kQueryZoom, WM_NOTIFY)), &notify, nullptr) ||
        result == 0)
        return;
    FillList(query.list);
}

void CPZoomComboBox::FillList(const CString& list)
{
    ResetContent();
    int start = 0;
    // For "50%\n100%", 8 characters long, start runs 0, 4, 9 and the loop ends. After a trailing
    // line feed one more pass finds an empty entry and skips it.
    while (start <= list.GetLength()) {
        int end = list.Find(u'\n', start);
        if (end < 0)
            end = list.GetLength();
        const CString entry = list.Mid(start, end - start);
        if (!entry.IsEmpty()) {
            AddString(entry);
            // An entry without a number reads as 0 and must not pull the lower bound down to 0.
            if (const int n = NumberOf(entry)) {
                m_min = std::min(m_min, n);
                m_max = std::max(m_max, n);
            }
        }
        start = end + 1;
    }
}

float CPZoomComboBox::GetZoomFromText() const
{
    const CString text = GetEditText();
    // Without the first test an empty edit field would match an empty fit text and read as
    // fitting.
    if (!m_fitText.IsEmpty() && text == m_fitText)
        return -1.0f;
    const int n = NumberOf(text);
    if (n == 0)
        return 0.0f;
    // Before the list has been filled there are no bounds to keep to.
    const int kept = m_min <= m_max ? std::clamp(n, m_min, m_max) : n;
    // With bounds of 10 and 400, a typed "1000%" is held at 400 and gives 4.0.
    return float(kept) / 100.0f;
}

void CPZoomComboBox::ShowZoom(float factor)
{
    const int p = int(factor * 100.0f);
    const int sel = GetCurSel();
    const CString current = sel >= 0 ? GetLBText(sel) : GetEditText();
    // A box that already reads this percentage is left alone, so a typed "75" stays as typed for
    // 0.75. Empty text also counts as 0, hence the second test.
    if (NumberOf(current) == p && !current.IsEmpty())
        return;
    const CString text = PercentText(p);
    const int found = FindStringExact(-1, text);
    if (found >= 0) {
        if (found != sel)
            SetCurSel(found);
    } else {
        // With an old entry still selected, the next call would compare against that entry's text
        // instead of the edit field's.
        SetCurSel(-1);
        SetEditText(text);
    }
}

void CPZoomComboBox::Copy(CXTPControl* pControl, BOOL bRecursive)
{
    CXTPControlComboBox::Copy(pControl, bRecursive);
    // The base copy knows nothing of these members; without the bounds the copy would not clamp
    // until its own list was filled.
    if (auto* other = dynamic_cast<CPZoomComboBox*>(pControl)) {
        m_fitText = other->m_fitText;
        m_min = other->m_min;
        m_max = other->m_max;
    }
}

// ---- colour swatch ----

namespace {

HWND g_selectedSwatch = nullptr;
// Set by a press on one swatch and read by whichever swatch the mouse moves over next.
bool g_swatchMouseDown = false;

LPCTSTR SwatchClass()
{
    // Registered once, on first use. Without CS_DBLCLKS no double-click message would arrive, and
    // the colour dialog would never open.
    static const LPCTSTR cls = AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW);
    return cls;
}

} // namespace

CPColorButton::CPColorButton() = default;
CPColorButton::~CPColorButton() = default;

HWND CPColorButton::SelectedSwatch() { return g_selectedSwatch; }

BOOL CPColorButton::Create(LPCTSTR name, DWORD style, const RECT& rect, CWnd* parent, UINT id, void*)
{
    return CWnd::Create(SwatchClass(), name, style, rect, parent, id, nullptr);
}

void CPColorButton::SetColor(COLORREF colour)
{
    m_colour = colour;
    if (m_hWnd)
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CPColorButton::Select()
{
    // The swatch that loses the selection must repaint to drop its dotted frame; a handle whose
    // window is gone is skipped.
    if (g_selectedSwatch && g_selectedSwatch != m_hWnd && ::IsWindow(g_selectedSwatch))
        ::InvalidateRect(g_selectedSwatch, nullptr, TRUE);
    g_selectedSwatch = m_hWnd;
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

LRESULT CPColorButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = ::BeginPaint(m_hWnd, &ps);
        RECT r;
        ::GetClientRect(m_hWnd, &r);
        HBRUSH fill = CreateSolidBrush(m_colour);
        const bool selected = g_selectedSwatch == m_hWnd;
        HPEN pen = CreatePen(selected ? PS_DOT : PS_SOLID, 1, selected ? RGB(0, 0, 0) : GetSysColor(COLOR_BTNFACE));
        HGDIOBJ oldBrush = SelectObject(dc, fill);
        HGDIOBJ oldPen = SelectObject(dc, pen);
        Rectangle(dc, r.left, r.top, r.right, r.bottom);
        // The old pen and brush go back first, since GDI objects must not be deleted while
        // selected into a device context.
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBrush);
        DeleteObject(pen);
        DeleteObject(fill);
        ::EndPaint(m_hWnd, &ps);
        return 0;
    }
    case WM_LBUTTONDOWN:
        Select();
        g_swatchMouseDown = true;
        return 0;
    case WM_MOUSEMOVE:
        if (g_swatchMouseDown)
            Select();
        return 0;
    case WM_LBUTTONUP: g_swatchMouseDown = false; return 0;
    // Leaves the switch instead of returning, so the base class still handles the focus change.
    case WM_SETFOCUS: Select(); break;
    case WM_LBUTTONDBLCLK: {
        CXTPColorDialog dlg(m_colour, m_colour, 0, this);
        if (dlg.DoModal() == IDOK && dlg.GetColor() != m_colour) {
            // The colour is stored before the parent hears of it, so GetColor and the message's
            // wParam agree.
            SetColor(dlg.GetColor());
            if (HWND parent = ::GetParent(m_hWnd))
                ::SendMessageW(parent, kColorChanged, WPARAM(m_colour), 0);
        }
        return 0;
    }
    default: break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// ---- scheme preview ----

CPColorSchemePreview::CPColorSchemePreview() = default;
CPColorSchemePreview::~CPColorSchemePreview() = default;

LRESULT CPColorSchemePreview::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_PAINT)
        return CWnd::WindowProc(message, wParam, lParam);
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    if (m_bitmap) {
        HDC mem = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(mem, m_bitmap);
        BitBlt(dc, 0, 0, 103, 75, mem, 0, 0, SRCCOPY);
        // The bitmap is borrowed from the owner: it is taken out of the memory context again and
        // not deleted here.
        SelectObject(mem, old);
        DeleteDC(mem);
    }
    ::EndPaint(m_hWnd, &ps);
    return 0;
}

// ---- context menu ----

CPContextMenuInfo::CPContextMenuInfo() = default;

CPContextMenuInfo::~CPContextMenuInfo()
{
    if (m_menu.m_hMenu)
        m_menu.DestroyMenu();
}

BOOL CPContextMenuInfo::LoadMenu(UINT id) { return m_menu.LoadMenu(id); }

void CPContextMenuInfo::AddItem(UINT command, UINT stringId) { m_items.emplace(command, std::make_pair(command, stringId)); }

void CPContextMenuInfo::InsertItems(int position)
{
    HMENU popup = m_menu.m_hMenu ? ::GetSubMenu(m_menu.m_hMenu, 0) : nullptr;
    // The separator follows the last item: nothing added, nothing inserted.
    if (!popup || m_items.empty())
        return;
    // With position 2 and commands 10 and 20, the items land at 2 and 3 and the separator at 4.
    for (const auto& [command, pair] : m_items) {
        CString text;
        text.LoadString(pair.second);
        ::InsertMenuW(popup, UINT(position++), MF_BYPOSITION | MF_STRING, pair.first, text.GetString());
    }
    ::InsertMenuW(popup, UINT(position), MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
}

void CPContextMenuInfo::RemoveCommand(UINT command)
{
    // Takes the entry out of the popup only; m_items keeps an added command, and a later
    // InsertItems would insert it again.
    if (HMENU popup = m_menu.m_hMenu ? ::GetSubMenu(m_menu.m_hMenu, 0) : nullptr)
        ::DeleteMenu(popup, command, MF_BYCOMMAND);
}

// ---- animation rows ----

namespace AnimationUI {

IMPLEMENT_DYNCREATE(CPAnimationRecordItemStart, CXTPReportRecordItem)
IMPLEMENT_DYNCREATE(CPAnimationRecordItemType, CXTPReportRecordItem)
IMPLEMENT_DYNCREATE(CPAnimationRecord, CXTPReportRecord)
IMPLEMENT_DYNCREATE(CPSequenceRecord, CXTPReportRecord)

CPAnimationRecordItemStart::CPAnimationRecordItemStart(int kind) { SetKind(kind); }
CPAnimationRecordItemStart::~CPAnimationRecordItemStart() = default;

void CPAnimationRecordItemStart::SetKind(int kind)
{
    m_kind = kind;
    // Kind 2 shows icon 1, and kind 1 shows none, which is what -1 means.
    static constexpr int kIcons[3] = {0, -1, 1};
    if (kind >= 0 && kind < 3)
        SetIconIndex(kIcons[kind]);
    SetGroupPriority(kind);
    SetSortPriority(GetGroupPriority());
}

void CPAnimationRecordItemStart::DoPropExchange(CXTPPropExchange* pPX)
{
    CXTPReportRecordItem::DoPropExchange(pPX);
    int kind = m_kind;
    // A local copy is exchanged, not m_kind, so that a loaded value goes through SetKind and
    // updates icon and priorities too.
    PX_Int(pPX, u"Start", kind, 0);
    if (pPX->IsLoading())
        SetKind(kind);
}

CPAnimationRecordItemType::CPAnimationRecordItemType(int kind) { SetKind(kind); }
CPAnimationRecordItemType::~CPAnimationRecordItemType() = default;

void CPAnimationRecordItemType::SetKind(int kind)
{
    m_kind = kind;
    // Icons 0 and 1 belong to the start items, so the types begin at 2.
    if (kind >= 0 && kind < 4)
        SetIconIndex(kind + 2);
    SetGroupPriority(kind);
    SetSortPriority(GetGroupPriority());
}

void CPAnimationRecordItemType::DoPropExchange(CXTPPropExchange* pPX)
{
    CXTPReportRecordItem::DoPropExchange(pPX);
    int kind = m_kind;
    PX_Int(pPX, u"Type", kind, 0);
    if (pPX->IsLoading())
        SetKind(kind);
}

CPAnimationRecord::CPAnimationRecord()
{
    // The order fixes the columns: DoPropExchange looks for the start item at index 1 and the type
    // item at index 2.
    AddItem(new CXTPReportRecordItemText(u"NULL"));
    m_start = static_cast<CPAnimationRecordItemStart*>(AddItem(new CPAnimationRecordItemStart));
    m_type = static_cast<CPAnimationRecordItemType*>(AddItem(new CPAnimationRecordItemType));
    AddItem(new CXTPReportRecordItemText(u"NULL"));
}

CPAnimationRecord::~CPAnimationRecord() = default;

BOOL CPAnimationRecord::DoPropExchange(CXTPPropExchange* pPX)
{
    // The constructor's four items must make way for the loaded ones. Until the lookup after the
    // base call, m_start and m_type point to removed items.
    if (pPX->IsLoading())
        RemoveAll();
    const BOOL ok = CXTPReportRecord::DoPropExchange(pPX);
    if (pPX->IsLoading()) {
        // The items made by the load, found again by class.
        m_start = dynamic_cast<CPAnimationRecordItemStart*>(GetItem(1));
        // Either pointer is null if the loaded column holds an item of another class.
        m_type = dynamic_cast<CPAnimationRecordItemType*>(GetItem(2));
    }
    return ok;
}

CPSequenceRecord::CPSequenceRecord() = default;
CPSequenceRecord::~CPSequenceRecord() = default;

BOOL CPSequenceRecord::DoPropExchange(CXTPPropExchange* pPX)
{
    // A row saved without a number loads as -1.
    PX_Int(pPX, u"Sequence", m_sequence, -1);
    return CXTPReportRecord::DoPropExchange(pPX);
}

void RegisterAnimationRecordClasses()
{
    XTPRegisterReportClass(RUNTIME_CLASS(CPAnimationRecord));
    XTPRegisterReportClass(RUNTIME_CLASS(CPSequenceRecord));
    XTPRegisterReportClass(RUNTIME_CLASS(CPAnimationRecordItemStart));
    XTPRegisterReportClass(RUNTIME_CLASS(CPAnimationRecordItemType));
}

} // namespace AnimationUI
