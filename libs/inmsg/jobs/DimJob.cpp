#include "libs/inmsg/jobs/DimJob.h"

#include "libs/inmsg/util/McxUtil.h"
#include "libs/inmsg/xml/MsgXml.h"

#include "platform/com/Guid.h"
#include "platform/win/File.h"
#include "platform/win/Registry.h"
#include "platform/win/Utf.h"
#include "platform/win/WFormat.h"
#include "platform/win/WString.h"

#include <cstring>
#include <mutex>

using namespace MRVMCX;

int DimTriggerCode(const std::u16string& name)
{
    if (name == u"app_launch")
        return 0;
    if (name == u"app_exit")
        return 1;
    if (name == u"logon")
        return 3;
    return 4;
}

// ---- CDimJobInfo ----

CDimJobInfo::CDimJobInfo() = default;
CDimJobInfo::~CDimJobInfo() = default;

std::u16string CDimJobInfo::GetName() const
{
    return m_name.empty() ? u"DefaultJob" : m_name;
}

std::u16string CDimJobInfo::GetPendingKey() const
{
    return m_baseKey + u"\\DIM\\PendingJobs\\" + GetName();
}

std::u16string CDimJobInfo::GetCanceledKey() const
{
    return m_baseKey + u"\\DIM\\Canceled\\";
}

void CDimJobInfo::LoadState()
{
    DWORD state = 0;
    m_state = ReadRegistryValue(HKEY_CURRENT_USER, GetPendingKey().c_str(), u"state", state) ? int(state) : -1;
}

void CDimJobInfo::SaveState()
{
    WriteRegistryDword(HKEY_CURRENT_USER, GetPendingKey().c_str(), u"state", DWORD(m_state));
}

void CDimJobInfo::DeletePending()
{
    RegDeleteTreeW(HKEY_CURRENT_USER, GetPendingKey().c_str());
}

void CDimJobInfo::SetCanceled(bool canceled)
{
    WriteRegistryDword(HKEY_CURRENT_USER, GetCanceledKey().c_str(), m_name.empty() ? nullptr : m_name.c_str(),
                       canceled ? 1 : 0);
}

bool CDimJobInfo::IsCanceled() const
{
    DWORD flag = 0;
    return ReadRegistryValue(HKEY_CURRENT_USER, GetCanceledKey().c_str(), m_name.empty() ? nullptr : m_name.c_str(),
                             flag) &&
           flag != 0;
}

// ---- CDimJob ----

CDimJob::CDimJob() = default;
CDimJob::~CDimJob() = default;

namespace {

// Reads one attribute into out; false (out unchanged) when it is missing.
bool ReadAttribute(IXMLDOMNode* element, const char16_t* name, std::u16string& out)
{
    if (!HasAttribute(element, name))
        return false;
    out = AttributeText(element, name);
    return true;
}

void ReadOptional(IXMLDOMNode* element, const char16_t* name, std::u16string& out)
{
    ReadAttribute(element, name, out);
}

} // namespace

bool CDimJob::LoadParams(const std::u16string& path)
{
    DocumentPtr doc;
    if (!CreateDocument(doc).IsOk())
        return false;
    LoadXMLFileInto(doc, path); // a missing or malformed file leaves the document empty
    NodePtr params = SelectSingle(doc, u"//dim_params");
    if (!params)
        return false;
    bool ok = true;
    std::u16string text;
    if (ReadAttribute(params, u"base_regkey", text))
        m_info.SetBaseKey(text);
    else
        ok = false;
    if (ReadAttribute(params, u"id", text))
        m_info.SetName(text);
    else
        ok = false;
    ok = ReadAttribute(params, u"title", title) && ok;
    ok = ReadAttribute(params, u"download_url", downloadUrl) && ok;
    ok = ReadAttribute(params, u"download_dir", downloadDir) && ok;

    if (ok) {
        NodePtr list = SelectSingle(doc, u"//dim_params/downloads");
        if (!list) {
            ok = false;
        } else {
            downloadsSilent = false;
            std::u16string silent;
            if (ReadAttribute(list, u"silent", silent))
                downloadsSilent = silent != u"0";
            ReadOptional(list, u"resumption_trigger", downloadsResumptionTrigger);
            ReadOptional(list, u"bitslearnmore_ui_path", bitsLearnMorePage);
            ReadOptional(list, u"download_ui_path", downloadPage);
            ReadOptional(list, u"noenoughspace_ui_path", noEnoughSpacePage);
            ReadOptional(list, u"serviceerr_ui_path", serviceErrorPage);
            ReadOptional(list, u"localerr_ui_path", localErrorPage);
            ReadOptional(list, u"accesserr_ui_path", accessErrorPage);
            ReadOptional(list, u"cancelconfirm_ui_path", cancelConfirmPage);
        }
    }
    if (ok) {
        for (const NodePtr& element : SelectAll(doc, u"//dim_params/downloads/download")) {
            CDimDownload download;
            if (!ReadAttribute(element, u"url", download.url))
                ok = false;
            std::u16string size;
            if (!ReadAttribute(element, u"size", size) || size.empty())
                ok = false;
            else
                download.size = _wtoi64(size.c_str());
            ReadOptional(element, u"saveas", download.saveas);
            if (ok)
                downloads.push_back(download);
        }
    }
    if (ok) {
        NodePtr commands = SelectSingle(doc, u"//dim_params/runcommands");
        if (!commands) {
            ok = false;
        } else {
            if (!ReadAttribute(commands, u"initial_trigger", runCommands.initialTrigger))
                runCommands.initialTrigger = u"app_exit";
            if (!ReadAttribute(commands, u"resumption_trigger", runCommands.resumptionTrigger))
                runCommands.resumptionTrigger = u"logon";
            runCommands.silent = false;
            std::u16string silent;
            if (ReadAttribute(commands, u"silent", silent))
                runCommands.silent = silent == u"1";
            ok = ReadAttribute(commands, u"run_option", runCommands.runOption) && ok;
            ok = ReadAttribute(commands, u"install_ui_path", runCommands.installPage) && ok;
        }
    }
    if (ok) {
        for (const NodePtr& element : SelectAll(doc, u"//dim_params/runcommands/runcommand")) {
            CDimRunCommand command;
            ok = ReadAttribute(element, u"name", command.name) && ok;
            ok = ReadAttribute(element, u"param", command.param) && ok;
            if (ok)
                runCommands.commands.push_back(command);
        }
    }
    if (!ok)
        return false;
    LoadState();
    return true;
}

void CDimJob::LoadState()
{
    m_info.LoadState();
    const std::u16string subJobs = m_info.GetPendingKey() + u"\\SubJobs";
    for (size_t i = 0; i < downloads.size(); ++i) {
        const std::string index = std::to_string(i);
        const WStringEx text =
            ReadRegistryString(HKEY_CURRENT_USER, subJobs.c_str(), std::u16string(index.begin(), index.end()).c_str());
        GUID id{};
        if (!text.IsEmpty() && !qvcom::ParseGuid(text.Str(), id))
            id = GUID{};
        downloads[i].transferId = id;
    }
}

void CDimJob::SaveState()
{
    m_info.SaveState();
    const std::u16string subJobs = m_info.GetPendingKey() + u"\\SubJobs";
    for (size_t i = 0; i < downloads.size(); ++i) {
        const std::string index = std::to_string(i);
        std::u16string text = qvcom::GuidToString(downloads[i].transferId);
        for (char16_t& c : text)
            c = qvwin::ToUpper(c);
        WriteRegistryString(HKEY_CURRENT_USER, subJobs.c_str(), std::u16string(index.begin(), index.end()).c_str(),
                            text.c_str());
    }
}

void CDimJob::SetStateAndSave(int state)
{
    m_info.SetState(state);
    SaveState();
}

void CDimJob::ForgetTransfer(const GUID& id)
{
    for (CDimDownload& download : downloads)
        if (std::memcmp(&download.transferId, &id, sizeof(GUID)) == 0)
            download.transferId = GUID{};
    SaveState();
}

std::u16string CDimJob::GetTriggerName() const
{
    return m_info.GetState() == 2 ? runCommands.resumptionTrigger : runCommands.initialTrigger;
}

bool CDimJob::ShouldInstall()
{
    const int t = m_launchTrigger;
    const int j = GetTriggerCode();
    const bool userExplicit = t == 2 && !downloadsSilent;
    if (!userExplicit && j != t) {
        DimLogWrite(qvwin::Format(u"Skipping install because DIM launch trigger is %d and resume trigger is %d", t, j), true);
        return false;
    }
    if (m_info.GetState() == 3) {
        DimLogWrite(qvwin::Format(u"Skipping installation because DIM job %s is already installed ", GetName().c_str()),
                    true);
        return false;
    }
    if (userExplicit) {
        DimLogWrite(
            qvwin::Format(u"Installing job because it is user explicit (DIM launch trigger %d and resume trigger %d)", t, j),
            true);
        return true;
    }
    DimLogWrite(qvwin::Format(u"Installing job because DIM launch trigger %d  matches the resume trigger %d", t, j), true);
    return true;
}

// ---- the job log ----

namespace {

struct DimLog {
    std::mutex lock;
    bool tried = false;
    bool closed = false;
    std::u16string path;
};

DimLog& Log()
{
    static DimLog log;
    return log;
}

} // namespace

void DimLogWrite(const std::u16string& text, bool lineEnd)
{
    DimLog& log = Log();
    std::lock_guard guard(log.lock);
    if (log.closed)
        return;
    if (!log.tried) {
        log.tried = true;
        const std::u16string folder = GetPrivateTempFolder();
        if (!folder.empty())
            log.path = folder + u"DIMLog.txt";
    }
    if (log.path.empty())
        return;
    HANDLE file = CreateFileW(log.path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    SetFilePointer(file, 0, nullptr, FILE_END);
    std::string bytes = qvwin::ToUtf8(text);
    if (lineEnd)
        bytes += "\r\n";
    DWORD written = 0;
    WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

void DimLogClose()
{
    DimLog& log = Log();
    std::lock_guard guard(log.lock);
    log.closed = true;
}
