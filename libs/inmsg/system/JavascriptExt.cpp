/*
 * Exposes the messaging system to script through IDispatch, with no type information behind it. A
 * script's method name is turned by GetIDsOfNames into its position in kMethods plus one, and
 * Invoke runs the case with that number. Arguments are converted leniently by Text and Bool, and
 * answers go back through PutText and PutObject, which hand ownership to the caller. Once a method
 * is recognised the call returns S_OK, even without a messaging system; the script then gets an
 * empty, null, false or -1 answer, or none.
 */
#include "libs/inmsg/system/JavascriptExt.h"

#include "libs/inmsg/system/MessagingSystem.h"
#include "libs/inmsg/system/MsgCenterSequencer.h"
#include "libs/inmsg/xml/MessageQueries.h"
#include "libs/inmsg/xml/MsgXml.h"

#include "platform/com/OleAuto.h"
#include "platform/win/WString.h"

#include <iterator>
#include <vector>

using namespace MRVMCX;

namespace {

// {717E28C1-E7C1-47E1-B866-78F3B68B7163}
constexpr IID kExternalIid = qvcom::ParseGuidLiteral("717E28C1-E7C1-47E1-B866-78F3B68B7163");

// The order is the contract with the switch in Invoke: the first name is id 1 and the last is 20.
// Inserting or moving a name shifts the ids behind it, so the case labels have to change with it.
const char16_t* const kMethods[] = {u"GetNextMessageID",
                                    u"GetNextMessage",
                                    u"GetMessage",
                                    u"GetMessageIDList",
                                    u"OnMsgDisplayed",
                                    u"ShowMessagePreferenceUI",
                                    u"NotifyMessageTracking",
                                    u"HasMessageBeenTracked",
                                    u"GetHighPriorityIconPath",
                                    u"ShowMessageArchive",
                                    u"CloseWindow",
                                    u"GetOptInOutStatus",
                                    u"QualifyRelativePath",
                                    u"GetDownloadJobStatus",
                                    u"GetMessageLocalPath",
                                    u"MessageDoNotDisplay",
                                    u"GetRCMessages",
                                    u"GetRCProperties",
                                    u"StartRCMoveWindow",
                                    u"CheckForUpdates"};

std::u16string Text(const VARIANT* v)
{
    if (!v)
        return {};
    // Script engines may pass a variable by reference, as a variant pointing to another; one such
    // level is unwrapped.
    if (v->vt == (VT_BYREF | VT_VARIANT))
        v = v->pvarVal;
    // The stored length is used, so characters behind an embedded null are kept.
    if (v->vt == VT_BSTR)
        return v->bstrVal ? std::u16string(v->bstrVal, SysStringLen(v->bstrVal)) : std::u16string();
    VARIANT t;
    VariantInit(&t);
    std::u16string out;
    // Numbers and other types arrive as their text form; what cannot be converted reads as empty.
    if (SUCCEEDED(VariantChangeType(&t, v, 0, VT_BSTR)) && t.bstrVal)
        out.assign(t.bstrVal, SysStringLen(t.bstrVal));
    VariantClear(&t);
    return out;
}

bool Bool(const VARIANT* v)
{
    if (!v)
        return false;
    VARIANT t;
    VariantInit(&t);
    // A missing argument or one that cannot be converted counts as false.
    const bool out = SUCCEEDED(VariantChangeType(&t, v, 0, VT_BOOL)) && t.boolVal != VARIANT_FALSE;
    VariantClear(&t);
    return out;
}

void PutText(VARIANT* r, const std::u16string& s)
{
    if (!r)
        return;
    r->vt = VT_BSTR;
    // The receiver of the variant frees this string. Empty text gives an empty string, not null.
    r->bstrVal = SysAllocStringLen(s.data(), UINT(s.size()));
}

// Takes the reference.
void PutObject(VARIANT* r, IUnknown* object)
{
    if (!r) {
        // The reference was handed over, so it must be dropped even when nobody wants the result.
        if (object)
            object->Release();
        return;
    }
    if (!object) {
        r->vt = VT_NULL;
        return;
    }
    IDispatch* d = nullptr;
    if (SUCCEEDED(object->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&d))) && d) {
        // QueryInterface added a reference for d, so the one passed in is released and the variant
        // owns exactly one.
        object->Release();
        r->vt = VT_DISPATCH;
        r->pdispVal = d;
        return;
    }
    // An object without IDispatch is still returned, and its original reference moves into the
    // variant.
    r->vt = VT_UNKNOWN;
    r->punkVal = object;
}

// Reads up to the first null, so the buffer must contain one.
std::u16string BufferText(const std::vector<WCHAR>& b) { return std::u16string(b.data()); }

} // namespace

STDMETHODIMP CJavascriptExt::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == kExternalIid) {
        *ppv = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP CJavascriptExt::GetTypeInfoCount(UINT* pctinfo)
{
    if (pctinfo)
        *pctinfo = 0;
    return S_OK;
}

STDMETHODIMP CJavascriptExt::GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo)
{
    if (ppTInfo)
        *ppTInfo = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP CJavascriptExt::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids)
{
    if (!names || !ids || !count)
        return E_INVALIDARG;
    for (UINT i = 0; i < count; ++i)
        ids[i] = DISPID_UNKNOWN;
    for (size_t i = 0; i < std::size(kMethods); ++i) {
        // Only the first name can be a method, compared without regard to case. Further names
        // would be named arguments, which are not supported: their ids stay DISPID_UNKNOWN and the
        // call reports an unknown name.
        if (names[0] && _wcsicmp(names[0], kMethods[i]) == 0) {
            ids[0] = DISPID(i + 1);
            return count == 1 ? S_OK : DISP_E_UNKNOWNNAME;
        }
    }
    return DISP_E_UNKNOWNNAME;
}

STDMETHODIMP CJavascriptExt::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                    EXCEPINFO*, UINT*)
{
    if (id < 1 || id > DISPID(std::size(kMethods)))
        return DISP_E_MEMBERNOTFOUND;
    // Methods only: reading one as a property hands the script the method to call.
    if (!(flags & DISPATCH_METHOD))
        return DISP_E_MEMBERNOTFOUND;
    const UINT n = params ? params->cArgs - params->cNamedArgs : 0;
    // COM passes arguments last to first. For a call f(a, b, c), arg(0) is rgvarg[2], which is a,
    // and arg(3) is null, which Text and Bool accept.
    auto arg = [&](UINT i) -> const VARIANT* { return i < n ? &params->rgvarg[n - 1 - i] : nullptr; };
    if (result)
        VariantInit(result);
    CMessagingSystem* system = m_system;
    // 260 characters and a terminator, all zero, so the text is empty when there is no system to
    // fill it.
    std::vector<WCHAR> buffer(261, 0);
    int length = 260;
    switch (id) {
    case 1: {
        NodePtr next;
        if (system && system->GetSequencer())
            next = system->GetSequencer()->GetNextMessage();
        PutText(result, next ? GetMessageId(next) : std::u16string());
        return S_OK;
    }
    case 2: {
        NodePtr next;
        if (system && system->GetSequencer())
            next = system->GetSequencer()->GetNextMessage();
        // Detach gives up the smart pointer's reference, which PutObject then takes; without it
        // the node would be released twice.
        PutObject(result, next ? next.Detach() : nullptr);
        return S_OK;
    }
    case 3: {
        NodePtr node;
        if (system && system->GetCurrentDocument())
            node = FindMessageById(system->GetCurrentDocument(), Text(arg(0)));
        PutObject(result, node ? node.Detach() : nullptr);
        return S_OK;
    }
    case 4: {
        // Ids are joined with semicolons and none at the end: "a;b", or empty for no messages.
        std::u16string ids;
        if (system) {
            const NodeList list = system->GetMessageList(u"", true, system->AppContext());
            for (const NodePtr& node : list) {
                if (!ids.empty())
                    ids += u";";
                ids += AttributeText(node, u"id");
            }
        }
        PutText(result, ids);
        return S_OK;
    }
    case 5: {
        const VARIANT* a = arg(0);
        if (a && a->vt == (VT_BYREF | VT_VARIANT))
            a = a->pvarVal;
        IXMLDOMNode* node = nullptr;
        // punkVal serves both types because they share storage in the variant and IDispatch
        // derives from IUnknown. An argument that is not an XML node is ignored and the call still
        // succeeds.
        if (system && a && (a->vt == VT_DISPATCH || a->vt == VT_UNKNOWN) && a->punkVal &&
            SUCCEEDED(a->punkVal->QueryInterface(IID_IXMLDOMNode, reinterpret_cast<void**>(&node))) && node) {
            system->OnMsgDisplayed(node);
            // Balances the reference added by QueryInterface.
            node->Release();
        }
        return S_OK;
    }
    case 6:
        if (system)
            system->ShowMessagePreferenceUI(nullptr);
        return S_OK;
    case 7:
        if (system)
            system->NotifyMessageTracking(Text(arg(0)), Text(arg(1)), Text(arg(2)));
        return S_OK;
    case 8:
        if (result) {
            result->vt = VT_BOOL;
            result->boolVal =
                system && system->HasMessageBeenTracked(Text(arg(0)), Text(arg(1)), Text(arg(2))) ? VARIANT_TRUE
                                                                                                    : VARIANT_FALSE;
        }
        return S_OK;
    case 9:
        if (system)
            system->GetHighPriorityIconPath(buffer.data(), 260);
        PutText(result, BufferText(buffer));
        return S_OK;
    case 10:
        if (system)
            system->ShowMessageArchive();
        return S_OK;
    case 11:
        if (system)
            system->CloseWindow(Text(arg(0)));
        return S_OK;
    case 12:
        if (system)
            system->GetPolicyValue(u"communication_option", buffer.data(), length);
        PutText(result, BufferText(buffer));
        return S_OK;
    case 13:
        // Without a system the script gets null here, not an empty string as from the other text
        // methods.
        if (system)
            PutText(result, system->QualifyRelativePath(Text(arg(0))));
        else if (result)
            result->vt = VT_NULL;
        return S_OK;
    case 14:
        if (result) {
            result->vt = VT_I4;
            // -1 is the answer when there is no system to ask.
            result->lVal = system ? system->GetDownloadJobStatus(Text(arg(0))) : -1;
        }
        return S_OK;
    case 15: {
        const std::u16string messageId = Text(arg(0));
        if (system)
            system->GetMessageContentAttribute(messageId.c_str(), u"localpath", buffer.data(), length);
        PutText(result, BufferText(buffer));
        return S_OK;
    }
    case 16: {
        const std::u16string messageId = Text(arg(0));
        if (system)
            system->SetDoNotDisplay(messageId.c_str());
        return S_OK;
    }
    case 17: {
        IUnknown* answer = nullptr;
        if (system) {
            const NodeList list =
                system->GetMessageList(u"", true, Bool(arg(0)) ? std::u16string() : system->AppContext());
            DocumentPtr doc;
            if (CreateDocument(doc).IsOk() && doc) {
                SetSelectionNamespaces(doc);
                CComPtr<IXMLDOMElement> root;
                BSTR name = SysAllocString(u"messages");
                bool ok = SUCCEEDED(doc->createElement(name, &root)) && root &&
                          SUCCEEDED(doc->putref_documentElement(root));
                SysFreeString(name);
                for (const NodePtr& node : list) {
                    // The nodes still belong to the document they came from, and appendChild would
                    // move them out of it. A deep copy leaves that document intact.
                    CComPtr<IXMLDOMNode> clone;
                    CComPtr<IXMLDOMNode> added;
                    if (!ok || FAILED(node->cloneNode(VARIANT_TRUE, &clone)) || !clone ||
                        FAILED(root->appendChild(clone, &added))) {
                        // One failed copy gives up the whole answer, so the script gets null and
                        // not a partial list. An empty list still yields a document with a bare
                        // "messages" root.
                        ok = false;
                        break;
                    }
                }
                if (ok)
                    doc->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&answer));
            }
        }
        PutObject(result, answer);
        return S_OK;
    }
    case 18: {
        IUnknown* answer = nullptr;
        const std::u16string xml = system ? system->GetResourceCenterProperties() : std::u16string();
        DocumentPtr doc;
        // Empty or unparsable properties leave the answer null.
        if (!xml.empty() && LoadXmlText(xml, doc) && doc)
            doc->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&answer));
        PutObject(result, answer);
        return S_OK;
    }
    case 19:
        if (system)
            system->StartResourceCenterMove();
        return S_OK;
    case 20:
        if (result) {
            result->vt = VT_BOOL;
            // Without a system the answer is false and no check is started.
            result->boolVal = system && system->CheckForUpdates() ? VARIANT_TRUE : VARIANT_FALSE;
        }
        return S_OK;
    }
    return DISP_E_MEMBERNOTFOUND;
}
