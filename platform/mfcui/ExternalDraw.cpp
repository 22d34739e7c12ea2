#include "platform/mfcui/ExternalDraw.h"

#include <map>
#include <mutex>

namespace qvmfc {

namespace {

struct Table {
    std::mutex lock;
    LONG next = 0;
    std::map<LONG, HDC> dcs;
    std::map<LONG, RECT> rects;
    LONG NextId()
    {
        if (++next <= 0)
            next = 1;
        return next;
    }
};

Table& Lent()
{
    static auto* t = new Table;
    return *t;
}

} // namespace

void LendExternalDraw(HDC hdc, const RECT& rect, LONG& dcId, LONG& rectId)
{
    Table& t = Lent();
    std::lock_guard<std::mutex> g(t.lock);
    dcId = t.NextId();
    rectId = t.NextId();
    t.dcs[dcId] = hdc;
    t.rects[rectId] = rect;
}

void RevokeExternalDraw(LONG dcId, LONG rectId)
{
    Table& t = Lent();
    std::lock_guard<std::mutex> g(t.lock);
    t.dcs.erase(dcId);
    t.rects.erase(rectId);
}

BOOL ResolveExternalDraw(LONG dcId, LONG rectId, HDC& hdc, RECT& rect)
{
    Table& t = Lent();
    std::lock_guard<std::mutex> g(t.lock);
    auto d = t.dcs.find(dcId);
    auto r = t.rects.find(rectId);
    if (d == t.dcs.end() || r == t.rects.end())
        return FALSE;
    hdc = d->second;
    rect = r->second;
    return TRUE;
}

} // namespace qvmfc
