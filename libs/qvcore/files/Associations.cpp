// The Office file associations of the open-and-save options (static members of the page).
#include "libs/qvcore/files/OpenSaveOptions.h"

#include "libs/qvcore/app/XAppUI.h"
#include "libs/qvcore/files/PortableMarker.h"
#include "platform/com/ObjBase.h"
#include "platform/mfcui/ShObjIdl.h"
#include "platform/user/Display.h"
#include "platform/win/Path.h"
#include "platform/win/Profile.h"
#include "platform/win/Registry.h"
#include "platform/win/ShlObj.h"
#include "platform/win/WFormat.h"
#include "platform/win/WString.h"
#include "support/qvshare/shell/Shell.h"

#include <string>
#include <vector>

namespace {

struct Group {
    const char16_t* progId;
    std::vector<const char16_t*> extensions;
    const char16_t* program; // the program file name the XP check looks for
};

const std::vector<Group>& Groups()
{
    static const std::vector<Group> groups = {
        {u"OrvantaWrite.Document", {u".doc", u".docx", u".docm"}, u"QVWRITE"},
        {u"QVSpread.Document", {u".xls", u".xlsx", u".xlsm"}, u"QVCALC"},
        {u"OrvantaPresentation.Document", {u".ppt", u".pptx", u".pptm", u".pps", u".ppsx", u".ppsm"}, u"QVSHOW"},
    };
    return groups;
}

constexpr const char16_t* kCommonKey = u"Software\\Orvanta 5.0\\Common";
constexpr const char16_t* kCheckValue = u"CheckMSFTAssocOnRun";

bool VistaRoute()
{
    CXAppUI ui;
    const int code = ui.GetOSCode();
    return code == CXAppUI::kVista || code == CXAppUI::kWin7 || code == CXAppUI::kWin8;
}

// One REG_SZ write, or the portable file's line in its place; a key that cannot be made is
// skipped.
void WriteString(const std::u16string& keyPath, LPCWSTR name, LPCWSTR value)
{
    if (qvcore::IsPortable()) {
        WritePrivateProfileStringW(keyPath.c_str(), name ? name : u"", value, qvcore::PortableMarkerPath());
        return;
    }
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, keyPath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
        return;
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value), DWORD((lstrlenW(value) + 1) * 2));
    RegCloseKey(key);
}

void WriteCheckValue(DWORD value)
{
    if (qvcore::IsPortable()) {
        CString text = qvwin::Format(u"0x%x", unsigned(value)).c_str();
        WritePrivateProfileStringW(kCommonKey, kCheckValue, text, qvcore::PortableMarkerPath());
        return;
    }
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kCommonKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return;
    BYTE data[4] = {BYTE(value), BYTE(value >> 8), BYTE(value >> 16), BYTE(value >> 24)};
    RegSetValueExW(key, kCheckValue, 0, REG_DWORD, data, 4);
    RegCloseKey(key);
}

IApplicationAssociationRegistration* CreateRegistration()
{
    IApplicationAssociationRegistration* reg = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ApplicationAssociationRegistration, nullptr,
                                CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER, IID_IApplicationAssociationRegistration,
                                reinterpret_cast<void**>(&reg))))
        return nullptr;
    return reg;
}

std::vector<const Group*> GroupsOf(unsigned identity)
{
    const auto& g = Groups();
    switch (identity) {
    case 0:
    case 1: return {&g[0], &g[1], &g[2]};
    case 4: return {&g[1]};
    case 5: return {&g[0]};
    case 7: return {&g[2]};
    default: return {};
    }
}

} // namespace

int CSetNumRecentFilesAndDirsDlg::IsAssocXP(LPCWSTR extension, CString& executable)
{
    executable.Empty();
    WCHAR buf[MAX_PATH] = {};
    DWORD n = MAX_PATH;
    if (FAILED(AssocQueryStringW(ASSOCF_INIT_DEFAULTTOSTAR, ASSOCSTR_EXECUTABLE, extension, nullptr, buf, &n)))
        return 0;
    executable = buf;
    executable.MakeUpper();
    return executable.Find(u"SHELL32.DLL") >= 0 ? 0 : 1;
}

int CSetNumRecentFilesAndDirsDlg::HasAnyMissingAssoc(unsigned identity)
{
    const std::vector<const Group*> groups = GroupsOf(identity);
    if (groups.empty())
        return 0;
    if (VistaRoute()) {
        IApplicationAssociationRegistration* reg = CreateRegistration();
        if (!reg)
            return 0;
        bool missing = false;
        for (const Group* g : groups)
            for (const char16_t* ext : g->extensions) {
                BOOL isDefault = FALSE;
                reg->QueryAppIsDefault(ext, AT_FILEEXTENSION, AL_EFFECTIVE, g->progId, &isDefault);
                missing = missing || !isDefault;
            }
        reg->Release();
        return missing ? 1 : 0;
    }
    for (const Group* g : groups)
        for (const char16_t* ext : g->extensions) {
            CString exe;
            if (!IsAssocXP(ext, exe) || exe.Find(g->program) < 0)
                return 1;
        }
    return 0;
}

int CSetNumRecentFilesAndDirsDlg::SetAllMSFTAssociationsXP()
{
    for (const Group& g : Groups())
        for (const char16_t* ext : g.extensions) {
            const std::u16string classes = u"Software\\Classes\\" + std::u16string(ext);
            WriteString(classes, nullptr, g.progId);
            WriteString(classes + u"\\ShellNew", u"NullFile", u"");
            WriteString(u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\" + std::u16string(ext),
                        u"ProgID", g.progId);
        }
    SystemParametersInfoW(SPI_SETICONS, 0, nullptr, SPIF_UPDATEINIFILE | SPIF_SENDCHANGE);
    SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_FLUSHNOWAIT, nullptr, nullptr);
    return 1;
}

int CSetNumRecentFilesAndDirsDlg::SetAllMSFTAssociationsVista()
{
    IApplicationAssociationRegistration* reg = CreateRegistration();
    if (!reg)
        return 0;
    for (const Group& g : Groups())
        for (const char16_t* ext : g.extensions)
            reg->SetAppAsDefault(g.progId, ext, AT_FILEEXTENSION);
    reg->Release();
    return 1;
}

void CSetNumRecentFilesAndDirsDlg::RegReadMSOFTSettings(int& bCheck, int& reserved)
{
    bCheck = 0;
    reserved = 0;
    BYTE* data = nullptr;
    DWORD size = 0;
    LONG rc = qvcore::ReadRegistryValueBuffer(HKEY_CURRENT_USER, kCommonKey, kCheckValue, &data, &size);
    if (rc != ERROR_SUCCESS)
        rc = qvcore::ReadRegistryValueBuffer(HKEY_LOCAL_MACHINE, kCommonKey, kCheckValue, &data, &size);
    if (rc == ERROR_SUCCESS) {
        if (size >= 1 && data[0] == 1)
            bCheck = 1;
        delete[] data;
        return;
    }
    WriteCheckValue(1); // the first run does not check; every later one does
}

void CSetNumRecentFilesAndDirsDlg::RegSaveMSOFTSettings(int bCheck, int) { WriteCheckValue(bCheck ? 1 : 0); }
