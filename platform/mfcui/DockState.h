// CControlBarInfo and CDockState: a frame's docking layout as records, one per bar, kept in
// the application's registry section ("<profile>-Summary", "<profile>-Bar<n>") or an archive.
#pragma once

#include "platform/mfc/Afx.h"
#include "platform/mfc/Array.h"
#include "platform/mfc/Geometry.h"

class CArchive;
class CControlBar;
class CDockState;

class CControlBarInfo {
public:
    CControlBarInfo();
    virtual ~CControlBarInfo();
    CControlBarInfo(const CControlBarInfo&) = delete;
    CControlBarInfo& operator=(const CControlBarInfo&) = delete;

    // Writes the record to "<profile>-Bar<index>"; FALSE (nothing written) for a record
    // without a bar id.
    virtual BOOL SaveState(LPCTSTR lpszProfileName, int nIndex);
    // FALSE when the key holds no bar id or its id list is damaged (count above 4096 or an
    // id missing); the positions pass through pDockState's scaling.
    virtual BOOL LoadState(LPCTSTR lpszProfileName, int nIndex, CDockState* pDockState);

    UINT m_nBarID = 0;
    BOOL m_bVisible = FALSE;
    BOOL m_bFloating = FALSE;
    BOOL m_bHorz = FALSE;
    BOOL m_bDockBar = FALSE; // a dock bar's record: m_arrBarID lists its rows
    CPoint m_pointPos{-1, -1};
    UINT m_nMRUWidth = 32767;
    BOOL m_bDocking = FALSE; // the MRU fields are set
    UINT m_uMRUDockID = 0;
    CRect m_rectMRUDockPos;
    DWORD m_dwMRUFloatStyle = 0;
    CPoint m_ptMRUFloatPos;
    CDWordArray m_arrBarID; // bar ids; 0 ends a row; a placeholder id has bit 16 set
    CControlBar* m_pBar = nullptr; // bound while the state is applied; not owned
};

// The most ids one dock bar record may list.
constexpr int kMaxDockBarIds = 4096;

class CDockState : public CObject {
    DECLARE_SERIAL(CDockState)
public:
    CDockState();
    ~CDockState() override;

    CPtrArray m_arrBarInfo; // CControlBarInfo*, owned

    // Deletes every record.
    void Clear();
    // The screen size the state was saved at; positions read afterwards are scaled from it to
    // the present screen. A size of 0 turns scaling off.
    void SetScreenSize(CSize& size);
    CSize GetScreenSize() const;
    void ScalePoint(CPoint& point) const;
    // Moves the rectangle so that its top-left is scaled; its size stays.
    void ScaleRectPos(CRect& rect) const;

    virtual void SaveState(LPCTSTR lpszProfileName);
    virtual void LoadState(LPCTSTR lpszProfileName);

protected:
    CSize m_sizeSaved;
    CSize m_sizeDevice;
    BOOL m_bScaling = FALSE;
};
