/*
 * Edits a layout of one to six columns, where each row of m_cols holds a width and the gap after
 * it. Control notifications reach OnCommand, whose handlers rewrite m_cols, refresh the edits and
 * invalidate the preview, which paints from the same array. m_bReady holds the handlers back until
 * initialisation ends, and m_bInWidth and m_bInGap keep values set by code from being taken for
 * typing. Each data exchange, loading or saving, copies the state to the caller's record.
 */
#include "apps/qvwrite/dialogs/ColumnsDlg.h"

#include "apps/qvwrite/dialogs/PagePreview.h"

#include "apps/qvwrite/dialogs/MeasureUnits.h"
#include "apps/qvwrite/text/BodyRecords.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/AfxCmn.h"
#include "platform/mfcui/DialogControls.h"

#include <algorithm>

namespace {
constexpr int kCountEdit = 55273, kCountSpin = 55542, kCurrentEdit = 55162, kCurrentSpin = 55545;
constexpr int kWidthEdit = 55376, kGapEdit = 55345, kGapSpin = 55544, kGapLabel = 55352;
constexpr int kEqualBox = 55201, kSeparatorBox = 55250, kPreview = 55165;

// The decimal number at the start of a control's text; `fallback` when there is none.
int ReadNumber(HWND control, int fallback)
{
    WCHAR text[32] = {};
    ::GetWindowTextW(control, text, 32);
    int value = 0, digits = 0;
    // Stops at six digits, so the value cannot overflow: "12ab" gives 12, "1234567" gives 123456,
    // and a leading space or minus sign gives the fallback.
    for (const WCHAR* p = text; *p >= u'0' && *p <= u'9' && digits < 6; ++p, ++digits)
        value = value * 10 + (*p - u'0');
    return digits ? value : fallback;
}

void ShowNumber(HWND control, int value)
{
    const std::u16string text = [&] {
        std::string s = std::to_string(value);
        return std::u16string(s.begin(), s.end());
    }();
    WCHAR shown[32] = {};
    ::GetWindowTextW(control, shown, 32);
    // Setting an edit's text raises EN_CHANGE, so equal text is left alone; this ends the round
    // that starts when a handler writes back a clamped number.
    if (text != shown)
        ::SetWindowTextW(control, text.c_str());
}
} // namespace

CWColumnsPreview::~CWColumnsPreview() = default;

LRESULT CWColumnsPreview::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT && m_pPage != nullptr) {
        PaintBuffered(m_hWnd, [this](HDC dc, const RECT& client) { m_pPage->PaintPreview(dc, client); });
        return 0;
    }
    return CStatic::WindowProc(message, wParam, lParam);
}

CWColumnsDialog::CWColumnsDialog(int totalWidth, ColumnBlock* record)
    : CXHelpPropertyPage(IDD), m_nTotal(std::max(0, totalWidth)), m_pRecord(record)
{
    m_cols[0][0] = m_nTotal;
}

CWColumnsDialog::~CWColumnsDialog() = default;

void CWColumnsDialog::DoDataExchange(CDataExchange* pDX)
{
    CXHelpPropertyPage::DoDataExchange(pDX);
    SetCurrentMeasureUnitFromOptions();
    const int n = m_nCount, c = m_nCurrent;
    int maxWidth = 0, maxGap = 0;
    if (m_bEqual) {
        // The limits leave the other part its minimum: with a total of 1000 and three columns, a
        // width may reach 333 and a gap (1000 - 300) / 2 = 350.
        maxWidth = (m_nTotal - (n - 1) * MinGap) / n;
        maxGap = n > 1 ? (m_nTotal - n * MinWidth) / (n - 1) : MinGap + 1;
    } else {
        // A free width can take from one neighbour only, down to its 100: with 400 beside 300 the
        // limit is 600. A gap likewise grows at the cost of the next column.
        maxWidth = n == 1 ? m_nTotal : m_cols[c - 1][0] + m_cols[Neighbour()][0] - MinWidth;
        maxGap = c < n ? m_cols[c - 1][1] + m_cols[c][0] - MinWidth : MinGap + 1;
    }
    m_bInWidth = m_bInGap = true;
    if (!pDX->m_bSaveAndValidate) {
        m_width.SetValue(m_cols[c - 1][0]);
        m_gap.SetValue(m_cols[c - 1][1]);
    }
    DDX_Measure(pDX, kWidthEdit, m_width, MinWidth, std::max(MinWidth, maxWidth));
    DDX_Measure(pDX, kGapEdit, m_gap, MinGap, std::max(MinGap, maxGap));
    m_bInWidth = m_bInGap = false;
    DDX_Check(pDX, kEqualBox, m_bEqual);
    DDX_Check(pDX, kSeparatorBox, m_bSeparator);
    WriteRecord();
}

void CWColumnsDialog::WriteRecord() const
{
    if (m_pRecord == nullptr)
        return;
    // Only the low byte takes the column count; the upper bits are kept as they were.
    m_pRecord->count = (m_pRecord->count & ~0xFF) | m_nCount;
    for (int i = 0; i < MaxColumns; ++i) {
        m_pRecord->columns[i][0] = m_cols[i][0];
        m_pRecord->columns[i][1] = i == m_nCount - 1 ? 0 : m_cols[i][1];
    }
    m_pRecord->separator = m_bSeparator;
    m_pRecord->equalWidths = m_bEqual;
}

BOOL CWColumnsDialog::OnInitDialog()
{
    // The sheet copies a stored layout in: keep its count and column within bounds.
    m_nCount = std::clamp(m_nCount, 1, MaxColumns);
    // Clamped after the count, which is its upper limit, and both before the base call, whose data
    // exchange divides by the count and indexes m_cols with the column.
    m_nCurrent = std::clamp(m_nCurrent, 1, m_nCount);
    CXHelpPropertyPage::OnInitDialog();
    if (HWND spin = ::GetDlgItem(m_hWnd, kCountSpin))
        ::SendMessageW(spin, UDM_SETRANGE32, 1, MaxColumns);
    if (HWND spin = ::GetDlgItem(m_hWnd, kCurrentSpin))
        ::SendMessageW(spin, UDM_SETRANGE32, 1, m_nCount);
    ShowNumber(::GetDlgItem(m_hWnd, kCountEdit), m_nCount);
    ShowNumber(::GetDlgItem(m_hWnd, kCurrentEdit), m_nCurrent);
    if (::GetDlgItem(m_hWnd, kPreview) != nullptr) {
        m_preview.m_pPage = this;
        m_preview.SubclassDlgItem(kPreview, this);
    }
    if (CWnd* equal = GetDlgItem(kEqualBox))
        equal->EnableWindow(m_nCount > 1);
    ShowGapControls();
    m_bReady = true;
    return TRUE;
}

BOOL CWColumnsDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    if (m_bReady && code == EN_CHANGE) {
        switch (id) {
        case kCountEdit: OnCountChanged(); return TRUE;
        case kCurrentEdit: OnCurrentChanged(); return TRUE;
        case kWidthEdit: OnWidthChanged(); break;
        case kGapEdit: OnGapChanged(); break;
        default: break;
        }
    }
    if (m_bReady && code == BN_CLICKED) {
        if (id == kEqualBox)
            OnEqualChanged();
        else if (id == kSeparatorBox) {
            m_bSeparator = IsDlgButtonChecked(kSeparatorBox) == BST_CHECKED;
            Redraw();
        }
    }
    return CXHelpPropertyPage::OnCommand(wParam, lParam);
}

// Shares the total among the columns after taking out the gaps: 1000 with three columns and a gap
// of 35 gives (1000 - 70) / 3 = 310 each. The division rounds down, so a few units may remain
// unassigned.
void CWColumnsDialog::SetEqualLayout(int gap)
{
    const int n = m_nCount;
    const int width = (m_nTotal - (n - 1) * gap) / n;
    for (int i = 0; i < n; ++i) {
        m_cols[i][0] = width;
        m_cols[i][1] = i == n - 1 ? 0 : gap;
    }
}

void CWColumnsDialog::OnCountChanged()
{
    HWND edit = ::GetDlgItem(m_hWnd, kCountEdit);
    // An empty box counts as 1 without being rewritten, leaving the user room to type; 0 or 9 is
    // replaced by 1 or 6.
    const int typed = ReadNumber(edit, 1);
    const int n = std::clamp(typed, 1, MaxColumns);
    if (n != typed)
        ShowNumber(edit, n);
    m_nCount = n;
    if (HWND spin = ::GetDlgItem(m_hWnd, kCurrentSpin))
        ::SendMessageW(spin, UDM_SETRANGE32, 1, n);
    // The current column must exist: with fewer columns it moves to the last.
    if (m_nCurrent > n) {
        m_nCurrent = n;
        ShowNumber(::GetDlgItem(m_hWnd, kCurrentEdit), n);
    }
    // The new count starts from equal widths even in free mode, so widths set by hand are dropped.
    SetEqualLayout(DefaultGap);
    if (CWnd* equal = GetDlgItem(kEqualBox))
        equal->EnableWindow(n > 1);
    ShowCurrent();
    ShowGapControls();
    Redraw();
}

void CWColumnsDialog::OnCurrentChanged()
{
    HWND edit = ::GetDlgItem(m_hWnd, kCurrentEdit);
    // Here an empty box reads as 0 and is therefore filled with 1.
    const int typed = ReadNumber(edit, 0);
    int c = std::max(typed, 1);
    // A column past the last is none to show: the last stands for it.
    c = std::min(c, m_nCount);
    if (c != typed)
        ShowNumber(edit, c);
    m_nCurrent = c;
    ShowCurrent();
    ShowGapControls();
}

void CWColumnsDialog::OnWidthChanged()
{
    if (m_bInGap || m_bInWidth)
        return;
    m_bInWidth = true;
    const int n = m_nCount, c = m_nCurrent - 1;
    int width = m_width.GetValue();
    // A single column takes the whole text width whatever was typed; this also keeps the divisor n
    // - 1 below from being zero.
    if (n == 1) {
        m_cols[0][0] = m_nTotal;
        m_width.SetValue(m_nTotal);
    } else {
        width = std::max(width, int(MinWidth));
        if (m_bEqual) {
            // The gaps absorb the change: of 1000, three columns of 320 leave (1000 - 960) / 2 =
            // 20. A width of 400 would need negative gaps, so it becomes 333 with gap 0.
            int gap = (m_nTotal - n * width) / (n - 1);
            if (gap < MinGap) {
                width = (m_nTotal - (n - 1) * MinGap) / n;
                gap = MinGap;
            }
            for (int i = 0; i < n; ++i) {
                m_cols[i][0] = width;
                m_cols[i][1] = i == n - 1 ? 0 : gap;
            }
        } else {
            const int neighbour = Neighbour();
            const int change = width - m_cols[c][0];
            // The neighbour pays for the change: 400 beside 300, widened to 450, leaves it 250.
            // 650 would leave 50, below the minimum, so the old width is shown again.
            if (m_cols[neighbour][0] - change < MinWidth)
                m_width.SetValue(m_cols[c][0]);
            else {
                m_cols[c][0] = width;
                m_cols[neighbour][0] -= change;
            }
        }
    }
    m_gap.SetValue(m_cols[c][1]);
    m_bInWidth = false;
    Redraw();
}

void CWColumnsDialog::OnGapChanged()
{
    if (m_bInGap || m_bInWidth)
        return;
    const int n = m_nCount, c = m_nCurrent - 1;
    if (c >= n - 1)
        return; // the last column has no gap
    m_bInGap = true;
    int gap = m_gap.GetValue();
    if (m_bEqual) {
        int width = (m_nTotal - gap * (n - 1)) / n;
        // Three columns in 1000 with a gap of 50 get 300 each; a gap of 400 would leave 66, so the
        // widths stop at 100 and the gap at 350.
        if (width < MinWidth) {
            gap = (m_nTotal - n * MinWidth) / (n - 1);
            width = MinWidth;
        }
        for (int i = 0; i < n; ++i) {
            m_cols[i][0] = width;
            m_cols[i][1] = i == n - 1 ? 0 : gap;
        }
    } else {
        const int change = gap - m_cols[c][1];
        // A free gap is paid for by the column after it, while the current width stays.
        if (m_cols[c + 1][0] - change < MinWidth || gap < MinGap)
            m_gap.SetValue(m_cols[c][1]);
        else {
            m_cols[c][1] = gap;
            m_cols[c + 1][0] -= change;
        }
    }
    m_width.SetValue(m_cols[c][0]);
    m_bInGap = false;
    Redraw();
}

void CWColumnsDialog::OnEqualChanged()
{
    m_bEqual = IsDlgButtonChecked(kEqualBox) == BST_CHECKED;
    if (m_bEqual) {
        SetEqualLayout(DefaultGap);
        ShowCurrent();
    }
    Redraw();
}

void CWColumnsDialog::ShowCurrent()
{
    // The former flags are put back, not cleared, so a caller that has them raised keeps its
    // guard.
    const bool w = m_bInWidth, g = m_bInGap;
    m_bInWidth = m_bInGap = true;
    m_width.SetValue(m_cols[m_nCurrent - 1][0]);
    m_gap.SetValue(m_cols[m_nCurrent - 1][1]);
    m_bInWidth = w;
    m_bInGap = g;
}

void CWColumnsDialog::ShowGapControls()
{
    const int show = m_nCurrent == m_nCount ? SW_HIDE : SW_SHOW;
    for (int id : {kGapEdit, kGapSpin, kGapLabel})
        if (HWND w = ::GetDlgItem(m_hWnd, id))
            ::ShowWindow(w, show);
}

void CWColumnsDialog::Redraw()
{
    if (m_preview.m_hWnd != nullptr)
        m_preview.Invalidate();
}

CWColumnsDialog::PreviewLayout CWColumnsDialog::Layout(const RECT& client) const
{
    PreviewLayout out;
    out.page = RECT{client.left, client.top, client.right - 2, client.bottom - 2};
    out.text = RECT{out.page.left + 15, out.page.top + 10, out.page.right - 15, out.page.bottom - 10};
    // Maps the text width to pixels. In a 132 by 102 client the text area runs from x 15 to 115,
    // so a total of 1000 scales by 0.1: two widths of 480 with a gap of 40 give columns 15 to 63
    // and 67 to 115, and a separator at 65.
    const double scale = m_nTotal > 0 ? double(out.text.right - out.text.left) / double(m_nTotal) : 0.0;
    int left = out.text.left;
    for (int k = 0; k < m_nCount; ++k) {
        if (k > 0) {
            const int gap = int(m_cols[k - 1][1] * scale);
            out.separators.push_back(left + gap / 2);
            left += gap;
        }
        const int width = int(m_cols[k][0] * scale);
        out.columns.push_back(RECT{left, out.text.top, left + width, out.text.bottom});
        left += width;
    }
    return out;
}

void CWColumnsDialog::PaintPreview(HDC dc, const RECT& client) const
{
    const PreviewLayout layout = Layout(client);
    PaintPreviewPage(dc, client, layout.page);
    HPEN pen = ::CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    HGDIOBJ old = ::SelectObject(dc, pen);
    for (const RECT& column : layout.columns)
        for (int y = column.top; y < column.bottom; y += 3) {
            ::MoveToEx(dc, column.left, y, nullptr);
            ::LineTo(dc, column.right, y);
        }
    if (m_bSeparator)
        for (int x : layout.separators) {
            ::MoveToEx(dc, x, layout.text.top, nullptr);
            ::LineTo(dc, x, layout.text.bottom);
        }
    ::SelectObject(dc, old);
    ::DeleteObject(pen);
}
