// The script and host objects over a page's tree: the document, its elements, collections, the
// window and its location, and the script engine's site. A document keeps its tree and engine;
// elements keep their document alive.
#pragma once

#include "platform/mshtml/public/MsHtml.h"
#include "platform/mshtml/internal/HtmlDom.h"

#include "platform/activescript/ActivScp.h"

#include <atomic>
#include <map>
#include <string>
#include <vector>

namespace qvhtml {

class Browser;
class DocumentObject;

// Arguments of a member call in their natural order (first argument first), dereferenced.
using Args = std::vector<const VARIANT*>;

// The IDispatch side of every object here: members by name, case-insensitively.
class Scriptable {
public:
    virtual ~Scriptable();
    // DISPID_UNKNOWN when the object has no such member.
    DISPID IdOf(std::u16string_view name);
    HRESULT Call(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result);

protected:
    // Static members: their names in DISPID order from 1.
    virtual const std::vector<std::u16string_view>& Names() const = 0;
    // Member `id` (1-based index into Names()); put holds the value of a property write.
    virtual HRESULT Member(DISPID id, WORD flags, const Args& args, const VARIANT* put, VARIANT* result) = 0;
    // Members that depend on the content (form controls, collection items): an object or null.
    virtual IDispatch* Dynamic(std::u16string_view /*name*/) { return nullptr; }

private:
    std::vector<std::u16string> m_dynamic;
};

#define QVHTML_DISPATCH_METHODS                                                                              \
    STDMETHODIMP GetTypeInfoCount(UINT* p) override                                                       \
    {                                                                                                     \
        if (p)                                                                                            \
            *p = 0;                                                                                       \
        return S_OK;                                                                                      \
    }                                                                                                     \
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** pp) override                                         \
    {                                                                                                     \
        if (pp)                                                                                           \
            *pp = nullptr;                                                                                \
        return E_NOTIMPL;                                                                                 \
    }                                                                                                     \
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override           \
    {                                                                                                     \
        if (!names || !ids || count == 0)                                                                 \
            return E_INVALIDARG;                                                                          \
        for (UINT i = 0; i < count; ++i)                                                                  \
            ids[i] = DISPID_UNKNOWN;                                                                      \
        ids[0] = IdOf(names[0] ? std::u16string_view(names[0]) : std::u16string_view());                  \
        return ids[0] == DISPID_UNKNOWN || count > 1 ? DISP_E_UNKNOWNNAME : S_OK;                         \
    }                                                                                                     \
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*, \
                        UINT*) override                                                                   \
    {                                                                                                     \
        return Call(id, flags, params, result);                                                           \
    }

// The window object page scripts see as `window` (also `location`'s owner).
class WindowObject;

class DocumentObject final : public IHTMLDocument2, public IHTMLDocument3, public Scriptable {
public:
    DocumentObject(Browser* browser, NodePtr root, std::u16string url);

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override;
    QVHTML_DISPATCH_METHODS

    STDMETHODIMP get_Script(IDispatch** p) override;
    STDMETHODIMP get_all(IHTMLElementCollection** p) override;
    STDMETHODIMP get_body(IHTMLElement** p) override;
    STDMETHODIMP get_forms(IHTMLElementCollection** p) override;
    STDMETHODIMP get_title(BSTR* p) override;
    STDMETHODIMP get_URL(BSTR* p) override;
    STDMETHODIMP get_documentElement(IHTMLElement** p) override;
    STDMETHODIMP getElementById(BSTR v, IHTMLElement** pel) override;
    STDMETHODIMP getElementsByTagName(BSTR v, IHTMLElementCollection** pelColl) override;

    const NodePtr& Root() const { return m_root; }
    const std::u16string& Url() const { return m_url; }
    std::u16string Title() const;
    // The browser showing this document; null once it has moved on or gone.
    Browser* Owner() const { return m_browser; }
    // Starts the script engine and runs the page's scripts in order; external may be null.
    void RunScripts(IDispatch* external);
    // Runs a handler's code (an attribute's text); false when it returned false.
    bool RunHandler(const std::u16string& code);
    // Runs code given to a javascript: address.
    void RunCode(const std::u16string& code);
    // The browser let go: scripts stop and the engine goes (breaks the reference cycles).
    void Detach();
    // Content changed: layout must be redone.
    void Touch() { ++m_generation; }
    unsigned Generation() const { return m_generation; }
    // The element's object (add-referenced).
    IHTMLElement* Wrap(const NodePtr& node);
    // Resolves a link or form target against the document's address.
    std::u16string Resolve(const std::u16string& href) const;
    // Page timers (setTimeout, setInterval): the code, a script function or text, runs after
    // `ms` once or at each period until removed. The timer's id; 0 when none could start.
    UINT AddTimer(const VARIANT& code, LONG ms, bool repeat);
    void RemoveTimer(UINT id);
    // A timer of this document fired.
    void OnTimer(UINT id);
    // The documents of the page's frames, in document order (not add-referenced).
    const std::vector<DocumentObject*>& Frames() const { return m_frames; }

protected:
    const std::vector<std::u16string_view>& Names() const override;
    HRESULT Member(DISPID id, WORD flags, const Args& args, const VARIANT* put, VARIANT* result) override;

private:
    ~DocumentObject() override;
    bool StartEngine(IDispatch* external);
    // Loads the pages of the frame and iframe elements with a source, each with its scripts.
    void LoadFrames(IDispatch* external);
    void StopTimers();

    struct Timer {
        IDispatch* function = nullptr; // held
        std::u16string code;
        bool repeat = false;
    };

    std::atomic<ULONG> m_refs{1};
    Browser* m_browser;
    NodePtr m_root;
    std::u16string m_url;
    IActiveScript* m_engine = nullptr;
    IActiveScriptParse* m_parse = nullptr;
    class Site;
    Site* m_site = nullptr;
    WindowObject* m_window = nullptr;
    unsigned m_generation = 0;
    std::map<UINT, Timer> m_timers;
    std::vector<DocumentObject*> m_frames; // held
    int m_depth = 0;                       // frames above this document
};

// A collection of elements of one document (all, forms, tags, several elements of one name).
IHTMLElementCollection* MakeCollection(DocumentObject* document, std::vector<NodePtr> items);

// The controls of a form (inputs, selects, text areas, buttons below it), in document order.
std::vector<NodePtr> FormControls(const NodePtr& form);
// The address a form submits to: its action with the named controls' values as the query.
std::u16string FormSubmitUrl(DocumentObject* document, const NodePtr& form);

} // namespace qvhtml
