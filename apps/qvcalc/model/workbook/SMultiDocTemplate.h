// CSMultiDocTemplate: the workbook's document template: a new workbook is always built from a
// template file the application chose, as an ordinary untitled workbook or, in template mode,
// as a new template titled "Template" with a running number.
#pragma once

#include "libs/qvcore/frame/QVMultiDocTemplate.h"

class CSWorkbook;

class CSMultiDocTemplate : public CQVMultiDocTemplate {
    DECLARE_DYNAMIC(CSMultiDocTemplate)
public:
    CSMultiDocTemplate(CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass, CRuntimeClass* pViewClass);
    ~CSMultiDocTemplate() override;

    // Null (61700 shown, nothing left behind) when the document or its frame cannot be made,
    // or the file does not open. Without a frame class the workbook lives without a window.
    CDocument* OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible = TRUE) override;
    CDocument* OpenDocumentFile(LPCTSTR lpszPathName, BOOL bAddToMRU, BOOL bMakeVisible);
    // A document of the application's own kind (the workbook's kind set first): opened from
    // the path, or new by its own OnNewDocument (no template file) in a visible frame.
    CDocument* CreateDocumentOfKind(LPCTSTR lpszPathName, int kind);

    CString m_templateFile;
    int m_ordinaryMode = 1;
    int m_templateCounter = 1;

private:
    // Opens the new document from the file; deleted (null) when that fails.
    CDocument* OpenFromPath(CDocument* doc, LPCTSTR path, BOOL addToMRU);
    // The new document's frame in frame (null for a template without frames); false, the user
    // told and the document gone, when it cannot be made.
    bool CreateFrameFor(CDocument* doc, CFrameWnd*& frame);
};
