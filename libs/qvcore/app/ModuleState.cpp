#include "libs/qvcore/app/ModuleState.h"

#include "libs/qvcore/database/QVCellManager.h"

#include "libs/qvcore/app/QVApp.h"
#include "platform/com/OleAuto.h"

CQVMapTransportFileNames::CQVMapTransportFileNames() = default;

CQVMapTransportFileNames::~CQVMapTransportFileNames() { RemoveAll(TRUE); }

IDispatch* CQVMapTransportFileNames::Lookup(const CString& name) const
{
    auto it = m_map.find(std::u16string(name.GetString()));
    return it == m_map.end() ? nullptr : it->second.disp;
}

void CQVMapTransportFileNames::SetAt(const CString& name, IDispatch* disp, BOOL openedByTransport)
{
    if (!disp)
        return;
    disp->AddRef();
    auto [it, inserted] = m_map.emplace(std::u16string(name.GetString()), Entry{disp, openedByTransport});
    if (!inserted) {
        it->second.disp->Release();
        it->second = Entry{disp, openedByTransport};
    }
}

void CQVMapTransportFileNames::RemoveDispatch(IDispatch* disp)
{
    for (auto it = m_map.begin(); it != m_map.end();) {
        if (it->second.disp == disp) {
            it->second.disp->Release();
            it = m_map.erase(it);
        } else {
            ++it;
        }
    }
}

void CQVMapTransportFileNames::RemoveAll(BOOL saveFirst)
{
    auto entries = std::move(m_map);
    m_map.clear();
    for (auto& [name, entry] : entries) {
        IDispatch* disp = entry.disp;
        if (saveFirst && entry.opened) {
            // Documents opened for transport keep their changes.
            LPOLESTR method = const_cast<LPOLESTR>(u"OnSaveWithoutPrompt");
            DISPID id = DISPID_UNKNOWN;
            if (SUCCEEDED(disp->GetIDsOfNames(IID_NULL, &method, 1, 0, &id))) {
                DISPPARAMS none{};
                disp->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr);
            }
        }
        disp->Release();
    }
}

CQV_MODULE_STATE* QVGetModuleState()
{
    static CQV_MODULE_STATE* state = [] {
        static CQV_MODULE_STATE made;
        // The framework services' cell and database managers belong to the state from the start.
        qvcore::services::InstallInto(made);
        return &made;
    }();
    return state;
}

CQVApp* QVGetApp()
{
    if (CQVApp* app = QVGetModuleState()->m_pApp)
        return app;
    return dynamic_cast<CQVApp*>(AfxGetApp());
}

void QVCloseRunningDatabases(int count)
{
    if (auto& close = QVGetModuleState()->closeRunningDatabases)
        close(count);
}
