#include "apps/qvwrite/filters/FilterDriver.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/filters/FilterProgress.h"
#include "apps/qvwrite/filters/TokenExport.h"
#include "apps/qvwrite/filters/TokenImport.h"

#include "platform/mfc/CString.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfcui/WinApp.h"
#include "platform/win/File.h"
#include "platform/win/Module.h"
#include "platform/win/Path.h"
#include "platform/user/WinUser.h"
#include "platform/win/Thread.h"
#include "platform/win/Utf.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

namespace w4w {

namespace {

constexpr UINT AutoRecEntryMissing = 14601;
constexpr UINT AutoRecMissing = 14602;
constexpr UINT EntryMissingStart = 14605;
constexpr UINT LibraryMissing = 14606;
constexpr UINT FilterFailed = 14608;
constexpr UINT EntryMissingMiddle = 14611;
constexpr UINT ImportCaption = 14809;
constexpr UINT ExportCaption = 14864;

struct ExportRow {
    INT format;
    FilterSpec spec;
};

// Searched in order: the first row of a format wins (the second row of 33 is never used).
const ExportRow kExportFilters[] = {
    {33, {"W033T32W.DLL", "0", "0"}},  {33, {"W033T32W.DLL", "1", "0"}},  {210, {"W005T32W.DLL", "0", "0"}},
    {211, {"W005T32W.DLL", "1", "0"}}, {212, {"W005T32W.DLL", "2", "0"}}, {44, {"W044T32W.DLL", "1", "0"}},
    {49, {"W049T32W.DLL", "0", "0"}},  {349, {"W049T32W.DLL", "0", "0"}}, {19, {"W019T32W.DLL", "1", "0"}},
    {6, {"W006T32W.DLL", "1", "0"}},   {7, {"W007T32W.DLL", "1", "0"}},   {48, {"W048T32W.DLL", "1", "0"}},
    {43, {"W043T32W.DLL", "0", "0"}},  {108, {"W108T32W.DLL", "2", "0"}},
};

std::u16string& FolderSetting()
{
    static std::u16string folder;
    return folder;
}

bool& ReportsSetting()
{
    static bool on = true;
    return on;
}

// The progress display of the run, for the filters' progress callback.
CWFilterProgress*& ProgressSlot()
{
    static CWFilterProgress* slot = nullptr;
    return slot;
}

int WINAPI FilterProgressCallback(int percent)
{
    if (CWFilterProgress* p = ProgressSlot())
        p->Set(percent);
    return 0;
}

std::u16string ResourceText(UINT id)
{
    CString s;
    s.LoadString(id);
    return std::u16string(s.GetString());
}

void Show(const std::u16string& text)
{
    AfxMessageBox(text.c_str());
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

// A library of the filter folder, by its name only.
HMODULE LoadFromFolder(const std::string& name)
{
    // A name is ours to build; anything with a folder in it is refused.
    if (name.empty() || name.find_first_of("/\\:") != std::string::npos)
        return nullptr;
    const std::u16string path = FilterFolder() + u"\\" + qvwin::FromUtf8(name);
    return LoadLibraryW(path.c_str());
}

// Paths go to the filters in the file system's own form.
std::string Native(const std::u16string& path)
{
    return qvwin::ToLinuxPath(path);
}

} // namespace

std::u16string FilterFolder()
{
    if (!FolderSetting().empty())
        return FolderSetting();
    WCHAR program[1024] = {};
    const DWORD n = GetModuleFileNameW(nullptr, program, 1024);
    std::u16string folder(program, n);
    const size_t slash = folder.find_last_of(u"\\/");
    folder = slash == std::u16string::npos ? std::u16string() : folder.substr(0, slash);
    return folder + u"\\filters";
}

void SetFilterFolder(const std::u16string& folder)
{
    FolderSetting() = folder;
}

void SetFilterErrorReports(bool on)
{
    ReportsSetting() = on;
}

std::string FilterLibraryName(INT format, char direction)
{
    char name[32] = {};
    std::snprintf(name, sizeof name, "W%03d%c32W.DLL", int(format), direction);
    return name;
}

INT CallAutoRec(const std::u16string& path, INT& subType)
{
    HMODULE library = LoadFromFolder("auto32w.dll");
    if (!library) {
        Show(ResourceText(AutoRecMissing));
        return -1;
    }
    auto entry = reinterpret_cast<AutoRecEntry>(GetProcAddress(library, "autorec"));
    if (!entry) {
        Show(ResourceText(AutoRecEntryMissing));
        FreeLibrary(library);
        return -1;
    }
    int sub = subType;
    const std::string native = Native(path);
    const int result = entry(native.c_str(), 44, &sub);
    subType = sub;
    FreeLibrary(library);
    return result;
}

INT RecognizeFilterFormat(const std::u16string& path)
{
    INT subType = -1;
    const INT format = CallAutoRec(path, subType);
    if (format == 5 && subType >= 0 && subType <= 3)
        return subType == 0 ? 210 : subType == 1 ? 211 : 212;
    if (format < 1)
        return format;
    HMODULE library = LoadFromFolder(FilterLibraryName(format, 'F'));
    if (!library)
        return 0;
    FreeLibrary(library);
    return format;
}

INT SelectFilter(FilterSpec& spec, char direction, INT format, const std::u16string& path)
{
    if (direction == 'T')
        for (const ExportRow& row : kExportFilters)
            if (row.format == format) {
                spec = row.spec;
                return 1;
            }
    INT subType = -1;
    INT result = CallAutoRec(path, subType);
    if (format == 49 && result <= 1)
        result = 19;
    else if (result == -1)
        return 0;
    // The name holds three digits of the format.
    if (result < 0 || result > 999)
        return 0;
    spec = FilterSpec{};
    const std::string name = FilterLibraryName(result, direction);
    std::memcpy(spec.library, name.c_str(), std::min(name.size(), sizeof spec.library - 1));
    std::snprintf(spec.subType, sizeof spec.subType, "%d", int(std::clamp<INT>(subType, -9, 99)));
    std::memcpy(spec.option, "0", 2);
    return 1;
}

std::string InstalledExportFilter(INT format, std::string* library)
{
    if (library)
        library->clear();
    for (const ExportRow& row : kExportFilters) {
        if (row.format != format)
            continue;
        const std::string name(row.spec.library, strnlen(row.spec.library, sizeof row.spec.library));
        if (library)
            *library = name;
        HMODULE module = LoadFromFolder(name);
        if (!module)
            return {};
        FreeLibrary(module);
        return name;
    }
    return {};
}

std::u16string FilterErrorText(INT code, char direction, const std::u16string& first, const std::u16string& second)
{
    switch (code) {
    case 1: return ResourceText(14614) + (direction == 'F' ? first : second);
    case 2: return ResourceText(14615) + first;
    case 4: return ResourceText(14616) + second;
    case 8: return ResourceText(14610);
    case 9: return ResourceText(14612);
    case 10: return ResourceText(14604);
    case 11: return ResourceText(14613);
    case 15: return ResourceText(14607);
    default: return ResourceText(FilterFailed);
    }
}

std::u16string NewTokenFile()
{
    // One private folder per process: only the conversion's own files are ever deleted.
    static const std::u16string folder = [] {
        WCHAR temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        const std::string base = qvwin::ToLinuxPath(temp);
        std::string made;
        for (int i = 0; i < 100 && made.empty(); ++i) {
            const std::filesystem::path p =
                std::filesystem::path(base) / ("qvw4w-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(i));
            std::error_code ec;
            if (std::filesystem::create_directory(p, ec)) {
                std::filesystem::permissions(p, std::filesystem::perms::owner_all, ec);
                made = p.string();
            }
        }
        return made.empty() ? std::u16string() : qvwin::FromLinuxPath(made);
    }();
    if (folder.empty())
        return {};
    WCHAR name[MAX_PATH] = {};
    if (!GetTempFileNameW(folder.c_str(), u"NIC", 0, name))
        return {};
    return name;
}

INT RunFilter(const FilterSpec& spec, const std::u16string& tokenFile, const std::u16string& documentPath)
{
    const std::string library(spec.library, strnlen(spec.library, sizeof spec.library));
    const size_t at = library.size() >= 8 ? library.size() - 8 : std::string::npos;
    const bool import = at != std::string::npos && (library[at] == 'F' || library[at] == 'f');
    const std::u16string& source = import ? documentPath : tokenFile;
    const std::u16string& destination = import ? tokenFile : documentPath;
    const char* entryName = import ? "w4wf" : "w4wt";
    HMODULE module = LoadFromFolder(library);
    if (!module) {
        CString format;
        format.LoadString(LibraryMissing);
        CString text;
        text.Format(format.GetString(), qvwin::FromUtf8(library).c_str());
        Show(text.GetString());
        return 0;
    }
    auto entry = reinterpret_cast<FilterEntry>(GetProcAddress(module, entryName));
    if (!entry) {
        Show(ResourceText(EntryMissingStart) + qvwin::FromUtf8(library) + u". " + ResourceText(EntryMissingMiddle) +
             qvwin::FromUtf8(entryName) + u" !");
        FreeLibrary(module);
        return 0;
    }
    const std::string subType(spec.subType, strnlen(spec.subType, sizeof spec.subType));
    const std::string option(spec.option, strnlen(spec.option, sizeof spec.option));
    int result = 0;
    try {
        result = entry(Native(source).c_str(), Native(destination).c_str(), subType.c_str(), option.c_str(),
                       FilterProgressCallback);
    } catch (...) {
        FreeLibrary(module);
        Show(ResourceText(FilterFailed));
        return 0;
    }
    if (result == 1) {
        // Once more through a copy of the conversion's own.
        const std::u16string temporary = NewTokenFile();
        if (temporary.empty()) {
            result = -1;
        } else if (import) {
            result = CopyFileW(source.c_str(), temporary.c_str(), FALSE)
                         ? entry(Native(temporary).c_str(), Native(destination).c_str(), subType.c_str(), option.c_str(),
                                 FilterProgressCallback)
                         : 2;
        } else {
            result = entry(Native(source).c_str(), Native(temporary).c_str(), subType.c_str(), option.c_str(),
                           FilterProgressCallback);
            if ((result == 0 || result == 16) && !CopyFileW(temporary.c_str(), destination.c_str(), FALSE))
                result = 4;
        }
        if (!temporary.empty())
            DeleteFileW(temporary.c_str());
    }
    FreeLibrary(module);
    if (result == 0 || result == 16)
        return 1;
    if (ReportsSetting())
        Show(FilterErrorText(result, import ? 'F' : 'T', source, destination));
    return 0;
}

INT ConvertWithFilter(CWDocument& document, char direction)
{
    if (direction != 'F' && direction != 'T')
        return 0;
    const std::u16string path(document.GetPathName().GetString());
    const std::u16string tokens = NewTokenFile();
    if (tokens.empty())
        return direction == 'F' ? 2 : 1;
    document.LockLayout(0);
    struct Unlock {
        CWDocument& document;
        const std::u16string& tokens;
        ~Unlock()
        {
            // The run's token file goes with it, the export's too.
            DeleteFileW(tokens.c_str());
            document.LockLayout(1);
        }
    } unlock{document, tokens};
    FilterSpec spec;
    if (!SelectFilter(spec, direction, document.typeCode, path))
        return 2;
    if (direction == 'F') {
        bool ran = false;
        {
            CWFilterProgress progress(ImportCaption, 100);
            ProgressSlot() = &progress;
            ran = RunFilter(spec, tokens, path) != 0;
            ProgressSlot() = nullptr;
        }
        if (!ran)
            return 2;
        ++document.loadDepth;
        const INT read = ImportTokenFile(tokens, &document);
        --document.loadDepth;
        document.LayoutAllBodies();
        return read ? 0 : 2;
    }
    // A token file that cannot be written fails the export before the filter runs.
    if (!ExportToTokenFile(tokens, &document))
        return 1;
    CWFilterProgress progress(ExportCaption, 100);
    ProgressSlot() = &progress;
    const INT ran = RunFilter(spec, tokens, path);
    ProgressSlot() = nullptr;
    return ran ? 0 : 1;
}

} // namespace w4w
