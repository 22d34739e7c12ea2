// The chart data sheet's paste of clipboard text: the input (as UTF-8) pasted at a cell its first
// two bytes choose, each cell written back into a recording data source.
#include "libs/qvctrls/setup/LangMan.h"
#include "libs/qvctrls/setup/QvCtrlsDll.h"
#include "libs/qvdialogs/chart/ChartGridDlg.h"
#include "libs/qvdialogs/setup/QvDialogsDll.h"

#include "../ChartTestSupport.h"
#include "platform/mfc/AfxResource.h"
#include "platform/user/Clipboard.h"
#include "platform/win/GlobalMemory.h"
#include "platform/win/Utf.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Built on the first input and kept for all later ones. The order matters: the language
    // library has to be loaded before its handle can become the resource handle.
    static CWnd* host = [] {
        InitQvctrlsDLL();
        InitQvdialogsDLL();
        SetLang(0x0409);
        AfxSetResourceHandle(GetLangMan().resourceLibrary);
        auto* wnd = new CWnd;
        wnd->CreateEx(0, AfxRegisterWndClass(0), u"", WS_POPUP, 0, 0, 700, 600, nullptr, nullptr);
        return wnd;
    }();
    if (size < 2 || !host->m_hWnd)
        return 0;
    // Each byte is folded into 1 to 60, so 61 gives 2 and row or column 0 is not chosen.
    const int row = 1 + data[0] % 60, col = 1 + data[1] % 60;
    const std::u16string text = qvwin::FromUtf8(std::string(reinterpret_cast<const char*>(data + 2), size - 2));
    if (!::OpenClipboard(host->m_hWnd))
        return 0;
    ::EmptyClipboard();
    // One unit more than the text for the terminator. Once SetClipboardData has taken the block
    // the system owns it, so it is not freed here.
    HGLOBAL mem = ::GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(char16_t));
    if (mem) {
        auto* p = static_cast<char16_t*>(::GlobalLock(mem));
        text.copy(p, text.size());
        p[text.size()] = 0;
        ::GlobalUnlock(mem);
        ::SetClipboardData(CF_UNICODETEXT, mem);
    }
    ::CloseClipboard();

    // Declared outside the inner block so that it outlives the sheet, which is given its address.
    dlgtest::FakeDataSource source;
    source.labelRows = 1;
    source.labelCols = 1;
    {
        CChartGridDlg sheet;
        sheet.SetDataSource(&source, nullptr);
        if (sheet.Create(CChartGridDlg::IDD, host)) {
            sheet.Grid().SetSelectedRange(row, col, row, col);
            sheet.Grid().SetFocusCell(row, col);
            // Sent and not posted, so the command has been handled before the window is destroyed.
            sheet.SendMessage(WM_COMMAND, MAKEWPARAM(57637, 0), 0);
            sheet.DestroyWindow();
        }
    }
    return 0;
}
