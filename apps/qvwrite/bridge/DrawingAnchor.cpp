#include "apps/qvwrite/bridge/DrawingAnchor.h"

DrawingAnchor::~DrawingAnchor() = default;
void DrawingAnchor::Release() { delete this; }
