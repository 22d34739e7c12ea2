// The document's named styles for scripts: the Styles collection and one Style with its
// character format and, for a paragraph style, its paragraph format.
#pragma once

#include "platform/mfc/CmdTarget.h"
#include "platform/mfc/Dispatch.h"

class CTextBody;
class CWDocument;

extern const IID IID_IStyles;
extern const IID IID_IStyle;

class CAStyles : public CCmdTarget {
    DECLARE_DYNCREATE(CAStyles)
public:
    CAStyles();
    ~CAStyles() override;
    static IDispatch* Create(CWDocument* document);

    LONG GetCount();
    IDispatch* Item(const VARIANT& which);
    void Delete(LPCTSTR name);
    LONG New(LPCTSTR name);
    IUnknown* NewEnum();

    CWDocument* m_pDocument = nullptr;

protected:
    IDispatch* StyleAt(int index);
    IUnknown* GetInterfaceHook(const void* iid) override;
    DECLARE_DISPATCH_MAP()
};

class CAStyle : public CCmdTarget {
    DECLARE_DYNCREATE(CAStyle)
public:
    CAStyle();
    ~CAStyle() override;

    BSTR GetName();
    void SetName(LPCTSTR name);
    BOOL GetIsParaStyle();
    IDispatch* GetFont();
    IDispatch* GetParagraph();

    CTextBody* m_pBody = nullptr;
    int m_nIndex = -1;

protected:
    bool Valid() const;
    IUnknown* GetInterfaceHook(const void* iid) override;
    DECLARE_DISPATCH_MAP()
};
