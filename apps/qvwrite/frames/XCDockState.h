// CXCControlBarInfo and CXCDockState: the saved layout of the bar framework's bars: the
// platform's record of each bar plus its sizes, fraction, styles and names, kept under the
// application's registry key or in an archive, and applied back to a frame.
#pragma once

#include "platform/mfc/CString.h"
#include "platform/mfcui/DockState.h"

#include <span>

class CFrameWnd;
class CWnd;
class CXCToolBarManager;

// A per-type addition to a bar's record (the toolbar's buttons).
class CXCBarInfoExtension : public CObject {
public:
    ~CXCBarInfoExtension() override;
    // The archive form; a damaged archive throws CArchiveException.
    virtual void SerializeInfo(CArchive& ar) = 0;
    // FALSE when the stored values are missing or damaged.
    virtual BOOL LoadFromProfile(LPCTSTR lpszSection) = 0;
    virtual BOOL SaveToProfile(LPCTSTR lpszSection) = 0;
};

class CXCControlBarInfo : public CControlBarInfo {
public:
    explicit CXCControlBarInfo(CXCToolBarManager* pFactory = nullptr);
    ~CXCControlBarInfo() override;

    BOOL SaveState(LPCTSTR lpszProfileName, int nIndex) override;
    // Negative fractions load as 0, sizes below 1 as 0; an extension that fails to load
    // clears the result.
    BOOL LoadState(LPCTSTR lpszProfileName, int nIndex, CDockState* pDockState) override;
    // The archive form; a damaged archive throws CArchiveException.
    void Serialize(CArchive& ar, CDockState* pDockState);

    CSize m_sizeHorzDock, m_sizeVertDock, m_sizeFloat;
    DWORD m_dwSavedDockStyle = 0;
    DWORD m_dwDockingStyle = 0;
    float m_fWidthFraction = 0.0F;
    DWORD m_dwBarStyle = 0;
    DWORD m_dwExStyle = 0;
    int m_nPrevFloating = 0;
    CString m_strClassName;
    CString m_strWindowName;
    int m_nResourceID = 0;
    CXCBarInfoExtension* m_pExtension = nullptr; // owned
    int m_nTypeID = 0;
    CXCToolBarManager* m_pFactory;
    BOOL m_bLoaded = FALSE;
};

// "PctWidth": the fraction in millionths, and back.
int FractionToMillionths(float fraction);
float MillionthsToFraction(int millionths);

class CXCDockState : public CDockState {
    DECLARE_SERIAL(CXCDockState)
public:
    explicit CXCDockState(CXCToolBarManager* pFactory = nullptr);
    ~CXCDockState() override;

    void SaveState(LPCTSTR lpszProfileName) override;
    void LoadState(LPCTSTR lpszProfileName) override;
    // Writes or reads the archive form; reading a damaged archive leaves the list empty and
    // throws CArchiveException.
    void Serialize(CArchive& ar) override;
    // Reads the archive form from bytes; FALSE (list empty) when they are damaged.
    BOOL ReadBytes(std::span<const BYTE> bytes);
    BOOL GetState(CFrameWnd* pFrame);
    BOOL SetState(CFrameWnd* pFrame);
    virtual CXCControlBarInfo* CreateBarInfo(CXCToolBarManager* pFactory);
    // A bar of the named run-time class made in pParent from the record; null when the class
    // is unknown or not creatable.
    virtual CWnd* CreateBarFromInfo(const CString& className, CFrameWnd* pParent, CXCControlBarInfo* pInfo);
    // The run-time class of that exact name; null when unknown.
    virtual CRuntimeClass* FindRuntimeClass(const CString& className);

    CXCToolBarManager* m_pFactory;
    CPtrList* m_pCreatedBars = nullptr;

protected:
    CXCToolBarManager* FactoryFor(CFrameWnd* pFrame) const;
};
