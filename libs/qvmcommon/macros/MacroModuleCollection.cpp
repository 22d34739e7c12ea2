/*
 * Keeps the list of macro modules that belong to one document, or to none, and loads and saves it
 * either as a single archive record or as a sub-storage with one stream per module. Modules enter
 * and leave the list through InternalAddModule and InternalRemoveModule, which also tell the macro
 * manager; the destructor empties it directly after announcing the close. Loading announces the
 * collection first and its modules after that. Searches and calls by macro name walk the modules
 * in list order, so that order decides which of several macros with the same name is met first.
 */
#include "libs/qvmcommon/macros/MacroModuleCollection.h"

#include "libs/qvmcommon/internal/StreamFile.h"
#include "libs/qvmcommon/macros/BaseDocForMacros.h"
#include "libs/qvmcommon/macros/MacroAddress.h"
#include "libs/qvmcommon/macros/MacroMgr.h"
#include "libs/qvmcommon/macros/MacroModule.h"
#include "libs/qvmcommon/macros/ScriptEngine.h"
#include "platform/com/ObjBase.h"
#include "platform/com/OleAuto.h"
#include "platform/mfc/Archive.h"

#include <memory>

namespace {
constexpr DWORD kCollectionMarker = 0xEFC0D680u;
// Transacted, so changes inside the sub-storage stay pending until Commit and Revert can drop
// them. Compound files require exclusive sharing for nested storages.
constexpr DWORD kSubStorageMode = STGM_TRANSACTED | STGM_SHARE_EXCLUSIVE | STGM_READWRITE;
constexpr DWORD kStreamMode = STGM_SHARE_EXCLUSIVE | STGM_READWRITE;
// Saved documents hold their modules under this name. With another name they would not be found,
// and Read would set up a default collection instead.
constexpr const char16_t* kSubStorage = u"MacroModuleCollection";
} // namespace

CMFMacroModuleCollection::CMFMacroModuleCollection(CMFBaseDocForMacros* pDoc) : m_pDoc(pDoc) {}

CMFMacroModuleCollection::~CMFMacroModuleCollection()
{
    // The order matters: engines stop while their modules still exist, the manager hears of the
    // close while the list is still filled, and only then are the modules deleted.
    StopAllScriptEngines();
    // The member is tested directly instead of through Notify, so a collection that never reported
    // anything does not contact the manager just to say it is closing.
    if (m_pNotify) {
        m_pNotify->OnCloseCollection(this);
        m_pNotify = nullptr;
    }
    m_modules.DeleteAll();
}

IMacroCollectionNotify* CMFMacroModuleCollection::Notify()
{
    // Fetched at the first notification and kept, so constructing a collection does not need the
    // manager.
    if (!m_pNotify)
        m_pNotify = CMFMacroMgr::GetTheMFMacroMgr()->GetIMacroCollectionNotify();
    return m_pNotify;
}

void CMFMacroModuleCollection::Serialize(CArchive& ar)
{
    if (ar.IsLoading())
        Read(ar, (m_pDoc && m_pDoc->IsGlobal()) ? m_pDoc->GetDocType() : QVMACROMODULE_TYPE(0));
    else
        Write(ar);
}

void CMFMacroModuleCollection::Read(CArchive& ar, QVMACROMODULE_TYPE kind)
{
    // Comes before any module is added, so that each OnAddModule concerns a collection already
    // announced.
    Notify()->OnAddMacroCollection2System(this);
    try {
        UINT marker = 0, count = 0;
        ar >> marker >> count;
        for (UINT i = 0; i < count; ++i) {
            // VBScript is only a starting value that the record replaces. The unique_ptr frees the
            // module if Read refuses it or throws, and release hands it to the list once it is
            // complete.
            auto module = std::make_unique<CMFMacroModule>(this, QVMACRO_VBSCRIPT, kind);
            // A record of another version has an unknown length: what follows it cannot be
            // found, so reading ends there with the modules read before.
            if (!module->Read(ar))
                break;
            InternalAddModule(module.release());
        }
    } catch (CException* e) {
        // Damage ends the reading without undoing it: if the second of three records throws, the
        // first module stays in the collection and the other two are missing.
        e->Delete();
    }
}

void CMFMacroModuleCollection::Write(CArchive& ar)
{
    // Read loops on this count, so it must equal the number of records written below.
    ar << UINT(kCollectionMarker) << UINT(m_modules.GetSize());
    for (INT_PTR i = 0; i < m_modules.GetSize(); ++i)
        GetModule(int(i))->Write(ar);
}

HRESULT CMFMacroModuleCollection::Write(IStorage* pStorage)
{
    if (!pStorage)
        return E_POINTER;
    IStorage* sub = nullptr;
    // Opened only to learn whether an earlier save exists. It is released before DestroyElement
    // because it is held exclusively. Rebuilding the whole sub-storage means that streams of
    // removed or renamed modules do not remain.
    if (SUCCEEDED(pStorage->OpenStorage(kSubStorage, nullptr, kSubStorageMode, nullptr, 0, &sub)) && sub) {
        sub->Release();
        sub = nullptr;
        HRESULT hr = pStorage->DestroyElement(kSubStorage);
        if (FAILED(hr))
            return hr;
    }
    HRESULT hr = pStorage->CreateStorage(kSubStorage, kSubStorageMode | STGM_CREATE, 0, 0, &sub);
    if (FAILED(hr))
        return hr;
    try {
        hr = WriteModules(sub);
        sub->Commit(STGC_OVERWRITE);
        sub->Release();
        return hr;
    } catch (CException* e) {
        e->Delete();
    } catch (...) {
    }
    // Reached only after an exception, since the try block returns on its own. Uncommitted changes
    // inside the new sub-storage are dropped.
    sub->Revert();
    sub->Release();
    return STG_E_UNKNOWN;
}

HRESULT CMFMacroModuleCollection::WriteModules(IStorage* pSub)
{
    for (INT_PTR i = 0; i < m_modules.GetSize(); ++i) {
        CMFMacroModule* module = GetModule(int(i));
        IStream* stream = nullptr;
        // The module's name doubles as the stream's name, so it must also be a valid element name;
        // compound files allow at most 31 characters.
        HRESULT hr = pSub->CreateStream(module->GetModuleName(), kStreamMode | STGM_CREATE, 0, 0, &stream);
        if (FAILED(hr))
            return hr;
        qvmacro::StreamFile file(stream);
        try {
            // Lives inside the try block so that it is gone before the stream it writes to is
            // released.
            CArchive ar(&file, CArchive::store, 4096);
            module->Write(ar);
            // Closed explicitly, so that an error while the last buffered bytes are flushed is
            // thrown here and still reaches the catch block.
            ar.Close();
        } catch (...) {
            stream->Revert();
            stream->Release();
            throw;
        }
        stream->Commit(STGC_OVERWRITE);
        stream->Release();
    }
    return S_OK;
}

HRESULT CMFMacroModuleCollection::Read(IStorage* pStorage, QVMACROMODULE_TYPE kind)
{
    Notify()->OnAddMacroCollection2System(this);
    IStorage* sub = nullptr;
    // A null storage, or one without the sub-storage, is not treated as an error: the collection
    // gets one default module and the result is S_OK.
    if (!pStorage || FAILED(pStorage->OpenStorage(kSubStorage, nullptr, kSubStorageMode, nullptr, 0, &sub)) || !sub)
        return CreateDefautCollection(kind) ? S_OK : E_UNEXPECTED;
    HRESULT hr;
    try {
        hr = ReadModules(sub, kind);
    } catch (CException* e) {
        e->Delete();
        hr = STG_E_UNKNOWN;
    }
    sub->Release();
    return hr;
}

HRESULT CMFMacroModuleCollection::ReadModules(IStorage* pSub, QVMACROMODULE_TYPE kind)
{
    IEnumSTATSTG* en = nullptr;
    if (SUCCEEDED(pSub->EnumElements(0, nullptr, 0, &en)) && en) {
        STATSTG st{};
        ULONG fetched = 0;
        while (en->Next(1, &st, &fetched) == S_OK && fetched == 1) {
            if (st.pwcsName && st.type == STGTY_STREAM) {
                // Each module has its own stream, so a damaged one is skipped and the enumeration
                // goes on. In the archive form the records follow each other, and damage ends the
                // reading.
                try {
                    ReadModuleByStreamName(pSub, st.pwcsName, kind);
                } catch (CException* e) {
                    e->Delete();
                }
            }
            // Next allocates the name and the caller has to free it. This must happen before the
            // structure is cleared, which would lose the pointer.
            CoTaskMemFree(st.pwcsName);
            st = STATSTG{};
        }
        en->Release();
    }
    // If no stream gave a usable module, a default one is created so that the collection does not
    // stay empty.
    if (m_modules.GetSize() == 0)
        return CreateDefautCollection(kind) ? S_OK : E_UNEXPECTED;
    return S_OK;
}

HRESULT CMFMacroModuleCollection::ReadModuleByStreamName(IStorage* pSub, LPCTSTR name, QVMACROMODULE_TYPE kind)
{
    IStream* stream = nullptr;
    HRESULT hr = pSub->OpenStream(name, nullptr, kStreamMode, 0, &stream);
    if (FAILED(hr))
        return hr;
    qvmacro::StreamFile file(stream);
    int result = 0;
    try {
        // The archive is declared inside the try block, so both the normal path and an exception
        // destroy it before the stream is released.
        CArchive ar(&file, CArchive::load, 4096);
        auto module = std::make_unique<CMFMacroModule>(this, QVMACRO_VBSCRIPT, kind);
        result = module->Read(ar);
        if (result)
            InternalAddModule(module.release());
        ar.Close();
    } catch (...) {
        stream->Release();
        throw;
    }
    stream->Release();
    return result;
}

HRESULT CMFMacroModuleCollection::DeleteOldModulesFromStorige(IStorage* pSub)
{
    IEnumSTATSTG* en = nullptr;
    HRESULT hr = pSub->EnumElements(0, nullptr, 0, &en);
    if (FAILED(hr))
        return hr;
    // Names are collected first and destroyed after the enumerator is released, so the storage
    // does not change while it is being listed. With streams A and B and only a module A, just B
    // is destroyed.
    CStringArray gone;
    STATSTG st{};
    ULONG fetched = 0;
    while (en->Next(1, &st, &fetched) == S_OK && fetched == 1) {
        if (st.pwcsName && !FindModule(st.pwcsName))
            gone.Add(st.pwcsName);
        CoTaskMemFree(st.pwcsName);
        st = STATSTG{};
    }
    en->Release();
    for (INT_PTR i = 0; i < gone.GetSize(); ++i)
        pSub->DestroyElement(gone.GetAt(i));
    return S_OK;
}

HRESULT CMFMacroModuleCollection::OnCloseCollection()
{
    Notify()->OnCloseCollection(this);
    return S_OK;
}

HRESULT CMFMacroModuleCollection::OnChangeDocumentName()
{
    // Without a document there is no name that could have changed, so nothing is sent.
    if (m_pDoc)
        Notify()->OnChangeDocumentName(m_pDoc);
    return S_OK;
}

HRESULT CMFMacroModuleCollection::OnChangeModuleContents(CMFMacroModule* pModule)
{
    Notify()->OnChangeModuleContents(this, pModule);
    return S_OK;
}

CMFMacroModule* CMFMacroModuleCollection::GetModule(int index) const
{
    // No range check here; callers keep the index between 0 and the module count minus 1.
    return static_cast<CMFMacroModule*>(m_modules.GetAt(index));
}

int CMFMacroModuleCollection::GetModuleCount(int withoutShared) const
{
    if (!withoutShared)
        return int(m_modules.GetSize());
    int n = 0;
    for (INT_PTR i = 0; i < m_modules.GetSize(); ++i)
        if (GetModule(int(i))->GetModuleType() != QVMACROMODULE_MULTIAPP)
            ++n;
    return n;
}

CMFMacroModule* CMFMacroModuleCollection::FindModule(LPCTSTR name) const
{
    if (!name)
        return nullptr;
    for (INT_PTR i = 0; i < m_modules.GetSize(); ++i)
        if (GetModule(int(i))->GetModuleName() == name)
            return GetModule(int(i));
    return nullptr;
}

int CMFMacroModuleCollection::IsOwnModule(const CMFMacroModule* pModule) const
{
    // Decided by the module's parent pointer, not by a search of the list, so code that moves a
    // module must update that pointer as well.
    return pModule && pModule->GetParentCollection() == this;
}

// A collection without a document counts as visible.
int CMFMacroModuleCollection::IsVisible() const { return m_pDoc ? m_pDoc->IsVisible() : 1; }

int CMFMacroModuleCollection::InternalAddModule(CMFMacroModule* pModule)
{
    // The collection owns the module from here on. It is added before the notification so that a
    // listener finds it in the list.
    m_modules.Add(pModule);
    Notify()->OnAddModule(this, pModule);
    return 1;
}

int CMFMacroModuleCollection::InternalRemoveModule(int index)
{
    if (index < 0 || index >= m_modules.GetSize())
        return 0;
    // Sent before the removal because the listener is given the module by its index, which is
    // valid only while it is listed.
    Notify()->OnRemoveModule(this, GetModule(index));
    // Only detaches the module. It still exists afterwards, and the caller has to delete it or put
    // it into another collection.
    m_modules.RemoveAt(index);
    return 1;
}

int CMFMacroModuleCollection::InternalRemoveModule(CMFMacroModule* pModule)
{
    INT_PTR index = -1;
    if (!m_modules.Find(pModule, index))
        return 0;
    return InternalRemoveModule(int(index));
}

int CMFMacroModuleCollection::RemoveModule(CMFMacroModule* pModule) { return InternalRemoveModule(pModule); }

CMFMacroModule* CMFMacroModuleCollection::RemoveModule(LPCTSTR name)
{
    CMFMacroModule* module = FindModule(name);
    // On success the caller receives the detached module and is responsible for it; null means
    // that no module has that name.
    return module && InternalRemoveModule(module) ? module : nullptr;
}

int CMFMacroModuleCollection::DeleteModule(CMFMacroModule* pModule)
{
    // Detached and announced first, so the list no longer refers to the module when it is stopped
    // and deleted.
    if (!InternalRemoveModule(pModule))
        return 0;
    pModule->StopScriptEngine();
    delete pModule;
    return 1;
}

int CMFMacroModuleCollection::DeleteModule(LPCTSTR name) { return DeleteModule(FindModule(name)); }

int CMFMacroModuleCollection::MoveModule(CMFMacroModuleCollection* pFrom, CMFMacroModule* pModule)
{
    if (!pFrom || !pModule || !pFrom->InternalRemoveModule(pModule))
        return 0;
    // The new parent is set before the module is added, so listeners to OnAddModule already see
    // it. The same object moves, so its identity and engine go with it. If it was not in pFrom,
    // neither collection changes.
    pModule->SetParentCollection(this);
    return InternalAddModule(pModule);
}

int CMFMacroModuleCollection::MoveModule(CMFMacroModuleCollection* pFrom, LPCTSTR name)
{
    return pFrom ? MoveModule(pFrom, pFrom->FindModule(name)) : 0;
}

int CMFMacroModuleCollection::CopyModule(CMFMacroModuleCollection* pFrom, CMFMacroModule* pModule)
{
    if (!pFrom || !pModule)
        return 0;
    // The copy gets an identity of its own and a stopped engine, and keeps the source's name and
    // type.
    return InternalAddModule(new CMFMacroModule(this, *pModule, pModule->GetModuleType()));
}

int CMFMacroModuleCollection::CopyModule(CMFMacroModuleCollection* pFrom, LPCTSTR name)
{
    return pFrom ? CopyModule(pFrom, pFrom->FindModule(name)) : 0;
}

CMFMacroModule* CMFMacroModuleCollection::CreateNewModule(QVMACRO_SCRIPT language, LPCTSTR name,
                                                          QVMACROMODULE_TYPE kind)
{
    // Module names become stream names when saving, so a name already in use is refused with null.
    if (FindModule(name))
        return nullptr;
    auto* module = new CMFMacroModule(this, language, kind);
    module->SetModuleName(name);
    Notify()->OnUpdateModule(this, module);
    return module;
}

int CMFMacroModuleCollection::CreateDefautCollection(QVMACROMODULE_TYPE kind)
{
    // Announced here too because GetDefaultModule can arrive without a preceding Read. After a
    // Read the same collection is announced again, so the receiver has to accept a repeat.
    Notify()->OnAddMacroCollection2System(this);
    CMFMacroModule* module = CMFMacroModule::CreateDefault(this, QVMACRO_VBSCRIPT, kind);
    if (!module)
        return 0;
    return InternalAddModule(module);
}

CMFMacroModule* CMFMacroModuleCollection::GetDefaultModule(QVMACROMODULE_TYPE kind)
{
    if (m_modules.GetSize() == 0)
        CreateDefautCollection(kind);
    return m_modules.GetSize() ? GetModule(0) : nullptr;
}

CString CMFMacroModuleCollection::GetDefaultModuleName() { return CMFMacroModule::GetDafaultName(); }

void CMFMacroModuleCollection::StopAllScriptEngines()
{
    for (INT_PTR i = 0; i < m_modules.GetSize(); ++i)
        GetModule(int(i))->StopScriptEngine();
}

void CMFMacroModuleCollection::StartAllScriptEngines()
{
    for (INT_PTR i = 0; i < m_modules.GetSize(); ++i)
        if (!GetModule(int(i))->IsScriptEngineRuning())
            GetModule(int(i))->StartScriptEngine();
}

int CMFMacroModuleCollection::FindMacro(LPCTSTR name, CQVArray& out) const
{
    // Results of an earlier search are deleted, so pointers taken from the array before this call
    // are no longer valid.
    out.DeleteAll();
    for (INT_PTR i = 0; i < m_modules.GetSize(); ++i) {
        CMFMacroModule* module = GetModule(int(i));
        // A fresh address for each module: a hit passes into the array, a miss is freed at the end
        // of the pass.
        auto address = std::make_unique<CMFMacroAddress>();
        if (module->GetAddress(name, *address))
            out.Add(address.release());
    }
    return out.GetSize() > 0;
}

int CMFMacroModuleCollection::FindFirstMacro(LPCTSTR name, CMFMacroAddress& out) const
{
    for (INT_PTR i = 0; i < m_modules.GetSize(); ++i)
        if (GetModule(int(i))->GetAddress(name, out))
            return 1;
    return 0;
}

int CMFMacroModuleCollection::GetMacros(CObArray& out, int quickOnly) const
{
    for (INT_PTR i = 0; i < m_modules.GetSize(); ++i) {
        CMFMacroModule* module = GetModule(int(i));
        POSITION pos = module->GetStartPosition();
        while (pos) {
            auto address = std::make_unique<CMFMacroAddress>();
            module->GetNextMacro(pos, *address);
            // Addresses are appended and the array is not cleared, unlike in FindMacro, so several
            // collections can be gathered in one array. The caller has to free them.
            if (!quickOnly || address->IsQuickMacro())
                out.Add(address.release());
        }
    }
    return 1;
}

int CMFMacroModuleCollection::HaveAutoRunMacros() const
{
    for (INT_PTR i = 0; i < m_modules.GetSize(); ++i)
        if (GetModule(int(i))->IsOwnMacro(u"Auto_Run"))
            return 1;
    return 0;
}

int CMFMacroModuleCollection::ExecuteAutoRumMacros()
{
    for (INT_PTR i = 0; i < m_modules.GetSize(); ++i) {
        CMFMacroModule* module = GetModule(int(i));
        CMFMacroAddress address;
        // ExecuteMacroOnce handles its own exceptions and its result is not used, so a macro that
        // fails in one module does not stop those of later modules.
        if (module->GetAutoRunMacro(address))
            module->ExecuteMacroOnce(address.GetMacro());
    }
    return 1;
}

HRESULT CMFMacroModuleCollection::InvokeMacros(LPOLESTR name, REFIID riid, LCID lcid, WORD wFlags,
                                               DISPPARAMS* pParams, VARIANT* pResult, EXCEPINFO* pExcepInfo,
                                               UINT* puArgErr)
{
    // The answer for a collection without modules, or with none whose engine can be started.
    HRESULT last = DISP_E_MEMBERNOTFOUND;
    for (INT_PTR i = 0; i < m_modules.GetSize(); ++i) {
        CMFMacroModule* module = GetModule(int(i));
        // Engines start on demand and stay running after the call. A module that cannot start is
        // passed over and leaves the result so far unchanged.
        if (!module->IsScriptEngineRuning() && FAILED(module->StartScriptEngine()))
            continue;
        IMFScriptEngineInvoke* invoke = module->GetIMFScriptEngineInvoke();
        if (!invoke)
            continue;
        last = invoke->InvokeFunction(name, riid, lcid, wFlags, pParams, pResult, pExcepInfo, puArgErr);
        // Only an unknown name moves on to the next module; any other result, including an error
        // inside the macro, is final. If module 0 gives DISP_E_UNKNOWNNAME and module 1 S_OK, the
        // result is S_OK and module 2 is not asked.
        if (last != DISP_E_MEMBERNOTFOUND && last != DISP_E_UNKNOWNNAME)
            return last;
    }
    return last;
}
