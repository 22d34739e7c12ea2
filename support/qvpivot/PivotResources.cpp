/*
 * Holds one shared module handle in an atomic, so concurrent calls don't race.
 */
#include "support/qvpivot/PivotResources.h"

#include <atomic>

namespace {

std::atomic<HINSTANCE> g_module{nullptr};

} // namespace

void setPivotResourceHandle(HINSTANCE module)
{
    g_module = module;
}

HINSTANCE getPivotResourceHandle()
{
    return g_module;
}
