#include "apps/qvcalc/frame/SessionState.h"

#include "libs/qvcore/app/QVApp.h"
#include "platform/mfc/AppProfile.h"
#include "platform/mfcui/WinApp.h"
#include "platform/win/Module.h"
#include "platform/user/WinUser.h"
#include "platform/win/Registry.h"
#include "platform/win/WinError.h"

#include <algorithm>
#include <string>
#include <type_traits>

namespace {

constexpr const char16_t* kPlacement = u"Window Placement";
constexpr const char16_t* kFind = u"Last Find";
constexpr const char16_t* kReplace = u"Last Replace";

std::vector<std::u16string>& FindHistory()
{
    static std::vector<std::u16string> history;
    return history;
}

std::vector<std::u16string>& ReplaceHistory()
{
    static std::vector<std::u16string> history;
    return history;
}

CString Index(size_t i)
{
    CString name;
    name.Format(u"%d", int(i));
    return name;
}

void Add(std::vector<std::u16string>& history, const std::u16string& text)
{
    const auto found = std::find(history.begin(), history.end(), text);
    if (found != history.end())
        history.erase(found);
    history.insert(history.begin(), text);
}

void Load(const qvmfc::AppProfile& profile, const char16_t* section, const char16_t* countName,
          std::vector<std::u16string>& history)
{
    history.clear();
    const int count = int(profile.GetProfileInt(section, countName, 0));
    HKEY key = count > 0 ? profile.GetSectionKey(section) : nullptr;
    if (!key)
        return;
    for (int i = 0; i < count; ++i) {
        const CString name = Index(size_t(i));
        DWORD type = 0;
        if (RegQueryValueExW(key, name.GetString(), nullptr, &type, nullptr, nullptr) != ERROR_SUCCESS ||
            type != REG_SZ)
            break;
        const CString text = profile.GetProfileString(section, name.GetString());
        history.emplace_back(text.GetString(), size_t(text.GetLength()));
    }
    RegCloseKey(key);
}

void Save(const qvmfc::AppProfile& profile, const char16_t* section, const char16_t* countName,
          const std::vector<std::u16string>& history)
{
    profile.WriteProfileInt(section, countName, int(history.size()));
    for (size_t i = 0; i < history.size(); ++i)
        profile.WriteProfileString(section, Index(i).GetString(), history[i].c_str());
}

} // namespace

void SaveWindowPlacement(const qvmfc::AppProfile& profile, const WINDOWPLACEMENT& placement)
{
    auto write = [&](const char16_t* name, auto value) { profile.WriteProfileInt(kPlacement, name, int(value)); };
    write(u"Flags", placement.flags);
    write(u"Init", 1);
    write(u"Show Command", placement.showCmd);
    write(u"MinPosX", placement.ptMinPosition.x);
    write(u"MinPosY", placement.ptMinPosition.y);
    write(u"MaxPosX", placement.ptMaxPosition.x);
    write(u"MaxPosY", placement.ptMaxPosition.y);
    write(u"NormalPosLeft", placement.rcNormalPosition.left);
    write(u"NormalPosTop", placement.rcNormalPosition.top);
    write(u"NormalPosRight", placement.rcNormalPosition.right);
    write(u"NormalPosBottom", placement.rcNormalPosition.bottom);
}

BOOL RestoreWindowPlacement(const qvmfc::AppProfile& profile, WINDOWPLACEMENT& placement)
{
    if (profile.GetProfileInt(kPlacement, u"Init", 0) == 0)
        return FALSE;
    auto read = [&](const char16_t* name, auto& field) {
        using Field = std::remove_reference_t<decltype(field)>;
        field = Field(int(profile.GetProfileInt(kPlacement, name, int(field))));
    };
    read(u"Flags", placement.flags);
    read(u"Show Command", placement.showCmd);
    read(u"MinPosX", placement.ptMinPosition.x);
    read(u"MinPosY", placement.ptMinPosition.y);
    read(u"MaxPosX", placement.ptMaxPosition.x);
    read(u"MaxPosY", placement.ptMaxPosition.y);
    read(u"NormalPosLeft", placement.rcNormalPosition.left);
    read(u"NormalPosTop", placement.rcNormalPosition.top);
    read(u"NormalPosRight", placement.rcNormalPosition.right);
    read(u"NormalPosBottom", placement.rcNormalPosition.bottom);
    return TRUE;
}

void LoadFindHistory(const qvmfc::AppProfile& profile) { Load(profile, kFind, u"Last Find Number", FindHistory()); }

void LoadReplaceHistory(const qvmfc::AppProfile& profile)
{
    Load(profile, kReplace, u"Last Replace Number", ReplaceHistory());
}

void SaveFindHistory(const qvmfc::AppProfile& profile) { Save(profile, kFind, u"Last Find Number", FindHistory()); }

void SaveReplaceHistory(const qvmfc::AppProfile& profile)
{
    Save(profile, kReplace, u"Last Replace Number", ReplaceHistory());
}

void AddFindText(const std::u16string& text) { Add(FindHistory(), text); }

void AddFindReplaceTexts(const std::u16string& find, const std::u16string& replacement)
{
    Add(FindHistory(), find);
    Add(ReplaceHistory(), replacement);
}

std::u16string GetLastFindText() { return FindHistory().empty() ? std::u16string() : FindHistory().front(); }

std::u16string GetLastReplaceText()
{
    return ReplaceHistory().empty() ? std::u16string() : ReplaceHistory().front();
}

const std::vector<std::u16string>& GetFindHistory() { return FindHistory(); }
const std::vector<std::u16string>& GetReplaceHistory() { return ReplaceHistory(); }

void ClearHistoriesForTesting()
{
    FindHistory().clear();
    ReplaceHistory().clear();
}

std::u16string ComposeTemplatesFolder(const std::u16string& modulePath, const std::u16string& abbreviation)
{
    const size_t last = modulePath.find_last_of(u"\\/");
    const std::u16string folder = last == std::u16string::npos ? std::u16string() : modulePath.substr(0, last + 1);
    return folder + u"Templates\\" + abbreviation + u"\\";
}

std::u16string GetInstalledTemplatesFolder()
{
    WCHAR path[MAX_PATH]{};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    CString abbreviation;
    if (auto* app = dynamic_cast<CQVApp*>(AfxGetApp()))
        abbreviation = app->GetActiveLanguageLocalAbbr();
    return ComposeTemplatesFolder(path, std::u16string(abbreviation.GetString(), size_t(abbreviation.GetLength())));
}
