// The rich edit control's OLE interface, which EM_GETOLEINTERFACE hands out. Through it the
// control's text object model (ITextDocument) and text services (ITextServices) are reached
// with QueryInterface. The control holds no embedded objects: the object members answer that
// there are none (E_NOTIMPL, or 0 objects).
#pragma once

#include "platform/richedit/public/RichEdit.h"
#include "platform/com/ObjIdl.h"

struct IOleClientSite;
struct IDataObject;
typedef struct _reobject REOBJECT;

struct IRichEditOle : IUnknown {
    STDMETHOD(GetClientSite)(IOleClientSite** lplpolesite) PURE;
    STDMETHOD_(LONG, GetObjectCount)() PURE;
    STDMETHOD_(LONG, GetLinkCount)() PURE;
    STDMETHOD(GetObject)(LONG iob, REOBJECT* lpreobject, DWORD dwFlags) PURE;
    STDMETHOD(InsertObject)(REOBJECT* lpreobject) PURE;
    STDMETHOD(ConvertObject)(LONG iob, REFCLSID rclsidNew, LPCSTR lpstrUserTypeNew) PURE;
    STDMETHOD(ActivateAs)(REFCLSID rclsid, REFCLSID rclsidAs) PURE;
    STDMETHOD(SetHostNames)(LPCSTR lpstrContainerApp, LPCSTR lpstrContainerObj) PURE;
    STDMETHOD(SetLinkAvailable)(LONG iob, BOOL fAvailable) PURE;
    STDMETHOD(SetDvaspect)(LONG iob, DWORD dvaspect) PURE;
    STDMETHOD(HandsOffStorage)(LONG iob) PURE;
    STDMETHOD(SaveCompleted)(LONG iob, IStorage* lpstg) PURE;
    STDMETHOD(InPlaceDeactivate)() PURE;
    STDMETHOD(ContextSensitiveHelp)(BOOL fEnterMode) PURE;
    STDMETHOD(GetClipboardData)(CHARRANGE* lpchrg, DWORD reco, IDataObject** lplpdataobj) PURE;
    STDMETHOD(ImportDataObject)(IDataObject* lpdataobj, CLIPFORMAT cf, HGLOBAL hMetaPict) PURE;
};
QV_DECLARE_INTERFACE_IID(IRichEditOle, "00020D00-0000-0000-C000-000000000046");
