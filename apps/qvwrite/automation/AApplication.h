// The root of the word processor's object model for scripts and automation clients: the
// Application object, the Documents collection and the header/footer object. The Document is
// the document class itself (its dispatch table is in ADocument.cpp).
#pragma once

#include "platform/mfc/CmdTarget.h"
#include "platform/mfc/Dispatch.h"

#include <vector>

class CTextBody;
class CWDocument;
class CView;

extern const IID IID_IApplication;
extern const IID IID_IDocuments;
extern const IID IID_IWDocument;
extern const IID IID_IGDoc;

class COleObjectFactory;
// {CA5A41A3-C5B9-11D2-A5C1-0080AD40126B}, "OrvantaWrite.Application".
extern const CLSID CLSID_WApplication;

class CApplication : public CCmdTarget {
    DECLARE_DYNCREATE(CApplication)
public:
    CApplication();
    ~CApplication() override;

    // The object macro scripts reach as "application": made on the first request and kept
    // until its last client lets it go. The caller gets one reference.
    static IDispatch* GetCachedInstance();
    // The class factory of automation clients: one running program serves them all, each
    // client getting an object of its own.
    static COleObjectFactory& Factory();

    IDispatch* GetDocuments();
    IDispatch* GetActiveDocument();
    BSTR GetActivePrinter();
    void SetActivePrinter(LPCTSTR name);
    IDispatch* GetSelection();
    void Activate();
    float CentimetersToPoints(float cm);
    void ChangeFileOpenDirectory(LPCTSTR folder);
    void Help(const VARIANT& ignored);
    BOOL CheckSpelling(LPCTSTR text);
    void ShowDialog(LPCTSTR name);
    void Quit();

    BOOL isCachedInstance = FALSE;

protected:
    void OnFinalRelease() override;
    IUnknown* GetInterfaceHook(const void* iid) override;
    DECLARE_DISPATCH_MAP()
};

// A snapshot of the word processor's open documents, taken when the collection is made.
class CDocuments : public CCmdTarget {
    DECLARE_DYNCREATE(CDocuments)
public:
    CDocuments();
    ~CDocuments() override;
    static IDispatch* Create();

    void Fill();
    LONG GetCount();
    IDispatch* Item(const VARIANT& index);
    IDispatch* Open(LPCTSTR fileName);
    IDispatch* Add(LPCTSTR templateName);
    IUnknown* NewEnum();

    std::vector<CWDocument*> m_documents;
    BOOL m_bFilled = FALSE;

protected:
    IUnknown* GetInterfaceHook(const void* iid) override;
    DECLARE_DISPATCH_MAP()
};

// A header or footer body.
class CAGDoc : public CCmdTarget {
    DECLARE_DYNCREATE(CAGDoc)
public:
    CAGDoc();
    ~CAGDoc() override;
    static IDispatch* Create(CTextBody* body);

    IDispatch* GetSelection();
    IDispatch* GetText();

    CTextBody* m_pBody = nullptr;

protected:
    IUnknown* GetInterfaceHook(const void* iid) override;
    DECLARE_DISPATCH_MAP()
};

namespace qvwauto {

// The name as the dialog tables compare it: lower case, characters below 33 cut from both ends.
CString NormaliseDialogName(LPCTSTR name);
// The document's dispatch with one added reference (null for none).
IDispatch* DocumentDispatch(CWDocument* document);
// The view holding the keyboard focus, else the document's last view; null without views.
CView* ActiveViewOf(CWDocument* document);
// The document's first view; null without views.
CView* FirstViewOf(CWDocument* document);
// Opens the application's dialog of a normalised name (toolbars, customize, options, macros,
// macro editor); false for any other name.
bool RunApplicationDialog(const CString& name);
// The command id of a Document.ShowDialog name (normalised); 0 when the table has none.
UINT DocumentDialogCommand(const CString& name);

} // namespace qvwauto
