#include "platform/com/EncryptedPackage.h"

#include "platform/com/StgApi.h"

#include <initializer_list>

namespace qvcom {

bool IsEncryptedPackageFile(const WCHAR* path)
{
    if (!path || StgIsStorageFile(path) != S_OK)
        return false;
    IStorage* stg = nullptr;
    if (FAILED(StgOpenStorage(path, nullptr, STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0, &stg)) || !stg)
        return false;
    // The streams are named in the directory; whether the encrypted one reads whole does not
    // matter here.
    bool found = true;
    for (const char16_t* name : {u"EncryptionInfo", u"EncryptedPackage"}) {
        IStream* stream = nullptr;
        const HRESULT hr = stg->OpenStream(name, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stream);
        if (stream)
            stream->Release();
        if (hr == STG_E_FILENOTFOUND || hr == STG_E_PATHNOTFOUND || (FAILED(hr) && hr != STG_E_DOCFILECORRUPT))
            found = false;
    }
    stg->Release();
    return found;
}

} // namespace qvcom
