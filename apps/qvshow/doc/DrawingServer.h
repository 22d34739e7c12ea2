// The drawing server's interfaces beside the platform's OLE declarations: the platform already
// declares the property-page list that the server's header would declare again.
#pragma once

#include "platform/com/OcIdl.h"

#ifndef QV_HAVE_ISPECIFYPROPERTYPAGES
#define QV_HAVE_ISPECIFYPROPERTYPAGES
#endif
#include "servers/qvdraw/public/Drawings.h"
