// CSWorkbook: the progress shown on the status bar of the frame hosting the workbook while it
// is opened or saved, and its sheets' own progress.
#include "apps/qvcalc/model/workbook/Workbook.h"

#include "apps/qvcalc/frame/FrameData.h"
#include "platform/mfcui/OleServer.h"
#include "platform/mfcui/WinApp.h"

#include <algorithm>

// Routes progress to the frame data of the in-place frame if that has a window, else of the main
// window; without either, nothing is shown. In bulk work one bar spans the workbook with 100 units
// a sheet, and the sheets' own begin and end calls do nothing. Otherwise each sheet runs its own
// bar from 0 to 100.
CSFrameData* CSWorkbook::GetHostFrameData() const
{
    if (COleIPFrameWnd* frame = GetInPlaceFrame(); frame && frame->m_hWnd)
        return CSFrameData::FromWindow(frame->m_hWnd);
    CWnd* main = AfxGetMainWnd();
    return main && main->m_hWnd ? CSFrameData::FromWindow(main->m_hWnd) : nullptr;
}

void CSWorkbook::BeginProgress(UINT textId)
{
    CSFrameData* data = GetHostFrameData();
    if (!data)
        return;
    CString text;
    text.LoadString(textId);
    m_progressStep = m_bulk ? 1 : 0;
    data->BeginProgress(std::u16string_view(text.GetString(), size_t(text.GetLength())));
    data->SetProgressRange(m_bulk ? 100 * m_sheetCount : 100);
}

void CSWorkbook::UpdateProgressRange()
{
    // A step of 0 means no bulk bar is running, so the range stays at 100.
    if (m_progressStep == 0)
        return;
    if (CSFrameData* data = GetHostFrameData())
        data->SetProgressRange(100 * m_sheetCount);
}

void CSWorkbook::EndProgress()
{
    CSFrameData* data = GetHostFrameData();
    // Cleared before the frame check, so the step does not outlast a vanished frame.
    m_progressStep = 0;
    if (!data)
        return;
    data->SetProgressPos(m_bulk ? 2000 : 100);
    data->EndProgress();
}

void CSWorkbook::BeginSheetProgress(std::u16string_view text)
{
    if (m_bulk)
        return;
    if (CSFrameData* data = GetHostFrameData()) {
        data->BeginProgress(text);
        data->SetProgressRange(100);
    }
}

void CSWorkbook::EndSheetProgress()
{
    if (m_bulk)
        return;
    if (CSFrameData* data = GetHostFrameData()) {
        data->SetProgressPos(100);
        data->EndProgress();
    }
}

void CSWorkbook::SetSheetProgress(int n, int percent)
{
    CSFrameData* data = GetHostFrameData();
    if (!data)
        return;
    percent = std::clamp(percent, 0, 100);
    // In bulk, sheet 2 at 50 percent gives 250; an index out of range counts as sheet 0.
    if (m_progressStep != 0)
        percent += 100 * (n >= 0 && n < m_sheetCount ? n : 0);
    data->SetProgressPos(percent);
}
