// The older native format's stream over any bytes, into a sheet that is then written again.
// Bad input must end in cells read or a refusal, never a crash, a hang or a large allocation.
#include "apps/qvcalc/exchange/native/QVW15Exchange.h"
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
    if (size > 256 * 1024)
        return 0;
    qvmfc::SetMessageBoxHook(Quiet);
    CSWorkbook* wb = new CSWorkbook;
    wb->OnNewDocument();
    {
        CSQVW15Exchange95 exchange(*wb->GetSheet(0));
        if (exchange.LoadStream(std::span<const BYTE>(data, size)) == 1) {
            const std::vector<BYTE> again = exchange.SaveStream();
            (void)again;
        }
    }
    wb->OnCloseDocument();
    return 0;
}
