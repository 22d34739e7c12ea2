/*
 * Looks up the English text of a system error code in a fixed table and returns it with a line
 * end, either in the caller's buffer or in a block allocated for it. One function does the whole
 * job: it checks the flags, searches the table, settles where the text goes and copies it there.
 * The table is constant, so lookups need no lock. The last error is set on each failure path and
 * left alone on success.
 */
#include "platform/win/ErrorText.h"

#include "platform/win/GlobalMemory.h"
#include "platform/win/LastError.h"
#include "platform/win/WinError.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace {

constexpr DWORD kNoText = 317; // ERROR_MR_MID_NOT_FOUND

// One row of the table. The text views a string literal, so it stays valid for the whole run; the
// line end is not part of it.
struct ErrorText {
    DWORD code;
    std::u16string_view text;
};

// The codes the stand-in's functions set.
constexpr ErrorText kTexts[] = {
    {ERROR_SUCCESS, u"The operation completed successfully."},
    {ERROR_INVALID_FUNCTION, u"Incorrect function."},
    {ERROR_FILE_NOT_FOUND, u"The system cannot find the file specified."},
    {ERROR_PATH_NOT_FOUND, u"The system cannot find the path specified."},
    {ERROR_TOO_MANY_OPEN_FILES, u"The system cannot open the file."},
    {ERROR_ACCESS_DENIED, u"Access is denied."},
    {ERROR_INVALID_HANDLE, u"The handle is invalid."},
    {ERROR_NOT_ENOUGH_MEMORY, u"Not enough memory resources are available to process this command."},
    {ERROR_BAD_FORMAT, u"An attempt was made to load a program with an incorrect format."},
    {ERROR_INVALID_DATA, u"The data is invalid."},
    {ERROR_OUTOFMEMORY, u"Not enough memory resources are available to complete this operation."},
    {ERROR_WRITE_PROTECT, u"The media is write protected."},
    {ERROR_SHARING_VIOLATION, u"The process cannot access the file because it is being used by another process."},
    {ERROR_LOCK_VIOLATION, u"The process cannot access the file because another process has locked a portion of the file."},
    {ERROR_HANDLE_EOF, u"Reached the end of the file."},
    {ERROR_HANDLE_DISK_FULL, u"The disk is full."},
    {ERROR_NOT_SUPPORTED, u"The request is not supported."},
    {ERROR_FILE_EXISTS, u"The file exists."},
    {ERROR_INVALID_PARAMETER, u"The parameter is incorrect."},
    {ERROR_DISK_FULL, u"There is not enough space on the disk."},
    {ERROR_INSUFFICIENT_BUFFER, u"The data area passed to a system call is too small."},
    {ERROR_INVALID_NAME, u"The filename, directory name, or volume label syntax is incorrect."},
    {ERROR_DIR_NOT_EMPTY, u"The directory is not empty."},
    {ERROR_ALREADY_EXISTS, u"Cannot create a file when that file already exists."},
    {ERROR_FILENAME_EXCED_RANGE, u"The filename or extension is too long."},
    {ERROR_DIRECTORY, u"The directory name is invalid."},
    {ERROR_INVALID_ADDRESS, u"Attempt to access invalid address."},
    {ERROR_FILE_INVALID, u"The volume for a file has been externally altered so that the opened file is no longer valid."},
    {ERROR_CANCELLED, u"The operation was canceled by the user."},
};

} // namespace

DWORD FormatMessageW(DWORD dwFlags, LPCVOID, DWORD dwMessageId, DWORD, LPWSTR lpBuffer, DWORD nSize, void*)
{
    if (!(dwFlags & FORMAT_MESSAGE_FROM_SYSTEM) || lpBuffer == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // A linear search, so the order of the rows does not matter; if a code stood twice, the first
    // row would win.
    const auto* found = std::find_if(std::begin(kTexts), std::end(kTexts),
                                     [&](const ErrorText& e) { return e.code == dwMessageId; });
    if (found == std::end(kTexts)) {
        SetLastError(kNoText);
        return 0;
    }
    std::u16string text(found->text);
    text += u"\r\n";
    const DWORD length = DWORD(text.size());
    WCHAR* out = lpBuffer;
    // Here lpBuffer is really the address of a pointer, hence the cast when the block is stored
    // through it. nSize turns into a minimum: "Access is denied." has 17 characters, 19 with the
    // line end and 20 with the null, so nSize 64 allocates 64 characters and nSize 0 allocates 20.
    if (dwFlags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
        const SIZE_T chars = std::max<SIZE_T>(length + 1, nSize);
        out = static_cast<WCHAR*>(LocalAlloc(LMEM_FIXED, chars * sizeof(WCHAR)));
        if (!out) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return 0;
        }
        *reinterpret_cast<WCHAR**>(lpBuffer) = out;
    } else if (nSize < length + 1) {
        // The null must fit too: a text of 19 characters needs nSize 20, and with 19 the buffer
        // stays untouched.
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(out, text.data(), length * sizeof(WCHAR));
    out[length] = 0;
    return length;
}
