/*
 * Answers late-bound script calls on the form collection and on single forms, and the form
 * editor's direct calls on a form. A shared base does the reference counting, type information and
 * packing of results, while each derived class maps member numbers to calls on the object its
 * stored id leads to. Names are resolved by the type library, so the case numbers in each Invoke
 * have to agree with the ids declared there. References handed out pass to the caller, or into the
 * result VARIANT.
 */
#include "libs/qvcore/macros/FormAutomation.h"

#include "libs/qvcore/automation/Automation.h"
#include "libs/qvcore/macros/ActiveForms.h"
#include "libs/qvcore/macros/AutoObjects.h"
#include "libs/qvcore/macros/FormTree.h"
#include "libs/qvcore/macros/GlobalMacros.h"
#include "libs/qvcore/macros/MacroForms.h"
#include "libs/qvcore/macros/MacroServices.h"
#include "platform/com/OcIdl.h"
#include "platform/mfcui/WinApp.h"
#include "platform/win/WinError.h"

#include <vector>

#pragma push_macro("GetClassInfo")
#undef GetClassInfo

const IID qvcore::IID_IQVFormCollection = qvcom::ParseGuidLiteral("7D7D5B60-FCA0-11D2-8F24-0020AF44316C");
const IID qvcore::IID_IForm = qvcom::ParseGuidLiteral("BEFE4DE0-FD6F-11D2-8F24-0020AF44316C");

namespace {

// Dispatch through the member ids of the framework type library's interface; names are looked
// up in its type information, calls answered by the derived object.
class FormDispatchBase : public IDispatch, public IProvideClassInfo {
public:
    FormDispatchBase(const IID& iid, DWORD target) : m_iid(iid), m_target(target) {}
    virtual ~FormDispatchBase()
    {
        if (m_pInfo)
            m_pInfo->Release();
    }

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (ppv == nullptr)
            return E_POINTER;
        // IUnknown is reachable through both base interfaces, so the cast fixes one of them. COM
        // compares objects by their IUnknown pointer, which therefore has to be the same at each
        // query.
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == m_iid)
            *ppv = static_cast<IDispatch*>(this);
        else if (riid == IID_IProvideClassInfo)
            *ppv = static_cast<IProvideClassInfo*>(this);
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
        // The count is copied to a local because the member no longer exists once the object has
        // deleted itself.
        const ULONG left = --m_cRef;
        if (left == 0)
            delete this;
        return left;
    }
    STDMETHODIMP GetTypeInfoCount(UINT* pctinfo) override
    {
        if (pctinfo == nullptr)
            return E_POINTER;
        *pctinfo = 1;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT iTInfo, LCID, ITypeInfo** ppTInfo) override
    {
        if (ppTInfo == nullptr)
            return E_POINTER;
        *ppTInfo = nullptr;
        if (iTInfo != 0)
            return DISP_E_BADINDEX;
        if (Info() == nullptr)
            return TYPE_E_CANTLOADLIBRARY;
        // The caller gets a reference of its own; the cached one stays with this object until its
        // destructor.
        m_pInfo->AddRef();
        *ppTInfo = m_pInfo;
        return S_OK;
    }
    STDMETHODIMP GetClassInfo(ITypeInfo** ppTI) override { return GetTypeInfo(0, 0, ppTI); }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* rgszNames, UINT cNames, LCID, DISPID* rgDispId) override
    {
        if (Info() == nullptr)
            return TYPE_E_CANTLOADLIBRARY;
        return m_pInfo->GetIDsOfNames(rgszNames, cNames, rgDispId);
    }

protected:
    // The type information is fetched at first use and kept. A failed fetch leaves the member
    // null, so the next call tries again.
    ITypeInfo* Info()
    {
        if (m_pInfo == nullptr)
            m_pInfo = qvcore::GetFrameworkTypeInfo(m_iid);
        return m_pInfo;
    }
    // Takes over the caller's reference: it moves into the result, or is released when the script
    // wants no result. The result is treated as uninitialised output, hence VariantInit and not
    // VariantClear.
    static void SetDispatch(VARIANT* result, IDispatch* value)
    {
        if (result) {
            VariantInit(result);
            result->vt = VT_DISPATCH;
            result->pdispVal = value;
        } else if (value) {
            value->Release();
        }
    }
    // The string is allocated only when there is a result to own it.
    static void SetText(VARIANT* result, const CString& text)
    {
        if (result) {
            VariantInit(result);
            result->vt = VT_BSTR;
            result->bstrVal = SysAllocString(text.GetString());
        }
    }
    // The one argument of an indexed member.
    static const VARIANT* Argument(DISPPARAMS* params)
    {
        // IDispatch passes arguments last first, so the first one sits at the highest index: for a
        // call with (a, b), cArgs is 2 and a is rgvarg[1]. Null means that no argument came.
        return params && params->cArgs >= 1 && params->rgvarg ? &params->rgvarg[params->cArgs - 1] : nullptr;
    }

    // Held by reference, so the IID given to the constructor has to outlive the object. The
    // derived classes pass namespace-scope constants.
    const IID& m_iid;
    DWORD m_target;

private:
    // Starts at 1 for whoever creates the object, so the creating functions return it without
    // another AddRef.
    ULONG m_cRef = 1;
    ITypeInfo* m_pInfo = nullptr;
};

// The second interface brings its own AddRef and Release. The overrides below forward them to the
// base, so that a pointer of either kind works on the same count.
class FormDispatch final : public FormDispatchBase, public IQVMacroForm {
public:
    explicit FormDispatch(DWORD form) : FormDispatchBase(qvcore::IID_IForm, form) {}

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        // This interface has its own vtable and needs its own cast. All other requests go to the
        // base, which also answers a null ppv with E_POINTER.
        if (ppv != nullptr && riid == qvcore::IID_IQVMacroForm) {
            *ppv = static_cast<IQVMacroForm*>(this);
            AddRef();
            return S_OK;
        }
        return FormDispatchBase::QueryInterface(riid, ppv);
    }
    STDMETHODIMP_(ULONG) AddRef() override { return FormDispatchBase::AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return FormDispatchBase::Release(); }

    // The form editor's calls.
    STDMETHODIMP OnCloseEdit(LONG) override
    {
        CQVMacroForm* form = CQVMacroForm::FromId(m_target);
        return form ? form->OnCloseEdit() : E_UNEXPECTED;
    }
    STDMETHODIMP ReturnForm(VARIANT design, BSTR title, LONG) override
    {
        CQVMacroForm* form = CQVMacroForm::FromId(m_target);
        // COM treats a null BSTR as an empty string, so a null title is passed on as an empty one.
        return form ? form->ReturnForm(design, CString(title ? title : u"")) : E_UNEXPECTED;
    }
    STDMETHODIMP GetIQVBaseFormTree(IDispatch** ppTree) override
    {
        if (ppTree == nullptr)
            return E_POINTER;
        // GetTheQVBaseFormTree has already added a reference for its caller, so the pointer goes
        // out without a further AddRef.
        CQVBaseFormTree* tree = CQVBaseFormTree::GetTheQVBaseFormTree();
        *ppTree = tree;
        return tree ? S_OK : E_UNEXPECTED;
    }

    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD wFlags, DISPPARAMS*, VARIANT* pVarResult, EXCEPINFO*,
                        UINT*) override
    {
        CQVMacroForm* form = CQVMacroForm::FromId(m_target);
        if (form == nullptr)
            return E_UNEXPECTED;
        switch (id) {
        case 1: // Title
            if (!(wFlags & DISPATCH_PROPERTYGET))
                return DISP_E_MEMBERNOTFOUND;
            SetText(pVarResult, form->GetFormName());
            return S_OK;
        // Members 2 to 4 are methods: wFlags is not looked at, and the form's own HRESULT goes
        // back to the script.
        case 2:
            return form->DoModal();
        case 3:
            return form->GoEdit();
        case 4:
            return form->Close();
        default:
            return DISP_E_MEMBERNOTFOUND;
        }
    }
};

class FormCollectionDispatch final : public FormDispatchBase {
public:
    explicit FormCollectionDispatch(DWORD collection) : FormDispatchBase(qvcore::IID_IQVFormCollection, collection) {}

    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD wFlags, DISPPARAMS* pDispParams, VARIANT* pVarResult,
                        EXCEPINFO*, UINT*) override
    {
        CQVMacroFormCollection* forms = CQVMacroFormCollection::FromId(m_target);
        if (forms == nullptr)
            return E_UNEXPECTED;
        // wFlags is a bit mask and script engines may combine a method call with a property get (1
        // | 2 = 3), so the bit is tested instead of comparing the whole value.
        const bool get = (wFlags & DISPATCH_PROPERTYGET) != 0;
        switch (id) {
        case 1: // Count
            if (!get)
                return DISP_E_MEMBERNOTFOUND;
            if (pVarResult) {
                VariantInit(pVarResult);
                pVarResult->vt = VT_I4;
                pVarResult->lVal = forms->GetFormCount();
            }
            return S_OK;
        case 2: // Application
        case 3: { // Parent
            if (!get)
                return DISP_E_MEMBERNOTFOUND;
            CQVGlobalMacros* global = qvcore::macros::GetGlobalMacros();
            IDispatch* application = nullptr;
            // Without the global macros there is no application object to return, and the script
            // gets CO_E_OBJNOTREG. Otherwise SetDispatch takes charge of the reference obtained
            // here.
            HRESULT hr = global ? global->GetApplicationObject(&application) : CO_E_OBJNOTREG;
            if (FAILED(hr))
                return hr;
            SetDispatch(pVarResult, application);
            return S_OK;
        }
        // Asked for by a script's For Each loop.
        case DISPID_NEWENUM:
            if (!get)
                return DISP_E_MEMBERNOTFOUND;
            if (pVarResult) {
                VariantInit(pVarResult);
                pVarResult->vt = VT_UNKNOWN;
                pVarResult->punkVal = NewEnum(*forms);
            }
            return S_OK;
        case 4: { // Active: the title of the top running form's document
            if (!get)
                return DISP_E_MEMBERNOTFOUND;
            CQVScriptHostDoc* top = CQVActiveForms::GetTheQVActiveForms()->GetTopDocument();
            SetText(pVarResult, top ? CString(top->GetTitle()) : CString());
            return S_OK;
        }
        // The default member, which a script reaches by indexing the collection directly. A
        // missing index and one that matches no form end alike, with a message box and
        // E_UNEXPECTED.
        case DISPID_VALUE: { // Item
            const VARIANT* index = Argument(pDispParams);
            CQVMacroForm* form = index ? forms->FindFormByVariant(*index) : nullptr;
            if (form == nullptr) {
                AfxMessageBox(23424, MB_OK);
                return E_UNEXPECTED;
            }
            SetDispatch(pVarResult, qvcore::NewFormDispatch(form));
            return S_OK;
        }
        // The script gets S_OK whether or not a form was running.
        case 5: // CloseActive
            CQVActiveForms::GetTheQVActiveForms()->CloseTopForm();
            return S_OK;
        case 6: { // ShowForm
            const VARIANT* index = Argument(pDispParams);
            CQVMacroForm* form = index ? forms->FindFormByVariant(*index) : nullptr;
            if (form == nullptr) {
                AfxMessageBox(23424, MB_OK);
                return E_UNEXPECTED;
            }
            return form->DoModal();
        }
        default:
            return DISP_E_MEMBERNOTFOUND;
        }
    }

private:
    // Builds a snapshot: each VARIANT holds a reference to one form object, so forms added to the
    // collection during a loop do not appear in it.
    static IUnknown* NewEnum(const CQVMacroFormCollection& forms)
    {
        const int count = forms.GetFormCount();
        // At least one element is allocated, so an empty collection still passes a real array,
        // together with a count of 0.
        auto* contents = new VARIANT[size_t(count > 0 ? count : 1)];
        for (int i = 0; i < count; ++i) {
            VariantInit(&contents[i]);
            contents[i].vt = VT_DISPATCH;
            contents[i].pdispVal = qvcore::NewFormDispatch(forms.GetForm(i));
        }
        auto* enumerator = new CEnumVariant;
        enumerator->SetContents(contents, count, 0);
        return enumerator->GetEnumInterface();
    }
};

} // namespace

IDispatch* qvcore::NewFormCollectionDispatch(CQVMacroFormCollection* pCollection)
{
    // Only the id is stored, so the dispatch object does not keep the collection alive.
    return pCollection ? new FormCollectionDispatch(pCollection->GetId()) : nullptr;
}

IUnknown* qvcore::NewFormObject(CQVMacroForm* pForm)
{
    // The cast picks the IDispatch side because FormDispatch has several IUnknown bases and a
    // direct conversion would be ambiguous. It is also the pointer QueryInterface returns for
    // IUnknown.
    return pForm ? static_cast<IDispatch*>(new FormDispatch(pForm->GetId())) : nullptr;
}

// Creates nothing: it queries the one object the form already has, so two requests for the same
// form give the same COM object. QueryInterface adds the caller's reference.
IDispatch* qvcore::NewFormDispatch(CQVMacroForm* pForm)
{
    if (pForm == nullptr)
        return nullptr;
    IDispatch* dispatch = nullptr;
    pForm->GetFormUnknown()->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch));
    return dispatch;
}

#pragma pop_macro("GetClassInfo")
