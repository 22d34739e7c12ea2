// TGA files (colour-mapped, true-colour and grey, raw or run-length): read only.
#pragma once

#include "libs/image/Image.h"

class TGAImage : public Image {
public:
    TGAImage();
    TGAImage(const TGAImage& source);
    explicit TGAImage(const Image& source);
    ~TGAImage() override;
    TGAImage& operator=(const TGAImage& source);

    using Image::read;
    // 0 when the file cannot be opened or is not a TGA picture the reader handles.
    int read(LPCWSTR path) override;
    // No encoder: 0, and no file is made.
    int write(LPCWSTR path) override;

    // The 18-byte header of the last read.
    BYTE id_length = 0;
    BYTE colormap_type = 0;
    BYTE image_type = 0;
    WORD colormap_first = 0;
    WORD colormap_length = 0;
    BYTE colormap_entry_size = 0;
    WORD x_origin = 0, y_origin = 0;
    WORD image_width = 0, image_height = 0;
    BYTE pixel_depth = 0;
    BYTE descriptor = 0;
};
