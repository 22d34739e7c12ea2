// The message system's side of the download-and-run jobs: at launch and exit the recorded jobs
// still pending are handed to the download manager when their occasion has come.
#include "libs/inmsg/system/MessagingSystem.h"

#include "libs/inmsg/jobs/DimJob.h"
#include "libs/inmsg/store/MCXCore.h"
#include "libs/inmsg/util/FolderUtil.h"
#include "libs/inmsg/util/McxUtil.h"
#include "libs/inmsg/xml/MessageQueries.h"

#include "platform/win/Registry.h"
#include "platform/win/WFormat.h"
#include "platform/win/WinError.h"

using namespace MRVMCX;

int CMessagingSystem::ProcessPendingJobs(int trigger)
{
    if (!m_data)
        return -1;
    WMCXCoreBase* store = Store();
    const std::u16string settingsKey = store ? store->SettingsKey() : std::u16string();
    std::vector<std::u16string> orphans, started, updates;
    HKEY key = nullptr;
    if (!settingsKey.empty() &&
        RegOpenKeyExW(HKEY_CURRENT_USER, (settingsKey + u"\\DIM\\PendingJobs").c_str(), 0, KEY_READ, &key) ==
            ERROR_SUCCESS) {
        for (DWORD index = 0;; ++index) {
            WCHAR name[2049];
            DWORD length = 2049;
            if (RegEnumKeyExW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
                break;
            const std::u16string job(name, length);
            DWORD state = 0;
            if (!ReadRegistryValue(key, job.c_str(), u"state", state) || state > 2)
                continue;
            NodePtr message = FindMessageById(m_messages, job);
            if (!message) {
                orphans.push_back(job);
            } else if (state == 1 || state == 2) {
                started.push_back(job);
            } else if (trigger == 0 && GetMessageType(message) == u"Update") {
                CDimJobInfo info;
                info.SetName(job);
                info.SetBaseKey(settingsKey);
                if (!info.IsCanceled())
                    updates.push_back(job);
            }
        }
        RegCloseKey(key);
    }
    if (started.size() == 1) {
        RunPendingJob(started.front(), trigger);
    } else if (started.size() >= 2 && m_callback) {
        const std::u16string names = ListRunnableJobs(started, trigger);
        if (names.find(u',') == std::u16string::npos) {
            if (!names.empty())
                RunPendingJob(names, trigger);
        } else {
            SetArchiveMessageIdList(names.c_str());
            m_callback->ShowMessageArchive();
        }
    } else if (started.size() >= 2) {
        RunPendingJobs(started, trigger);
    }
    RunPendingJobs(updates, trigger);
    RunPendingJobs(orphans, trigger);
    return 0;
}

void CMessagingSystem::RunPendingJobs(const std::vector<std::u16string>& jobs, int trigger)
{
    for (const std::u16string& job : jobs)
        RunPendingJob(job, trigger);
}

std::u16string CMessagingSystem::FindJobParameters(const std::u16string& jobName)
{
    WMCXCoreBase* store = Store();
    if (!store)
        return {};
    WCHAR common[MAX_PATH] = {};
    GetCommonAppDataFolder(common);
    const std::u16string folder = store->Replace(qvwin::Format(u"%s\\Morvo\\Downloads\\<License>_<SourceID>", common));
    const std::u16string path = folder + u"\\" + jobName + u"\\dim_params.xml";
    // Only a parameters file of this user, in a folder of the jobs.
    if (path.size() >= MAX_PATH || !IsContainedRelativePath(jobName) || jobName.find_first_of(u"\\/") != std::u16string::npos ||
        !IsOwnFile(path.c_str()))
        return {};
    return path;
}

void CMessagingSystem::RunPendingJob(const std::u16string& jobName, int trigger)
{
    const std::u16string parameters = FindJobParameters(jobName);
    WMCXCoreBase* store = Store();
    if (parameters.empty() || !store)
        return;
    WCHAR folder[MAX_PATH] = {};
    int capacity = MAX_PATH;
    store->GetProgramFolder(folder, capacity);
    const std::u16string arguments = u"-file=\"" + parameters + u"\"" + qvwin::Format(u" -launch=%d ", trigger);
    StartDownloadManager(folder, arguments.c_str(), FALSE);
}

std::u16string CMessagingSystem::ListRunnableJobs(const std::vector<std::u16string>& jobs, int trigger)
{
    std::u16string names;
    for (const std::u16string& job : jobs) {
        const std::u16string parameters = FindJobParameters(job);
        if (parameters.empty())
            continue;
        CDimJob dimJob;
        dimJob.LoadParams(parameters);
        dimJob.SetLaunchTrigger(trigger);
        if (!dimJob.ShouldInstall())
            continue;
        if (!names.empty())
            names += u',';
        names += job;
    }
    return names;
}

int CMessagingSystem::GetDownloadJobStatus(const std::u16string& jobName)
{
    WMCXCoreBase* store = Store();
    CDimJobInfo info;
    info.SetName(jobName);
    info.SetBaseKey(store ? store->SettingsKey() : std::u16string());
    info.LoadState();
    return info.GetState();
}
