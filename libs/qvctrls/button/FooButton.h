// The owner-drawn tool button of the dialogs: twelve looks (flat "hot" buttons, drop-down and
// split buttons, check and radio looks, a hyperlink), a bitmap with a transparent colour, a
// caption in four styles, gradient faces, radio-style groups by name and a tool tip.
#pragma once

#include "platform/gdi/GdiTypes.h"
#include "platform/mfc/Array.h"
#include "platform/mfc/Map.h"
#include "platform/mfcui/AfxCmn.h"
#include "platform/mfcui/StdControls.h"

class CMenu;
class CPalette;
class CBitmap;

typedef BOOL(WINAPI* FooGradientFillFunc)(HDC, PTRIVERTEX, ULONG, PVOID, ULONG, ULONG);

class FooButton : public CButton {
    DECLARE_DYNAMIC(FooButton)
public:
    enum Type {
        Type_NoFrame = 0,
        Type_Normal,
        Type_Hot,
        Type_DropDown,
        Type_HotDropDown,
        Type_Multi,
        Type_HotMulti,
        Type_Check,
        Type_HotCheck,
        Type_CheckBox,
        Type_Radio,
        Type_Hyperlink,
    };
    enum Text { Text_None = 0, Text_Left, Text_Center, Text_MultiLine };
    enum Focus { Focus_None = 0, Focus_Normal, Focus_Default };

    FooButton();
    ~FooButton() override;

    Type getType() const { return m_type; }
    Text getTextStyle() const { return m_textStyle; }
    Focus getFocusStyle() const { return m_focusStyle; }
    COLORREF getTextColor() const { return m_captionColour; }
    int getBitmapId() const { return m_bitmapId; }
    bool isGradient() const { return m_gradient; }
    bool isChecked() const { return m_checked; }
    bool isMultiClicked() const { return m_multiClicked; }
    bool isHovering() const { return m_hover != 0; }
    bool isDefaultButton() const { return m_defaultButton; }
    const CString& getGroupName() const { return m_groupName; }
    void setTextColor(COLORREF colour) { m_captionColour = colour; }
    void setGradient(bool gradient) { m_gradient = gradient; }

    // A type above 11 only clears the look flags.
    void setType(int type);
    // Another value removes the caption and keeps the stored style.
    void setTextStyle(int style);
    void setFocusStyle(int style);
    void setBitmapId(int id, COLORREF transparent = RGB(255, 0, 255));
    void check(bool checked);
    void clearMultiClick();
    void enable(bool enabled);
    // The chosen command, 0 without menu or choice.
    UINT displayPopupMenu(CMenu* menu);
    bool addToGroup(LPCTSTR name);
    bool removeFromGroup();
    static void getButtonGroup(LPCTSTR name, CPtrArray*& group);
    static void reset();
    void SetToolTipText(LPCTSTR text, BOOL activate = TRUE);
    void InitToolTip();
    CToolTipCtrl& GetToolTip() { return m_toolTip; }

    void PreSubclassWindow() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);

    static void drawGradientRect(CDC* pDC, const CRect& rect, COLORREF start, COLORREF end, bool vertical);

    // Shared by all buttons; the gradient entry is null when none could be found.
    static CMapStringToPtr m_btnGroups;
    static int m_nRefs;
    static HMODULE m_hMsimg32;
    static FooGradientFillFunc m_dllGradientFillFunc;
    static COLORREF m_rgbTopGradient, m_rgbBottomGradient, m_rgbTopGradientHot, m_rgbBottomGradientHot;

    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnMouseLeave();
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);

protected:
    void drawFrame(CDC* pDC, const DRAWITEMSTRUCT& dis);
    void drawHotButtonFrame(CDC* pDC, const DRAWITEMSTRUCT& dis);
    int drawRadioCheckFrame(CDC* pDC, const DRAWITEMSTRUCT& dis, int bitmapRight);
    int drawBitmap(CDC* pDC, const DRAWITEMSTRUCT& dis);
    int drawCaption(CDC* pDC, const DRAWITEMSTRUCT& dis, int leftEdge);
    void drawDropDown(CDC* pDC, const DRAWITEMSTRUCT& dis);
    void drawDropDownIndicator(CDC* pDC, int x, int y, int width, int rows);
    void drawMultiDropDownRegion(CDC* pDC, const DRAWITEMSTRUCT& dis);
    void drawFocus(CDC* pDC, const DRAWITEMSTRUCT& dis, int leftEdge, int rightLimit);
    void drawDefaultBorder(CDC* pDC, const DRAWITEMSTRUCT& dis);
    void TransparentBlt(CDC* pDC, int x, int y, int width, int height, CBitmap* pBitmap, int xSrc, int ySrc,
                        COLORREF transparent, CPalette* pPalette);
    void DisabledBlt(CDC* pDC, int x, int y, int width, int height, CBitmap* pBitmap, int xSrc, int ySrc);
    void multiHitTest(CPoint point);
    // The pushed offset: 1 while pressed, except for types 0, 9, 10 and 11 and a hit split part.
    int pushedOffset(const DRAWITEMSTRUCT& dis) const;

private:
    Type m_type = Type_Normal;
    Text m_textStyle = Text_Center;
    Focus m_focusStyle = Focus_None;
    COLORREF m_captionColour;
    int m_hover = 0;
    int m_bitmapId = 0;
    bool m_centred = true;
    bool m_multiLine = false;
    bool m_checked = false;
    bool m_showCaption = true;
    bool m_dropDown = false;
    bool m_multi = false;
    bool m_multiClicked = false;
    bool m_noFrame = false;
    bool m_hot = false;
    bool m_link = false;
    bool m_gradient = false;
    COLORREF m_bitmapTransparent = RGB(255, 0, 255);
    bool m_defaultButton = false;
    CString m_groupName;
    CToolTipCtrl m_toolTip;

    DECLARE_MESSAGE_MAP()
};
