// CMFBaseDocForMacros: the macro part of every document that carries macros. It owns one
// module collection and three flags: visible, global, shared by the programs.
#pragma once

#include "libs/qvmcommon/macros/MacroTypes.h"
#include "platform/com/ObjIdl.h"
#include "platform/mfc/Array.h"

class CMFMacroModuleCollection;
class CMFMacroModule;

class CMFBaseDocForMacros {
public:
    CMFBaseDocForMacros();
    // Not copyable: a copy would be a second owner of the one collection.
    CMFBaseDocForMacros(const CMFBaseDocForMacros&) = delete;
    CMFBaseDocForMacros& operator=(const CMFBaseDocForMacros&) = delete;

    // Loading: ReadMacros (ar, 1); storing: WriteMacros.
    virtual void Serialize(CArchive& ar);
    // Replaces the collection with the one read; a damaged record leaves the default module.
    virtual void ReadMacros(CArchive& ar, QVMACROMODULE_TYPE kind);
    // A failed write throws (the caller keeps its previous file).
    virtual void WriteMacros(CArchive& ar);
    virtual ~CMFBaseDocForMacros();
    virtual void SetVisibleFlag(int bSet);
    virtual void SetGlobalFlag(int bSet);
    virtual void SetMultiAppGlobalFlag(int bSet);
    virtual CString GetTitle() = 0;
    virtual void OnCloseDocument();
    virtual void SetModifiedFlag(int bModified);
    virtual void OnSetTitle(const CString& title);
    virtual int GetGlobalAutoObjects(CStringArray& plain, CStringArray& sources);
    virtual HRESULT GetGlobalAutoObjectIUnknown(const CString& name, int kind, IUnknown** ppOut);
    virtual HRESULT OnQuerySaveMacros(CMFMacroModuleCollection* pCollection, CMFMacroModule* pModule, LONG* pResult);

    // Creates the default collection when there is none.
    void Init(QVMACROMODULE_TYPE kind);
    void CreateDefaultCollections(QVMACROMODULE_TYPE kind);
    int OnNewDocument();
    // 1, or the failure of the collection's read.
    HRESULT LoadFromStorage(IStorage* pStorage, QVMACROMODULE_TYPE kind);
    HRESULT SaveToStorage(IStorage* pStorage);

    CMFMacroModuleCollection* GetMacroModules() const { return m_pCollection; }
    // Takes the collection (null drops it); the old one is deleted.
    void SetMacroModules(CMFMacroModuleCollection* pCollection);
    int GetMacros(CObArray& out, int quickOnly);
    // 2 for global, else 4 for shared, else 1.
    QVMACROMODULE_TYPE GetDocType() const;
    int IsVisible() const { return (m_dwFlags & 1) != 0; }
    int IsGlobal() const { return (m_dwFlags & 2) != 0; }
    int IsMultiAppGlobal() const { return (m_dwFlags & 4) != 0; }
    DWORD GetFlags() const { return m_dwFlags; }
    void StopAllScriptEngines();
    void StartAllScriptEngines();
    // The document's process-unique identity (never 0).
    LONG GetMacroDocId() const { return m_nId; }

private:
    CMFMacroModuleCollection* m_pCollection = nullptr;
    DWORD m_dwFlags = 1;
    LONG m_nId;
};
