// The Excel reader over any bytes. The first byte picks the route: 0 the rest as a BIFF8
// workbook stream, 1 as a BIFF5 one, 2 as BIFF8 formula tokens, 3 as BIFF5 formula tokens,
// 4 the shared strings of an SST record and its CONTINUE records (split at each 0xFF byte),
// and the same bytes as a sheet's drawing data.
// Damage must end in a refused open or a failed decode, never a crash, a hang or a large
// allocation; whatever was read must save again.
#include "apps/qvcalc/exchange/excel/BiffRecords.h"
#include "apps/qvcalc/exchange/excel/ExcelDrawingImport.h"
#include "apps/qvcalc/exchange/excel/ExcelExchange.h"
#include "apps/qvcalc/exchange/excel/ExcelFormula.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "platform/mfc/CString.h"
#include "platform/win/Utf.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const BYTE route = data[0] % 5;
    const std::vector<BYTE> rest(data + 1, data + size);
    if (route <= 1) {
        CSWorkbook* wb = new CSWorkbook;
        {
            CSExcelExchange exchange(u"fuzz.xls", *wb);
            if (exchange.ReadImage(rest, route == 0) > 0) {
                const char* dir = std::getenv("TMPDIR");
                const std::string out =
                    std::string(dir && *dir ? dir : "/tmp") + "/qvcalc-xls-fuzz-" + std::to_string(getpid()) + ".xls";
                CSExcelExchange writer(qvwin::FromUtf8(out), *wb);
                writer.SaveExcelWorkbook();
                std::remove(out.c_str());
            }
        }
        wb->OnCloseDocument();
    } else if (route <= 3) {
        ExcelFormulaTables tables;
        tables.biff8 = route == 2;
        tables.sheetNames = {u"A", u""};
        tables.externNames = {u"EDATE"};
        tables.bookNames = {{}, {u"EDATE", u""}};
        tables.xtiBook = {0, 1, 5};
        tables.definedNames = {u"N"};
        tables.biff5Sheets = {u"S"};
        const size_t split = rest.empty() ? 0 : rest[0] % (rest.size());
        CSExcelFormulaDecoder decoder(3, 7, tables);
        std::u16string text;
        decoder.Decode(std::span<const BYTE>(rest).subspan(split), std::span<const BYTE>(rest).first(split), text);
        decoder.DecodeListConstant(rest, text);
    } else {
        std::vector<std::span<const BYTE>> segments;
        size_t start = 0;
        for (size_t i = 0; i <= rest.size(); ++i)
            if (i == rest.size() || rest[i] == 0xFF) {
                segments.push_back(std::span<const BYTE>(rest).subspan(start, i - start));
                start = i + 1;
            }
        biff::SharedStrings strings;
        strings.Read(segments);
        (void)CSExcelDrawingImport::ClientShapeNumbers(rest);
    }
    return 0;
}
