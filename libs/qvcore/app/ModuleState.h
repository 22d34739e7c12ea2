// The framework library's module state: one object for the process, holding the application,
// the document whose cells are being computed, the documents reached by data transport, and
// the cell and database managers of the framework services (installed by those services).
#pragma once

#include "platform/mfc/CString.h"
#include "platform/mfc/Array.h"

#include <functional>
#include <map>

class CQVApp;
class CQVDoc;
class CCTransportInterface;
class CCCellManager;
struct IDispatch;

// Documents reached by data transport, by upper-cased absolute path; each held with a
// reference. When the map goes, the documents the transport opened itself (not those the user
// had open) get "OnSaveWithoutPrompt" (errors ignored); all are released.
class CQVMapTransportFileNames {
public:
    CQVMapTransportFileNames();
    ~CQVMapTransportFileNames();
    // Null when the name is not in the map.
    IDispatch* Lookup(const CString& name) const;
    // Takes a reference of its own.
    void SetAt(const CString& name, IDispatch* disp, BOOL openedByTransport = FALSE);
    // Removes every entry that holds this interface.
    void RemoveDispatch(IDispatch* disp);
    void RemoveAll(BOOL saveFirst);
    int GetCount() const { return int(m_map.size()); }

private:
    struct Entry {
        IDispatch* disp;
        BOOL opened;
    };
    std::map<std::u16string, Entry> m_map;
};

struct CQV_MODULE_STATE {
    CQVApp* m_pApp = nullptr;
    // The document the cell manager computes for (CQVDoc::CCalcEngine sets and restores it).
    CQVDoc* m_pCurrentCalcDoc = nullptr;
    CQVMapTransportFileNames m_mapTransportFileNames;
    // The framework cell manager and database manager of the framework services; null until
    // those are installed.
    CCCellManager* m_pCellManager = nullptr;
    CCTransportInterface* m_pDBManager = nullptr;
    // Ends the sessions of the running-database table (its end-session operation with 0).
    std::function<void(int)> closeRunningDatabases;
    // The database bar's lists and texts.
    CStringArray m_dataSourceFields;
    CString m_strActiveField;
    CStringArray m_sortEntries;
    CString m_strSort;
    CStringArray m_filterEntries;
    CString m_strFilter;
    CString m_strLastMergeSourceName;
    CString m_strLastMergeSourceType;
    // Wait cursors during database work.
    BOOL m_bWaitCursor = TRUE;
};

CQV_MODULE_STATE* QVGetModuleState();
// The library's current application: the module state's when set, else MFC's (null when
// MFC's is not a CQVApp).
CQVApp* QVGetApp();
// Ends every session of the running-database table, when one is installed.
void QVCloseRunningDatabases(int count = 0);
