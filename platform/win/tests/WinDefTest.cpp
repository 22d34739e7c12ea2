#include "platform/win/LastError.h"
#include "platform/win/WinError.h"

#include <gtest/gtest.h>

#include <thread>

TEST(WinDef, IntegerTypesKeepWindowsWidths)
{
    static_assert(sizeof(BYTE) == 1 && sizeof(WORD) == 2 && sizeof(DWORD) == 4);
    static_assert(sizeof(LONG) == 4 && sizeof(ULONG) == 4 && sizeof(BOOL) == 4);
    static_assert(sizeof(HRESULT) == 4 && sizeof(LONGLONG) == 8 && sizeof(WCHAR) == 2);
    static_assert(sizeof(WPARAM) == sizeof(void*) && sizeof(LPARAM) == sizeof(void*));
    static_assert(sizeof(GUID) == 16 && sizeof(RECT) == 16 && sizeof(FILETIME) == 8);
    SUCCEED();
}

TEST(WinDef, PackingMacrosSignExtendCoordinates)
{
    LPARAM lp = MAKELPARAM(-5, 300);
    EXPECT_EQ(GET_X_LPARAM(lp), -5);
    EXPECT_EQ(GET_Y_LPARAM(lp), 300);
    EXPECT_EQ(LOWORD(0x12345678u), 0x5678);
    EXPECT_EQ(HIWORD(0x12345678u), 0x1234);
    EXPECT_EQ(RGB(1, 2, 3), 0x030201u);
}

TEST(WinError, HresultFromWin32)
{
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), (HRESULT)0x80070002);
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_SUCCESS), S_OK);
    EXPECT_TRUE(FAILED(E_FAIL));
    EXPECT_TRUE(SUCCEEDED(S_FALSE));
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_NOT_FOUND), E_NOT_SET);
}

TEST(LastError, IsPerThread)
{
    SetLastError(ERROR_ACCESS_DENIED);
    std::thread([] {
        EXPECT_EQ(GetLastError(), 0u);
        SetLastError(ERROR_INVALID_PARAMETER);
    }).join();
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
}
