/*
 * Runs a form design as child windows driven by a VBScript or JScript engine. Opening a design
 * parses it, has the form views create the windows and fill the document's item map, then starts a
 * script host that offers those items to the engine by name. Window notifications travel from the
 * view through the document to a script procedure; property access by the script travels through
 * FormItem to the window. The map must be filled before the script starts, and items are detached
 * before their windows are destroyed.
 */
#include "support/qvviewforms/ScriptHost.h"

#include "platform/com/ObjBase.h"
#include "platform/com/OcIdl.h"
#include "platform/com/OleAuto.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/user/WinUser.h"
#include "platform/win/Utf.h"
#include "platform/win/WString.h"
#include "platform/win/WinError.h"

#include <cstring>
#include <memory>

#pragma push_macro("GetClassInfo")
#undef GetClassInfo

namespace qvforms {

// One control of a running form as the script sees it.
class FormItem final : public IDispatch, public IProvideMultipleClassInfo {
public:
    FormItem(std::u16string name, FormControl::Kind kind) : m_name(std::move(name)), m_kind(kind) {}
    // A null window detaches the item: it stays valid for whoever holds a reference, but Invoke
    // then refuses.
    void Attach(HWND window) { m_hWnd = window; }

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (ppv == nullptr)
            return E_POINTER;
        // Both bases carry an IUnknown, so IUnknown is answered through IDispatch every time; COM
        // compares that pointer to tell whether two interfaces are one object.
        if (riid == IID_IUnknown || riid == IID_IDispatch)
            *ppv = static_cast<IDispatch*>(this);
        else if (riid == IID_IProvideMultipleClassInfo || riid == IID_IProvideClassInfo2 ||
                 riid == IID_IProvideClassInfo)
            *ppv = static_cast<IProvideMultipleClassInfo*>(this);
        else {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_cRef; }
    STDMETHODIMP_(ULONG) Release() override
    {
        const ULONG left = --m_cRef;
        if (left == 0)
            delete this;
        return left;
    }

    // IDispatch: Text (0), Value (1), Enabled (2), Name (3).
    STDMETHODIMP GetTypeInfoCount(UINT* pctinfo) override
    {
        // A count of zero tells callers there is no type information, so they bind by name through
        // GetIDsOfNames.
        if (pctinfo == nullptr)
            return E_POINTER;
        *pctinfo = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo) override
    {
        if (ppTInfo)
            *ppTInfo = nullptr;
        return DISP_E_BADINDEX;
    }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* rgszNames, UINT cNames, LCID, DISPID* rgDispId) override
    {
        static const char16_t* const kNames[] = {u"Text", u"Value", u"Enabled", u"Name"};
        if (rgszNames == nullptr || rgDispId == nullptr)
            return E_POINTER;
        HRESULT hr = S_OK;
        for (UINT i = 0; i < cNames; ++i) {
            rgDispId[i] = DISPID_UNKNOWN;
            // Only the first name is a member; further names would be named arguments, which no
            // property here has, so they stay DISPID_UNKNOWN and the call fails. Case does not
            // matter: "text" finds Text.
            for (DISPID id = 0; id < 4; ++id)
                if (i == 0 && rgszNames[i] && lstrcmpiW(rgszNames[i], kNames[id]) == 0)
                    rgDispId[i] = id;
            if (rgDispId[i] == DISPID_UNKNOWN)
                hr = DISP_E_UNKNOWNNAME;
        }
        return hr;
    }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                        UINT*) override
    {
        if (m_hWnd == nullptr)
            return E_UNEXPECTED; // the form is gone
        // Puts are handled first and return from this block; what follows only reads.
        if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
            if (params == nullptr || params->cArgs < 1)
                return DISP_E_BADPARAMCOUNT;
            VARIANT value;
            VariantInit(&value);
            // The new value is first converted to the type the property needs: Enabled to a
            // boolean, a check box's Value to an integer, the others to a string. Script True
            // becomes -1 for a check box, which is nonzero and checks it; reading Value back gives
            // 1.
            const VARTYPE want = id == 2 ? VT_BOOL : (id == 1 && m_kind == FormControl::Kind::Check ? VT_I4 : VT_BSTR);
            if (FAILED(VariantChangeType(&value, &params->rgvarg[0], 0, want)))
                return DISP_E_TYPEMISMATCH;
            switch (id) {
            case 0:
            case 1:
                if (want == VT_I4)
                    ::SendMessageW(m_hWnd, BM_SETCHECK, value.lVal ? BST_CHECKED : BST_UNCHECKED, 0);
                else
                    ::SetWindowTextW(m_hWnd, value.bstrVal ? value.bstrVal : u"");
                break;
            case 2:
                ::EnableWindow(m_hWnd, value.boolVal != VARIANT_FALSE);
                break;
            default:
                // Name and unknown ids end here; the converted value may own a string and is freed
                // first.
                VariantClear(&value);
                return DISP_E_MEMBERNOTFOUND;
            }
            VariantClear(&value);
            return S_OK;
        }
        // Script engines may read a property with the method flag set as well, so either flag is
        // accepted.
        if (!(flags & (DISPATCH_PROPERTYGET | DISPATCH_METHOD)))
            return DISP_E_MEMBERNOTFOUND;
        VARIANT out;
        VariantInit(&out);
        switch (id) {
        case 1:
            if (m_kind == FormControl::Kind::Check) {
                out.vt = VT_I4;
                out.lVal = ::SendMessageW(m_hWnd, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
                break;
            }
            // For controls other than check boxes Value is the same as Text.
            [[fallthrough]];
        case 0: {
            const int length = ::GetWindowTextLengthW(m_hWnd);
            // One more character for the terminator GetWindowTextW writes; the resize below drops
            // it again.
            std::u16string text(size_t(length) + 1, u'\0');
            ::GetWindowTextW(m_hWnd, text.data(), length + 1);
            text.resize(size_t(length));
            out.vt = VT_BSTR;
            out.bstrVal = SysAllocString(text.c_str());
            break;
        }
        case 2:
            out.vt = VT_BOOL;
            out.boolVal = ::IsWindowEnabled(m_hWnd) ? VARIANT_TRUE : VARIANT_FALSE;
            break;
        case 3:
            out.vt = VT_BSTR;
            out.bstrVal = SysAllocString(m_name.c_str());
            break;
        default:
            return DISP_E_MEMBERNOTFOUND;
        }
        // The caller takes over the value, including its string. Without a result pointer it is
        // freed here.
        if (result)
            *result = out;
        else
            VariantClear(&out);
        return S_OK;
    }

    // The control's class information is not described by a type library.
    STDMETHODIMP GetClassInfo(ITypeInfo** ppTI) override
    {
        if (ppTI)
            *ppTI = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP GetGUID(DWORD, GUID*) override { return E_NOTIMPL; }
    STDMETHODIMP GetMultiTypeInfoCount(ULONG* pcti) override
    {
        if (pcti == nullptr)
            return E_POINTER;
        *pcti = 0;
        return S_OK;
    }
    STDMETHODIMP GetInfoOfIndex(ULONG, DWORD, ITypeInfo**, DWORD*, ULONG*, IID*, IID*) override { return E_NOTIMPL; }

private:
    // Private, so an item can be deleted only by its last Release and not while the script still
    // holds it.
    ~FormItem() = default;
    // Starts at 1: that reference belongs to the creator, which hands it to the document's item
    // map.
    ULONG m_cRef = 1;
    std::u16string m_name;
    FormControl::Kind m_kind;
    // Null before Attach and after the form's windows are gone.
    HWND m_hWnd = nullptr;
};

} // namespace qvforms

using qvforms::FormItem;

// ---- script site ----

SECAScriptHost::SECAScriptHost(IActiveScriptErrorHandler* pErrors) : m_pErrors(pErrors) {}

// Inside a destructor the virtual call runs this class's own version, not an override.
SECAScriptHost::~SECAScriptHost() { DestroyScriptEngine(); }

STDMETHODIMP SECAScriptHost::QueryInterface(REFIID riid, void** ppv)
{
    if (ppv == nullptr)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IActiveScriptSite) {
        *ppv = static_cast<IActiveScriptSite*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) SECAScriptHost::AddRef() { return ++m_cRef; }

STDMETHODIMP_(ULONG) SECAScriptHost::Release()
{
    const ULONG left = --m_cRef;
    if (left == 0)
        delete this;
    return left;
}

STDMETHODIMP SECAScriptHost::GetLCID(LCID* plcid)
{
    // English (United States), the same locale InvokeProcedure passes to the engine.
    if (plcid == nullptr)
        return E_POINTER;
    *plcid = 1033;
    return S_OK;
}

STDMETHODIMP SECAScriptHost::GetItemInfo(LPCOLESTR pstrName, DWORD dwReturnMask, IUnknown** ppiunkItem, ITypeInfo** ppti)
{
    // Requested outputs are set to null before the lookup, so a failed call leaves no stray
    // pointers. Type information stays null even when the item is found.
    if (dwReturnMask & SCRIPTINFO_ITYPEINFO) {
        if (ppti == nullptr)
            return E_INVALIDARG;
        *ppti = nullptr;
    }
    if (dwReturnMask & SCRIPTINFO_IUNKNOWN) {
        if (ppiunkItem == nullptr)
            return E_INVALIDARG;
        *ppiunkItem = nullptr;
    }
    if (pstrName == nullptr || m_pItems == nullptr)
        return TYPE_E_ELEMENTNOTFOUND;
    for (const auto& [name, item] : *m_pItems)
        if (lstrcmpiW(name.c_str(), pstrName) == 0) {
            // QueryInterface adds the reference that the engine then owns.
            if (dwReturnMask & SCRIPTINFO_IUNKNOWN)
                item->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(ppiunkItem));
            return S_OK;
        }
    return TYPE_E_ELEMENTNOTFOUND;
}

STDMETHODIMP SECAScriptHost::GetDocVersionString(BSTR* pbstrVersion)
{
    if (pbstrVersion)
        *pbstrVersion = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP SECAScriptHost::OnScriptTerminate(const VARIANT*, const EXCEPINFO*) { return S_OK; }
STDMETHODIMP SECAScriptHost::OnStateChange(SCRIPTSTATE) { return S_OK; }
STDMETHODIMP SECAScriptHost::OnEnterScript() { return S_OK; }
STDMETHODIMP SECAScriptHost::OnLeaveScript() { return S_OK; }

STDMETHODIMP SECAScriptHost::OnScriptError(IActiveScriptError* pscripterror)
{
    if (pscripterror == nullptr)
        return E_POINTER;
    // The strings in an EXCEPINFO belong to the receiver, hence the three SysFreeString calls,
    // which accept null.
    EXCEPINFO info{};
    pscripterror->GetExceptionInfo(&info);
    DWORD context = 0;
    ULONG line = 0;
    LONG column = 0;
    pscripterror->GetSourcePosition(&context, &line, &column);
    if (m_pErrors)
        m_pErrors->OnScriptError(info.bstrDescription ? std::u16string(info.bstrDescription) : std::u16string(), line);
    SysFreeString(info.bstrSource);
    SysFreeString(info.bstrDescription);
    SysFreeString(info.bstrHelpFile);
    // Success tells the engine that the error has been dealt with by the host.
    return S_OK;
}

bool SECAScriptHost::CreateScriptEngine(bool jscript)
{
    // A host has one engine at a time; this also empties m_added, so the new engine is offered
    // each item again.
    DestroyScriptEngine();
    if (FAILED(CoCreateInstance(jscript ? CLSID_JScript : CLSID_VBScript, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IActiveScript, reinterpret_cast<void**>(&m_pScript))) ||
        m_pScript == nullptr) {
        m_pScript = nullptr;
        return false;
    }
    // The site is set before InitNew. If any step fails, DestroyScriptEngine undoes the earlier
    // ones and both pointers are null again.
    if (FAILED(m_pScript->QueryInterface(IID_IActiveScriptParse, reinterpret_cast<void**>(&m_pParse))) ||
        m_pParse == nullptr || FAILED(m_pScript->SetScriptSite(this)) || FAILED(m_pParse->InitNew())) {
        DestroyScriptEngine();
        return false;
    }
    return true;
}

HRESULT SECAScriptHost::RequestItems()
{
    if (m_pScript == nullptr)
        return E_UNEXPECTED;
    if (m_pItems)
        for (const auto& entry : *m_pItems) {
            if (!m_added.insert(entry.first).second)
                continue; // asked again: each item once
            // The items are visible by name but not marked as event sources; events reach the
            // script through InvokeProcedure instead.
            HRESULT hr = m_pScript->AddNamedItem(entry.first.c_str(), SCRIPTITEM_ISVISIBLE);
            if (FAILED(hr))
                return hr;
        }
    return S_OK;
}

HRESULT SECAScriptHost::ParseAndRun(const std::u16string& script)
{
    if (m_pScript == nullptr || m_pParse == nullptr)
        return E_UNEXPECTED;
    EXCEPINFO info{};
    // Before the engine is started this only compiles and queues the text; the move to the
    // connected state below runs it. An error in the text therefore returns before any statement
    // has run.
    HRESULT hr = m_pParse->ParseScriptText(script.c_str(), nullptr, nullptr, nullptr, 0, 0, 0, nullptr, &info);
    SysFreeString(info.bstrSource);
    SysFreeString(info.bstrDescription);
    SysFreeString(info.bstrHelpFile);
    if (FAILED(hr))
        return hr;
    return m_pScript->SetScriptState(SCRIPTSTATE_CONNECTED);
}

void SECAScriptHost::DestroyScriptEngine()
{
    m_added.clear();
    if (m_pParse) {
        m_pParse->Release();
        m_pParse = nullptr;
    }
    if (m_pScript) {
        // Close makes the engine let go of its site and items. Release alone could leave engine
        // and host holding each other.
        m_pScript->Close();
        m_pScript->Release();
        m_pScript = nullptr;
    }
}

HRESULT SECAScriptHost::InvokeProcedure(const std::u16string& name)
{
    if (m_pScript == nullptr)
        return E_UNEXPECTED;
    IDispatch* script = nullptr;
    // A null item name asks for the script's global namespace, where its procedures live.
    HRESULT hr = m_pScript->GetScriptDispatch(nullptr, &script);
    if (FAILED(hr) || script == nullptr)
        return FAILED(hr) ? hr : E_UNEXPECTED;
    LPOLESTR procedure = const_cast<LPOLESTR>(name.c_str());
    DISPID id = 0;
    hr = script->GetIDsOfNames(IID_NULL, &procedure, 1, 1033, &id);
    if (SUCCEEDED(hr)) {
        DISPPARAMS none{};
        VARIANT result;
        VariantInit(&result);
        hr = script->Invoke(id, IID_NULL, 1033, DISPATCH_METHOD, &none, &result, nullptr, nullptr);
        VariantClear(&result);
    } else {
        // Most controls have no handler for an event, so a missing name is a normal result and not
        // a failure.
        hr = S_FALSE; // the script has no such procedure
    }
    script->Release();
    return hr;
}

// ---- document ----

IMPLEMENT_DYNCREATE(SECScriptHostDoc, CDocument)

SECScriptHostDoc::SECScriptHostDoc() = default;

SECScriptHostDoc::~SECScriptHostDoc()
{
    // The engine goes first, because the host reads m_items through a pointer. Then the map's own
    // reference to each item is given up.
    DestroyScriptingModel();
    for (auto& entry : m_items)
        entry.second->Release();
}

// Returns 1 once the design is parsed, even if the script fails; 0 means no design is open.
int SECScriptHostDoc::OpenDocument(CFile* pFile, int)
{
    DeleteContents();
    if (pFile == nullptr)
        return 0;
    std::vector<uint8_t> bytes;
    try {
        const ULONGLONG length = pFile->GetLength();
        // Checked before the buffer is sized, so a huge file costs no memory.
        if (length > qvforms::kMaxDesignBytes) {
            m_strOpenError = "the design is larger than 1 MiB";
            return 0;
        }
        pFile->SeekToBegin();
        bytes.resize(size_t(length));
        // An empty file skips the read and is refused by ParseDesign as "not a form design".
        if (!bytes.empty() && pFile->Read(bytes.data(), UINT(bytes.size())) != UINT(bytes.size())) {
            m_strOpenError = "the design could not be read";
            return 0;
        }
    } catch (CException* e) {
        e->Delete();
        m_strOpenError = "the design could not be read";
        return 0;
    }
    m_design = qvforms::ParseDesign(bytes.data(), bytes.size(), &m_strOpenError);
    if (!m_design)
        return 0;
    SetTitle(m_design->title.c_str());
    // The views make the controls, then the script starts over them. A script that cannot run
    // leaves the form open without it (its errors are kept).
    POSITION pos = GetFirstViewPosition();
    while (pos)
        if (auto* view = dynamic_cast<SECScriptHostView*>(GetNextView(pos)))
            view->BuildControls();
    if (SUCCEEDED(CreateScriptingModel()) && m_pHost) {
        HRESULT hr = m_pHost->ParseAndRun(m_design->script);
        // When the engine has already reported an error through OnScriptError, that text says more
        // and no general one is added.
        if (FAILED(hr) && m_errors.empty())
            m_errors.push_back(u"The form's script could not run.");
    }
    return 1;
}

int SECScriptHostDoc::OpenDocument(LPCTSTR lpszPath, int bReserved)
{
    CFile file;
    if (lpszPath == nullptr || !file.Open(lpszPath, CFile::modeRead | CFile::shareDenyWrite)) {
        // DeleteContents clears m_strOpenError, so it has to run before the message is set.
        DeleteContents();
        m_strOpenError = "the design file could not be opened";
        return 0;
    }
    return OpenDocument(&file, bReserved);
}

BOOL SECScriptHostDoc::OnNewDocument()
{
    DeleteContents();
    return CDocument::OnNewDocument();
}

void SECScriptHostDoc::DeleteContents()
{
    // Without a design the views build no controls and pass their commands on to the base class.
    m_design.reset();
    m_strOpenError.clear();
}

SIZE SECScriptHostDoc::GetFormSize() const
{
    return m_design ? SIZE{m_design->width, m_design->height} : SIZE{0, 0};
}

SECAScriptHost* SECScriptHostDoc::CreateScriptHost(IActiveScriptErrorHandler* pErrors)
{
    return new SECAScriptHost(pErrors);
}

HRESULT SECScriptHostDoc::CreateScriptingModel()
{
    DestroyScriptingModel();
    if (!m_design)
        return E_UNEXPECTED;
    // The new host comes with one reference, which m_pHost owns until DestroyScriptingModel.
    m_pHost = CreateScriptHost(this);
    // The host keeps a pointer to the map and no copy, so the map must outlive it.
    m_pHost->SetItems(&m_items);
    if (!m_pHost->CreateScriptEngine(m_design->jscript)) {
        DestroyScriptingModel();
        return REGDB_E_CLASSNOTREG;
    }
    HRESULT hr = m_pHost->RequestItems();
    if (FAILED(hr))
        DestroyScriptingModel();
    return hr;
}

void SECScriptHostDoc::DestroyScriptingModel()
{
    if (m_pHost) {
        // The engine may hold references to the host, so it is closed first; otherwise the Release
        // below need not be the last.
        m_pHost->DestroyScriptEngine();
        m_pHost->Release();
        m_pHost = nullptr;
    }
}

void SECScriptHostDoc::FireEvent(const std::u16string& control, const char16_t* event)
{
    // A control "ok" with the event "Click" runs ok_Click. The result is dropped, as a form need
    // not handle each event.
    if (m_pHost)
        m_pHost->InvokeProcedure(control + u"_" + event);
}

void SECScriptHostDoc::OnScriptError(const std::u16string& description, ULONG line)
{
    m_errors.push_back(description + u" (line " + qvwin::FromUtf8(std::to_string(line + 1)) + u")");
}

// ---- view ----

IMPLEMENT_DYNCREATE(SECScriptHostView, CView)

SECScriptHostView::SECScriptHostView() = default;
SECScriptHostView::~SECScriptHostView() = default;

SECScriptHostDoc* SECScriptHostView::GetFormDocument() const { return dynamic_cast<SECScriptHostDoc*>(GetDocument()); }

// Covers a view that appears after its document was opened; for a view that already exists,
// OpenDocument calls BuildControls itself.
void SECScriptHostView::OnInitialUpdate() { BuildControls(); }

void SECScriptHostView::BuildControls()
{
    SECScriptHostDoc* doc = GetFormDocument();
    // Both a design and a window are needed; the call that comes too early does nothing.
    if (doc == nullptr || doc->GetDesign() == nullptr || m_hWnd == nullptr)
        return;
    DestroyControls();
    AfxRegisterControlClasses();
    // Ids run from 1000 in design order, so the third control is 1002. OnCommand subtracts 1000 to
    // find the control again.
    int id = 1000;
    for (const auto& c : doc->GetDesign()->controls) {
        const char16_t* windowClass = u"BUTTON";
        DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
        switch (c.kind) {
        case qvforms::FormControl::Kind::Button:
            style |= BS_PUSHBUTTON;
            break;
        case qvforms::FormControl::Kind::Check:
            style |= BS_AUTOCHECKBOX;
            break;
        case qvforms::FormControl::Kind::Edit:
            windowClass = u"EDIT";
            style |= ES_AUTOHSCROLL | WS_BORDER;
            break;
        case qvforms::FormControl::Kind::Label:
            windowClass = u"STATIC";
            // A label takes no input, so the Tab key passes over it.
            style &= ~DWORD(WS_TABSTOP);
            break;
        }
        HWND control = ::CreateWindowExW(0, windowClass, c.text.c_str(), style, c.x, c.y, c.width, c.height, m_hWnd,
                                         reinterpret_cast<HMENU>(INT_PTR(id++)), nullptr, nullptr);
        // Added even when creation failed and the handle is null, so that positions here stay
        // equal to those in the design.
        m_controls.push_back(control);
        auto* item = new FormItem(c.name, c.kind);
        item->Attach(control);
        // An item of the same name from an earlier build loses the map's reference; a script that
        // still holds it keeps a detached object.
        auto& slot = doc->Items()[c.name];
        if (slot)
            slot->Release();
        slot = item;
    }
}

BOOL SECScriptHostView::OnCommand(WPARAM wParam, LPARAM lParam)
{
    SECScriptHostDoc* doc = GetFormDocument();
    const int index = int(LOWORD(wParam)) - 1000;
    // A control is added to m_controls only after CreateWindowExW returns, so a notification sent
    // during its creation fails the last test and runs no script.
    if (doc && doc->GetDesign() && index >= 0 && size_t(index) < doc->GetDesign()->controls.size() &&
        size_t(index) < m_controls.size()) {
        const auto& c = doc->GetDesign()->controls[size_t(index)];
        const UINT code = HIWORD(wParam);
        // The kind is checked as well as the code, because notification codes are only meaningful
        // per window class; a static control's click is also 0.
        if (code == BN_CLICKED &&
            (c.kind == qvforms::FormControl::Kind::Button || c.kind == qvforms::FormControl::Kind::Check))
            doc->FireEvent(c.name, u"Click");
        else if (code == EN_CHANGE && c.kind == qvforms::FormControl::Kind::Edit)
            doc->FireEvent(c.name, u"Change");
        // Other notifications of the form's controls, such as focus changes, end here without an
        // event.
        return TRUE;
    }
    return CView::OnCommand(wParam, lParam);
}

LRESULT SECScriptHostView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A parent gets WM_DESTROY while its children still exist, so the items are detached before
    // their windows go.
    if (message == WM_DESTROY)
        OnFormDestroy();
    return CView::WindowProc(message, wParam, lParam);
}

void SECScriptHostView::OnFormDestroy() { DestroyControls(); }

void SECScriptHostView::DestroyControls()
{
    // The script may still hold the items: they answer E_UNEXPECTED once their window is gone.
    if (SECScriptHostDoc* doc = GetFormDocument())
        for (auto& entry : doc->Items())
            static_cast<FormItem*>(entry.second)->Attach(nullptr);
    // Runs after the detaching above, so a script call made while windows are being destroyed
    // cannot reach one. IsWindow skips null handles and windows already gone.
    for (HWND control : m_controls)
        if (::IsWindow(control))
            ::DestroyWindow(control);
    m_controls.clear();
}

#pragma pop_macro("GetClassInfo")
