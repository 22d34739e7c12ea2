#include "platform/user/Dde.h"

#include <mutex>
#include <set>

namespace {

struct Packed {
    UINT_PTR lo;
    UINT_PTR hi;
};

struct Records {
    std::mutex mu;
    std::set<Packed*> live;
};

Records& records()
{
    static auto* r = new Records;
    return *r;
}

bool packs(UINT msg)
{
    return msg == WM_DDE_ACK || msg == WM_DDE_ADVISE || msg == WM_DDE_DATA || msg == WM_DDE_POKE;
}

} // namespace

LPARAM PackDDElParam(UINT msg, UINT_PTR lo, UINT_PTR hi)
{
    // An execute's lParam is the command handle itself, whole.
    if (msg == WM_DDE_EXECUTE)
        return (LPARAM)hi;
    if (!packs(msg))
        return (LPARAM)(DWORD)MAKELONG((WORD)lo, (WORD)hi);
    auto* p = new Packed{lo, hi};
    std::lock_guard g(records().mu);
    records().live.insert(p);
    return (LPARAM)p;
}

BOOL UnpackDDElParam(UINT msg, LPARAM lp, UINT_PTR* lo, UINT_PTR* hi)
{
    UINT_PTR l = LOWORD(lp), h = HIWORD(lp);
    if (msg == WM_DDE_EXECUTE) {
        l = 0;
        h = (UINT_PTR)lp;
    } else if (packs(msg)) {
        std::lock_guard g(records().mu);
        auto it = records().live.find((Packed*)lp);
        if (it != records().live.end()) {
            l = (*it)->lo;
            h = (*it)->hi;
        }
    }
    if (lo)
        *lo = l;
    if (hi)
        *hi = h;
    return TRUE;
}

BOOL FreeDDElParam(UINT msg, LPARAM lp)
{
    if (!packs(msg))
        return TRUE;
    std::lock_guard g(records().mu);
    auto it = records().live.find((Packed*)lp);
    if (it == records().live.end())
        return FALSE;
    delete *it;
    records().live.erase(it);
    return TRUE;
}

LPARAM ReuseDDElParam(LPARAM lp, UINT in, UINT out, UINT_PTR lo, UINT_PTR hi)
{
    FreeDDElParam(in, lp);
    return PackDDElParam(out, lo, hi);
}
