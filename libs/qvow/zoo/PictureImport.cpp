/*
 * Puts pictures from the clipboard or a file into the image pool and works out their display size.
 * Both entry points obtain the pool through COM on each call, add the picture, then ask that same
 * pool object for its pixel size. The clipboard query stands apart and needs no pool.
 */
#include "libs/qvow/zoo/PictureImport.h"

#include "libs/qvo/core/ComPtr0.h"
#include "platform/com/ObjBase.h"
#include "platform/com/OleAuto.h"
#include "platform/user/Clipboard.h"
#include "platform/user/WinUser.h"
#include "support/graphics/public/GraphicsInterfaces.h"

#include <algorithm>

namespace qvo {

namespace {

T_com_ptr_0<IImageSource> image_pool()
{
    T_com_ptr_0<IImageSource> pool;
    (void)CoCreateInstance(CLSID_QVImageSource, nullptr, CLSCTX_ALL, IID_IImageSource,
                           reinterpret_cast<void**>(pool.put()));
    return pool;
}

// The picture's pixels, scaled down (aspect kept) to fit half the smaller screen side.
TDPoint<double> size_of(IImageSource* pool, LONG id)
{
    IMGINFO info{};
    info.cb = 16;
    // These values hold when the pool cannot describe the id.
    double width = 200, height = 200;
    if (SUCCEEDED(pool->GetImageInfo(id, &info))) {
        width = static_cast<ULONG>(info.nWidth);
        height = static_cast<ULONG>(info.nHeight);
    }
    const int limit = std::min(GetSystemMetrics(SM_CYSCREEN) / 2, GetSystemMetrics(SM_CXSCREEN) / 2);
    const double larger = height > width ? height : width;
    // One factor for both sides keeps the aspect: on a 1920 by 1080 screen the limit is 540, so
    // 2000 by 1000 becomes 540 by 270. Smaller pictures are not enlarged.
    if (limit < larger) {
        width *= limit / larger;
        height *= limit / larger;
    }
    return {width, height};
}

} // namespace

result32 paste_image(LONG, WORD format, LONG& id, TDPoint<double>& size)
{
    id = 0;
    T_com_ptr_0<IImageSource> pool = image_pool();
    if (!pool)
        return failed;
    LONG n = 0;
    if (FAILED(pool->PasteImage(format, &n)))
        return failed;
    size = size_of(pool.get(), n);
    id = n;
    return ok;
}

result32 load_image(const std::u16string& path, LONG, LONG& id, TDPoint<double>& size)
{
    id = 0;
    T_com_ptr_0<IImageSource> pool = image_pool();
    if (!pool)
        return failed;
    LONG n = 0;
    BSTR name = SysAllocStringLen(path.data(), static_cast<UINT>(path.size()));
    (void)pool->AddFileImage(name, 0, &n);
    SysFreeString(name);
    size = size_of(pool.get(), n);
    id = n;
    return ok;
}

bool check_is_image_avail_in_clipboard()
{
    // Registering a name again yields the same number throughout the session, so these match
    // formats other programs registered under these names.
    const UINT gif = RegisterClipboardFormatW(u"GIF");
    const UINT png = RegisterClipboardFormatW(u"PNG");
    const UINT jfif = RegisterClipboardFormatW(u"JFIF");
    for (UINT format : {UINT{CF_ENHMETAFILE}, UINT{CF_DIB}, UINT{CF_BITMAP}, gif, png, jfif})
        if (IsClipboardFormatAvailable(format))
            return true;
    return false;
}

} // namespace qvo
