// What the two engines share: the IActiveScript and IActiveScriptParse surface, the site,
// the script states, named items and the error record handed to the site.
#pragma once

#include "platform/activescript/ActivScp.h"

#include <atomic>
#include <string>
#include <vector>

namespace qvscript {

class EventSink;

// One error as the site sees it: scode (0x800A0000 + the language's error number), texts,
// and the 0-based position in the host's numbering (the starting line it gave added).
struct ErrorRecord {
    SCODE scode = E_FAIL;
    WORD wCode = 0;
    std::u16string source;
    std::u16string description;
    DWORD_PTR context = 0;
    ULONG line = 0;
    LONG column = 0;
    std::u16string lineText;
};

// The scode of a language error number.
inline SCODE ScriptScode(int number) { return SCODE(0x800A0000u | (unsigned(number) & 0xFFFF)); }

class EngineBase : public IActiveScript, public IActiveScriptParse {
public:
    // IUnknown
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

    // IActiveScript
    STDMETHODIMP SetScriptSite(IActiveScriptSite* pass) override;
    STDMETHODIMP GetScriptSite(REFIID riid, void** ppvObject) override;
    STDMETHODIMP SetScriptState(SCRIPTSTATE ss) override;
    STDMETHODIMP GetScriptState(SCRIPTSTATE* pssState) override;
    STDMETHODIMP Close() override;
    STDMETHODIMP AddNamedItem(LPCOLESTR pstrName, DWORD dwFlags) override;
    STDMETHODIMP AddTypeLib(REFGUID rguidTypeLib, DWORD dwMajor, DWORD dwMinor, DWORD dwFlags) override;
    STDMETHODIMP GetScriptDispatch(LPCOLESTR pstrItemName, IDispatch** ppdisp) override;
    STDMETHODIMP GetCurrentScriptThreadID(SCRIPTTHREADID* pstidThread) override;
    STDMETHODIMP GetScriptThreadID(DWORD dwWin32ThreadId, SCRIPTTHREADID* pstidThread) override;
    STDMETHODIMP GetScriptThreadState(SCRIPTTHREADID stidThread, SCRIPTTHREADSTATE* pstsState) override;
    STDMETHODIMP InterruptScriptThread(SCRIPTTHREADID stidThread, const EXCEPINFO* pexcepinfo, DWORD dwFlags) override;
    STDMETHODIMP Clone(IActiveScript** ppscript) override;

    // IActiveScriptParse
    STDMETHODIMP InitNew() override;
    STDMETHODIMP AddScriptlet(LPCOLESTR pstrDefaultName, LPCOLESTR pstrCode, LPCOLESTR pstrItemName,
                              LPCOLESTR pstrSubItemName, LPCOLESTR pstrEventName, LPCOLESTR pstrDelimiter,
                              DWORD_PTR dwSourceContextCookie, ULONG ulStartingLineNumber, DWORD dwFlags,
                              BSTR* pbstrName, EXCEPINFO* pexcepinfo) override;
    STDMETHODIMP ParseScriptText(LPCOLESTR pstrCode, LPCOLESTR pstrItemName, IUnknown* punkContext,
                                 LPCOLESTR pstrDelimiter, DWORD_PTR dwSourceContextCookie,
                                 ULONG ulStartingLineNumber, DWORD dwFlags, VARIANT* pvarResult,
                                 EXCEPINFO* pexcepinfo) override;

    struct NamedItem {
        std::u16string name;
        DWORD flags = 0;
        IDispatch* object = nullptr; // fetched from the site on first use; one reference held
        bool fetched = false;
    };

    // Hands the error to the site: SCRIPT_E_REPORTED when the site took it, else
    // DISP_E_EXCEPTION with the record copied into pexcepinfo (when given).
    HRESULT ReportError(const ErrorRecord& error, EXCEPINFO* pexcepinfo);
    // The window for message boxes: the site's IActiveScriptSiteWindow, else null.
    HWND SiteWindow();
    // The object of a named item (no reference added; null when the site has none).
    IDispatch* ItemObject(size_t index);
    const std::vector<NamedItem>& Items() const { return m_items; }
    SCRIPTSTATE State() const { return m_state; }
    bool Started() const { return m_state == SCRIPTSTATE_STARTED || m_state == SCRIPTSTATE_CONNECTED ||
                                  m_state == SCRIPTSTATE_DISCONNECTED; }
    // Runs the script's procedure of an event with the event's arguments (by-reference ones
    // written back); S_OK without running anything when the script has no such procedure or
    // the engine is not connected.
    HRESULT RunEventHandler(const std::u16string& procedure, DISPPARAMS* params, VARIANT* result, EXCEPINFO* ei);
    // OnEnterScript / OnLeaveScript around a run from outside.
    void EnterScript();
    void LeaveScript();

protected:
    EngineBase();
    virtual ~EngineBase();

    // Compiles the text. On a syntax error it reports (ReportError) and answers its result;
    // otherwise the code runs now when the engine has started, or when it starts.
    virtual HRESULT DoParse(std::u16string_view code, DWORD_PTR context, ULONG startLine, DWORD flags,
                            VARIANT* pvarResult, EXCEPINFO* pexcepinfo) = 0;
    // Runs the code parsed before the start.
    virtual void DoStart() = 0;
    virtual void DoConnect() {}
    virtual void DoDisconnect() {}
    virtual HRESULT DoGetScriptDispatch(IDispatch** ppdisp) = 0;
    // Drops every compiled unit and runtime state (Close, or back to INITIALIZED).
    virtual void DoReset() = 0;
    virtual const char16_t* LanguageName() const = 0;

private:
    void ChangeState(SCRIPTSTATE ss);
    void ReleaseItems();
    // Event sources follow the connected state: connected on entering it, dropped on leaving.
    void Connect();
    void Disconnect();
    void ConnectItem(const NamedItem& item);

    std::atomic<ULONG> m_refs{1};
    IActiveScriptSite* m_site = nullptr;
    SCRIPTSTATE m_state = SCRIPTSTATE_UNINITIALIZED;
    std::vector<NamedItem> m_items;
    std::vector<EventSink*> m_sinks; // one reference each, while connected
    int m_enterDepth = 0;
};

} // namespace qvscript
