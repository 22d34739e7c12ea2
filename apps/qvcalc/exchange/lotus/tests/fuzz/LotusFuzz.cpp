// The 1-2-3 and DOS Vantrel readers over any bytes: the first byte picks the path (0: the file
// reader of every 1-2-3 generation, 3: the DOS Vantrel reader, each followed by writing the
// active sheet again; 1: WK1 formula code; 2: WK3/WK4 formula code). Bad input must end in a refusal or stored cells, never a crash, a hang or a large
// allocation.
#include "apps/qvcalc/exchange/lotus/LotusExchange.h"
#include "apps/qvcalc/exchange/lotus/LotusFormula.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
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
    if (size == 0 || size > 256 * 1024)
        return 0;
    const std::span<const BYTE> rest(data + 1, size - 1);
    const int mode = data[0] % 4;
    if (mode == 1 || mode == 2) {
        std::u16string text;
        if (mode == 1) {
            CSLotusUnparser u(2, 4, rest);
            (void)u.Translate(text);
        } else {
            CSLotusWK4Unpars u(2, 4, rest);
            (void)u.Translate(text);
        }
        return 0;
    }
    qvmfc::SetMessageBoxHook(Quiet);
    CSWorkbook* wb = new CSWorkbook;
    wb->OnNewDocument();
    if (mode == 0) {
        CSLotusImpNew exchange(u"", *wb);
        if (exchange.ReadAnyGeneration(rest))
            (void)exchange.WriteActiveSheet();
    } else {
        CSVantroDosImpExp exchange(u"", *wb);
        if (exchange.ReadOwnVersion(rest))
            (void)exchange.WriteActiveSheet();
    }
    wb->OnCloseDocument();
    return 0;
}
