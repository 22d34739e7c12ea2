// The galleries that drop down from the font-name and font-size combo boxes. The name gallery
// keeps up to ten recently used fonts between its two headings, newest first.
#pragma once

#include "support/qvtool/commandbars/ControlGallery.h"

class CFontNameGalleryControl : public CXTPControlGallery {
    DECLARE_DYNCREATE(CFontNameGalleryControl)
public:
    CFontNameGalleryControl();
    ~CFontNameGalleryControl() override;

    // A gallery with its items made for the command bars under nID; null when the items cannot
    // be made.
    static CFontNameGalleryControl* PASCAL CreateGallery(CXTPCommandBars* pCommandBars, UINT nID);
    // The item collection (headings and every installed family), item and control sizes; false
    // without a collection.
    bool FinalConstruct();

    void OnSetSelected(int bSelected) override;
    // Puts the face at the top of the recently used fonts unless it is among them already.
    void _AddToRecentlyUsedFonts(const CString& faceName, BOOL bSymbol);
    int GetMaxRecentlyUsedFonts() const { return m_nMaxRecent; }

private:
    CXTPCommandBars* m_pCommandBars = nullptr;
    UINT m_nGalleryId = 0;
    int m_nMaxRecent = 10;
};

class CFontSizeGalleryControl : public CXTPControlGallery {
    DECLARE_DYNCREATE(CFontSizeGalleryControl)
public:
    CFontSizeGalleryControl();
    ~CFontSizeGalleryControl() override;
    static CFontSizeGalleryControl* PASCAL CreateGallery(CXTPCommandBars* pCommandBars, UINT nID);
    bool FinalConstruct();

private:
    CXTPCommandBars* m_pCommandBars = nullptr;
    UINT m_nGalleryId = 0;
};
