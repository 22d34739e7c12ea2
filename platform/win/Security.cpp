/*
 * Turns a security descriptor string into a small heap block with a tag and Linux permission bits,
 * and reads those bits back. The conversion runs ParseSddl, which has RightsBits translate the
 * rights of each entry; PermissionsOf checks the tag before it reads the mode. The two file
 * queries at the end are independent of descriptors: they map a Windows name to a Linux path and
 * look at its stat data.
 */
#include "platform/win/Security.h"

#include "platform/win/GlobalMemory.h"
#include "platform/win/LastError.h"
#include "platform/win/Path.h"
#include "platform/win/Utf.h"
#include "platform/win/WinError.h"

#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// PermissionsOf compares all eight bytes, the closing zero included, so any block passed to it
// must have at least that many readable bytes.
constexpr char kMagic[8] = {'Q', 'V', 'S', 'D', 'D', 'L', '1', 0};

// A flat block from LocalAlloc that one LocalFree releases without running a destructor, so no
// member may own memory.
struct Descriptor {
    char magic[8];
    int mode;
};

// The bits of one rights field ("GA", "GRGX", ...); -1 when not understood.
int RightsBits(std::string_view rights)
{
    int bits = 0;
    if (rights.empty() || rights.size() % 2)
        return -1;
    // The length is even by now, so each step sees a full two-letter code. Codes are joined by OR:
    // "GWGX" gives 2 | 1 = 3.
    for (size_t i = 0; i < rights.size(); i += 2) {
        const std::string_view r = rights.substr(i, 2);
        if (r == "GA" || r == "FA")
            bits |= 7;
        else if (r == "GR" || r == "FR")
            bits |= 5;
        else if (r == "GX" || r == "FX")
            bits |= 1;
        else if (r == "GW" || r == "FW")
            bits |= 2;
        else
            return -1;
    }
    return bits;
}

// Returns the mode or -1. "D:P(A;;GA;;;OW)(A;;GRGX;;;WD)" gives 7 << 6 for the owner and (5 << 3)
// | 5 for everyone, together octal 0755. Entries only add bits, so their order does not matter,
// and a list with no entries gives 0.
int ParseSddl(const std::string& s)
{
    if (s.compare(0, 2, "D:") != 0)
        return -1;
    size_t i = 2;
    while (i < s.size() && s[i] != '(') {
        if (s[i] != 'P' && s[i] != 'A' && s[i] != 'I')
            return -1; // P, AI, AR flags are accepted
        ++i;
    }
    int mode = 0;
    while (i < s.size()) {
        if (s[i] != '(')
            return -1;
        const size_t end = s.find(')', i);
        if (end == std::string::npos)
            return -1;
        const std::string ace = s.substr(i + 1, end - i - 1);
        i = end + 1;
        std::string fields[6];
        size_t start = 0;
        for (int f = 0; f < 6; ++f) {
            const size_t semi = ace.find(';', start);
            // Requires exactly five semicolons: the search must succeed for the first five fields
            // and fail for the sixth.
            if ((semi == std::string::npos) != (f == 5))
                return -1;
            fields[f] = ace.substr(start, f == 5 ? std::string::npos : semi - start);
            start = semi + 1;
        }
        // Only allow entries without object ids pass; a deny entry fails the whole string instead
        // of being dropped. The entry flags in fields[1] are not looked at.
        if (fields[0] != "A" || !fields[3].empty() || !fields[4].empty())
            return -1;
        const int bits = RightsBits(fields[2]);
        if (bits < 0)
            return -1;
        const std::string& who = fields[5];
        // SY and BA add no bits, but their rights were parsed above, so an unknown right fails the
        // string even for them.
        if (who == "OW" || who == "CO")
            mode |= bits << 6;
        else if (who == "WD" || who == "AU" || who == "BU")
            mode |= (bits << 3) | bits;
        else if (who != "SY" && who != "BA")
            return -1;
    }
    return mode;
}

// Follows symbolic links, so both queries describe the target. A name that maps to an empty path
// counts as missing.
bool Stat(std::u16string_view name, struct stat& st)
{
    const std::string path = qvwin::ToLinuxPath(name);
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

} // namespace

BOOL ConvertStringSecurityDescriptorToSecurityDescriptorW(LPCWSTR StringSecurityDescriptor, DWORD StringSDRevision,
                                                          PSECURITY_DESCRIPTOR* SecurityDescriptor,
                                                          PULONG SecurityDescriptorSize)
{
    if (!StringSecurityDescriptor || !SecurityDescriptor || StringSDRevision != SDDL_REVISION_1) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *SecurityDescriptor = nullptr;
    // The output pointer is already null here, so a failure from this point on leaves the caller
    // with null.
    const int mode = ParseSddl(qvwin::ToUtf8(StringSecurityDescriptor));
    if (mode < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto* d = static_cast<Descriptor*>(LocalAlloc(LPTR, sizeof(Descriptor)));
    if (!d) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    std::memcpy(d->magic, kMagic, sizeof kMagic);
    d->mode = mode;
    *SecurityDescriptor = d;
    if (SecurityDescriptorSize)
        *SecurityDescriptorSize = sizeof(Descriptor);
    return TRUE;
}

namespace qvwin {

int PermissionsOf(PSECURITY_DESCRIPTOR descriptor)
{
    const auto* d = static_cast<const Descriptor*>(descriptor);
    if (!d || std::memcmp(d->magic, kMagic, sizeof kMagic) != 0)
        return -1;
    return d->mode;
}

bool IsOwnedByCurrentUser(std::u16string_view windowsName)
{
    struct stat st;
    return Stat(windowsName, st) && st.st_uid == ::geteuid();
}

bool IsWritableByOthers(std::u16string_view windowsName)
{
    struct stat st;
    // Either write bit is enough: 0775 and 0757 give true, 0755 gives false.
    return Stat(windowsName, st) && (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

} // namespace qvwin
