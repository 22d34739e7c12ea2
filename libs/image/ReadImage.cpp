#include "libs/image/ImageFunctions.h"

#include "libs/image/Decoders.h"
#include "libs/image/FileIo.h"
#include "libs/image/Image.h"
#include "libs/image/formats/BMPImage.h"
#include "libs/image/formats/GIFImage.h"
#include "libs/image/formats/PCXImage.h"
#include "libs/image/formats/TGAImage.h"
#include "libs/image/formats/TIFImage.h"

#include <memory>
#include <string>
#include <vector>

#include <zlib.h>

using namespace image_detail;

namespace image_detail {
DibPtr ReadJpegFile(LPCWSTR path);
}

namespace {

enum class Reader { None, Pcx, Tif, Gif, Tga, Bmp, Jpeg, Png };

struct ReaderByExtension {
    const char16_t* extension;
    Reader reader;
};

constexpr ReaderByExtension kReaders[] = {
    {u"PCX", Reader::Pcx}, {u"TIF", Reader::Tif},  {u"TIFF", Reader::Tif}, {u"GIF", Reader::Gif},
    {u"TGA", Reader::Tga}, {u"BMP", Reader::Bmp},  {u"DIB", Reader::Bmp},  {u"JPG", Reader::Jpeg},
    {u"JPEG", Reader::Jpeg}, {u"PNG", Reader::Png},
};

// The reader for the file name's extension: the text after the last dot of the last path
// component, in any case.
Reader ReaderFor(LPCWSTR path)
{
    std::u16string name(path);
    size_t slash = name.find_last_of(u"/\\");
    if (slash != std::u16string::npos)
        name.erase(0, slash + 1);
    size_t dot = name.rfind(u'.');
    if (dot == std::u16string::npos)
        return Reader::None;
    std::u16string ext = name.substr(dot + 1);
    for (char16_t& c : ext) {
        if (c >= u'a' && c <= u'z')
            c = static_cast<char16_t>(c - u'a' + u'A');
    }
    for (const auto& r : kReaders) {
        if (ext == r.extension)
            return r.reader;
    }
    return Reader::None;
}

} // namespace

extern "C" int ReadImage(LPCWSTR path, Image** out)
{
    if (!out)
        return 0;
    *out = nullptr;
    if (!path || !path[0])
        return 0;
    std::unique_ptr<Image> image;
    switch (ReaderFor(path)) {
    case Reader::None:
        return 0;
    case Reader::Pcx:
        image = std::make_unique<PCXImage>();
        break;
    case Reader::Tif:
        image = std::make_unique<TIFImage>();
        break;
    case Reader::Gif:
        image = std::make_unique<GIFImage>();
        break;
    case Reader::Tga:
        image = std::make_unique<TGAImage>();
        break;
    case Reader::Bmp:
        image = std::make_unique<BMPImage>();
        break;
    case Reader::Jpeg:
    case Reader::Png: {
        DibPtr dib;
        if (ReaderFor(path) == Reader::Jpeg) {
            dib = ReadJpegFile(path);
        } else {
            std::vector<uint8_t> file;
            if (ReadWholeFile(path, file))
                dib = DecodePNG(file);
        }
        if (!dib)
            return 0;
        image = std::make_unique<Image>();
        image->attach(dib.release());
        *out = image.release();
        return 1;
    }
    }
    if (!image->read(path))
        return 0;
    *out = image.release();
    return 1;
}

extern "C" int ZLIB_compress(unsigned char* dest, ULONG* destLen, const unsigned char* src, ULONG srcLen)
{
    if (!destLen)
        return Z_STREAM_ERROR;
    uLongf len = *destLen;
    int rc = compress(dest, &len, src, srcLen);
    *destLen = static_cast<ULONG>(len);
    return rc;
}

extern "C" int ZLIB_uncompress(unsigned char* dest, ULONG* destLen, const unsigned char* src, ULONG srcLen)
{
    if (!destLen)
        return Z_STREAM_ERROR;
    uLongf len = *destLen;
    int rc = uncompress(dest, &len, src, srcLen);
    *destLen = static_cast<ULONG>(len);
    return rc;
}
