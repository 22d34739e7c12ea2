#include "apps/qvcalc/frame/SheetHelpers.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfc/CString.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/WinUser.h"
#include "platform/win/CodePage.h"
#include "platform/win/ErrorText.h"
#include "platform/win/File.h"
#include "platform/win/FileMapping.h"
#include "platform/win/GlobalMemory.h"
#include "platform/win/LastError.h"
#include "platform/win/Locale.h"
#include "platform/win/WString.h"
#include "support/qvtool/look/PaintManager.h"

#include <algorithm>
#include <cwctype>

namespace {

enum : UINT { IdsOutOfMemory = 10053, IdsUnexpected = 10054, IdsResourceFailed = 10055, IdsErrorCaption = 10488 };

int g_identifierSuffix = 0;
int g_vScrollWidth = 0, g_hScrollHeight = 0;

// The region becomes the rectangle (right and bottom exclusive).
void SetRect(HRGN region, int left, int top, int right, int bottom)
{
    HRGN shape = CreateRectRgn(left, top, right, bottom);
    CombineRgn(region, shape, nullptr, RGN_COPY);
    DeleteObject(shape);
}

int FieldNumber(HWND dialog, int id)
{
    char16_t text[64] = {};
    GetWindowTextW(GetDlgItem(dialog, id), reinterpret_cast<LPWSTR>(text), 64);
    return _wtoi(reinterpret_cast<LPCWSTR>(text));
}

} // namespace

void CenterRectOn(RECT& rect, const RECT& target)
{
    const int dx = (target.left + target.right) / 2 - (rect.left + rect.right) / 2;
    const int dy = (target.top + target.bottom) / 2 - (rect.top + rect.bottom) / 2;
    OffsetRect(&rect, dx, dy);
}

void SetRegionToRectInterior(const RECT& rect, HRGN region)
{
    const int left = std::min(rect.left, rect.right), right = std::max(rect.left, rect.right);
    const int top = std::min(rect.top, rect.bottom), bottom = std::max(rect.top, rect.bottom);
    SetRect(region, left + 1, top + 1, right, bottom);
}

void SetFrameRegion(HRGN region, const RECT& rect, int width)
{
    const RECT outer{rect.left - width, rect.top - width, rect.right + 1 + width, rect.bottom + 1 + width};
    const int in = 2 * width + 1;
    HRGN outside = CreateRectRgn(outer.left, outer.top, outer.right, outer.bottom);
    HRGN inside = CreateRectRgn(outer.left + in, outer.top + in, outer.right - in, outer.bottom - in);
    CombineRgn(region, outside, inside, RGN_DIFF);
    DeleteObject(outside);
    DeleteObject(inside);
}

void AddFillHandleToRegion(HRGN region, const RECT& rect, bool fullSize, bool extend)
{
    RECT square{rect.right - 3, rect.bottom - 3, rect.right + 4, rect.bottom + 4};
    HRGN cut = CreateRectRgn(square.left, square.top, square.right, square.bottom);
    CombineRgn(region, region, cut, RGN_DIFF);
    DeleteObject(cut);
    if (!fullSize)
        InflateRect(&square, -1, -1);
    if (extend) {
        --square.left;
        --square.top;
    }
    HRGN handle = CreateRectRgn(square.left, square.top, square.right, square.bottom);
    CombineRgn(region, region, handle, RGN_OR);
    DeleteObject(handle);
}

bool MakeValidIdentifier(std::u16string& name)
{
    bool changed = false;
    for (char16_t& c : name)
        if (!std::iswalnum(wint_t(c)) && c != u'_') {
            c = u'_';
            changed = true;
        }
    if (!changed)
        return true;
    const std::string suffix = "__" + std::to_string(g_identifierSuffix++);
    name.append(suffix.begin(), suffix.end());
    if (name.size() > 4095)
        name.resize(4095);
    return false;
}

std::optional<std::u16string> ReadShortRecordString(size_t n, std::span<const BYTE>& cursor)
{
    if (n == 0)
        return std::u16string();
    if (cursor.empty())
        return std::nullopt;
    const BYTE flags = cursor[0];
    size_t at = 1;
    size_t runs = 0;
    if (flags & 8) {
        if (cursor.size() < at + 2)
            return std::nullopt;
        runs = size_t(cursor[at] | cursor[at + 1] << 8);
        at += 2;
    }
    const size_t unit = (flags & 1) ? 2 : 1;
    if (cursor.size() - at < unit * n)
        return std::nullopt;
    std::u16string text;
    if (unit == 2) {
        text.resize(n);
        for (size_t i = 0; i < n; ++i)
            text[i] = char16_t(cursor[at + 2 * i] | cursor[at + 2 * i + 1] << 8);
    } else {
        const auto* narrow = reinterpret_cast<LPCSTR>(cursor.data() + at);
        const int wide = MultiByteToWideChar(CP_ACP, 0, narrow, int(n), nullptr, 0);
        if (wide <= 0)
            return std::nullopt;
        text.resize(size_t(wide));
        MultiByteToWideChar(CP_ACP, 0, narrow, int(n), reinterpret_cast<LPWSTR>(text.data()), wide);
    }
    at += unit * n;
    // The runs' bytes are part of the string: a record that ends inside them ends early.
    if (cursor.size() - at < 4 * runs)
        return std::nullopt;
    cursor = cursor.subspan(at + 4 * runs);
    return text;
}

LONG FixedPointRatio(LONG numerator, LONG divisor)
{
    if (divisor == 0)
        return 0;
    return LONG(DWORD(numerator / divisor) << 16);
}

bool ValidateDlgItemInt(HWND dialog, int id, int minimum, int maximum, UINT messageId)
{
    const int value = FieldNumber(dialog, id);
    if (value >= minimum && value <= maximum)
        return true;
    AfxMessageBox(messageId, MB_ICONWARNING);
    return false;
}

void StepDlgItemInt(int id, HWND dialog, int step, int minimum, int maximum)
{
    const long long value = (long long)FieldNumber(dialog, id) + step;
    if (value < minimum || value > maximum) {
        MessageBeep(MB_ICONWARNING);
        return;
    }
    const std::u16string text = [&] {
        const std::string digits = std::to_string(value);
        return std::u16string(digits.begin(), digits.end());
    }();
    SetWindowTextW(GetDlgItem(dialog, id), reinterpret_cast<LPCWSTR>(text.c_str()));
}

bool IsShiftDown() { return GetKeyState(VK_SHIFT) < 0; }

void CacheScrollBarSizes()
{
    g_vScrollWidth = GetSystemMetrics(SM_CXVSCROLL);
    g_hScrollHeight = GetSystemMetrics(SM_CYHSCROLL);
}

int GetVScrollWidth() { return g_vScrollWidth; }
int GetHScrollHeight() { return g_hScrollHeight; }

std::u16string LoadStringOrEmpty(UINT id)
{
    CString text;
    if (!text.LoadString(id))
        return std::u16string();
    return std::u16string(text.GetString(), size_t(text.GetLength()));
}

BYTE GetDefaultAnsiCharset()
{
    static const BYTE charset = [] {
        DWORD page = GetACP();
        CHARSETINFO info{};
        // An unknown page keeps the ANSI character set.
        if (!TranslateCharsetInfo(reinterpret_cast<DWORD*>(static_cast<UINT_PTR>(page)), &info, TCI_SRCCODEPAGE))
            return BYTE(ANSI_CHARSET);
        return BYTE(info.ciCharset);
    }();
    return charset;
}

void ReplaceUnmappableChars(const char16_t* wide, char* narrow, int length)
{
    if (!wide || !narrow)
        return;
    // The default character of the ANSI page's conversion.
    constexpr char kDefault = '?';
    for (int i = 0; i < length; ++i) {
        if (narrow[i] != kDefault || wide[i] == u'?')
            continue;
        for (UINT page = 1250; page <= 1258; ++page) {
            char byte = 0;
            BOOL usedDefault = FALSE;
            const int n = WideCharToMultiByte(page, WC_COMPOSITECHECK | WC_SEPCHARS,
                                              reinterpret_cast<LPCWSTR>(wide + i), 1, &byte, 1, nullptr, &usedDefault);
            if (n == 1 && !usedDefault) {
                narrow[i] = byte;
                break;
            }
        }
    }
}

void ReportException(CException* e)
{
    if (!e)
        return;
    UINT message = IdsUnexpected;
    if (dynamic_cast<CMemoryException*>(e))
        message = IdsOutOfMemory;
    else if (dynamic_cast<CResourceException*>(e))
        message = IdsResourceFailed;
    AfxMessageBox(message, MB_ICONWARNING);
}

COLORREF BlendWithThemeColor(COLORREF colour)
{
    if (!XTPPaintManager())
        CXTPPaintManager::SetTheme(0);
    const COLORREF theme = XTPPaintManager()->GetXtremeColor(36);
    auto mix = [](int t, int c) { return int(1.5 * t + 0.5 * c) / 2; };
    return RGB(mix(GetRValue(theme), GetRValue(colour)), mix(GetGValue(theme), GetGValue(colour)),
               mix(GetBValue(theme), GetBValue(colour)));
}

std::vector<std::u16string>& FaceNameList()
{
    static std::vector<std::u16string> names;
    return names;
}

int CALLBACK CollectFaceName(const tagLOGFONTW* font, const tagTEXTMETRICW*, DWORD fontType, LPARAM)
{
    if (font && (fontType & (DEVICE_FONTTYPE | TRUETYPE_FONTTYPE))) {
        std::u16string name(reinterpret_cast<const char16_t*>(font->lfFaceName));
        auto& names = FaceNameList();
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(std::move(name));
    }
    return 1;
}

void ShowLastErrorMessage()
{
    const DWORD code = GetLastError();
    if (code == 0)
        return;
    LPWSTR text = nullptr;
    if (FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<LPWSTR>(&text), 0,
                       nullptr) == 0 || !text)
        return;
    const std::u16string caption = LoadStringOrEmpty(IdsErrorCaption);
    CWnd* main = AfxGetMainWnd();
    MessageBoxW(main ? main->GetSafeHwnd() : nullptr, text, caption.c_str(), MB_OK | MB_ICONINFORMATION);
    LocalFree(text);
}

const void* MapFileForReading(const char16_t* fileName, CSMappedFile& record)
{
    CSMappedFile opened;
    auto fail = [&]() -> const void* {
        ShowLastErrorMessage();
        CloseMappedFile(opened);
        return nullptr;
    };
    opened.file = CreateFileW(reinterpret_cast<LPCWSTR>(fileName), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (opened.file == INVALID_HANDLE_VALUE)
        return fail();
    SetLastError(0);
    opened.sizeLow = GetFileSize(opened.file, &opened.sizeHigh);
    if (opened.sizeLow == INVALID_FILE_SIZE && GetLastError() != 0)
        return fail();
    HANDLE mapping = CreateFileMappingW(opened.file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (!mapping)
        return fail();
    opened.mapping = mapping;
    opened.view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
    if (!opened.view)
        return fail();
    record = opened;
    return record.view;
}

int CloseMappedFile(CSMappedFile& record)
{
    if (record.view)
        UnmapViewOfFile(record.view);
    record.view = nullptr;
    if (record.mapping != INVALID_HANDLE_VALUE)
        CloseHandle(record.mapping);
    record.mapping = INVALID_HANDLE_VALUE;
    record.sizeHigh = record.sizeLow = 0;
    if (record.file == INVALID_HANDLE_VALUE)
        return -1;
    const int closed = CloseHandle(record.file);
    record.file = INVALID_HANDLE_VALUE;
    return closed;
}
