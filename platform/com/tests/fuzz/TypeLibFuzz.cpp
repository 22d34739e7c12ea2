// Loads arbitrary bytes as a compiled type library and walks every description in it.
#include "platform/com/OleAuto.h"
#include "platform/com/TypeLib.h"

#include <cstddef>
#include <cstdint>

namespace {

void Walk(ITypeInfo* info, int depth)
{
    TYPEATTR* ta = nullptr;
    // A type can implement itself and still load, so following references could go on without end;
    // the limit stops the walk after five levels.
    if (depth > 4 || FAILED(info->GetTypeAttr(&ta)))
        return;
    for (UINT i = 0; i < ta->cFuncs; ++i) {
        FUNCDESC* fd = nullptr;
        if (SUCCEEDED(info->GetFuncDesc(i, &fd))) {
            BSTR names[8] = {};
            // n stays 0 if GetNames fails, so no string is freed then; the 8 bounds how many can
            // be returned.
            UINT n = 0;
            info->GetNames(fd->memid, names, 8, &n);
            for (UINT k = 0; k < n; ++k)
                SysFreeString(names[k]);
            info->ReleaseFuncDesc(fd);
        }
    }
    for (UINT i = 0; i < ta->cVars; ++i) {
        VARDESC* vd = nullptr;
        if (SUCCEEDED(info->GetVarDesc(i, &vd)))
            info->ReleaseVarDesc(vd);
    }
    for (UINT i = 0; i < ta->cImplTypes; ++i) {
        HREFTYPE ref = 0;
        ITypeInfo* other = nullptr;
        // The index gives a handle and the handle gives the type; either step can fail on damaged
        // input.
        if (SUCCEEDED(info->GetRefTypeOfImplType(i, &ref)) && SUCCEEDED(info->GetRefTypeInfo(ref, &other))) {
            Walk(other, depth + 1);
            other->Release();
        }
    }
    // ta is held through the loops because its counts bound them.
    info->ReleaseTypeAttr(ta);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ITypeLib* lib = nullptr;
    if (FAILED(qvcom::LoadTypeLibFromMemory(data, size, &lib)))
        return 0;
    for (UINT i = 0; i < lib->GetTypeInfoCount(); ++i) {
        ITypeInfo* info = nullptr;
        if (SUCCEEDED(lib->GetTypeInfo(i, &info))) {
            Walk(info, 0);
            info->Release();
        }
    }
    lib->Release();
    return 0;
}
