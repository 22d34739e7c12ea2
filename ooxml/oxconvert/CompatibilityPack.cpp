#include "ooxml/oxconvert/CompatibilityPack.h"

#include "ooxml/oxconvert/Converters.h"
#include "platform/win/File.h"
#include "platform/win/Handle.h"
#include "platform/win/Module.h"
#include "platform/win/Path.h"
#include "platform/win/Process.h"
#include "platform/win/Registry.h"
#include "platform/win/Sync.h"
#include "platform/win/Utf.h"
#include "platform/wininet/WinInet.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace Morvo::Conversions::ooxml {
namespace {

struct pack_entry {
    const char16_t* lang;
    bool form_b;
    double size;
};

const pack_entry k_packs[] = {
    {u"en", false, 28868608}, {u"fr", false, 29017528}, {u"de", false, 29011992}, {u"it", false, 28979464},
    {u"es", false, 28988232}, {u"nl", false, 28764616}, {u"sv", false, 28967336}, {u"cs", true, 28889232},
    {u"ct", true, 28896432},  {u"kr", true, 31381640},  {u"jp", true, 28902448},  {u"ru", true, 28940792},
    {u"bp", true, 28992944},
};
constexpr int k_pack_count = static_cast<int>(sizeof k_packs / sizeof k_packs[0]);

const char16_t* k_form_a = u"/redirect/command.asp?_redirect=command&function=download&app=QHS&subfunction=ffc&lang=";
const char16_t* k_form_b = u"/redirect?_redirect=command&app=QHS&function=download&subfunction=ffc&lang=";

constexpr DWORD k_block = 10240;

PackSystem g_default_system;
PackSystem* g_system = nullptr;

PackSystem& pack_system()
{
    return g_system ? *g_system : g_default_system;
}

// Locale names ("fr_CA.UTF-8", "zh_TW") as the language ids Windows gives those languages.
LANGID language_of_locale(const char* locale)
{
    struct known {
        const char* prefix;
        LANGID id;
    };
    static const known k_known[] = {
        {"zh_CN", 0x0804}, {"zh_SG", 0x1004}, {"zh_TW", 0x0404}, {"zh_HK", 0x0C04}, {"zh_MO", 0x1404},
        {"zh", 0x0804},    {"pt_BR", 0x0416}, {"pt", 0x0816},    {"fr", 0x040C},    {"de", 0x0407},
        {"it", 0x0410},    {"es", 0x0C0A},    {"nl", 0x0413},    {"sv", 0x041D},    {"ko", 0x0412},
        {"ja", 0x0411},    {"ru", 0x0419},
    };
    if (!locale)
        return 0x0409;
    for (const known& k : k_known)
        if (std::strncmp(locale, k.prefix, std::strlen(k.prefix)) == 0)
            return k.id;
    return 0x0409;
}

} // namespace

// ---- the system's answers -------------------------------------------------------------------

LANGID PackSystem::interface_language()
{
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return language_of_locale(value);
    }
    return 0x0409;
}

bool PackSystem::administrator()
{
    // Nothing here runs with elevated rights; a current system does not need them (below).
    return false;
}

DWORD PackSystem::major_version()
{
    // Installers elevate themselves on every current system.
    return 6;
}

std::u16string PackSystem::server()
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Orvanta 5.0\\oxconvert", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return {};
    char16_t value[256] = {};
    DWORD bytes = sizeof value - sizeof(char16_t), type = 0;
    LSTATUS rc = RegQueryValueExW(key, u"DownloadServer", nullptr, &type, reinterpret_cast<BYTE*>(value), &bytes);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS && type == REG_SZ ? std::u16string(value) : std::u16string();
}

namespace {

class InternetTransfer final : public Transfer {
public:
    InternetTransfer(HINTERNET session, HINTERNET file) : session_(session), file_(file) {}
    ~InternetTransfer() override
    {
        InternetCloseHandle(file_);
        InternetCloseHandle(session_);
    }
    double available() override
    {
        DWORD n = 0;
        return InternetQueryDataAvailable(file_, &n, 0, 0) ? double(n) : 0;
    }
    bool read(void* buffer, DWORD size, DWORD& read) override
    {
        read = 0;
        return InternetReadFile(file_, buffer, size, &read) != FALSE;
    }

private:
    HINTERNET session_;
    HINTERNET file_;
};

} // namespace

std::unique_ptr<Transfer> PackSystem::open(const std::u16string& agent, const std::u16string& url)
{
    HINTERNET session = InternetOpenW(agent.c_str(), INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    if (!session)
        return nullptr;
    HINTERNET file = InternetOpenUrlW(session, url.c_str(), nullptr, 0, INTERNET_FLAG_NO_UI | INTERNET_FLAG_NEED_FILE, 0);
    if (!file) {
        InternetCloseHandle(session);
        return nullptr;
    }
    return std::make_unique<InternetTransfer>(session, file);
}

bool PackSystem::signature_verifies(const std::u16string&)
{
    return false;
}

PackSystem* install_pack_system(PackSystem* system)
{
    PackSystem* previous = g_system;
    g_system = system;
    return previous;
}

// ---- progress -------------------------------------------------------------------------------

Progress::~Progress() = default;

void Progress::begin_step(double expected)
{
    if (expected != 0)
        expected_ = expected;
    report(0);
}

bool Progress::report(double bytes)
{
    bytes_ = std::min(bytes, expected_);
    if (!callback_)
        return true;
    double percent = 0;
    if (steps_ > 0 && expected_ > 0) {
        percent = double(done_) * 100 / steps_;
        if (done_ < steps_)
            percent += bytes_ / expected_ * (100.0 / steps_);
        percent = std::min(percent, 100.0);
    }
    return callback_(percent);
}

void Progress::end_step()
{
    report(expected_);
    if (done_ < steps_)
        ++done_;
}

// ---- download -------------------------------------------------------------------------------

InternetFile::~InternetFile()
{
    remove();
}

void InternetFile::remove()
{
    if (downloaded_)
        DeleteFileW(path_.c_str());
    downloaded_ = false;
    path_.clear();
}

HRESULT InternetFile::path(std::u16string& out) const
{
    if (!downloaded_)
        return OXC_E_FAIL;
    out = path_;
    return S_OK;
}

HRESULT InternetFile::download(const std::u16string& url, Progress& progress, double expected)
{
    remove();
    std::unique_ptr<Transfer> transfer = pack_system().open(u"oxconvert", url);
    if (!transfer)
        return OXC_E_DOWNLOAD_UNREACHABLE;
    std::u16string name = temporary_name(u"ooxCP", u"exe");
    if (name.empty())
        return OXC_E_DOWNLOAD_BROKEN;
    std::FILE* file = std::fopen(qvwin::ToLinuxPath(name).c_str(), "wb");
    if (!file) {
        DeleteFileW(name.c_str());
        return OXC_E_DOWNLOAD_BROKEN;
    }
    progress.begin_step(expected != 0 ? expected : transfer->available());
    std::vector<unsigned char> block(k_block);
    double total = 0;
    bool ok = false;
    for (;;) {
        DWORD got = 0;
        if (!transfer->read(block.data(), k_block, got))
            break;
        if (got == 0) {
            ok = true;
            break;
        }
        if (std::fwrite(block.data(), 1, got, file) != got)
            break;
        total += got;
        if (!progress.report(total))
            break;
    }
    ok = std::fclose(file) == 0 && ok;
    if (!ok) {
        // A broken download is of no use to anyone: it does not stay behind in the folder.
        DeleteFileW(name.c_str());
        return OXC_E_DOWNLOAD_BROKEN;
    }
    progress.end_step();
    downloaded_ = true;
    path_ = name;
    return S_OK;
}

// ---- the pack -------------------------------------------------------------------------------

int CompatibilityPack::index(LANGID language)
{
    switch (PRIMARYLANGID(language)) {
    case 12: return 1;
    case 7: return 2;
    case 16: return 3;
    case 10: return 4;
    case 19: return 5;
    case 29: return 6;
    case 4: return language >= 0x0800 && language <= 0x0BFF ? 7 : 8;
    case 18: return 9;
    case 17: return 10;
    case 25: return 11;
    case 22: return 12;
    default: return 0;
    }
}

std::u16string CompatibilityPack::url(const std::u16string& server, int index)
{
    if (index < 0 || index >= k_pack_count)
        return {};
    const pack_entry& e = k_packs[index];
    return u"https://" + server + (e.form_b ? k_form_b : k_form_a) + e.lang;
}

double CompatibilityPack::expected_size(int index)
{
    return index >= 0 && index < k_pack_count ? k_packs[index].size : 0;
}

HRESULT CompatibilityPack::install(oxc_progress_callback callback)
{
    PackSystem& system = pack_system();
    int lowest = std::min({word().status(), powerpoint().status(), excel().status()});
    int entry = index(system.interface_language());
    Progress progress(callback);
    if (!system.administrator() && system.major_version() <= 5)
        return OXC_E_NEEDS_ADMIN;
    if (lowest >= 3)
        return S_OK;
    if (entry >= k_pack_count)
        return OXC_E_FAIL;
    std::u16string server = system.server();
    if (server.empty())
        return OXC_E_DOWNLOAD_UNREACHABLE;
    InternetFile pack;
    HRESULT hr = pack.download(url(server, entry), progress, expected_size(entry));
    if (FAILED(hr))
        return hr;
    std::u16string path;
    pack.path(path);
    if (!system.signature_verifies(path))
        return OXC_E_INSTALLER; // the file goes with `pack`, never run
    hr = run_installer(path);
    if (FAILED(hr))
        return hr;
    Powerpoint fresh;
    if (FAILED(fresh.init()))
        return OXC_E_INSTALLER;
    fresh.shutdown();
    return S_OK;
}

HRESULT CompatibilityPack::run_installer(const std::u16string& pack)
{
    HMODULE self = GetModuleHandleW(u"oxconvert.dll");
    char16_t module[MAX_PATH] = {};
    if (!self)
        return OXC_E_INSTALLER;
    DWORD n = GetModuleFileNameW(self, module, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return OXC_E_INSTALLER;
    std::u16string installer(module, n);
    auto slash = installer.find_last_of(u"\\/");
    installer = (slash == std::u16string::npos ? std::u16string() : installer.substr(0, slash + 1)) + u"oxconvertInstaller.exe";
    if (installer.size() >= MAX_PATH)
        return OXC_E_INSTALLER;
    std::u16string parameters = qvwin::QuoteArgument(pack);
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = u"open";
    info.lpFile = installer.c_str();
    info.lpParameters = parameters.c_str();
    info.lpDirectory = u"";
    info.nShow = SW_HIDE;
    if (!ShellExecuteExW(&info) || !info.hProcess)
        return OXC_E_INSTALLER;
    DWORD waited = WaitForSingleObject(info.hProcess, INFINITE);
    CloseHandle(info.hProcess);
    return waited == WAIT_OBJECT_0 ? S_OK : OXC_E_INSTALLER;
}

} // namespace Morvo::Conversions::ooxml

extern "C" HRESULT ooxmlInstallCompack(oxc_progress_callback progress)
{
    static Morvo::Conversions::ooxml::CompatibilityPack pack;
    return pack.install(progress);
}
