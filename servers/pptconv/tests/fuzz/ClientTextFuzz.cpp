// The client text box reader handing its text to a host text, and the inflation of an OLE
// storage record, over arbitrary bytes.
#include "servers/pptconv/presentation/ExternalObjects.h"
#include "servers/pptconv/presentation/PptText.h"
#include "servers/pptconv/record/PptRecord.h"
#include "servers/pptconv/tests/HostDouble.h"

#include "platform/com/ObjBase.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::span<const BYTE> bytes(data, size);
    pptconv::CPPTText text;
    (void)text.LoadClientTextBox(bytes, nullptr);
    auto* host = new pptconv_test::TestText;
    text.HandOver(host);
    host->Release();
    (void)text.ClientTextBoxBytes();

    // The same bytes as the body of a storage record, compressed form when the first byte is odd.
    std::vector<BYTE> record = {static_cast<BYTE>(size && (data[0] & 1) ? 0x10 : 0x00), 0x00, 0x11, 0x10};
    DWORD length = static_cast<DWORD>(size);
    for (int i = 0; i < 4; ++i)
        record.push_back(static_cast<BYTE>(length >> (8 * i)));
    record.insert(record.end(), bytes.begin(), bytes.end());
    if (auto r = pptconv::MakeRecord(record))
        (void)pptconv::StorageBytes(*r);
    return 0;
}
