// Forward declarations of the OLE item library's main types.
#pragma once

namespace qvo::zoo::ole {
class IMP_client_item;
class I_client_item;
class I_item_sink;
} // namespace qvo::zoo::ole
