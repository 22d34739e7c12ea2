// A printer's stored print options over any bytes, as the registry store hands them back: a
// value shorter than 8 bytes counts as missing, a longer one gives its first 8 bytes (mask, then
// values, little-endian), and the printer records merged from them are what the merge gives;
// never a crash or a read past the value.
#include "apps/qvcalc/frame/AppSettings.h"
#include "apps/qvcalc/model/print/PrintViewOptions.h"

#include "platform/mfc/AppProfile.h"
#include "platform/win/tests/RegistryTestDir.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

DWORD Word(const uint8_t* p) { return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static TempConfigDir dir;
    static qvmfc::AppProfile profile;
    static const bool keyed = (profile.SetRegistryKey(u"Orvanta 5.0", u"Printer Values Fuzz"), true);
    (void)keyed;
    if (size > 4096)
        return 0;
    const std::u16string printer = u"PDF";
    // The value as stored (WriteProfileBinary keeps any length, none included).
    profile.WriteProfileBinary(u"Printers", printer.c_str(), data, UINT(size));
    const SSPrintViewOptions got = CSAppSettings::GetPrinterPrintOptions(profile, printer);
    SSPrintViewOptions expected;
    if (size >= 8) {
        expected.mask = Word(data);
        expected.values = Word(data + 4);
    }
    if (!(got == expected))
        std::abort();
    CSAppSettings settings;
    settings.SetDefaultPrinterName(printer);
    settings.BuildPrinterList(profile);
    SSPrintViewOptions record = settings.printOptions;
    record.Merge(expected);
    if (!(CSPrinterOptions::Get().For(printer) == record))
        std::abort();
    CSPrinterOptions::Get().Reset();
    return 0;
}
