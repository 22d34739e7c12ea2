// Ribbon and icon definitions from arbitrary bytes (as UTF-16LE text, as resources hold them):
// the import keeps what it read and never fails otherwise.
#include "libs/qvcore/ribbon/SAXContentHandler.h"
#include "platform/com/ObjBase.h"
#include "platform/win/Module.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

bool Setup()
{
    // The fuzzer's own registry: MSXML's classes are registered there, nowhere else.
    static std::string dir = (std::filesystem::temp_directory_path() / "qvcore-fuzz-registry").string();
    std::filesystem::create_directories(dir);
    ::setenv("QV_CONFIG_DIR", dir.c_str(), 1);
    CoInitialize(nullptr);
    HMODULE msxml = LoadLibraryW(u"msxml6");
    auto reg = msxml ? reinterpret_cast<HRESULT (*)()>(GetProcAddress(msxml, "DllRegisterServer")) : nullptr;
    return reg != nullptr && SUCCEEDED(reg());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = Setup();
    if (!ready)
        return 0;
    std::u16string text;
    text.reserve(size / 2);
    for (size_t i = 0; i + 1 < size; i += 2)
        text.push_back(char16_t(data[i] | (data[i + 1] << 8)));
    Ribbons ribbons;
    qvcore::ribbon::ParseRibbonText(text, ribbons);
    qvcore::ribbon::ParseRibbonText(text, ribbons); // a second import appends
    Icons icons;
    qvcore::ribbon::ParseIconText(text, icons);
    return 0;
}
