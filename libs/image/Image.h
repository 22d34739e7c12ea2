// A picture held as a packed device-independent bitmap (the DIB block), as a device bitmap
// (DDB), or both, with an optional logical palette; the data sit in a shared ImageData record.
#pragma once

#include "platform/win/WinDef.h"

#include <iosfwd>

// The record that several images may share. Destroying it frees the DIB block (when it is
// global memory), the palette and the device bitmap.
class ImageData {
public:
    ImageData& operator=(const ImageData& other);

protected:
    ImageData();
    ~ImageData();
    ImageData(const ImageData&) = delete;

private:
    friend class Image;

    void* dib_ = nullptr;
    HPALETTE palette_ = nullptr;
    HBITMAP ddb_ = nullptr;
    WORD width_ = 0;
    WORD height_ = 0;
    WORD stride_ = 0;
    SHORT shares_ = 1;
};

class Image {
public:
    Image();
    // Takes the block; its width and height are the header's (low 16 bits).
    explicit Image(void* dib);
    // Takes the device bitmap; no DIB block.
    Image(HBITMAP ddb, unsigned short w, unsigned short h);
    // A copy of a rectangle of source's device bitmap; empty when source is null or has none.
    Image(HDC dc, Image* source, short x, short y, unsigned short cx, unsigned short cy);
    Image(const Image& source);
    virtual ~Image();
    Image& operator=(const Image& source);

    // 1 = read, 0 = not; Image itself reads nothing.
    virtual int read(std::istream& in);
    virtual int read(LPCWSTR path);
    // 1 = written, 0 = not; Image itself writes nothing.
    virtual int write(LPCWSTR path);

    void image_data(const Image* source);
    // Colour-table entries of the DIB block; 0 without a block.
    unsigned int numcolors() const;
    void make_palette();
    void DIBtoDDB(HDC dc);
    void DDBtoDIB();
    void* get_dib() const;
    HBITMAP get_ddb() const;
    HPALETTE palette() const;
    unsigned short width() const;
    unsigned short height() const;
    int image_loaded() const;
    void detach();
    void attach(void* dib);
    void show(HDC dc, short xSrc, short ySrc, short xDest, short yDest, short w, short h, DWORD rop);
    // A BMP file into the stream; 0 without a DIB block or when the stream has failed.
    int write_dib(std::ostream& out);
    int write_dib(LPCWSTR path);

protected:
    void release();
    ImageData* data_;
};
