// Data transfer from the other side: COleDataObject (the data of a drop or of the clipboard)
// and COleDropTarget (a window's drop target; the drag and drop of platform/com calls it).
#pragma once

#include "platform/com/OleIdl.h"
#include "platform/mfc/Dispatch.h"
#include "platform/mfc/Geometry.h"

class CFile;
class CWnd;

class COleDataObject {
public:
    COleDataObject();
    ~COleDataObject();
    void Attach(LPDATAOBJECT lpDataObject, BOOL bAutoRelease = TRUE);
    LPDATAOBJECT Detach();
    void Release();
    // What the clipboard holds now (OleGetClipboard); FALSE when it cannot be reached.
    BOOL AttachClipboard();
    // lpFormatEtc null: the content aspect in any medium.
    BOOL IsDataAvailable(CLIPFORMAT cfFormat, FORMATETC* lpFormatEtc = nullptr);
    // The medium as the data object gives it (the caller releases it); FALSE when not offered.
    BOOL GetData(CLIPFORMAT cfFormat, LPSTGMEDIUM lpStgMedium, FORMATETC* lpFormatEtc = nullptr);
    // The data as global memory (the caller frees it); null when not offered.
    HGLOBAL GetGlobalData(CLIPFORMAT cfFormat, FORMATETC* lpFormatEtc = nullptr);
    // The data as a file to read (a stream, global memory or a named file; the caller deletes
    // it), positioned at its start; null when not offered.
    CFile* GetFileData(CLIPFORMAT cfFormat, FORMATETC* lpFormatEtc = nullptr);

    LPDATAOBJECT m_lpDataObject = nullptr;
    BOOL m_bAutoRelease = TRUE;
};

class COleDropTarget : public CCmdTarget {
    DECLARE_DYNAMIC(COleDropTarget)
public:
    COleDropTarget();
    ~COleDropTarget() override;

    // FALSE when the window already has a target or is not a window.
    BOOL Register(CWnd* pWnd);
    void Revoke();
    CWnd* GetWindow() const { return m_pWnd; }

    // Each of these, when the window is a CView, asks the view's own operation of that name;
    // otherwise nothing is accepted. OnDragScroll is asked first: a scrolling answer (not
    // DROPEFFECT_NONE) stands in for OnDragEnter's or OnDragOver's.
    virtual DROPEFFECT OnDragEnter(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point);
    virtual DROPEFFECT OnDragOver(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point);
    virtual BOOL OnDrop(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point);
    virtual void OnDragLeave(CWnd* pWnd);
    virtual DROPEFFECT OnDragScroll(CWnd* pWnd, DWORD dwKeyState, CPoint point);

    DECLARE_INTERFACE_MAP()
public:
    BEGIN_INTERFACE_PART(DropTarget, IDropTarget)
        STDMETHOD(DragEnter)(IDataObject* pDataObj, DWORD grfKeyState, POINTL pt, DWORD* pdwEffect) override;
        STDMETHOD(DragOver)(DWORD grfKeyState, POINTL pt, DWORD* pdwEffect) override;
        STDMETHOD(DragLeave)() override;
        STDMETHOD(Drop)(IDataObject* pDataObj, DWORD grfKeyState, POINTL pt, DWORD* pdwEffect) override;
    END_INTERFACE_PART(DropTarget)

private:
    CWnd* m_pWnd = nullptr;
    LPDATAOBJECT m_lpDataObject = nullptr; // of the drag under way
};
