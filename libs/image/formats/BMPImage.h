// Windows bitmap files: read (any common header form, normalised to the 40-byte DIB block) and
// written.
#pragma once

#include "libs/image/Image.h"

class BMPImage : public Image {
public:
    BMPImage();
    BMPImage(const BMPImage& source);
    // Shares the image's record; the file-header fields stay unfilled.
    explicit BMPImage(const Image& source);
    ~BMPImage() override;
    BMPImage& operator=(const BMPImage& source);

    // 0 when the stream has failed, the signature is not "BM" or the file is damaged.
    int read(std::istream& in) override;
    int read(LPCWSTR path) override;
    // 0 without a DIB block or when the file cannot be written (an old file stays as it was).
    int write(LPCWSTR path) override;

    // The 14-byte file header of the last read.
    WORD file_type = 0;
    DWORD file_size = 0;
    WORD file_reserved1 = 0;
    WORD file_reserved2 = 0;
    DWORD file_offset = 0;
};
