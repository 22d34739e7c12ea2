#include "libs/qvcore/app/CloudOpsBinding.h"

#include "platform/win/Module.h"
#include "platform/win/WinError.h"

#include <string>

namespace {

struct CloudOps {
    HMODULE module = nullptr;
    CCloudOpsBinding::InitFunction init = nullptr;
    CCloudOpsBinding::GetFolderFunction getFolder = nullptr;
    CCloudOpsBinding::DownloadFunction download = nullptr;
};

CloudOps& State()
{
    static CloudOps state;
    return state;
}

std::u16string& LibraryName()
{
    static std::u16string name = u"qvcloud.dll";
    return name;
}

// The library is taken from the program's own folder by full path, never from a search.
std::u16string LibraryPath()
{
    WCHAR program[MAX_PATH] = {};
    DWORD n = GetModuleFileNameW(nullptr, program, MAX_PATH);
    std::u16string path(program, n < MAX_PATH ? n : 0);
    size_t slash = path.find_last_of(u"\\/");
    path = slash == std::u16string::npos ? std::u16string() : path.substr(0, slash + 1);
    return path + LibraryName();
}

template <class F>
F Entry(HMODULE module, const char* name)
{
    return reinterpret_cast<F>(GetProcAddress(module, name));
}

} // namespace

CCloudOpsBinding::~CCloudOpsBinding()
{
    if (IsBound())
        Unbind();
}

bool CCloudOpsBinding::IsBound() const
{
    const CloudOps& s = State();
    return s.module != nullptr && s.init != nullptr && s.getFolder != nullptr && s.download != nullptr;
}

bool CCloudOpsBinding::Bind()
{
    if (IsBound())
        return true;
    CloudOps& s = State();
    if (s.module == nullptr) {
        HMODULE module = LoadLibraryW(LibraryPath().c_str());
        if (reinterpret_cast<ULONG_PTR>(module) <= 32)
            return false;
        s.module = module;
    }
    s.init = Entry<InitFunction>(s.module, "cloudOps_Init");
    s.getFolder = Entry<GetFolderFunction>(s.module, "cloudOps_GetDropBoxFolder");
    s.download = Entry<DownloadFunction>(s.module, "cloudOps_DownloadDropbox");
    return IsBound();
}

HRESULT CCloudOpsBinding::Init() const
{
    return IsBound() ? State().init() : E_FAIL;
}

bool CCloudOpsBinding::GetFolder(WCHAR* folder) const
{
    if (!IsBound() || folder == nullptr)
        return false;
    return SUCCEEDED(State().getFolder(folder));
}

void CCloudOpsBinding::Unbind()
{
    CloudOps& s = State();
    if (s.module != nullptr)
        FreeLibrary(s.module);
    s = CloudOps();
}

void CCloudOpsBinding::SetLibraryNameForTesting(LPCWSTR name)
{
    LibraryName() = name != nullptr ? name : u"qvcloud.dll";
}

bool CCloudOpsBinding::IsModuleLoadedForTesting()
{
    return State().module != nullptr;
}
