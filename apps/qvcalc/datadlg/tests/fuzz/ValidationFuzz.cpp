// The validation rule's readers over any bytes: the first byte picks the record form (record
// 551) or the archive form. Damage must end in a refusal or an archive exception; a rule that
// reads back must write and read again, and compile for its cell.
#include "apps/qvcalc/datadlg/ValidationRule.h"
#include "apps/qvcalc/model/formats/CellFormatTable.h"
#include "apps/qvcalc/model/formats/Format.h"
#include "apps/qvcalc/model/formats/FormatContextScope.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfc/MemFile.h"
#include "support/qvcells/CTX.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    CSCellFormatTable records(CSCellFormatTable::Default());
    CCCellFormatTable cellFormats;
    CCNumberFormatTable numberFormats;
    CSFormatContextScope scope(records, cellFormats, numberFormats);
    cells::CTX ctx;
    std::vector<BYTE> body(data + 1, data + size);
    CSValidationRule rule;
    bool read = false;
    if (data[0] & 1) {
        int col = 0, row = 0;
        read = ReadValidationRecord(body, col, row, rule);
    } else {
        CMemFile file(body.data(), UINT(body.size()));
        CArchive ar(&file, CArchive::load);
        try {
            rule.ReadArchive(ar);
            read = true;
        } catch (CException* e) {
            e->Delete();
        }
    }
    if (!read)
        return 0;
    rule.BuildTestFormula(ctx, 1, 1);
    std::vector<BYTE> again;
    WriteValidationRecord(again, 1, 1, rule);
    int col = 0, row = 0;
    CSValidationRule back;
    if (!ReadValidationRecord(again, col, row, back))
        std::abort();
    return 0;
}
