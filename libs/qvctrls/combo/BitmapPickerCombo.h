// An owner-drawn combo whose items are bitmaps with optional captions; it owns the CBitmap
// objects handed to it and deletes them when its window is destroyed.
#pragma once

#include "platform/mfcui/StdControls.h"

#ifndef CB_ERRSPACE
#define CB_ERRSPACE (-2)
#endif

class CBitmap;

namespace QVComCtrl {

class CBitmapPickerCombo : public CComboBox {
public:
    CBitmapPickerCombo();
    ~CBitmapPickerCombo() override;

    // The bitmap (heap-allocated) becomes the combo's once the item is accepted; a refused
    // item (CB_ERR, CB_ERRSPACE) leaves it the caller's. The item's index or the error.
    int AddBitmap(CBitmap* bitmap, LPCTSTR caption = nullptr);
    int InsertBitmap(int index, CBitmap* bitmap, LPCTSTR caption = nullptr);
    void SetTransparentClr(COLORREF colour) { m_transparent = colour; }
    // Deletes every item's bitmap and clears its data; the items stay.
    void DeleteBitmaps();
    // Items come only with a bitmap: these answer CB_ERR and change nothing.
    virtual int AddString(LPCTSTR);
    virtual int InsertString(int, LPCTSTR);
    virtual int DeleteString(UINT);

    int GetMaxWidth() const { return m_maxWidth; }
    int GetMaxHeight() const { return m_maxHeight; }

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
    void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct);
    afx_msg void OnDestroy();

private:
    void SetSize(int width, int height);
    void OutputBitmap(LPDRAWITEMSTRUCT lpDrawItemStruct, bool selected);

    int m_maxWidth = 0;
    int m_maxHeight = 0;
    COLORREF m_transparent = RGB(128, 128, 128);

    DECLARE_MESSAGE_MAP()
};

} // namespace QVComCtrl
