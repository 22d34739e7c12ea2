#include "platform/mfcui/OleInsertDialog.h"

#include "platform/com/Guid.h"
#include "platform/mfcui/Wnd.h"
#include "platform/user/TestInput.h"
#include "platform/user/UserTypes.h"
#include "platform/win/Registry.h"
#include "platform/win/WinError.h"

#include <algorithm>
#include <cstring>

namespace {

std::u16string ClassText(REFCLSID clsid)
{
    char16_t text[40] = {};
    return StringFromGUID2(clsid, text, 40) > 0 ? std::u16string(text) : std::u16string();
}

bool SameClass(REFCLSID a, REFCLSID b) { return std::memcmp(&a, &b, sizeof(CLSID)) == 0; }

} // namespace

COleInsertDialog::COleInsertDialog(DWORD dwFlags, CWnd* pParentWnd)
{
    m_io = OLEUIINSERTOBJECTW{};
    m_io.cbStruct = sizeof(OLEUIINSERTOBJECTW);
    m_io.dwFlags = dwFlags;
    m_io.hWndOwner = pParentWnd ? pParentWnd->m_hWnd : nullptr;
}

std::vector<COleInsertDialog::Offered> COleInsertDialog::OfferedClasses() const
{
    std::vector<Offered> offered;
    HKEY classes = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, u"CLSID", 0, KEY_READ, &classes) != ERROR_SUCCESS)
        return offered;
    for (DWORD i = 0;; ++i) {
        char16_t name[256] = {};
        DWORD length = 256;
        if (RegEnumKeyExW(classes, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        CLSID clsid{};
        if (FAILED(CLSIDFromString(name, &clsid)))
            continue;
        HKEY insertable = nullptr;
        if (RegOpenKeyExW(classes, (std::u16string(name) + u"\\Insertable").c_str(), 0, KEY_READ, &insertable) !=
            ERROR_SUCCESS)
            continue;
        RegCloseKey(insertable);
        bool excluded = false;
        for (UINT k = 0; m_io.lpClsidExclude && k < m_io.cClsidExclude; ++k)
            excluded = excluded || SameClass(m_io.lpClsidExclude[k], clsid);
        if (excluded)
            continue;
        // The user type is the class key's default value.
        char16_t type[256] = {};
        LONG bytes = LONG(sizeof type);
        std::u16string shown = RegQueryValueW(classes, name, type, &bytes) == ERROR_SUCCESS && type[0] ? type : name;
        offered.push_back({clsid, shown});
    }
    RegCloseKey(classes);
    std::sort(offered.begin(), offered.end(), [](const Offered& a, const Offered& b) { return a.name < b.name; });
    return offered;
}

INT_PTR COleInsertDialog::DoModal()
{
    HeadlessAnswer answer;
    if (!HeadlessScriptTake(u"Insert Object", u"", &answer)) {
        HeadlessLog(u"insert-object dialog cancelled: no one to answer it");
        return IDCANCEL;
    }
    if (answer.button != IDOK)
        return answer.button;
    std::u16string choice;
    for (const auto& [id, text] : answer.values)
        if (id == 0)
            choice = text;
    for (const Offered& o : OfferedClasses())
        if (o.name == choice || ClassText(o.clsid) == choice) {
            m_io.clsid = o.clsid;
            return IDOK;
        }
    HeadlessLog(u"insert-object dialog cancelled: the choice names no class it offers");
    return IDCANCEL;
}
