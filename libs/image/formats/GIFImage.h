// GIF files (87a and 89a): the first picture, interlaced or not, as an 8-bit DIB block with
// the picture's colour table. Extensions are skipped. Read only.
#pragma once

#include "libs/image/Image.h"

class GIFImage : public Image {
public:
    GIFImage();
    GIFImage(const GIFImage& source);
    explicit GIFImage(const Image& source);
    ~GIFImage() override;
    GIFImage& operator=(const GIFImage& source);

    using Image::read;
    // 0 when the file cannot be opened, is damaged, or ends before its first picture.
    int read(LPCWSTR path) override;
    // No encoder: 0, and no file is made.
    int write(LPCWSTR path) override;
};
