// The sources' stored data from arbitrary bytes: either refused, or read whole and written back
// to bytes that read as the same settings.
#include "support/qvpivot/AdoDataSource.h"

#include <cstdlib>

using namespace orvanta::pivot;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::span<const BYTE> bytes(data, size);
    CADODataSource source;
    if (source.doread(bytes)) {
        std::vector<BYTE> out;
        source.dowrite(out);
        CADODataSource again;
        if (!again.doread(out) || again.dataFields != source.dataFields)
            std::abort();
        for (int i = 0; i < 3; ++i)
            if (again.keyFields[i] != source.keyFields[i])
                std::abort();
    }
    CADODataSource ado;
    if (ado.read(bytes)) {
        std::vector<BYTE> out;
        ado.write(out);
        CADODataSource again;
        if (!again.read(out) || again.getSelectedSource() != ado.getSelectedSource())
            std::abort();
    }
    return 0;
}
