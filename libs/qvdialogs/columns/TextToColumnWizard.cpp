/*
 * Runs a modal wizard that previews a provider's lines and ends with a splitter set up as the user
 * chose. Do gives the pages their lines, shows the sheet and, on Finish, asks the chosen page for
 * its splitter through GetConvertor. The method page leads to the delimited or the fixed page by
 * returning that page's template id. The two list pages share a base that shows one page of lines
 * at a time and keeps the number of the first line in a separate scroll bar. Choices outlast a run
 * through the pointers in CST2CMemory.
 */
#include "libs/qvdialogs/columns/TextToColumnWizard.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/Display.h"
#include "platform/user/ScrollBar.h"
#include "platform/user/WinUser.h"

#include <algorithm>
#include <string>

namespace {

// The order has to match m_ids.standardBoxes: check box i stands for character i here.
constexpr WCHAR kStandardChars[5] = {u'\t', u' ', u';', u',', u'.'};

int WheelLines()
{
    UINT lines = 3;
    if (!::SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0))
        lines = 3;
    return int(lines);
}

int TextLength(LPCWSTR text) { return text ? int(std::char_traits<char16_t>::length(text)) : 0; }

void PostWizardButtons(HWND page, DWORD flags)
{
    if (HWND sheet = ::GetParent(page))
        ::PostMessageW(sheet, PSM_SETWIZBUTTONS, 0, LPARAM(flags));
}

} // namespace

// ---- the list pages ----

IMPLEMENT_DYNAMIC(CST2CListPage, CPropertyPage)

CST2CMemory CST2CMemory::Library()
{
    // These are static members of the pages, so the choices last from one wizard to the next
    // within the process. The constructors that take a CST2CMemory can work on other storage.
    return {&CST2CMethodDlg::m_GlobalFixed, &CST2CDelimitedDlg::m_GlobalDelims, &CST2CDelimitedDlg::m_GlobalAsOne,
            &CST2CDelimitedDlg::m_GlobalTQ};
}

CST2CListPage::CST2CListPage(UINT templateId, int listId, int scrollId, const CST2CResources& ids,
                             const CST2CMemory& memory)
    : CPropertyPage(templateId), m_listId(listId), m_scrollId(scrollId), m_ids(ids), m_memory(memory)
{
}

void CST2CListPage::SetLines(CSITextProvider* provider)
{
    m_provider = provider;
    m_lineCount = provider ? provider->GetLineCount() : 0;
}

int CST2CListPage::ScrollPosition() const
{
    HWND bar = ScrollBar();
    return bar ? ::GetScrollPos(bar, SB_CTL) : 0;
}

int CST2CListPage::ScrollLimit() const
{
    SCROLLINFO si = {};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    if (!::GetScrollInfo(ScrollBar(), SB_CTL, &si))
        return 0;
    return std::max(si.nMin, si.nMax - std::max(0, int(si.nPage) - 1));
}

void CST2CListPage::SetScrollPosition(int pos)
{
    ::SetScrollPos(ScrollBar(), SB_CTL, pos, TRUE);
}

// Divides the list's height by the text height in the list's own font: 200 pixels at 16 a row give
// 12 rows. The result is capped at the line count, so with the list at the top each row below
// m_pageSize has a line.
void CST2CListPage::MakePageSize()
{
    RECT client = {};
    ::GetClientRect(m_list.m_hWnd, &client);
    HDC dc = ::GetDC(m_list.m_hWnd);
    HGDIOBJ font = reinterpret_cast<HGDIOBJ>(::SendMessageW(m_list.m_hWnd, WM_GETFONT, 0, 0));
    HGDIOBJ old = font ? ::SelectObject(dc, font) : nullptr;
    SIZE size = {};
    ::GetTextExtentPoint32W(dc, u"I", 1, &size);
    if (old)
        ::SelectObject(dc, old);
    ::ReleaseDC(m_list.m_hWnd, dc);
    m_pageSize = std::min<int>((client.bottom - client.top) / std::max<int>(1, size.cy), m_lineCount);
}

void CST2CListPage::InitScrollBar()
{
    HWND bar = ScrollBar();
    SCROLLINFO si = {};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
    si.nMax = m_lineCount;
    si.nPage = UINT(std::max(0, m_pageSize));
    ::SetScrollInfo(bar, SB_CTL, &si, TRUE);
    if (m_pageSize >= m_lineCount) {
        // Every line fits: the list takes the scroll bar's place.
        RECT barRect = {}, listRect = {};
        ::GetWindowRect(bar, &barRect);
        ::GetWindowRect(m_list.m_hWnd, &listRect);
        ::ShowWindow(bar, SW_HIDE);
        // GetWindowRect gives screen coordinates, while SetWindowPos expects a child's position in
        // its parent's client area.
        POINT corner = {listRect.left, listRect.top};
        ::ScreenToClient(m_hWnd, &corner);
        ::SetWindowPos(m_list.m_hWnd, nullptr, corner.x, corner.y, barRect.right - listRect.left,
                       listRect.bottom - listRect.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void CST2CListPage::MakeScroll(int totalWidth)
{
    RECT client = {};
    ::GetClientRect(m_list.m_hWnd, &client);
    const bool wider = totalWidth > client.right - client.left;
    // Only a change between fitting and overflowing alters the layout; while the state stays the
    // same, the bar is merely repainted.
    if (wider == m_hOverflow) {
        ::InvalidateRect(ScrollBar(), nullptr, TRUE);
        return;
    }
    MakePageSize();
    RECT barRect = {};
    HWND bar = ScrollBar();
    ::GetWindowRect(bar, &barRect);
    ::SetWindowPos(bar, nullptr, 0, 0, barRect.right - barRect.left, client.bottom - client.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    m_hOverflow = wider;
    // One row fewer fits above the list's own horizontal scroll bar.
    if (wider && m_list.GetItemCount() > 0)
        m_list.DeleteItem(m_list.GetItemCount() - 1);
    ::InvalidateRect(bar, nullptr, TRUE);
}

void CST2CListPage::OnVScroll(UINT code, UINT pos)
{
    SCROLLINFO si = {};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    ::GetScrollInfo(ScrollBar(), SB_CTL, &si);
    // The list's horizontal scroll bar takes the room of one row, so a page step is then one line
    // shorter, 9 instead of 10.
    const int page = m_pageSize - (m_hOverflow ? 1 : 0);
    int next = si.nPos;
    switch (code) {
    case SB_LINEUP: --next; break;
    case SB_LINEDOWN: ++next; break;
    case SB_PAGEUP: next -= page; break;
    case SB_PAGEDOWN: next += page; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: next = int(pos); break;
    case SB_TOP: next = si.nMin; break;
    case SB_BOTTOM: next = si.nMax; break;
    default: break;
    }
    next = std::clamp(next, si.nMin, ScrollLimit());
    if (next != si.nPos) {
        // The bar has to hold the new position before the redraw, because the pages' Redraw takes
        // its first line from ScrollPosition.
        SetScrollPosition(next);
        RedrawPreview();
    }
}

BOOL CST2CListPage::OnMouseWheel(UINT, short delta)
{
    // With 10 lines and a page of 10, ScrollLimit still returns 10 - 9 = 1, so without this test
    // the wheel would move a list that fits.
    if (m_pageSize >= m_lineCount)
        return FALSE;
    const int pos = ScrollPosition();
    const int next = std::clamp(pos - WheelLines() * delta / WHEEL_DELTA, 0, ScrollLimit());
    if (next != pos) {
        SetScrollPosition(next);
        RedrawPreview();
    }
    return FALSE;
}

LRESULT CST2CListPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A scroll bar control sends its handle in lParam, while a window's own bars send 0. The extra
    // test for 0 keeps such a message from matching when ScrollBar() is null.
    if (message == WM_VSCROLL && reinterpret_cast<HWND>(lParam) == ScrollBar() && lParam != 0) {
        OnVScroll(LOWORD(wParam), HIWORD(wParam));
        return 0;
    }
    if (message == WM_MOUSEWHEEL)
        OnMouseWheel(LOWORD(wParam), GET_WHEEL_DELTA_WPARAM(wParam));
    return CPropertyPage::WindowProc(message, wParam, lParam);
}

void CST2CListPage::DoDataExchange(CDataExchange* pDX)
{
    CPropertyPage::DoDataExchange(pDX);
    DDX_Control(pDX, m_listId, m_list);
}

BOOL CST2CListPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // The previews are for looking only: the page keeps the focus.
    const NMHDR* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (hdr && int(hdr->idFrom) == m_listId && hdr->code == NM_SETFOCUS) {
        ::SetFocus(m_hWnd);
        *pResult = 0;
        return TRUE;
    }
    return CPropertyPage::OnNotify(wParam, lParam, pResult);
}

// ---- method page ----

IMPLEMENT_DYNCREATE(CST2CMethodDlg, CST2CListPage)

int CST2CMethodDlg::m_GlobalFixed = 1;

CST2CMethodDlg::CST2CMethodDlg() : CST2CMethodDlg(CST2CResources(), CST2CMemory::Library()) {}

CST2CMethodDlg::CST2CMethodDlg(const CST2CResources& ids, const CST2CMemory& memory)
    : CST2CListPage(ids.methodTemplate, ids.methodList, ids.methodScroll, ids, memory),
      m_method(*memory.fixed == 1 ? 0 : 1)
{
}

void CST2CMethodDlg::DoDataExchange(CDataExchange* pDX)
{
    CST2CListPage::DoDataExchange(pDX);
    DDX_Radio(pDX, m_ids.fixedRadio, m_method);
    DDX_Check(pDX, m_ids.blankLines, m_ignoreBlank);
}

BOOL CST2CMethodDlg::OnInitDialog()
{
    const BOOL result = CPropertyPage::OnInitDialog();
    MakePageSize();
    InitScrollBar();
    m_list.InsertColumn(0, u"Data");
    m_list.DeleteAllItems();
    // m_pageSize does not exceed the line count, so i is in range, and without a provider the loop
    // does not run.
    for (int i = 0; i < m_pageSize; ++i) {
        LPCWSTR line = m_provider->GetLine(i);
        m_list.InsertItem(i, line ? line : u"");
    }
    m_list.SetColumnWidth(0, LVSCW_AUTOSIZE);
    m_hOverflow = false;
    MakeScroll(m_list.GetColumnWidth(0));
    CheckRadioButton(m_ids.fixedRadio, m_ids.delimitedRadio, m_method == 0 ? m_ids.fixedRadio : m_ids.delimitedRadio);
    return result;
}

BOOL CST2CMethodDlg::OnSetActive()
{
    PostWizardButtons(m_hWnd, PSWIZB_NEXT);
    return CPropertyPage::OnSetActive();
}

LRESULT CST2CMethodDlg::OnWizardNext()
{
    const bool fixed = IsDlgButtonChecked(m_ids.fixedRadio) == BST_CHECKED;
    *m_memory.fixed = fixed ? 1 : 0;
    m_method = fixed ? 0 : 1;
    // A template id as the result tells the sheet which page comes next, whatever the order of
    // AddPage. The choice has been stored by now, so it is remembered even if the wizard is
    // cancelled later, and Do reads m_method to pick the splitter.
    return fixed ? LRESULT(m_ids.fixedTemplate) : LRESULT(m_ids.delimitedTemplate);
}

void CST2CMethodDlg::Redraw()
{
    const int first = ScrollPosition();
    m_list.DeleteAllItems();
    for (int line = first, row = 0; line < first + m_pageSize && line < m_lineCount; ++line, ++row) {
        LPCWSTR text = m_provider->GetLine(line);
        m_list.InsertItem(row, text ? text : u"");
    }
    m_list.SetColumnWidth(0, LVSCW_AUTOSIZE);
    MakeScroll(m_list.GetColumnWidth(0));
    m_list.Invalidate();
}

// ---- delimited page ----

IMPLEMENT_DYNCREATE(CST2CDelimitedDlg, CST2CListPage)

CString CST2CDelimitedDlg::m_GlobalDelims;
bool CST2CDelimitedDlg::m_GlobalAsOne = false;
WCHAR CST2CDelimitedDlg::m_GlobalTQ = u'"';

CST2CDelimitedDlg::CST2CDelimitedDlg() : CST2CDelimitedDlg(CST2CResources(), CST2CMemory::Library()) {}

CST2CDelimitedDlg::CST2CDelimitedDlg(const CST2CResources& ids, const CST2CMemory& memory)
    : CST2CListPage(ids.delimitedTemplate, ids.delimitedList, ids.delimitedScroll, ids, memory),
      m_splitter(false, 0, u"")
{
    m_splitter.m_treatAsOne = *memory.asOne;
    m_splitter.m_qualifier = *memory.qualifier;
    SetDelimiters(memory.delims->GetString(), memory.delims->GetLength());
}

void CST2CDelimitedDlg::SetDelimiters(LPCWSTR text, int length)
{
    // A longer set is cut so that the terminating zero still fits, and a null text leaves the set
    // empty.
    m_delimCount = std::clamp(text ? length : 0, 0, int(kBufferSize) - 1);
    std::copy(text, text + m_delimCount, m_delims);
    m_delims[m_delimCount] = 0;
}

CSTextToColumnSplitter* CST2CDelimitedDlg::GetConvertor()
{
    // The splitter belongs to the page, so the pointer is good only as long as the page is. This
    // works from members and asks no control, so Do can call it after the sheet has closed.
    m_splitter.SetDelimiterChars(m_delims, m_delimCount);
    return &m_splitter;
}

BOOL CST2CDelimitedDlg::OnInitDialog()
{
    // Filling the controls sends notifications, such as EN_CHANGE from the edit. While m_ready is
    // false, OnCommand only passes them on and does not rebuild the delimiters from controls that
    // are half set.
    m_ready = false;
    const BOOL result = CPropertyPage::OnInitDialog();
    std::u16string others;
    for (int i = 0; i < m_delimCount; ++i) {
        // A set of semicolon and '|' ticks the semicolon's box and leaves '|' for the edit with
        // the other characters.
        const WCHAR* standard = std::find(std::begin(kStandardChars), std::end(kStandardChars), m_delims[i]);
        if (standard != std::end(kStandardChars))
            CheckDlgButton(m_ids.standardBoxes[standard - kStandardChars], BST_CHECKED);
        else if (int(others.size()) < m_othersLimit)
            others += m_delims[i];
    }
    if (!others.empty()) {
        CheckDlgButton(m_ids.othersBox, BST_CHECKED);
        SetDlgItemText(m_ids.othersEdit, others.c_str());
    }
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_GRIDLINES);
    ::SendMessageW(::GetDlgItem(m_hWnd, m_ids.othersEdit), EM_LIMITTEXT, WPARAM(m_othersLimit), 0);

    m_qualifiers.LoadString(m_ids.qualifierString);
    CString none;
    none.LoadString(m_ids.noneString);
    HWND combo = ::GetDlgItem(m_hWnd, m_ids.qualifierList);
    ::SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    for (int i = 0; i < m_qualifiers.GetLength(); ++i) {
        const WCHAR item[2] = {m_qualifiers.GetString()[i], 0};
        ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    }
    ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(none.GetString()));
    // List indexes are taken as indexes into m_qualifiers, and the entry after the last character
    // means no qualifier: with two characters these are 0, 1 and 2.
    int selection = m_qualifiers.GetLength();
    if (m_splitter.m_qualifier != 0) {
        const int at = m_qualifiers.Find(m_splitter.m_qualifier);
        selection = at < 0 ? 0 : at;
    }
    ::SendMessageW(combo, CB_SETCURSEL, WPARAM(selection), 0);
    CheckDlgButton(m_ids.asOneBox, m_splitter.m_treatAsOne ? BST_CHECKED : BST_UNCHECKED);

    MakePageSize();
    InitScrollBar();
    m_list.InsertColumn(0, u"0");
    // Redraw deletes m_columns columns before it builds new ones, so the count has to include the
    // one just inserted.
    m_columns = 1;
    Redraw(true);
    m_ready = true;
    return result;
}

BOOL CST2CDelimitedDlg::OnSetActive()
{
    PostWizardButtons(m_hWnd, PSWIZB_BACK | PSWIZB_FINISH);
    return CPropertyPage::OnSetActive();
}

// The page before this one in the sheet is the fixed page, where the default step back would lead;
// the id goes to the method page instead.
LRESULT CST2CDelimitedDlg::OnWizardBack() { return LRESULT(m_ids.methodTemplate); }

BOOL CST2CDelimitedDlg::OnWizardFinish()
{
    // The remembered delimiters, as-one setting and qualifier change only on Finish; cancelling
    // leaves them as they were.
    m_delims[m_delimCount] = 0;
    *m_memory.delims = CString(m_delims);
    *m_memory.asOne = m_splitter.m_treatAsOne;
    *m_memory.qualifier = m_splitter.m_qualifier;
    return TRUE;
}

void CST2CDelimitedDlg::AddDelimiter(WCHAR c)
{
    if (std::find(m_delims, m_delims + m_delimCount, c) != m_delims + m_delimCount ||
        m_delimCount >= int(kBufferSize) - 1)
        return;
    m_delims[m_delimCount++] = c;
    m_delims[m_delimCount] = 0;
    Redraw(true);
}

void CST2CDelimitedDlg::RemoveDelimiter(WCHAR c)
{
    WCHAR* at = std::find(m_delims, m_delims + m_delimCount, c);
    if (at == m_delims + m_delimCount)
        return;
    // The range includes the terminating zero, so the shorter set still ends properly: removing
    // ';' from ";,." moves ',', '.' and the zero one place down.
    std::copy(at + 1, m_delims + m_delimCount + 1, at);
    --m_delimCount;
    Redraw(true);
}

void CST2CDelimitedDlg::MakeDelimiters()
{
    m_delimCount = 0;
    // While the box is clear, the text in the edit stays there but does not count.
    if (IsDlgButtonChecked(m_ids.othersBox) == BST_CHECKED) {
        CString others;
        GetDlgItemText(m_ids.othersEdit, others);
        m_delimCount = std::min(others.GetLength(), m_othersLimit);
        std::copy(others.GetString(), others.GetString() + m_delimCount, m_delims);
    }
    // Tab, Dot, Comma, Semicolon, Space.
    for (int i : {0, 4, 3, 2, 1}) {
        if (IsDlgButtonChecked(m_ids.standardBoxes[i]) == BST_CHECKED && m_delimCount < int(kBufferSize) - 1)
            m_delims[m_delimCount++] = kStandardChars[i];
    }
    m_delims[m_delimCount] = 0;
    Redraw(true);
}

BOOL CST2CDelimitedDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    if (!m_ready)
        return CPropertyPage::OnCommand(wParam, lParam);
    const int* box = std::find(std::begin(m_ids.standardBoxes), std::end(m_ids.standardBoxes), id);
    if (box != std::end(m_ids.standardBoxes) && code == BN_CLICKED) {
        const WCHAR c = kStandardChars[box - m_ids.standardBoxes];
        if (IsDlgButtonChecked(id) == BST_CHECKED)
            AddDelimiter(c);
        else
            RemoveDelimiter(c);
        return TRUE;
    }
    if (id == m_ids.othersBox && code == BN_CLICKED) {
        MakeDelimiters();
        return TRUE;
    }
    if (id == m_ids.othersEdit && code == EN_CHANGE) {
        // Typing ticks the box by itself, because MakeDelimiters reads the edit only when the box
        // is ticked.
        CheckDlgButton(m_ids.othersBox, BST_CHECKED);
        MakeDelimiters();
        return TRUE;
    }
    if (id == m_ids.asOneBox && code == BN_CLICKED) {
        m_splitter.m_treatAsOne = IsDlgButtonChecked(m_ids.asOneBox) == BST_CHECKED;
        Redraw(false);
        return TRUE;
    }
    if (id == m_ids.qualifierList && code == CBN_SELCHANGE) {
        const int index = int(::SendMessageW(::GetDlgItem(m_hWnd, m_ids.qualifierList), CB_GETCURSEL, 0, 0));
        // The entry after the last character, or no selection at all (-1), gives 0, which the
        // splitter takes as no qualifier.
        m_splitter.m_qualifier =
            index >= 0 && index < m_qualifiers.GetLength() ? m_qualifiers.GetString()[index] : WCHAR(0);
        Redraw(false);
        return TRUE;
    }
    return CPropertyPage::OnCommand(wParam, lParam);
}

void CST2CDelimitedDlg::Redraw(bool rebuild)
{
    m_list.SetRedraw(FALSE);
    m_list.DeleteAllItems();
    while (m_columns > 0)
        m_list.DeleteColumn(--m_columns);
    if (rebuild)
        m_splitter.SetDelimiterChars(m_delims, m_delimCount);
    m_list.InsertColumn(0, u"0");
    m_columns = 1;
    const int first = ScrollPosition();
    for (int line = first, row = 0; line < first + m_pageSize && line < m_lineCount; ++line, ++row) {
        LPWSTR* fields = nullptr;
        // Split returns -1 for a null line. That counts as no fields but still gets an empty row,
        // so rows and lines stay in step.
        const int n = std::max(0, m_splitter.Split(m_provider->GetLine(line), fields));
        // Columns are added as lines with more fields turn up: rows with 2, 5 and 3 fields leave 5
        // columns. The fields go into the list at once, since the next Split frees them.
        for (; m_columns < n; ++m_columns)
            m_list.InsertColumn(m_columns, u"Next", LVCFMT_LEFT, 40);
        m_list.InsertItem(row, u"");
        for (int k = 0; k < n; ++k)
            m_list.SetItemText(row, k, fields && fields[k] ? fields[k] : u"");
    }
    int total = 0;
    for (int k = 0; k < m_columns; ++k) {
        m_list.SetColumnWidth(k, LVSCW_AUTOSIZE);
        total += m_list.GetColumnWidth(k);
    }
    m_list.SetRedraw(TRUE);
    MakeScroll(total);
    m_list.Invalidate();
}

// ---- fixed page ----

IMPLEMENT_DYNCREATE(CST2CFixedDlg, CPropertyPage)

CST2CFixedDlg::CST2CFixedDlg() : CST2CFixedDlg(CST2CResources()) {}

CST2CFixedDlg::CST2CFixedDlg(const CST2CResources& ids) : CPropertyPage(ids.fixedTemplate), m_ids(ids) {}

void CST2CFixedDlg::SetLines(CSITextProvider* provider)
{
    m_provider = provider;
    m_lineCount = provider ? provider->GetLineCount() : 0;
}

BOOL CST2CFixedDlg::OnInitDialog()
{
    const BOOL result = CPropertyPage::OnInitDialog();
    HWND placeholder = ::GetDlgItem(m_hWnd, m_ids.ruler);
    RECT rect = {};
    if (placeholder) {
        ::GetWindowRect(placeholder, &rect);
        ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&rect), 2);
        // The ruler takes the placeholder's place and its id.
        ::DestroyWindow(placeholder);
    }
    // AttachLines has to follow the creation, because it measures the client area of this window
    // and sets its scroll bars.
    m_ruler.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_HSCROLL | WS_VSCROLL | WS_TABSTOP, rect, this, m_ids.ruler);
    m_ruler.AttachLines(m_provider);
    return result;
}

BOOL CST2CFixedDlg::OnSetActive()
{
    PostWizardButtons(m_hWnd, PSWIZB_BACK | PSWIZB_FINISH);
    return CPropertyPage::OnSetActive();
}

LRESULT CST2CFixedDlg::OnWizardBack() { return LRESULT(m_ids.methodTemplate); }

CSTextToColumnSplitter* CST2CFixedDlg::GetConvertor()
{
    // The breaks live in the ruler object and not in its window, so they are still there after the
    // sheet has closed. The ruler keeps them ascending, as SetColumnBreaks needs.
    const std::vector<DWORD>& breaks = m_ruler.Breaks();
    std::vector<INT> positions(breaks.begin(), breaks.begin() + std::min<size_t>(breaks.size(), kMaxBreaks));
    m_splitter.SetColumnBreaks(INT(positions.size()), positions.data());
    return &m_splitter;
}

// ---- the wizard ----

CSTextToColumn::CSTextToColumn(CSITextProvider* provider)
    : CSTextToColumn(provider, CST2CResources(), CST2CMemory::Library())
{
}

CSTextToColumn::CSTextToColumn(CSITextProvider* provider, const CST2CResources& ids, const CST2CMemory& memory)
    : m_provider(provider), m_ids(ids), m_method(ids, memory), m_delimited(ids, memory), m_fixed(ids)
{
}

CSTextToColumn::~CSTextToColumn() { delete m_result; }

bool CSTextToColumn::Do(LPCWSTR delimiters, int length)
{
    CString title;
    title.LoadString(m_ids.titleString);
    CPropertySheet sheet(title.GetString(), AfxGetMainWnd(), 0);
    // A negative length means that the text runs up to its zero. With no delimiters given, the
    // page keeps the set it already has.
    if (delimiters)
        m_delimited.SetDelimiters(delimiters, length < 0 ? TextLength(delimiters) : length);
    // The line counts must be in place before DoModal, since OnInitDialog sizes the lists and
    // scroll bars from them.
    m_method.SetLines(m_provider);
    m_delimited.SetLines(m_provider);
    m_fixed.SetLines(m_provider);
    sheet.AddPage(&m_method);
    sheet.AddPage(&m_fixed);
    sheet.AddPage(&m_delimited);
    sheet.SetWizardMode();
    if (sheet.DoModal() != ID_WIZFINISH)
        return false;
    CSTextToColumnSplitter* splitter = m_method.m_method != 0 ? m_delimited.GetConvertor() : m_fixed.GetConvertor();
    // GetConvertor does not carry the blank-line choice, so it is set here on whichever splitter
    // was picked.
    splitter->m_ignoreBlank = m_method.m_ignoreBlank != 0;
    // The splitter is a member of a page that this object holds, so the result must not be used
    // after this object is gone. The old result is deleted only once the new one exists, and it
    // stays if the user cancels.
    auto* result = new CSTextToColumnResult{m_provider->GetLineCount(), 0, m_provider, splitter};
    delete m_result;
    m_result = result;
    return true;
}
