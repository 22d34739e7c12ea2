// CSViewTable: best fit of column widths and row heights to the texts the cells show, each
// measured in the cell's display format on a screen context.
#include "apps/qvcalc/model/sheet/ViewTable.h"

#include "apps/qvcalc/formatdlg/CellFont.h"
#include "apps/qvcalc/frame/TextFitting.h"
#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/ranges/RangeList.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/WinUser.h"
#include "platform/win/WinBase.h"

#include <algorithm>
#include <map>

namespace {

constexpr size_t kMaxFitText = 8192;
// The largest size the size dialogs and the resize tool give a line; a longer text must not
// wrap the 16-bit size round to a narrow one.
constexpr int kMaxFitSize = 16384;

int Clamped(int size)
{
    return std::min(size, kMaxFitSize);
}

// A row that grows to its text stops at the tallest row of the workbooks' format, 409.5 points
// (546 pixels): the program that made the workbook shows no more of a taller text, and a row
// past the page's height prints only its first page's part, the rest of it nowhere.
constexpr int kMaxGrownRow = 546;

bool Wraps(const CSFormat& f)
{
    return f.Record().IsSet(CSCF_WRAP) && (f.Record().alignment & 0x10);
}

} // namespace

// One screen context for a whole fit.
struct CSViewTable::FitMeasure {
    HDC dc = nullptr;
    FitMeasure() : dc(CreateICW(u"DISPLAY", nullptr, nullptr, nullptr)) {}
    ~FitMeasure()
    {
        if (dc)
            DeleteDC(dc);
    }
    FitMeasure(const FitMeasure&) = delete;
    FitMeasure& operator=(const FitMeasure&) = delete;
};

bool CSViewTable::MeasureForFit(FitMeasure& m, const CSCell* cell, int col, int row, SIZE& size) const
{
    if (!cell || !m.dc)
        return false;
    // Empty cells count on a protected sheet only when locked or hiding a formula.
    if (cell->GetValue().IsEmpty() && !(IsProtected() && (cell->IsLocked() || (cell->IsHidden() && cell->GetFormula()))))
        return false;
    CSFormat format;
    GetCellDisplayFormat(format, col, row, cell);
    // A wrapping anchor of a region over several rows shares its height with them.
    if (Wraps(format) && cell->GetMergeRows() != 0)
        return false;
    std::u16string text = cell->GetValueString(*const_cast<CSViewTable*>(this)->ctx());
    if (text.size() > kMaxFitText)
        text.resize(kMaxFitText);
    MeasureCellText(text, format, &size, GetColumnWidth(col), m.dc);
    return true;
}

void CSViewTable::FitColumnWidths(const CSRange& range)
{
    int highCol = 0, highRow = 0;
    GetLastCell(highCol, highRow);
    if (GetCellCount() == 0)
        return;
    const int left = std::max(0, std::min(range.left, range.right));
    const int right = std::min(std::max(range.left, range.right), highCol);
    int top = range.top, bottom = range.bottom;
    if (bottom == -1)
        bottom = highRow;
    if (top > bottom)
        std::swap(top, bottom);
    top = std::max(top, 0);
    bottom = std::min(bottom, highRow);
    FitMeasure m;
    // One step per cell looked at.
    BeginProgress(100);
    SetProgressRange(0, int(std::min<long long>((long long)std::max(0, bottom - top + 1) * std::max(0, right - left + 1), 0x7FFFFFFF)));
    int step = 0;
    for (int col = left; col <= right; ++col) {
        if (GetColumnCount(col) == 0)
            continue;
        int best = -1;
        for (int row = top; row <= bottom; ++row) {
            SIZE s{};
            if (MeasureForFit(m, FindCell(WORD(row), BYTE(col)), col, row, s))
                best = std::max<int>(best, s.cx);
            StepProgress(++step);
        }
        if (best >= 0)
            CSViewTable::SetColumnWidth(col, Clamped(best + 4));
    }
    EndProgress();
}

void CSViewTable::FitRowHeights(const CSRange& range)
{
    int highCol = 0, highRow = 0;
    GetLastCell(highCol, highRow);
    const bool any = GetCellCount() != 0;
    const int top = std::max(0, std::min(range.top, range.bottom));
    // Rows past the last used one and the last record already have the default height.
    const int bottom = std::min({std::max(range.top, range.bottom), GetLastRow(), std::max(any ? highRow : 0, m_rows.last)});
    FitMeasure m;
    // One step per cell looked at.
    BeginProgress(100);
    SetProgressRange(0, int(std::min<long long>((long long)std::max(0, bottom - top + 1) * (highCol + 1), 0x7FFFFFFF)));
    int step = 0;
    for (int row = top; row <= bottom; ++row) {
        int best = -1;
        if (any && HasCellsInRow(row))
            for (int col = 0; col <= highCol; ++col) {
                SIZE s{};
                if (MeasureForFit(m, FindCell(WORD(row), BYTE(col)), col, row, s))
                    best = std::max<int>(best, s.cy);
                StepProgress(++step);
            }
        CSViewTable::SetRowHeight(row, best >= 0 ? Clamped(best + 2) : GetDefaultRowHeight());
    }
    EndProgress();
}

void CSViewTable::GrowRowsToWrappedText(const std::vector<int>& rows)
{
    if (GetCellCount() == 0)
        return;
    int highCol = 0, highRow = 0;
    GetLastCell(highCol, highRow);
    FitMeasure m;
    if (!m.dc)
        return;
    // Measured as the page prints, at 600 dots an inch, where the font keeps its fractional
    // size: at the screen's whole pixels (13 for 10 points, not 13.33) a text narrower than on
    // paper fitted one line here and lost its last line there.
    constexpr int kFine = 625;
    // The printed cell wraps inside 1 point each side and 1 unit above and below.
    const int insetX = MulDiv(1, MulDiv(96, kFine, 100), 72);
    constexpr int kMarginY = 3;
    for (const int row : rows) {
        if (row < 0 || row > highRow || GetRowHeight(row) == 0 || !HasCellsInRow(row))
            continue;
        int best = 0;
        for (int col = 0; col <= highCol; ++col) {
            const CSCell* cell = FindCell(WORD(row), BYTE(col));
            // Only text wraps: a number that does not fit shows marks or an exponent.
            if (!cell || !cell->GetValue().IsText() || cell->GetMergeRows() != 0)
                continue;
            CSFormat format;
            GetCellDisplayFormat(format, col, row, cell);
            if (!Wraps(format))
                continue;
            std::u16string text = cell->GetValueString(*const_cast<CSViewTable*>(this)->ctx());
            if (text.size() > kMaxFitText)
                text.resize(kMaxFitText);
            // A single word broken character by character is not what the writer fitted: a
            // row grows only for text that breaks between words or at its own line ends.
            if (text.find_first_of(u" \t\n") == std::u16string::npos)
                continue;
            const int span = int(ColumnSpanWidth(col + cell->GetMergeColumns(), col, true));
            const int width = std::max(1, MulDiv(span, kFine, 100) - 2 * insetX);
            HFONT font = CSCreateCellFont(m.dc, format, kFine);
            if (!font)
                continue;
            HGDIOBJ old = SelectObject(m.dc, font);
            SIZE line{};
            GetTextExtentPoint32W(m.dc, reinterpret_cast<LPCWSTR>(text.c_str()), int(text.size()), &line);
            int height = 0;
            // One line: the text as it stands, unwrapped, fits.
            if (line.cx > width || text.find(u'\n') != std::u16string::npos) {
                WrapTextToWidth(text, m.dc, width);
                RECT box{0, 0, width, 0};
                DrawTextW(m.dc, reinterpret_cast<LPCWSTR>(text.c_str()), int(text.size()), &box, DT_CALCRECT | DT_NOPREFIX);
                height = box.bottom - box.top;
            }
            SelectObject(m.dc, old);
            DeleteObject(font);
            if (height > 0)
                best = std::max(best, (height * 100 + kFine - 1) / kFine + kMarginY);
        }
        best = std::min(best, std::max(kMaxGrownRow, int(GetRowHeight(row))));
        if (best > GetRowHeight(row))
            CSViewTable::SetRowHeight(row, Clamped(best));
    }
}

void CSViewTable::FitColumnWidthsInSelection(const CSRangeNode& list)
{
    int highCol = 0, highRow = 0;
    GetLastCell(highCol, highRow);
    if (GetCellCount() == 0)
        return;
    FitMeasure m;
    std::map<int, int> best; // column -> widest text, in column order
    for (const CSRangeNode* n = &list; n; n = n->next.get()) {
        const int left = std::max(0, std::min(n->left, n->right)), right = std::min(std::max(n->left, n->right), highCol);
        const int top = std::max(0, std::min(n->top, n->bottom)), bottom = std::min(std::max(n->top, n->bottom), highRow);
        for (int col = left; col <= right; ++col) {
            if (GetColumnCount(col) == 0)
                continue;
            for (int row = top; row <= bottom; ++row) {
                SIZE s{};
                if (MeasureForFit(m, FindCell(WORD(row), BYTE(col)), col, row, s))
                    best[col] = std::max<int>(best.count(col) ? best[col] : 0, s.cx);
            }
        }
    }
    for (const auto& [col, width] : best)
        if (width + 4 > 0)
            CSViewTable::SetColumnWidth(col, Clamped(width + 4));
}

void CSViewTable::FitRowHeightsInSelection(const CSRangeNode& list)
{
    int highCol = 0, highRow = 0;
    GetLastCell(highCol, highRow);
    if (GetCellCount() == 0)
        return;
    FitMeasure m;
    std::map<int, int> best; // row -> tallest text, in row order
    for (const CSRangeNode* n = &list; n; n = n->next.get()) {
        const int left = std::max(0, std::min(n->left, n->right)), right = std::min(std::max(n->left, n->right), highCol);
        const int top = std::max(0, std::min(n->top, n->bottom)), bottom = std::min(std::max(n->top, n->bottom), highRow);
        for (int row = top; row <= bottom; ++row) {
            if (!HasCellsInRow(row))
                continue;
            for (int col = left; col <= right; ++col) {
                SIZE s{};
                if (MeasureForFit(m, FindCell(WORD(row), BYTE(col)), col, row, s))
                    best[row] = std::max<int>(best.count(row) ? best[row] : 0, s.cy);
            }
        }
    }
    for (const auto& [row, height] : best)
        if (height + 2 > 0)
            CSViewTable::SetRowHeight(row, Clamped(height + 2));
}
