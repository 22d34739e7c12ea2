/*
 * Moves whole files into and out of a one-dimensional safe array. Both transfers lock the array
 * with AccessData, work on the raw bytes and unlock it again, and both turn MFC exceptions into a
 * result of 0. Loading uses a throwing CQVFileBase, so its steps need no checks of their own;
 * saving works on a bare handle and checks each result.
 */
#include "libs/qvmcommon/util/QVOleSafeArray.h"

#include "libs/qvmcommon/util/FileBase.h"
#include "libs/qvmcommon/util/StringException.h"
#include "platform/com/OleAuto.h"
#include "platform/win/File.h"

#include <cstdio>

CQVOleSafeArray::CQVOleSafeArray() = default;
CQVOleSafeArray::CQVOleSafeArray(const CQVOleSafeArray& other) : COleSafeArray(other) {}
CQVOleSafeArray::CQVOleSafeArray(const SAFEARRAY& sa, VARTYPE vt) : COleSafeArray(sa, vt) {}
CQVOleSafeArray::CQVOleSafeArray(const SAFEARRAY* pSa, VARTYPE vt) : COleSafeArray(pSa, vt) {}
CQVOleSafeArray::CQVOleSafeArray(const COleSafeArray& other) : COleSafeArray(other) {}
CQVOleSafeArray::CQVOleSafeArray(const VARIANT& var) : COleSafeArray(var) {}
CQVOleSafeArray::CQVOleSafeArray(const VARIANT* pVar) : COleSafeArray(pVar) {}
CQVOleSafeArray::~CQVOleSafeArray() { Clear(); }

CQVOleSafeArray& CQVOleSafeArray::operator=(const CQVOleSafeArray& other)
{
    COleSafeArray::operator=(other);
    return *this;
}

int CQVOleSafeArray::LoadFromFile(LPCTSTR lpszFileName, int bAddTerminator)
{
    CQVFileBase file(TRUE);
    bool accessed = false;
    try {
        file.Open(lpszFileName, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0x8A7, nullptr);
        DWORD size = 0;
        file.GetFileSize(size, nullptr);
        // An empty file counts as a failure unless a terminator is wanted; then the array is the
        // single byte 0.
        if (size == 0) {
            if (!bAddTerminator)
                ThrowCStringException(100, UINT(23443));
            BYTE zero = 0;
            CreateOneDim(VT_UI1, 1, &zero);
            file.Close();
            return 1;
        }
        CreateOneDim(VT_UI1, bAddTerminator ? size + 1 : size);
        BYTE* data = nullptr;
        AccessData(reinterpret_cast<void**>(&data));
        accessed = true;
        DWORD read = 0;
        file.Read(data, size, &read, nullptr);
        if (read != size)
            ThrowCStringException(100, UINT(23443));
        // Noted while the data is still locked, since the pointer is not valid after UnaccessData.
        bool endsWithZero = data[size - 1] == 0;
        if (bAddTerminator)
            data[size] = 0;
        UnaccessData();
        accessed = false;
        file.Close();
        // A file already ending in 0 needs no second one: 3 bytes "ab\0" are loaded into 4
        // elements and cut back to 3. The array must be unlocked first, as a locked one cannot be
        // resized.
        if (bAddTerminator && endsWithZero)
            ResizeOneDim(size);
        return 1;
    } catch (CException* e) {
        e->Delete();
    }
    // The plain API call reports errors by its result, whereas the member function could throw out
    // of this cleanup.
    if (accessed)
        SafeArrayUnaccessData(parray);
    file.Close();
    return 0;
}

int CQVOleSafeArray::SaveToFile(LPCTSTR lpszFileName)
{
    if (!IsCreated() || !parray)
        return 0;
    HANDLE h = CreateFileW(lpszFileName, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS, 0,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE || !h)
        return 0;
    int ok = 1;
    try {
        // The element count serves as the byte count, so the array must hold one-byte elements.
        DWORD count = GetOneDimSize();
        void* data = nullptr;
        AccessData(&data);
        DWORD written = 0;
        ok = WriteFile(h, data, count, &written, nullptr) && written == count;
        UnaccessData();
    } catch (CException* e) {
        e->Delete();
        ok = 0;
    }
    CloseHandle(h);
    return ok;
}
