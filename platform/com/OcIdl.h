// Connection points, class information and property notifications of automation objects.
#pragma once

#include "platform/com/OaIdl.h"

struct IConnectionPoint;
struct IConnectionPointContainer;
struct ITypeInfo;

typedef struct tagCONNECTDATA {
    IUnknown* pUnk;
    DWORD dwCookie;
} CONNECTDATA, *LPCONNECTDATA;

struct IEnumConnections : IUnknown {
    STDMETHOD(Next)(ULONG cConnections, LPCONNECTDATA rgcd, ULONG* pcFetched) PURE;
    STDMETHOD(Skip)(ULONG cConnections) PURE;
    STDMETHOD(Reset)() PURE;
    STDMETHOD(Clone)(IEnumConnections** ppEnum) PURE;
};
QV_DECLARE_INTERFACE_IID(IEnumConnections, "B196B287-BAB4-101A-B69C-00AA00341D07");

struct IConnectionPoint : IUnknown {
    STDMETHOD(GetConnectionInterface)(IID* pIID) PURE;
    STDMETHOD(GetConnectionPointContainer)(IConnectionPointContainer** ppCPC) PURE;
    // CONNECT_E_CANNOTCONNECT when the sink lacks the interface.
    STDMETHOD(Advise)(IUnknown* pUnkSink, DWORD* pdwCookie) PURE;
    STDMETHOD(Unadvise)(DWORD dwCookie) PURE; // CONNECT_E_NOCONNECTION for an unknown cookie
    STDMETHOD(EnumConnections)(IEnumConnections** ppEnum) PURE;
};
typedef IConnectionPoint* LPCONNECTIONPOINT;
QV_DECLARE_INTERFACE_IID(IConnectionPoint, "B196B286-BAB4-101A-B69C-00AA00341D07");

struct IEnumConnectionPoints : IUnknown {
    STDMETHOD(Next)(ULONG cConnections, LPCONNECTIONPOINT* ppCP, ULONG* pcFetched) PURE;
    STDMETHOD(Skip)(ULONG cConnections) PURE;
    STDMETHOD(Reset)() PURE;
    STDMETHOD(Clone)(IEnumConnectionPoints** ppEnum) PURE;
};
QV_DECLARE_INTERFACE_IID(IEnumConnectionPoints, "B196B285-BAB4-101A-B69C-00AA00341D07");

struct IConnectionPointContainer : IUnknown {
    STDMETHOD(EnumConnectionPoints)(IEnumConnectionPoints** ppEnum) PURE;
    STDMETHOD(FindConnectionPoint)(REFIID riid, IConnectionPoint** ppCP) PURE; // CONNECT_E_NOCONNECTION
};
QV_DECLARE_INTERFACE_IID(IConnectionPointContainer, "B196B284-BAB4-101A-B69C-00AA00341D07");

struct IProvideClassInfo : IUnknown {
#pragma push_macro("GetClassInfo")
#undef GetClassInfo // the window-class function's name (WinUser.h) must not rename the method
    STDMETHOD(GetClassInfo)(ITypeInfo** ppTI) PURE;
#pragma pop_macro("GetClassInfo")
};
QV_DECLARE_INTERFACE_IID(IProvideClassInfo, "B196B283-BAB4-101A-B69C-00AA00341D07");

#define GUIDKIND_DEFAULT_SOURCE_DISP_IID 1

struct IProvideClassInfo2 : IProvideClassInfo {
    STDMETHOD(GetGUID)(DWORD dwGuidKind, GUID* pGUID) PURE;
};
QV_DECLARE_INTERFACE_IID(IProvideClassInfo2, "A6BC3AC0-DBAA-11CE-9DE3-00AA004BB851");

#define MULTICLASSINFO_GETTYPEINFO 0x1
#define MULTICLASSINFO_GETNUMRESERVEDDISPIDS 0x2
#define MULTICLASSINFO_GETIIDPRIMARY 0x4
#define MULTICLASSINFO_GETIIDSOURCE 0x8

struct IProvideMultipleClassInfo : IProvideClassInfo2 {
    STDMETHOD(GetMultiTypeInfoCount)(ULONG* pcti) PURE;
    STDMETHOD(GetInfoOfIndex)(ULONG iti, DWORD dwFlags, ITypeInfo** pptiCoClass, DWORD* pdwTIFlags, ULONG* pcdispidReserved,
                              IID* piidPrimary, IID* piidSource) PURE;
};
QV_DECLARE_INTERFACE_IID(IProvideMultipleClassInfo, "A7ABA9C1-8983-11cf-8F20-00805F2CD064");

struct IPropertyNotifySink : IUnknown {
    STDMETHOD(OnChanged)(DISPID dispID) PURE;
    STDMETHOD(OnRequestEdit)(DISPID dispID) PURE;
};
QV_DECLARE_INTERFACE_IID(IPropertyNotifySink, "9BFBBC02-EFF1-101A-84ED-00AA00341D07");
