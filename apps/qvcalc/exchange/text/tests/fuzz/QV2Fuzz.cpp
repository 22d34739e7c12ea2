// The text exchange reader over any bytes, into a sheet that is then written again. A password
// prompt answers "PW" once, then gives up. Bad input must end in cells read or a refusal, never
// a crash, a hang or a large allocation.
#include "apps/qvcalc/exchange/text/QV2Exchange.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "platform/mfc/CString.h"
#include "platform/mfc/Exceptions.h"
#include "platform/user/WinUser.h"
#include "support/qvcells/CTX.h"

#include <cstdint>
#include <span>

namespace {

int Quiet(LPCWSTR, UINT, UINT)
{
    return IDOK;
}

class Exchange : public CSQV2Exchange95 {
public:
    using CSQV2Exchange95::CSQV2Exchange95;
    bool asked = false;
    bool AskPassword(std::u16string& out) override
    {
        if (asked)
            return false;
        asked = true;
        out = u"PW";
        return true;
    }
    void ReportWrongPassword() override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 64 * 1024)
        return 0;
    qvmfc::SetMessageBoxHook(Quiet);
    CSWorkbook* wb = new CSWorkbook;
    wb->OnNewDocument();
    CSDoc& sheet = *wb->GetSheet(0);
    {
        cells::CLCTXSwitch sw(*sheet.ctx(), cells::invariant_LCTX);
        Exchange exchange(sheet);
        if (exchange.LoadBytes(std::span<const BYTE>(data, size)) == 1) {
            const std::string again = exchange.SaveBytes();
            (void)again;
        }
    }
    CSQV2Exchange::ResetUnitStrings();
    CSQV2Exchange::ReadUnitLibrary(std::span<const BYTE>(data, size));
    CSQV2Exchange::ResetUnitStrings();
    wb->OnCloseDocument();
    return 0;
}
