// The balancing of a rich text's groups over arbitrary bytes, and the import of what it gives:
// whatever the braces, it ends, grows the text by no more than a brace for each it opens, and
// the mended text imports into a body that stays whole.
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/fields/RtfExchange.h"
#include "apps/qvwrite/fields/RtfGroups.h"
#include "apps/qvwrite/text/TextBody.h"
#include "libs/qvo/commands/ArgBuff.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    const std::string_view rtf(reinterpret_cast<const char*>(data), size);
    const wrtf::RtfGroupRepair mended = wrtf::BalanceRtfGroups(rtf);
    if (mended.said.empty() && mended.rtf != rtf)
        std::abort(); // balanced text changed
    if (mended.rtf.size() > 2 * size + 1)
        std::abort();
    (void)wrtf::BalanceRtfGroups(mended.rtf);
    auto* doc = new CWDocument;
    doc->recordUndo = 0;
    CTextBody* body = doc->GetMainBody();
    {
        qvo::smart_pointer<qvo::arg::I_buff> bytes(qvo::arg::create_zeroed_buff(UINT32(mended.rtf.size() + 1)));
        if (!mended.rtf.empty())
            std::memcpy(bytes->data(), mended.rtf.data(), mended.rtf.size());
        wrtf::ImportRtf(*body, bytes.get());
        doc->LayoutAllBodies();
    }
    doc->OnCloseDocument();
    return 0;
}
