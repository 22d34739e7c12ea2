// Arbitrary bytes as a picture file for the image pool and as clipboard pictures to paste.
#include "platform/com/OleAuto.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/Clipboard.h"
#include "platform/win/GlobalMemory.h"
#include "support/graphics/pool/ImageStore.h"
#include "support/graphics/public/GraphicsInterfaces.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>

STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv);

namespace {

// The pool is made on the first call and kept for the whole process, so inputs share one object.
// If creation fails, the null is kept and not tried again.
IImageSource* Pool()
{
    static IImageSource* pool = [] {
        IClassFactory* factory = nullptr;
        IImageSource* p = nullptr;
        if (SUCCEEDED(DllGetClassObject(CLSID_QVImageSource, IID_IClassFactory, reinterpret_cast<void**>(&factory)))) {
            factory->CreateInstance(nullptr, IID_IImageSource, reinterpret_cast<void**>(&p));
            factory->Release();
        }
        return p;
    }();
    return pool;
}

// Offers the bytes on the clipboard in one format and lets the pool paste them.
void Paste(IImageSource* pool, UINT format, const uint8_t* data, size_t size)
{
    // Empty input still gets a block of one byte, since a movable block of size zero has no memory
    // to lock.
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, size ? size : 1);
    if (!mem)
        return;
    if (size) {
        std::memcpy(GlobalLock(mem), data, size);
        GlobalUnlock(mem);
    }
    // The clipboard has not taken the block yet, so it is still freed here.
    if (!OpenClipboard(nullptr)) {
        GlobalFree(mem);
        return;
    }
    EmptyClipboard();
    SetClipboardData(format, mem);
    CloseClipboard();
    LONG id = 0;
    // A pasted picture is taken out again, or the store would grow from input to input.
    if (SUCCEEDED(pool->PasteImage(format, &id)))
        qvgfx::ImageStore::instance().removeForTesting(id);
}

} // namespace

// One input takes up to four ways in: a file, a DIB, a PNG and an enhanced metafile.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    IImageSource* pool = Pool();
    if (!pool)
        return 0;
    // The process id keeps fuzzers running in parallel from overwriting each other's file.
    static const std::string path = "/tmp/qvgfx-fuzz-" + std::to_string(::getpid()) + ".pic";
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
        std::u16string name(path.begin(), path.end());
        BSTR b = SysAllocString(name.c_str());
        LONG id = 0;
        if (SUCCEEDED(pool->AddFileImage(b, 0, &id))) {
            IMGINFO info{16, 0, 0, 0};
            pool->GetImageInfo(id, &info);
            qvgfx::ImageStore::instance().removeForTesting(id);
        }
        SysFreeString(b);
        std::remove(path.c_str());
    }
    Paste(pool, CF_DIB, data, size);
    Paste(pool, RegisterClipboardFormatW(u"PNG"), data, size);
    // The size is passed as a UINT, so larger inputs are left out before the cast.
    if (size < 0x7FFFFFFF)
        if (HENHMETAFILE emf = SetEnhMetaFileBits(UINT(size), data)) {
            if (OpenClipboard(nullptr)) {
                EmptyClipboard();
                SetClipboardData(CF_ENHMETAFILE, emf);
                CloseClipboard();
                LONG id = 0;
                if (SUCCEEDED(pool->PasteImage(CF_ENHMETAFILE, &id)))
                    qvgfx::ImageStore::instance().removeForTesting(id);
            } else {
                // The metafile was not handed over and is still owned here.
                DeleteEnhMetaFile(emf);
            }
        }
    return 0;
}
