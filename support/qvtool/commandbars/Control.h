// CXTPControl: one item of a command bar (button, popup, combo box, edit, gallery, ...). A
// control belongs to the CXTPControls of its bar. Its caption, tooltip and description come
// from the string resource of its id ("description\ncaption", or one text for both caption and
// tooltip) unless set. A plain button or popup that is executed sends WM_COMMAND with its id
// to the frame that hosts the bars; value controls (combo box, edit, gallery, colour selector)
// send the execute notification CBN_XTP_EXECUTE instead.
#pragma once

#include "platform/mfc/CmdTarget.h"
#include "platform/mfc/CString.h"
#include "platform/mfc/Geometry.h"
#include "support/qvtool/XTPDefines.h"

class CDC;
class CWnd;
struct tagTOOLINFOW;

class CXTPControl : public CCmdTarget {
    DECLARE_DYNCREATE(CXTPControl)
public:
    CXTPControl();
    ~CXTPControl() override;

    int GetID() const { return m_nId; }
    // Also takes the texts of the new id's string unless they were set.
    void SetID(int nId);
    XTPControlType GetType() const { return m_controlType; }
    void SetType(XTPControlType type) { m_controlType = type; }

    CString GetCaption() const;
    void SetCaption(LPCTSTR lpszCaption);
    void SetCaption(UINT nIDString);
    // Whether the caption was set rather than taken from the id's string.
    BOOL IsCaptionSet() const { return m_bCaptionSet; }
    CString GetTooltip() const;
    void SetTooltip(LPCTSTR lpszTooltip);
    CString GetDescription() const;
    void SetDescription(LPCTSTR lpszDescription);
    // The customise pages' category of the control (empty: none).
    CString GetCategory() const { return m_strCategory; }
    void SetCategory(LPCTSTR lpszCategory) { m_strCategory = lpszCategory ? lpszCategory : u""; }
    CString GetParameter() const { return m_strParameter; }
    void SetParameter(LPCTSTR lpszParameter) { m_strParameter = lpszParameter ? lpszParameter : u""; }
    // The image's command id (0: the control's id).
    int GetIconId() const { return m_nIconId != 0 ? m_nIconId : m_nId; }
    void SetIconId(int nId) { m_nIconId = nId; }
    XTPButtonStyle GetStyle() const { return m_buttonStyle; }
    void SetStyle(XTPButtonStyle style) { m_buttonStyle = style; }
    void SetStyle(int style) { m_buttonStyle = XTPButtonStyle(style); }
    DWORD GetFlags() const { return m_dwFlags; }
    void SetFlags(DWORD dwFlags) { m_dwFlags = dwFlags; }
    DWORD GetHideFlags() const { return m_dwHideFlags; }
    void SetHideFlags(DWORD dwFlags);
    // Sets or clears one hide flag.
    void SetHideFlag(DWORD dwFlag, BOOL bSet);
    // Shown unless a hide flag is set.
    BOOL IsVisible() const { return m_dwHideFlags == 0; }
    void SetVisible(BOOL bVisible) { SetHideFlag(xtpHideGeneric, !bVisible); }
    BOOL GetEnabled() const { return m_bEnabled; }
    void SetEnabled(BOOL bEnabled);
    BOOL GetChecked() const { return m_bChecked; }
    void SetChecked(BOOL bChecked);
    BOOL GetBeginGroup() const { return m_bBeginGroup; }
    void SetBeginGroup(BOOL bBeginGroup) { m_bBeginGroup = bBeginGroup; }
    BOOL IsTemporary() const { return m_bTemporary; }
    void SetTemporary(BOOL b) { m_bTemporary = b; }
    // Set by the ribbon where it shows the control as its icon alone (a reduced group, the
    // quick-access row).
    BOOL IsCaptionHidden() const { return m_bCaptionHidden; }
    void SetCaptionHidden(BOOL bHidden) { m_bCaptionHidden = bHidden; }
    // The width asked for (0: measured).
    int GetWidth() const { return m_nWidth; }
    virtual void SetWidth(int nWidth) { m_nWidth = nWidth; }
    DWORD_PTR GetTag() const { return m_nTag; }
    void SetTag(DWORD_PTR nTag) { m_nTag = nTag; }

    // The popup bar of a popup, split button, combo box or colour popup; null for others.
    CXTPCommandBar* GetCommandBar() const { return m_pCommandBar; }
    // Takes a reference to the bar (the caller's reference stays with the caller).
    virtual void SetCommandBar(CXTPCommandBar* pBar);
    // Loads the menu into a new popup bar of the control.
    void SetCommandBar(CMenu* pMenu);

    CXTPControls* GetControls() const { return m_pControls; }
    // The bar that shows the control; null while it belongs to no bar.
    CXTPCommandBar* GetParent() const;
    virtual void SetParent(CXTPCommandBar* pParent);
    int GetIndex() const;
    // The control's place in its bar, laid out first if the bar put its layout off.
    CRect GetRect() const;
    void SetRect(const CRect& rc) { m_rcControl = rc; }
    CXTPCommandBars* GetCommandBars() const;
    CXTPPaintManager* GetPaintManager() const;
    CXTPImageManager* GetImageManager() const;
    // Repaints the bar that shows the control.
    void RedrawParent(BOOL bAnimate = TRUE);

    // Copies another control's state (its popup bar too when bRecursive).
    virtual void Copy(CXTPControl* pControl, BOOL bRecursive = FALSE);
    // A new control of this control's class with this control's state.
    virtual CXTPControl* Clone(BOOL bRecursive = FALSE);

    // The user chose the control: WM_COMMAND, or the execute notification for value controls.
    virtual void OnExecute();
    // A click in the control (bar coordinates): popups open, others execute.
    virtual void OnClick(BOOL bKeyboard = FALSE, CPoint pt = CPoint(0, 0));
    // The mouse moves over the control (bar coordinates).
    virtual void OnMouseMove(CPoint point);
    // The bar selects (hot-tracks) the control or lets it go (0).
    virtual void OnSetSelected(int bSelected);
    int GetSelected() const { return m_bSelected; }
    BOOL IsPressed() const { return m_bPressed; }
    void SetPressed(BOOL bPressed) { m_bPressed = bPressed; }

    // The tool under a point of the bar that shows the control: fills the record's window, id,
    // rectangle and text (malloc'd, freed by the caller with free()) and answers the tool id;
    // -1, the record untouched, when the point is outside the control. By default the control
    // is one tool with its tooltip.
    virtual INT_PTR OnToolHitTest(CPoint point, tagTOOLINFOW* pTI) const;

    // The size the control needs on its bar.
    virtual CSize GetSize(CDC* pDC);
    virtual void Draw(CDC* pDC);

    // The control whose state a CCmdUI updates; null for other updates.
    static CXTPControl* PASCAL FromUI(CCmdUI* pCmdUI);

    // Sends the notification code to the frame's command route with an NMXTPCONTROL; its result.
    LRESULT NotifySite(UINT code);
    // The window that receives the control's commands: the frame of its command bars.
    CWnd* GetSite() const;

protected:
    // Fills the record for one tool of this control (the text copied with malloc).
    void FillToolInfo(tagTOOLINFOW* pTI, UINT_PTR id, const CRect& rect, const CString& text) const;
    // Fills empty texts from the string resource of the id.
    void LoadTextsFromId();
    virtual BOOL IsValueControl() const { return FALSE; }

    int m_nId = 0;
    XTPControlType m_controlType = xtpControlButton;
    CString m_strCaption;
    CString m_strTooltip;
    CString m_strDescription;
    CString m_strParameter;
    CString m_strCategory;
    BOOL m_bCaptionSet = FALSE;
    BOOL m_bTooltipSet = FALSE;
    BOOL m_bDescriptionSet = FALSE;
    int m_nIconId = 0;
    XTPButtonStyle m_buttonStyle = xtpButtonAutomatic;
    DWORD m_dwFlags = 0;
    DWORD m_dwHideFlags = 0;
    BOOL m_bEnabled = TRUE;
    BOOL m_bChecked = FALSE;
    BOOL m_bBeginGroup = FALSE;
    BOOL m_bCaptionHidden = FALSE;
    BOOL m_bTemporary = FALSE;
    int m_nWidth = 0;
    DWORD_PTR m_nTag = 0;
    CRect m_rcControl;
    int m_bSelected = 0;
    BOOL m_bPressed = FALSE;
    CXTPCommandBar* m_pCommandBar = nullptr; // referenced
    CXTPControls* m_pControls = nullptr;
    CXTPCommandBar* m_pParent = nullptr;

    friend class CXTPControls;
};

// A control of a type (xtpControlButton ... xtpControlGallery) made by the toolkit; null for an
// unknown type.
CXTPControl* XTPCreateControlOfType(XTPControlType type);
