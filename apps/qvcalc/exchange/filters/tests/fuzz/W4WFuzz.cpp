// The conversion filters' token reader over any bytes, into a sheet that is then written as
// tokens again. Bad input must end in what was read, never a crash, a hang or a large allocation.
#include "apps/qvcalc/exchange/filters/W4WExchange.h"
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
    if (size > 64 * 1024)
        return 0;
    qvmfc::SetMessageBoxHook(Quiet);
    CSWorkbook* wb = new CSWorkbook;
    wb->OnNewDocument();
    {
        CSW4WExchange95 exchange(*wb->GetSheet(0));
        exchange.ReadTokens(std::span<const BYTE>(data, size));
        const std::string again = exchange.WriteTokens(1);
        (void)again;
    }
    wb->OnCloseDocument();
    return 0;
}
