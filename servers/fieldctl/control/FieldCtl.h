// The input elements of the field control while it is active in place (an edit, a check box, a
// list or a combo box, each a child window of the control) behind the common interface CFCtl,
// and the set CFCtlManager that knows the active one.
#pragma once

#include "platform/mfcui/StdControls.h"
#include "platform/com/OaIdl.h"

#include <string>
#include <utility>
#include <vector>

class CFFieldCtrl;
class CFCtlManager;
class CDC;

class CFCtl {
public:
    explicit CFCtl(int nType = -1) : m_nType(nType) {}
    virtual ~CFCtl();

    virtual int GetModified();
    virtual void SetModified(int nModified);
    // The value as text (the sub-controls' values are texts).
    virtual CString GetValue();
    virtual CString GetDisplayText(const CString& value);
    virtual void SetValue(const VARIANT& value);
    virtual void ResetList();
    virtual BOOL AddListItem(const CString& item, const CString& data);
    virtual void Move(const RECT& rect);
    // FALSE without a window (the caller then deletes the font).
    virtual BOOL SetFieldFont(HFONT hFont);
    // Null without a window.
    virtual CWnd* GetWindow();
    virtual int GetType();
    virtual void Deactivate();
    virtual void Activate(const RECT& rect, CWnd* pParent);
    // 1 asks for a refill, 2 for the name, 3 reports a change.
    virtual void Notify(int nKind);
    virtual LONG GetCheckType();
    virtual void SetCheckType(LONG nType);
    virtual void SetCheckText(BOOL bIndex, const CString& text, BOOL bReturnValue);
    virtual CString GetCheckText(BOOL bIndex, BOOL* pbReturnValue);
    virtual void SetCaption(const CString& text);
    virtual HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    virtual int EraseBackground(CDC* pDC);
    virtual void FinishEditing();

    int m_nModified = 0;
    int m_nType;
    CFCtlManager* m_pOwner = nullptr;
    HFONT m_hSavedFont = nullptr;

protected:
    // The window of the sub-control as a CWnd (the derived class's own window), null in the base.
    virtual CWnd* Self();
    void PutBackSavedFont();
};

// A value's text: VT_BSTR as it is, others converted; empty when they cannot be.
CString FieldValueText(const VARIANT& value);

class CFCtlEdit : public CEdit, public CFCtl {
public:
    CFCtlEdit() : CFCtl(0) {}
    ~CFCtlEdit() override;
    int GetModified() override;
    void SetModified(int nModified) override;
    CString GetValue() override;
    void SetValue(const VARIANT& value) override;
    void Move(const RECT& rect) override;
    CWnd* GetWindow() override;
    int GetType() override { return 0; }
    void Activate(const RECT& rect, CWnd* pParent) override;
    void FinishEditing() override;

protected:
    CWnd* Self() override { return this; }
    afx_msg void OnChange();
    afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    DECLARE_MESSAGE_MAP()
};

class CFCtlCheck : public CButton, public CFCtl {
public:
    CFCtlCheck() : CFCtl(1) {}
    ~CFCtlCheck() override;
    CString GetValue() override;
    CString GetDisplayText(const CString& value) override;
    void SetValue(const VARIANT& value) override;
    CWnd* GetWindow() override;
    int GetType() override { return 1; }
    void Activate(const RECT& rect, CWnd* pParent) override;
    LONG GetCheckType() override { return m_nCheckType; }
    void SetCheckType(LONG nType) override { m_nCheckType = nType; }
    void SetCheckText(BOOL bIndex, const CString& text, BOOL bReturnValue) override;
    CString GetCheckText(BOOL bIndex, BOOL* pbReturnValue) override;
    void SetCaption(const CString& text) override;
    void FinishEditing() override;
    // Whether a value text stands for a checked box.
    BOOL IsCheckedValue(const CString& value) const;

    CString m_strTrue;
    CString m_strFalse;
    LONG m_nCheckType = 0; // bit 0: inverted; bit 1: an empty value checks, the box is disabled

protected:
    CWnd* Self() override { return this; }
    afx_msg void OnClicked();
    afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    DECLARE_MESSAGE_MAP()
};

// The lookup of the list and the combo box: display text → value, one entry a text.
class CFLookupMap {
public:
    void Set(const CString& item, const CString& data);
    // The value of a display text: null when there is none.
    const CString* Find(const CString& item) const;
    // The display text of a value (first match), else the value.
    CString DisplayOf(const CString& value) const;
    void Clear() { m_entries.clear(); }
    size_t Count() const { return m_entries.size(); }

private:
    std::vector<std::pair<CString, CString>> m_entries;
};

class CFCtlList : public CListBox, public CFCtl {
public:
    CFCtlList() : CFCtl(2) {}
    ~CFCtlList() override;
    CString GetValue() override;
    CString GetDisplayText(const CString& value) override;
    void SetValue(const VARIANT& value) override;
    void ResetList() override;
    BOOL AddListItem(const CString& item, const CString& data) override;
    CWnd* GetWindow() override;
    int GetType() override { return 2; }
    void Activate(const RECT& rect, CWnd* pParent) override;

    CFLookupMap m_map;

protected:
    CWnd* Self() override { return this; }
    afx_msg void OnSelChange();
    afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    DECLARE_MESSAGE_MAP()
};

class CFCtlCombo : public CComboBox, public CFCtl {
public:
    CFCtlCombo() : CFCtl(3) {}
    ~CFCtlCombo() override;
    CString GetValue() override;
    CString GetDisplayText(const CString& value) override;
    void SetValue(const VARIANT& value) override;
    void ResetList() override;
    BOOL AddListItem(const CString& item, const CString& data) override;
    void Move(const RECT& rect) override;
    CWnd* GetWindow() override;
    int GetType() override { return 3; }
    void Activate(const RECT& rect, CWnd* pParent) override;
    void FinishEditing() override;

    CFLookupMap m_map;

protected:
    CWnd* Self() override { return this; }
    afx_msg void OnSelChange();
    afx_msg void OnEditChange();
    afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) override;
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    DECLARE_MESSAGE_MAP()
};

class CFCtlManager {
public:
    CFCtlManager(CFFieldCtrl* pControl, CFCtl* edit, CFCtl* check, CFCtl* list, CFCtl* combo);
    ~CFCtlManager();

    CFCtl* Find(int nType);
    // 0 when the sub-control of that type is active with its window already, else 1.
    int Activate(int nType, const RECT& rect, CWnd* pParent);
    void DeactivateAll();
    CFCtl* GetActive() const { return m_pActive; }
    void SetActive(CFCtl* pCtl) { m_pActive = pCtl; }
    CFFieldCtrl* GetControl() const { return m_pControl; }

    int GetModified();
    void SetModified(int nModified);
    LONG GetCheckType();
    void SetCheckType(LONG nType);
    void SetCheckText(BOOL bIndex, const CString& text, BOOL bReturnValue);
    CString GetCheckText(BOOL bIndex, BOOL* pbReturnValue);
    void SetCaption(const CString& text);
    CString GetDisplayText(const CString& value);
    void SetValue(const VARIANT& value);
    CString GetValue();
    void ResetList();
    BOOL AddListItem(const CString& item, const CString& data);
    BOOL SetFieldFont(HFONT hFont);
    CWnd* GetWindow();
    void FinishEditing();
    // The active sub-control's value goes to the container (UpdateUIText); it is then modified.
    void ReportChange();
    // A new pattern brush of the control's colours (the previous one deleted).
    HBRUSH RemakeBrush(COLORREF fore, COLORREF back, LONG patternStyle);

private:
    std::vector<CFCtl*> m_ctls;
    CFCtl* m_pActive = nullptr;
    CFFieldCtrl* m_pControl;
    HBRUSH m_hBrush = nullptr;
};
