// A program's global settings file from arbitrary bytes (global modules, macro shortcuts, global
// forms): reading ends cleanly or with the archive's exception, never beyond the data; what was
// read writes again.
#include "libs/qvcore/macros/MacroMenuMgr.h"
#include "libs/qvcore/macros/MacroServices.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfc/MemFile.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static qvcore::seams::Hooks hooks = [] {
        qvcore::seams::Hooks h;
        qvcore::macros::InstallHooks(h);
        return h;
    }();
    hooks.initGlobalMacros();
    std::vector<BYTE> bytes(data, data + size);
    bool ok = false;
    try {
        CMemFile file(bytes.data(), UINT(bytes.size()));
        CArchive ar(&file, CArchive::load);
        ok = hooks.readGlobalSettings(ar);
    } catch (CException* e) {
        e->Delete();
    }
    if (!ok)
        hooks.createDefaultSettings();
    CMemFile out;
    {
        CArchive ar(&out, CArchive::store);
        hooks.writeGlobalSettings(ar);
        ar.Close();
    }
    // The macro manager outlives each run's global macros, as it outlives the application's.
    hooks.exitGlobalMacros();
    return 0;
}
