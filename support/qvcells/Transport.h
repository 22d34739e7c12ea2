// CCTransportInterface: sessions that batch changes, and the routes to documents outside the
// sheet (remote references, transport requests between documents, data sources).
#pragma once

#include "support/qvcells/CTXProvider.h"

#include <string>

class CFile;
class CStringArray;
class CPtrArray;

class CCTransportInterface : public cells::CCTXProvider {
public:
    CCTransportInterface();
    ~CCTransportInterface() override;

    // ---- sessions: changes inside are recalculated and notified once, at the outer end ----
    virtual int BeginSession();
    virtual void EndSession();
    // Ends sessions until the count is `count`.
    virtual void EndSession(int count);
    int DoBeginSession() { return BeginSession(); }
    void DoEndSession(int count) { EndSession(count); }
    int GetSessionCount() const { return m_sessions; }
    // Change notifications of the sheet (views, the cells' change hooks).
    BOOL GetNotifyEnable() const { return m_notify; }
    void SetNotifyEnable(BOOL on) { m_notify = on; }

    // ---- transport between documents ----
    // Sends a request to the document a reference names; FALSE when none handled it.
    virtual BOOL DoTransport(const CCRef* ref, CFile* arg);
    // A request from another document (its bytes in `file`); TRUE when handled, and the
    // answer then replaces the request in the file. The request is answered from this
    // document's own items (GetTransportValue), else by the OnRemote* handlers (a data source
    // that overrides them serves its items so).
    virtual BOOL OnTransport(CFile* file);
    // The value of one of this document's items by its text ("A1", "B2..C5" with the index in
    // row order, a defined name, "Sheet2!A1"); FALSE when there is no such item.
    virtual BOOL GetTransportValue(std::u16string_view item, int index, CCCellValue& value);
    // The data sources of a kind this document offers to others (the engine offers none).
    virtual BOOL GetDataSources(CStringArray& out, int kind);
    virtual BOOL IsRemoteDocumentOpen(const CCRef* ref);

    // ---- remote items: the engine asks through the Do* calls, which a transport answers in
    //      the OnRemote* handlers (the defaults answer FALSE) ----
    BOOL DoRemoteGetValue(const CCRef* ref, CCCellValue& value, int index = 0) { return OnRemoteGetValue(ref, value, index); }
    BOOL DoRemoteIsValidRef(const CCRef* ref) { return OnRemoteIsValidRef(ref); }
    BOOL DoRemoteGetItems(const CCRef* ref, CStringArray& items) { return OnRemoteGetItems(ref, items); }
    WORD DoRemoteOpenRef(const CCRef* ref) { return OnRemoteOpenRef(ref); }
    BOOL DoRemoteRefSize(const CCRef* ref, WORD handle, SIZE& size) { return OnRemoteRefSize(ref, handle, size); }
    BOOL DoRemoteCloseRef(const CCRef* ref, WORD handle) { return OnRemoteCloseRef(ref, handle); }
    BOOL DoRemoteRegisterDependent(const CCRef* ref, const CCRef* dependent) { return OnRemoteRegisterDependent(ref, dependent); }
    BOOL DoRemoteUnRegisterDependent(const CCRef* ref, const CCRef* dependent)
    {
        return OnRemoteUnRegisterDependent(ref, dependent);
    }
    BOOL DoRemoteInitRecalc(const CCRef* ref) { return OnRemoteInitRecalc(ref); }
    BOOL DoRemoteGetDataSources(const CCRef* ref, CStringArray& out, int kinds) { return OnRemoteGetDataSources(ref, out, kinds); }
    BOOL DoRemoteGetFirstRecord(const CCRef* ref, WORD handle, CPtrArray& values) { return OnRemoteGetFirstRecord(ref, handle, values); }
    BOOL DoRemoteGetNextRecord(const CCRef* ref, WORD handle, CPtrArray& values) { return OnRemoteGetNextRecord(ref, handle, values); }
    BOOL DoRemoteGetPreviousRecord(const CCRef* ref, WORD handle, CPtrArray& values)
    {
        return OnRemoteGetPreviousRecord(ref, handle, values);
    }
    BOOL DoRemoteGetLastRecord(const CCRef* ref, WORD handle, CPtrArray& values) { return OnRemoteGetLastRecord(ref, handle, values); }
    BOOL DoRemoteGetRecord(const CCRef* ref, WORD handle, DWORD record, CPtrArray& values)
    {
        return OnRemoteGetRecord(ref, handle, record, values);
    }

    virtual BOOL IsValidRemoteRef(const CCRef* ref, DWORD flags = 0);
    virtual BOOL IsFunctionAvailable(DWORD functionId);
    // A remote item of another document ("doc"|"item"): by default asked of that document
    // through DoTransport (the request and its answer travel in one memory file).
    virtual BOOL OnRemoteIsValidRef(const CCRef* ref);
    virtual BOOL OnRemoteGetValue(const CCRef* ref, CCCellValue& value, int index);
    virtual BOOL OnRemoteGetDataSources(const CCRef* ref, CStringArray& out, int kinds);
    virtual BOOL OnRemoteGetItems(const CCRef* ref, CStringArray& items);
    virtual WORD OnRemoteOpenRef(const CCRef* ref);
    virtual BOOL OnRemoteGetFirstRecord(const CCRef* ref, WORD handle, CPtrArray& values);
    virtual BOOL OnRemoteGetNextRecord(const CCRef* ref, WORD handle, CPtrArray& values);
    virtual BOOL OnRemoteGetPreviousRecord(const CCRef* ref, WORD handle, CPtrArray& values);
    virtual BOOL OnRemoteGetLastRecord(const CCRef* ref, WORD handle, CPtrArray& values);
    virtual BOOL OnRemoteGetRecord(const CCRef* ref, WORD handle, DWORD record, CPtrArray& values);
    virtual BOOL OnRemoteRefSize(const CCRef* ref, WORD handle, SIZE& size);
    virtual BOOL OnRemoteNextValue(const CCRef* ref, WORD handle, CCCellValue& value);
    virtual BOOL OnRemoteCloseRef(const CCRef* ref, WORD handle);
    virtual BOOL OnRemoteRegisterDependent(const CCRef* ref, const CCRef* dependent);
    virtual BOOL OnRemoteUnRegisterDependent(const CCRef* ref, const CCRef* dependent);
    virtual BOOL OnRemoteInvalidateRef(const CCRef* ref);
    virtual BOOL OnRemoteMoveFormula(const CCRef* from, const CCRef* to);
    virtual BOOL OnRemoteMoveDependent(const CCRef* from, const CCRef* to);
    virtual BOOL OnRemoteIsSingleValue(const CCRef* ref);
    virtual BOOL OnRemoteInitRecalc(const CCRef* ref);
    virtual BOOL OnRemoteSetSourceValue(const CCRef* ref, const CCCellValue& value);
    virtual BOOL OnRemoteSetValueInCompound(const CCRef* ref, LPCWSTR field, DWORD record, const CCCellValue& value);

    // The sheet changed (the document is modified).
    virtual void SetDirty();
    // Called once after a recalculation batch that changed values.
    virtual void OnUpdateIdleRecalc();
    // A recalculation request for the remote items a document serves.
    virtual void DoRemoteInitRecalc();
    // A sheet of the workbook was renamed.
    virtual void UpdateOnRename(std::u16string_view oldName, std::u16string_view newName);

protected:
    // Called when the outermost session ends (the cell manager recalculates there).
    virtual void OnSessionEnd();

private:
    // Sends one request through DoTransport; the answer's value when asked for.
    BOOL TransportRequest(WORD code, const CCRef* ref, int index, CCCellValue* value, CStringArray* list = nullptr);
    int m_sessions = 0;
    BOOL m_notify = TRUE;
    // While a request from another document is answered, the handlers ask no one else.
    BOOL m_serving = FALSE;
};
