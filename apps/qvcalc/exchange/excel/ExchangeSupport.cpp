#include "apps/qvcalc/exchange/excel/ExchangeSupport.h"

#include "apps/qvcalc/exchange/excel/ExcelPalette.h"
#include "platform/com/ObjIdl.h"
#include "platform/com/StgApi.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/WinUser.h"
#include "platform/win/GlobalMemory.h"
#include "platform/win/WinBase.h"
#include "support/qvcells/NumberFormat.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string>

namespace {

// The advance is measured at 64 times the size so that its fraction is kept.
constexpr int kFine = 64;

// The widest digit's advance, in 64ths of a pixel, of the face at that font height (0 when the
// face cannot be measured).
int WidestDigitFine(std::u16string_view face, LONG height)
{
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWeight = FW_NORMAL;
    face = face.substr(0, std::size(lf.lfFaceName) - 1);
    std::copy(face.begin(), face.end(), lf.lfFaceName);
    HDC dc = GetDC(nullptr);
    HFONT font = CreateFontIndirectW(&lf);
    HGDIOBJ old = dc && font ? SelectObject(dc, font) : nullptr;
    int widest = 0;
    INT widths[10]{};
    if (dc && font && GetCharWidth32W(dc, u'0', u'9', widths))
        for (int w : widths)
            widest = std::max(widest, w);
    if (old)
        SelectObject(dc, old);
    if (font)
        DeleteObject(font);
    if (dc)
        ReleaseDC(nullptr, dc);
    return widest;
}

} // namespace

int MeasureDigitWidth(int dpi, std::u16string_view face, int points)
{
    // The widest digit's advance in whole pixels, its fraction cut: Calibri 11 at 96 dpi is
    // 7.6 px wide, 7 in the format's column widths (a default column of 64 px), not 8.
    const int widest = WidestDigitFine(face, -MulDiv(points > 0 ? points : 11, dpi, 72) * kFine);
    return widest >= kFine ? widest / kFine : 7;
}

double MeasureExactDigitWidth(int dpi, std::u16string_view face, double points)
{
    const double size = points > 0 ? points : 11;
    const int widest = WidestDigitFine(face, -LONG(std::lround(size * dpi * kFine / 72)));
    if (widest <= 0 || dpi <= 0)
        return 7.0;
    // To whole twips, the unit pages are laid out in, as other programs count the digit: a
    // fraction of three quarters or more goes up, less is cut. Calibri 11's 111.56 twips are 111
    // (7.4 px), so 8 digits and the margins make the 64-pixel default column and wide columns
    // end where other programs end them (at 7.44 px a page lost its last column); Arial 12's
    // 133.59 are 133; DejaVu Sans 11's 139.92 (the face of East Asian fonts not installed) are
    // 140, where 139 printed every column 0.7 % narrow and pages took a column too many.
    const double twips = std::floor(double(widest) * 1440 / (double(kFine) * dpi) + 0.25);
    return twips > 0 ? twips * dpi / 1440 : double(widest) / kFine;
}

namespace calcxls {

RECT AnchorRectOf(float left, float top, float width, float height)
{
    constexpr double k = 4000.0 / 1024.0;
    RECT r{};
    r.left = LONG(double(left) * k);
    r.top = LONG(double(top) * k);
    r.right = LONG(double(width) * k + r.left);
    r.bottom = LONG(double(height) * k + r.top);
    return r;
}

std::array<COLORREF, 66> DefaultColourList()
{
    std::array<COLORREF, 66> out{RGB(0, 0, 0),     RGB(255, 255, 255), RGB(255, 0, 0),   RGB(0, 255, 0),
                                 RGB(0, 0, 255),   RGB(255, 255, 0),   RGB(255, 0, 255), RGB(0, 255, 255)};
    const std::vector<COLORREF>& palette = ExcelDefaultPalette();
    for (size_t i = 0; i < 56 && i < palette.size(); ++i)
        out[8 + i] = palette[i];
    out[64] = GetSysColor(COLOR_WINDOWTEXT);
    out[65] = GetSysColor(COLOR_DESKTOP);
    return out;
}

DWORD ColourValueOf(const ColourObject& colour)
{
    switch (colour.kind) {
    case ColourObject::system:
        return GetSysColor(colour.index - 1);
    case ColourObject::rgb:
        return DWORD(colour.bytes[0]) << 16 | DWORD(colour.bytes[1]) << 8 | colour.bytes[2];
    default:
        return 0;
    }
}

IStorage* StorageFromBytes(std::span<const BYTE> bytes)
{
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    if (!memory)
        return nullptr;
    if (!bytes.empty()) {
        void* p = GlobalLock(memory);
        if (!p) {
            GlobalFree(memory);
            return nullptr;
        }
        std::memcpy(p, bytes.data(), bytes.size());
        GlobalUnlock(memory);
    }
    ILockBytes* lock = nullptr;
    if (FAILED(CreateILockBytesOnHGlobal(memory, TRUE, &lock)) || !lock) {
        GlobalFree(memory);
        return nullptr;
    }
    IStorage* storage = nullptr;
    const DWORD mode = STGM_TRANSACTED | STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
    if (FAILED(StgCreateDocfileOnILockBytes(lock, mode, 0, &storage)) &&
        FAILED(StgOpenStorageOnILockBytes(lock, nullptr, mode, nullptr, 0, &storage)))
        storage = nullptr;
    lock->Release();
    return storage;
}

std::u16string_view BuiltInFormatCode(unsigned index)
{
    static constexpr std::pair<unsigned, std::u16string_view> kCodes[] = {
        {5, u"\"$\"#,##0_);(\"$\"#,##0)"},
        {6, u"\"$\"#,##0_);[Red](\"$\"#,##0)"},
        {7, u"\"$\"#,##0.00_);(\"$\"#,##0.00)"},
        {8, u"\"$\"#,##0.00_);[Red](\"$\"#,##0.00)"},
        // East Asian writers' own dates and times, which a workbook names by index alone: shown
        // as a date (or a time) here, not as the bare serial.
        {27, u"m/d/yyyy"}, {28, u"m/d/yyyy"}, {29, u"m/d/yyyy"}, {30, u"m/d/yyyy"}, {31, u"m/d/yyyy"},
        {32, u"h:mm"}, {33, u"h:mm:ss"}, {34, u"m/d/yyyy"}, {35, u"m/d/yyyy"}, {36, u"m/d/yyyy"},
        {37, u"#,##0_);(#,##0)"},
        {38, u"#,##0_);[Red](#,##0)"},
        {39, u"#,##0.00_);(#,##0.00)"},
        {40, u"#,##0.00_);[Red](#,##0.00)"},
        {41, u"_(* #,##0_);_(* (#,##0);_(* \"-\"_);_(@_)"},
        {42, u"_(\"$\"* #,##0_);_(\"$\"* (#,##0);_(\"$\"* \"-\"_);_(@_)"},
        {43, u"_(* #,##0.00_);_(* (#,##0.00);_(* \"-\"??_);_(@_)"},
        {44, u"_(\"$\"* #,##0.00_);_(\"$\"* (#,##0.00);_(\"$\"* \"-\"??_);_(@_)"},
        {45, u"mm:ss"},
        {46, u"[h]:mm:ss"},
        {47, u"mm:ss.0"},
        {48, u"##0.0E+0"},
        {49, u"@"},
        {50, u"m/d/yyyy"}, {51, u"m/d/yyyy"}, {52, u"m/d/yyyy"}, {53, u"m/d/yyyy"}, {54, u"m/d/yyyy"},
        {55, u"m/d/yyyy"}, {56, u"m/d/yyyy"}, {57, u"m/d/yyyy"}, {58, u"m/d/yyyy"},
    };
    for (const auto& [key, code] : kCodes)
        if (key == index)
            return code;
    return {};
}

int EngineBuiltInFormatId(const CCNumberFormat& format, const envkit::multilang::CLocaleContext* locale)
{
    if (format.isCustomFormat())
        return -1;
    const std::u16string text = format.convertToFormatString(locale);
    for (int id = 1; id <= 22; ++id) {
        const CCNumberFormat builtIn = getBuiltInNumberFormat(id);
        // General stands for the ids the engine has none of; codes of their own are matched as codes.
        if (builtIn.getType() == NFT_GENERAL || builtIn.isCustomFormat())
            continue;
        if (builtIn.convertToFormatString(locale) == text)
            return id;
    }
    return -1;
}

} // namespace calcxls
