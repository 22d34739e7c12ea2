/*
 * Opens the ICU date library at run time and looks up its functions by name.
 */
#include "platform/win/internal/IcuDates.h"

#include <unicode/uvernum.h>

#include <cstdio>

#include <dlfcn.h>

namespace qvwin::detail {

namespace {

// The library this build's headers belong to.
constexpr const char* LibraryName = "libicui18n.so." QV_ICU_NAME(U_ICU_VERSION_MAJOR_NUM);

void* Library()
{
    // Initialised once even when several threads arrive together. A failed load is remembered too,
    // so the warning is printed once and later lookups give null without another attempt.
    static void* const library = [] {
        void* h = ::dlopen(LibraryName, RTLD_NOW | RTLD_LOCAL);
        if (!h)
            std::fprintf(stderr, "dates: %s cannot be loaded (%s); dates are not formatted\n", LibraryName, ::dlerror());
        return h;
    }();
    return library;
}

} // namespace

void* IcuDatesFunction(const char* name)
{
    void* library = Library();
    return library ? ::dlsym(library, name) : nullptr;
}

} // namespace qvwin::detail
