// Text to columns in the sheet: the texts of a one-column range as the wizard's lines, the
// spreadsheet's own templates and remembered choices for the wizard, and the write-back of the
// fields as typed entries, one undo step.
#pragma once

#include "apps/qvcalc/model/sheet/CellContainer.h"
#include "libs/qvdialogs/columns/TextToColumnSplitter.h"
#include "libs/qvdialogs/columns/TextToColumnWizard.h"

#include <string>

class CSDoc;

enum : int {
    CSSTR_TEXT_TO_COLUMNS = 37414,   // the undo step's label
    CSMSG_FIELDS_PAST_EDGE = 10790, // fields past the last column were not written
};

// The cells of one column of a range as lines: as many as the range has rows, but no further
// than the sheet's last used row; each line as the sheet shows the cell (at most 1023
// characters, in a buffer the next call reuses).
class CSSelTextProvider : public CSITextProvider {
public:
    CSSelTextProvider(CSDoc& sheet, const CSRange& range);
    LPCWSTR GetFirstLine() override;
    LPCWSTR GetNextLine() override;
    INT GetLineCount() override;
    // Null past the count.
    LPCWSTR GetLine(INT index) override;

private:
    CSDoc& m_sheet;
    CSRange m_range;
    INT m_cursor = 0;
    std::u16string m_buffer;
};

// The spreadsheet's templates and ids of the wizard.
CST2CResources SpreadsheetTextToColumnsIds();
// The spreadsheet's remembered choices (apart from other programs'): fixed width, no
// delimiters, the double quote, consecutive-as-one off at start.
CST2CMemory SpreadsheetTextToColumnsMemory();
void ResetTextToColumnsChoicesForTesting();

// The command over the selection: nothing unless it is one range one column wide, holding a
// text and open to edits; the wizard runs over its texts and on Finish each row's fields go into the cells from
// its column rightwards, as typed, one undo step. FALSE when nothing was written.
BOOL RunTextToColumns(CSDoc& sheet, const CSRange* ranges, int count);
