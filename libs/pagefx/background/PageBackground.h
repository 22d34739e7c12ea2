// The background of a word-processor page: nothing, a colour, a texture of the library or a
// picture file, the pictures washed out toward white.
#pragma once

#include "platform/mfc/Afx.h"
#include "platform/mfc/CString.h"

class CArchive;
class CDC;
class Image;

extern const int nNoneBackColor;
extern const int nStandartBackColor;
extern const int nMoreColorsBackColor;

class CPageBackground : public CObject {
    DECLARE_SERIAL(CPageBackground)
public:
    CPageBackground();
    ~CPageBackground() override;
    CPageBackground(const CPageBackground&) = delete;
    CPageBackground& operator=(const CPageBackground&) = delete;

    // Everything but the path and the legacy flag back to none; the image is deleted.
    void SetDefaultState();
    bool IsEmpty() const;
    bool IsColorBackgroundSet() const;
    // A kind other than 1 or 2 records 1; clears the picture and the texture.
    void SetBackgroundColor(unsigned long colour, int kind);
    long Width() const;
    long Height() const;
    // The number of scan lines painted; -1 without an image or without its pixels.
    int StretchDIBits(CDC* dc, int x, int y, int width, int height, unsigned long rop);
    // Short or damaged data throws CArchiveException.
    void Serialize(CArchive& ar) override;

    int m_nPlacement = 0;
    CString m_strPath;
    int m_nTexture = 0;
    int m_nOption = 0;
    int m_nPicture = 0;
    Image* m_pImage = nullptr; // owned
    int m_nWashOut = 0;
    int m_nColorKind = 0;
    COLORREF m_color = 0;
    int m_nLegacy = 1;
};

// Reloads the background's image from its description. A picture that cannot be read (or a
// path that is not a regular file) leaves no image and the description as it was.
void GetBackgroundImage(CPageBackground& background);

namespace pagefx {

// Percent shown for a wash-out, and the wash-out of a typed percent (clamped to 0..255).
int WashOutPercent(int washOut);
int WashOutFromPercent(int percent);

} // namespace pagefx

// Runs the background dialog; 1 when the user confirmed (the background then changed), else 0.
int ShowBackgroundDlg(CPageBackground& background);
