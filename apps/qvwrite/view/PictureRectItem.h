// CWPictureRectItem: the rectangle item through which the framework's picture commands reach
// the inline picture selected in a view. Its object answers the framework's picture interface
// over the picture's pixels: brightness and contrast steps, automatic levels, saving to a file.
#pragma once

#include "libs/qvcore/items/QVOleRectItem.h"

#include <span>

class CWView;
class GImage;

class CWPictureRectItem : public CQVOleRectItem {
public:
    // The view's item, in no document; it shows no picture until one is set.
    explicit CWPictureRectItem(CWView* view);
    ~CWPictureRectItem() override;

    // Null: no picture (the item then has no object).
    void SetPicture(GImage* picture) { m_pPicture = picture; }
    GImage* GetPicture() const { return m_pPicture; }

    // The picture interface's object; null without a picture that holds pixels.
    IUnknown* GetObjectUnknown() const override;
    // Redraws the picture's line in every view of its document; nothing without a picture.
    void Invalidate(CView* pNotThis = nullptr) override;

    // The picture operations on a packed DIB of 24 or 32 bits a pixel (other depths and
    // damaged headers: FALSE, the bytes unchanged). Brightness moves each colour channel by
    // percent of its range, contrast moves it that many percent away from (or towards) the
    // middle, levels stretch each channel's darkest to 0 and lightest to 255; alpha stays.
    static BOOL AdjustBrightness(std::span<BYTE> dib, int percent);
    static BOOL AdjustContrast(std::span<BYTE> dib, int percent);
    static BOOL AutoLevels(std::span<BYTE> dib);

    // What the interface's operations do to the picture (its document then counts as
    // modified); FALSE when it could not be changed.
    BOOL Brightness(int percent);
    BOOL Contrast(int percent);
    BOOL Levels();
    // Asks for a file name (the picture object's formats) and writes the picture there; a
    // failed write shows message 15117.
    BOOL SaveToFile();

private:
    class Commands;

    CWView* m_pView;
    GImage* m_pPicture = nullptr; // not owned
    Commands* m_pCommands;        // owned, released in the destructor
};
