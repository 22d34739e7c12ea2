// CDocument: a document's data, its path and title, its modified flag and its views; opening
// and saving through CArchive, with MFC's prompts to save changes.
#pragma once

#include "platform/mfc/CmdTarget.h"
#include "platform/mfc/CString.h"
#include "platform/mfc/List.h"

class CDocTemplate;
class CView;
class CFrameWnd;
class CFile;
class CFileException;
class CException;

// Command ids of the file commands a document handles.
#define ID_FILE_CLOSE 0xE102
#define ID_FILE_SAVE 0xE103
#define ID_FILE_SAVE_AS 0xE104

class CDocument : public CCmdTarget {
    DECLARE_DYNAMIC(CDocument)
public:
    CDocument();
    ~CDocument() override;

    const CString& GetTitle() const { return m_strTitle; }
    virtual void SetTitle(LPCTSTR lpszTitle);
    const CString& GetPathName() const { return m_strPathName; }
    // Makes the path full, takes the file name as the title and, when asked, adds the path to
    // the application's recent-file list.
    virtual void SetPathName(LPCTSTR lpszPathName, BOOL bAddToMRU = TRUE);
    void ClearPathName();

    CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }
    virtual BOOL IsModified();
    virtual void SetModifiedFlag(BOOL bModified = TRUE);

    // Views: the document does not own them; a view removes itself when it goes.
    void AddView(CView* pView);
    void RemoveView(CView* pView);
    virtual POSITION GetFirstViewPosition() const;
    virtual CView* GetNextView(POSITION& rPosition) const;
    // Calls OnUpdate of every view but pSender.
    void UpdateAllViews(CView* pSender, LPARAM lHint = 0L, CObject* pHint = nullptr);

    virtual void DeleteContents();
    // Idle-time work of the document (the application's idle processing calls it); none here.
    virtual void OnIdle();
    virtual BOOL OnNewDocument();
    // Reads the file through Serialize; on failure reports it, empties the document, FALSE.
    virtual BOOL OnOpenDocument(LPCTSTR lpszPathName);
    // Writes a temporary file beside the target and renames it over the target, so a failed
    // save leaves the previous file untouched; reports the failure and answers FALSE.
    virtual BOOL OnSaveDocument(LPCTSTR lpszPathName);
    // Closes the views' frames (the window half does that), empties the document and deletes it
    // when m_bAutoDelete.
    virtual void OnCloseDocument();
    virtual void ReportSaveLoadException(LPCTSTR lpszPathName, CException* e, BOOL bSaving, UINT nIDPDefault);
    virtual CFile* GetFile(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError);
    virtual void ReleaseFile(CFile* pFile, BOOL bAbort);

    // Asks "Save changes to <name>?" (Yes / No / Cancel) when modified; Yes saves. FALSE when
    // the user cancelled or the save failed.
    virtual BOOL SaveModified();
    // TRUE without asking while another frame shows the document; else SaveModified.
    virtual BOOL CanCloseFrame(CFrameWnd* pFrame);
    // Called before one of several frames of the document closes; does nothing here.
    virtual void PreCloseFrame(CFrameWnd* pFrame);
    // Numbers the frames of the views (":1", ":2" when there are several) and retitles them.
    virtual void UpdateFrameCounts();
    // The menu and accelerators frames show for this document; null: the frame's own.
    virtual HMENU GetDefaultMenu();
    virtual HACCEL GetDefaultAccelerator();
    // Saves under lpszPathName, or asks for a name when it is null; bReplace makes the new name
    // the document's. FALSE when cancelled or failed.
    virtual BOOL DoSave(LPCTSTR lpszPathName, BOOL bReplace = TRUE);
    // Saves under the current name, asking for one when there is none or the file is read-only.
    virtual BOOL DoFileSave();

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    CString m_strTitle;
    CString m_strPathName;
    CDocTemplate* m_pDocTemplate;
    CPtrList m_viewList;
    BOOL m_bModified;
    BOOL m_bAutoDelete;
    BOOL m_bEmbedded;

    afx_msg void OnFileClose();
    afx_msg void OnFileSave();
    afx_msg void OnFileSaveAs();

protected:
    virtual void OnChangedViewList();

    DECLARE_MESSAGE_MAP()
};

namespace qvmfc {
// What the document needs of its views, frames and application; the window half installs it.
// Missing functions do nothing (and the file prompt answers "cancelled").
struct DocumentHost {
    void (*updateView)(CView* view, CView* pSender, LPARAM lHint, CObject* pHint);
    void (*setViewDocument)(CView* view, CDocument* doc); // doc null: detached
    void (*titleChanged)(CDocument* doc);
    void (*closeFrames)(CDocument* doc); // destroys the frames of all views
    void (*addToRecentFileList)(LPCTSTR lpszPathName);
    // Asks for a file name to save to (a file dialog); FALSE when cancelled.
    BOOL (*promptFileName)(CString& fileName, UINT nIDSTitle, DWORD lFlags, BOOL bOpenFileDialog,
                           CDocTemplate* pTemplate);
};
void SetDocumentHost(const DocumentHost* host);
const DocumentHost* GetDocumentHost();
} // namespace qvmfc
