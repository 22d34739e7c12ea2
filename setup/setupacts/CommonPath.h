// A path in the Windows form with the small operations the custom actions need.
#pragma once

#include "platform/win/WinDef.h"

#include <string>
#include <string_view>

class CUtlCommonPath {
public:
    // The version block of a file ("VS_FIXEDFILEINFO"), copied only when it is signed.
    struct FixedVersion {
        DWORD signature = 0;
        DWORD fields[12] = {};
    };
    static constexpr DWORD kVersionSignature = 0xFEEF04BD;

    enum CheckKind { IsUrl = 0, Exists = 1, IsLocal = 2, IsProgram = 3 };

    CUtlCommonPath() = default;
    explicit CUtlCommonPath(std::u16string path) : m_path(std::move(path)) {}
    CUtlCommonPath(const CUtlCommonPath& other);
    CUtlCommonPath& operator=(const CUtlCommonPath& other);
    virtual ~CUtlCommonPath() = default;

    // Joins with one backslash; an empty path becomes the name.
    CUtlCommonPath& Append(std::u16string_view name);
    // Cuts the path before its last backslash (trailing ones removed first).
    CUtlCommonPath& Parent();
    // The shell's special folder with a backslash appended; false when the shell has none.
    bool FromShellFolder(int csidl);
    bool Check(CheckKind kind) const;

    const std::u16string& Text() const { return m_path; }
    const FixedVersion& Version() const { return m_version; }
    void SetVersion(const FixedVersion& version) { m_version = version; }

private:
    std::u16string m_path;
    FixedVersion m_version;
};
