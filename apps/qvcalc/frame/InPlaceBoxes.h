// The zoom, font-size and font-name boxes of the in-place toolbars: they show the frame data's
// values when asked (the registered update message) and apply a confirmed entry to it and to
// the grid.
#pragma once

#include "apps/qvcalc/frame/UITable.h"
#include "apps/qvcalc/frame/ToolBarComboBox.h"

class CSFrameData;

class CSIPComboBoxBase : public CSToolBarComboBox {
public:
    // The frame data the box shows and edits (not owned); null: none, a confirmed entry beeps.
    // Tests give a frame of their own; otherwise the in-place frame of the UI table.
    void SetFrameData(CSFrameData* data) { m_data = data; }
    CSFrameData* Data() const { return m_data ? m_data : CSUITable::InPlaceFrameData(); }
    CSFrameData* GetFrameData() const { return Data(); }
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) override;

protected:
    CSFrameData* GetOwnFrameData() const override { return Data(); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The list's entries, once the window exists.
    virtual void FillList() {}
    // The value shown again; not while the user is in the box.
    virtual void ShowValue() {}
    // The entry: the chosen item's text, else the edit text (at most 64 units).
    std::u16string Entry() const;
    // Selects the exact item of the text, else shows the text with no item chosen.
    void ShowText(const std::u16string& text);
    bool HasFocusWithin() const;

    CSFrameData* m_data = nullptr;
};

// Zooms from string 10163; format 10602; out of the zoom range: message 10064.
class CSIPZoomComboBox : public CSIPComboBoxBase {
public:
    void Apply() override;

protected:
    void FillList() override;
    void ShowValue() override;
};

// Sizes from string 10164; the size is kept in one byte (300 gives 44), 0 applies nothing.
class CSIPFontSizeComboBox : public CSIPComboBoxBase {
public:
    void Apply() override;

protected:
    void FillList() override;
    void ShowValue() override;
};

// The application's font list; a name not in it beeps. A settings change lists the screen's
// and the default printer's TrueType and device fonts instead (item data: their type bits,
// 4 TrueType, 2 device), keeping the entry.
class CSIPFontNameComboBox : public CSIPComboBoxBase {
public:
    static constexpr UINT IdFontMarks = 10012;

    CSIPFontNameComboBox();
    ~CSIPFontNameComboBox() override;
    void Apply() override;
    void RefreshFonts();

    // Owner-drawn items (the in-place bar makes the box so): the type mark at the left (TrueType
    // or printer, from bitmap 10012 when the library has it), the name 22 pixels in.
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
    // As wide as the box; the default GUI font's text height, at least 15.
    void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct);
    // The names, ignoring case.
    int CompareItem(LPCOMPAREITEMSTRUCT lpCompareItemStruct);
    int GetOwnerItemHeight();

protected:
    void FillList() override;
    void ShowValue() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    DECLARE_MESSAGE_MAP()

private:
    void AddFonts(HDC dc);

    void* m_reserved = nullptr;
    HBITMAP m_marks = nullptr; // owned
    int m_itemHeight = 0;
};
