// CMFSyntaxEditView: the macro editor's text view: VBScript colouring and keyword spelling,
// member insertion from the class browser, the context menu and the text routines the macro
// manager uses.
#pragma once

#include "libs/qvmcommon/ui/ClassBrowserNotify.h"
#include "support/crystaledit/CCrystalTextView.h"

class CMFSyntaxEditDoc;

class CMFSyntaxEditView : public CCrystalEditView, public IMFClassBrowserNotify {
    DECLARE_DYNCREATE(CMFSyntaxEditView)
public:
    CMFSyntaxEditView();
    ~CMFSyntaxEditView() override;

    CMFSyntaxEditDoc* GetDocument() const;
    CCrystalTextBuffer* LocateTextBuffer() override;
    DWORD ParseLine(DWORD dwCookie, int nLineIndex, TEXTBLOCK* pBuf, int& nActualItems) override;
    LONG OnEnterMemberFromBorwser(const CString& className, const CString& memberText, ELEMENT_TYPE& type) override;

    BOOL FindTextStart(LPCTSTR pszText, const CPoint& ptStartPos, DWORD dwFlags, BOOL bWrapSearch, CPoint* pptFoundPos)
    {
        return FindText(pszText, ptStartPos, dwFlags, bWrapSearch, pptFoundPos);
    }
    BOOL CheckPosForChar(CPoint pt, char16_t ch);
    BOOL SkipWhiteSpace(CPoint* pPt);
    BOOL SkipAllWhiteSpaces(CPoint* pPt);
    BOOL SkipBrackets(CPoint* pPt);
    BOOL EOLFollows(CPoint pt);
    BOOL RemarkFollows(CPoint pt);

    // The spelling of a keyword of the list (case-insensitive, whole word); null for others.
    static const char16_t* KeywordSpelling(const char16_t* word, int length);
    // Whether the module shown is a JScript module (its keywords keep their spelling).
    bool EditsJScript() const;
    static bool IsNumberWord(const char16_t* word, int length);

protected:
    void OnInitialUpdate() override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
    afx_msg void OnExitMenuLoop(BOOL bIsTrackPopupMenu);
    DECLARE_MESSAGE_MAP()
};
