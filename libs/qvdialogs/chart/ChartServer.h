// The chart server's interfaces as the chart pages and the data sheet call them: the server's
// own public headers, so that every call lands on the member the live chart has in that slot.
#pragma once

#include "platform/com/OaIdl.h"
#include "platform/com/ObjIdl.h"
#include "servers/qvchart/public/QVChartAutomation.h"
