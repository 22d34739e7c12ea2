// The user's languages and nation, taken from the POSIX locale environment (LC_ALL, then
// LC_MESSAGES for the interface language or LC_CTYPE for the locale, then LANG): "es_MX.UTF-8"
// is Spanish (Mexico), 0x080a, in nation 166. "C", "POSIX", an unset or unknown locale is
// English (United States).
#pragma once

#include "platform/win/WinDef.h"

#include <cstddef>

typedef LONG GEOID;
typedef DWORD GEOCLASS;
#define GEOCLASS_NATION 16
#define GEOCLASS_REGION 14
#define GEOID_NOT_AVAILABLE (-1)

#define LOCALE_SYSTEM_DEFAULT 0x0800
#define LOCALE_USER_DEFAULT 0x0400
#define LOCALE_NEUTRAL 0x0000
#define LANG_NEUTRAL 0x00
#define LANG_ENGLISH 0x09
#define LANG_SPANISH 0x0a
#define LANG_CHINESE 0x04
#define SUBLANG_DEFAULT 0x01
#define SUBLANG_ENGLISH_US 0x01
#define SORT_DEFAULT 0x0

// The interface language (LC_MESSAGES side).
LANGID GetUserDefaultUILanguage();
LANGID GetSystemDefaultUILanguage();
// The formatting locale (LC_CTYPE side).
LANGID GetUserDefaultLangID();
LANGID GetSystemDefaultLangID();
LCID GetUserDefaultLCID();
LCID GetSystemDefaultLCID();
// The nation of the locale's territory; GEOID_NOT_AVAILABLE for a class other than
// GEOCLASS_NATION or a locale without a known territory.
GEOID GetUserGeoID(GEOCLASS GeoClass);

#define LCID_INSTALLED 0x00000001
#define LCID_SUPPORTED 0x00000002
// LCID_SUPPORTED: a language and country the stand-in knows, default sort. LCID_INSTALLED:
// supported and installed; every supported locale counts as installed (the system's text
// support does not come in per-language packs) unless a test sets the installed list.
BOOL IsValidLocale(LCID Locale, DWORD dwFlags);
// The locales that count as installed; an empty list restores the default.
void SetInstalledLocalesForTesting(const LCID* locales, size_t count);

namespace qvwin {
// The Windows language id of a POSIX locale name ("de_AT.UTF-8@euro"); 0 when unknown.
LANGID LangIdFromLocaleName(const char* name);
// The nation of a two-letter territory code ("MX"); GEOID_NOT_AVAILABLE when unknown.
GEOID GeoIdFromTerritory(const char* territory);
} // namespace qvwin
