#include "libs/qvcore/app/ServerRegistration.h"

#include "platform/win/File.h"
#include "platform/win/Module.h"
#include "platform/win/Registry.h"
#include "platform/win/WinError.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr QVServerClass CommonClasses[] = {
    // The drawing server: shapes, their attribute sets and the drawings that hold them.
    {u"{F823B88D-822C-4650-A166-D8585249F72A}", u"qvdraw"}, // attribute set
    {u"{3E3402BF-B779-4036-8A3F-8155EE6ABB67}", u"qvdraw"}, // auto shape
    {u"{57366B7A-A2B1-4F91-8BE6-63F8779D66D3}", u"qvdraw"}, // group
    {u"{BB613E5D-6FB4-4209-B59A-FF558504A454}", u"qvdraw"}, // curve
    {u"{B13A0C3E-9451-4BCC-B39A-97874BCDDFE0}", u"qvdraw"}, // connector
    {u"{AC06F80A-C2AF-47BE-831B-EF023220FD5A}", u"qvdraw"}, // text art
    {u"{FC8E6597-FCB8-42B7-8A3A-B02A9DA05652}", u"qvdraw"}, // simple text
    {u"{00F3D1D0-8E88-4E07-AF98-DEB532C17BAC}", u"qvdraw"}, // subpath
    {u"{78013FAE-899D-473D-85DB-409CCBD3C24D}", u"qvdraw"}, // drawing document
    {u"{4864926C-8EAB-4E0D-9B2C-579F18EFDA28}", u"qvdraw"}, // root drawing
    // The graphics component: drawing, pictures and their surfaces.
    {u"{678D7C72-29DE-4786-B575-49FDFB0CFF0F}", u"support_graphics"}, // graphics
    {u"{88E1D35C-6A39-47B6-90DE-CA81E6F78646}", u"support_graphics"}, // image pool
    {u"{B09D114A-A309-495D-911B-51A32D26E839}", u"support_graphics"}, // metafile picture
    {u"{C511C8F3-CC06-4AAC-A918-08FE81A6A9C3}", u"support_graphics"}, // picture object
    {u"{E7E79430-BD08-4305-AC3F-A44124AA758D}", u"support_graphics"}, // raster surface
    // Charts and their data.
    {u"{5BB9831C-F0A8-4AFE-9110-AC802D69949B}", u"qvchart"},
    {u"{7A3B3C43-18E4-46B2-A083-D0ABC97A75C6}", u"qvchart"},
    // Drawings between programs (the clipboard's drawing format).
    {u"{3DC60B4D-D1B1-4970-AC80-7FADBFD4900E}", u"pptconv"},
    // XML: documents, readers, writers and schemas (ribbons, packages, drawings).
    {u"{079AA557-4A18-424A-8EEE-E39F0A8D41B9}", u"msxml6"},
    {u"{88D96A0C-F192-11D4-A65F-0040963251E5}", u"msxml6"},
    {u"{4DD441AD-526D-4A77-9F1B-9841ED802FB0}", u"msxml6"},
    {u"{88D96A0E-F192-11D4-A65F-0040963251E5}", u"msxml6"},
    {u"{2933BF90-7B36-11D2-B20E-00C04F983E60}", u"msxml6"},
    {u"{F6D90F11-9C73-11D3-B32E-00C04F990BB4}", u"msxml6"},
    {u"{F5078F32-C551-11D3-89B9-0000F81FE221}", u"msxml6"},
    {u"{88D96A05-F192-11D4-A65F-0040963251E5}", u"msxml6"},
    {u"{88D96A07-F192-11D4-A65F-0040963251E5}", u"msxml6"},
    {u"{FC220AD8-A72A-4EE8-926E-0B7AD152A020}", u"msxml6"},
    {u"{88D96A0F-F192-11D4-A65F-0040963251E5}", u"msxml6"},
    // Fonts for text art and outlines.
    {u"{275C23E2-3747-11D0-9FEA-00AA003F8646}", u"mlang"},
    // Macros' and pages' scripts.
    {u"{B54F3741-5B07-11CF-A4B0-00AA004A55E8}", u"platform_activescript"}, // VBScript
    {u"{F414C260-6AC0-11CF-B6D1-00AA00BBBB58}", u"platform_activescript"}, // JScript
    // The browser control of messages and HTML previews.
    {u"{8856F961-340A-11D0-A96B-00C04FD705A2}", u"ieframe"},
    // Embedded objects of the suite's own: field cells and page effects.
    {u"{099965A3-4FFA-11CF-BCCD-444553540000}", u"fieldctl"},
    {u"{2A4DD480-1541-4C67-9885-D972A9CF18CD}", u"pagefx"},
};

bool Registered(const std::u16string& classKey)
{
    HKEY h = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, classKey.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS)
        return false;
    RegCloseKey(h);
    return true;
}

std::u16string ServerKey(const char16_t* clsid) { return std::u16string(u"CLSID\\") + clsid + u"\\InprocServer32"; }

bool RegisterModule(const char16_t* module)
{
    HMODULE m = LoadLibraryW(module);
    auto registerServer = m ? reinterpret_cast<HRESULT (*)()>(GetProcAddress(m, "DllRegisterServer")) : nullptr;
    return registerServer && SUCCEEDED(registerServer());
}

// What a registration was made from is kept beside it, in the same store: a value of this key
// per list of classes, named by the list's digest, holding the digest of the modules' files as
// they were when their registration succeeded. A start whose modules are the same files finds
// the value and reads nothing more; a registration another program's modules, a moved or a
// rebuilt program made, or one that is missing, is made again.
constexpr const char16_t* MarkKey = u"AppID\\Orvanta.ServerRegistration";

class Digest {
public:
    void add(std::u16string_view text)
    {
        for (char16_t c : text)
            byte(uint64_t(c));
        byte(0x10000); // ends the text: "ab"+"c" differs from "a"+"bc"
    }
    void add(uint64_t value)
    {
        for (int i = 0; i < 8; ++i, value >>= 8)
            byte(value & 0xFF);
    }
    std::u16string text() const
    {
        std::u16string out(16, u'0');
        uint64_t v = m_hash;
        for (int i = 15; i >= 0; --i, v >>= 4)
            out[size_t(i)] = u"0123456789abcdef"[v & 0xF];
        return out;
    }

private:
    void byte(uint64_t b)
    {
        m_hash ^= b;
        m_hash *= 0x100000001B3ull; // FNV-1a
    }
    uint64_t m_hash = 0xCBF29CE484222325ull;
};

std::u16string ProgramPath()
{
    WCHAR path[1024] = {};
    const DWORD n = GetModuleFileNameW(nullptr, path, DWORD(std::size(path)));
    return std::u16string(path, n < std::size(path) ? n : 0);
}

// The folder of the program, where bare module names are looked up ("\\dir\\").
std::u16string ProgramFolder()
{
    std::u16string folder = ProgramPath();
    const size_t slash = folder.find_last_of(u"\\/");
    folder.resize(slash == std::u16string::npos ? 0 : slash + 1);
    return folder;
}

// A module's file as it is now: its path beside the program, size and time (or that it is not
// there).
bool AddFile(Digest& digest, const std::u16string& path)
{
    digest.add(path);
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) {
        digest.add(uint64_t(0));
        return false;
    }
    digest.add((uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
    digest.add((uint64_t(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime);
    return true;
}

std::u16string ModulePath(const std::u16string& folder, std::u16string_view module)
{
    return folder + u"lib" + std::u16string(module) + u".so";
}

bool Among(const std::vector<std::u16string_view>& modules, std::u16string_view module)
{
    return std::find(modules.begin(), modules.end(), module) != modules.end();
}

bool AddModuleFile(Digest& digest, const std::u16string& folder, std::u16string_view module)
{
    return AddFile(digest, ModulePath(folder, module));
}

// The files of every distinct module of `modules`, in their first order; `beside` gets the
// modules whose file is there.
std::u16string FilesDigest(const std::u16string& folder, const std::vector<std::u16string_view>& modules,
                           std::vector<std::u16string_view>& beside)
{
    Digest digest;
    digest.add(folder);
    std::vector<std::u16string_view> seen;
    for (std::u16string_view m : modules) {
        if (Among(seen, m))
            continue;
        seen.push_back(m);
        if (AddModuleFile(digest, folder, m))
            beside.push_back(m);
    }
    return digest.text();
}

bool MarkCurrent(const std::u16string& list, const std::u16string& files)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, MarkKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return false;
    WCHAR value[32] = {};
    DWORD type = 0, size = sizeof value - sizeof(WCHAR);
    const bool read = RegQueryValueExW(key, list.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(value), &size) ==
                      ERROR_SUCCESS;
    RegCloseKey(key);
    return read && type == REG_SZ && std::u16string_view(value) == files;
}

// Kept on disk with the registration it describes.
void Mark(const std::u16string& list, const std::u16string& files)
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CLASSES_ROOT, MarkKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return;
    RegSetValueExW(key, list.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(files.c_str()),
                   DWORD((files.size() + 1) * sizeof(WCHAR)));
    RegFlushKey(key);
    RegCloseKey(key);
}

// The server `key` (under HKEY_CLASSES_ROOT) names; empty when there is none.
std::u16string ServerOf(const std::u16string& key)
{
    WCHAR path[1024] = {};
    LONG size = sizeof path;
    if (RegQueryValueW(HKEY_CLASSES_ROOT, key.c_str(), path, &size) != ERROR_SUCCESS)
        return {};
    return path;
}

// Whether the server a registration names is the module's file beside the program: its path
// (with either kind of slash), or a bare name, which is looked up beside the program only.
bool ServesFromBeside(std::u16string server, const std::u16string& folder, std::u16string_view module)
{
    if (server.empty())
        return false;
    if (server.find_first_of(u"\\/") == std::u16string::npos)
        return true;
    std::u16string expected = ModulePath(folder, module);
    for (std::u16string* path : {&server, &expected})
        for (char16_t& c : *path)
            if (c == u'/')
                c = u'\\';
    return server == expected;
}

// The module's registration, made from a file beside the program: the class's server is that file.
bool RegisteredFrom(const char16_t* clsid, const std::u16string& folder, const char16_t* module)
{
    return ServesFromBeside(ServerOf(ServerKey(clsid)), folder, module);
}

} // namespace

std::span<const QVServerClass> QVCommonServerClasses() { return CommonClasses; }

bool QVRegisterServersIfMissing(std::span<const QVServerClass> classes)
{
    Digest listDigest;
    std::vector<std::u16string_view> modules;
    for (const QVServerClass& c : classes) {
        listDigest.add(c.clsid);
        listDigest.add(c.module);
        modules.emplace_back(c.module);
    }
    const std::u16string folder = ProgramFolder();
    std::vector<std::u16string_view> beside;
    const std::u16string list = listDigest.text(), files = FilesDigest(folder, modules, beside);
    // Since the mark, another program may have unregistered a module (its classes went with it)
    // or registered it from elsewhere: the first class of each module stands for the module's.
    auto firstsCurrent = [&] {
        for (size_t i = 0; i < classes.size(); ++i) {
            bool first = true;
            for (size_t j = 0; j < i && first; ++j)
                first = std::u16string_view(classes[j].module) != classes[i].module;
            if (!first)
                continue;
            if (Among(beside, classes[i].module) ? !RegisteredFrom(classes[i].clsid, folder, classes[i].module)
                                                  : !Registered(ServerKey(classes[i].clsid)))
                return false;
        }
        return true;
    };
    if (MarkCurrent(list, files) && firstsCurrent())
        return true;
    // Registered from other files, or not at all: each module of a class that is missing or
    // served from elsewhere registers again (once).
    std::vector<std::u16string> tried;
    bool all = true;
    for (const QVServerClass& c : classes) {
        if (RegisteredFrom(c.clsid, folder, c.module))
            continue;
        const std::u16string module = c.module;
        bool known = false;
        for (const std::u16string& t : tried)
            known = known || t == module;
        if (!known) {
            tried.push_back(module);
            RegisterModule(c.module);
        }
        all = Registered(ServerKey(c.clsid)) && all;
    }
    if (all)
        Mark(list, files);
    return all;
}

bool QVRegisterServersIfMissing(std::initializer_list<const char16_t*> classKeys,
                                std::initializer_list<const char16_t*> modules)
{
    Digest listDigest;
    for (const char16_t* key : classKeys)
        listDigest.add(key);
    std::vector<std::u16string_view> names;
    for (const char16_t* module : modules) {
        listDigest.add(module);
        names.emplace_back(module);
    }
    const std::u16string folder = ProgramFolder();
    std::vector<std::u16string_view> beside;
    const std::u16string list = listDigest.text(), files = FilesDigest(folder, names, beside);
    auto allRegistered = [&] {
        for (const char16_t* key : classKeys)
            if (!Registered(key))
                return false;
        return true;
    };
    // Each class served by one of the modules beside the program (or, with none of them there,
    // by any).
    auto allCurrent = [&] {
        for (const char16_t* key : classKeys) {
            const std::u16string server = ServerOf(key);
            bool current = beside.empty() && Registered(key);
            for (std::u16string_view m : beside)
                current = current || ServesFromBeside(server, folder, m);
            if (!current)
                return false;
        }
        return true;
    };
    if (MarkCurrent(list, files) && allCurrent())
        return true;
    // The keys may be there from other files: every module registers again.
    bool all = true;
    for (const char16_t* module : modules)
        all = RegisterModule(module) && all;
    all = all && allRegistered();
    if (all)
        Mark(list, files);
    return all;
}

namespace {

// The program's file and the framework's, as they are now.
std::u16string ProgramFilesDigest(const char16_t* what)
{
    Digest digest;
    digest.add(std::u16string_view(what));
    (void)AddFile(digest, ProgramPath());
    (void)AddModuleFile(digest, ProgramFolder(), u"qvcore");
    return digest.text();
}

std::u16string StartMarkName(const char16_t* what) { return std::u16string(u"start ") + what; }

} // namespace

bool QVStartRegistrationCurrent(const char16_t* what, std::initializer_list<std::u16string_view> present)
{
    if (!MarkCurrent(StartMarkName(what), ProgramFilesDigest(what)))
        return false;
    for (std::u16string_view key : present)
        if (!key.empty() && !Registered(std::u16string(key)))
            return false;
    return true;
}

std::u16string QVFirstFilterExtension(std::u16string_view filterExt)
{
    const size_t dot = filterExt.find(u'.');
    if (dot == std::u16string_view::npos)
        return {};
    const size_t end = filterExt.find(u';', dot);
    return std::u16string(filterExt.substr(dot, end == std::u16string_view::npos ? end : end - dot));
}

void QVMarkStartRegistration(const char16_t* what) { Mark(StartMarkName(what), ProgramFilesDigest(what)); }
