// CSingleDocTemplate: the template of a one-document program. Its one document lives in the
// main frame; a new or opened file reuses document and frame after asking to save changes.
#pragma once

#include "platform/mfc/DocTemplate.h"

class CSingleDocTemplate : public CDocTemplate {
    DECLARE_DYNAMIC(CSingleDocTemplate)
public:
    CSingleDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                       CRuntimeClass* pViewClass);
    ~CSingleDocTemplate() override;

    // A second document is refused.
    void AddDocument(CDocument* pDoc) override;
    void RemoveDocument(CDocument* pDoc) override;
    // Null when the user keeps the current document, or when the frame, the new document or
    // the file fails (a failed open keeps the current document when it was not touched).
    CDocument* OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible = TRUE) override;
    // The docName string, else "Untitled"; never numbered.
    void SetDefaultTitle(CDocument* pDocument) override;

    CDocument* m_pOnlyDoc;
};
