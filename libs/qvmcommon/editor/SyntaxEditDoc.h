// CMFSyntaxEditDoc: the macro editor's document. It holds the text of the module being
// edited in an editor-kit buffer, fetches lists, titles and text from the macro manager's
// site and hands edited text back; the manager tells it of changes (IMFSyntaxEditDoc). It is
// an OLE server document with automation (no members) that is never serialised and offers
// no embedded item.
#pragma once

#include "libs/qvmcommon/macros/MacroInterfaces.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/mfcui/OleServer.h"
#include "support/crystaledit/CCrystalTextBuffer.h"

class CMFSyntaxEditFrame;
class CMFSyntaxEditView;
class CMFModulesTreeView;

class CMFSyntaxEditDoc : public COleServerDoc, public IMFSyntaxEditDoc {
    DECLARE_DYNCREATE(CMFSyntaxEditDoc)
public:
    class CSampleTextBuffer : public CCrystalTextBuffer {
    public:
        explicit CSampleTextBuffer(CMFSyntaxEditDoc* pDoc) : m_pDoc(pDoc) {}
        // The kit's state, then the document's flag with the same value.
        void SetModified(BOOL bModified = TRUE) override;

    private:
        CMFSyntaxEditDoc* m_pDoc;
    };

    CMFSyntaxEditDoc();
    // Takes one reference on the site.
    CMFSyntaxEditDoc(IMFSyntaxEditDocSite* pSite, LONG docId, LONG moduleId);
    ~CMFSyntaxEditDoc() override;

    BOOL OnNewDocument() override;
    void DeleteContents() override;
    BOOL SaveModified() override;
    BOOL CanCloseFrame(CFrameWnd* pFrame) override;
    void SetModifiedFlag(BOOL bModified = TRUE) override;
    BOOL IsModified() override { return m_bModified; }

    CCrystalTextBuffer& GetTextBuffer() { return m_buffer; }
    const LOGFONTW& GetFont() const { return m_lf; }
    HRESULT SetFont(const LOGFONTW* pLogFont);
    CMFSyntaxEditFrame* GetSplitedFrame() const;
    CMFModulesTreeView* GetTreeView() const;
    CMFSyntaxEditView* GetTextView() const;
    IMFSyntaxEditDocSite* GetSite() const { return m_pSite; }

    // ---- the site's answers ----
    HRESULT GetDocName(LONG docId, CString& out);
    HRESULT GetModuleName(LONG docId, LONG moduleId, CString& out);
    HRESULT GetModuleContents(LONG docId, LONG moduleId, CString& out);
    HRESULT GetContainers(CDWordArray& out);
    HRESULT GetModules(LONG docId, CDWordArray& out);
    HRESULT ReturnModuleContents(LONG docId, LONG moduleId, int stopAtFirstError, int quiet, const CString& text,
                                 int checkSyntax, int& hasError, CString& errorText, LONG& errorPos);
    void GetInitialModule(LONG& docId, LONG& moduleId);

    // ---- the text ----
    void GetAllBufferText(CString& out);
    void EmptyBuffer();
    void SetBufferText(LPCTSTR text);

    // The tree's commit: 0, 1, 3 or 4.
    int Save(int final);
    int IsModified(LONG docId, LONG moduleId);
    void ActivateTextView(int unused = 0);
    HRESULT GoToError(LONG position, LONG docId, LONG moduleId);

    // IMFSyntaxEditDoc
    HRESULT GlobalChangeNotify() override;
    HRESULT DeleteModuleNotify(LONG docId, LONG moduleId) override;
    HRESULT CloseDocNotify(LONG docId, LONG reason) override;
    HRESULT AddModuleNotify(LONG docId, LONG moduleId) override;
    HRESULT UpdateModuleNotify(LONG docId, LONG moduleId) override;
    HRESULT OnChangeModuleContents(LONG docId, LONG moduleId) override;
    HRESULT UpdateDocName(LONG docId) override;
    HRESULT CloseEditor() override;
    HRESULT SetCinnectionSite(IMFSyntaxEditDocSite* pSite) override;

protected:
    afx_msg void OnToggleReadOnly();
    afx_msg void OnUpdateToggleReadOnly(CCmdUI* pCmdUI);
    afx_msg void OnCheckSyntax();
    afx_msg void OnFileSave();
    afx_msg void OnUpdateFileSave(CCmdUI* pCmdUI);
    afx_msg void OnRunMacro();
    // None: a container never embeds the editor's text.
    COleServerItem* OnGetEmbeddedItem() override { return nullptr; }
    DECLARE_MESSAGE_MAP()
    DECLARE_DISPATCH_MAP()

private:
    IMFSyntaxEditDocSite* m_pSite = nullptr;
    bool m_bSiteReferenced = false;
    CSampleTextBuffer m_buffer{this};
    LOGFONTW m_lf{};
    int m_bModified = 0;
    int m_bGuard = 0;
    LONG m_nInitialDoc = 0;
    LONG m_nInitialModule = 0;
};

// The template id (1431 until set; 1433 and 1434 choose their toolbars) and the status bar id.
void SetMFSyntaxEditTemplateID(UINT id);
UINT GetMFSyntaxEditTemplateID();
UINT GetMFSyntaxEditStatusBarID();
extern const UINT arrMFSyntaxEditFrameToolBar[23];
extern const UINT arrMFSyntaxEditFrameToolBar_W[23];
extern const UINT arrMFSyntaxEditFrameToolBar_S[23];
extern const UINT* s_arrMFSyntaxEditFrameToolBar;
extern UINT s_uiMFSyntaxEditFrameToolBarSize;
