// PCX files (run-length encoded, 1, 4, 8 or 24 bits): read only.
#pragma once

#include "libs/image/Image.h"

class PCXImage : public Image {
public:
    PCXImage();
    PCXImage(const PCXImage& source);
    explicit PCXImage(const Image& source);
    ~PCXImage() override;
    PCXImage& operator=(const PCXImage& source);

    using Image::read;
    // 0 when the file cannot be opened or is not a PCX picture the reader handles.
    int read(LPCWSTR path) override;
    // No encoder: 0, and no file is made.
    int write(LPCWSTR path) override;

    // The 128-byte header of the last read.
    BYTE manufacturer = 0;
    BYTE version = 0;
    BYTE encoding = 0;
    BYTE bits_per_pixel = 0;
    WORD x_min = 0, y_min = 0, x_max = 0, y_max = 0;
    WORD h_res = 0, v_res = 0;
    BYTE colormap[48] = {};
    BYTE reserved = 0;
    BYTE planes = 0;
    WORD bytes_per_line = 0;
};
