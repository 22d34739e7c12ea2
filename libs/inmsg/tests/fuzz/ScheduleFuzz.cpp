// A stored schedule of any bytes: read, evaluated and brought up to date.
#include "libs/inmsg/store/ScheduleData.h"
#include "libs/inmsg/util/McxUtil.h"

#include "platform/win/Registry.h"

#include "FuzzSupport.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    inmsgfuzz::Root();
    const std::u16string key = u"Software\\InmsgFuzz";
    BYTE codes[12];
    PackScheduleCodes(codes, "fz", "fz", "fz");
    static const std::u16string path = [&] {
        WMCXScheduleDataIter probe;
        probe.Load(MakeScheduleRecord(1, 1, 1, 0, 0xFFFFFFFFu), key, codes);
        return probe.GetScheduleKeyPath();
    }();
    RegDeleteKeyW(HKEY_CURRENT_USER, path.c_str());
    HKEY k = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr) == ERROR_SUCCESS) {
        RegSetValueExW(k, u"Schedule", 0, REG_BINARY, data, DWORD(size));
        RegCloseKey(k);
    }
    WMCXScheduleDataIter schedule;
    if (schedule.Load(MakeScheduleRecord(1, 1, 1, 0, 0xFFFFFFFFu), key, codes))
        schedule.IsDue(1, int(size % 3));
    // The same bytes walked as a block of records.
    if (size >= 4) {
        auto* block = static_cast<BYTE*>(std::malloc(size));
        std::memcpy(block, data, size);
        WMCXDataIter iter;
        iter.SetData(block, 1);
        WMCXScheduleRecord record;
        for (int i = 0; i < 1000 && iter.ReadRecord(record, true) == 0; ++i) {
        }
    }
    return 0;
}
