// Reference lists as scripts and dialogs type them ("Sheet2!A1:B2,C3", names, ranges of sheets)
// over any text, parsed against a workbook of three sheets: the parse is refused or gives
// references whose rectangles lie in a sheet's bounds, which then move and are freed, never a crash, a
// hang or a large allocation.
#include "apps/qvcalc/formatdlg/SheetRefs.h"
#include "apps/qvcalc/frame/AppSettings.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "support/qvcells/Parse.h"
#include "support/qvcells/Ref.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Pairs of bytes as UTF-16 units, as the text arrives from a script.
    std::u16string text;
    for (size_t i = 0; i + 1 < size && text.size() < 4096; i += 2)
        text.push_back(char16_t(data[i] | (data[i + 1] << 8)));
    CSAppSettings::Get().worksheetCount = 3;
    CSWorkbook* wb = new CSWorkbook;
    CSDoc* sheet = wb->GetSheet(0);
    if (sheet) {
        if (CCRefList* list = ParseSheetRefList(*sheet, text)) {
            for (CCRefList* n = list; n; n = n->next) {
                int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
                // Columns are 8-bit and rows 16-bit in the engine's references.
                if (n->ref && n->ref->GetRect(c1, r1, c2, r2) &&
                    (c1 < 0 || r1 < 0 || c2 < 0 || r2 < 0 || c1 > 255 || c2 > 255 || r1 > 65535 || r2 > 65535))
                    std::abort();
            }
            OffsetRefList(list, 1, 1);
            RefListFree(list);
        }
    }
    wb->OnCloseDocument();
    return 0;
}
