/*
 * Splits the texts of a one-column range into fields and writes them to the cells from that column
 * rightwards. The command checks the range, wraps its cells as lines for the wizard and runs it.
 * When the wizard is finished, the command splits every line with the splitter it returned and
 * keeps the fields in memory, and only then writes them. The wizard's choices live in one static
 * object, reached through pointers, so the next run starts from them.
 */
#include "apps/qvcalc/datadlg/TextToColumns.h"

#include "apps/qvcalc/model/sheet/Doc.h"
#include "platform/mfc/CString.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/WinUser.h"

#include <algorithm>
#include <vector>

namespace {

constexpr size_t kMaxLine = 1023;

// The spreadsheet's own copies: another program's wizard keeps its choices apart.
struct Choices {
    int fixed = 1;
    CString delims;
    bool asOne = false;
    WCHAR qualifier = u'"';
};

Choices& Remembered()
{
    // Built at the first call and kept until the program ends, so pointers into it stay valid
    // between runs of the wizard.
    static Choices choices;
    return choices;
}

} // namespace

// ---- the lines ----

CSSelTextProvider::CSSelTextProvider(CSDoc& sheet, const CSRange& range) : m_sheet(sheet), m_range(range)
{
    // GetLineCount and GetLine both count down from top, so the rows have to be in order.
    if (m_range.top > m_range.bottom)
        std::swap(m_range.top, m_range.bottom);
}

INT CSSelTextProvider::GetLineCount()
{
    int lastCol = 0, lastRow = 0;
    m_sheet.GetLastCell(lastCol, lastRow);
    const int rows = m_range.bottom - m_range.top + 1;
    // With rows 5 to 65535 selected and 9 the last used row, the smaller of 65531 and 5 gives 5
    // lines. A range that starts below the last used row gives a negative number, raised to 0.
    return std::max(0, std::min(rows, lastRow + 1 - m_range.top));
}

LPCWSTR CSSelTextProvider::GetLine(INT index)
{
    if (index < 0 || index >= GetLineCount())
        return nullptr;
    m_buffer = m_sheet.GetCellDisplayText(m_range.left, m_range.top + index);
    if (m_buffer.size() > kMaxLine)
        m_buffer.resize(kMaxLine);
    // Points into m_buffer, so the text lasts only until the next line is fetched.
    return m_buffer.c_str();
}

LPCWSTR CSSelTextProvider::GetFirstLine()
{
    m_cursor = 0;
    return GetLine(0);
}

// The cursor moves on even past the end, where GetLine gives null; GetFirstLine sets it back.
LPCWSTR CSSelTextProvider::GetNextLine() { return GetLine(++m_cursor); }

// ---- the wizard's ids and choices ----

CST2CResources SpreadsheetTextToColumnsIds()
{
    CST2CResources ids;
    ids.methodTemplate = 11348, ids.delimitedTemplate = 11349, ids.fixedTemplate = 11350;
    ids.fixedRadio = 1382, ids.delimitedRadio = 1383, ids.blankLines = 1404;
    ids.methodList = 1380, ids.methodScroll = 1403;
    const int boxes[5] = {1390, 1391, 1392, 1393, 1394};
    std::copy(std::begin(boxes), std::end(boxes), ids.standardBoxes);
    ids.othersBox = 1395, ids.othersEdit = 1397, ids.asOneBox = 1396, ids.qualifierList = 1401;
    ids.delimitedList = 1387, ids.delimitedScroll = 1400;
    ids.ruler = 1399;
    ids.titleString = 10470, ids.qualifierString = 10466, ids.noneString = 10465;
    return ids;
}

CST2CMemory SpreadsheetTextToColumnsMemory()
{
    Choices& c = Remembered();
    // Hands out the addresses of the remembered values, not copies: what is written through them
    // is what the next run finds.
    return CST2CMemory{&c.fixed, &c.delims, &c.asOne, &c.qualifier};
}

// Assigns into the existing object, so pointers already handed out see the starting values.
void ResetTextToColumnsChoicesForTesting() { Remembered() = Choices(); }

// ---- the command ----

BOOL RunTextToColumns(CSDoc& sheet, const CSRange* ranges, int count)
{
    if (!ranges || count != 1 || ranges[0].left != ranges[0].right)
        return FALSE;
    CSRange range = ranges[0];
    if (range.top > range.bottom)
        std::swap(range.top, range.bottom);
    // A column without texts has nothing to split: no wizard.
    if (sheet.IsRangeBlank(range))
        return FALSE;
    if (sheet.IsRangeLocked(range)) {
        sheet.Warn(CSMSG_LOCKED);
        return FALSE;
    }
    CSSelTextProvider lines(sheet, range);
    CSTextToColumn wizard(&lines, SpreadsheetTextToColumnsIds(), SpreadsheetTextToColumnsMemory());
    if (!wizard.Do())
        return FALSE;
    CSTextToColumnResult* result = wizard.GetResult();
    if (!result || !result->splitter)
        return FALSE;

    // Every row's fields first: the undo step covers the columns they reach.
    struct Row {
        int row;
        std::vector<std::u16string> fields;
    };
    std::vector<Row> rows;
    const int lastCol = sheet.GetLastColumn();
    int widest = 0;
    bool cut = false;
    for (INT i = 0; i < result->lineCount; ++i) {
        LPCWSTR line = lines.GetLine(i);
        LPWSTR* fields = nullptr;
        const INT n = result->splitter->Split(line, fields);
        if (n <= 0 || !fields)
            continue; // a missing line, or a blank line skipped
        // Line i belongs to row top + i, so a skipped line leaves its row alone and doesn't shift
        // the ones after it.
        Row r{range.top + i, {}};
        for (INT k = 0; k < n; ++k) {
            // With 255 as the last column and the range in column 254, a line of four fields keeps
            // two and sets cut.
            if (range.left + k > lastCol) {
                cut = true;
                break;
            }
            r.fields.emplace_back(fields[k] ? fields[k] : u"");
        }
        widest = std::max(widest, int(r.fields.size()));
        rows.push_back(std::move(r));
    }
    if (rows.empty() || widest == 0)
        return FALSE;
    // Three fields at most from column 2 reach columns 2 to 4. The earlier check covered only the
    // selected column, so the wider target is tested for locked cells again.
    const CSRange target{range.left, range.top, range.left + widest - 1, range.bottom};
    if (sheet.IsRangeLocked(target)) {
        sheet.Warn(CSMSG_LOCKED);
        return FALSE;
    }
    // A row with fewer fields than the widest writes only its own; the cells to its right keep
    // their contents.
    sheet.RunAsOneStep(target, CSSTR_TEXT_TO_COLUMNS, [&] {
        for (const Row& r : rows)
            for (size_t k = 0; k < r.fields.size(); ++k)
                sheet.SetCellText(range.left + int(k), r.row, r.fields[k]);
    });
    sheet.SetUndoLabel(CSSTR_TEXT_TO_COLUMNS);
    sheet.RepaintAll();
    if (cut)
        AfxMessageBox(CSMSG_FIELDS_PAST_EDGE, MB_OK | MB_ICONINFORMATION);
    return TRUE;
}
