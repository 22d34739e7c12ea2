// The cells of the grid control: a text, colours, a format and a state.
#pragma once

#include "platform/mfc/CString.h"

// Cell states (GV_ITEM::nState).
#define GVIS_FOCUSED 0x0001
#define GVIS_SELECTED 0x0002
#define GVIS_DROPHILITED 0x0004
#define GVIS_READONLY 0x0008
#define GVIS_FIXED 0x0010
#define GVIS_FIXEDROW 0x0020
#define GVIS_FIXEDCOL 0x0040
#define GVIS_MODIFIED 0x0080

class CGridCellBase {
public:
    CGridCellBase();
    virtual ~CGridCellBase();

    // CLR_DEFAULT (the default cell's colour) until set.
    COLORREF GetBackClr() const { return m_back; }
    void SetBackClr(COLORREF clr) { m_back = clr; }
    COLORREF GetTextClr() const { return m_text; }
    void SetTextClr(COLORREF clr) { m_text = clr; }
    const CString& GetText() const { return m_str; }
    void SetText(LPCTSTR text) { m_str = text; }
    DWORD GetFormat() const { return m_format; }
    void SetFormat(DWORD format) { m_format = format; }
    DWORD GetState() const { return m_state; }
    void SetState(DWORD state) { m_state = state; }
    LPARAM GetData() const { return m_data; }
    void SetData(LPARAM data) { m_data = data; }

private:
    CString m_str;
    COLORREF m_back;
    COLORREF m_text;
    DWORD m_format;
    DWORD m_state = 0;
    LPARAM m_data = 0;
};

class CGridCell : public CGridCellBase {
public:
    ~CGridCell() override;
};

// The cell whose colours and format stand in for a cell's defaults (CLR_DEFAULT).
class CGridDefaultCell : public CGridCellBase {
public:
    CGridDefaultCell();
    ~CGridDefaultCell() override;
    int GetWidth() const { return m_width; }
    void SetWidth(int width) { m_width = width; }
    int GetHeight() const { return m_height; }
    void SetHeight(int height) { m_height = height; }

private:
    int m_width = 60;
    int m_height = 20;
};
