// Feeds arbitrary bytes to the filter file readers (text, AFS and plug-in): they must fill the
// record or refuse, never write past a field or read past the data.
#include "libs/imgfx/FilterRecord.h"
#include "libs/imgfx/LoadFilter.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    _filter_data record;
    std::memset(&record, 0, sizeof record);
    imgfx::load_filter_bytes({data, size}, "fuzz", record);
    // Every text slot the readers write stays terminated.
    for (const char* slot : {record.category, record.copyright, record.author})
        if (strnlen(slot, 80) == 80)
            __builtin_trap();
    return 0;
}
