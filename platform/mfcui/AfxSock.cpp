/*
 * Serializes Winsock startup and keeps the reported data for later callers.
 */
#include "platform/mfcui/AfxSock.h"

#include <mutex>

BOOL AFXAPI AfxSocketInit(WSADATA* lpwsaData)
{
    static std::mutex lock;
    static bool started = false;
    static WSADATA data{};
    std::lock_guard g(lock);
    if (!started) {
        if (WSAStartup(MAKEWORD(2, 2), &data) != 0)
            return FALSE;
        // Set only on success, so the next call retries a failed start.
        started = true;
    }
    if (lpwsaData)
        *lpwsaData = data;
    return TRUE;
}
