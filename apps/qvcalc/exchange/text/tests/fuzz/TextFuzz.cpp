// The text and CSV reader over any bytes. The first byte picks the mode (low two bits) and the
// width (bit 2); the rest is the text. It is imported into a sheet, which is then written again.
// Bad input must end in stored fields or a reported stop, never a crash, a hang or a large
// allocation.
#include "apps/qvcalc/exchange/text/TextExchange.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "platform/mfc/CString.h"
#include "platform/mfc/Exceptions.h"
#include "platform/user/WinUser.h"

#include <cstdint>
#include <span>

namespace {

int Quiet(LPCWSTR, UINT, UINT)
{
    return IDOK;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 64 * 1024)
        return 0;
    qvmfc::SetMessageBoxHook(Quiet);
    CSWorkbook* wb = new CSWorkbook;
    wb->OnNewDocument();
    CSDoc& sheet = *wb->GetSheet(0);
    CSTextExchange95 exchange(sheet);
    exchange.SetMode(data[0] & 3, (data[0] & 4) != 0);
    exchange.SetStart((data[0] >> 3) & 3, 0);
    const CSTextImportResult result = exchange.ImportText(std::span<const BYTE>(data + 1, size - 1));
    (void)result;
    const std::string text = exchange.ExportText();
    (void)text;
    wb->OnCloseDocument();
    return 0;
}
