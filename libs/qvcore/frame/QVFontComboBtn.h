// CQVFontComboBtn: the font-name combo box of the command bars and the ribbon. It keeps the
// names of a font gallery's items to find a typed or chosen name quickly.
#pragma once

#include "platform/mfc/Array.h"
#include "support/qvtool/commandbars/ControlComboBox.h"

class CXTPControlGalleryItems;

class CQVFontComboBtn : public CXTPControlComboBox {
    DECLARE_DYNCREATE(CQVFontComboBtn)
public:
    CQVFontComboBtn();
    ~CQVFontComboBtn() override;

    // Appends every item's caption, leaving out the gallery's group headings (strings 23328
    // and 23329 of the language library).
    void SetFontItems(CXTPControlGalleryItems* pItems);
    // The first name equal to lpszName (case-sensitive); -1 when none is.
    int FindInItems(LPCTSTR lpszName) const;
    const CStringArray& GetFontNames() const { return m_fontNames; }

    CXTPControl* Clone(BOOL bRecursive = FALSE) override;
    void OnExecute() override;

private:
    CStringArray m_fontNames;
};
