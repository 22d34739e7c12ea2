// TIFF files, first image: bilevel, grey and palette pictures of 1, 4 or 8 bits and RGB of
// 8 bits per sample, uncompressed or PackBits, in strips. Read only.
#pragma once

#include "libs/image/Image.h"

class TIFImage : public Image {
public:
    TIFImage();
    TIFImage(const TIFImage& source);
    explicit TIFImage(const Image& source);
    ~TIFImage() override;
    TIFImage& operator=(const TIFImage& source);

    using Image::read;
    // 0 when the file cannot be opened, is damaged, or has a form the reader does not handle
    // (other compressions, other bit depths).
    int read(LPCWSTR path) override;
    // No encoder: 0, and no file is made.
    int write(LPCWSTR path) override;
};
