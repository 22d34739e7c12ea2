// HTTP requests and URLs opened directly.
#include "platform/wininet/internal/Internet.h"

#include "platform/win/LastError.h"
#include "platform/win/Utf.h"
#include "platform/win/WinError.h"

#include "platform/wininet/internal/Curl.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

using namespace qvinet;

namespace {

// Builds HTTP requests from WinINet calls and runs them through libcurl, and opens http, https and
// ftp URLs in one step. HttpOpenRequestW makes a request handle under a connection,
// HttpAddRequestHeadersW edits its stored headers, and HttpSendRequestW joins the two into a URL
// and a header list for Send, which InternetOpenUrlW also uses for web URLs. The Transfer stays in
// the FileHandle, where HttpQueryInfoW reads the answer's headers, so a query before a successful
// send finds none. Once a handle is registered, these calls work on it under its own mutex.
std::vector<std::string> SplitHeaders(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        // Either CR or LF ends a line, so "A: 1\r\nB: 2" is cut into "A: 1", an empty piece
        // between the two characters, and "B: 2".
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        // Drops the empty pieces left by CRLF pairs, and any text without a colon, which cannot be
        // a header. The caller gets no error for such a line.
        if (!line.empty() && line.find(':') != std::string::npos)
            lines.push_back(line);
        // For the last line end is text.size(), so start moves past the size and the loop ends.
        start = end + 1;
    }
    return lines;
}

// Cuts at the first colon and drops spaces before it: "Accept : x" gives "Accept". Without a colon
// the whole line is taken as the name.
std::string NameOf(const std::string& line)
{
    std::string name = line.substr(0, line.find(':'));
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    return name;
}

// Header names ignore case. Equal sizes are checked first because strncasecmp alone, stopped at
// a.size(), would let "Accept" match "Accept-Language".
bool SameName(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

// Spaces and other bytes a URL cannot hold, escaped; what is already escaped stays.
std::string UrlSafe(const std::string& object)
{
    std::string out;
    // The unsigned type matters: UTF-8 bytes must compare as 0x80 and up and print as two hex
    // digits. As a negative char they would pass for control bytes and print wrongly.
    for (unsigned char c : object) {
        if (c <= 0x20 || c >= 0x7F || c == '"' || c == '<' || c == '>' || c == '\\' || c == '^' || c == '`' ||
            c == '{' || c == '|' || c == '}') {
            // Room for the percent sign, two digits and the terminator: a space becomes "%20".
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        } else {
            out += char(c);
        }
    }
    // The URL is built as host, port and this path, so it must begin with a slash. An empty object
    // becomes "/", and "a b" becomes "/a%20b".
    return out.empty() || out[0] != '/' ? "/" + out : out;
}

// The request as libcurl runs it: method, body, headers, redirects.
bool Send(FileHandle& r, const std::string& url, const std::vector<std::string>& extra, const char* body,
          size_t bodyLength, HINTERNET h, Handle& reportTo, const std::string& host, const std::string& user,
          const std::string& password)
{
    // A request sent again gets a new transfer, and the old answer goes away with the old one.
    // Requests under a connection share its multi handle and so its connection cache; a URL opened
    // directly has its own.
    r.transfer = std::make_unique<Transfer>(r.connection ? r.connection->multi : r.ownMulti);
    // The transfer watches the handle's cancel flag, which InternetCloseHandle sets from another
    // thread before it waits for the mutex held during this call.
    r.transfer->Watch(&r.cancelled, r.session->receiveTimeoutMs);
    CURL* easy = r.transfer->Easy();
    qvcurl::easy_setopt(easy, CURLOPT_URL, url.c_str());
    // The scheme only picks the entry of the session's proxy list.
    ApplySessionOptions(easy, *r.session, url.compare(0, 6, "https:") == 0 ? "https" : "http");
    const bool follow = !(r.flags & INTERNET_FLAG_NO_AUTO_REDIRECT);
    qvcurl::easy_setopt(easy, CURLOPT_FOLLOWLOCATION, follow ? 1L : 0L);
    qvcurl::easy_setopt(easy, CURLOPT_MAXREDIRS, 20L);
    if (!user.empty()) {
        qvcurl::easy_setopt(easy, CURLOPT_USERNAME, user.c_str());
        qvcurl::easy_setopt(easy, CURLOPT_PASSWORD, password.c_str());
        // With two methods allowed, libcurl first learns what the server offers and prefers
        // Digest, so the password goes out in Basic form only when Digest is not on offer.
        qvcurl::easy_setopt(easy, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC | CURLAUTH_DIGEST));
    }
    // A POST answered by 301, 302 or 303 goes on as a GET, as WinINet does; other verbs keep
    // their name.
    if (r.verb == "HEAD")
        qvcurl::easy_setopt(easy, CURLOPT_NOBODY, 1L);
    else if (r.verb != "GET" && r.verb != "POST")
        qvcurl::easy_setopt(easy, CURLOPT_CUSTOMREQUEST, r.verb.c_str());
    // POST and PUT carry a body even when it is empty, so the server still gets a length of 0. Any
    // other verb has one only when the caller gave bytes.
    if (bodyLength || r.verb == "POST" || r.verb == "PUT") {
        // The size must be set before COPYPOSTFIELDS: libcurl copies that many bytes, and without
        // it would take the body as text ending at the first zero byte.
        qvcurl::easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(bodyLength));
        // libcurl makes its own copy, so the caller's buffer is not needed after this. The option
        // also turns the request into a POST, which is why a GET with a body gets its name back
        // below.
        qvcurl::easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, bodyLength ? body : "");
        if (r.verb == "GET")
            qvcurl::easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "GET");
    }
    // WinINet sends exactly the headers given: no Expect, no form content type of its own.
    curl_slist* list = nullptr;
    // Notes whether the caller named a content type, since only then may one be sent.
    bool hasType = false;
    std::vector<std::string> all = r.requestHeaders;
    // Headers given with the send are added for this one send and are not stored in the request.
    // They do not replace stored ones of the same name.
    all.insert(all.end(), extra.begin(), extra.end());
    for (const std::string& line : all) {
        hasType = hasType || SameName(NameOf(line), "Content-Type");
        list = qvcurl::slist_append(list, line.c_str());
    }
    // A name with nothing after the colon tells libcurl to leave out the header it would otherwise
    // add itself.
    list = qvcurl::slist_append(list, "Expect:");
    if (!hasType)
        list = qvcurl::slist_append(list, "Content-Type:");
    qvcurl::easy_setopt(easy, CURLOPT_HTTPHEADER, list);
    r.transfer->Start(follow);
    qvcurl::slist_free_all(list); // libcurl has sent them once the answer's headers are in
    // A transfer that is still running has its headers and counts as a success; its body is read
    // later. One that has already ended counts only with CURLE_OK.
    const bool ok = !r.transfer->Done() || r.transfer->Result() == CURLE_OK;
    // Must come before the reset below, because it asks the easy handle, which belongs to the
    // transfer, for the peer's address.
    ReportConnect(reportTo, h, host, easy, ok);
    if (!ok) {
        // The result is read before the transfer is dropped. After that the request has no answer,
        // so header queries and reads on it fail until it is sent again.
        SetLastError(ErrorFor(r.transfer->Result()));
        r.transfer.reset();
    }
    return ok;
}

// Null when nothing was sent, the send failed or no header came in. A result that is not null has
// at least one line, so callers may use element 0, the status line.
const std::vector<std::string>* AnswerHeaders(FileHandle& r)
{
    return r.transfer && !r.transfer->Headers().empty() ? &r.transfer->Headers() : nullptr;
}

// Strips CR, LF and spaces at the end but only spaces at the start: " text/html \r\n" gives
// "text/html". A string of nothing but these gives an empty one.
std::string Trimmed(std::string s)
{
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' '))
        s.pop_back();
    size_t start = s.find_first_not_of(' ');
    return start == std::string::npos ? std::string() : s.substr(start);
}

} // namespace

HINTERNET WINAPI HttpOpenRequestW(HINTERNET hConnect, LPCWSTR lpszVerb, LPCWSTR lpszObjectName, LPCWSTR,
                                  LPCWSTR lpszReferrer, LPCWSTR* lplpszAcceptTypes, DWORD dwFlags,
                                  DWORD_PTR dwContext)
{
    // Only an HTTP connection will do as parent. When the lookup fails, a second one without a
    // kind tells a handle of the wrong type from an unknown one.
    auto c = LookupAs<Connection>(hConnect, Kind::HttpConnection);
    if (!c) {
        SetLastError(Lookup(hConnect) ? ERROR_INTERNET_INCORRECT_HANDLE_TYPE : ERROR_INVALID_HANDLE);
        return nullptr;
    }
    auto r = std::make_shared<FileHandle>();
    r->kind = Kind::HttpRequest;
    r->parent = c->id;
    r->context = dwContext;
    // Copied now, so a callback set on the connection later does not reach this request.
    r->callback = c->callback;
    // Shared ownership keeps the connection, and the multi handle the transfer runs in, alive
    // until the request is gone, even when the connection is closed first.
    r->connection = c;
    r->session = c->session;
    r->verb = lpszVerb && *lpszVerb ? Utf8(lpszVerb) : "GET";
    r->object = Utf8(lpszObjectName);
    r->flags = dwFlags;
    // The verb and object end up in the request line. A line break would start a new line there,
    // and a space in the verb would split it. Spaces in the object are let through, since UrlSafe
    // escapes them.
    if (HasLineBreak(r->verb) || HasLineBreak(r->object) || r->verb.find(' ') != std::string::npos) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const std::string referrer = Utf8(lpszReferrer);
    // Unlike the verb and object, a referrer or accept type with a line break is left out and the
    // open still succeeds.
    if (!referrer.empty() && !HasLineBreak(referrer))
        r->requestHeaders.push_back("Referer: " + referrer);
    std::string accept;
    // The array ends with a null pointer and may itself be null. "text/html" and "image/png"
    // become "Accept: text/html, image/png".
    for (LPCWSTR* t = lplpszAcceptTypes; t && *t; ++t) {
        const std::string type = Utf8(*t);
        if (!HasLineBreak(type))
            accept += (accept.empty() ? "" : ", ") + type;
    }
    if (!accept.empty())
        r->requestHeaders.push_back("Accept: " + accept);
    return Register(r);
}

// Applies each line in turn. If the name is already stored, ADD_IF_NEW skips the line, REPLACE
// removes all old ones, ADD puts the new one beside them, and no flag leaves things alone. If it
// is not stored, the line is added in all cases.
BOOL WINAPI HttpAddRequestHeadersW(HINTERNET hRequest, LPCWSTR lpszHeaders, DWORD dwHeadersLength,
                                   DWORD dwModifiers)
{
    auto r = LookupAs<FileHandle>(hRequest, Kind::HttpRequest);
    if (!r)
        return Fail(Lookup(hRequest) ? ERROR_INTERNET_INCORRECT_HANDLE_TYPE : ERROR_INVALID_HANDLE);
    std::lock_guard g(r->mutex);
    const auto lines = SplitHeaders(Utf8(lpszHeaders, dwHeadersLength));
    if (lines.empty())
        return Fail(ERROR_INVALID_PARAMETER);
    for (const std::string& line : lines) {
        const std::string name = NameOf(line);
        auto same = [&](const std::string& h) { return SameName(NameOf(h), name); };
        // Looked up anew for each line, so lines of the same call see each other: "X: 1" and "X:
        // 2" under REPLACE leave only "X: 2".
        const bool present = std::any_of(r->requestHeaders.begin(), r->requestHeaders.end(), same);
        if ((dwModifiers & HTTP_ADDREQ_FLAG_ADD_IF_NEW) && present)
            continue;
        if (dwModifiers & HTTP_ADDREQ_FLAG_REPLACE)
            std::erase_if(r->requestHeaders, same);
        else if (present && !(dwModifiers & HTTP_ADDREQ_FLAG_ADD))
            continue;
        // A line without a value is never stored. With REPLACE it therefore works as a removal:
        // "Accept:" just deletes the stored Accept headers.
        if (!Trimmed(line.substr(line.find(':') + 1)).empty())
            r->requestHeaders.push_back(line);
    }
    return TRUE;
}

BOOL WINAPI HttpSendRequestW(HINTERNET hRequest, LPCWSTR lpszHeaders, DWORD dwHeadersLength, LPVOID lpOptional,
                             DWORD dwOptionalLength)
{
    auto r = LookupAs<FileHandle>(hRequest, Kind::HttpRequest);
    if (!r)
        return Fail(Lookup(hRequest) ? ERROR_INTERNET_INCORRECT_HANDLE_TYPE : ERROR_INVALID_HANDLE);
    if (!r->connection)
        return Fail(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
    // Held for the whole send, so a read or query on another thread waits until the headers are
    // in.
    std::lock_guard g(r->mutex);
    const Connection& c = *r->connection;
    const bool secure = r->flags & INTERNET_FLAG_SECURE;
    const std::string url = std::string(secure ? "https://" : "http://") + HostForUrl(c.host) + ":" +
                            std::to_string(c.port) + UrlSafe(r->object);
    const auto extra = SplitHeaders(Utf8(lpszHeaders, dwHeadersLength));
    // A null body counts as length 0 whatever the caller passed. The request is also the handle
    // reported to, so its own callback gets the status calls.
    return Send(*r, url, extra, static_cast<const char*>(lpOptional), lpOptional ? dwOptionalLength : 0, hRequest,
                *r, c.host, c.user, c.password)
               ? TRUE
               : FALSE;
}

// Finds one value as text, then returns it as a number or as UTF-16 text. Works for requests and
// for web URLs opened directly, once the answer's headers are there.
BOOL WINAPI HttpQueryInfoW(HINTERNET hRequest, DWORD dwInfoLevel, LPVOID lpBuffer, LPDWORD lpdwBufferLength,
                           LPDWORD lpdwIndex)
{
    auto r = LookupAs<FileHandle>(hRequest, Kind::HttpRequest);
    if (!r)
        r = LookupAs<FileHandle>(hRequest, Kind::UrlFile);
    if (!r)
        return Fail(Lookup(hRequest) ? ERROR_INTERNET_INCORRECT_HANDLE_TYPE : ERROR_INVALID_HANDLE);
    if (!lpdwBufferLength)
        return Fail(ERROR_INVALID_PARAMETER);
    std::lock_guard g(r->mutex);
    const auto* headers = AnswerHeaders(*r);
    if (!headers)
        return Fail(ERROR_HTTP_HEADER_NOT_FOUND);
    // The low 16 bits say what is wanted; flags such as HTTP_QUERY_FLAG_NUMBER sit above them.
    const DWORD level = dwInfoLevel & 0xFFFF;
    const std::string status = Trimmed((*headers)[0]);
    std::string value;
    bool found = true;
    switch (level) {
    case HTTP_QUERY_STATUS_CODE: {
        size_t a = status.find(' ');
        // In "HTTP/1.1 404 Not Found" the first space is at 8, so the three characters from 9 on
        // give "404".
        value = a == std::string::npos ? std::string() : status.substr(a + 1, 3);
        break;
    }
    case HTTP_QUERY_STATUS_TEXT: {
        size_t a = status.find(' ');
        // The text begins after the second space, here "Not Found". An answer such as "HTTP/2 200"
        // has no second space and gives an empty text, which is still a success.
        size_t b = a == std::string::npos ? a : status.find(' ', a + 1);
        value = b == std::string::npos ? std::string() : status.substr(b + 1);
        break;
    }
    case HTTP_QUERY_RAW_HEADERS_CRLF:
        for (const std::string& h : *headers)
            value += Trimmed(h) + "\r\n";
        value += "\r\n";
        break;
    default: {
        std::string name;
        if (level == HTTP_QUERY_CONTENT_LENGTH)
            name = "Content-Length";
        else if (level == HTTP_QUERY_LOCATION)
            name = "Location";
        else if (level == HTTP_QUERY_CUSTOM && lpBuffer)
            name = qvwin::ToUtf8(static_cast<const char16_t*>(lpBuffer));
        else
            return Fail(ERROR_HTTP_HEADER_NOT_FOUND);
        // Counts from zero among headers of the same name: with two Set-Cookie lines, 0 gives the
        // first and 1 the second. No index means the first.
        DWORD wanted = lpdwIndex ? *lpdwIndex : 0;
        found = false;
        // Starts at 1 because element 0 is the status line.
        for (size_t i = 1; i < headers->size() && !found; ++i) {
            const std::string& h = (*headers)[i];
            if (h.find(':') == std::string::npos || !SameName(NameOf(h), name))
                continue;
            if (wanted-- == 0) {
                value = Trimmed(h.substr(h.find(':') + 1));
                found = true;
            }
        }
    }
    }
    if (!found)
        return Fail(ERROR_HTTP_HEADER_NOT_FOUND);
    // Lengths are in bytes. A value that does not start with digits gives 0.
    if (dwInfoLevel & HTTP_QUERY_FLAG_NUMBER) {
        if (!lpBuffer || *lpdwBufferLength < sizeof(DWORD)) {
            *lpdwBufferLength = sizeof(DWORD);
            return Fail(ERROR_INSUFFICIENT_BUFFER);
        }
        const DWORD number = static_cast<DWORD>(std::strtoul(value.c_str(), nullptr, 10));
        std::memcpy(lpBuffer, &number, sizeof number);
        *lpdwBufferLength = sizeof(DWORD);
    } else {
        const std::u16string text = qvwin::FromUtf8(value);
        // Includes the terminator: "200" needs 8 bytes. On success the length handed back leaves
        // it out, here 6.
        const DWORD need = static_cast<DWORD>((text.size() + 1) * sizeof(char16_t));
        if (!lpBuffer || *lpdwBufferLength < need) {
            *lpdwBufferLength = need;
            return Fail(ERROR_INSUFFICIENT_BUFFER);
        }
        std::memcpy(lpBuffer, text.c_str(), need);
        *lpdwBufferLength = need - sizeof(char16_t);
    }
    // Moves on only after a success, so a retry with a larger buffer gets the same header, and a
    // loop walks through repeated ones until the not-found error.
    if (lpdwIndex)
        ++*lpdwIndex;
    return TRUE;
}

HINTERNET WINAPI InternetOpenUrlW(HINTERNET hInternet, LPCWSTR lpszUrl, LPCWSTR lpszHeaders, DWORD dwHeadersLength,
                                  DWORD dwFlags, DWORD_PTR dwContext)
{
    auto session = LookupAs<Session>(hInternet, Kind::Session);
    if (!session) {
        SetLastError(Lookup(hInternet) ? ERROR_INTERNET_INCORRECT_HANDLE_TYPE : ERROR_INVALID_HANDLE);
        return nullptr;
    }
    const std::string url = Utf8(lpszUrl);
    CURLU* parts = qvcurl::url();
    char* scheme = nullptr;
    char* host = nullptr;
    char* user = nullptr;
    char* password = nullptr;
    // A line break is checked first, before libcurl sees the text. No scheme is guessed, so
    // "example.com/a" without one fails here.
    const bool parsed = !HasLineBreak(url) && qvcurl::url_set(parts, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
                        qvcurl::url_get(parts, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
                        qvcurl::url_get(parts, CURLUPART_HOST, &host, 0) == CURLUE_OK;
    // Copied to strings because the libcurl buffers are freed before the values are used.
    std::string schemeText = scheme ? scheme : "";
    std::string hostText = host ? host : "";
    std::string userText, passwordText, cleanUrl;
    if (parsed) {
        // Decoded, since the options take plain text where the URL holds escapes. A missing user
        // or password is no error and leaves the string empty.
        if (qvcurl::url_get(parts, CURLUPART_USER, &user, CURLU_URLDECODE) == CURLUE_OK && user)
            userText = user;
        if (qvcurl::url_get(parts, CURLUPART_PASSWORD, &password, CURLU_URLDECODE) == CURLUE_OK && password)
            passwordText = password;
        // Credentials travel as options, never inside the URL.
        qvcurl::url_set(parts, CURLUPART_USER, nullptr, 0);
        qvcurl::url_set(parts, CURLUPART_PASSWORD, nullptr, 0);
        char* full = nullptr;
        if (qvcurl::url_get(parts, CURLUPART_URL, &full, 0) == CURLUE_OK && full)
            cleanUrl = full;
        qvcurl::free(full);
    }
    qvcurl::free(scheme);
    qvcurl::free(host);
    qvcurl::free(user);
    qvcurl::free(password);
    qvcurl::url_cleanup(parts);
    if (!parsed) {
        SetLastError(ERROR_INTERNET_INVALID_URL);
        return nullptr;
    }
    if (schemeText != "http" && schemeText != "https" && schemeText != "ftp") {
        SetLastError(ERROR_INTERNET_UNRECOGNIZED_SCHEME);
        return nullptr;
    }
    auto f = std::make_shared<FileHandle>();
    f->kind = schemeText == "ftp" ? Kind::FtpFile : Kind::UrlFile;
    f->parent = session->id;
    f->context = dwContext;
    f->callback = session->callback;
    f->session = session;
    f->verb = "GET";
    f->flags = dwFlags;
    // There is no connection handle to borrow from, so the file owns its multi handle and frees it
    // in its destructor.
    f->ownMulti = qvcurl::multi_init();
    // Registered before the transfer starts, so that the callback gets a real handle and another
    // thread can close it to cancel the work.
    HINTERNET h = Register(f);
    bool ok;
    {
        std::lock_guard g(f->mutex);
        if (schemeText == "ftp") {
            f->transfer = std::make_unique<Transfer>(f->ownMulti);
            f->transfer->Watch(&f->cancelled, session->receiveTimeoutMs);
            CURL* easy = f->transfer->Easy();
            qvcurl::easy_setopt(easy, CURLOPT_URL, cleanUrl.c_str());
            ApplySessionOptions(easy, *session, "ftp");
            if (!userText.empty()) {
                qvcurl::easy_setopt(easy, CURLOPT_USERNAME, userText.c_str());
                qvcurl::easy_setopt(easy, CURLOPT_PASSWORD, passwordText.c_str());
            }
            // Without the passive flag the server connects back to us; "-" lets libcurl pick the
            // local address for that.
            if (!(dwFlags & INTERNET_FLAG_PASSIVE))
                qvcurl::easy_setopt(easy, CURLOPT_FTPPORT, "-");
            f->transfer->Start(false);
            ok = !f->transfer->Done() || f->transfer->Result() == CURLE_OK;
            ReportConnect(*f, h, hostText, easy, ok);
            if (!ok)
                SetLastError(ErrorFor(f->transfer->Result()));
        } else {
            ok = Send(*f, cleanUrl, SplitHeaders(Utf8(lpszHeaders, dwHeadersLength)), nullptr, 0, h, *f, hostText,
                      userText, passwordText);
        }
    }
    if (!ok) {
        // Closing may set an error of its own, so the cause of the failure is saved and put back.
        // The close stands outside the block above because it takes the same mutex.
        const DWORD error = GetLastError();
        InternetCloseHandle(h);
        SetLastError(error);
        return nullptr;
    }
    return h;
}
