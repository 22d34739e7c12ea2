// Documents a server's class object made for a client (COleTemplateServer): nobody but that
// client reaches them, so the client's last hold on the embedding ends them.
#pragma once

class CDocument;

namespace qvmfc {
void MarkMadeForClient(CDocument* doc);
} // namespace qvmfc
