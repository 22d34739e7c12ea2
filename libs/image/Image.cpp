#include "libs/image/Image.h"

#include "libs/image/Dib.h"
#include "libs/image/FileIo.h"

#include <algorithm>
#include <ostream>
#include <sstream>

using namespace image_detail;

namespace image_detail {
void ReleaseGdiObjects(HPALETTE palette, HBITMAP ddb); // ImageGdi.cpp
}

ImageData::ImageData() = default;

ImageData::~ImageData()
{
    DibFree(dib_);
    ReleaseGdiObjects(palette_, ddb_);
}

ImageData& ImageData::operator=(const ImageData& other)
{
    dib_ = other.dib_;
    palette_ = other.palette_;
    ddb_ = other.ddb_;
    width_ = other.width_;
    height_ = other.height_;
    stride_ = other.stride_;
    shares_ = other.shares_;
    return *this;
}

Image::Image() : data_(new ImageData) {}

Image::Image(void* dib) : data_(new ImageData)
{
    if (dib)
        attach(dib);
}

Image::Image(HBITMAP ddb, unsigned short w, unsigned short h) : data_(new ImageData)
{
    data_->ddb_ = ddb;
    data_->width_ = w;
    data_->height_ = h;
}

Image::Image(const Image& source) : data_(source.data_)
{
    ++data_->shares_;
}

Image::~Image()
{
    release();
}

void Image::release()
{
    if (data_ && --data_->shares_ <= 0)
        delete data_;
    data_ = nullptr;
}

Image& Image::operator=(const Image& source)
{
    ImageData* incoming = source.data_;
    ++incoming->shares_;
    release();
    data_ = incoming;
    return *this;
}

void Image::image_data(const Image* source)
{
    if (source)
        *this = *source;
}

int Image::read(std::istream&)
{
    return 0;
}

int Image::read(LPCWSTR)
{
    return 0;
}

int Image::write(LPCWSTR)
{
    return 0;
}

unsigned int Image::numcolors() const
{
    if (!data_->dib_)
        return 0;
    return DibColorCount(ReadDibHeader(data_->dib_));
}

void* Image::get_dib() const
{
    return data_->dib_;
}

HBITMAP Image::get_ddb() const
{
    return data_->ddb_;
}

HPALETTE Image::palette() const
{
    return data_->palette_;
}

unsigned short Image::width() const
{
    if (data_->dib_)
        return static_cast<unsigned short>(ReadDibHeader(data_->dib_).width);
    return data_->width_;
}

unsigned short Image::height() const
{
    if (data_->dib_)
        return static_cast<unsigned short>(ReadDibHeader(data_->dib_).height);
    return data_->height_;
}

int Image::image_loaded() const
{
    return data_->dib_ ? 1 : 0;
}

void Image::detach()
{
    release();
    data_ = new ImageData;
}

void Image::attach(void* dib)
{
    while (data_->dib_)
        detach();
    data_->dib_ = dib;
    if (!dib)
        return;
    DibHeader h = ReadDibHeader(dib);
    data_->stride_ = static_cast<WORD>(DibStride(h.bitCount, static_cast<uint32_t>(h.width)));
    data_->width_ = width();
    data_->height_ = height();
}

int Image::write_dib(std::ostream& out)
{
    if (!data_->dib_ || !out)
        return 0;
    DibHeader h = ReadDibHeader(data_->dib_);
    uint64_t rows = h.height < 0 ? 0 - static_cast<int64_t>(h.height) : h.height;
    uint64_t body = kDibHeaderSize + 4ull * DibColorCount(h) +
                    DibStride(h.bitCount, static_cast<uint32_t>(h.width)) * rows;
    uint8_t fileHeader[14] = {};
    Put16(fileHeader, 0x4D42);
    Put32(fileHeader + 2, static_cast<uint32_t>(body + 14));
    Put32(fileHeader + 10, static_cast<uint32_t>(14 + kDibHeaderSize + 4ull * DibColorCount(h)));
    out.write(reinterpret_cast<const char*>(fileHeader), sizeof fileHeader);
    const char* p = static_cast<const char*>(data_->dib_);
    for (uint64_t done = 0; done < body && out;) {
        uint64_t piece = std::min<uint64_t>(body - done, 30720);
        out.write(p + done, static_cast<std::streamsize>(piece));
        done += piece;
    }
    return out ? 1 : 0;
}

int Image::write_dib(LPCWSTR path)
{
    if (!data_->dib_ || !path || !path[0])
        return 0;
    std::ostringstream out(std::ios::binary);
    if (!write_dib(out))
        return 0;
    const std::string bytes = std::move(out).str();
    return WriteWholeFile(path, {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}) ? 1 : 0;
}
