/*
 * Changes the sheet's zoom from the step commands, the status bar's slider and the zoom dialog.
 * All three end in SetZoom, which stores the percentage and refreshes the view but does not check
 * the range, so each caller must bring the value within the limits first. Steps and slider
 * positions are clamped; a dialog value outside is refused with a message. The steps are read from
 * a string resource, and the dialog's values come from Choices, which weighs the window against
 * the page.
 */
#include "apps/qvcalc/views/ZoomCommands.h"

#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "apps/qvcalc/views/SpreadView.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/CString.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/WinUser.h"
#include "platform/win/WinBase.h"
#include "support/qvshare/dialogs/CommonDialogs.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int kMinZoom = 25, kMaxZoom = 400;

// Reads one number per line. The loop goes one place past the end, where a made-up newline stores
// the last number. Characters other than digits are dropped, so "75%" gives 75, and a line without
// digits adds nothing.
std::vector<int> Steps()
{
    CString text;
    text.LoadString(10163);
    std::vector<int> out;
    int value = 0;
    bool digits = false;
    for (int i = 0; i <= text.GetLength(); ++i) {
        const char16_t c = i < text.GetLength() ? text[i] : u'\n';
        if (c >= u'0' && c <= u'9') {
            // The cap keeps the next multiplication by ten within an int, however long the run of
            // digits.
            value = std::min(value * 10 + (c - u'0'), 100000);
            digits = true;
        } else if (c == u'\n') {
            if (digits)
                out.push_back(value);
            value = 0;
            digits = false;
        }
    }
    return out;
}

// Gives a * b / c rounded to the nearest whole number, and 0 for a zero divisor, where MulDiv
// itself would return -1.
int Div(int a, int b, int c) { return c == 0 ? 0 : MulDiv(a, b, c); }

void SetZoom(CSSpreadView& view, int zoom)
{
    CSDoc* sheet = view.GetActiveSheet();
    if (!sheet)
        return;
    // The sheet must hold the new zoom before the view is told to update.
    sheet->SetZoom(zoom);
    view.OnUpdate(nullptr, 5, nullptr);
    view.Invalidate(TRUE);
    view.UpdateFormatControls(2);
}

} // namespace

// Relies on the steps being in ascending order. With steps 50, 75 and 100, a zoom of 80 goes up to
// 100.
int CSZoomCommands::NextZoom(int current, bool larger)
{
    const std::vector<int> steps = Steps();
    if (larger) {
        for (int s : steps)
            if (s > current)
                return s;
        return 0;
    }
    // Candidate trails one step behind the loop. With the same steps, 80 passes 50 and 75 and
    // stops at 100, giving 75; from 50 the loop stops at once with candidate unchanged, which
    // means there is no smaller step.
    int candidate = current;
    for (int s : steps) {
        if (s >= current)
            return candidate == current ? 0 : candidate;
        candidate = s;
    }
    return 0;
}

CSZoomChoices CSZoomCommands::Choices(CSSpreadView& view, int W, int H)
{
    CSZoomChoices c;
    CSDoc* sheet = view.GetActiveSheet();
    if (!sheet)
        return c;
    int PW = 0, PH = 0;
    CSDoc::GetPaperPixels(sheet->GetPaperSize(), PW, PH);
    CSPageRect printable;
    sheet->GetPrintableRect(printable);
    const int pw = printable.right - printable.left, ph = printable.bottom - printable.top;
    c.values[0] = Div(W, 100, PW);
    c.values[1] = std::min(Div(W, 100, PW), Div(H, 100, PH));
    // Two pages fit side by side or one above the other, and the layout allowing the larger zoom
    // wins. For an area of 1000 x 600 and a printed page of 700 x 1000 these are min(71, 60) = 60
    // and min(143, 30) = 30, so 60 is offered.
    const int sideBySide = std::min(Div(W, 100, 2 * pw), Div(H, 100, ph));
    const int stacked = std::min(Div(W, 100, pw), Div(H, 100, 2 * ph));
    c.values[2] = std::max(sideBySide, stacked);
    c.values[3] = std::min(Div(W, 100, pw), Div(H, 100, ph));
    c.values[4] = sheet->GetZoom();
    if (W <= 0)
        c.disabled |= 0x0F;
    if (H <= 0)
        c.disabled |= 0x06;
    return c;
}

bool CSZoomCommands::Handles(UINT id)
{
    return id == ID_ZOOM_IN || id == ID_S_VIEW_ZOOM_INCREASE || id == ID_ZOOM_OUT || id == ID_S_VIEW_ZOOM_DECREASE ||
           id == ID_S_VIEW_ZOOM || id == ID_S_ZOOM_DLG;
}

// WORD keeps the low 16 bits, so a position of -1 reads as 65535 and ends at 400, not 25.
void CSZoomCommands::SliderMoved(CSSpreadView& view, int position)
{
    // A zoom outside the sheet's range would break its layout arithmetic (0 divides).
    SetZoom(view, std::clamp(int(WORD(position)), kMinZoom, kMaxZoom));
}

BOOL CSZoomCommands::Run(CSSpreadView& view, UINT id)
{
    const bool in = id == ID_ZOOM_IN || id == ID_S_VIEW_ZOOM_INCREASE;
    const bool out = id == ID_ZOOM_OUT || id == ID_S_VIEW_ZOOM_DECREASE;
    const bool dialog = id == ID_S_VIEW_ZOOM || id == ID_S_ZOOM_DLG;
    if (!in && !out && !dialog)
        return FALSE;
    CSDoc* sheet = view.GetActiveSheet();
    if (!sheet || view.GetFrameEditMode() != 0)
        return TRUE;
    if (CSWorkbook* book = view.GetWorkbook())
        book->MakeFormatTablesCurrent();
    if (!dialog) {
        const int next = NextZoom(sheet->GetZoom(), in);
        if (next <= 0) {
            ::MessageBeep(MB_ICONWARNING);
            return TRUE;
        }
        SetZoom(view, std::clamp(next, kMinZoom, kMaxZoom));
        return TRUE;
    }
    // The window in logical units, less the headers.
    RECT client{};
    view.GetClientRect(&client);
    HWND host = view.GetHostWindow();
    HDC dc = ::GetDC(host);
    const int dpiX = GetDeviceCaps(dc, LOGPIXELSX), dpiY = GetDeviceCaps(dc, LOGPIXELSY);
    ::ReleaseDC(host, dc);
    // Pixels become units of 96 to the inch: 1200 pixels at 144 dpi count as 800. In a very small
    // window the headers can take the result below zero, which Choices tests for.
    const int W = Div(client.right, 96, dpiX) - Div(client.left, 96, dpiX) - CSGridView::RowHeaderWidth();
    const int H = Div(client.bottom, 96, dpiY) - Div(client.top, 96, dpiY) - CSGridView::ColumnHeaderHeight();
    const CSZoomChoices choices = Choices(view, W, H);
    CXZoomDialog box(CWnd::FromHandle(host));
    std::copy(std::begin(choices.values), std::end(choices.values), std::begin(box.m_nValues));
    box.m_nDisabled = choices.disabled;
    box.m_nZoomMode = 4;
    box.m_nZoomPercent = choices.values[4];
    if (box.DoModal() != IDOK)
        return TRUE;
    // Mode 4 takes the percentage from the box; the others pick one of the computed values, with
    // the index held inside the array.
    const int chosen = box.m_nZoomMode == 4 ? box.m_nZoomPercent : box.m_nValues[std::min<int>(box.m_nZoomMode, 4)];
    if (chosen < kMinZoom || chosen > kMaxZoom) {
        AfxMessageBox(10064, MB_OK | MB_ICONWARNING);
        return TRUE;
    }
    SetZoom(view, chosen);
    return TRUE;
}
