/*
 * Makes new enhanced metafiles by reading the source's bits into a buffer and building a fresh
 * handle from them, so the source is left as it was and the caller owns the result.
 */
#include "platform/gdi/MetafileCopy.h"

#include "platform/gdi/Gdi.h"
#include "platform/win/GlobalMemory.h"

#include <vector>

HENHMETAFILE QvCopyEnhMetaFile(HENHMETAFILE emf)
{
    const UINT n = GetEnhMetaFileBits(emf, 0, nullptr);
    if (n == 0)
        return nullptr;
    std::vector<BYTE> bits(n);
    if (GetEnhMetaFileBits(emf, n, bits.data()) != n)
        return nullptr;
    return SetEnhMetaFileBits(n, bits.data());
}

HENHMETAFILE QvEnhMetaFileFromPicture(HGLOBAL metafilePict)
{
    auto* pict = static_cast<METAFILEPICT*>(GlobalLock(metafilePict));
    if (!pict)
        return nullptr;
    HENHMETAFILE emf = nullptr;
    const UINT n = pict->hMF ? GetMetaFileBitsEx(pict->hMF, 0, nullptr) : 0;
    if (n) {
        std::vector<BYTE> bits(n);
        // No reference device: the screen's, as for a window's DC.
        if (GetMetaFileBitsEx(pict->hMF, n, bits.data()) == n)
            emf = SetWinMetaFileBits(n, bits.data(), nullptr, pict);
    }
    // Failed reads and conversions also come through here, so a successful lock is matched by one
    // unlock.
    GlobalUnlock(metafilePict);
    return emf;
}
