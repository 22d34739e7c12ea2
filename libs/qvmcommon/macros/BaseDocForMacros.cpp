/*
 * Keeps a document's macros as one owned module collection and moves it to and from an archive or
 * a storage. Loading puts a fresh collection in place first and then lets it read itself; saving
 * hands the work to the collection. Replacement goes through SetMacroModules, which deletes the
 * previous collection, so pointers from GetMacroModules do not survive a load or a reset.
 */
#include "libs/qvmcommon/macros/BaseDocForMacros.h"

#include "libs/qvmcommon/internal/Ids.h"
#include "libs/qvmcommon/macros/MacroModuleCollection.h"
#include "platform/mfc/Archive.h"

namespace {
// WriteMacros puts this value ahead of the collection and ReadMacros takes one UINT off before
// reading it, so the two must change together.
constexpr DWORD kDocumentMarker = 0xE4D04B20u;
}

CMFBaseDocForMacros::CMFBaseDocForMacros() : m_nId(qvmacro::NextIdentity()) {}

CMFBaseDocForMacros::~CMFBaseDocForMacros() { delete m_pCollection; }

void CMFBaseDocForMacros::Serialize(CArchive& ar)
{
    if (ar.IsLoading())
        ReadMacros(ar, QVMACROMODULE_DOCUMENT);
    else
        WriteMacros(ar);
}

void CMFBaseDocForMacros::ReadMacros(CArchive& ar, QVMACROMODULE_TYPE kind)
{
    try {
        UINT marker = 0;
        ar >> marker;
        SetMacroModules(new CMFMacroModuleCollection(this));
        m_pCollection->Read(ar, kind);
    } catch (CException* e) {
        // MFC exceptions are caught by pointer and must be released with Delete. The default
        // collection then replaces whatever was partly read.
        e->Delete();
        CreateDefaultCollections(kind);
    } catch (...) {
        CreateDefaultCollections(kind);
    }
}

void CMFBaseDocForMacros::WriteMacros(CArchive& ar)
{
    ar << UINT(kDocumentMarker);
    if (m_pCollection) {
        m_pCollection->Write(ar);
    } else {
        // Even without a collection a complete empty one is written, so that ReadMacros finds the
        // same layout in both cases.
        CMFMacroModuleCollection empty(nullptr);
        empty.Write(ar);
    }
}

// Each setter changes its own bit and keeps the others: from the initial 1, setting global gives
// 3, and hiding then gives 2.
void CMFBaseDocForMacros::SetVisibleFlag(int bSet) { m_dwFlags = bSet ? (m_dwFlags | 1) : (m_dwFlags & ~1u); }
void CMFBaseDocForMacros::SetGlobalFlag(int bSet) { m_dwFlags = bSet ? (m_dwFlags | 2) : (m_dwFlags & ~2u); }
void CMFBaseDocForMacros::SetMultiAppGlobalFlag(int bSet) { m_dwFlags = bSet ? (m_dwFlags | 4) : (m_dwFlags & ~4u); }

void CMFBaseDocForMacros::OnCloseDocument()
{
    if (m_pCollection)
        m_pCollection->OnCloseCollection();
}

void CMFBaseDocForMacros::SetModifiedFlag(int) {}

void CMFBaseDocForMacros::OnSetTitle(const CString&)
{
    if (m_pCollection)
        m_pCollection->OnChangeDocumentName();
}

int CMFBaseDocForMacros::GetGlobalAutoObjects(CStringArray&, CStringArray&) { return 0; }

HRESULT CMFBaseDocForMacros::GetGlobalAutoObjectIUnknown(const CString&, int, IUnknown** ppOut)
{
    if (ppOut)
        *ppOut = nullptr;
    return CO_E_OBJNOTREG;
}

HRESULT CMFBaseDocForMacros::OnQuerySaveMacros(CMFMacroModuleCollection*, CMFMacroModule*, LONG* pResult)
{
    if (!pResult)
        return E_POINTER;
    *pResult = 1;
    return S_OK;
}

void CMFBaseDocForMacros::SetMacroModules(CMFMacroModuleCollection* pCollection)
{
    // Setting the same collection again must stop here, or the delete below would destroy the one
    // being kept.
    if (pCollection == m_pCollection)
        return;
    CMFMacroModuleCollection* old = m_pCollection;
    m_pCollection = pCollection;
    delete old;
}

void CMFBaseDocForMacros::Init(QVMACROMODULE_TYPE kind)
{
    if (!m_pCollection)
        CreateDefaultCollections(kind);
}

void CMFBaseDocForMacros::CreateDefaultCollections(QVMACROMODULE_TYPE kind)
{
    SetMacroModules(nullptr);
    auto* collection = new CMFMacroModuleCollection(this);
    // The member is set before the modules are created, so code that asks this document for its
    // collection meanwhile gets the new one.
    m_pCollection = collection;
    collection->CreateDefautCollection(kind);
}

int CMFBaseDocForMacros::OnNewDocument()
{
    CreateDefaultCollections(QVMACROMODULE_DOCUMENT);
    return 1;
}

HRESULT CMFBaseDocForMacros::LoadFromStorage(IStorage* pStorage, QVMACROMODULE_TYPE kind)
{
    SetMacroModules(new CMFMacroModuleCollection(this));
    HRESULT hr = m_pCollection->Read(pStorage, kind);
    // Success is 1, not S_OK, so callers must test with FAILED or SUCCEEDED. A failure goes to the
    // caller; no default collection is made here.
    return FAILED(hr) ? hr : 1;
}

HRESULT CMFBaseDocForMacros::SaveToStorage(IStorage* pStorage)
{
    if (!pStorage)
        return E_POINTER;
    if (m_pCollection) {
        HRESULT hr = m_pCollection->Write(pStorage);
        if (FAILED(hr))
            return hr;
    }
    pStorage->Commit(STGC_OVERWRITE);
    return 1;
}

int CMFBaseDocForMacros::GetMacros(CObArray& out, int quickOnly)
{
    return m_pCollection ? m_pCollection->GetMacros(out, quickOnly) : 0;
}

QVMACROMODULE_TYPE CMFBaseDocForMacros::GetDocType() const
{
    if (IsGlobal())
        return QVMACROMODULE_GLOBAL;
    if (IsMultiAppGlobal())
        return QVMACROMODULE_MULTIAPP;
    return QVMACROMODULE_DOCUMENT;
}

void CMFBaseDocForMacros::StopAllScriptEngines()
{
    if (m_pCollection)
        m_pCollection->StopAllScriptEngines();
}

void CMFBaseDocForMacros::StartAllScriptEngines()
{
    if (m_pCollection)
        m_pCollection->StartAllScriptEngines();
}
