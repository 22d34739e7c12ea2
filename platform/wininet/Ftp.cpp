// FTP over one control connection per connection handle: listings, file transfers, deletion
// and raw commands.
#include "platform/wininet/internal/Internet.h"

#include "platform/win/LastError.h"
#include "platform/win/Time.h"
#include "platform/win/Utf.h"
#include "platform/win/WinError.h"

#include "platform/wininet/internal/Curl.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <sstream>

using namespace qvinet;

namespace {

std::shared_ptr<Connection> FtpConnection(HINTERNET h)
{
    auto c = LookupAs<Connection>(h, Kind::FtpConnection);
    if (!c)
        SetLastError(Lookup(h) ? ERROR_INTERNET_INCORRECT_HANDLE_TYPE : ERROR_INVALID_HANDLE);
    return c;
}

// WinINet runs one transfer at a time on a connection.
bool Busy(Connection& c)
{
    auto open = c.openFile.lock();
    return open && !open->closed;
}

std::unique_ptr<Transfer> NewTransfer(Connection& c, const std::string& urlPath)
{
    auto t = std::make_unique<Transfer>(c.multi);
    t->Watch(&c.cancelled, c.session->receiveTimeoutMs);
    CURL* easy = t->Easy();
    const std::string url = "ftp://" + HostForUrl(c.host) + ":" + std::to_string(c.port) + "/" + urlPath;
    qvcurl::easy_setopt(easy, CURLOPT_URL, url.c_str());
    ApplySessionOptions(easy, *c.session, "ftp");
    if (!c.user.empty()) {
        qvcurl::easy_setopt(easy, CURLOPT_USERNAME, c.user.c_str());
        qvcurl::easy_setopt(easy, CURLOPT_PASSWORD, c.password.c_str());
    }
    if (!(c.flags & INTERNET_FLAG_PASSIVE))
        qvcurl::easy_setopt(easy, CURLOPT_FTPPORT, "-");
    return t;
}

// Runs a transfer to its end, collecting what it received.
bool RunToEnd(Transfer& t, std::string& received)
{
    t.Start(false);
    char buf[16384];
    size_t got = 0;
    bool ok = true;
    do {
        ok = t.Read(buf, sizeof buf, got);
        received.append(buf, got);
    } while (ok && got > 0);
    return ok && t.Result() == CURLE_OK;
}

bool Matches(const char16_t* pattern, const char16_t* name)
{
    // '*' and '?', case-sensitive as FTP servers are.
    if (!*pattern)
        return !*name;
    if (*pattern == u'*')
        return Matches(pattern + 1, name) || (*name && Matches(pattern, name + 1));
    if (*name && (*pattern == u'?' || *pattern == *name))
        return Matches(pattern + 1, name + 1);
    return false;
}

int MonthOf(const std::string& s)
{
    static const char* months[] = {"jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};
    for (int i = 0; i < 12; ++i)
        if (s.size() == 3 && strncasecmp(s.c_str(), months[i], 3) == 0)
            return i + 1;
    return 0;
}

void SetTime(WIN32_FIND_DATAW& d, int year, int month, int day, int hour, int minute)
{
    SYSTEMTIME st{};
    st.wYear = WORD(year);
    st.wMonth = WORD(month);
    st.wDay = WORD(day);
    st.wHour = WORD(hour);
    st.wMinute = WORD(minute);
    SystemTimeToFileTime(&st, &d.ftLastWriteTime);
    d.ftCreationTime = d.ftLastAccessTime = d.ftLastWriteTime;
}

void SetName(WIN32_FIND_DATAW& d, const std::string& name)
{
    std::string base = name;
    if (base.size() > 1 && base.back() == '/')
        base.pop_back();
    size_t slash = base.find_last_of('/');
    if (slash != std::string::npos && slash + 1 < base.size())
        base.erase(0, slash + 1);
    std::u16string wide = qvwin::FromUtf8(base);
    wide.resize(std::min<size_t>(wide.size(), MAX_PATH - 1));
    std::copy(wide.begin(), wide.end(), d.cFileName);
    d.cFileName[wide.size()] = 0;
}

void SetSize(WIN32_FIND_DATAW& d, unsigned long long size)
{
    d.nFileSizeLow = DWORD(size & 0xFFFFFFFFu);
    d.nFileSizeHigh = DWORD(size >> 32);
}

// One line of a LIST answer, in the Unix "ls -l" form or the MS-DOS form.
bool ParseListLine(const std::string& line, WIN32_FIND_DATAW& d)
{
    d = WIN32_FIND_DATAW{};
    std::istringstream in(line);
    std::vector<std::string> f;
    std::string w;
    while (f.size() < 8 && in >> w)
        f.push_back(w);
    std::string rest;
    std::getline(in, rest);
    rest.erase(0, rest.find_first_not_of(' '));
    if (f.size() >= 8 && f[0].size() >= 10 && std::strchr("-dlbcps", f[0][0])) {
        // drwxr-xr-x 2 owner group 4096 Jan 01 12:00 name
        std::string name = rest;
        if (f[0][0] == 'l') {
            size_t arrow = name.find(" -> ");
            if (arrow != std::string::npos)
                name.erase(arrow);
        }
        if (name.empty() || name == "." || name == "..")
            return false;
        d.dwFileAttributes = f[0][0] == 'd' ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
        SetSize(d, std::strtoull(f[4].c_str(), nullptr, 10));
        const int month = MonthOf(f[5]);
        int year = 0, hour = 0, minute = 0;
        if (f[7].find(':') != std::string::npos) {
            std::time_t now = std::time(nullptr);
            std::tm tm{};
            gmtime_r(&now, &tm);
            year = tm.tm_year + 1900;
            std::sscanf(f[7].c_str(), "%d:%d", &hour, &minute);
        } else {
            year = std::atoi(f[7].c_str());
        }
        if (month)
            SetTime(d, year, month, std::atoi(f[6].c_str()), hour, minute);
        SetName(d, name);
        return true;
    }
    if (f.size() >= 3 && f[0].size() >= 8 && std::isdigit(static_cast<unsigned char>(f[0][0])) &&
        f[0][2] == '-') {
        // 01-31-24  09:15AM  <DIR>  name   or   01-31-24  09:15AM  1234  name
        std::string name = f.size() > 3 ? f[3] : "";
        for (size_t i = 4; i < f.size(); ++i)
            name += " " + f[i];
        if (!rest.empty())
            name += (name.empty() ? "" : " ") + rest;
        if (name.empty() || name == "." || name == "..")
            return false;
        const bool dir = f[2] == "<DIR>";
        d.dwFileAttributes = dir ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
        if (!dir)
            SetSize(d, std::strtoull(f[2].c_str(), nullptr, 10));
        int mm = 0, dd = 0, yy = 0, hh = 0, mi = 0;
        char ampm[3] = {};
        std::sscanf(f[0].c_str(), "%d-%d-%d", &mm, &dd, &yy);
        std::sscanf(f[1].c_str(), "%d:%d%2s", &hh, &mi, ampm);
        if (ampm[0] == 'P' && hh < 12)
            hh += 12;
        if (ampm[0] == 'A' && hh == 12)
            hh = 0;
        SetTime(d, yy < 70 ? 2000 + yy : yy < 100 ? 1900 + yy : yy, mm, dd, hh, mi);
        SetName(d, name);
        return true;
    }
    return false;
}

// Sends one command on the control connection. libcurl is told to go on whatever the reply
// ("*"), so the reply's own code decides: below 400 succeeds.
// `type` ("TYPE I", "TYPE A" or empty) goes first.
BOOL RunCommand(Connection& c, const std::string& command, const std::string& type = {})
{
    if (Busy(c))
        return Fail(ERROR_FTP_TRANSFER_IN_PROGRESS);
    SetLastResponse({});
    auto t = NewTransfer(c, "");
    curl_slist* quote = type.empty() ? nullptr : qvcurl::slist_append(nullptr, type.c_str());
    quote = qvcurl::slist_append(quote, ("*" + command).c_str());
    qvcurl::easy_setopt(t->Easy(), CURLOPT_QUOTE, quote);
    qvcurl::easy_setopt(t->Easy(), CURLOPT_NOBODY, 1L);
    t->Start(false);
    const int rc = t->Result();
    t.reset();
    qvcurl::slist_free_all(quote);
    if (rc != CURLE_OK)
        return Fail(ErrorFor(rc));
    const int reply = LastResponseCode();
    return reply > 0 && reply < 400 ? TRUE : Fail(ERROR_INTERNET_EXTENDED_ERROR);
}

// A command's path as the server must see it: relative paths start at the log-on folder, not at
// the folder the last transfer left the connection in.
std::string FromEntry(const Connection& c, const std::string& path)
{
    if (!path.empty() && path[0] == '/')
        return path;
    std::string base = c.entryPath.empty() ? "/" : c.entryPath;
    if (base.back() != '/')
        base += '/';
    return base + path;
}

} // namespace

HINTERNET WINAPI FtpFindFirstFileW(HINTERNET hConnect, LPCWSTR lpszSearchFile, LPWIN32_FIND_DATAW lpFindFileData,
                                   DWORD, DWORD_PTR dwContext)
{
    auto c = FtpConnection(hConnect);
    if (!c)
        return nullptr;
    std::lock_guard g(c->mutex);
    if (Busy(*c)) {
        SetLastError(ERROR_FTP_TRANSFER_IN_PROGRESS);
        return nullptr;
    }
    std::string search = Utf8(lpszSearchFile);
    for (size_t i; (i = search.find("//")) != std::string::npos;)
        search.erase(i, 1);
    if (HasLineBreak(search)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // A pattern in the last part: list its folder and filter here; otherwise the server lists
    // the path (a folder's entries, or the file itself).
    std::string folder = search;
    std::u16string pattern;
    const size_t slash = search.find_last_of('/');
    const std::string last = slash == std::string::npos ? search : search.substr(slash + 1);
    if (last.find_first_of("*?") != std::string::npos) {
        folder = slash == std::string::npos ? std::string() : search.substr(0, slash + 1);
        pattern = qvwin::FromUtf8(last);
    }
    auto t = NewTransfer(*c, "");
    qvcurl::easy_setopt(t->Easy(), CURLOPT_CUSTOMREQUEST, folder.empty() ? "LIST" : ("LIST " + folder).c_str());
    std::string listing;
    if (!RunToEnd(*t, listing)) {
        // A path the server does not have lists nothing.
        const int rc = t->Result();
        SetLastError(rc == CURLE_REMOTE_FILE_NOT_FOUND || rc == CURLE_FTP_COULDNT_RETR_FILE ||
                             rc == CURLE_REMOTE_ACCESS_DENIED || rc == CURLE_OK
                         ? ERROR_NO_MORE_FILES
                         : ErrorFor(rc));
        return nullptr;
    }
    auto find = std::make_shared<FindHandle>();
    find->kind = Kind::FtpFind;
    find->parent = c->id;
    find->context = dwContext;
    find->callback = c->callback;
    std::istringstream lines(listing);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        WIN32_FIND_DATAW d;
        if (ParseListLine(line, d) && (pattern.empty() || Matches(pattern.c_str(), d.cFileName)))
            find->entries.push_back(d);
    }
    if (find->entries.empty()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return nullptr;
    }
    if (lpFindFileData)
        *lpFindFileData = find->entries[0];
    find->next = 1;
    return Register(find);
}

BOOL WINAPI InternetFindNextFileW(HINTERNET hFind, LPVOID lpvFindData)
{
    auto find = LookupAs<FindHandle>(hFind, Kind::FtpFind);
    if (!find)
        return Fail(Lookup(hFind) ? ERROR_INTERNET_INCORRECT_HANDLE_TYPE : ERROR_INVALID_HANDLE);
    if (!lpvFindData)
        return Fail(ERROR_INVALID_PARAMETER);
    std::lock_guard g(find->mutex);
    if (find->next >= find->entries.size())
        return Fail(ERROR_NO_MORE_FILES);
    *static_cast<WIN32_FIND_DATAW*>(lpvFindData) = find->entries[find->next++];
    return TRUE;
}

HINTERNET WINAPI FtpOpenFileW(HINTERNET hConnect, LPCWSTR lpszFileName, DWORD dwAccess, DWORD dwFlags,
                              DWORD_PTR dwContext)
{
    auto c = FtpConnection(hConnect);
    if (!c)
        return nullptr;
    std::lock_guard g(c->mutex);
    const std::string path = Utf8(lpszFileName);
    if (path.empty() || HasLineBreak(path) || (dwAccess != GENERIC_READ && dwAccess != GENERIC_WRITE)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (Busy(*c)) {
        SetLastError(ERROR_FTP_TRANSFER_IN_PROGRESS);
        return nullptr;
    }
    auto f = std::make_shared<FileHandle>();
    f->kind = Kind::FtpFile;
    f->parent = c->id;
    f->context = dwContext;
    f->callback = c->callback;
    f->connection = c;
    f->upload = dwAccess == GENERIC_WRITE;
    f->transfer = NewTransfer(*c, FtpUrlPath(path));
    if ((dwFlags & 3) == FTP_TRANSFER_TYPE_ASCII)
        qvcurl::easy_setopt(f->transfer->Easy(), CURLOPT_TRANSFERTEXT, 1L);
    if (f->upload)
        f->transfer->EnableUpload();
    // The server accepts or refuses the file now (RETR or STOR), as WinINet reports it here.
    f->transfer->Start(false);
    if (f->transfer->Done() && f->transfer->Result() != CURLE_OK) {
        SetLastError(ErrorFor(f->transfer->Result()));
        return nullptr;
    }
    HINTERNET h = Register(f);
    c->openFile = f;
    return h;
}

BOOL WINAPI FtpDeleteFileW(HINTERNET hConnect, LPCWSTR lpszFileName)
{
    auto c = FtpConnection(hConnect);
    if (!c)
        return FALSE;
    std::lock_guard g(c->mutex);
    const std::string path = Utf8(lpszFileName);
    if (path.empty() || HasLineBreak(path))
        return Fail(ERROR_INVALID_PARAMETER);
    return RunCommand(*c, "DELE " + FromEntry(*c, path));
}

BOOL WINAPI FtpRenameFileW(HINTERNET hConnect, LPCWSTR lpszExisting, LPCWSTR lpszNew)
{
    auto c = FtpConnection(hConnect);
    if (!c)
        return FALSE;
    std::lock_guard g(c->mutex);
    const std::string from = Utf8(lpszExisting);
    const std::string to = Utf8(lpszNew);
    if (from.empty() || to.empty() || HasLineBreak(from) || HasLineBreak(to))
        return Fail(ERROR_INVALID_PARAMETER);
    if (Busy(*c))
        return Fail(ERROR_FTP_TRANSFER_IN_PROGRESS);
    SetLastResponse({});
    auto t = NewTransfer(*c, "");
    // A refused RNFR stops the list there.
    curl_slist* quote = qvcurl::slist_append(nullptr, ("RNFR " + FromEntry(*c, from)).c_str());
    quote = qvcurl::slist_append(quote, ("*RNTO " + FromEntry(*c, to)).c_str());
    qvcurl::easy_setopt(t->Easy(), CURLOPT_QUOTE, quote);
    qvcurl::easy_setopt(t->Easy(), CURLOPT_NOBODY, 1L);
    t->Start(false);
    const int rc = t->Result();
    t.reset();
    qvcurl::slist_free_all(quote);
    if (rc == CURLE_QUOTE_ERROR)
        return Fail(ERROR_INTERNET_EXTENDED_ERROR);
    if (rc != CURLE_OK)
        return Fail(ErrorFor(rc));
    const int reply = LastResponseCode();
    return reply > 0 && reply < 400 ? TRUE : Fail(ERROR_INTERNET_EXTENDED_ERROR);
}

BOOL WINAPI FtpCommandW(HINTERNET hConnect, BOOL fExpectResponse, DWORD dwFlags, LPCWSTR lpszCommand, DWORD_PTR,
                        HINTERNET* phFtpCommand)
{
    if (phFtpCommand)
        *phFtpCommand = nullptr;
    auto c = FtpConnection(hConnect);
    if (!c)
        return FALSE;
    std::lock_guard g(c->mutex);
    const std::string command = Utf8(lpszCommand);
    if (fExpectResponse || command.empty() || HasLineBreak(command))
        return Fail(ERROR_INVALID_PARAMETER); // commands with a data transfer are not offered
    const DWORD type = dwFlags & 3;
    return RunCommand(*c, command,
                      type == FTP_TRANSFER_TYPE_BINARY  ? "TYPE I"
                      : type == FTP_TRANSFER_TYPE_ASCII ? "TYPE A"
                                                        : "");
}

BOOL WINAPI FtpGetCurrentDirectoryW(HINTERNET hConnect, LPWSTR lpszCurrentDirectory, LPDWORD lpdwCurrentDirectory)
{
    auto c = FtpConnection(hConnect);
    if (!c)
        return FALSE;
    if (!lpdwCurrentDirectory)
        return Fail(ERROR_INVALID_PARAMETER);
    std::lock_guard g(c->mutex);
    const std::u16string dir = qvwin::FromUtf8(c->entryPath);
    if (!lpszCurrentDirectory || *lpdwCurrentDirectory < dir.size() + 1) {
        *lpdwCurrentDirectory = static_cast<DWORD>(dir.size() + 1);
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    }
    std::copy(dir.begin(), dir.end(), lpszCurrentDirectory);
    lpszCurrentDirectory[dir.size()] = 0;
    *lpdwCurrentDirectory = static_cast<DWORD>(dir.size());
    return TRUE;
}
