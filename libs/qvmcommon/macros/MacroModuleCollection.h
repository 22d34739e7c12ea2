// CMFMacroModuleCollection: the owned, ordered macro modules of one document (or of a store
// without document), their storage and the notifications to the macro manager.
#pragma once

#include "libs/qvmcommon/common/QVArray.h"
#include "libs/qvmcommon/macros/MacroTypes.h"
#include "platform/com/OaIdl.h"
#include "platform/com/ObjIdl.h"

class CMFBaseDocForMacros;
class CMFMacroModule;
class CMFMacroAddress;
struct IMacroCollectionNotify;

class CMFMacroModuleCollection : public CQVObject {
public:
    explicit CMFMacroModuleCollection(CMFBaseDocForMacros* pDoc = nullptr);
    // Stops the engines, tells the manager, deletes the modules.
    ~CMFMacroModuleCollection() override;

    void Serialize(CArchive& ar) override;
    // Reads a collection record; reading ends quietly at the first broken or foreign record.
    virtual void Read(CArchive& ar, QVMACROMODULE_TYPE kind);
    virtual HRESULT Read(IStorage* pStorage, QVMACROMODULE_TYPE kind);
    // A failed write throws.
    virtual void Write(CArchive& ar);
    virtual HRESULT Write(IStorage* pStorage);
    virtual HRESULT OnCloseCollection();
    virtual HRESULT OnChangeDocumentName();
    virtual HRESULT OnChangeModuleContents(CMFMacroModule* pModule);

    CMFBaseDocForMacros* GetOwnerDoc() const { return m_pDoc; }
    // An index out of range throws CInvalidArgException.
    CMFMacroModule* GetModule(int index) const;
    int GetModuleCount(int withoutShared = 0) const;
    CMFMacroModule* FindModule(LPCTSTR name) const;
    int IsOwnModule(const CMFMacroModule* pModule) const;
    int IsVisible() const;

    int InternalAddModule(CMFMacroModule* pModule);
    int InternalRemoveModule(int index);
    int InternalRemoveModule(CMFMacroModule* pModule);
    int RemoveModule(CMFMacroModule* pModule);
    // The module taken out (the caller owns it), or null.
    CMFMacroModule* RemoveModule(LPCTSTR name);
    int DeleteModule(CMFMacroModule* pModule);
    int DeleteModule(LPCTSTR name);
    int MoveModule(CMFMacroModuleCollection* pFrom, CMFMacroModule* pModule);
    int MoveModule(CMFMacroModuleCollection* pFrom, LPCTSTR name);
    int CopyModule(CMFMacroModuleCollection* pFrom, CMFMacroModule* pModule);
    int CopyModule(CMFMacroModuleCollection* pFrom, LPCTSTR name);
    // A new module of this collection, not listed yet; null when the name is taken.
    CMFMacroModule* CreateNewModule(QVMACRO_SCRIPT language, LPCTSTR name, QVMACROMODULE_TYPE kind);
    int CreateDefautCollection(QVMACROMODULE_TYPE kind);
    CMFMacroModule* GetDefaultModule(QVMACROMODULE_TYPE kind);
    static CString GetDefaultModuleName();
    void StopAllScriptEngines();
    void StartAllScriptEngines();

    HRESULT ReadModules(IStorage* pSub, QVMACROMODULE_TYPE kind);
    HRESULT WriteModules(IStorage* pSub);
    HRESULT ReadModuleByStreamName(IStorage* pSub, LPCTSTR name, QVMACROMODULE_TYPE kind);
    HRESULT DeleteOldModulesFromStorige(IStorage* pSub);
    HRESULT ReplaceModulesInStorige(IStorage*) { return E_NOTIMPL; }

    // ---- macros of the modules ----
    int FindMacro(LPCTSTR name, CQVArray& out) const;
    int FindFirstMacro(LPCTSTR name, CMFMacroAddress& out) const;
    int GetMacros(CObArray& out, int quickOnly) const;
    int HaveAutoRunMacros() const;
    int ExecuteAutoRumMacros();
    HRESULT InvokeMacros(LPOLESTR name, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pParams, VARIANT* pResult,
                         EXCEPINFO* pExcepInfo, UINT* puArgErr);

    IMacroCollectionNotify* Notify();

private:
    CMFBaseDocForMacros* m_pDoc;
    IMacroCollectionNotify* m_pNotify = nullptr;
    CQVArray m_modules{TRUE};
};
