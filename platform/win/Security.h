// Security descriptors as far as folders use them: a descriptor made from its string form
// (SDDL) sets the permissions of the folders CreateDirectoryW makes with it. Only what maps to
// the Linux permission bits is understood:
//   "D:" with an optional "P", then allow entries "(A;<flags>;<rights>;;;<trustee>)";
//   trustees OW, CO (the owner: user bits), WD, AU, BU (everyone: group and other bits),
//   SY, BA (the system and administrators: ignored); rights GA, FA (rwx), GR, FR (r-x),
//   GX, FX (--x), GW, FW (-w-), joined as "GRGX". Anything else fails with
//   ERROR_INVALID_PARAMETER.
#pragma once

#include "platform/win/Handle.h"

#include <string_view>

typedef PVOID PSECURITY_DESCRIPTOR;
#define SDDL_REVISION_1 1

// The descriptor is freed with LocalFree.
BOOL ConvertStringSecurityDescriptorToSecurityDescriptorW(LPCWSTR StringSecurityDescriptor, DWORD StringSDRevision,
                                                          PSECURITY_DESCRIPTOR* SecurityDescriptor,
                                                          PULONG SecurityDescriptorSize);

namespace qvwin {
// The permission bits a descriptor of ConvertStringSecurityDescriptorToSecurityDescriptorW
// stands for; -1 for anything else.
int PermissionsOf(PSECURITY_DESCRIPTOR descriptor);
// Whether the file or folder belongs to the user running this process (false when missing).
bool IsOwnedByCurrentUser(std::u16string_view windowsName);
// Whether users other than the owner may write to it (false when missing).
bool IsWritableByOthers(std::u16string_view windowsName);
} // namespace qvwin
