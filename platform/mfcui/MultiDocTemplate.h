// CMultiDocTemplate: the template of a multiple-document program. Each document opens in its
// own child frame, which shares the template's menu and accelerators.
#pragma once

#include "platform/mfc/DocTemplate.h"

class CMultiDocTemplate : public CDocTemplate {
    DECLARE_DYNAMIC(CMultiDocTemplate)
public:
    CMultiDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                      CRuntimeClass* pViewClass);
    // Destroys the shared menu and accelerators.
    ~CMultiDocTemplate() override;

    // The document strings, then the menu and accelerators of the resource id (each left
    // empty when missing).
    void LoadTemplate() override;
    // A new document with its frame and view; null (and no frame or document left behind)
    // when any of them fails.
    CDocument* OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible = TRUE) override;
    // The docName string numbered by the untitled count ("Sheet1"), else "Untitled".
    void SetDefaultTitle(CDocument* pDocument) override;

    HMENU m_hMenuShared;
    HACCEL m_hAccelTable;
};
