// Pieces the framework's automation objects share: the VARIANT enumerator of collections, the
// application's list of process-wide objects and interfaces released at exit, and the
// automation object of one document window.
#pragma once

#include "platform/com/OaIdl.h"
#include "platform/mfc/Array.h"
#include "platform/mfc/CmdTarget.h"
#include "platform/mfc/Dispatch.h"

#include <vector>

class CQVChildWnd;

class CEnumVariant : public CCmdTarget {
    DECLARE_DYNCREATE(CEnumVariant)
public:
    CEnumVariant();
    ~CEnumVariant() override;
    // An owning enumerator takes over the array (allocated with new[]); a clone points at its
    // source's.
    void SetContents(VARIANT* pElements, int nCount, int nPosition);
    IEnumVARIANT* GetEnumInterface() { return &m_xEnumVARIANT; }

    int m_nPosition = 0;
    int m_nCount = 0;
    VARIANT* m_pElements = nullptr;
    CCmdTarget* m_pSource = nullptr;

    DECLARE_INTERFACE_MAP()
public:
    BEGIN_INTERFACE_PART(EnumVARIANT, IEnumVARIANT)
        STDMETHOD(Next)(ULONG celt, VARIANT* rgVar, ULONG* pCeltFetched) override;
        STDMETHOD(Skip)(ULONG celt) override;
        STDMETHOD(Reset)() override;
        STDMETHOD(Clone)(IEnumVARIANT** ppEnum) override;
    END_INTERFACE_PART(EnumVARIANT)
};

class CQVAutoDeleteManager : public CObject {
public:
    CQVAutoDeleteManager();
    // Deletes the objects, then releases the interfaces, each in list order.
    ~CQVAutoDeleteManager() override;

    void AddObject(CObject* pObject);
    // Forgets an object that deletes itself.
    void OnAutoDelete(CObject* pObject);
    void ForseDelete(CObject* pObject);
    int FindObject(CObject* pObject) const;
    // Takes over the caller's reference.
    void AddInterface(IUnknown* pUnknown);
    int RemoveInterface(IUnknown* pUnknown);
    int FindInterface(IUnknown* pUnknown) const;

private:
    std::vector<CObject*> m_objects;
    std::vector<IUnknown*> m_interfaces;
};

// The application's manager; null without an application.
CQVAutoDeleteManager* GetAppAutoDeleteManager();

class CQVAutoWindow : public CCmdTarget {
    DECLARE_DYNCREATE(CQVAutoWindow)
public:
    CQVAutoWindow();
    explicit CQVAutoWindow(CQVChildWnd* pWindow);
    ~CQVAutoWindow() override;

    BSTR GetTestString();
    void SetTestString(LPCTSTR lpszText);
    BSTR WindowTestMethod();

    CString m_strText;
    CQVChildWnd* m_pWindow = nullptr;

protected:
    void OnFinalRelease() override;
    DECLARE_DISPATCH_MAP()
};
