#include "libs/qvcore/app/ViewerMode.h"

#include <atomic>

namespace {
std::atomic<bool> g_viewer{false};
} // namespace

BOOL IsViewerMode() { return g_viewer ? TRUE : FALSE; }

void SetViewerMode(BOOL viewer) { g_viewer = viewer != FALSE; }
