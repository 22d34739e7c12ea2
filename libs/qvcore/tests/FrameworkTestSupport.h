// Shared set-up of the framework UI's tests: a temporary registry with MSXML's classes
// registered, COM initialised, and the English language library as the resource handle.
#pragma once

#include "platform/com/ObjBase.h"
#include "platform/mfc/AfxResource.h"
#include "platform/win/Module.h"
#include "platform/win/Utf.h"
#include "platform/win/tests/RegistryTestDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace qvcoretest {

// Registers the MSXML server in the test's registry (it is found by name beside the tests).
inline bool RegisterMsXml()
{
    HMODULE msxml = LoadLibraryW(u"msxml6");
    if (msxml == nullptr)
        return false;
    using Register = HRESULT (*)();
    auto reg = reinterpret_cast<Register>(GetProcAddress(msxml, "DllRegisterServer"));
    return reg != nullptr && SUCCEEDED(reg());
}

class ComScope {
public:
    ComScope()
    {
        // S_FALSE when an earlier test of the process left COM initialised; both need the
        // matching CoUninitialize.
        const HRESULT hr = CoInitialize(nullptr);
        EXPECT_TRUE(hr == S_OK || hr == S_FALSE) << hr;
        EXPECT_TRUE(RegisterMsXml());
    }
    ~ComScope() { CoUninitialize(); }

private:
    TempConfigDir m_registry;
};

// The English language library as MFC's resource handle while the object lives; null (and the
// program's own resources) when it is not built.
class LanguageScope {
public:
    LanguageScope() : m_module(LoadLibraryW(u"QVEnu.dll")) { AfxSetResourceHandle(m_module); }
    ~LanguageScope()
    {
        AfxSetResourceHandle(nullptr);
        if (m_module)
            FreeLibrary(m_module);
    }
    bool loaded() const { return m_module != nullptr; }

private:
    HMODULE m_module;
};

// A fresh temporary folder for the test's files.
class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "qvcore-XXXXXX").string();
        m_path = ::mkdtemp(pattern.data());
    }
    ~TempFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    std::string file(const std::string& name) const { return m_path + "/" + name; }
    std::u16string wfile(const std::string& name) const { return qvwin::FromUtf8(file(name)); }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

} // namespace qvcoretest
