// WinINet, as far as the suite moves files: FTP and HTTP(S) over libcurl, synchronous only.
// Failures return FALSE or NULL with the Windows error code in GetLastError (ERROR_INTERNET_*
// and friends); ERROR_INTERNET_EXTENDED_ERROR means the FTP server refused, its reply being in
// InternetGetLastResponseInfo. TLS certificates are always verified; nothing is cached;
// credentials never appear in a URL or a log.
#pragma once

#include "platform/win/File.h"
#include "platform/win/WinDef.h"

typedef LPVOID HINTERNET;
typedef WORD INTERNET_PORT;

#define INTERNET_OPEN_TYPE_PRECONFIG 0 // the environment's proxy (http_proxy, ftp_proxy, no_proxy)
#define INTERNET_OPEN_TYPE_DIRECT 1
#define INTERNET_OPEN_TYPE_PROXY 3     // the proxy list given ("host:port" or "scheme=host:port ...")

#define INTERNET_INVALID_PORT_NUMBER 0 // the service's own port
#define INTERNET_DEFAULT_FTP_PORT 21
#define INTERNET_DEFAULT_HTTP_PORT 80
#define INTERNET_DEFAULT_HTTPS_PORT 443

#define INTERNET_SERVICE_FTP 1
#define INTERNET_SERVICE_HTTP 3

#define INTERNET_OPTION_CONNECT_TIMEOUT 2
#define INTERNET_OPTION_SEND_TIMEOUT 5
#define INTERNET_OPTION_RECEIVE_TIMEOUT 6

#define INTERNET_FLAG_RELOAD 0x80000000 // accepted: nothing is cached
#define INTERNET_FLAG_EXISTING_CONNECT 0x20000000
#define INTERNET_FLAG_PASSIVE 0x08000000
#define INTERNET_FLAG_NO_CACHE_WRITE 0x04000000
#define INTERNET_FLAG_SECURE 0x00800000
#define INTERNET_FLAG_KEEP_CONNECTION 0x00400000
#define INTERNET_FLAG_NO_AUTO_REDIRECT 0x00200000
#define INTERNET_FLAG_NO_UI 0x00000200
#define INTERNET_FLAG_NEED_FILE 0x00000010

#define FTP_TRANSFER_TYPE_UNKNOWN 0x00000000
#define FTP_TRANSFER_TYPE_ASCII 0x00000001
#define FTP_TRANSFER_TYPE_BINARY 0x00000002

// Status callback: 10 and 11 carry the host name and its address, 20 and 21 the server's
// address and port ("127.0.0.1:21"), each as zero-terminated UTF-16 text.
#define INTERNET_STATUS_RESOLVING_NAME 10
#define INTERNET_STATUS_NAME_RESOLVED 11
#define INTERNET_STATUS_CONNECTING_TO_SERVER 20
#define INTERNET_STATUS_CONNECTED_TO_SERVER 21

typedef void(CALLBACK* INTERNET_STATUS_CALLBACK)(HINTERNET hInternet, DWORD_PTR dwContext,
                                                  DWORD dwInternetStatus, LPVOID lpvStatusInformation,
                                                  DWORD dwStatusInformationLength);
#define INTERNET_INVALID_STATUS_CALLBACK ((INTERNET_STATUS_CALLBACK)(intptr_t)-1)

#define HTTP_ADDREQ_FLAG_ADD_IF_NEW 0x10000000
#define HTTP_ADDREQ_FLAG_ADD 0x20000000
#define HTTP_ADDREQ_FLAG_REPLACE 0x80000000

#define HTTP_QUERY_CONTENT_LENGTH 5
#define HTTP_QUERY_STATUS_CODE 19
#define HTTP_QUERY_STATUS_TEXT 20
#define HTTP_QUERY_RAW_HEADERS_CRLF 22
#define HTTP_QUERY_LOCATION 33
#define HTTP_QUERY_CUSTOM 65535 // the header's name is given in the buffer
#define HTTP_QUERY_FLAG_NUMBER 0x20000000

#define HTTP_STATUS_OK 200
#define HTTP_STATUS_MOVED 301
#define HTTP_STATUS_REDIRECT 302
#define HTTP_STATUS_NOT_MODIFIED 304
#define HTTP_STATUS_REDIRECT_KEEP_VERB 307

#define INTERNET_ERROR_BASE 12000
#define ERROR_INTERNET_TIMEOUT 12002
#define ERROR_INTERNET_EXTENDED_ERROR 12003
#define ERROR_INTERNET_INTERNAL_ERROR 12004
#define ERROR_INTERNET_INVALID_URL 12005
#define ERROR_INTERNET_UNRECOGNIZED_SCHEME 12006
#define ERROR_INTERNET_NAME_NOT_RESOLVED 12007
#define ERROR_INTERNET_INVALID_OPTION 12009
#define ERROR_INTERNET_INCORRECT_PASSWORD 12014
#define ERROR_INTERNET_LOGIN_FAILURE 12015
#define ERROR_INTERNET_OPERATION_CANCELLED 12017
#define ERROR_INTERNET_INCORRECT_HANDLE_TYPE 12018
#define ERROR_INTERNET_CANNOT_CONNECT 12029
#define ERROR_INTERNET_CONNECTION_ABORTED 12030
#define ERROR_INTERNET_CONNECTION_RESET 12031
#define ERROR_INTERNET_INVALID_CA 12045
#define ERROR_FTP_TRANSFER_IN_PROGRESS 12110
#define ERROR_HTTP_HEADER_NOT_FOUND 12150
#define ERROR_HTTP_REDIRECT_FAILED 12156
#define ERROR_INTERNET_SECURITY_CHANNEL_ERROR 12157

// C names, so that a caller may also look an entry point up by name ("FtpCommandW").
extern "C" {

HINTERNET WINAPI InternetOpenW(LPCWSTR lpszAgent, DWORD dwAccessType, LPCWSTR lpszProxy,
                               LPCWSTR lpszProxyBypass, DWORD dwFlags);
// FTP: connects and logs on at once (an empty user name logs on anonymously). HTTP: remembers
// the server; requests connect.
HINTERNET WINAPI InternetConnectW(HINTERNET hInternet, LPCWSTR lpszServerName, INTERNET_PORT nServerPort,
                                  LPCWSTR lpszUserName, LPCWSTR lpszPassword, DWORD dwService,
                                  DWORD dwFlags, DWORD_PTR dwContext);
// Closes the handle and every handle made from it; an upload ends here (FALSE when the server
// did not take it). Called on another thread, it cancels a transfer running under the handle
// (which then fails with ERROR_INTERNET_OPERATION_CANCELLED) and returns once it has stopped.
BOOL WINAPI InternetCloseHandle(HINTERNET hInternet);
// The previous callback, or INTERNET_INVALID_STATUS_CALLBACK for a bad handle. Handles made
// from this one afterwards inherit it.
INTERNET_STATUS_CALLBACK WINAPI InternetSetStatusCallbackW(HINTERNET hInternet,
                                                          INTERNET_STATUS_CALLBACK lpfnInternetCallback);
// http, https and ftp URLs; an HTTP answer of any status opens (query it with HttpQueryInfo).
HINTERNET WINAPI InternetOpenUrlW(HINTERNET hInternet, LPCWSTR lpszUrl, LPCWSTR lpszHeaders,
                                  DWORD dwHeadersLength, DWORD dwFlags, DWORD_PTR dwContext);
// Fills the buffer unless the data ends first; 0 bytes read with TRUE is the end.
BOOL WINAPI InternetReadFile(HINTERNET hFile, LPVOID lpBuffer, DWORD dwNumberOfBytesToRead,
                             LPDWORD lpdwNumberOfBytesRead);
BOOL WINAPI InternetWriteFile(HINTERNET hFile, LPCVOID lpBuffer, DWORD dwNumberOfBytesToWrite,
                              LPDWORD lpdwNumberOfBytesWritten);
// Bytes that can be read without waiting for more (0 at the end).
BOOL WINAPI InternetQueryDataAvailable(HINTERNET hFile, LPDWORD lpdwNumberOfBytesAvailable, DWORD dwFlags,
                                       DWORD_PTR dwContext);
// The calling thread's last FTP server reply; the length is in characters (with the size
// needed and ERROR_INSUFFICIENT_BUFFER when the buffer is short).
BOOL WINAPI InternetGetLastResponseInfoW(LPDWORD lpdwError, LPWSTR lpszBuffer, LPDWORD lpdwBufferLength);
// Always connected: ERROR_SUCCESS.
DWORD WINAPI InternetAttemptConnect(DWORD dwReserved);
// The time-outs of the session a handle belongs to, in milliseconds (DWORD): connecting
// (60 s by default) and a transfer that receives or sends nothing (120 s; send and receive
// are one limit). ERROR_INTERNET_INVALID_OPTION for other options.
BOOL WINAPI InternetSetOptionW(HINTERNET hInternet, DWORD dwOption, LPVOID lpBuffer, DWORD dwBufferLength);

// A remote path, or a folder followed by a pattern of * and ?; ERROR_NO_MORE_FILES when
// nothing matches.
HINTERNET WINAPI FtpFindFirstFileW(HINTERNET hConnect, LPCWSTR lpszSearchFile, LPWIN32_FIND_DATAW lpFindFileData,
                                   DWORD dwFlags, DWORD_PTR dwContext);
BOOL WINAPI InternetFindNextFileW(HINTERNET hFind, LPVOID lpvFindData);
// GENERIC_READ or GENERIC_WRITE; one open file per connection (ERROR_FTP_TRANSFER_IN_PROGRESS).
HINTERNET WINAPI FtpOpenFileW(HINTERNET hConnect, LPCWSTR lpszFileName, DWORD dwAccess, DWORD dwFlags,
                              DWORD_PTR dwContext);
BOOL WINAPI FtpDeleteFileW(HINTERNET hConnect, LPCWSTR lpszFileName);
// Renames (or moves) a remote file; a name that exists is replaced as the server does.
BOOL WINAPI FtpRenameFileW(HINTERNET hConnect, LPCWSTR lpszExisting, LPCWSTR lpszNew);
// A command without a data transfer (fExpectResponse FALSE); phFtpCommand receives null.
BOOL WINAPI FtpCommandW(HINTERNET hConnect, BOOL fExpectResponse, DWORD dwFlags, LPCWSTR lpszCommand,
                        DWORD_PTR dwContext, HINTERNET* phFtpCommand);
// The folder the server put the user in at log-on; the length is in characters.
BOOL WINAPI FtpGetCurrentDirectoryW(HINTERNET hConnect, LPWSTR lpszCurrentDirectory,
                                    LPDWORD lpdwCurrentDirectory);

HINTERNET WINAPI HttpOpenRequestW(HINTERNET hConnect, LPCWSTR lpszVerb, LPCWSTR lpszObjectName,
                                  LPCWSTR lpszVersion, LPCWSTR lpszReferrer, LPCWSTR* lplpszAcceptTypes,
                                  DWORD dwFlags, DWORD_PTR dwContext);
// Header lines ended by CR LF; dwHeadersLength (DWORD)-1 for a zero-terminated text.
BOOL WINAPI HttpAddRequestHeadersW(HINTERNET hRequest, LPCWSTR lpszHeaders, DWORD dwHeadersLength,
                                   DWORD dwModifiers);
// Sends the request and waits for the answer's headers; redirects are followed unless the
// request was opened with INTERNET_FLAG_NO_AUTO_REDIRECT.
BOOL WINAPI HttpSendRequestW(HINTERNET hRequest, LPCWSTR lpszHeaders, DWORD dwHeadersLength, LPVOID lpOptional,
                             DWORD dwOptionalLength);
// Text in bytes of the buffer, or a DWORD with HTTP_QUERY_FLAG_NUMBER; ERROR_HTTP_HEADER_NOT_FOUND.
BOOL WINAPI HttpQueryInfoW(HINTERNET hRequest, DWORD dwInfoLevel, LPVOID lpBuffer, LPDWORD lpdwBufferLength,
                           LPDWORD lpdwIndex);

} // extern "C"

#define InternetOpen InternetOpenW
#define InternetConnect InternetConnectW
#define InternetSetStatusCallback InternetSetStatusCallbackW
#define InternetOpenUrl InternetOpenUrlW
#define InternetSetOption InternetSetOptionW
#define InternetGetLastResponseInfo InternetGetLastResponseInfoW
#define FtpFindFirstFile FtpFindFirstFileW
#define InternetFindNextFile InternetFindNextFileW
#define FtpOpenFile FtpOpenFileW
#define FtpDeleteFile FtpDeleteFileW
#define FtpRenameFile FtpRenameFileW
#define FtpCommand FtpCommandW
#define FtpGetCurrentDirectory FtpGetCurrentDirectoryW
#define HttpOpenRequest HttpOpenRequestW
#define HttpAddRequestHeaders HttpAddRequestHeadersW
#define HttpSendRequest HttpSendRequestW
#define HttpQueryInfo HttpQueryInfoW
