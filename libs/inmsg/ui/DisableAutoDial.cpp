#include "libs/inmsg/ui/DisableAutoDial.h"

#include "libs/inmsg/util/McxUtil.h"

#include "platform/win/Registry.h"

#include <mutex>

namespace {

constexpr const char16_t* kKey = u"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
constexpr const char16_t* kValue = u"EnableAutodial";

struct Nesting {
    std::mutex lock;
    int depth = 0;
    bool restore = false;
    DWORD saved = 0;
};

Nesting& State()
{
    static Nesting state;
    return state;
}

} // namespace

CDisableAutoDial::CDisableAutoDial()
{
    Nesting& s = State();
    std::lock_guard guard(s.lock);
    m_active = true;
    if (s.depth++ > 0)
        return; // an outer guard keeps the value from before
    s.restore = false;
    DWORD value = 0;
    if (!ReadRegistryValue(HKEY_CURRENT_USER, kKey, kValue, value))
        return;
    s.saved = value;
    s.restore = WriteRegistryDword(HKEY_CURRENT_USER, kKey, kValue, 0) != 0;
}

CDisableAutoDial::~CDisableAutoDial()
{
    if (!m_active)
        return;
    Nesting& s = State();
    std::lock_guard guard(s.lock);
    if (--s.depth == 0 && s.restore) {
        WriteRegistryDword(HKEY_CURRENT_USER, kKey, kValue, s.saved);
        s.restore = false;
    }
}
