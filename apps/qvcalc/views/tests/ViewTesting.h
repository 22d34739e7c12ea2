// The sheet window of the views' tests: a workbook shown by a CSView in a frame, 500 x 300
// pixels, with the suite's Liberation faces.
#pragma once

#include "apps/qvcalc/frame/AppSettings.h"
#include "apps/qvcalc/frame/FrameData.h"
#include "apps/qvcalc/model/print/PrintViewOptions.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "apps/qvcalc/views/SView.h"
#include "platform/mfc/CString.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/FrameWnd.h"
#include "platform/user/TestInput.h"
#include "platform/user/WinUser.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>
#include <unistd.h>

namespace viewtest {

// Strings read as "#id", so that message boxes show and scripts find them.
inline BOOL Strings(HINSTANCE, UINT id, std::u16string& out)
{
    const std::string digits = std::to_string(id);
    out = u"#" + std::u16string(digits.begin(), digits.end());
    return TRUE;
}

// The frame of the tests: a plain frame window carrying the cell-entry data, as the program's
// frames do.
class TestFrame : public CFrameWnd, public CSFrameData {
public:
    CFrameWnd* GetFrameWnd() override { return this; }
    // What the picture bar was told, in order (1 show, 0 hide).
    void ShowPictureBar(BOOL show) override { pictureBar.push_back(show ? 1 : 0); }
    std::vector<int> pictureBar;
};

class ViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qvmfc::SetStringLoader(Strings);
        CSAppSettings::Get() = CSAppSettings();
        CSAppSettings::Get().fontName = u"Liberation Sans";
        CSAppSettings::Get().fontSize = 10;
        CSGridView::ResetPendingThumbsForTesting();
        TestInputResetForTesting();
        BeforeWorkbook();
        book = new CSWorkbook;
        book->SetTitle(u"Book");
        context.m_pCurrentDoc = book;
        context.m_pNewViewClass = RUNTIME_CLASS(CSView);
        ASSERT_TRUE(frame.CreateEx(0, nullptr, u"Sheet", WS_OVERLAPPEDWINDOW, 0, 0, 600, 400, nullptr, nullptr));
        view = dynamic_cast<CSView*>(frame.CreateView(&context, AFX_IDW_PANE_FIRST));
        ASSERT_NE(view, nullptr);
        view->ModifyStyle(WS_BORDER, WS_VSCROLL | WS_HSCROLL);
        view->MoveWindow(0, 0, width, height, FALSE);
        // The client area is exactly width x height, whatever the scroll bars take.
        RECT client{};
        ::GetClientRect(view->m_hWnd, &client);
        view->MoveWindow(0, 0, 2 * width - client.right, 2 * height - client.bottom, FALSE);
        frame.ShowWindow(SW_SHOW);
        view->ShowWindow(SW_SHOW);
        view->OnInitialUpdate();
        Resize();
    }
    void TearDown() override
    {
        frame.SetActiveView(nullptr);
        // The workbook closes itself when its last view goes.
        frame.DestroyWindow();
        CSAppSettings::Get() = CSAppSettings();
        qvmfc::SetStringLoader(nullptr);
    }
    // Settings the workbook is to start from.
    virtual void BeforeWorkbook() {}
    // Gives the client area its size (no scroll bars take room here) and refills the maps.
    void Resize()
    {
        RECT r{};
        ::GetClientRect(view->m_hWnd, &r);
        grid().OnSize(0, r.right, r.bottom);
    }
    CSDoc& sheet() { return *book->GetActiveSheet(); }
    CSSpreadView& grid() { return *view->GetSpreadView(); }
    HWND hwnd() const { return view->m_hWnd; }
    // The window point at the middle of a cell of the scrolling pane.
    POINT CellCenter(int col, int row)
    {
        const RECT r = grid().RangeToClientRect(RECT{col, row, col, row}, 0);
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    void Click(UINT down, POINT p) { TestInputMouseAt(hwnd(), down, p.x, p.y); }
    // One record of a picture: its type, its first parameter and, for a text, its characters
    // reference point and clip rectangle.
    struct PictureRecord {
        DWORD type = 0, first = 0;
        std::u16string text;
        POINT at{};
        RECT clip{};
    };
    // The records, in order, of a picture (an enhanced metafile) the sheet window draws itself
    // into; empty when no picture could be made.
    std::vector<PictureRecord> DrawnPicture()
    {
        std::vector<PictureRecord> records;
        HDC emf = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
        if (!emf)
            return records;
        grid().OnDraw(emf);
        HENHMETAFILE picture = CloseEnhMetaFile(emf);
        if (!picture)
            return records;
        std::vector<BYTE> bytes(GetEnhMetaFileBits(picture, 0, nullptr));
        GetEnhMetaFileBits(picture, UINT(bytes.size()), bytes.data());
        DeleteEnhMetaFile(picture);
        auto u32 = [&](size_t at) {
            return DWORD(bytes[at]) | DWORD(bytes[at + 1]) << 8 | DWORD(bytes[at + 2]) << 16 |
                   DWORD(bytes[at + 3]) << 24;
        };
        for (size_t at = 0; at + 8 <= bytes.size();) {
            PictureRecord r;
            r.type = u32(at);
            const DWORD size = u32(at + 4);
            if (size < 8 || size > bytes.size() - at)
                break;
            if (size >= 12)
                r.first = u32(at + 8);
            if (r.type == EMR_EXTTEXTOUTW && size >= 76) {
                const DWORD chars = u32(at + 44), offset = u32(at + 48);
                r.at = POINT{LONG(u32(at + 36)), LONG(u32(at + 40))};
                r.clip = RECT{LONG(u32(at + 56)), LONG(u32(at + 60)), LONG(u32(at + 64)), LONG(u32(at + 68))};
                for (DWORD i = 0; i < chars && offset + 2 * i + 1 < size; ++i)
                    r.text += char16_t(bytes[at + offset + 2 * i] | bytes[at + offset + 2 * i + 1] << 8);
            }
            records.push_back(std::move(r));
            at += size;
        }
        return records;
    }
    // The texts of a picture's text records, in order.
    static std::vector<std::u16string> Texts(const std::vector<PictureRecord>& records)
    {
        std::vector<std::u16string> texts;
        for (const PictureRecord& r : records)
            if (r.type == EMR_EXTTEXTOUTW)
                texts.push_back(r.text);
        return texts;
    }
    // A print job's options: the print defaults.
    static void PrintOptions(CSPrintJob& job)
    {
        job.optionMask = SSPrintViewOptions::PrintDefaults().mask;
        job.optionValues = SSPrintViewOptions::PrintDefaults().values;
    }
    // The print defaults with gridlines as asked and no headers.
    static void PrintOptions(CSPrintJob& job, bool gridlines)
    {
        job.optionMask = SSPrintViewOptions::PrintDefaults().mask | 0x7;
        job.optionValues = (SSPrintViewOptions::PrintDefaults().values & ~DWORD(0x7)) | (gridlines ? 0x1 : 0x0);
    }
    // A device context of the PDF printer (the caller deletes it); null when there is none.
    static HDC PdfPrinter() { return CreateDCW(u"winspool", u"PDF Printer", nullptr, nullptr); }
    // Paginates the sheet and begins the job on the page's device context (EndPrintJob ends it).
    void BeginPrint(CSPrintJob& job, HDC page)
    {
        ASSERT_GT(sheet().PaginateForPrint(job.pages, false), 0);
        grid().BeginPrintJob(page, job);
    }
    // Prints page `number` of a begun job; `onPage` sees the view set up for the page (its
    // rectangles are the page's) before the cells are drawn.
    template <class OnPage>
    void PrintPage(CSPrintJob& job, HDC page, UINT number, OnPage onPage)
    {
        job.curPage = number;
        grid().PrintPage(page, job);
        onPage(grid());
        grid().OnDraw(page);
    }
    void PrintPage(CSPrintJob& job, HDC page, UINT number)
    {
        PrintPage(job, page, number, [](CSGridView&) {});
    }
    // The job's first page printed into the page from pagination to the job's end.
    template <class OnPage>
    void PrintFirstPage(CSPrintJob& job, HDC page, OnPage onPage)
    {
        BeginPrint(job, page);
        if (::testing::Test::HasFatalFailure())
            return;
        PrintPage(job, page, 1, onPage);
        grid().EndPrintJob(job);
    }
    std::string TempPath(const std::string& name)
    {
        return std::string(::testing::TempDir()) + "qvcalc-views-" + std::to_string(getpid()) + "-" + name;
    }

    static constexpr int width = 500;
    static constexpr int height = 300;
    CSWorkbook* book = nullptr;
    CCreateContext context;
    TestFrame frame;
    CSView* view = nullptr;
};

} // namespace viewtest
