// The selection and the characters of one text body for scripts. Both read the body's
// positions at every call; they take no reference on the document and must not outlive it.
#pragma once

#include "platform/mfc/CmdTarget.h"
#include "platform/mfc/Dispatch.h"

#include <functional>

class CAFont;
class CTextBody;

extern const IID IID_ISelection;
extern const IID IID_IText;

class CASelection : public CCmdTarget {
    DECLARE_DYNCREATE(CASelection)
public:
    CASelection();
    ~CASelection() override;
    // A new selection object over the body (null for none); the caller gets its one reference.
    static IDispatch* Create(CTextBody* body);

    IDispatch* GetDocument();
    LONG GetEnd();
    void SetEnd(LONG value);
    LONG GetStart();
    void SetStart(LONG value);
    IDispatch* GetFont();
    void SetFont(IDispatch* ignored);
    IDispatch* GetParagraphs();
    IDispatch* GetBorders();
    BSTR GetStyle();
    void SetStyle(LPCTSTR name);
    IDispatch* GetShading();
    void Collapse(const VARIANT& direction);
    void Copy();
    void Cut();
    void Delete();
    void InsertBefore(LPCTSTR text);
    void InsertAfter(LPCTSTR text);

    // The cached character format lets go of the selection when its last client does.
    void ForgetFont(CAFont* font);

    CTextBody* m_pBody = nullptr;

protected:
    // The cached character format follows the new range.
    void RefreshFont();
    // Runs a command of the document's active view with this body as the document's current
    // one; nothing without a view.
    void WithBody(UINT command);
    void WithBody(const std::function<void()>& work);
    IUnknown* GetInterfaceHook(const void* iid) override;
    DECLARE_DISPATCH_MAP()

    CAFont* m_pFont = nullptr; // not owned: its clients hold it
};

class CAText : public CCmdTarget {
    DECLARE_DYNCREATE(CAText)
public:
    CAText();
    ~CAText() override;
    static IDispatch* Create(CTextBody* body);

    LONG GetCount();
    VARIANT Item(LONG pos);
    void Insert(LONG pos, LPCTSTR text);
    void Delete(LONG pos, LONG length);
    BSTR Mid(LONG pos, LONG length);

    CTextBody* m_pBody = nullptr;

protected:
    IUnknown* GetInterfaceHook(const void* iid) override;
    DECLARE_DISPATCH_MAP()
};
