// The cloud-folder lookup library (qvcloud), bound at run time by file and entry-point names so
// that a missing library only switches the cloud commands off. The module and its entry points
// are shared by every binding object of the process; an object itself holds nothing and
// releases the binding when it goes.
#pragma once

#include "platform/win/WinDef.h"

class CCloudOpsBinding {
public:
    // The progress callback of a download: the fraction done; non-zero to go on.
    using ProgressCallback = BYTE (*)(double progress);
    using InitFunction = HRESULT (*)();
    using GetFolderFunction = HRESULT (*)(WCHAR* folder);
    using DownloadFunction = int (*)(ProgressCallback progress);

    CCloudOpsBinding() = default;
    ~CCloudOpsBinding();
    CCloudOpsBinding(const CCloudOpsBinding&) = delete;
    CCloudOpsBinding& operator=(const CCloudOpsBinding&) = delete;

    // The module and all three entry points are present.
    bool IsBound() const;
    // Loads the library from the program's folder (once) and looks its entry points up; false
    // when any is missing (a module without them stays loaded, unbound).
    bool Bind();
    // cloudOps_Init's answer; E_FAIL when unbound.
    HRESULT Init() const;
    // The sync client's folder into a buffer of 260 units; false when the call fails. Bound only.
    bool GetFolder(WCHAR* folder) const;
    // Frees the module and forgets the entry points.
    void Unbind();

    // The library's file name (tests bind a library of their own); "qvcloud.dll" by default.
    static void SetLibraryNameForTesting(LPCWSTR name);
    // Whether a module is loaded now (bound or not).
    static bool IsModuleLoadedForTesting();
};
