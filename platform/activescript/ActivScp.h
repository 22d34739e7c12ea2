// Active Scripting: the engine interfaces a host drives (IActiveScript, IActiveScriptParse),
// the site interfaces it implements (IActiveScriptSite, IActiveScriptSiteWindow), the error
// record an engine hands to the site, and the class ids of the two engines of this platform.
#pragma once

#include "platform/com/OaIdl.h"

// The numbers do not follow the order of an engine's life: INITIALIZED is 5 yet comes before
// STARTED, which is 1. Test states for equality, never with less-than or greater-than.
typedef enum tagSCRIPTSTATE {
    SCRIPTSTATE_UNINITIALIZED = 0,
    SCRIPTSTATE_INITIALIZED = 5,
    SCRIPTSTATE_STARTED = 1,
    SCRIPTSTATE_CONNECTED = 2,
    SCRIPTSTATE_DISCONNECTED = 3,
    SCRIPTSTATE_CLOSED = 4,
} SCRIPTSTATE;

typedef enum tagSCRIPTTHREADSTATE {
    SCRIPTTHREADSTATE_NOTINSCRIPT = 0,
    SCRIPTTHREADSTATE_RUNNING = 1,
} SCRIPTTHREADSTATE;

typedef DWORD SCRIPTTHREADID;
// The special ids are negative numbers cast to an unsigned DWORD, so they sit at the top of the
// range (0xFFFFFFFF, 0xFFFFFFFE, 0xFFFFFFFD), far from small ids such as the 0 that EngineBase
// reports.
#define SCRIPTTHREADID_CURRENT ((SCRIPTTHREADID)-1)
#define SCRIPTTHREADID_BASE ((SCRIPTTHREADID)-2)
#define SCRIPTTHREADID_ALL ((SCRIPTTHREADID)-3)

// AddNamedItem flags.
#define SCRIPTITEM_ISVISIBLE 0x00000002
// Marks an item whose events the script may handle. EngineBase connects an event sink only for
// items with this bit, so flags of 0x6 (visible and source) get one and 0x2 alone does not.
#define SCRIPTITEM_ISSOURCE 0x00000004
#define SCRIPTITEM_GLOBALMEMBERS 0x00000008
#define SCRIPTITEM_ISPERSISTENT 0x00000040
#define SCRIPTITEM_CODEONLY 0x00000200
#define SCRIPTITEM_NOCODE 0x00000400

// GetItemInfo masks.
#define SCRIPTINFO_IUNKNOWN 0x00000001
// The masks combine: 0x3 asks the site for both the object and its type information in one
// GetItemInfo call.
#define SCRIPTINFO_ITYPEINFO 0x00000002

// ParseScriptText flags.
#define SCRIPTTEXT_DELAYEXECUTION 0x00000001
#define SCRIPTTEXT_ISVISIBLE 0x00000002
// The text is evaluated as an expression, whose value goes back through pvarResult, instead of
// being run as statements.
#define SCRIPTTEXT_ISEXPRESSION 0x00000020
#define SCRIPTTEXT_ISPERSISTENT 0x00000040

// AddTypeLib flags.
#define SCRIPTTYPELIB_ISCONTROL 0x00000010
#define SCRIPTTYPELIB_ISPERSISTENT 0x00000040

// The error was handed to the site's OnScriptError: the host has been told.
#define SCRIPT_E_REPORTED ((HRESULT)0x80020101L)
// Has the same value as SCRIPT_E_REPORTED, so the HRESULT alone cannot tell the two apart, and
// they cannot both be case labels in one switch.
#define OLESCRIPT_E_SYNTAX ((HRESULT)0x80020101L)

// Declared early because IActiveScript and IActiveScriptSite take pointers to these interfaces
// before their definitions appear.
struct IActiveScriptSite;
struct IActiveScriptError;

// The order of the methods is the vtable layout that hosts and engines share. Adding, removing or
// moving one breaks every caller built against the old order, and the same holds for the other
// interfaces here.
struct IActiveScript : IUnknown {
    STDMETHOD(SetScriptSite)(IActiveScriptSite* pass) PURE;
    STDMETHOD(GetScriptSite)(REFIID riid, void** ppvObject) PURE;
    STDMETHOD(SetScriptState)(SCRIPTSTATE ss) PURE;
    STDMETHOD(GetScriptState)(SCRIPTSTATE* pssState) PURE;
    // Ends the engine's use of its site. Hosts call it before their last Release, since engine and
    // site may hold references to each other that would otherwise keep both alive.
    STDMETHOD(Close)() PURE;
    STDMETHOD(AddNamedItem)(LPCOLESTR pstrName, DWORD dwFlags) PURE;
    STDMETHOD(AddTypeLib)(REFGUID rguidTypeLib, DWORD dwMajor, DWORD dwMinor, DWORD dwFlags) PURE;
    STDMETHOD(GetScriptDispatch)(LPCOLESTR pstrItemName, IDispatch** ppdisp) PURE;
    STDMETHOD(GetCurrentScriptThreadID)(SCRIPTTHREADID* pstidThread) PURE;
    STDMETHOD(GetScriptThreadID)(DWORD dwWin32ThreadId, SCRIPTTHREADID* pstidThread) PURE;
    STDMETHOD(GetScriptThreadState)(SCRIPTTHREADID stidThread, SCRIPTTHREADSTATE* pstsState) PURE;
    STDMETHOD(InterruptScriptThread)(SCRIPTTHREADID stidThread, const EXCEPINFO* pexcepinfo, DWORD dwFlags) PURE;
    STDMETHOD(Clone)(IActiveScript** ppscript) PURE;
};
QV_DECLARE_INTERFACE_IID(IActiveScript, "BB1A2AE1-A4F9-11CF-8F20-00805F2CD064");

// A second interface on the same engine object, reached with QueryInterface from IActiveScript.
struct IActiveScriptParse : IUnknown {
    STDMETHOD(InitNew)() PURE;
    STDMETHOD(AddScriptlet)(LPCOLESTR pstrDefaultName, LPCOLESTR pstrCode, LPCOLESTR pstrItemName,
                            LPCOLESTR pstrSubItemName, LPCOLESTR pstrEventName, LPCOLESTR pstrDelimiter,
                            DWORD_PTR dwSourceContextCookie, ULONG ulStartingLineNumber, DWORD dwFlags,
                            BSTR* pbstrName, EXCEPINFO* pexcepinfo) PURE;
    // pvarResult and pexcepinfo may be null when the host wants neither. The source context cookie
    // is the host's own value, which comes back in GetSourcePosition so that the host can tell
    // which text an error belongs to.
    STDMETHOD(ParseScriptText)(LPCOLESTR pstrCode, LPCOLESTR pstrItemName, IUnknown* punkContext,
                               LPCOLESTR pstrDelimiter, DWORD_PTR dwSourceContextCookie, ULONG ulStartingLineNumber,
                               DWORD dwFlags, VARIANT* pvarResult, EXCEPINFO* pexcepinfo) PURE;
};
QV_DECLARE_INTERFACE_IID(IActiveScriptParse, "BB1A2AE2-A4F9-11CF-8F20-00805F2CD064");

struct IActiveScriptSite : IUnknown {
    STDMETHOD(GetLCID)(LCID* plcid) PURE;
    // Only the outputs named in dwReturnMask are asked for, so the pointer for the other may be
    // null, as in EngineBase::ItemObject. References handed out belong to the caller, who releases
    // them.
    STDMETHOD(GetItemInfo)(LPCOLESTR pstrName, DWORD dwReturnMask, IUnknown** ppiunkItem, ITypeInfo** ppti) PURE;
    STDMETHOD(GetDocVersionString)(BSTR* pbstrVersion) PURE;
    STDMETHOD(OnScriptTerminate)(const VARIANT* pvarResult, const EXCEPINFO* pexcepinfo) PURE;
    STDMETHOD(OnStateChange)(SCRIPTSTATE ssScriptState) PURE;
    STDMETHOD(OnScriptError)(IActiveScriptError* pscripterror) PURE;
    // Paired with OnLeaveScript. EngineBase reports only the outermost entry and exit, so nested
    // calls do not reach the site.
    STDMETHOD(OnEnterScript)() PURE;
    STDMETHOD(OnLeaveScript)() PURE;
};
QV_DECLARE_INTERFACE_IID(IActiveScriptSite, "DB01A1E3-A42B-11CF-8F20-00805F2CD064");

// Optional for a site: the engine asks for it with QueryInterface and does without a window when
// it is absent.
struct IActiveScriptSiteWindow : IUnknown {
    STDMETHOD(GetWindow)(HWND* phwnd) PURE;
    STDMETHOD(EnableModeless)(BOOL fEnable) PURE;
};
QV_DECLARE_INTERFACE_IID(IActiveScriptSiteWindow, "D10F6761-83E9-11CF-8F20-00805F2CD064");

// Positions are 0-based: the line of the parsed text plus the starting line the host gave,
// and the character within that line.
struct IActiveScriptError : IUnknown {
    STDMETHOD(GetExceptionInfo)(EXCEPINFO* pexcepinfo) PURE;
    STDMETHOD(GetSourcePosition)(DWORD* pdwSourceContext, ULONG* pulLineNumber, LONG* plCharacterPosition) PURE;
    STDMETHOD(GetSourceLineText)(BSTR* pbstrSourceLine) PURE;
};
QV_DECLARE_INTERFACE_IID(IActiveScriptError, "EAE1BA61-A4ED-11CF-8F20-00805F2CD064");

// The engines: VBScript for modules of any non-zero language, JScript for language 0.
struct VBScriptEngine;
struct JScriptEngine;
QV_DECLARE_CLASS_CLSID(VBScriptEngine, "B54F3741-5B07-11CF-A4B0-00AA004A55E8");
QV_DECLARE_CLASS_CLSID(JScriptEngine, "F414C260-6AC0-11CF-B6D1-00AA00BBBB58");
// Repeats the text of the class declaration above, and the two must stay identical so that the
// class and its constant name the same engine.
inline constexpr CLSID CLSID_VBScript = qvcom::ParseGuidLiteral("B54F3741-5B07-11CF-A4B0-00AA004A55E8");
inline constexpr CLSID CLSID_JScript = qvcom::ParseGuidLiteral("F414C260-6AC0-11CF-B6D1-00AA00BBBB58");
