// CSModule: the spreadsheet's automation server module. It ties the automation objects' life to
// the application (every object holds the application's OLE lock), serves the Application class
// to this process only (a single-use class object while started for automation or to register),
// keeps the one application object in the running-object table until exit, and writes the
// registration scripts and the type library into the registry.
#pragma once

#include "platform/win/WinDef.h"

#include <vector>

struct IUnknown;
class CWnd;
class CSMultiDocTemplate;

namespace calcauto {

class CSAutoApp;

// Registry scripts of the module's resources (type "REGISTRY").
enum : UINT { kScriptWorkbook = 11467, kScriptApplication = 11468, kScriptServer = 11469 };

class CSModule {
public:
    static CSModule& Get();

    // The module start: the main thread noted and the chart property pages' class objects
    // registered for this process (any start: the chart commands open them); nothing else yet.
    void Start();
    BOOL IsStarted() const { return m_started; }
    // The Application class object, registered for this process when `flag` (an automation or
    // register-only start) is set; the Workbook class never gets one.
    void RegisterClassObjects(BOOL flag);
    // The process's application object (made once) entered in the running-object table.
    void CreateApplicationObject();
    // Start-up's hand-over: the main frame, the workbook template and whether the user
    // controls the program (neither embedded nor automated).
    void AttachApplication(CWnd* mainFrame, CSMultiDocTemplate* docTemplate, BOOL userControlled);
    // Scripts 11469, 11468, 11467 and the type library of the program file; the first failure
    // (a missing script, a path the registrar refuses), the rest still applied.
    HRESULT RegisterServer();
    // Shut-down: class objects (the pages' too) revoked, the running-object entry revoked, the user's lock on
    // the application object given back and the module ended.
    void Stop();

    // The application object while it exists; null otherwise.
    CSAutoApp* GetApplication() const { return m_app; }
    void OnApplicationGone(CSAutoApp* app);
    bool IsEnding() const { return m_ending; }

    LONG Lock();
    LONG Unlock();
    LONG GetLockCount() const { return m_lockCount; }

private:
    CSModule() = default;

    BOOL m_started = FALSE;
    bool m_ending = false;
    DWORD m_threadId = 0;
    LONG m_lockCount = 0;
    DWORD m_classCookie = 0;
    DWORD m_activeCookie = 0;
    std::vector<DWORD> m_pageCookies;
    CSAutoApp* m_app = nullptr;
};

// The "Application" class factory: it never makes a second application object.
// CLASS_E_NOAGGREGATION with an outer object, E_FAIL before the application object exists.
IUnknown* NewApplicationFactory();

} // namespace calcauto
