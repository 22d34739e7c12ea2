// HTTP for the messaging library on WinINet through MFC's internet classes: posting a request
// document, downloading a file (conditionally when a copy exists) and testing whether a server
// can be reached. Each call has its own session, blocks until it ends and reports failure only
// through its result. Redirects are followed at most 10 times and never from https to http;
// sessions have connect and stall time-outs, and StopTransfers ends running ones at once.
#pragma once

#include "platform/win/WinDef.h"

#include <string>

// Writes the answer body of a 200 answer to answerFile; false for any other outcome.
bool PostRequest(const std::u16string& url, const std::u16string& header, const std::u16string& request,
                 const std::u16string& answerFile);
// True when fetched (200) or unchanged since the target's last write (304). The target is
// replaced only by a whole new body.
bool DownloadFile(const std::u16string& url, const std::u16string& target, bool force);
// reason counts the steps reached (1 parsed, 2 internet handle, 3 sockets, 4 socket, 5 connect
// failed, 6 dialled and retried); the errors of a failed socket step go to error and socketError.
bool TestInternetConnection(const std::u16string& url, UINT& reason, DWORD& error, DWORD& socketError, bool allowDial);
// UTF-8 of length characters into a new array of count + 1 bytes (zero-terminated); nothing is
// allocated for 0. The caller frees it with delete[].
int WideToUtf8(int length, const WCHAR* text, char*& out);

namespace MRVMCX {
// Ends the transfers running in this process and refuses new ones until AllowTransfers.
void StopTransfers();
void AllowTransfers();
} // namespace MRVMCX
