// The web-browser control: its class, IWebBrowser2 (the part hosts call) and the events it
// raises through DWebBrowserEvents2, a dispinterface whose members arrive by DISPID.
#pragma once

#include "platform/com/OaIdl.h"

typedef LONG_PTR SHANDLE_PTR;

struct IWebBrowser2 : IDispatch {
    STDMETHOD(GoBack)() PURE;
    STDMETHOD(GoForward)() PURE;
    STDMETHOD(Refresh)() PURE;
    STDMETHOD(Stop)() PURE;
    // Flags, TargetFrameName, PostData and Headers may be null.
    STDMETHOD(Navigate)(BSTR URL, VARIANT* Flags, VARIANT* TargetFrameName, VARIANT* PostData, VARIANT* Headers) PURE;
    STDMETHOD(Navigate2)(VARIANT* URL, VARIANT* Flags, VARIANT* TargetFrameName, VARIANT* PostData,
                         VARIANT* Headers) PURE;
    // Null (S_FALSE) before the first document has loaded.
    STDMETHOD(get_Document)(IDispatch** ppDisp) PURE;
    STDMETHOD(get_LocationURL)(BSTR* LocationURL) PURE;
    STDMETHOD(get_LocationName)(BSTR* LocationName) PURE;
    STDMETHOD(get_Busy)(VARIANT_BOOL* pBool) PURE;
    STDMETHOD(get_HWND)(SHANDLE_PTR* pHWND) PURE;
};
QV_DECLARE_INTERFACE_IID(IWebBrowser2, "D30C1661-CDAF-11D0-8A3E-00C04FC9E26E");

struct DWebBrowserEvents2 : IDispatch {};
QV_DECLARE_INTERFACE_IID(DWebBrowserEvents2, "34A715A0-6587-11D0-924A-0020AFC7AC4D");

struct WebBrowser;
QV_DECLARE_CLASS_CLSID(WebBrowser, "8856F961-340A-11D0-A96B-00C04FD705A2");
inline constexpr CLSID CLSID_WebBrowser = qvcom::ParseGuidLiteral("8856F961-340A-11D0-A96B-00C04FD705A2");

// Members of DWebBrowserEvents2. Arguments come last to first in DISPPARAMS, as always.
#define DISPID_COMMANDSTATECHANGE 105 // (LONG command, VARIANT_BOOL enable)
#define DISPID_PROGRESSCHANGE 108     // (LONG progress, LONG progressMax)
#define DISPID_TITLECHANGE 113        // (BSTR text)
#define DISPID_BEFORENAVIGATE2 250    // (pDisp, URL, Flags, TargetFrameName, PostData, Headers, VARIANT_BOOL* Cancel)
#define DISPID_NAVIGATECOMPLETE2 252  // (pDisp, URL)
#define DISPID_DOCUMENTCOMPLETE 259   // (pDisp, URL)
#define DISPID_SETSECURELOCKICON 269  // (LONG SecureLockIcon)

// CommandStateChange commands.
#define CSC_UPDATECOMMANDS (-1)
#define CSC_NAVIGATEFORWARD 1
#define CSC_NAVIGATEBACK 2

// SetSecureLockIcon levels.
typedef enum SecureLockIconConstants {
    secureLockIconUnsecure = 0,
    secureLockIconMixed = 1,
    secureLockIconSecureUnknownBits = 2,
    secureLockIconSecure40Bit = 3,
    secureLockIconSecure56Bit = 4,
    secureLockIconSecureFortezza = 5,
    secureLockIconSecure128Bit = 6,
} SecureLockIconConstants;

// Navigate flags.
#define navNoHistory 0x2
