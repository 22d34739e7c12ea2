/*
 * Takes a job from its parameters file to its installed state, with RunJob in charge and the other
 * functions as its steps. The XML is read into a Job, whose paths and names are checked before
 * anything is fetched; then each file and its signature are downloaded, all signatures are
 * verified, and the commands run one after another. A failing step ends the run with its own
 * Outcome. JobRecord notes the progress in the registry, and a failure after the downloads have
 * begun leaves the state at kInterrupted.
 */
#include "support/dim/DimJobRunner.h"

#include "platform/com/Guid.h"
#include "platform/win/File.h"
#include "platform/win/GlobalMemory.h"
#include "platform/win/Path.h"
#include "platform/win/Process.h"
#include "platform/win/Registry.h"
#include "platform/win/Security.h"
#include "platform/win/ShlObj.h"
#include "platform/win/Sync.h"
#include "platform/win/Utf.h"
#include "platform/win/WString.h"
#include "platform/win/WinError.h"
#include "platform/wininet/WinInet.h"
#include "support/xmlsafe/XmlSafe.h"

#include <libxml/tree.h>
#include <sodium.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>

namespace qvdim {

namespace {

// A signature is 128 hexadecimal digits; the rest is room for white space, which FromHex drops.
constexpr size_t kMaxSignatureBytes = 1024;
// 4 GiB. The cast comes before the shift because 1 << 32 does not fit an int.
constexpr int64_t kMaxDownloadBytes = int64_t(1) << 32;

// Tells a missing attribute from an empty one through `present`, as both return an empty string.
// xmlGetProp returns an allocated copy, which is freed here.
std::string Attr(xmlNodePtr node, const char* name, bool& present)
{
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    present = value != nullptr;
    std::string out = value ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return out;
}

// Searches depth first in document order with its own stack, so deep nesting does not use up the
// call stack. The start node must not be null; it may be the document itself, whose leading fields
// are laid out like a node's.
xmlNodePtr FindElement(xmlNodePtr node, const char* name)
{
    std::vector<xmlNodePtr> work{node};
    while (!work.empty()) {
        xmlNodePtr n = work.back();
        work.pop_back();
        if (n->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(n->name), name) == 0)
            return n;
        std::vector<xmlNodePtr> children;
        for (xmlNodePtr c = n->children; c; c = c->next)
            children.push_back(c);
        // Pushed in reverse so that the first child is popped next: children a, b go in as b, a,
        // and a is visited before b.
        work.insert(work.end(), children.rbegin(), children.rend());
    }
    return nullptr;
}

// Looks at direct children only and keeps their order. A null parent gives an empty list, so a
// caller can pass on an element it did not find.
std::vector<xmlNodePtr> Children(xmlNodePtr parent, const char* name)
{
    std::vector<xmlNodePtr> out;
    for (xmlNodePtr c = parent ? parent->children : nullptr; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(c->name), name) == 0)
            out.push_back(c);
    return out;
}

std::u16string W(const std::string& s)
{
    return qvwin::FromUtf8(s);
}

// Accepts both separators; a path without one gives an empty folder, which RunJob refuses.
std::u16string FolderOf(const std::u16string& path)
{
    const size_t slash = path.find_last_of(u"\\/");
    return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash);
}

// Makes two spellings of a folder comparable: "C:/Jobs/A/" becomes "c:\jobs\a". This works on the
// text alone, so a path that reaches the same folder through ".." compares as different.
std::u16string Normal(std::u16string path)
{
    std::replace(path.begin(), path.end(), u'/', u'\\');
    while (path.size() > 1 && path.back() == u'\\')
        path.pop_back();
    for (char16_t& c : path)
        c = qvwin::ToLower(c);
    return path;
}

// Separators would lead out of the job's folder, and a colon could name a drive, so both are
// rejected along with the two dot names.
bool IsPlainFileName(const std::u16string& name)
{
    return !name.empty() && name != u"." && name != u".." && name.find_first_of(u"\\/:") == std::u16string::npos;
}

// The last segment of a URL's path, without query or fragment.
std::u16string NameFromUrl(const std::u16string& url)
{
    // "/a/tool.sh?v=2" gives "tool.sh". Without a query or fragment the search returns npos and
    // the whole URL is kept; one that ends in a slash gives an empty name.
    std::u16string path = url.substr(0, url.find_first_of(u"?#"));
    const size_t slash = path.rfind(u'/');
    return slash == std::u16string::npos ? std::u16string() : path.substr(slash + 1);
}

// Logging never stops a job: when the folder or the file cannot be opened, the line is dropped.
void Log(const std::u16string& line)
{
    WCHAR base[MAX_PATH] = {};
    if (SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, base) != S_OK)
        return;
    const std::u16string folder = std::u16string(base) + u"\\Morvo\\Temp";
    PSECURITY_DESCRIPTOR sd = nullptr;
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, FALSE};
    // A protected access list that grants full access to the owner alone and is inherited by what
    // is created inside. It applies to folders made here; CreateDirectoryW leaves existing ones as
    // they are.
    if (ConvertStringSecurityDescriptorToSecurityDescriptorW(u"D:P(A;OICI;GA;;;OW)", SDDL_REVISION_1, &sd, nullptr))
        sa.lpSecurityDescriptor = sd;
    CreateDirectoryW((std::u16string(base) + u"\\Morvo").c_str(), &sa);
    CreateDirectoryW(folder.c_str(), &sa);
    if (sd)
        LocalFree(sd);
    HANDLE file = CreateFileW((folder + u"\\DIMLog.txt").c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    SetFilePointer(file, 0, nullptr, FILE_END);
    const std::string bytes = qvwin::ToUtf8(u"DIM: " + line) + "\r\n";
    DWORD written = 0;
    WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

// The registry side of one job under the current user's key. Writes that fail are ignored, so the
// record reports on the run but does not steer it; only the cancel mark is read back.
class JobRecord {
public:
    // An empty id uses the key "DefaultJob" for the pending record and the default value of the
    // Canceled key for the cancel mark.
    explicit JobRecord(const Job& job)
        : m_pending(job.baseKey + u"\\DIM\\PendingJobs\\" + (job.id.empty() ? u"DefaultJob" : job.id)),
          m_canceled(job.baseKey + u"\\DIM\\Canceled\\"), m_name(job.id)
    {
    }
    bool IsCanceled() const
    {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, m_canceled.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return false;
        DWORD value = 0, size = sizeof value, type = 0;
        // Only a non-zero value of exactly four bytes cancels. A missing key or value, another
        // type or another length counts as not cancelled.
        const bool set = RegQueryValueExW(key, m_name.empty() ? nullptr : m_name.c_str(), nullptr, &type,
                                          reinterpret_cast<BYTE*>(&value), &size) == ERROR_SUCCESS &&
                         (type == REG_DWORD || type == REG_BINARY) && size == 4 && value != 0;
        RegCloseKey(key);
        return set;
    }
    void SetState(int state)
    {
        HKEY key = nullptr;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, m_pending.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
            ERROR_SUCCESS)
            return;
        const DWORD value = DWORD(state);
        RegSetValueExW(key, u"state", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
        RegCloseKey(key);
    }
    void SetTransfer(size_t index, const GUID& id)
    {
        HKEY key = nullptr;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, (m_pending + u"\\SubJobs").c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                            &key, nullptr) != ERROR_SUCCESS)
            return;
        std::u16string text = qvcom::GuidToString(id);
        for (char16_t& c : text)
            c = qvwin::ToUpper(c);
        const std::string digits = std::to_string(index);
        const std::u16string name(digits.begin(), digits.end());
        // The value is named by the download's index in decimal. The byte count includes the
        // terminating null, which a REG_SZ value is expected to store.
        RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                       DWORD((text.size() + 1) * sizeof(WCHAR)));
        RegCloseKey(key);
    }

private:
    std::u16string m_pending;
    std::u16string m_canceled;
    std::u16string m_name;
};

// The whole body of a 200 answer, at most `limit` bytes; false otherwise.
bool Fetch(HINTERNET session, const std::u16string& url, std::string& body, int64_t limit)
{
    HINTERNET file = InternetOpenUrlW(session, url.c_str(), nullptr, 0, INTERNET_FLAG_RELOAD, 0);
    if (!file)
        return false;
    DWORD status = 0, size = sizeof status;
    bool ok = HttpQueryInfoW(file, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr) &&
              status == HTTP_STATUS_OK;
    body.clear();
    char buffer[16384];
    DWORD got = 0;
    // A successful read of zero bytes marks the end of the body. The limit is tested after each
    // block, so a body of exactly `limit` bytes passes, and an oversized one is given up at most
    // one buffer beyond it.
    while (ok && (ok = InternetReadFile(file, buffer, sizeof buffer, &got)) && got) {
        body.append(buffer, got);
        if (int64_t(body.size()) > limit)
            ok = false;
    }
    InternetCloseHandle(file);
    return ok;
}

// Writes beside the target and renames at the end, so `path` never holds a half-written file. An
// empty body is valid and gives an empty file.
bool WriteWhole(const std::u16string& path, const std::string& bytes)
{
    const std::u16string part = path + u".part";
    HANDLE file = CreateFileW(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool ok = (bytes.empty() || WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr)) &&
                    written == bytes.size();
    // CloseHandle stands first so that it runs in every case, and because the file was opened
    // without sharing and must be closed before it can be moved or deleted.
    if (!CloseHandle(file) || !ok || !MoveFileExW(part.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        DeleteFileW(part.c_str());
        return false;
    }
    return true;
}

// A file that cannot be opened gives the same empty result as an empty file. ReadJob then fails to
// parse it, and RunJob still checks it against its signature.
std::string ReadWhole(const std::u16string& path)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    std::string bytes;
    if (file == INVALID_HANDLE_VALUE)
        return bytes;
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got)
        bytes.append(buffer, got);
    CloseHandle(file);
    return bytes;
}

// White space is dropped first, so a signature file may end in a line break. The digits must then
// fill `out` exactly: 64 bytes need 128 digits, and one more or less fails.
bool FromHex(const std::string& hex, unsigned char* out, size_t size)
{
    std::string trimmed;
    for (char c : hex)
        if (!std::isspace(static_cast<unsigned char>(c)))
            trimmed += c;
    size_t written = 0;
    return trimmed.size() == size * 2 &&
           sodium_hex2bin(out, size, trimmed.c_str(), trimmed.size(), nullptr, &written, nullptr) == 0 &&
           written == size;
}

} // namespace

// Unknown arguments are ignored, and the last one wins when an option is repeated. Without a
// launch option the occasion stays 4.
bool ParseArguments(const std::vector<std::u16string>& args, std::u16string& file, int& launch)
{
    file.clear();
    launch = 4;
    for (const std::u16string& arg : args) {
        if (arg.rfind(u"-file=", 0) == 0)
            file = arg.substr(6);
        else if (arg.rfind(u"-launch=", 0) == 0)
            launch = _wtoi(arg.substr(8).c_str());
    }
    // Removes one pair of quotes round the path. The length test keeps a single quote character
    // from counting as both ends.
    if (file.size() >= 2 && file.front() == u'"' && file.back() == u'"')
        file = file.substr(1, file.size() - 2);
    return !file.empty();
}

// Appends to the job's lists, so the caller must pass a fresh Job. On failure the job may be
// partly filled and only `reason` is meaningful.
bool ReadJob(const std::u16string& path, Job& job, std::string& reason)
{
    const std::string bytes = ReadWhole(path);
    auto parsed = qv::xmlsafe::ReadDocument(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), "dim_params.xml");
    if (!parsed.result) {
        reason = "not XML: " + parsed.result.error.reason;
        return false;
    }
    xmlNodePtr params = FindElement(reinterpret_cast<xmlNodePtr>(parsed.doc.get()), "dim_params");
    if (!params) {
        reason = "no dim_params";
        return false;
    }
    // Attr overwrites `present` on each call, so `all` gathers the results. Empty values pass;
    // only a missing attribute fails.
    bool present = true, all = true;
    job.baseKey = W(Attr(params, "base_regkey", present));
    all = all && present;
    job.id = W(Attr(params, "id", present));
    all = all && present;
    job.title = W(Attr(params, "title", present));
    all = all && present;
    // Must exist for the job to be complete, but its value is not used.
    Attr(params, "download_url", present);
    all = all && present;
    job.downloadDir = W(Attr(params, "download_dir", present));
    all = all && present;
    if (!all) {
        reason = "dim_params lacks an attribute";
        return false;
    }
    // The downloads element may be missing, which gives an empty list, whereas runcommands below
    // is required but may be empty.
    xmlNodePtr downloads = Children(params, "downloads").empty() ? nullptr : Children(params, "downloads").front();
    for (xmlNodePtr d : Children(downloads, "download")) {
        Download download;
        bool hasUrl = false, hasSize = false, hasName = false;
        download.url = W(Attr(d, "url", hasUrl));
        const std::string size = Attr(d, "size", hasSize);
        download.saveAs = W(Attr(d, "saveas", hasName));
        if (!hasUrl || !hasSize || size.empty()) {
            reason = "a download lacks its url or size";
            return false;
        }
        download.size = std::atoll(size.c_str());
        // The saveas attribute is optional; the name then comes from the URL, and RunJob checks
        // the result either way.
        if (download.saveAs.empty())
            download.saveAs = NameFromUrl(download.url);
        job.downloads.push_back(download);
    }
    xmlNodePtr commands = Children(params, "runcommands").empty() ? nullptr : Children(params, "runcommands").front();
    if (!commands) {
        reason = "no runcommands";
        return false;
    }
    for (xmlNodePtr c : Children(commands, "runcommand")) {
        Command command;
        bool hasName = false, hasParam = false;
        command.name = W(Attr(c, "name", hasName));
        command.param = W(Attr(c, "param", hasParam));
        if (!hasName || !hasParam) {
            reason = "a command lacks its name or param";
            return false;
        }
        job.commands.push_back(command);
    }
    return true;
}

// Succeeds as soon as one listed key matches. A malformed signature, a missing key list or a list
// without a match all give false.
bool VerifyWithTrustedKeys(const std::string& bytes, const std::string& signatureHex)
{
    // sodium_init returns 1 when the library is already initialised, so only a negative result is
    // a failure.
    if (sodium_init() < 0)
        return false;
    unsigned char signature[crypto_sign_BYTES];
    if (!FromHex(signatureHex, signature, sizeof signature))
        return false;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kTrustedKeysKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    bool verified = false;
    for (DWORD index = 0; !verified; ++index) {
        WCHAR name[256];
        DWORD nameLength = 256;
        BYTE data[512] = {};
        DWORD size = sizeof data - 2;
        DWORD type = 0;
        if (RegEnumValueW(key, index, name, &nameLength, nullptr, &type, data, &size) != ERROR_SUCCESS)
            break;
        // Values of another type, and below those that are not a key in hexadecimal, are passed
        // over so that they do not hide the keys after them.
        if (type != REG_SZ)
            continue;
        // A key of 64 digits stored with its null takes 130 bytes, which makes 65 characters; the
        // cut at the first null leaves the 64 digits.
        std::u16string text(reinterpret_cast<const WCHAR*>(data), size / sizeof(WCHAR));
        text = text.substr(0, text.find(u'\0'));
        unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
        if (!FromHex(qvwin::ToUtf8(text), publicKey, sizeof publicKey))
            continue;
        verified = crypto_sign_verify_detached(signature, reinterpret_cast<const unsigned char*>(bytes.data()),
                                               bytes.size(), publicKey) == 0;
    }
    RegCloseKey(key);
    return verified;
}

// The checks run from the cheapest to the most binding, and nothing is written to the job's record
// until all of them have passed. `launch` only goes into the log.
Outcome RunJob(const std::u16string& paramsPath, int launch)
{
    Log(u"Job " + paramsPath + u" for occasion " + W(std::to_string(launch)));
    const std::u16string folder = FolderOf(paramsPath);
    // Only the user's own parameters, in a folder no one else may write to.
    if (!qvwin::IsOwnedByCurrentUser(paramsPath) || folder.empty() || !qvwin::IsOwnedByCurrentUser(folder) ||
        qvwin::IsWritableByOthers(folder)) {
        Log(u"Refused: the parameters or their folder are not the user's own");
        return Outcome::Refused;
    }
    Job job;
    std::string reason;
    if (!ReadJob(paramsPath, job, reason)) {
        Log(u"Refused: " + W(reason));
        return Outcome::Refused;
    }
    // Files go only into the job's own folder, under plain names.
    if (Normal(job.downloadDir) != Normal(folder)) {
        Log(u"Refused: the download folder is not the job's folder");
        return Outcome::Refused;
    }
    // The parameters file's own name is refused in any letter case, because such a download would
    // overwrite it.
    for (const Download& download : job.downloads)
        if (!IsPlainFileName(download.saveAs) || _wcsicmp(download.saveAs.c_str(), u"dim_params.xml") == 0) {
            Log(u"Refused: a download names no plain file: " + download.saveAs);
            return Outcome::Refused;
        }
    JobRecord record(job);
    // Asked before the state is written, so a cancelled job keeps the state it had.
    if (record.IsCanceled()) {
        Log(u"Cancelled by the user: nothing is done");
        return Outcome::Cancelled;
    }
    record.SetState(kDownloading);

    HINTERNET session = InternetOpenW(u"DIM", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    std::vector<std::string> signatures(job.downloads.size());
    // Without a session the loop is skipped and the run ends as a failed download.
    bool fetched = session != nullptr;
    for (size_t i = 0; fetched && i < job.downloads.size(); ++i) {
        const Download& download = job.downloads[i];
        GUID transfer{};
        CoCreateGuid(&transfer);
        record.SetTransfer(i, transfer);
        std::string body;
        // The order matters: the file reaches the job's folder only after its length fits and its
        // signature has arrived. A declared size of zero or less leaves the length unchecked.
        fetched = Fetch(session, download.url, body, kMaxDownloadBytes) &&
                  (download.size <= 0 || int64_t(body.size()) == download.size) &&
                  Fetch(session, download.url + u".sig", signatures[i], int64_t(kMaxSignatureBytes)) &&
                  WriteWhole(folder + u"\\" + download.saveAs, body);
        if (!fetched)
            Log(u"Download failed: " + download.url);
    }
    if (session)
        InternetCloseHandle(session);
    if (!fetched) {
        record.SetState(kInterrupted);
        return Outcome::DownloadFailed;
    }
    // Every file is checked before anything runs.
    for (size_t i = 0; i < job.downloads.size(); ++i) {
        const std::u16string path = folder + u"\\" + job.downloads[i].saveAs;
        // Reads the file back from disk, so the check covers the bytes that will run and not the
        // download buffer. Signature i belongs to download i.
        if (!VerifyWithTrustedKeys(ReadWhole(path), signatures[i])) {
            Log(u"Not run: no trusted signature for " + job.downloads[i].saveAs);
            record.SetState(kInterrupted);
            return Outcome::SignatureFailed;
        }
    }
    for (const Command& command : job.commands) {
        // A command can start only one of the job's own downloads, matched without regard to case.
        const auto download = std::find_if(job.downloads.begin(), job.downloads.end(), [&](const Download& d) {
            return _wcsicmp(d.saveAs.c_str(), command.name.c_str()) == 0;
        });
        if (download == job.downloads.end()) {
            Log(u"Not run: the command names no downloaded file: " + command.name);
            record.SetState(kInterrupted);
            return Outcome::CommandFailed;
        }
        // Uses the download's spelling of the name, under which the file was written. Linux needs
        // the execute bit to start it, and 0700 gives it to the owner alone.
        const std::u16string program = folder + u"\\" + download->saveAs;
        ::chmod(qvwin::ToLinuxPath(program).c_str(), 0700);
        // A modifiable string, because CreateProcessW may write to its command line. The parameter
        // is added unquoted, so one with spaces can become several arguments.
        std::u16string commandLine = qvwin::QuoteArgument(program) + u" " + command.param;
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        // Starts at 1 so that a program that could not be started counts as a failed command.
        DWORD exitCode = 1;
        if (CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                           &startup, &process)) {
            // Waits without a time limit, so each command ends before the next one starts.
            WaitForSingleObject(process.hProcess, INFINITE);
            GetExitCodeProcess(process.hProcess, &exitCode);
            CloseHandle(process.hProcess);
            CloseHandle(process.hThread);
        }
        // The first failure stops the job: later commands do not run, and the effects of earlier
        // ones remain.
        if (exitCode != 0) {
            Log(u"Command failed: " + command.name);
            record.SetState(kInterrupted);
            return Outcome::CommandFailed;
        }
    }
    record.SetState(kInstalled);
    Log(u"Installed: " + job.title);
    return Outcome::Installed;
}

} // namespace qvdim
