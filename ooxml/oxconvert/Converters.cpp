#include "ooxml/oxconvert/Converters.h"

#include "ooxml/oxconvert/ConverterInterfaces.h"
#include "ooxml/oxconvert/Oxconvert.h"
#include "platform/com/ObjBase.h"
#include "platform/com/Unknwn.h"
#include "platform/win/CodePage.h"
#include "platform/win/File.h"
#include "platform/win/GlobalMemory.h"
#include "platform/win/Handle.h"
#include "platform/win/LastError.h"
#include "platform/win/Module.h"
#include "platform/win/Path.h"
#include "platform/win/Registry.h"
#include "platform/win/Utf.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace Morvo::Conversions::ooxml {
namespace {

// The converters' classes and interfaces, as the Compatibility Pack registers them.
const char16_t* k_word_program = u"{BC7ADC2B-CC8C-48d2-A820-1BC605B0D3C7}";
const char16_t* k_word_library = u"{539E424E-EE72-4439-BB27-6B646D119406}";
const char16_t* k_powerpoint = u"{60505FA3-3FAA-4EC5-AE2B-C002F2E4271B}";
const char16_t* k_excel = u"{82780E93-DEDB-4666-8CEF-E83D451CC53E}";

constexpr SIZE_T k_buffer_bytes = 102400;

// The default value of HKCR\CLSID\{clsid}\<sub>; false when the key is missing, error when unreadable.
bool registered_path(const char16_t* clsid, const char16_t* sub, std::u16string& out, bool& unreadable)
{
    std::u16string key = std::u16string(u"CLSID\\") + clsid + u"\\" + sub;
    HKEY h = nullptr;
    unreadable = false;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS)
        return false;
    DWORD bytes = 0, type = 0;
    LSTATUS rc = RegQueryValueExW(h, nullptr, nullptr, &type, nullptr, &bytes);
    std::vector<char16_t> value(bytes / 2 + 1, 0);
    if (rc == ERROR_SUCCESS)
        rc = RegQueryValueExW(h, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &bytes);
    RegCloseKey(h);
    if (rc != ERROR_SUCCESS || type != REG_SZ) {
        unreadable = true;
        return true;
    }
    out = value.data();
    return true;
}

// The shared state of a Word conversion: one buffer and one file a process (conversions do not
// run in parallel).
HGLOBAL g_buffer = nullptr;
std::FILE* g_file = nullptr;

INT WINAPI write_callback(INT count, INT)
{
    if (count <= 0 || !g_file)
        return -1;
    void* bytes = GlobalLock(g_buffer);
    bool ok = bytes && std::fwrite(bytes, 1, static_cast<std::size_t>(count), g_file) == static_cast<std::size_t>(count);
    GlobalUnlock(g_buffer);
    return ok ? 0 : -1;
}

INT WINAPI read_callback(INT, INT)
{
    if (!g_file)
        return -1;
    void* bytes = GlobalLock(g_buffer);
    std::size_t n = bytes ? std::fread(bytes, 1, 512, g_file) : 0;
    bool failed = !bytes || std::ferror(g_file);
    GlobalUnlock(g_buffer);
    return failed ? -1 : static_cast<INT>(n);
}

HANDLE global_string(const std::string& text)
{
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, text.size() + 1);
    if (h) {
        std::memcpy(GlobalLock(h), text.c_str(), text.size() + 1);
        GlobalUnlock(h);
    }
    return h;
}

// The name in the system's ANSI code page (260 bytes); lossy when a character does not convert.
std::string ansi_name(const std::u16string& name, bool& lossy)
{
    char buffer[MAX_PATH] = {};
    BOOL used_default = FALSE;
    int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, name.c_str(), -1, buffer, MAX_PATH, nullptr, &used_default);
    lossy = n <= 0 || used_default;
    return n > 0 ? std::string(buffer) : std::string();
}

std::string linux_of(const std::u16string& path)
{
    return qvwin::ToLinuxPath(path);
}

// The PowerPoint converter's callback: counts references and answers as the converters expect.
class PPTConverterCallback final : public IUnknown {
public:
    STDMETHOD(QueryInterface)(REFIID riid, void** out) override
    {
        if (IsEqualGUID(riid, IID_IUnknown) || IsEqualGUID(riid, k_callback_iid)) {
            *out = this;
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHOD_(ULONG, AddRef)() override { return ++count_; }
    STDMETHOD_(ULONG, Release)() override { return --count_; } // lives on the caller's stack
    virtual HRESULT STDMETHODCALLTYPE First() { return S_OK; }
    virtual HRESULT STDMETHODCALLTYPE Second(BYTE* out)
    {
        *out = 0;
        return S_OK;
    }
    virtual HRESULT STDMETHODCALLTYPE Third(BYTE* out) { return Second(out); }
    virtual HRESULT STDMETHODCALLTYPE Fourth(BYTE* out) { return Second(out); }
    virtual HRESULT STDMETHODCALLTYPE Fifth(WCHAR* user)
    {
        const char16_t name[] = u"TestUser";
        std::memcpy(user, name, sizeof name);
        return S_OK;
    }
    virtual HRESULT STDMETHODCALLTYPE Sixth() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Seventh() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Eighth() { return E_NOTIMPL; }

private:
    ULONG count_ = 1;
};

} // namespace

int version_status(WORD major, WORD minor, WORD build, const DWORD thresholds[3])
{
    if (major < 12 || (major == 12 && minor == 0 && build < thresholds[0]))
        return 1;
    if (major > 12 || minor != 0)
        return 5;
    if (build == thresholds[0])
        return 2;
    if (build <= thresholds[1])
        return 3;
    if (build <= thresholds[2])
        return 4;
    return 5;
}

bool read_file_version(const std::u16string& path, WORD& major, WORD& minor, WORD& build)
{
    // The fixed file information of a version resource begins with the signature 0xFEEF04BD:
    // it is found by its signature, wherever the resource lies in the file.
    std::ifstream in(linux_of(path), std::ios::binary);
    if (!in)
        return false;
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (std::size_t i = 0; i + 16 <= bytes.size(); i += 4) {
        auto dword = [&](std::size_t at) {
            return DWORD(bytes[at]) | DWORD(bytes[at + 1]) << 8 | DWORD(bytes[at + 2]) << 16 | DWORD(bytes[at + 3]) << 24;
        };
        if (dword(i) != 0xFEEF04BD)
            continue;
        DWORD ms = dword(i + 8), ls = dword(i + 12);
        major = static_cast<WORD>(ms >> 16);
        minor = static_cast<WORD>(ms & 0xFFFF);
        build = static_cast<WORD>(ls >> 16);
        return true;
    }
    return false;
}

std::u16string temporary_name(std::u16string_view prefix, std::u16string_view ext)
{
    char16_t folder[MAX_PATH] = {};
    DWORD n = GetTempPathW(MAX_PATH, folder);
    if (n == 0 || n >= MAX_PATH)
        return {};
    for (unsigned counter = 1; counter != 0; ++counter) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%x", counter);
        std::u16string name = std::u16string(folder) + std::u16string(prefix) + qvwin::FromUtf8(hex) + u"." + std::u16string(ext);
        if (GetFileAttributesW(name.c_str()) != INVALID_FILE_ATTRIBUTES)
            continue;
        // The folder is shared with other users: the name is taken by creating it exclusively, so
        // that nobody can slip a file or link in under it before it is written.
        HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
            return name;
        }
        if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS)
            return {};
    }
    return {};
}

// ---- the converters -------------------------------------------------------------------------

Converter::~Converter() = default;

HRESULT Converter::init()
{
    if (initialised_)
        shutdown();
    return S_OK;
}

HRESULT Converter::shutdown()
{
    initialised_ = false;
    return S_OK;
}

HRESULT Converter::check_version(const char16_t* clsid)
{
    status_ = 0;
    bool unreadable = false;
    if (!registered_path(clsid, u"LocalServer32", path_, unreadable) || unreadable)
        return OXC_E_NOT_REGISTERED;
    WORD major = 0, minor = 0, build = 0;
    if (!read_file_version(path_, major, minor, build))
        return OXC_E_NOT_REGISTERED;
    status_ = version_status(major, minor, build, thresholds_);
    return status_ == 1 ? OXC_E_TOO_OLD : S_OK;
}

Word::~Word()
{
    shutdown();
}

HRESULT Word::init()
{
    Converter::init();
    HRESULT hr = check_version(k_word_program);
    if (FAILED(hr))
        return hr;
    bool unreadable = false;
    std::u16string library;
    if (registered_path(k_word_library, u"InProcServer32", library, unreadable)) {
        if (unreadable)
            return OXC_E_NOT_REGISTERED;
        path_ = library;
    }
    library_ = LoadLibraryW(path_.c_str());
    if (!library_)
        return OXC_E_FAIL;
    init_ = reinterpret_cast<init_fn>(GetProcAddress(library_, "InitConverter32"));
    uninit_ = reinterpret_cast<uninit_fn>(GetProcAddress(library_, "UninitConverter"));
    to_rtf_ = reinterpret_cast<foreign_to_rtf_fn>(GetProcAddress(library_, "ForeignToRtf32"));
    from_rtf_ = reinterpret_cast<rtf_to_foreign_fn>(GetProcAddress(library_, "RtfToForeign32"));
    register_ = reinterpret_cast<register_fn>(GetProcAddress(library_, "RegisterApp"));
    if (!init_ || !uninit_ || !to_rtf_ || !from_rtf_ || !register_) {
        shutdown();
        return OXC_E_FAIL;
    }
    initialised_ = true;
    return S_OK;
}

HRESULT Word::shutdown()
{
    if (library_)
        FreeLibrary(library_);
    library_ = nullptr;
    init_ = nullptr;
    uninit_ = nullptr;
    to_rtf_ = nullptr;
    from_rtf_ = nullptr;
    register_ = nullptr;
    return Converter::shutdown();
}

HRESULT Word::to_rtf(const std::u16string& source, const std::u16string& rtf)
{
    if (!initialised_)
        return OXC_E_FAIL;
    g_file = std::fopen(linux_of(rtf).c_str(), "wb");
    if (!g_file)
        return OXC_E_FAIL;
    bool lossy = false;
    std::string ansi = ansi_name(source, lossy);
    std::u16string copy;
    if (lossy) {
        // A name the converter cannot be given: it reads a copy under a plain temporary name.
        copy = temporary_name(u"oox", u"tmp");
        if (copy.empty() || !CopyFileW(source.c_str(), copy.c_str(), FALSE)) {
            std::fclose(g_file);
            g_file = nullptr;
            return OXC_E_FAIL;
        }
        ansi = ansi_name(copy, lossy);
    }
    g_buffer = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, k_buffer_bytes);
    INT result = -1;
    char module[] = "MSWORD";
    if (g_buffer && init_(nullptr, module)) {
        if (HANDLE registered = register_(8, nullptr))
            GlobalFree(registered);
        HANDLE name = global_string(ansi);
        result = to_rtf_(name, nullptr, g_buffer, nullptr, nullptr, write_callback);
        GlobalFree(name);
        uninit_();
    }
    if (g_buffer)
        GlobalFree(g_buffer);
    g_buffer = nullptr;
    bool closed = std::fclose(g_file) == 0;
    g_file = nullptr;
    if (!copy.empty())
        DeleteFileW(copy.c_str());
    return result == 0 && closed ? S_OK : OXC_E_FAIL;
}

HRESULT Word::from_rtf(const std::u16string& rtf, const std::u16string& destination, const char* cls)
{
    if (!initialised_)
        return OXC_E_FAIL;
    g_file = std::fopen(linux_of(rtf).c_str(), "rb");
    if (!g_file)
        return OXC_E_FAIL;
    bool lossy = false;
    std::string ansi = ansi_name(destination, lossy);
    g_buffer = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, k_buffer_bytes);
    INT result = -1;
    char module[] = "MSWORD";
    if (g_buffer && !ansi.empty() && init_(nullptr, module)) {
        if (HANDLE registered = register_(8, nullptr))
            GlobalFree(registered);
        HANDLE name = global_string(ansi);
        HANDLE class_name = global_string(cls);
        result = from_rtf_(name, nullptr, g_buffer, class_name, read_callback);
        GlobalFree(name);
        GlobalFree(class_name);
        uninit_();
    }
    if (g_buffer)
        GlobalFree(g_buffer);
    g_buffer = nullptr;
    std::fclose(g_file);
    g_file = nullptr;
    return result == 0 ? S_OK : OXC_E_FAIL;
}

HRESULT Powerpoint::init()
{
    Converter::init();
    HRESULT hr = check_version(k_powerpoint);
    if (SUCCEEDED(hr))
        initialised_ = true;
    return hr;
}

HRESULT Powerpoint::convert(bool first_kind, const std::u16string& source, const std::u16string& result)
{
    if (!initialised_)
        return OXC_E_FAIL;
    CoInitialize(nullptr);
    IPPTConverter* converter = nullptr;
    HRESULT hr = CoCreateInstance(k_powerpoint_class, nullptr, CLSCTX_LOCAL_SERVER | CLSCTX_INPROC_SERVER, k_powerpoint_iid,
                                  reinterpret_cast<void**>(&converter));
    PPTConverterCallback callback;
    IPPTConverted* converted = nullptr;
    WCHAR path[MAX_PATH] = {};
    if (SUCCEEDED(hr) && first_kind) {
        ppt_request request{source.c_str(), 0, 0, &callback};
        BYTE output[64] = {};
        hr = converter->First(&request, output, &converted);
        if (SUCCEEDED(hr))
            hr = converted->Path(path);
        if (SUCCEEDED(hr) && !CopyFileW(path, result.c_str(), FALSE))
            hr = OXC_E_FAIL;
    } else if (SUCCEEDED(hr)) {
        ppt_request2 request{result.c_str(), &callback, 8, &callback, 136, 0};
        BYTE output[64] = {};
        hr = converter->Second(&request, output, &converted);
        if (SUCCEEDED(hr))
            hr = converted->Path(path);
        if (SUCCEEDED(hr)) {
            // The converter reads its input from a place of its choosing; a read-only source
            // would leave a copy it cannot delete.
            bool cleared = DeleteFileW(path) || GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES;
            if (!cleared || !CopyFileW(source.c_str(), path, FALSE) || !SetFileAttributesW(path, FILE_ATTRIBUTE_NORMAL))
                hr = OXC_E_FAIL;
        }
        if (SUCCEEDED(hr)) {
            ppt_request3 write{{0, 0, 0}, &callback};
            hr = converted->Write(&write);
            if (!DeleteFileW(path))
                hr = OXC_E_FAIL;
        }
    }
    if (converted)
        converted->Release();
    if (converter)
        converter->Release();
    CoUninitialize();
    return hr;
}

HRESULT Excel::init()
{
    Converter::init();
    HRESULT hr = check_version(k_excel);
    if (SUCCEEDED(hr))
        initialised_ = true;
    return hr;
}

HRESULT Excel::convert(bool to_97, const std::u16string& source, const std::u16string& result)
{
    if (!initialised_)
        return OXC_E_FAIL;
    std::u16string input = source;
    std::u16string copy;
    if (!to_97) {
        // The converter takes a workbook only under an extension that begins with "xls".
        auto dot = source.rfind(u'.');
        std::u16string ext = dot == std::u16string::npos ? std::u16string() : source.substr(dot + 1);
        if (ext.size() < 3 || !qvwin::ExtensionEquals(ext.substr(0, 3), u"xls")) {
            copy = temporary_name(u"ooxSource", u"xls");
            if (copy.empty() || !CopyFileW(source.c_str(), copy.c_str(), FALSE))
                return OXC_E_FAIL;
            input = copy;
        }
    }
    CoInitialize(nullptr);
    IExcelConverter* converter = nullptr;
    HRESULT hr = CoCreateInstance(k_excel_class, nullptr, CLSCTX_LOCAL_SERVER, k_excel_iid,
                                  reinterpret_cast<void**>(&converter));
    if (SUCCEEDED(hr))
        hr = converter->Start(1);
    if (SUCCEEDED(hr)) {
        BYTE request[k_excel_request_bytes] = {};
        std::size_t units = std::min<std::size_t>(input.size(), MAX_PATH - 1);
        std::memcpy(request + k_excel_request_path, input.data(), units * sizeof(char16_t));
        WCHAR output[MAX_PATH] = {};
        hr = to_97 ? converter->To97(request, output) : converter->ToOoxml(request, output);
        if (SUCCEEDED(hr))
            hr = converter->Finish();
        if (SUCCEEDED(hr)) {
            if (!CopyFileW(output, result.c_str(), FALSE))
                hr = OXC_E_FAIL;
            DeleteFileW(output);
        }
    }
    if (converter)
        converter->Release();
    CoUninitialize();
    if (!copy.empty())
        DeleteFileW(copy.c_str());
    return hr;
}

Word& word()
{
    static Word w;
    return w;
}

Powerpoint& powerpoint()
{
    static Powerpoint p;
    return p;
}

Excel& excel()
{
    static Excel e;
    return e;
}

} // namespace Morvo::Conversions::ooxml
