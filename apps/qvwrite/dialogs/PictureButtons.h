// Picture buttons of the border pages: a template's plain buttons become owner-drawn and show
// a bitmap of the resources; a button whose bitmap is missing keeps its caption.
#pragma once

#include "platform/mfcui/WndMsgMap.h"

#include <array>

// The picture buttons of one page; frees the bitmaps it loaded.
class CWPictureButtons {
public:
    CWPictureButtons() = default;
    CWPictureButtons(const CWPictureButtons&) = delete;
    CWPictureButtons& operator=(const CWPictureButtons&) = delete;
    ~CWPictureButtons();

    // Loads the eight bitmaps and makes the page's buttons owner-drawn (once per button).
    void Make(HWND page, const int (&ids)[8], const UINT (&images)[8]);
    // Draws a button of the set: `down` shows it pressed in. False for another control, or a
    // button without a picture (drawn as usual).
    bool Draw(const DRAWITEMSTRUCT& item, bool down) const;
    // The set's index of a control id; -1 when it is none of them.
    int IndexOf(UINT id) const;
    bool HasPicture(int index) const { return index >= 0 && index < 8 && m_images[size_t(index)] != nullptr; }

private:
    std::array<int, 8> m_ids{};
    std::array<HBITMAP, 8> m_images{};
};
