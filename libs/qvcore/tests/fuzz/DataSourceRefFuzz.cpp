// Data-source reference texts from documents: every component reads, the record number reads
// or raises its own error, and a rebuilt text reads back the same components.
#include "libs/qvcore/database/QVDataSourceRef.h"
#include "support/qvcells/Ref.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::u16string text;
    for (size_t i = 0; i + 1 < size; i += 2)
        text += char16_t(data[i] | (data[i + 1] << 8));
    CCRemoteRef ref(u"/x.db", text);
    CString parts[5];
    for (int n = 0; n < 5; ++n)
        parts[n] = qvdsref::GetComponent(ref, n);
    int record = -1;
    try {
        record = qvdsref::GetRecordIndex(ref);
    } catch (const CQVBadRecordNumber&) {
        return 0;
    }
    if (parts[3].IsEmpty() && record != -1)
        return 0; // written with the record as the fourth component
    CCRemoteRef again(u"/x.db", u"");
    qvdsref::Rebuild(again, parts[0], parts[1], parts[2], parts[3], record);
    for (int n = 0; n < 4; ++n)
        if (qvdsref::GetComponent(again, n) != parts[n] && parts[n].Find(u'!') < 0)
            std::abort();
    if (qvdsref::GetRecordIndex(again) != record)
        std::abort();
    return 0;
}
