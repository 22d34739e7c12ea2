// The model's record readers over any bytes: the first byte picks the reader (cell block,
// region run, selection list, packed style, conditions, area list). Damage must end in an archive
// exception or a refusal, never a crash, a hang or a large allocation; what reads back must
// write again.
#include "apps/qvcalc/model/cells/ConditionalFormat.h"
#include "apps/qvcalc/model/formats/CellFormatTable.h"
#include "apps/qvcalc/model/formats/Format.h"
#include "apps/qvcalc/model/formats/FormatContextScope.h"
#include "apps/qvcalc/model/ranges/RangeList.h"
#include "apps/qvcalc/model/ranges/Region.h"
#include "apps/qvcalc/model/sheet/CellContainer.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfc/MemFile.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

void ReadAll(const uint8_t* data, size_t size, int which)
{
    CSCellFormatTable records(CSCellFormatTable::Default());
    CCCellFormatTable cellFormats;
    CCNumberFormatTable numberFormats;
    CSFormatContextScope scope(records, cellFormats, numberFormats);
    CSCellContainer sheet(u"Sheet1");
    std::vector<BYTE> copy(data, data + size);
    CMemFile file(copy.data(), UINT(copy.size()));
    CArchive ar(&file, CArchive::load);
    try {
        switch (which) {
        case 0: {
            sheet.Read(ar);
            CMemFile out;
            CArchive w(&out, CArchive::store);
            sheet.WriteCells(w);
            w.Close();
            break;
        }
        case 1:
            for (int i = 0; i < 1000; ++i)
                if (!ReadRegionRecord(ar, *sheet.ctx()))
                    break;
            break;
        case 2: {
            CSRangeNode list(&sheet, CSRange{});
            SerializeRangeList(ar, list);
            if (GetAreaCount(list) < 1)
                std::abort();
            (void)PrintRangeList(7, list, &sheet);
            break;
        }
        case 3: {
            CSFormat f;
            (void)f.Unpack(std::span<const BYTE>(copy.data(), copy.size()));
            break;
        }
        case 4: {
            CSConditionalFormat cf;
            CSConditionalFormat::ReadConditions(ar, cf, *sheet.ctx());
            CMemFile out;
            CArchive w(&out, CArchive::store);
            CSConditionalFormat::WriteConditions(w, cf, *sheet.ctx());
            w.Close();
            break;
        }
        default: {
            CSAreaList areas;
            areas.ReadAreas(*sheet.ctx(), ar);
            (void)areas.PrintAreas(&sheet);
            break;
        }
        }
    } catch (CArchiveException* e) {
        e->Delete();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    ReadAll(data + 1, size - 1, data[0] % 6);
    return 0;
}
