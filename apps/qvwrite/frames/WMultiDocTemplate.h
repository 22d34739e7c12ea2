// CWMultiDocTemplate: the word processor's document template (CWDocument, CWChildFrame,
// CWView under resource 14001): new documents from template files, numbered titles of new
// templates, and the hidden clipboard document.
#pragma once

#include "libs/qvcore/frame/QVMultiDocTemplate.h"

class CWDocument;

class CWMultiDocTemplate : public CQVMultiDocTemplate {
    DECLARE_DYNAMIC(CWMultiDocTemplate)
public:
    static constexpr UINT ResourceId = 14001;

    CWMultiDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                       CRuntimeClass* pViewClass);
    ~CWMultiDocTemplate() override;

    // The strings come from the program's own resources when the language library lacks them.
    void LoadTemplate() override;
    // Null with a message when the document cannot be made, read or shown; one that runs out of
    // memory is "too large to open".
    CDocument* OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible = TRUE) override;
    // A document of the template's class that no window list shows, in an invisible frame,
    // titled "<string 38509> <n>" with the first n no running object answers to; null (message
    // 61700) when it cannot be made.
    CWDocument* CreateClipboardDocument();

    // When not empty the next new document is filled from this file.
    CString m_strTemplatePath;
    int m_nNewTemplates = 0;

    // Process-wide: the next new document is a template.
    static BOOL s_bNewAsTemplate;
    // The clipboard documents' title counter.
    static int s_nClipboardCounter;
    // The make-visible value of the OpenDocumentFile being run.
    static BOOL s_bMakeVisible;
    // Tests run out of memory in the next opening of a file: 1 once it is read, 2 while it is
    // shown; 0 never.
    static int s_nOutOfMemoryForTesting;

private:
    // The steps of OpenDocumentFile; document and frame tell the caller what to take down when
    // one of them throws.
    CDocument* OpenOrCreate(LPCTSTR lpszPathName, BOOL bMakeVisible, CDocument*& document, CFrameWnd*& frame);
};
