// Download-and-run jobs: the parameters file "dim_params.xml", the job record in the registry
// (below the job's base key: "\DIM\PendingJobs\<name>" with "state" and "SubJobs",
// "\DIM\Canceled\" with a flag per name), the install decision for an occasion, and the
// download-job log "DIMLog.txt".
#pragma once

#include "platform/win/WinDef.h"

#include <cstdint>
#include <string>
#include <vector>

// Occasion codes: 0 a program starts, 1 it ends, 2 the user asked, 3 log-on, 4 none.
int DimTriggerCode(const std::u16string& name);

class CDimJobInfo {
public:
    CDimJobInfo();
    virtual ~CDimJobInfo();

    void SetName(const std::u16string& name) { m_name = name; }
    void SetBaseKey(const std::u16string& key) { m_baseKey = key; }
    const std::u16string& GetBaseKey() const { return m_baseKey; }
    // "DefaultJob" for an empty name.
    std::u16string GetName() const;
    std::u16string GetPendingKey() const;
    std::u16string GetCanceledKey() const;
    // -1 when the record or its "state" is missing.
    void LoadState();
    void SaveState();
    int GetState() const { return m_state; }
    void SetState(int state) { m_state = state; }
    void DeletePending();
    void SetCanceled(bool canceled);
    bool IsCanceled() const;

private:
    std::u16string m_name;
    std::u16string m_baseKey;
    int m_state = -1;
};

struct CDimDownload {
    std::u16string url;
    std::u16string saveas;
    int64_t size = 0;
    GUID transferId{};
};

struct CDimRunCommand {
    std::u16string name;
    std::u16string param;
};

struct CDimRunCommands {
    std::u16string initialTrigger;
    std::u16string resumptionTrigger;
    bool silent = false;
    std::u16string runOption;
    std::u16string installPage;
    std::vector<CDimRunCommand> commands;
};

class CDimJob {
public:
    CDimJob();
    virtual ~CDimJob();

    // True when the file was complete; what was read before a failure stays.
    bool LoadParams(const std::u16string& path);
    void LoadState();
    void SaveState();
    void SetStateAndSave(int state);
    void ForgetTransfer(const GUID& id);
    void SetLaunchTrigger(int code) { m_launchTrigger = code; }
    int GetLaunchTrigger() const { return m_launchTrigger; }
    // The resumption trigger in state 2, else the initial one.
    std::u16string GetTriggerName() const;
    int GetTriggerCode() const { return DimTriggerCode(GetTriggerName()); }
    // Whether the download manager is to run the job on the current occasion (logged).
    bool ShouldInstall();
    std::u16string GetName() const { return m_info.GetName(); }

    std::vector<CDimDownload> downloads;
    bool downloadsSilent = false;
    std::u16string downloadsResumptionTrigger;
    std::u16string bitsLearnMorePage, downloadPage, noEnoughSpacePage, serviceErrorPage, localErrorPage,
        accessErrorPage, cancelConfirmPage;
    CDimRunCommands runCommands;
    std::u16string title, downloadUrl, downloadDir;
    CDimJobInfo& Info() { return m_info; }

private:
    int m_launchTrigger = 4;
    CDimJobInfo m_info;
};

// The process-wide job log in the user's private temporary folder, opened on the first write.
void DimLogWrite(const std::u16string& text, bool lineEnd);
void DimLogClose();
