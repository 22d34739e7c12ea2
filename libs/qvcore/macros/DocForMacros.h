// The macro part of a framework document (CQVDocForMacros): its macro modules and its macro
// forms, both kept inside the document. A document owns its part (CQVDoc::GetMacroPart) instead
// of deriving from it: the document's own title and modified flag members would collide with
// the macro base's.
#pragma once

#include "libs/qvmcommon/macros/BaseDocForMacros.h"

class CQVDoc;
class CQVMacroFormCollection;

class CQVDocForMacros : public CMFBaseDocForMacros {
public:
    static constexpr UINT kMarker = 0xE4D04B20;

    explicit CQVDocForMacros(CQVDoc* pOwner = nullptr);
    ~CQVDocForMacros() override;

    void Serialize(CArchive& ar) override;
    // Forms that cannot be read are replaced by an empty collection; the modules stay.
    void ReadMacros(CArchive& ar, QVMACROMODULE_TYPE kind) override;
    // Failures are dropped: a failed write leaves a truncated record.
    void WriteMacros(CArchive& ar) override;
    CString GetTitle() override;
    void OnCloseDocument() override;
    void SetModifiedFlag(int bModified) override;
    void OnSetTitle(const CString& title) override;

    // A default module and an empty announced forms collection.
    void CreateDefaultCollections();
    int OnNewDocument();
    // 1; 0 (with the defaults) when modules or forms cannot be read.
    int LoadFromStorage(IStorage* pRoot);
    // 1, 0 when the modules fail, or the forms' failure code (nothing committed then).
    HRESULT SaveToStorage(IStorage* pRoot);

    CQVDoc* GetOwnerDocument() const { return m_pOwner; }
    CQVMacroFormCollection* GetForms() const { return m_pForms; }
    // Takes the collection; the old one is deleted.
    void SetForms(CQVMacroFormCollection* pForms);
    // The base's modified flag alone (the document's own flag is already set).
    void SetMacroModifiedFlag(int bModified) { CMFBaseDocForMacros::SetModifiedFlag(bModified); }

private:
    CQVDoc* m_pOwner;
    CQVMacroFormCollection* m_pForms = nullptr;
};

// The active document of the main frame's active MDI child; null when there is none.
CQVDoc* GetCurDoc();
