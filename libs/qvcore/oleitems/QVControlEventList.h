// The catalogue of an ActiveX control's events and methods, read from its type information,
// with a per-event switch that makes a log list box record each arrival of that event.
#pragma once

#include "platform/com/OleIdl.h"
#include "platform/com/OaIdl.h"
#include "platform/mfc/CString.h"

#include <vector>

struct ITypeInfo;

class CQVControlEventList {
public:
    // The catalogue takes no reference on the control.
    explicit CQVControlEventList(IOleObject* pControl) : m_pControl(pControl) {}
    ~CQVControlEventList();
    CQVControlEventList(const CQVControlEventList&) = delete;
    CQVControlEventList& operator=(const CQVControlEventList&) = delete;

    // Reads events and methods; FALSE without a control or without a default event interface.
    BOOL Build();
    // Adds a line to the log list box when the event is switched on (nothing without a box).
    void OnEvent(DISPID dispid, const DISPPARAMS* pParams, LCID lcid);
    // "Name (a, b)" from a function's names (its own first); empty when there are none.
    static CString SignatureLine(const BSTR* names, UINT count);

    IOleObject* m_pControl;
    IID m_iidEvents{};
    std::vector<CString> m_methodSignatures;
    std::vector<DISPID> m_methodIds;
    std::vector<CString> m_eventSignatures;
    std::vector<WORD> m_eventIds;
    std::vector<WORD> m_eventSwitches;
    ITypeInfo* m_pEventTypeInfo = nullptr; // only while building
    HWND m_hLogList = nullptr;
};
