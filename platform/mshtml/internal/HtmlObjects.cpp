/*
 * Wraps the parsed node tree in reference-counted COM objects, so that page scripts and hosts can
 * read it, change it and navigate from it. Script access comes in by name: IdOf turns a name into
 * a number, Call unpacks the arguments, and the object's Member switches on that number, so the
 * order of a Names list and the case numbers must match. DocumentObject owns the script engine,
 * its site, the window, the timers and the frame documents, and Detach takes them down in a fixed
 * order. Element, location and collection objects hold a reference on the document, while the
 * window and the site hold a bare pointer that Detach clears. Code that runs page script takes a
 * reference on its object first and checks afterwards whether the page is still there, because a
 * script may navigate away.
 */
#include "platform/mshtml/internal/Objects.h"

#include "platform/mshtml/internal/Browser.h"

#include "platform/com/ObjBase.h"
#include "platform/com/OleAuto.h"
#include "platform/win/Utf.h"
#include "platform/win/WString.h"

#include <algorithm>
#include <cctype>

#include <cstdio>

namespace qvhtml {

namespace {

// Gives the argument as text. A null pointer or a value that cannot be converted gives empty text,
// so callers cannot tell those from a real empty string. A number goes through VariantChangeType:
// VT_I4 7 becomes "7".
std::u16string ArgText(const VARIANT* v)
{
    if (!v)
        return {};
    // The length comes from SysStringLen rather than a search for the terminator, so text with
    // embedded nulls is kept whole.
    if (v->vt == VT_BSTR)
        return v->bstrVal ? std::u16string(v->bstrVal, SysStringLen(v->bstrVal)) : std::u16string();
    VARIANT t;
    VariantInit(&t);
    std::u16string out;
    if (SUCCEEDED(VariantChangeType(&t, v, 0, VT_BSTR)) && t.bstrVal)
        out.assign(t.bstrVal, SysStringLen(t.bstrVal));
    // The converted copy owns its string and has to be cleared; the caller's variant is left as it
    // was.
    VariantClear(&t);
    return out;
}

// Null and values that do not convert count as false; a nonzero number converts to true.
bool ArgBool(const VARIANT* v)
{
    if (!v)
        return false;
    VARIANT t;
    VariantInit(&t);
    bool out = SUCCEEDED(VariantChangeType(&t, v, 0, VT_BOOL)) && t.boolVal != VARIANT_FALSE;
    VariantClear(&t);
    return out;
}

// -1 when the value is not a number.
LONG ArgIndex(const VARIANT* v)
{
    // Strings are turned away before the conversion, so item("2") looks for a control named 2
    // instead of the third one. An empty variant has to be caught as well, since it would convert
    // to 0 and pick the first entry.
    if (!v || v->vt == VT_BSTR || v->vt == VT_EMPTY || v->vt == VT_ERROR || v->vt == VT_NULL)
        return -1;
    VARIANT t;
    VariantInit(&t);
    // A negative number comes back as it is. Callers test for at least 0, so -5 has the same
    // effect as -1.
    LONG out = SUCCEEDED(VariantChangeType(&t, v, 0, VT_I4)) ? t.lVal : -1;
    VariantClear(&t);
    return out;
}

// Overwrites r without clearing it, so r must not hold anything that needs freeing;
// Scriptable::Call initialises its result for that reason. The new string belongs to whoever
// receives r. A null r means that the caller does not want the value.
void SetText(VARIANT* r, std::u16string_view s)
{
    if (!r)
        return;
    r->vt = VT_BSTR;
    r->bstrVal = SysAllocStringLen(s.data(), UINT(s.size()));
}

void SetBool(VARIANT* r, bool b)
{
    if (!r)
        return;
    r->vt = VT_BOOL;
    // Automation's true is -1, not 1, so the constant is needed here.
    r->boolVal = b ? VARIANT_TRUE : VARIANT_FALSE;
}

void SetInt(VARIANT* r, LONG n)
{
    if (!r)
        return;
    r->vt = VT_I4;
    r->lVal = n;
}

// Takes the reference.
void SetObject(VARIANT* r, IDispatch* d)
{
    // With nowhere to put the object its reference is given back, so a freshly made object whose
    // result is ignored does not leak.
    if (!r) {
        if (d)
            d->Release();
        return;
    }
    // A missing object reaches the script as null, not as undefined.
    if (!d) {
        r->vt = VT_NULL;
        return;
    }
    r->vt = VT_DISPATCH;
    r->pdispVal = d;
}

// The caller owns the string: it either frees it after a call or hands it out through an out
// parameter.
BSTR Bstr(std::u16string_view s) { return SysAllocStringLen(s.data(), UINT(s.size())); }

// This test decides what FormControls returns, and with it a form's length, its item positions and
// what is submitted.
bool IsFormControl(const NodePtr& e)
{
    return e->tag == u"input" || e->tag == u"select" || e->tag == u"textarea" || e->tag == u"button";
}

// Stored tags are lower case while tagName reports upper case. Only ASCII letters change: 'a' is
// 97, and 97 - 32 = 65 is 'A'.
std::u16string UpperTag(const std::u16string& tag)
{
    std::u16string out = tag;
    for (char16_t& c : out)
        if (c >= u'a' && c <= u'z')
            c = char16_t(c - 32);
    return out;
}

// Encodes a form name or value for a query string. It works on UTF-8 bytes, so one character can
// give several escapes: "a b&c" becomes "a+b%26c", and the letter U+00E9 becomes "%C3%A9".
std::u16string UrlEncode(std::u16string_view s)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string utf8 = qvwin::ToUtf8(s);
    std::u16string out;
    // The bytes must be unsigned: isalnum does not accept negative values other than EOF, and the
    // shift below would give a negative index into hex.
    for (unsigned char c : utf8) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~')
            out.push_back(char16_t(c));
        else if (c == ' ')
            out.push_back(u'+');
        else {
            out.push_back(u'%');
            // High half first, then the low half: byte 0xA9 gives 10 and 9, hence "A9".
            out.push_back(char16_t(hex[c >> 4]));
            out.push_back(char16_t(hex[c & 15]));
        }
    }
    return out;
}

// Finds the nearest enclosing form. The search starts at the parent, so a form is not its own
// form, and a node outside a form or cut from the tree gives null.
NodePtr FormOf(const NodePtr& node)
{
    for (NodePtr p = node->parent.lock(); p; p = p->parent.lock())
        if (p->tag == u"form")
            return p;
    return nullptr;
}

} // namespace

// ---- Scriptable ----

Scriptable::~Scriptable() = default;

namespace {
// Method names are listed with "()" after them.
bool IsMethodName(std::u16string_view n) { return n.size() > 2 && n.substr(n.size() - 2) == u"()"; }
// Strips the method mark for comparing: "click()" becomes "click", while "id" stays as it is.
std::u16string BareName(std::u16string_view n) { return std::u16string(IsMethodName(n) ? n.substr(0, n.size() - 2) : n); }
} // namespace

// Gives a name its number. Listed names get their position plus one, because 0 is DISPID_VALUE,
// and they match without regard to case. Other names are offered to Dynamic and numbered from
// 10000. Listed names come first, so a form control named "length" does not hide the form's own
// length.
DISPID Scriptable::IdOf(std::u16string_view name)
{
    const auto& names = Names();
    for (size_t i = 0; i < names.size(); ++i)
        if (_wcsicmp(BareName(names[i]).c_str(), std::u16string(name).c_str()) == 0)
            return DISPID(i + 1);
    // Dynamic is asked just to learn whether the name exists, so the reference it returns is
    // dropped at once. Call looks the name up again.
    if (IDispatch* d = Dynamic(name)) {
        d->Release();
        // A name seen before keeps its earlier number, so repeated lookups do not lengthen the
        // list.
        for (size_t i = 0; i < m_dynamic.size(); ++i)
            if (m_dynamic[i] == name)
                return DISPID(10000 + i);
        // Names are appended, so numbers already handed out still point at the same entry. The
        // third dynamic name gets 10002.
        m_dynamic.emplace_back(name);
        return DISPID(10000 + m_dynamic.size() - 1);
    }
    return DISPID_UNKNOWN;
}

// Turns an automation call into plain arguments plus an optional value to assign, then serves it
// from Dynamic or from Member. The pointers in args and put refer to the caller's variants and are
// good for this call alone.
HRESULT Scriptable::Call(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result)
{
    Args args;
    const VARIANT* put = nullptr;
    if (params) {
        // Named arguments are not positional. A plain assignment has cArgs 1 and cNamedArgs 1,
        // which leaves 0 positional ones.
        UINT positional = params->cArgs - params->cNamedArgs;
        // An assignment must carry exactly one named argument, marked DISPID_PROPERTYPUT. Named
        // arguments come first in rgvarg, so the new value is at index 0.
        if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
            if (params->cNamedArgs != 1 || !params->rgdispidNamedArgs ||
                params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT)
                return DISP_E_PARAMNOTOPTIONAL;
            put = &params->rgvarg[0];
        }
        for (UINT i = 0; i < positional; ++i) {
            // Automation stores arguments last to first. For f(a, b), rgvarg holds b, a; with i =
            // 0 the index is 2 - 1 - 0 = 1, which is a, so args ends up in written order.
            const VARIANT* v = &params->rgvarg[params->cArgs - 1 - i];
            // Scripts may pass variables by reference. One level is unwrapped here so that members
            // see the value itself.
            if (v->vt == (VT_BYREF | VT_VARIANT))
                v = v->pvarVal;
            args.push_back(v);
        }
        if (put && put->vt == (VT_BYREF | VT_VARIANT))
            put = put->pvarVal;
    }
    if (result)
        VariantInit(result);
    // Dynamic names stand for objects to read, so assigning to one is refused.
    if (id >= 10000 && size_t(id - 10000) < m_dynamic.size()) {
        if (put)
            return DISP_E_MEMBERNOTFOUND;
        // The name is looked up afresh, so a control removed since IdOf ran is reported as missing
        // instead of being returned stale.
        IDispatch* d = Dynamic(m_dynamic[size_t(id - 10000)]);
        if (!d)
            return DISP_E_MEMBERNOTFOUND;
        SetObject(result, d);
        return S_OK;
    }
    if (id == DISPID_VALUE) {
        // The default member: the first one (href, or the object's text).
        id = 1;
    }
    // The range check lets Member implementations rely on an id that is in their own list.
    if (id < 1 || size_t(id) > Names().size())
        return DISP_E_MEMBERNOTFOUND;
    // A method read as a property: the caller takes it as a method to call later.
    if (IsMethodName(Names()[size_t(id - 1)]) && !(flags & DISPATCH_METHOD))
        return DISP_E_MEMBERNOTFOUND;
    return Member(id, flags, args, put, result);
}

// ---- the location ----

class LocationObject final : public IDispatch, public Scriptable {
public:
    // The counted reference keeps the document usable for as long as a script holds the location,
    // even after the page has been replaced.
    explicit LocationObject(DocumentObject* doc) : m_doc(doc) { m_doc->AddRef(); }
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IDispatch) {
            *ppv = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override
    {
        ULONG n = --m_refs;
        // The destructor is private, so this release is how the object ends.
        if (!n)
            delete this;
        return n;
    }
    QVHTML_DISPATCH_METHODS

protected:
    const std::vector<std::u16string_view>& Names() const override
    {
        // Position plus one is the case number in Member: "protocol" is sixth and answered by case
        // 6. Insert or reorder names only together with the cases. The first name is also the
        // default member.
        static const std::vector<std::u16string_view> names{u"href", u"toString()", u"assign()", u"replace()", u"reload()",
                                                             u"protocol", u"search", u"hash"};
        return names;
    }
    HRESULT Member(DISPID id, WORD, const Args& args, const VARIANT* put, VARIANT* result) override
    {
        const std::u16string& url = m_doc->Url();
        switch (id) {
        case 1:
            // Assigning href starts a navigation; the document's own address is not changed here.
            if (put) {
                Go(ArgText(put));
                return S_OK;
            }
            SetText(result, url);
            return S_OK;
        case 2: SetText(result, url); return S_OK;
        // assign and replace do the same thing here, and without an argument they do nothing.
        case 3:
        case 4:
            if (!args.empty())
                Go(ArgText(args[0]));
            return S_OK;
        case 5: Go(url); return S_OK;
        case 6: {
            size_t colon = url.find(u':');
            SetText(result, colon == std::u16string::npos ? std::u16string() : url.substr(0, colon + 1));
            return S_OK;
        }
        case 7: {
            size_t q = url.find(u'?');
            size_t h = url.find(u'#');
            if (q == std::u16string::npos || (h != std::u16string::npos && h < q))
                SetText(result, u"");
            else
                SetText(result, url.substr(q, h == std::u16string::npos ? std::u16string::npos : h - q));
            return S_OK;
        }
        // The "#" is included in the result; an address without one gives empty text.
        case 8: {
            size_t h = url.find(u'#');
            SetText(result, h == std::u16string::npos ? std::u16string() : url.substr(h));
            return S_OK;
        }
        }
        return DISP_E_MEMBERNOTFOUND;
    }

private:
    ~LocationObject() override { m_doc->Release(); }
    // Relative addresses are resolved against the document. Once the document has no browser, the
    // request is dropped without an error.
    void Go(const std::u16string& href)
    {
        if (Browser* b = m_doc->Owner())
            b->NavigateFromPage(m_doc->Resolve(href));
    }
    std::atomic<ULONG> m_refs{1};
    DocumentObject* m_doc;
};

// ---- the window ----

class WindowObject final : public IDispatch, public Scriptable {
public:
    // The external object is counted, the document is not: the document holds the window, and a
    // reference back would keep both alive for good.
    WindowObject(DocumentObject* doc, IDispatch* external) : m_doc(doc), m_external(external)
    {
        if (m_external)
            m_external->AddRef();
    }
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IDispatch) {
            *ppv = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override
    {
        ULONG n = --m_refs;
        if (!n)
            delete this;
        return n;
    }
    QVHTML_DISPATCH_METHODS

    // Lets go of the document and the external object (the document is going).
    void Detach()
    {
        // A script may keep the window after its document has gone. Member checks this pointer and
        // then fails instead of using a dead document.
        m_doc = nullptr;
        if (m_external) {
            m_external->Release();
            // Emptied so that the destructor does not release it a second time.
            m_external = nullptr;
        }
    }
    // The pointer is borrowed; a caller that keeps it or passes it on must add a reference.
    IDispatch* External() const { return m_external; }

protected:
    const std::vector<std::u16string_view>& Names() const override
    {
        // "external" is a member only where the host gave one.
        static const std::vector<std::u16string_view> with{
            u"document",      u"location",       u"navigate()",       u"alert()",           u"close()",
            u"setTimeout()",  u"setInterval()",  u"clearTimeout()",   u"clearInterval()",   u"external"};
        // Leaves out the last entry, so "external" must stay last. The other names then keep the
        // same numbers in both lists.
        static const std::vector<std::u16string_view> without(with.begin(), with.end() - 1);
        return m_external ? with : without;
    }
    HRESULT Member(DISPID id, WORD, const Args& args, const VARIANT* put, VARIANT* result) override
    {
        // Covers a window that outlived its document.
        if (!m_doc)
            return E_FAIL;
        switch (id) {
        case 1:
            // SetObject takes over a reference, so one is added for it; the document keeps its
            // own.
            m_doc->AddRef();
            SetObject(result, static_cast<IHTMLDocument2*>(m_doc));
            return S_OK;
        case 2:
            // Assigning window.location navigates like location.href. Reading it makes a new
            // location object, whose first reference passes to SetObject.
            if (put) {
                if (Browser* b = m_doc->Owner())
                    b->NavigateFromPage(m_doc->Resolve(ArgText(put)));
                return S_OK;
            }
            SetObject(result, new LocationObject(m_doc));
            return S_OK;
        case 3:
            if (!args.empty())
                if (Browser* b = m_doc->Owner())
                    b->NavigateFromPage(m_doc->Resolve(ArgText(args[0])));
            return S_OK;
        case 4:
        case 5: return S_OK; // no message boxes from pages; hosts close their own windows
        case 6:
        case 7: {
            // Stands in for a missing first argument. AddTimer does not accept an empty variant
            // and answers 0.
            VARIANT none;
            VariantInit(&none);
            LONG ms = 0;
            if (args.size() > 1) {
                VARIANT n;
                VariantInit(&n);
                // A delay that is missing or not a number leaves ms at 0.
                if (SUCCEEDED(VariantChangeType(&n, const_cast<VARIANT*>(args[1]), 0, VT_I4)))
                    ms = n.lVal;
            }
            // The two cases differ in the last argument alone: id 7, setInterval, repeats. An
            // answer of 0 tells the script that no timer was started.
            UINT timer = m_doc->AddTimer(args.empty() ? none : *args[0], ms, id == 7);
            if (result) {
                VariantInit(result);
                result->vt = VT_I4;
                result->lVal = LONG(timer);
            }
            return S_OK;
        }
        case 8:
        case 9:
            if (!args.empty()) {
                VARIANT n;
                VariantInit(&n);
                // Timer numbers are positive, and 0 is what a failed setTimeout returned, so zero
                // and negative numbers are ignored before the cast to unsigned.
                if (SUCCEEDED(VariantChangeType(&n, const_cast<VARIANT*>(args[0]), 0, VT_I4)) && n.lVal > 0)
                    m_doc->RemoveTimer(UINT(n.lVal));
            }
            return S_OK;
        case 10:
            if (!m_external)
                return DISP_E_MEMBERNOTFOUND;
            m_external->AddRef();
            SetObject(result, m_external);
            return S_OK;
        }
        return DISP_E_MEMBERNOTFOUND;
    }

private:
    // Gives back the external object if Detach has not already done so.
    ~WindowObject() override
    {
        if (m_external)
            m_external->Release();
    }
    std::atomic<ULONG> m_refs{1};
    DocumentObject* m_doc; // not held: the document owns the window
    IDispatch* m_external;
};

// ---- elements ----

class ElementObject final : public IHTMLElement,
                            public IHTMLInputElement,
                            public IHTMLFormElement,
                            public IHTMLFrameBase,
                            public IHTMLElementRender,
                            public IHTMLBodyElement,
                            public Scriptable {
public:
    // Records itself in the node so that DocumentObject::Wrap returns this same object while it
    // lives, which lets scripts compare elements by identity. The node's pointer back is not
    // counted; the destructor clears it.
    ElementObject(DocumentObject* doc, NodePtr node) : m_doc(doc), m_node(std::move(node))
    {
        m_doc->AddRef();
        m_node->wrapper = this;
    }

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        // One class implements the interfaces of several element kinds, and the tag decides which
        // of them are offered. Asking a div for IHTMLInputElement gives E_NOINTERFACE, so hosts
        // can use the query to test what an element is.
        const std::u16string& tag = m_node->tag;
        // The class has several IUnknown bases. Identity queries must give the same pointer each
        // time, so they go through the IHTMLElement base.
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IHTMLElement)
            *ppv = static_cast<IHTMLElement*>(this);
        else if (riid == IID_IHTMLInputElement && tag == u"input")
            *ppv = static_cast<IHTMLInputElement*>(this);
        else if (riid == IID_IHTMLFormElement && tag == u"form")
            *ppv = static_cast<IHTMLFormElement*>(this);
        else if (riid == IID_IHTMLFrameBase && (tag == u"iframe" || tag == u"frame"))
            *ppv = static_cast<IHTMLFrameBase*>(this);
        else if (riid == IID_IHTMLElementRender && (tag == u"body" || tag == u"html"))
            *ppv = static_cast<IHTMLElementRender*>(this);
        else if (riid == IID_IHTMLBodyElement && tag == u"body")
            *ppv = static_cast<IHTMLBodyElement*>(this);
        if (!*ppv)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override
    {
        ULONG n = --m_refs;
        if (!n)
            delete this;
        return n;
    }
    QVHTML_DISPATCH_METHODS

    // IHTMLElementRender
    STDMETHODIMP DrawToDC(HDC dc) override
    {
        if (!dc)
            return E_INVALIDARG;
        // The browser draws its page as a whole; neither the element nor its position is passed
        // on.
        Browser* browser = m_doc->Owner();
        if (!browser)
            return E_FAIL; // the browser has moved on from this page
        browser->DrawPage(dc);
        return S_OK;
    }

    // IHTMLBodyElement
    STDMETHODIMP put_scroll(BSTR v) override
    {
        m_node->SetAttribute(u"scroll", v ? std::u16string(v, SysStringLen(v)) : std::u16string());
        return S_OK;
    }
    STDMETHODIMP get_scroll(BSTR* p) override { return Out(p, m_node->AttributeOr(u"scroll")); }

    // IHTMLElement
    STDMETHODIMP setAttribute(BSTR name, VARIANT value, LONG) override
    {
        if (!name)
            return E_INVALIDARG;
        // Attribute names are stored in lower case, so the name is folded before it is compared or
        // stored.
        std::u16string n = ToLower(name);
        std::u16string v = ArgText(&value);
        // The presence of checked is what counts, whatever its value, so the live state is turned
        // on along with the markup.
        if (n == u"checked")
            m_node->checked = true;
        else if (n == u"value" && m_node->tag == u"input") {
            // Value prefers the live value to the attribute, so an input needs both updated for
            // the new value to show.
            m_node->value = v;
            m_node->valueSet = true;
        }
        m_node->SetAttribute(n, v);
        Changed();
        return S_OK;
    }
    STDMETHODIMP getAttribute(BSTR name, LONG, VARIANT* value) override
    {
        if (!name || !value)
            return E_POINTER;
        VariantInit(value);
        const std::u16string* v = m_node->Attribute(ToLower(name));
        // A missing attribute reads as null, while one that is present but empty reads as an empty
        // string.
        if (!v) {
            value->vt = VT_NULL;
            return S_OK;
        }
        SetText(value, *v);
        return S_OK;
    }
    STDMETHODIMP get_id(BSTR* p) override { return Out(p, m_node->AttributeOr(u"id")); }
    STDMETHODIMP get_tagName(BSTR* p) override { return Out(p, UpperTag(m_node->tag)); }
    STDMETHODIMP get_parentElement(IHTMLElement** p) override
    {
        if (!p)
            return E_POINTER;
        // The parent of the html element is the document node, which is not an element, so the
        // answer there is null with S_OK. Wrap returns a counted reference that the caller must
        // release.
        NodePtr parent = m_node->parent.lock();
        *p = parent && parent->IsElement() ? m_doc->Wrap(parent) : nullptr;
        return S_OK;
    }
    STDMETHODIMP get_innerHTML(BSTR* p) override { return Out(p, InnerHtml(m_node)); }
    STDMETHODIMP put_innerHTML(BSTR v) override
    {
        // A null string is taken as empty markup and clears the element.
        ReplaceChildren(m_node, ParseFragment(v ? std::u16string_view(v, SysStringLen(v)) : std::u16string_view()));
        Changed();
        return S_OK;
    }
    STDMETHODIMP get_innerText(BSTR* p) override { return Out(p, InnerText(m_node)); }
    STDMETHODIMP put_innerText(BSTR v) override
    {
        // The text goes into a single text node without being parsed, so "<b>" stays as literal
        // characters. A null string gives an empty text node.
        auto t = std::make_shared<Node>();
        t->kind = Node::Kind::Text;
        t->text = v ? std::u16string(v, SysStringLen(v)) : std::u16string();
        ReplaceChildren(m_node, {t});
        Changed();
        return S_OK;
    }
    STDMETHODIMP click() override
    {
        // The handler may navigate and so end the page: keep both alive meanwhile.
        AddRef();
        DoClick();
        Release();
        return S_OK;
    }
    STDMETHODIMP get_all(IDispatch** p) override
    {
        if (!p)
            return E_POINTER;
        // The collection is a snapshot taken now, in document order; nodes added later do not show
        // up in it.
        std::vector<NodePtr> items;
        ForEachElement(m_node, [&](const NodePtr& e) {
            items.push_back(e);
            return true;
        });
        *p = MakeCollection(m_doc, std::move(items));
        return S_OK;
    }

    // IHTMLInputElement
    STDMETHODIMP get_type(BSTR* p) override { return Out(p, ToLower(m_node->AttributeOr(u"type", u"text"))); }
    STDMETHODIMP put_value(BSTR v) override
    {
        m_node->value = v ? std::u16string(v, SysStringLen(v)) : std::u16string();
        // The flag tells a value set to empty text from one that was not set. The value attribute
        // in the markup stays as it was.
        m_node->valueSet = true;
        Changed();
        return S_OK;
    }
    STDMETHODIMP get_value(BSTR* p) override { return Out(p, Value()); }
    STDMETHODIMP get_name(BSTR* p) override { return Out(p, m_node->AttributeOr(u"name")); }
    STDMETHODIMP put_checked(VARIANT_BOOL v) override
    {
        // Goes through SetChecked so that the radio button rule and the change notice apply.
        SetChecked(v != VARIANT_FALSE);
        return S_OK;
    }
    STDMETHODIMP get_checked(VARIANT_BOOL* p) override
    {
        if (!p)
            return E_POINTER;
        *p = m_node->checked ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }

    // IHTMLFormElement
    STDMETHODIMP get_action(BSTR* p) override { return Out(p, m_node->AttributeOr(u"action")); }
    STDMETHODIMP get_length(LONG* p) override
    {
        if (!p)
            return E_POINTER;
        *p = LONG(FormControls(m_node).size());
        return S_OK;
    }
    STDMETHODIMP submit() override
    {
        // The onsubmit handler or the navigation can drop the last outside reference while Submit
        // is still using its members.
        AddRef();
        Submit();
        Release();
        return S_OK;
    }
    // A numeric name is a position counted from 0; otherwise it is looked up as text, with index
    // choosing among several matches. No match, or a position past the end, gives null with S_OK.
    STDMETHODIMP item(VARIANT name, VARIANT index, IDispatch** pdisp) override
    {
        if (!pdisp)
            return E_POINTER;
        *pdisp = nullptr;
        std::vector<NodePtr> controls = FormControls(m_node);
        LONG at = ArgIndex(&name);
        if (at >= 0) {
            if (size_t(at) < controls.size())
                *pdisp = m_doc->Wrap(controls[size_t(at)]);
            return S_OK;
        }
        *pdisp = ByName(controls, ArgText(&name), ArgIndex(&index));
        return S_OK;
    }

    // IHTMLFrameBase
    STDMETHODIMP put_src(BSTR v) override
    {
        // Only the attribute is written here. LoadFrames reads it after RunScripts has run the
        // page's scripts.
        m_node->SetAttribute(u"src", v ? std::u16string_view(v, SysStringLen(v)) : std::u16string_view());
        return S_OK;
    }
    STDMETHODIMP get_src(BSTR* p) override { return Out(p, m_node->AttributeOr(u"src")); }

protected:
    const std::vector<std::u16string_view>& Names() const override
    {
        // Every element offers the same names whatever its tag, so a div answers "checked" as
        // well. Position plus one is the case number in Member, and innerText, being first, is the
        // default member.
        static const std::vector<std::u16string_view> names{
            u"innerText", u"id",       u"tagName", u"innerHTML", u"getAttribute()", u"setAttribute()", u"click()",
            u"checked",   u"value",    u"type",    u"name",      u"submit()",       u"length",       u"item()",
            u"src",       u"parentElement", u"href", u"className", u"disabled", u"form", u"focus()"};
        return names;
    }
    HRESULT Member(DISPID id, WORD, const Args& args, const VARIANT* put, VARIANT* result) override
    {
        // A missing argument becomes a null pointer, which ArgText and ArgBool accept.
        auto arg = [&](size_t i) -> const VARIANT* { return i < args.size() ? args[i] : nullptr; };
        switch (id) {
        case 1:
            if (put) {
                // Assignments go through the COM method, so scripts and hosts share one path
                // including the change notice. The temporary string stays ours to free.
                BSTR b = Bstr(ArgText(put));
                put_innerText(b);
                SysFreeString(b);
            } else
                SetText(result, InnerText(m_node));
            return S_OK;
        case 2:
            if (put) {
                m_node->SetAttribute(u"id", ArgText(put));
            } else
                SetText(result, m_node->AttributeOr(u"id"));
            return S_OK;
        case 3: SetText(result, UpperTag(m_node->tag)); return S_OK;
        case 4:
            if (put) {
                BSTR b = Bstr(ArgText(put));
                put_innerHTML(b);
                SysFreeString(b);
            } else
                SetText(result, InnerHtml(m_node));
            return S_OK;
        case 5: {
            const std::u16string* v = m_node->Attribute(ToLower(ArgText(arg(0))));
            if (v)
                SetText(result, *v);
            else if (result)
                result->vt = VT_NULL;
            return S_OK;
        }
        case 6: {
            BSTR b = Bstr(ArgText(arg(0)));
            VARIANT v;
            VariantInit(&v);
            // setAttribute takes its variant by value, so it gets a copy of our own, cleared
            // afterwards. A missing second argument leaves the copy empty, which is stored as
            // empty text.
            if (arg(1))
                VariantCopy(&v, arg(1));
            setAttribute(b, v, 0);
            VariantClear(&v);
            SysFreeString(b);
            return S_OK;
        }
        case 7: click(); return S_OK;
        case 8:
            if (put)
                SetChecked(ArgBool(put));
            else
                SetBool(result, m_node->checked);
            return S_OK;
        case 9:
            if (put) {
                m_node->value = ArgText(put);
                m_node->valueSet = true;
                Changed();
            } else
                SetText(result, Value());
            return S_OK;
        // An input without a type reports "text"; other elements without one report empty text.
        case 10: SetText(result, ToLower(m_node->AttributeOr(u"type", m_node->tag == u"input" ? u"text" : u""))); return S_OK;
        case 11: SetText(result, m_node->AttributeOr(u"name")); return S_OK;
        case 12: submit(); return S_OK;
        case 13: SetInt(result, LONG(FormControls(m_node).size())); return S_OK;
        case 14: {
            IDispatch* d = nullptr;
            VARIANT none;
            VariantInit(&none);
            VARIANT first;
            VariantInit(&first);
            if (arg(0))
                VariantCopy(&first, arg(0));
            // item returns a counted reference or null, and SetObject below takes it over as it
            // is.
            item(first, arg(1) ? *arg(1) : none, &d);
            VariantClear(&first);
            SetObject(result, d);
            return S_OK;
        }
        case 15:
            if (put)
                m_node->SetAttribute(u"src", ArgText(put));
            else
                SetText(result, m_node->AttributeOr(u"src"));
            return S_OK;
        case 16: {
            IHTMLElement* p = nullptr;
            get_parentElement(&p);
            // get_parentElement has already added the reference that SetObject takes.
            SetObject(result, p);
            return S_OK;
        }
        // Reading href gives the address resolved against the page, while getAttribute("href")
        // gives the text as written in the markup.
        case 17:
            if (put)
                m_node->SetAttribute(u"href", ArgText(put));
            else
                SetText(result, m_doc->Resolve(m_node->AttributeOr(u"href")));
            return S_OK;
        case 18:
            if (put) {
                // The script name className stands for the class attribute.
                m_node->SetAttribute(u"class", ArgText(put));
                Changed();
            } else
                SetText(result, m_node->AttributeOr(u"class"));
            return S_OK;
        case 19:
            if (put) {
                // Presence alone means disabled, so false has to remove the attribute; storing
                // "false" would still read as disabled.
                if (ArgBool(put))
                    m_node->SetAttribute(u"disabled", u"disabled");
                else
                    std::erase_if(m_node->attributes, [](const auto& a) { return a.first == u"disabled"; });
                Changed();
            } else
                SetBool(result, m_node->Attribute(u"disabled") != nullptr);
            return S_OK;
        case 20: {
            NodePtr form = FormOf(m_node);
            SetObject(result, form ? m_doc->Wrap(form) : nullptr);
            return S_OK;
        }
        // focus is accepted and does nothing, so pages that call it carry on.
        case 21: return S_OK;
        }
        return DISP_E_MEMBERNOTFOUND;
    }
    // Lets scripts reach a form's controls as form.user or form[0]. Other elements have no dynamic
    // names.
    IDispatch* Dynamic(std::u16string_view name) override
    {
        if (m_node->tag != u"form")
            return nullptr;
        std::vector<NodePtr> controls = FormControls(m_node);
        // A name made of digits is a position: "2" gives the third control, and one past the end
        // gives null, which IdOf turns into an unknown name.
        if (!name.empty() && std::all_of(name.begin(), name.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; })) {
            size_t at = std::stoul(std::string(name.begin(), name.end()));
            return at < controls.size() ? m_doc->Wrap(controls[at]) : nullptr;
        }
        // -1 means no index was given, so several matches come back as a collection.
        return ByName(controls, std::u16string(name), -1);
    }

private:
    ~ElementObject() override
    {
        // The tree may keep the node longer than this object lives. Clearing the pointer makes
        // Wrap create a new object next time instead of using a deleted one.
        if (m_node->wrapper == this)
            m_node->wrapper = nullptr;
        m_doc->Release();
    }

    // Shared ending of the string getters: checks the out pointer and hands over a new string that
    // the caller frees.
    HRESULT Out(BSTR* p, std::u16string_view s)
    {
        if (!p)
            return E_POINTER;
        *p = Bstr(s);
        return S_OK;
    }
    // Picks the value in order of precedence: one set by script or host, then a textarea's text,
    // then the value attribute. A checkbox or radio button without that attribute gives "on".
    std::u16string Value() const
    {
        if (m_node->valueSet)
            return m_node->value;
        if (m_node->tag == u"textarea")
            return InnerText(m_node);
        std::u16string type = ToLower(m_node->AttributeOr(u"type"));
        return m_node->AttributeOr(u"value", type == u"checkbox" || type == u"radio" ? u"on" : u"");
    }
    // Called after edits that can alter the display. The document is marked even when it no longer
    // has a browser to tell.
    void Changed()
    {
        m_doc->Touch();
        if (Browser* b = m_doc->Owner())
            b->ContentChanged();
    }
    // Shared by put_checked, scripts and clicks, so the radio rule holds on each of these paths.
    void SetChecked(bool on)
    {
        m_node->checked = on;
        // One radio button of a name in a form is checked at a time.
        if (on && ToLower(m_node->AttributeOr(u"type")) == u"radio") {
            // A radio button outside a form is grouped over the whole document.
            NodePtr scope = FormOf(m_node);
            const std::u16string name = m_node->AttributeOr(u"name");
            ForEachElement(scope ? scope : m_doc->Root(), [&](const NodePtr& e) {
                // The button itself is skipped, otherwise it would be unchecked again straight
                // after being checked.
                if (e != m_node && e->tag == u"input" && ToLower(e->AttributeOr(u"type")) == u"radio" &&
                    e->AttributeOr(u"name") == name)
                    e->checked = false;
                return true;
            });
        }
        // Sent once, after the whole group is settled.
        Changed();
    }
    // The control of that name or id; several give a collection (or the one at index).
    IDispatch* ByName(const std::vector<NodePtr>& controls, const std::u16string& name, LONG index)
    {
        std::vector<NodePtr> hits;
        // One test covers name and id, so a control that matches on both is listed once.
        for (const NodePtr& c : controls)
            if (c->AttributeOr(u"name") == name || c->AttributeOr(u"id") == name)
                hits.push_back(c);
        if (hits.empty())
            return nullptr;
        // An index past the matches gives null rather than the last match.
        if (index >= 0)
            return size_t(index) < hits.size() ? m_doc->Wrap(hits[size_t(index)]) : nullptr;
        // A single match is returned as the element itself, so form.user.value works without
        // indexing.
        if (hits.size() == 1)
            return m_doc->Wrap(hits[0]);
        return MakeCollection(m_doc, std::move(hits));
    }
    // Runs the onclick handler, then the element's default action: follow a link, flip a checkbox,
    // check a radio button or submit the form. The caller must hold a reference across it.
    void DoClick()
    {
        // A handler that returns false cancels the default action.
        if (const std::u16string* handler = m_node->Attribute(u"onclick"))
            if (!m_doc->RunHandler(*handler))
                return;
        // The handler may have navigated and cut the document off from its browser, so this has to
        // be checked after the handler has run.
        if (!m_doc->Owner())
            return;
        // Read after the handler, which may have changed the attribute.
        const std::u16string type = ToLower(m_node->AttributeOr(u"type"));
        if (m_node->tag == u"a") {
            const std::u16string* href = m_node->Attribute(u"href");
            if (href)
                m_doc->Owner()->NavigateFromPage(m_doc->Resolve(*href));
        } else if (m_node->tag == u"input" && type == u"checkbox") {
            // A checkbox flips with each click, whereas a radio button below stays checked when it
            // is clicked again.
            SetChecked(!m_node->checked);
        } else if (m_node->tag == u"input" && type == u"radio") {
            SetChecked(true);
        } else if ((m_node->tag == u"input" && (type == u"submit" || type == u"image")) ||
                   (m_node->tag == u"button" && (type.empty() || type == u"submit"))) {
            // A submit button outside a form does nothing.
            if (NodePtr form = FormOf(m_node)) {
                // The reference from Wrap keeps the form's object alive while its own handler
                // runs. The cast holds because Wrap returns ElementObject instances.
                IHTMLElement* f = m_doc->Wrap(form);
                static_cast<ElementObject*>(f)->Submit();
                f->Release();
            }
        }
    }
    void Submit()
    {
        // onsubmit can stop the submission by returning false. It runs before the address is
        // built, so values that it changes are included.
        if (const std::u16string* handler = m_node->Attribute(u"onsubmit"))
            if (!m_doc->RunHandler(*handler))
                return;
        // Asked again because the handler may have ended the page.
        if (Browser* b = m_doc->Owner())
            b->NavigateFromPage(FormSubmitUrl(m_doc, m_node));
    }

    std::atomic<ULONG> m_refs{1};
    DocumentObject* m_doc;
    // Shared with the tree, so an element removed from the page stays valid while a script or host
    // holds this object.
    NodePtr m_node;
};

// ---- collections ----

class CollectionObject final : public IHTMLElementCollection, public Scriptable {
public:
    // The list is fixed from here on. The shared nodes and the reference on the document keep the
    // entries usable after the tree changes.
    CollectionObject(DocumentObject* doc, std::vector<NodePtr> items) : m_doc(doc), m_items(std::move(items))
    {
        m_doc->AddRef();
    }
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IHTMLElementCollection) {
            *ppv = static_cast<IHTMLElementCollection*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override
    {
        ULONG n = --m_refs;
        if (!n)
            delete this;
        return n;
    }
    QVHTML_DISPATCH_METHODS

    STDMETHODIMP get_length(LONG* p) override
    {
        if (!p)
            return E_POINTER;
        *p = LONG(m_items.size());
        return S_OK;
    }
    STDMETHODIMP item(VARIANT name, VARIANT index, IDispatch** pdisp) override
    {
        if (!pdisp)
            return E_POINTER;
        *pdisp = nullptr;
        // A number picks by position. Text goes to ByName, where index chooses among several
        // entries of the same name.
        LONG at = ArgIndex(&name);
        if (at >= 0) {
            if (size_t(at) < m_items.size())
                *pdisp = m_doc->Wrap(m_items[size_t(at)]);
            return S_OK;
        }
        *pdisp = ByName(ArgText(&name), ArgIndex(&index));
        return S_OK;
    }
    STDMETHODIMP tags(VARIANT tagName, IDispatch** pdisp) override
    {
        if (!pdisp)
            return E_POINTER;
        // Tags are stored in lower case, so "DIV" has to be folded to match. The result is a
        // collection even when nothing matches.
        std::u16string tag = ToLower(ArgText(&tagName));
        std::vector<NodePtr> hits;
        for (const NodePtr& n : m_items)
            if (n->tag == tag)
                hits.push_back(n);
        *pdisp = MakeCollection(m_doc, std::move(hits));
        return S_OK;
    }

protected:
    const std::vector<std::u16string_view>& Names() const override
    {
        static const std::vector<std::u16string_view> names{u"length", u"item()", u"tags()"};
        return names;
    }
    HRESULT Member(DISPID id, WORD, const Args& args, const VARIANT* put, VARIANT* result) override
    {
        // The members of a collection are read-only.
        if (put)
            return DISP_E_MEMBERNOTFOUND;
        VARIANT none;
        VariantInit(&none);
        // A missing argument is passed as an empty variant. These are shallow copies that the
        // caller still owns, so they are not cleared here.
        auto arg = [&](size_t i) { return i < args.size() ? *args[i] : none; };
        IDispatch* d = nullptr;
        switch (id) {
        case 1: SetInt(result, LONG(m_items.size())); return S_OK;
        // item returns a counted reference or null, which SetObject takes over.
        case 2: item(arg(0), arg(1), &d); SetObject(result, d); return S_OK;
        case 3: tags(arg(0), &d); SetObject(result, d); return S_OK;
        }
        return DISP_E_MEMBERNOTFOUND;
    }
    // Serves list[0] and list.someName. Digits are a position in the list, other text is a name or
    // id.
    IDispatch* Dynamic(std::u16string_view name) override
    {
        if (!name.empty() && std::all_of(name.begin(), name.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; })) {
            size_t at = std::stoul(std::string(name.begin(), name.end()));
            return at < m_items.size() ? m_doc->Wrap(m_items[at]) : nullptr;
        }
        return ByName(std::u16string(name), -1);
    }

private:
    ~CollectionObject() override { m_doc->Release(); }
    IDispatch* ByName(const std::u16string& name, LONG index)
    {
        std::vector<NodePtr> hits;
        for (const NodePtr& n : m_items)
            if (n->AttributeOr(u"id") == name || n->AttributeOr(u"name") == name)
                hits.push_back(n);
        // Null makes IdOf report the name as unknown, so a script sees no such member.
        if (hits.empty())
            return nullptr;
        if (index >= 0)
            return size_t(index) < hits.size() ? m_doc->Wrap(hits[size_t(index)]) : nullptr;
        if (hits.size() == 1)
            return m_doc->Wrap(hits[0]);
        // Several entries share the name, so they come back as a smaller collection that the
        // caller owns.
        return new CollectionObject(m_doc, std::move(hits));
    }

    std::atomic<ULONG> m_refs{1};
    DocumentObject* m_doc;
    std::vector<NodePtr> m_items;
};

// The returned object carries one reference, owned by the caller. An empty list still gives an
// object, so scripts can read a length of 0.
IHTMLElementCollection* MakeCollection(DocumentObject* document, std::vector<NodePtr> items)
{
    return new CollectionObject(document, std::move(items));
}

// Lists the form's controls at any depth in document order. Disabled controls and buttons are
// included and take up positions; FormSubmitUrl does its own filtering.
std::vector<NodePtr> FormControls(const NodePtr& form)
{
    std::vector<NodePtr> out;
    ForEachElement(form, [&](const NodePtr& e) {
        if (IsFormControl(e))
            out.push_back(e);
        return true;
    });
    return out;
}

std::u16string FormSubmitUrl(DocumentObject* document, const NodePtr& form)
{
    std::u16string query;
    for (const NodePtr& c : FormControls(form)) {
        const std::u16string name = c->AttributeOr(u"name");
        // A control without a name has no key to send, and disabled controls are left out.
        if (name.empty() || c->Attribute(u"disabled"))
            continue;
        const std::u16string type = ToLower(c->AttributeOr(u"type"));
        if (c->tag == u"button" || type == u"submit" || type == u"button" || type == u"reset" || type == u"image")
            continue;
        // Unchecked boxes send nothing at all, not an empty value.
        if ((type == u"checkbox" || type == u"radio") && !c->checked)
            continue;
        // Uses the same precedence as ElementObject::Value, but works on the node so that no
        // script object is needed.
        std::u16string value = c->valueSet ? c->value
                             : c->tag == u"textarea" ? InnerText(c)
                             : c->AttributeOr(u"value", type == u"checkbox" || type == u"radio" ? u"on" : u"");
        if (!query.empty())
            query += u"&";
        query += UrlEncode(name) + u"=" + UrlEncode(value);
    }
    // Without an action attribute the form goes to the page's own address; an empty one resolves
    // to the same.
    std::u16string action = document->Resolve(form->AttributeOr(u"action", document->Url()));
    // The fragment is cut first and the old query second, since the form's fields replace that
    // query. A form with nothing to send keeps the bare address.
    size_t hash = action.find(u'#');
    if (hash != std::u16string::npos)
        action.erase(hash);
    size_t q = action.find(u'?');
    if (q != std::u16string::npos)
        action.erase(q);
    return query.empty() ? action : action + u"?" + query;
}

// ---- the script engine's site ----

class DocumentObject::Site final : public IActiveScriptSite {
public:
    // The document is not counted, because it holds this site; Detach clears the pointer when the
    // document lets go.
    explicit Site(DocumentObject* doc) : m_doc(doc) {}
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IActiveScriptSite) {
            *ppv = static_cast<IActiveScriptSite*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override
    {
        ULONG n = --m_refs;
        if (!n)
            delete this;
        return n;
    }
    STDMETHODIMP GetLCID(LCID* plcid) override
    {
        *plcid = 0x0409;
        return S_OK;
    }
    // The engine calls this to turn the names given to AddNamedItem in StartEngine into objects. A
    // name registered there needs a branch here.
    STDMETHODIMP GetItemInfo(LPCOLESTR name, DWORD mask, IUnknown** item, ITypeInfo** ti) override
    {
        if (ti)
            *ti = nullptr;
        // No type information is provided. A request for that alone is answered with not found,
        // and one that asks for neither kind is an invalid argument.
        if (!(mask & SCRIPTINFO_IUNKNOWN) || !item)
            return mask & SCRIPTINFO_ITYPEINFO ? TYPE_E_ELEMENTNOTFOUND : E_INVALIDARG;
        *item = nullptr;
        // After Detach, or before the window exists, no name can be resolved.
        if (!m_doc || !m_doc->m_window)
            return TYPE_E_ELEMENTNOTFOUND;
        std::u16string n = name ? name : u"";
        IDispatch* d = nullptr;
        if (n == u"window" || n == u"self")
            d = m_doc->m_window;
        else if (n == u"document")
            d = static_cast<IHTMLDocument2*>(m_doc);
        else if (n == u"external")
            d = m_doc->m_window->External();
        // A new location object already carries the reference owed to the engine, so this branch
        // returns before the AddRef below.
        if (n == u"location") {
            *item = static_cast<IDispatch*>(new LocationObject(m_doc));
            return S_OK;
        }
        if (!d)
            return TYPE_E_ELEMENTNOTFOUND;
        // The pointers gathered above are borrowed, so the engine gets a reference of its own.
        d->AddRef();
        *item = d;
        return S_OK;
    }
    STDMETHODIMP GetDocVersionString(BSTR* p) override
    {
        *p = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP OnScriptTerminate(const VARIANT*, const EXCEPINFO*) override { return S_OK; }
    STDMETHODIMP OnStateChange(SCRIPTSTATE) override { return S_OK; }
    STDMETHODIMP OnScriptError(IActiveScriptError* error) override
    {
        // A page's script error is not the host's business; it goes to the error stream.
        EXCEPINFO ei{};
        if (error && SUCCEEDED(error->GetExceptionInfo(&ei))) {
            std::string text = ei.bstrDescription ? qvwin::ToUtf8(ei.bstrDescription) : "";
            std::fprintf(stderr, "page script error: %s\n", text.c_str());
            // The strings filled in by GetExceptionInfo belong to the caller; freeing the null
            // ones is harmless.
            SysFreeString(ei.bstrSource);
            SysFreeString(ei.bstrDescription);
            SysFreeString(ei.bstrHelpFile);
        }
        return S_OK;
    }
    STDMETHODIMP OnEnterScript() override { return S_OK; }
    STDMETHODIMP OnLeaveScript() override { return S_OK; }
    // The engine may keep the site a little longer than the document, so the pointer is emptied
    // and not left dangling.
    void Detach() { m_doc = nullptr; }

private:
    std::atomic<ULONG> m_refs{1};
    DocumentObject* m_doc;
};

// ---- the document ----

DocumentObject::DocumentObject(Browser* browser, NodePtr root, std::u16string url)
    : m_browser(browser), m_root(std::move(root)), m_url(std::move(url))
{
}

// Detach empties what it releases, so it does no harm if the browser has called it before.
DocumentObject::~DocumentObject() { Detach(); }

STDMETHODIMP DocumentObject::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    // Identity queries go through the IHTMLDocument2 base, so the same pointer comes back each
    // time although there are several IUnknown bases.
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IHTMLDocument2)
        *ppv = static_cast<IHTMLDocument2*>(this);
    else if (riid == IID_IHTMLDocument3)
        *ppv = static_cast<IHTMLDocument3*>(this);
    if (!*ppv)
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) DocumentObject::Release()
{
    ULONG n = --m_refs;
    if (!n)
        delete this;
    return n;
}

// Cuts the document off from its browser and takes down its scripts. The object itself lives on
// while others hold references, and its nodes can still be read.
void DocumentObject::Detach()
{
    // This must come before m_browser is cleared, since RemoveTimer needs the browser to stop the
    // running timer.
    StopTimers();
    for (DocumentObject* frame : m_frames) {
        // Detached before release, because a script or host may still hold the frame and a release
        // alone would leave it running.
        frame->Detach();
        frame->Release();
    }
    m_frames.clear();
    m_browser = nullptr;
    if (m_engine) {
        // The member is emptied before Close, so a nested Detach during the shutdown does not
        // close the engine twice.
        IActiveScript* engine = m_engine;
        m_engine = nullptr;
        engine->Close();
        engine->Release();
    }
    // A null m_parse is the sign that RunScripts, RunHandler, RunCode and OnTimer check to learn
    // that scripts have ended.
    if (m_parse) {
        m_parse->Release();
        m_parse = nullptr;
    }
    if (m_site) {
        // The site and the window may be held elsewhere, so both lose their pointer to the
        // document before they are released.
        m_site->Detach();
        m_site->Release();
        m_site = nullptr;
    }
    if (m_window) {
        m_window->Detach();
        m_window->Release();
        m_window = nullptr;
    }
}

// Creates the script engine on first use and returns true if it is already there. It gives false
// when the document has no browser or the engine cannot be set up.
bool DocumentObject::StartEngine(IDispatch* external)
{
    if (m_engine)
        return true;
    if (!m_browser)
        return false;
    IActiveScript* engine = nullptr;
    if (FAILED(CoCreateInstance(CLSID_JScript, nullptr, CLSCTX_INPROC_SERVER, IID_IActiveScript,
                                reinterpret_cast<void**>(&engine))) ||
        !engine)
        return false;
    // Stored in the members before the steps that can fail, so that Detach can clean up after a
    // partial start.
    m_engine = engine;
    m_site = new Site(this);
    // The window must exist before names are added and code runs, because GetItemInfo refuses
    // names while m_window is null.
    m_window = new WindowObject(this, external);
    if (FAILED(m_engine->QueryInterface(IID_IActiveScriptParse, reinterpret_cast<void**>(&m_parse))) ||
        FAILED(m_engine->SetScriptSite(m_site)) || FAILED(m_parse->InitNew())) {
        Detach();
        return false;
    }
    // The names are visible but their members do not become globals, which is why the timer
    // functions are defined as script below.
    for (const char16_t* name : {u"window", u"self", u"document", u"location"})
        m_engine->AddNamedItem(name, SCRIPTITEM_ISVISIBLE);
    if (external)
        m_engine->AddNamedItem(u"external", SCRIPTITEM_ISVISIBLE);
    m_engine->SetScriptState(SCRIPTSTATE_STARTED);
    // The window's timer members are also global functions, as pages expect.
    static const char16_t kTimers[] =
        u"function setTimeout(f, ms) { return window.setTimeout(f, ms); }"
        u"function setInterval(f, ms) { return window.setInterval(f, ms); }"
        u"function clearTimeout(id) { window.clearTimeout(id); }"
        u"function clearInterval(id) { window.clearInterval(id); }";
    EXCEPINFO ei{};
    m_parse->ParseScriptText(kTimers, nullptr, nullptr, nullptr, 0, 0, 0, nullptr, &ei);
    // The engine may fill these strings when a script fails, and the caller has to free them.
    SysFreeString(ei.bstrSource);
    SysFreeString(ei.bstrDescription);
    SysFreeString(ei.bstrHelpFile);
    return true;
}

// Runs the page's scripts in document order and then loads its frames. The external object is
// passed on, so frame pages see the same one.
void DocumentObject::RunScripts(IDispatch* external)
{
    if (!StartEngine(external))
        return;
    // Gathered before the first one runs, because a script may change the tree during the walk.
    // The shared pointers keep the nodes alive even if a script removes them.
    std::vector<NodePtr> scripts;
    ForEachElement(m_root, [&](const NodePtr& e) {
        if (e->tag == u"script") {
            // Both attributes are joined so that one search covers either. With neither the text
            // is empty and the script runs; language "VBScript" matches nothing and is skipped.
            std::u16string lang = ToLower(e->AttributeOr(u"language") + e->AttributeOr(u"type"));
            if (lang.empty() || lang.find(u"javascript") != std::u16string::npos ||
                lang.find(u"jscript") != std::u16string::npos || lang.find(u"ecmascript") != std::u16string::npos)
                scripts.push_back(e);
        }
        return true;
    });
    // A script that navigates can make the browser release this document; the reference keeps the
    // object valid until the loop is done.
    AddRef();
    for (const NodePtr& s : scripts) {
        if (!m_parse)
            break; // the page went while a script ran
        std::u16string code = InnerText(s);
        EXCEPINFO ei{};
        m_parse->ParseScriptText(code.c_str(), nullptr, nullptr, nullptr, 0, 0, SCRIPTTEXT_ISVISIBLE, nullptr, &ei);
        SysFreeString(ei.bstrSource);
        SysFreeString(ei.bstrDescription);
        SysFreeString(ei.bstrHelpFile);
    }
    // Frames come after the scripts, so frame elements that a script has added are loaded too.
    if (m_parse)
        LoadFrames(external);
    Release();
}

void DocumentObject::LoadFrames(IDispatch* external)
{
    // Frames nest a few levels and a page holds a bounded number, so a page that frames itself
    // ends.
    constexpr int kMaxDepth = 3;
    // The frame limit counts per document and the depth limit along the nesting; together they
    // bound the total.
    constexpr size_t kMaxFrames = 16;
    if (m_depth >= kMaxDepth)
        return;
    std::vector<NodePtr> frames;
    ForEachElement(m_root, [&](const NodePtr& e) {
        // Frames without src are passed over and do not use up one of the sixteen places.
        if ((e->tag == u"iframe" || e->tag == u"frame") && e->Attribute(u"src") && frames.size() < kMaxFrames)
            frames.push_back(e);
        return true;
    });
    for (const NodePtr& e : frames) {
        // Scripts in a frame loaded earlier in this loop may have ended this page.
        if (!m_browser)
            return;
        std::string bytes;
        std::u16string location;
        // A frame that cannot be loaded is skipped and the others still load.
        if (!m_browser->LoadFrame(*this, Resolve(*e->Attribute(u"src")), bytes, location))
            continue;
        // The address reported by LoadFrame becomes the frame's own, so its relative links resolve
        // against that and not against this page.
        auto* frame = new DocumentObject(m_browser, ParseHtml({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}),
                                         location);
        // Set before RunScripts, which loads the frame's own frames and relies on the depth to
        // stop.
        frame->m_depth = m_depth + 1;
        // The list takes over the first reference. The frame is entered before its scripts run so
        // that Detach can reach it if they end the page.
        m_frames.push_back(frame);
        frame->RunScripts(external);
    }
}

// Starts a timer for a function object or for script text and returns its number, or 0 if the
// value is neither or no timer can be started.
UINT DocumentObject::AddTimer(const VARIANT& code, LONG ms, bool repeat)
{
    Timer t;
    t.repeat = repeat;
    if (code.vt == VT_DISPATCH && code.pdispVal) {
        // The reference keeps the script function alive until RemoveTimer gives it back.
        t.function = code.pdispVal;
        t.function->AddRef();
    } else if (code.vt == VT_BSTR && code.bstrVal) {
        t.code.assign(code.bstrVal, SysStringLen(code.bstrVal));
    } else {
        return 0;
    }
    // A timer needs a browser to run it and an engine to serve it. Negative delays are raised to
    // 0, as the cast would turn them into huge ones.
    UINT id = m_browser && m_parse ? m_browser->StartTimer(this, UINT(ms < 0 ? 0 : ms)) : 0;
    // No entry is stored on failure, so the reference taken above has to be returned here.
    if (id == 0) {
        if (t.function)
            t.function->Release();
        return 0;
    }
    m_timers[id] = std::move(t);
    return id;
}

// Stops the timer and frees its entry. An unknown number is ignored, so clearing a timeout that
// has already fired does nothing.
void DocumentObject::RemoveTimer(UINT id)
{
    auto it = m_timers.find(id);
    if (it == m_timers.end())
        return;
    if (m_browser)
        m_browser->StopTimer(id);
    if (it->second.function)
        it->second.function->Release();
    m_timers.erase(it);
}

void DocumentObject::StopTimers()
{
    // Starts from the first entry each time, because RemoveTimer erases the one just looked at and
    // would invalidate a running iterator.
    while (!m_timers.empty())
        RemoveTimer(m_timers.begin()->first);
}

void DocumentObject::OnTimer(UINT id)
{
    auto it = m_timers.find(id);
    if (it == m_timers.end() || !m_parse)
        return;
    // Function and text are copied out first, with an extra reference, because RemoveTimer
    // releases the function and erases the entry.
    IDispatch* function = it->second.function;
    std::u16string code = it->second.code;
    if (function)
        function->AddRef();
    // A one-shot timer is removed before its code runs, so the code can set a new timer, and
    // clearing its own number has no effect.
    if (!it->second.repeat)
        RemoveTimer(id);
    // The callback may end the page; this holds the document until it returns.
    AddRef();
    if (function) {
        DISPPARAMS none{nullptr, nullptr, 0, 0};
        VARIANT ignored;
        VariantInit(&ignored);
        // DISPID_VALUE on a function object calls the function itself, here without arguments. Its
        // result is dropped.
        function->Invoke(DISPID_VALUE, IID_NULL, 0, DISPATCH_METHOD, &none, &ignored, nullptr, nullptr);
        VariantClear(&ignored);
        function->Release();
    } else {
        RunCode(code);
    }
    Release();
}

// Runs the text of an event attribute and tells the caller whether to go on with the default
// action. Without an engine the answer is true, so links and forms still work.
bool DocumentObject::RunHandler(const std::u16string& code)
{
    if (!m_parse)
        return true;
    // The function wrapper makes "return false" legal in the handler. The line break before the
    // brace keeps a trailing // comment in the handler from swallowing the closing part.
    std::u16string wrapped = u"(function(){" + code + u"\n})()";
    VARIANT result;
    VariantInit(&result);
    EXCEPINFO ei{};
    AddRef();
    // Evaluated as an expression so that the handler's return value comes back in result.
    m_parse->ParseScriptText(wrapped.c_str(), nullptr, nullptr, nullptr, 0, 0, SCRIPTTEXT_ISEXPRESSION, &result, &ei);
    SysFreeString(ei.bstrSource);
    SysFreeString(ei.bstrDescription);
    SysFreeString(ei.bstrHelpFile);
    // Only a real boolean false stops the action. A handler that returns nothing or 0, or fails
    // and leaves result empty, lets it proceed.
    bool proceed = !(result.vt == VT_BOOL && result.boolVal == VARIANT_FALSE);
    VariantClear(&result);
    Release();
    return proceed;
}

// Runs timer text at global level and ignores its result, unlike RunHandler, which wraps the code
// and reads the answer.
void DocumentObject::RunCode(const std::u16string& code)
{
    if (!m_parse)
        return;
    EXCEPINFO ei{};
    AddRef();
    m_parse->ParseScriptText(code.c_str(), nullptr, nullptr, nullptr, 0, 0, 0, nullptr, &ei);
    SysFreeString(ei.bstrSource);
    SysFreeString(ei.bstrDescription);
    SysFreeString(ei.bstrHelpFile);
    Release();
}

std::u16string DocumentObject::Title() const
{
    NodePtr t = FindTag(m_root, u"title");
    return t ? InnerText(t) : std::u16string();
}

// Gives the script object of a node with a reference for the caller, or null for a null node. A
// live object is reused, so the same node yields the same pointer.
IHTMLElement* DocumentObject::Wrap(const NodePtr& node)
{
    if (!node)
        return nullptr;
    if (node->wrapper) {
        // The wrapper was stored from an ElementObject pointer, so it must be cast back to exactly
        // that type first. With several bases, a direct cast to IHTMLElement could point to the
        // wrong place.
        auto* e = static_cast<IHTMLElement*>(static_cast<ElementObject*>(node->wrapper));
        e->AddRef();
        return e;
    }
    // The constructor enters the new object in the node, and its initial reference goes to the
    // caller.
    return static_cast<IHTMLElement*>(new ElementObject(this, node));
}

std::u16string DocumentObject::Resolve(const std::u16string& href) const
{
    if (href.empty())
        return m_url;
    size_t colon = href.find(u':');
    size_t slash = href.find_first_of(u"/\\?#");
    // The colon marks a scheme only if it comes before any separator: "mailto:x" is returned as it
    // is, while the colon in "a/b:c" is part of a path.
    if (colon != std::u16string::npos && colon >= 1 && (slash == std::u16string::npos || colon < slash))
        return href; // has a scheme (or a drive letter)
    std::u16string base = m_url;
    // The query and fragment are cut off first, so that a slash inside them is not taken for the
    // end of the directory.
    size_t cut = base.find_first_of(u"?#");
    if (cut != std::u16string::npos)
        base.erase(cut);
    if (href[0] == u'#')
        return base + href;
    if (href[0] == u'/' || href[0] == u'\\') {
        size_t scheme = base.find(u"://");
        // A page address without "://" has no host to keep, so the rooted path stands alone.
        if (scheme == std::u16string::npos)
            return href;
        size_t host = base.find(u'/', scheme + 3);
        return (host == std::u16string::npos ? base : base.substr(0, host)) + href;
    }
    size_t last = base.find_last_of(u"/\\");
    // Keeps the base up to and including its last separator; a base without one adds nothing.
    return (last == std::u16string::npos ? std::u16string() : base.substr(0, last + 1)) + href;
}

namespace {

// A page's script object seen with its frames': a name the page's own script lacks is looked up
// in each frame's script in turn.
class FramedScript final : public IDispatch {
public:
    // Takes over one reference on the page's script object and one on each frame's; the destructor
    // returns them.
    FramedScript(IDispatch* own, std::vector<IDispatch*> frames) : m_own(own), m_frames(std::move(frames)) {}
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IDispatch) {
            *ppv = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override
    {
        ULONG n = --m_refs;
        if (!n)
            delete this;
        return n;
    }
    // Type information covers the page's own script, not the members of its frames.
    STDMETHODIMP GetTypeInfoCount(UINT* p) override { return m_own->GetTypeInfoCount(p); }
    STDMETHODIMP GetTypeInfo(UINT i, LCID lcid, ITypeInfo** pp) override { return m_own->GetTypeInfo(i, lcid, pp); }
    STDMETHODIMP GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override
    {
        HRESULT hr = m_own->GetIDsOfNames(riid, names, count, lcid, ids);
        // Frames are tried for a single unknown name. A lookup that also asks for argument names
        // returns the page's own answer.
        if (hr != DISP_E_UNKNOWNNAME || count != 1)
            return hr;
        // The frames are asked in order and the first that knows the name wins.
        for (size_t f = 0; f < m_frames.size(); ++f) {
            DISPID id = DISPID_UNKNOWN;
            if (m_frames[f]->GetIDsOfNames(riid, names, 1, lcid, &id) == S_OK) {
                m_mapped.emplace_back(f, id);
                // The number stands for a place in m_mapped, which holds the frame and the frame's
                // own id. The third lookup answered by a frame gets 0x40000002.
                ids[0] = kFrameBase + DISPID(m_mapped.size() - 1);
                return S_OK;
            }
        }
        return hr;
    }
    STDMETHODIMP Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                        EXCEPINFO* ei, UINT* argErr) override
    {
        // Maps the number back to its frame and inner id; other numbers go to the page's own
        // script unchanged.
        if (id >= kFrameBase && size_t(id - kFrameBase) < m_mapped.size()) {
            const auto& [frame, inner] = m_mapped[size_t(id - kFrameBase)];
            return m_frames[frame]->Invoke(inner, riid, lcid, flags, params, result, ei, argErr);
        }
        return m_own->Invoke(id, riid, lcid, flags, params, result, ei, argErr);
    }

private:
    ~FramedScript()
    {
        m_own->Release();
        for (IDispatch* d : m_frames)
            d->Release();
    }
    // Ids handed out for frame members; a page's own script numbers its members from 1.
    static constexpr DISPID kFrameBase = 0x40000000;
    std::atomic<ULONG> m_refs{1};
    IDispatch* m_own;
    std::vector<IDispatch*> m_frames;
    std::vector<std::pair<size_t, DISPID>> m_mapped;
};

} // namespace

// Gives hosts the object through which they call the page's script functions. It fails once the
// engine is gone or if it was not started.
STDMETHODIMP DocumentObject::get_Script(IDispatch** p)
{
    if (!p)
        return E_POINTER;
    *p = nullptr;
    if (!m_engine)
        return E_FAIL;
    IDispatch* own = nullptr;
    HRESULT hr = m_engine->GetScriptDispatch(nullptr, &own);
    // Without frames there is nothing to combine, so the engine's object is passed on with its
    // reference. A failure is returned the same way.
    if (FAILED(hr) || !own || m_frames.empty()) {
        *p = own;
        return hr;
    }
    std::vector<IDispatch*> frames;
    for (DocumentObject* frame : m_frames) {
        IDispatch* d = nullptr;
        // A frame with frames of its own answers with a combined object, so nested frames are
        // searched through it. A frame without an engine is left out.
        if (frame->get_Script(&d) == S_OK && d)
            frames.push_back(d);
    }
    *p = new FramedScript(own, std::move(frames));
    return S_OK;
}

STDMETHODIMP DocumentObject::get_all(IHTMLElementCollection** p)
{
    if (!p)
        return E_POINTER;
    // A snapshot in document order; elements added afterwards are missing from it.
    std::vector<NodePtr> items;
    ForEachElement(m_root, [&](const NodePtr& e) {
        items.push_back(e);
        return true;
    });
    *p = MakeCollection(this, std::move(items));
    return S_OK;
}

STDMETHODIMP DocumentObject::get_body(IHTMLElement** p)
{
    // The out pointer gets null, with S_OK, if the tree has no such element, because Wrap passes
    // null through.
    if (!p)
        return E_POINTER;
    *p = Wrap(FindTag(m_root, u"body"));
    return S_OK;
}

STDMETHODIMP DocumentObject::get_forms(IHTMLElementCollection** p)
{
    if (!p)
        return E_POINTER;
    std::vector<NodePtr> items;
    ForEachElement(m_root, [&](const NodePtr& e) {
        if (e->tag == u"form")
            items.push_back(e);
        return true;
    });
    *p = MakeCollection(this, std::move(items));
    return S_OK;
}

STDMETHODIMP DocumentObject::get_title(BSTR* p)
{
    if (!p)
        return E_POINTER;
    *p = Bstr(Title());
    return S_OK;
}

STDMETHODIMP DocumentObject::get_URL(BSTR* p)
{
    if (!p)
        return E_POINTER;
    *p = Bstr(m_url);
    return S_OK;
}

STDMETHODIMP DocumentObject::get_documentElement(IHTMLElement** p)
{
    if (!p)
        return E_POINTER;
    *p = Wrap(FindTag(m_root, u"html"));
    return S_OK;
}

// An id that is not found, or a null string, gives null with S_OK, so callers must test the
// pointer and not just the result code.
STDMETHODIMP DocumentObject::getElementById(BSTR v, IHTMLElement** pel)
{
    if (!pel)
        return E_POINTER;
    *pel = v ? Wrap(FindById(m_root, std::u16string_view(v, SysStringLen(v)))) : nullptr;
    return S_OK;
}

STDMETHODIMP DocumentObject::getElementsByTagName(BSTR v, IHTMLElementCollection** pelColl)
{
    if (!pelColl)
        return E_POINTER;
    // Folded to lower case to match the stored tags; "*" stands for every element.
    std::u16string tag = v ? ToLower(std::u16string_view(v, SysStringLen(v))) : std::u16string();
    std::vector<NodePtr> items;
    ForEachElement(m_root, [&](const NodePtr& e) {
        if (tag == u"*" || e->tag == tag)
            items.push_back(e);
        return true;
    });
    *pelColl = MakeCollection(this, std::move(items));
    return S_OK;
}

const std::vector<std::u16string_view>& DocumentObject::Names() const
{
    // Position plus one is the case number in Member, so the two change together. URL is first and
    // therefore the default member.
    static const std::vector<std::u16string_view> names{u"URL",    u"getElementById()", u"getElementsByTagName()",
                                                        u"all",    u"forms",          u"body",
                                                        u"title",  u"location",       u"documentElement",
                                                        u"parentWindow"};
    return names;
}

HRESULT DocumentObject::Member(DISPID id, WORD, const Args& args, const VARIANT* put, VARIANT* result)
{
    // A missing argument reads as empty text.
    auto argText = [&](size_t i) { return i < args.size() ? ArgText(args[i]) : std::u16string(); };
    switch (id) {
    case 1: SetText(result, m_url); return S_OK;
    // Goes through the COM method so that scripts and hosts get the same answer. The reference it
    // returns passes to SetObject.
    case 2: {
        BSTR b = Bstr(argText(0));
        IHTMLElement* e = nullptr;
        getElementById(b, &e);
        SysFreeString(b);
        SetObject(result, e);
        return S_OK;
    }
    case 3: {
        BSTR b = Bstr(argText(0));
        IHTMLElementCollection* c = nullptr;
        getElementsByTagName(b, &c);
        SysFreeString(b);
        SetObject(result, c);
        return S_OK;
    }
    case 4: {
        IHTMLElementCollection* c = nullptr;
        get_all(&c);
        SetObject(result, c);
        return S_OK;
    }
    case 5: {
        IHTMLElementCollection* c = nullptr;
        get_forms(&c);
        SetObject(result, c);
        return S_OK;
    }
    case 6: {
        IHTMLElement* e = nullptr;
        get_body(&e);
        SetObject(result, e);
        return S_OK;
    }
    case 7:
        if (put) {
            NodePtr t = FindTag(m_root, u"title");
            // Assigning a title changes an existing title element; without one the assignment is
            // accepted and has no effect.
            if (t) {
                auto text = std::make_shared<Node>();
                text->kind = Node::Kind::Text;
                text->text = ArgText(put);
                // The old content is replaced by one text node, so markup characters in the title
                // stay literal.
                ReplaceChildren(t, {text});
            }
            return S_OK;
        }
        SetText(result, Title());
        return S_OK;
    case 8:
        if (put) {
            if (m_browser)
                m_browser->NavigateFromPage(Resolve(ArgText(put)));
            return S_OK;
        }
        SetObject(result, new LocationObject(this));
        return S_OK;
    case 9: {
        IHTMLElement* e = nullptr;
        get_documentElement(&e);
        SetObject(result, e);
        return S_OK;
    }
    case 10:
        // The window is created in StartEngine, so before that and after Detach this member does
        // not exist.
        if (!m_window)
            return DISP_E_MEMBERNOTFOUND;
        m_window->AddRef();
        SetObject(result, m_window);
        return S_OK;
    }
    return DISP_E_MEMBERNOTFOUND;
}

} // namespace qvhtml
