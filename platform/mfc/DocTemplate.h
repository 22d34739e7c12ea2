// CDocTemplate: creates documents of one class and keeps the open ones; knows the document
// strings (title, file type, filter) and which files it takes. Frames and views come from the
// window half's templates, which implement OpenDocumentFile.
#pragma once

#include "platform/mfc/CmdTarget.h"
#include "platform/mfc/CString.h"
#include "platform/mfc/List.h"

class CDocument;
class CFrameWnd;

class CDocTemplate : public CCmdTarget {
    DECLARE_DYNAMIC(CDocTemplate)
public:
    enum DocStringIndex { windowTitle, docName, fileNewName, filterName, filterExt, regFileTypeId, regFileTypeName };
    enum Confidence { noAttempt, maybeAttemptForeign, maybeAttemptNative, yesAttemptForeign, yesAttemptNative, yesAlreadyOpen };

    ~CDocTemplate() override;

    // Loads the document strings from string resource nIDResource ('\n'-separated); keeps any
    // strings set before.
    virtual void LoadTemplate();
    // The field of the document strings; FALSE (empty) when it is missing.
    virtual BOOL GetDocString(CString& rString, DocStringIndex index) const;

    // The open documents, in the order they were added.
    virtual POSITION GetFirstDocPosition() const;
    virtual CDocument* GetNextDoc(POSITION& rPos) const;
    virtual void AddDocument(CDocument* pDoc);
    virtual void RemoveDocument(CDocument* pDoc);

    // yesAlreadyOpen (rpDocMatch set) for a path of an open document, yesAttemptNative for an
    // extension in the filter, else yesAttemptForeign.
    virtual Confidence MatchDocType(LPCTSTR lpszPathName, CDocument*& rpDocMatch);
    // A new document of the template's class, added to the list; null when not creatable.
    virtual CDocument* CreateNewDocument();
    // Opens the file (null: a new document) with its frame and view.
    virtual CDocument* OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible = TRUE) = 0;
    // Asks each document to save changes; FALSE when one was cancelled.
    virtual BOOL SaveAllModified();
    // Closes every document (without asking).
    virtual void CloseAllDocuments(BOOL bEndSession);
    virtual void SetDefaultTitle(CDocument* pDocument);

    UINT m_nIDResource;
    CRuntimeClass* m_pDocClass;
    CRuntimeClass* m_pFrameClass;
    CRuntimeClass* m_pViewClass;
    CString m_strDocStrings;
    UINT m_nUntitledCount;

protected:
    CDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass, CRuntimeClass* pViewClass);

    CPtrList m_docList;
};
