// The Vantrel notebook reader over any bytes: the first byte picks the path (even: the records
// as a wb2 file, written again when read; odd: notebook formula code and its reference area, split at the second byte).
// Bad input must end in a refusal or stored cells, never a crash, a hang or a large allocation.
#include "apps/qvcalc/exchange/lotus/LotusFormula.h"
#include "apps/qvcalc/exchange/lotus/VantrelNotebook.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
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
    if (size < 2 || size > 256 * 1024)
        return 0;
    const std::span<const BYTE> rest(data + 1, size - 1);
    if (data[0] & 1) {
        const size_t split = std::min<size_t>(data[1], rest.size() - 1);
        CSVantroUnparse u(3, 5, rest.subspan(1, split), rest.subspan(1 + split));
        std::u16string text;
        (void)u.Translate(text);
        return 0;
    }
    qvmfc::SetMessageBoxHook(Quiet);
    CSWorkbook* wb = new CSWorkbook;
    wb->OnNewDocument();
    CSVantroImpEx exchange(u"", *wb);
    if (exchange.ReadRecords(rest, 0x1002))
        (void)exchange.WriteNotebook(0x1002);
    wb->OnCloseDocument();
    return 0;
}
