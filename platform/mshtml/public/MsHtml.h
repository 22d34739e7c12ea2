// The document object model of the web-browser control as hosts reach it: documents,
// elements, collections, form inputs and frames. Only the members hosts call are here; page
// scripts reach every object through IDispatch by name.
#pragma once

#include "platform/com/OaIdl.h"
#include "platform/win/WinDef.h"

struct IHTMLElement;
struct IHTMLElementCollection;

struct IHTMLElementCollection : IDispatch {
    STDMETHOD(get_length)(LONG* p) PURE;
    // name: a string (id or name; several matches give a collection, index picks one) or a
    // number (the position). *pdisp null when nothing matches.
    STDMETHOD(item)(VARIANT name, VARIANT index, IDispatch** pdisp) PURE;
    STDMETHOD(tags)(VARIANT tagName, IDispatch** pdisp) PURE;
};
QV_DECLARE_INTERFACE_IID(IHTMLElementCollection, "3050F21F-98B5-11CF-BB82-00AA00BDCE0B");

struct IHTMLElement : IDispatch {
    STDMETHOD(setAttribute)(BSTR strAttributeName, VARIANT AttributeValue, LONG lFlags) PURE;
    // VT_NULL when the element has no such attribute.
    STDMETHOD(getAttribute)(BSTR strAttributeName, LONG lFlags, VARIANT* AttributeValue) PURE;
    STDMETHOD(get_id)(BSTR* p) PURE;
    STDMETHOD(get_tagName)(BSTR* p) PURE; // upper case
    STDMETHOD(get_parentElement)(IHTMLElement** p) PURE;
    STDMETHOD(get_innerHTML)(BSTR* p) PURE;
    STDMETHOD(put_innerHTML)(BSTR v) PURE;
    STDMETHOD(get_innerText)(BSTR* p) PURE;
    STDMETHOD(put_innerText)(BSTR v) PURE;
    STDMETHOD(click)() PURE;
    STDMETHOD(get_all)(IDispatch** p) PURE;
};
QV_DECLARE_INTERFACE_IID(IHTMLElement, "3050F1FF-98B5-11CF-BB82-00AA00BDCE0B");

struct IHTMLInputElement : IDispatch {
    STDMETHOD(get_type)(BSTR* p) PURE;
    STDMETHOD(put_value)(BSTR v) PURE;
    STDMETHOD(get_value)(BSTR* p) PURE;
    STDMETHOD(get_name)(BSTR* p) PURE;
    STDMETHOD(put_checked)(VARIANT_BOOL v) PURE;
    STDMETHOD(get_checked)(VARIANT_BOOL* p) PURE;
};
QV_DECLARE_INTERFACE_IID(IHTMLInputElement, "3050F5D2-98B5-11CF-BB82-00AA00BDCE0B");

struct IHTMLFormElement : IDispatch {
    STDMETHOD(get_action)(BSTR* p) PURE;
    STDMETHOD(get_length)(LONG* p) PURE;
    STDMETHOD(submit)() PURE;
    // The form's controls by name or id, or by position.
    STDMETHOD(item)(VARIANT name, VARIANT index, IDispatch** pdisp) PURE;
};
QV_DECLARE_INTERFACE_IID(IHTMLFormElement, "3050F1F7-98B5-11CF-BB82-00AA00BDCE0B");

struct IHTMLFrameBase : IDispatch {
    STDMETHOD(put_src)(BSTR v) PURE;
    STDMETHOD(get_src)(BSTR* p) PURE;
    STDMETHOD(get_name)(BSTR* p) PURE;
};
QV_DECLARE_INTERFACE_IID(IHTMLFrameBase, "3050F311-98B5-11CF-BB82-00AA00BDCE0B");

// The body (or the root element) drawn into a DC: the page as laid out in the browser's
// window, from the DC's origin. Other elements do not offer it.
struct IHTMLElementRender : IUnknown {
    STDMETHOD(DrawToDC)(HDC hDC) PURE;
};
QV_DECLARE_INTERFACE_IID(IHTMLElementRender, "3050F669-98B5-11CF-BB82-00AA00BDCE0B");

struct IHTMLBodyElement : IDispatch {
    // The body's "scroll" attribute ("yes", "no" or "auto").
    STDMETHOD(put_scroll)(BSTR v) PURE;
    STDMETHOD(get_scroll)(BSTR* p) PURE;
};
QV_DECLARE_INTERFACE_IID(IHTMLBodyElement, "3050F1D8-98B5-11CF-BB82-00AA00BDCE0B");

struct IHTMLDocument2 : IDispatch {
    // The script engine's global object: the page's functions by name.
    STDMETHOD(get_Script)(IDispatch** p) PURE;
    STDMETHOD(get_all)(IHTMLElementCollection** p) PURE;
    STDMETHOD(get_body)(IHTMLElement** p) PURE;
    STDMETHOD(get_forms)(IHTMLElementCollection** p) PURE;
    STDMETHOD(get_title)(BSTR* p) PURE;
    STDMETHOD(get_URL)(BSTR* p) PURE;
};
QV_DECLARE_INTERFACE_IID(IHTMLDocument2, "332C4425-26CB-11D0-B483-00C04FD90119");

struct IHTMLDocument3 : IDispatch {
    STDMETHOD(get_documentElement)(IHTMLElement** p) PURE;
    // S_OK with null when no element has the id.
    STDMETHOD(getElementById)(BSTR v, IHTMLElement** pel) PURE;
    STDMETHOD(getElementsByTagName)(BSTR v, IHTMLElementCollection** pelColl) PURE;
};
QV_DECLARE_INTERFACE_IID(IHTMLDocument3, "3050F485-98B5-11CF-BB82-00AA00BDCE0B");
