// The field control's stored bytes: the property stream of the control (which carries the
// "BinaryData" block) and a record stream on its own, both loaded into a fresh control.
#include "servers/fieldctl/control/FieldCtrl.h"

#include "platform/com/ObjBase.h"
#include "platform/com/ObjIdl.h"
#include "platform/com/OcIdl.h"
#include "platform/win/GlobalMemory.h"
#include "servers/fieldctl/control/FieldState.h"

#include <cstdint>
#include <cstring>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte chooses the reader.
    const bool records = data[0] & 1;
    std::span<const BYTE> rest(data + 1, size - 1);
    auto* control = new CFFieldCtrl;
    if (records) {
        std::vector<BYTE> block(rest.size() + 4);
        const auto n = DWORD(rest.size());
        for (int i = 0; i < 4; ++i)
            block[size_t(i)] = BYTE(n >> (8 * i));
        std::memcpy(block.data() + 4, rest.data(), rest.size());
        fieldctl::LoadBinaryData(control, block);
    } else {
        HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, rest.size());
        if (mem) {
            if (!rest.empty())
                std::memcpy(GlobalLock(mem), rest.data(), rest.size());
            GlobalUnlock(mem);
            IStream* stm = nullptr;
            if (SUCCEEDED(CreateStreamOnHGlobal(mem, TRUE, &stm))) {
                IPersistStreamInit* psi = nullptr;
                control->GetControllingUnknown()->QueryInterface(IID_IPersistStreamInit,
                                                                 reinterpret_cast<void**>(&psi));
                if (psi) {
                    psi->Load(stm);
                    psi->Release();
                }
                stm->Release();
            } else {
                GlobalFree(mem);
            }
        }
    }
    control->ExternalRelease();
    return 0;
}
