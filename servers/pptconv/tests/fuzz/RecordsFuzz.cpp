// The record layer over arbitrary bytes: the top-level walk, the current user record, the
// user-edit chain and persist lookups must end cleanly and never read past the data.
#include "servers/pptconv/record/PersistDirectory.h"
#include "servers/pptconv/record/PptRecord.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::span<const BYTE> bytes(data, size);
    size_t records = 0;
    (void)pptconv::WalkRecords(bytes, "fuzz", [&](size_t, std::unique_ptr<pptconv::CPPTBaseObj>) { ++records; });
    auto words = pptconv::ParseCurrentUser(bytes);
    DWORD start = words ? (*words)[2] : (size >= 4 ? static_cast<DWORD>(data[0] | data[1] << 8) : 0);
    pptconv::PersistDirectory dir;
    std::optional<pptconv::UserEditAtom> newest;
    (void)pptconv::WalkUserEdits(bytes, start, dir, newest);
    if (newest)
        (void)dir.Lookup(newest->docPersistIdRef);
    for (DWORD id = 0; id < 8; ++id)
        (void)dir.Lookup(id);
    return 0;
}
