/*
 * Keeps a document's macro modules and macro forms in step through creation, loading, saving,
 * renaming and closing. The modules live in the base class, so most steps call the base first and
 * then do the same for the collection in m_pForms. Data travels by two routes, a structured
 * storage or a CArchive, and loading by either one fills a new collection. Each replacement goes
 * through SetForms, which owns the deletion of the former collection.
 */
#include "libs/qvcore/macros/DocForMacros.h"

#include "libs/qvcore/doc/QVDoc.h"
#include "libs/qvcore/macros/MacroForms.h"
#include "libs/qvmcommon/macros/MacroModuleCollection.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfcui/MdiChildWnd.h"
#include "platform/mfcui/MdiFrameWnd.h"
#include "platform/mfcui/WinApp.h"
#include "platform/win/WinError.h"

CQVDocForMacros::CQVDocForMacros(CQVDoc* pOwner) : m_pOwner(pOwner) {}

CQVDocForMacros::~CQVDocForMacros() { SetForms(nullptr); }

// Passing the collection already held returns early, since deleting it would leave m_pForms
// dangling. The member is switched before the delete, so code reached from the old collection's
// destructor already finds the new one through GetForms.
void CQVDocForMacros::SetForms(CQVMacroFormCollection* pForms)
{
    if (pForms == m_pForms)
        return;
    CQVMacroFormCollection* old = m_pForms;
    m_pForms = pForms;
    delete old;
}

CString CQVDocForMacros::GetTitle() { return m_pOwner ? CString(m_pOwner->GetTitle()) : CString(); }

void CQVDocForMacros::CreateDefaultCollections()
{
    CMFBaseDocForMacros::CreateDefaultCollections(QVMACROMODULE_DOCUMENT);
    SetForms(new CQVMacroFormCollection(this));
    m_pForms->CreateDefautCollection();
}

int CQVDocForMacros::OnNewDocument()
{
    CreateDefaultCollections();
    return 1;
}

HRESULT CQVDocForMacros::SaveToStorage(IStorage* pRoot)
{
    if (pRoot == nullptr)
        return E_POINTER;
    if (CMFMacroModuleCollection* modules = GetMacroModules()) {
        HRESULT hr = modules->Write(pRoot);
        if (FAILED(hr))
            return 0;
    }
    if (m_pForms) {
        HRESULT hr = m_pForms->Write(pRoot);
        if (FAILED(hr))
            return hr; // nothing committed
    }
    // The one Commit comes after both writes, so modules and forms are published together.
    pRoot->Commit(STGC_OVERWRITE);
    return 1;
}

int CQVDocForMacros::LoadFromStorage(IStorage* pRoot)
{
    HRESULT hr = CMFBaseDocForMacros::LoadFromStorage(pRoot, QVMACROMODULE_DOCUMENT);
    if (SUCCEEDED(hr)) {
        SetForms(new CQVMacroFormCollection(this));
        if (SUCCEEDED(m_pForms->Read(pRoot)))
            return 1;
    }
    // A collection left half filled by a failed Read is discarded here, because
    // CreateDefaultCollections installs a new one through SetForms.
    CreateDefaultCollections();
    return 0;
}

void CQVDocForMacros::Serialize(CArchive& ar)
{
    if (ar.IsLoading())
        ReadMacros(ar, QVMACROMODULE_DOCUMENT);
    else
        WriteMacros(ar);
}

void CQVDocForMacros::WriteMacros(CArchive& ar)
{
    try {
        if (!ar.IsStoring())
            AfxThrowArchiveException(CArchiveException::readOnly);
        // ReadMacros takes one UINT off the archive before the base's data, so the marker has to
        // stay the first value written.
        ar << UINT(kMarker);
        CMFBaseDocForMacros::WriteMacros(ar);
        if (m_pForms) {
            m_pForms->Write(ar);
        } else {
            // ReadMacros expects a forms record after the modules, so a part without forms still
            // writes one, taken from a temporary empty collection.
            CQVMacroFormCollection empty(nullptr);
            empty.Write(ar);
        }
    } catch (CException* e) {
        e->Delete();
    }
}

void CQVDocForMacros::ReadMacros(CArchive& ar, QVMACROMODULE_TYPE kind)
{
    try {
        if (!ar.IsLoading())
            AfxThrowArchiveException(CArchiveException::writeOnly);
        UINT marker = 0;
        ar >> marker;
        CMFBaseDocForMacros::ReadMacros(ar, kind);
        SetForms(new CQVMacroFormCollection(this));
        m_pForms->Read(ar);
    } catch (CException* e) {
        e->Delete();
        // Read may have thrown with the collection partly filled, so a new one replaces it.
        SetForms(new CQVMacroFormCollection(this));
        m_pForms->CreateDefautCollection();
    }
}

void CQVDocForMacros::OnCloseDocument()
{
    CMFBaseDocForMacros::OnCloseDocument();
    if (m_pForms)
        m_pForms->OnCloseCollection();
}

void CQVDocForMacros::SetModifiedFlag(int bModified)
{
    // Macro edits reach the document through here; the document tells its part back.
    if (m_pOwner)
        m_pOwner->SetModifiedFlag(bModified);
    else
        CMFBaseDocForMacros::SetModifiedFlag(bModified);
}

void CQVDocForMacros::OnSetTitle(const CString& title)
{
    CMFBaseDocForMacros::OnSetTitle(title);
    if (m_pForms)
        m_pForms->OnChangeDocumentName(title);
}

// Each cast or lookup can end the search: dynamic_cast gives null for a missing main window as
// well as for one that is no MDI frame, and the last cast gives null when the active child shows
// another kind of document.
CQVDoc* GetCurDoc()
{
    auto* frame = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
    if (frame == nullptr)
        return nullptr;
    CMDIChildWnd* child = frame->MDIGetActive();
    if (child == nullptr)
        return nullptr;
    return dynamic_cast<CQVDoc*>(child->GetActiveDocument());
}
