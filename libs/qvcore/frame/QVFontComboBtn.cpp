/*
 * Gives the font combo box its own list of names, filled from a gallery's items by SetFontItems
 * and searched from the start by FindInItems; execution is left to the base class.
 */
#include "libs/qvcore/frame/QVFontComboBtn.h"

#include "support/qvtool/commandbars/ControlGallery.h"

IMPLEMENT_DYNCREATE(CQVFontComboBtn, CXTPControlComboBox)

CQVFontComboBtn::CQVFontComboBtn() = default;

CQVFontComboBtn::~CQVFontComboBtn() = default;

void CQVFontComboBtn::SetFontItems(CXTPControlGalleryItems* pItems)
{
    if (!pItems)
        return;
    CString recent, all;
    recent.LoadString(23328);
    all.LoadString(23329);
    for (int i = 0; i < pItems->GetItemCount(); ++i) {
        CXTPControlGalleryItem* item = pItems->GetItem(i);
        if (!item)
            continue;
        const CString caption = item->GetCaption();
        // Headings are told apart only by caption, so a font captioned exactly like one of them is
        // left out too.
        if (caption == recent || caption == all)
            continue;
        m_fontNames.Add(caption);
    }
}

int CQVFontComboBtn::FindInItems(LPCTSTR lpszName) const
{
    // A null name is looked up as an empty one.
    const CString name = lpszName ? lpszName : u"";
    for (INT_PTR i = 0; i < m_fontNames.GetSize(); ++i)
        if (m_fontNames[i] == name)
            return int(i);
    return -1;
}

CXTPControl* CQVFontComboBtn::Clone(BOOL bRecursive)
{
    auto* clone = new CQVFontComboBtn;
    clone->Copy(this, bRecursive);
    return clone;
}

void CQVFontComboBtn::OnExecute() { CXTPControlComboBox::OnExecute(); }
