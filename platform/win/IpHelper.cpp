/*
 * Gathers the adapters in a vector, then copies them out if the caller's buffer is large enough. A
 * caller can therefore ask twice: first for the bytes needed, then for the list linked through
 * Next. The IP address, gateway, DHCP and WINS fields stay zero.
 */
#include "platform/win/IpHlpApi.h"

#include "platform/win/WinError.h"

#include <cstring>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <string>
#include <vector>

extern "C" ULONG WINAPI GetAdaptersInfo(PIP_ADAPTER_INFO AdapterInfo, PULONG SizePointer)
{
    if (!SizePointer)
        return ERROR_INVALID_PARAMETER;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return ERROR_NO_DATA;
    std::vector<IP_ADAPTER_INFO> adapters;
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        // The system lists an interface once per address; the AF_PACKET entry is the one with the
        // hardware address, so the other entries are passed over. ifa_addr can be null.
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_PACKET || (a->ifa_flags & IFF_LOOPBACK))
            continue;
        const auto* link = reinterpret_cast<const sockaddr_ll*>(a->ifa_addr);
        if (link->sll_halen == 0 || link->sll_halen > MAX_ADAPTER_ADDRESS_LENGTH)
            continue;
        IP_ADAPTER_INFO info{};
        // The arrays are four bytes longer than the copy limits and start zeroed, so a name cut
        // short still ends in a null.
        std::strncpy(info.AdapterName, a->ifa_name, MAX_ADAPTER_NAME_LENGTH);
        std::strncpy(info.Description, a->ifa_name, MAX_ADAPTER_DESCRIPTION_LENGTH);
        info.AddressLength = link->sll_halen;
        std::memcpy(info.Address, link->sll_addr, link->sll_halen);
        info.Index = DWORD(link->sll_ifindex);
        info.ComboIndex = info.Index;
        info.Type = link->sll_hatype == ARPHRD_ETHER ? MIB_IF_TYPE_ETHERNET : MIB_IF_TYPE_OTHER;
        adapters.push_back(info);
    }
    ::freeifaddrs(list);
    if (adapters.empty())
        return ERROR_NO_DATA;
    const ULONG needed = ULONG(adapters.size() * sizeof(IP_ADAPTER_INFO));
    if (!AdapterInfo || *SizePointer < needed) {
        *SizePointer = needed;
        return ERROR_BUFFER_OVERFLOW;
    }
    for (size_t i = 0; i < adapters.size(); ++i) {
        AdapterInfo[i] = adapters[i];
        AdapterInfo[i].CurrentIpAddress = nullptr;
        // Links are set after the copy because they must point into the caller's buffer; the
        // vector is gone on return.
        AdapterInfo[i].Next = i + 1 < adapters.size() ? &AdapterInfo[i + 1] : nullptr;
    }
    return ERROR_SUCCESS;
}
