// The three converters of the Compatibility Pack, found through the registry and checked by the
// version of their program.
#pragma once

#include "platform/win/WinDef.h"
#include "platform/win/WinError.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace Morvo::Conversions::ooxml {

// Version statuses: 0 unknown, 1 too old, 2 the minimum build, 3 and 4 later builds of that
// release, 5 a newer release.
int version_status(WORD major, WORD minor, WORD build, const DWORD thresholds[3]);
// Major, minor and build of a file's fixed version information; false when it has none.
bool read_file_version(const std::u16string& path, WORD& major, WORD& minor, WORD& build);
// A new name in the user's temporary folder, "<folder><prefix><counter in hex>.<ext>", taken by
// creating it as an empty file; empty when the folder cannot be read or written.
std::u16string temporary_name(std::u16string_view prefix, std::u16string_view ext);

class Converter {
public:
    Converter(DWORD minimum, DWORD second, DWORD third) : thresholds_{minimum, second, third} {}
    virtual ~Converter();
    virtual HRESULT init();     // shuts down first when initialised
    virtual HRESULT shutdown(); // clears initialised; 0
    int status() const { return status_; }
    bool initialised() const { return initialised_; }
    const std::u16string& path() const { return path_; }

protected:
    // Reads the program registered under CLSID\{clsid}\LocalServer32 and rates its version.
    HRESULT check_version(const char16_t* clsid);

    int status_ = 0;
    std::u16string path_;
    DWORD thresholds_[3];
    bool initialised_ = false;
};

// The Word text converter: a library with the converter interface.
class Word final : public Converter {
public:
    using init_fn = INT(WINAPI*)(HANDLE window, char* module);
    using uninit_fn = void(WINAPI*)();
    using rtf_callback = INT(WINAPI*)(INT count, INT percent);
    using foreign_to_rtf_fn = INT(WINAPI*)(HANDLE file, void* storage, HANDLE buffer, HANDLE cls, HANDLE subset, rtf_callback out);
    using rtf_to_foreign_fn = INT(WINAPI*)(HANDLE file, void* storage, HANDLE buffer, HANDLE cls, rtf_callback in);
    using register_fn = HANDLE(WINAPI*)(DWORD flags, void* data);

    Word() : Converter(4518, 6014, 6211) {}
    ~Word() override;
    HRESULT init() override;
    HRESULT shutdown() override;
    // Converts a Word file (any format the library reads) to RTF at rtf; 0 on success.
    HRESULT to_rtf(const std::u16string& source, const std::u16string& rtf);
    // Converts RTF to the class's format ("Word97", "Word12") at destination; 0 on success.
    HRESULT from_rtf(const std::u16string& rtf, const std::u16string& destination, const char* cls);

private:
    HMODULE library_ = nullptr;
    init_fn init_ = nullptr;
    uninit_fn uninit_ = nullptr;
    foreign_to_rtf_fn to_rtf_ = nullptr;
    rtf_to_foreign_fn from_rtf_ = nullptr;
    register_fn register_ = nullptr;
};

class Powerpoint final : public Converter {
public:
    Powerpoint() : Converter(4518, 6014, 6211) {}
    HRESULT init() override;
    // First kind: OOXML to 97-2003 (3 -> 4); second kind: the other way (4 -> 3).
    HRESULT convert(bool first_kind, const std::u16string& source, const std::u16string& result);
};

class Excel final : public Converter {
public:
    Excel() : Converter(4518, 6021, 6214) {}
    HRESULT init() override;
    HRESULT convert(bool to_97, const std::u16string& source, const std::u16string& result);
};

// The process-wide converters.
Word& word();
Powerpoint& powerpoint();
Excel& excel();

} // namespace Morvo::Conversions::ooxml
