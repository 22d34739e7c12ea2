/*
 * Resolves what the user types or picks into a range of the sheet, according to the kind chosen by
 * radio button. Choosing a kind refills the combo box and the captions and records the kind in a
 * process-wide variable, which the resolving step reads back on OK. A page target also depends on
 * the page count that filling the page list leaves behind, so the list must be filled before a
 * page can be resolved. Text that does not resolve brings up a message and leaves the dialog open.
 */
#include "apps/qvcalc/datadlg/GotoDialog.h"

#include "apps/qvcalc/datadlg/RangeLists.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "apps/qvcalc/printing/Repaginator.h"
#include "platform/mfc/CString.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/WinUser.h"
#include "platform/win/Utf.h"
#include "support/qvcells/Parse.h"
#include "support/qvcells/Ref.h"

#include <algorithm>
#include <string>

namespace {

// Shared by every instance and written as soon as a kind is chosen, so the choice survives even
// when the dialog is cancelled.
int g_currentKind = CSIDC_GOTO_CELL;

constexpr UINT kCaptionIds[] = {10147, 10148, 10149, 10150, 10151, 10152};
// Row entries: the first row and up to 512 after it.
constexpr int kMaxRowIndex = 512;

// Pads on the left so that list entries line up: with 12 pages, page 1 becomes " 1". Text already
// wide enough is returned unchanged.
std::u16string RightAligned(std::u16string text, size_t width)
{
    if (text.size() < width)
        text.insert(0, width - text.size(), u' ');
    return text;
}

std::u16string Decimal(int v)
{
    return qvwin::FromUtf8(std::to_string(v));
}

size_t Digits(int v)
{
    return std::to_string(std::max(v, 0)).size();
}

const char16_t* SkipWhite(const char16_t* p)
{
    while (*p == u' ' || *p == u'\t')
        ++p;
    return p;
}

// A whole decimal number after leading white space; -1 otherwise.
int ReadNumber(const char16_t* p)
{
    p = SkipWhite(p);
    if (*p < u'0' || *p > u'9')
        return -1;
    long long v = 0;
    // The limit is tested after each digit, so v cannot overflow and the cast to int below is
    // lossless. "12 " gives 12, while "12a" and an empty text give -1.
    for (; *p >= u'0' && *p <= u'9'; ++p)
        if ((v = v * 10 + (*p - u'0')) > 1 << 24)
            return -1;
    return *SkipWhite(p) == 0 ? int(v) : -1;
}

} // namespace

CSGotoDialog::CSGotoDialog(CSDoc* sheet, cells::CTX& ctx, CWnd* parent)
    : CXHelpDialog(CSIDD_GOTO, parent), m_sheet(sheet), m_ctx(ctx)
{
}

CSGotoDialog::~CSGotoDialog() = default;

int CSGotoDialog::CurrentKindForTesting()
{
    return g_currentKind;
}

void CSGotoDialog::ResetCurrentKindForTesting()
{
    g_currentKind = CSIDC_GOTO_CELL;
}

// One string resource holds both captions, separated by a line feed; without one, the whole text
// goes to the first caption and the second is emptied.
void CSGotoDialog::ShowCaptions(int kind)
{
    CString both;
    both.LoadString(kCaptionIds[std::clamp(kind - CSIDC_GOTO_CELL, 0, 5)]);
    const std::u16string text(both.GetString());
    const size_t lf = text.find(u'\n');
    SetDlgItemText(CSIDC_GOTO_CAPTION1, text.substr(0, lf).c_str());
    SetDlgItemText(CSIDC_GOTO_CAPTION2, lf == std::u16string::npos ? u"" : text.substr(lf + 1).c_str());
}

BOOL CSGotoDialog::OnInitDialog()
{
    CXHelpDialog::OnInitDialog();
    m_pageCount = -1;
    ShowCaptions(g_currentKind);
    ::SendMessageW(::GetDlgItem(m_hWnd, CSIDC_GOTO_TARGET), CB_RESETCONTENT, 0, 0);
    CheckRadioButton(CSIDC_GOTO_CELL, CSIDC_GOTO_OTHER, g_currentKind);
    ChooseKind(g_currentKind);
    // The reference is typed at once: the box has the focus, the kinds are a Shift+Tab away.
    if (HWND box = ::GetDlgItem(m_hWnd, CSIDC_GOTO_TARGET)) {
        ::SendMessageW(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(box), TRUE);
        // FALSE tells the dialog manager that the focus has already been set; TRUE would let it
        // move the focus to its default control.
        return FALSE;
    }
    return TRUE;
}

BOOL CSGotoDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    // The range ends at the row kind, so a click on CSIDC_GOTO_OTHER goes to the base class and
    // leaves the current kind alone.
    if (id >= CSIDC_GOTO_CELL && id <= CSIDC_GOTO_ROW && HIWORD(wParam) == BN_CLICKED) {
        ChooseKind(id);
        return TRUE;
    }
    return CXHelpDialog::OnCommand(wParam, lParam);
}

void CSGotoDialog::ChooseKind(int kind)
{
    if (kind < CSIDC_GOTO_CELL || kind > CSIDC_GOTO_ROW)
        return;
    g_currentKind = kind;
    HWND box = ::GetDlgItem(m_hWnd, CSIDC_GOTO_TARGET);
    ::SendMessageW(box, CB_RESETCONTENT, 0, 0);
    ShowCaptions(kind);
    std::vector<std::u16string> entries;
    switch (kind) {
    case CSIDC_GOTO_NAME:
        if (m_sheet && m_sheet->GetWorkbookDocument())
            m_sheet->GetWorkbookDocument()->GetNameManager().GetNameList(entries);
        break;
    case CSIDC_GOTO_PAGE: {
        // -1 means not counted yet. Repagination runs only on the first choice of the page kind,
        // and the fit-to-pages setting has to be in place before it because the count depends on
        // it. The result is held at 0 or above so that it cannot be mistaken for -1.
        if (m_pageCount < 0 && m_sheet) {
            // The count is made once for the dialog's life.
            CSRepaginator& pages = m_sheet->GetRepaginator();
            const auto scaling = m_sheet->GetScaling();
            if (scaling[1] == 2)
                pages.SetFitToPages(scaling[3], scaling[4]);
            pages.Repaginate();
            ++repaginations;
            m_pageCount = std::max(m_sheet->GetAreaPageCount(), 0);
        } else if (m_pageCount < 0) {
            m_pageCount = 1;
        }
        for (int i = 1; i <= m_pageCount; ++i)
            entries.push_back(RightAligned(Decimal(i), Digits(m_pageCount)));
        break;
    }
    case CSIDC_GOTO_COLUMN:
    case CSIDC_GOTO_ROW: {
        int lastCol = 0, lastRow = 0;
        if (m_sheet)
            m_sheet->GetUsedExtent(lastCol, lastRow);
        if (kind == CSIDC_GOTO_COLUMN) {
            for (int c = 0; c <= lastCol; ++c)
                entries.push_back(RightAligned(ColumnLetters(c), Digits(lastCol)));
        } else {
            // lastRow is an index from 0, so the list offers at most rows 1 to 513. Later rows can
            // still be typed, since the target is checked against the sheet's last row instead.
            lastRow = std::min(lastRow, kMaxRowIndex);
            for (int r = 0; r <= lastRow; ++r)
                entries.push_back(RightAligned(Decimal(r + 1), Digits(lastRow)));
        }
        break;
    }
    default:
        break;
    }
    for (const auto& e : entries)
        ::SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e.c_str()));
    if (!entries.empty())
        ::SendMessageW(box, CB_SETCURSEL, 0, 0);
}

// Returns null for anything that cannot be resolved in full. Columns and rows become ranges
// spanning the whole sheet, with indexes counted from 0: row "5" gives row index 4 from column 0
// to the last column.
std::unique_ptr<CSRangeNode> CSGotoDialog::Target(const std::u16string& text)
{
    if (!m_sheet)
        return nullptr;
    switch (g_currentKind) {
    case CSIDC_GOTO_CELL:
    case CSIDC_GOTO_NAME: {
        // A text that is no known name falls through to be parsed as a reference, so a cell
        // address also works under the name kind.
        if (g_currentKind == CSIDC_GOTO_NAME)
            if (auto named = CSRangeList::FromName(std::u16string(SkipWhite(text.c_str())), *m_sheet))
                return named;
        LPCWSTR p = text.c_str();
        CCRef* ref = nullptr;
        int absFlags = 0;
        if (!EatRef(m_ctx, p, &ref, &absFlags) || !ref)
            return nullptr;
        // Takes ownership at once so that the parsed reference is freed on every return below,
        // including the one for trailing text.
        std::unique_ptr<CCRef> owned(ref);
        if (*SkipWhite(p) != 0)
            return nullptr;
        auto list = CSRangeList::FromRef(*m_sheet, owned.get());
        // Both corners of each range must lie on the sheet; a single range outside rejects the
        // whole list.
        for (const CSRangeNode* n = list.get(); n; n = n->next.get())
            if (!m_sheet->IsInBounds(n->left, n->top) || !m_sheet->IsInBounds(n->right, n->bottom))
                return nullptr;
        return list;
    }
    case CSIDC_GOTO_PAGE: {
        const int page = ReadNumber(text.c_str());
        if (page < 1 || page > m_pageCount)
            return nullptr;
        return std::make_unique<CSRangeNode>(m_sheet, m_sheet->GetPrintPageRange(page));
    }
    case CSIDC_GOTO_COLUMN: {
        LPCWSTR p = SkipWhite(text.c_str());
        int col = 0;
        BOOL absolute = FALSE;
        if (!_EatC(p, col, absolute) || *SkipWhite(p) != 0)
            return nullptr;
        return std::make_unique<CSRangeNode>(m_sheet, CSRange{col, 0, col, m_sheet->GetLastRow()});
    }
    case CSIDC_GOTO_ROW: {
        // Unreadable text gives -1 - 1 = -2 and "0" gives -1, so the one test for a negative row
        // covers both.
        const int row = ReadNumber(text.c_str()) - 1;
        if (row < 0 || row > m_sheet->GetLastRow())
            return nullptr;
        return std::make_unique<CSRangeNode>(m_sheet, CSRange{0, row, m_sheet->GetLastColumn(), row});
    }
    default:
        return nullptr;
    }
}

void CSGotoDialog::OnOK()
{
    CString text;
    GetDlgItemText(CSIDC_GOTO_TARGET, text);
    auto target = Target(std::u16string(text.GetString()));
    if (!target) {
        CString message;
        message.LoadString(CSMSG_GOTO_FAILED);
        AfxMessageBox(message.GetString(), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // Stored before the callback runs because the callback receives a reference to it; it stays
    // owned by the dialog for Selected() after closing.
    m_selected = std::move(target);
    if (selectAndScroll)
        selectAndScroll(*m_selected, 6);
    CXHelpDialog::OnOK();
}
