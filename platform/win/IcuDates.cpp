#include "platform/win/internal/IcuDates.h"

#include <unicode/uvernum.h>

#include <cstdio>

#include <dlfcn.h>

namespace qvwin::detail {

namespace {

#define QV_ICU_TEXT2(x) #x
#define QV_ICU_TEXT(x) QV_ICU_TEXT2(x)

// The library this build's headers belong to, and the versioned names they call.
constexpr const char* LibraryName = "libicui18n.so." QV_ICU_TEXT(U_ICU_VERSION_MAJOR_NUM);

template <typename F>
bool Bind(void* library, const char* name, F& out)
{
    out = reinterpret_cast<F>(::dlsym(library, name));
    return out != nullptr;
}

const IcuDates* Load()
{
    static IcuDates functions{};
    void* library = ::dlopen(LibraryName, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::fprintf(stderr, "dates: %s cannot be loaded (%s); dates are not formatted\n", LibraryName, ::dlerror());
        return nullptr;
    }
    IcuDates& f = functions;
    const bool all = Bind(library, QV_ICU_TEXT(ucal_open), f.calOpen) &&
                     Bind(library, QV_ICU_TEXT(ucal_close), f.calClose) &&
                     Bind(library, QV_ICU_TEXT(ucal_setDateTime), f.calSetDateTime) &&
                     Bind(library, QV_ICU_TEXT(ucal_getMillis), f.calGetMillis) &&
                     Bind(library, QV_ICU_TEXT(ucal_setMillis), f.calSetMillis) &&
                     Bind(library, QV_ICU_TEXT(ucal_get), f.calGet) &&
                     Bind(library, QV_ICU_TEXT(udat_open), f.datOpen) &&
                     Bind(library, QV_ICU_TEXT(udat_close), f.datClose) &&
                     Bind(library, QV_ICU_TEXT(udat_format), f.datFormat) &&
                     Bind(library, QV_ICU_TEXT(udat_toPattern), f.datToPattern) &&
                     Bind(library, QV_ICU_TEXT(udatpg_open), f.patternsOpen) &&
                     Bind(library, QV_ICU_TEXT(udatpg_close), f.patternsClose) &&
                     Bind(library, QV_ICU_TEXT(udatpg_getBestPattern), f.patternsBest);
    if (!all) {
        std::fprintf(stderr, "dates: %s lacks a function of dates; dates are not formatted\n", LibraryName);
        return nullptr;
    }
    return &functions;
}

} // namespace

const IcuDates* LoadIcuDates()
{
    static const IcuDates* const loaded = Load();
    return loaded;
}

} // namespace qvwin::detail
