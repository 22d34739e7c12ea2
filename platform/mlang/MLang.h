// MLang's font linking: the code pages of text and fonts, and fonts mapped for code pages.
#pragma once

#include "platform/com/ObjBase.h"
#include "platform/gdi/Gdi.h"

// Code-page bits of the font-linking interface (the Windows FS_ bits of those code pages).
inline constexpr DWORD FS_LATIN1 = 0x00000001;      // 1252
// Each constant is one bit, so a mask can name several code pages at once. The values jump from
// 0x100 to 0x10000, so a bit cannot be worked out from a row number.
inline constexpr DWORD FS_LATIN2 = 0x00000002;      // 1250
inline constexpr DWORD FS_CYRILLIC = 0x00000004;    // 1251
inline constexpr DWORD FS_GREEK = 0x00000008;       // 1253
inline constexpr DWORD FS_TURKISH = 0x00000010;     // 1254
inline constexpr DWORD FS_HEBREW = 0x00000020;      // 1255
inline constexpr DWORD FS_ARABIC = 0x00000040;      // 1256
inline constexpr DWORD FS_BALTIC = 0x00000080;      // 1257
inline constexpr DWORD FS_VIETNAMESE = 0x00000100;  // 1258
inline constexpr DWORD FS_THAI = 0x00010000;        // 874
inline constexpr DWORD FS_JISJAPAN = 0x00020000;    // 932
inline constexpr DWORD FS_CHINESESIMP = 0x00040000; // 936
inline constexpr DWORD FS_WANSUNG = 0x00080000;     // 949
inline constexpr DWORD FS_CHINESETRAD = 0x00100000; // 950

// Callers reach these methods by vtable slot, so order and signatures are fixed. Inserting one
// here would also shift the slots of the interface derived below.
struct IMLangCodePages : IUnknown {
    STDMETHOD(GetCharCodePages)(WCHAR chSrc, DWORD* pdwCodePages) PURE;
    // Measures one run from the start of the text. The caller walks on by adding the returned
    // length to pszSrc and calling again.
    STDMETHOD(GetStrCodePages)(const WCHAR* pszSrc, LONG cchSrc, DWORD dwPriorityCodePages, DWORD* pdwCodePages,
                               LONG* pcchCodePages) PURE;
    STDMETHOD(CodePageToCodePages)(UINT uCodePage, DWORD* pdwCodePages) PURE;
    // A mask can hold several bits, so uDefaultCodePage names the one to prefer among them.
    STDMETHOD(CodePagesToCodePage)(DWORD dwCodePages, UINT uDefaultCodePage, UINT* puCodePage) PURE;
};
QV_DECLARE_INTERFACE_IID(IMLangCodePages, "359F3443-BD4A-11D0-B188-00AA0038C969");

struct IMLangFontLink2 : IMLangCodePages {
    STDMETHOD(GetFontCodePages)(HDC hDC, HFONT hFont, DWORD* pdwCodePages) PURE;
    STDMETHOD(ReleaseFont)(HFONT hFont) PURE;
    STDMETHOD(ResetFontMapping)() PURE;
    // The caller owns the font it receives and gives it back through ReleaseFont.
    STDMETHOD(MapFont)(HDC hDC, DWORD dwCodePages, WCHAR chSrc, HFONT* pFont) PURE;
};
QV_DECLARE_INTERFACE_IID(IMLangFontLink2, "DCCFC162-2B38-11D2-B7EC-00C04F8F5D9A");

inline constexpr CLSID CLSID_CMultiLanguage = qvcom::ParseGuidLiteral("275C23E2-3747-11D0-9FEA-00AA003F8646");
