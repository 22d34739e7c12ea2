/*
 * Implements the part of a script engine that does not depend on the language: its state, its
 * site, its named items and its event sinks. A host sets a site, adds items, parses text and then
 * moves the state on; the derived engine does the language work in the Do... hooks called along
 * the way. m_state decides which calls are accepted, and CLOSED is final. Calls into script run
 * between EnterScript and LeaveScript, which share one depth counter. Events come back through
 * RunEventHandler, which acts only while the engine is connected.
 */
#include "platform/activescript/internal/EngineBase.h"

#include "platform/activescript/internal/EventSink.h"
#include "platform/com/OleAuto.h"
#include "platform/com/TypeLib.h"
#include "platform/win/Locale.h"
#include "platform/win/WString.h"

namespace qvscript {

// Defined in Server.cpp; each living engine holds one count, which keeps the module loaded.
void ModuleAddRef();
void ModuleRelease();

EngineBase::EngineBase() { ModuleAddRef(); }

EngineBase::~EngineBase()
{
    ModuleRelease();
    ReleaseItems();
    if (m_site)
        m_site->Release();
}

STDMETHODIMP EngineBase::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IActiveScript) {
        *ppv = static_cast<IActiveScript*>(this);
    } else if (riid == IID_IActiveScriptParse) {
        *ppv = static_cast<IActiveScriptParse*>(this);
    } else {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) EngineBase::AddRef() { return ++m_refs; }

STDMETHODIMP_(ULONG) EngineBase::Release()
{
    ULONG n = --m_refs;
    if (!n) {
        // The site may take and drop references while it hears of the close.
        m_refs = 1;
        // Close calls virtual hooks of the derived engine, so it has to run before the delete:
        // inside the base destructor the derived part would already be gone.
        if (m_state != SCRIPTSTATE_CLOSED)
            Close();
        delete this;
    }
    return n;
}

void EngineBase::ChangeState(SCRIPTSTATE ss)
{
    // Stored before the site is told, so a site that asks for the state during the notification
    // gets the new one.
    m_state = ss;
    if (m_site)
        m_site->OnStateChange(ss);
}

STDMETHODIMP EngineBase::SetScriptSite(IActiveScriptSite* pass)
{
    if (!pass)
        return E_POINTER;
    if (m_state == SCRIPTSTATE_CLOSED)
        return E_UNEXPECTED;
    // An engine takes one site, and a second is refused rather than swapped in. Only Close lets go
    // of it.
    if (m_site)
        return E_UNEXPECTED;
    m_site = pass;
    m_site->AddRef();
    if (m_state == SCRIPTSTATE_UNINITIALIZED)
        m_state = SCRIPTSTATE_INITIALIZED;
    return S_OK;
}

STDMETHODIMP EngineBase::GetScriptSite(REFIID riid, void** ppvObject)
{
    if (!ppvObject)
        return E_POINTER;
    *ppvObject = nullptr;
    // S_FALSE passes SUCCEEDED, so callers must also check the returned pointer for null.
    if (!m_site)
        return S_FALSE;
    return m_site->QueryInterface(riid, ppvObject);
}

STDMETHODIMP EngineBase::SetScriptState(SCRIPTSTATE ss)
{
    if (m_state == SCRIPTSTATE_CLOSED || m_state == SCRIPTSTATE_UNINITIALIZED)
        return E_UNEXPECTED;
    if (ss == m_state)
        return S_OK;
    switch (ss) {
    case SCRIPTSTATE_STARTED:
    case SCRIPTSTATE_CONNECTED: {
        // InitNew can bring the engine to INITIALIZED without a site, so the state alone does not
        // prove there is one.
        if (!m_site)
            return E_UNEXPECTED;
        // Read before ChangeState overwrites the state; it decides whether DoStart still has to
        // run.
        bool wasStarted = Started();
        if (m_state == SCRIPTSTATE_CONNECTED)
            Disconnect();
        ChangeState(ss);
        if (!wasStarted) {
            EnterScript();
            DoStart();
            LeaveScript();
        }
        // Sinks are attached after DoStart, so events are not connected until the starting code
        // has run.
        if (ss == SCRIPTSTATE_CONNECTED)
            Connect();
        return S_OK;
    }
    case SCRIPTSTATE_DISCONNECTED:
        if (!Started())
            return E_UNEXPECTED;
        if (m_state == SCRIPTSTATE_CONNECTED)
            Disconnect();
        ChangeState(ss);
        return S_OK;
    // Going back to INITIALIZED resets the language part and drops the fetched objects, but keeps
    // the item names and flags, so the host need not add them again. Close, by contrast, clears
    // the list.
    case SCRIPTSTATE_INITIALIZED:
        if (m_state == SCRIPTSTATE_CONNECTED)
            Disconnect();
        DoReset();
        ReleaseItems();
        ChangeState(ss);
        return S_OK;
    case SCRIPTSTATE_CLOSED:
        return Close();
    default:
        return E_INVALIDARG;
    }
}

STDMETHODIMP EngineBase::GetScriptState(SCRIPTSTATE* pssState)
{
    if (!pssState)
        return E_POINTER;
    *pssState = m_state;
    return S_OK;
}

void EngineBase::ReleaseItems()
{
    for (auto& item : m_items) {
        if (item.object)
            item.object->Release();
        item.object = nullptr;
        // Clearing the mark makes ItemObject ask the site again after a reset.
        item.fetched = false;
    }
}

STDMETHODIMP EngineBase::Close()
{
    if (m_state == SCRIPTSTATE_CLOSED)
        return S_OK;
    if (m_state == SCRIPTSTATE_CONNECTED)
        Disconnect();
    DoReset();
    ReleaseItems();
    m_items.clear();
    // Set before the site hears of it, so a Close made from within OnStateChange returns at once.
    m_state = SCRIPTSTATE_CLOSED;
    if (m_site) {
        m_site->OnStateChange(SCRIPTSTATE_CLOSED);
        IActiveScriptSite* site = m_site;
        // Cleared before the Release, so anything that release sets off finds an engine without a
        // site.
        m_site = nullptr;
        site->Release();
    }
    return S_OK;
}

STDMETHODIMP EngineBase::AddNamedItem(LPCOLESTR pstrName, DWORD dwFlags)
{
    if (!pstrName || !*pstrName)
        return E_INVALIDARG;
    if (m_state == SCRIPTSTATE_CLOSED || m_state == SCRIPTSTATE_UNINITIALIZED)
        return E_UNEXPECTED;
    for (auto& item : m_items) {
        // Names match without regard to case: adding "Window" and then "window" leaves one item,
        // with the flags of the second call. Its cached object stays and no further sink is
        // connected.
        if (_wcsicmp(item.name.c_str(), pstrName) == 0) {
            item.flags = dwFlags;
            return S_OK;
        }
    }
    m_items.push_back(NamedItem{pstrName, dwFlags, nullptr, false});
    // Connect has already gone through the list by now, so a late item has to be connected here.
    if (m_state == SCRIPTSTATE_CONNECTED)
        ConnectItem(m_items.back());
    return S_OK;
}

STDMETHODIMP EngineBase::AddTypeLib(REFGUID, DWORD, DWORD, DWORD)
{
    if (m_state == SCRIPTSTATE_CLOSED || m_state == SCRIPTSTATE_UNINITIALIZED)
        return E_UNEXPECTED;
    // Type-library constants are not offered to scripts; the library is accepted as given.
    return S_OK;
}

STDMETHODIMP EngineBase::GetScriptDispatch(LPCOLESTR pstrItemName, IDispatch** ppdisp)
{
    if (!ppdisp)
        return E_POINTER;
    *ppdisp = nullptr;
    if (m_state == SCRIPTSTATE_CLOSED || m_state == SCRIPTSTATE_UNINITIALIZED)
        return E_UNEXPECTED;
    // The name is only checked against the known items; a known name and null both lead to the
    // same dispatch object.
    if (pstrItemName) {
        bool known = false;
        for (auto& item : m_items)
            known = known || _wcsicmp(item.name.c_str(), pstrItemName) == 0;
        if (!known)
            return E_INVALIDARG;
    }
    return DoGetScriptDispatch(ppdisp);
}

// Script threads are not told apart: this method and GetScriptThreadID both report id 0.
STDMETHODIMP EngineBase::GetCurrentScriptThreadID(SCRIPTTHREADID* pstidThread)
{
    if (!pstidThread)
        return E_POINTER;
    *pstidThread = 0;
    return S_OK;
}

STDMETHODIMP EngineBase::GetScriptThreadID(DWORD, SCRIPTTHREADID* pstidThread)
{
    if (!pstidThread)
        return E_POINTER;
    *pstidThread = 0;
    return S_OK;
}

STDMETHODIMP EngineBase::GetScriptThreadState(SCRIPTTHREADID, SCRIPTTHREADSTATE* pstsState)
{
    if (!pstsState)
        return E_POINTER;
    *pstsState = m_enterDepth ? SCRIPTTHREADSTATE_RUNNING : SCRIPTTHREADSTATE_NOTINSCRIPT;
    return S_OK;
}

STDMETHODIMP EngineBase::InterruptScriptThread(SCRIPTTHREADID, const EXCEPINFO*, DWORD) { return E_NOTIMPL; }

STDMETHODIMP EngineBase::Clone(IActiveScript** ppscript)
{
    if (ppscript)
        *ppscript = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP EngineBase::InitNew()
{
    if (m_state == SCRIPTSTATE_CLOSED)
        return E_UNEXPECTED;
    // May come before or after SetScriptSite, and may be repeated until the engine is started.
    if (m_state != SCRIPTSTATE_UNINITIALIZED && m_state != SCRIPTSTATE_INITIALIZED)
        return E_UNEXPECTED;
    m_state = SCRIPTSTATE_INITIALIZED;
    return S_OK;
}

STDMETHODIMP EngineBase::AddScriptlet(LPCOLESTR, LPCOLESTR, LPCOLESTR, LPCOLESTR, LPCOLESTR, LPCOLESTR, DWORD_PTR,
                                      ULONG, DWORD, BSTR* pbstrName, EXCEPINFO*)
{
    if (pbstrName)
        *pbstrName = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP EngineBase::ParseScriptText(LPCOLESTR pstrCode, LPCOLESTR, IUnknown*, LPCOLESTR,
                                         DWORD_PTR dwSourceContextCookie, ULONG ulStartingLineNumber, DWORD dwFlags,
                                         VARIANT* pvarResult, EXCEPINFO* pexcepinfo)
{
    // Outputs are initialized before the state check, so the caller can clear them even when the
    // call is refused.
    if (pvarResult)
        VariantInit(pvarResult);
    if (pexcepinfo)
        *pexcepinfo = EXCEPINFO{};
    if (m_state == SCRIPTSTATE_CLOSED || m_state == SCRIPTSTATE_UNINITIALIZED)
        return E_UNEXPECTED;
    // Null text counts as empty. The view borrows the caller's buffer, so DoParse must copy
    // whatever it needs after returning.
    std::u16string_view code = pstrCode ? std::u16string_view(pstrCode) : std::u16string_view();
    EnterScript();
    HRESULT hr = DoParse(code, dwSourceContextCookie, ulStartingLineNumber, dwFlags, pvarResult, pexcepinfo);
    LeaveScript();
    return hr;
}

HWND EngineBase::SiteWindow()
{
    if (!m_site)
        return nullptr;
    IActiveScriptSiteWindow* win = nullptr;
    HWND hwnd = nullptr;
    if (SUCCEEDED(m_site->QueryInterface(IID_IActiveScriptSiteWindow, reinterpret_cast<void**>(&win))) && win) {
        if (FAILED(win->GetWindow(&hwnd)))
            hwnd = nullptr;
        win->Release();
    }
    return hwnd;
}

// Returns a borrowed pointer: the item keeps the reference, and callers that hold on to the object
// must add their own.
IDispatch* EngineBase::ItemObject(size_t index)
{
    if (index >= m_items.size())
        return nullptr;
    NamedItem& item = m_items[index];
    if (!item.fetched && m_site) {
        // Set before the site is asked, so a failure is remembered as null and not asked again,
        // even by a nested call.
        item.fetched = true;
        IUnknown* unk = nullptr;
        if (SUCCEEDED(m_site->GetItemInfo(item.name.c_str(), SCRIPTINFO_IUNKNOWN, &unk, nullptr)) && unk) {
            IDispatch* disp = nullptr;
            if (FAILED(unk->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&disp))))
                disp = nullptr;
            unk->Release();
            item.object = disp;
        }
    }
    return item.object;
}

void EngineBase::Connect()
{
    DoConnect();
    for (const NamedItem& item : m_items)
        ConnectItem(item);
}

void EngineBase::ConnectItem(const NamedItem& item)
{
    if (!(item.flags & SCRIPTITEM_ISSOURCE) || !m_site)
        return;
    IUnknown* unk = nullptr;
    ITypeInfo* info = nullptr;
    // A site that has no type information for the item may still give the object, whose own
    // class information then names its events.
    if (FAILED(m_site->GetItemInfo(item.name.c_str(), SCRIPTINFO_IUNKNOWN | SCRIPTINFO_ITYPEINFO, &unk, &info))) {
        unk = nullptr;
        info = nullptr;
        if (FAILED(m_site->GetItemInfo(item.name.c_str(), SCRIPTINFO_IUNKNOWN, &unk, nullptr)))
            unk = nullptr;
    }
    // A null sink means there was nothing to connect. Otherwise m_sinks owns the reference until
    // Disconnect releases it, while the object and type information are released here either way.
    if (EventSink* sink = EventSink::Connect(this, item.name, unk, info))
        m_sinks.push_back(sink);
    if (info)
        info->Release();
    if (unk)
        unk->Release();
}

void EngineBase::Disconnect()
{
    std::vector<EventSink*> sinks;
    // Emptying the member first means that a nested Disconnect, set off by a sink letting go,
    // finds no sinks to release twice.
    sinks.swap(m_sinks);
    for (EventSink* sink : sinks) {
        sink->Disconnect();
        sink->Release();
    }
    DoDisconnect();
}

// An event without a matching procedure is not an error: the call returns S_OK and leaves result
// as it was.
HRESULT EngineBase::RunEventHandler(const std::u16string& procedure, DISPPARAMS* params, VARIANT* result,
                                    EXCEPINFO* ei)
{
    if (m_state != SCRIPTSTATE_CONNECTED)
        return S_OK;
    IDispatch* disp = nullptr;
    if (FAILED(DoGetScriptDispatch(&disp)) || !disp)
        return S_OK;
    DISPID id = DISPID_UNKNOWN;
    LPOLESTR name = const_cast<LPOLESTR>(procedure.c_str());
    HRESULT hr = S_OK;
    if (SUCCEEDED(disp->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_SYSTEM_DEFAULT, &id))) {
        DISPPARAMS none{nullptr, nullptr, 0, 0};
        AddRef(); // the handler may release the engine's last outside reference
        EnterScript();
        hr = disp->Invoke(id, IID_NULL, LOCALE_SYSTEM_DEFAULT, DISPATCH_METHOD, params ? params : &none, result, ei,
                          nullptr);
        LeaveScript();
        // This may destroy the engine, so the lines after it use only local variables.
        Release();
    }
    disp->Release();
    return hr;
}

void EngineBase::EnterScript()
{
    // Only the step from 0 to 1 is reported: an event handler run while script is already active
    // goes from 1 to 2 in silence. Every EnterScript needs its LeaveScript, or the engine would
    // appear to be running for good.
    if (m_enterDepth++ == 0 && m_site)
        m_site->OnEnterScript();
}

void EngineBase::LeaveScript()
{
    if (--m_enterDepth == 0 && m_site)
        m_site->OnLeaveScript();
}

} // namespace qvscript
