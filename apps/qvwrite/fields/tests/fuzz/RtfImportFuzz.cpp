// Rich text from arbitrary bytes imported into a body between two paragraphs, laid out and
// exported again: the body stays whole whatever the runs claim.
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/fields/RtfExchange.h"
#include "apps/qvwrite/text/TextBody.h"
#include "libs/qvo/commands/ArgBuff.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    auto* doc = new CWDocument;
    doc->recordUndo = 0;
    CTextBody* body = doc->GetMainBody();
    body->InsertText(0, u"Before\rAfter", nullptr, FALSE);
    body->SetCaret(7);
    {
        qvo::smart_pointer<qvo::arg::I_buff> bytes(qvo::arg::create_zeroed_buff(UINT32(size + 1)));
        if (size)
            std::memcpy(bytes->data(), data, size);
        wrtf::ImportRtf(*body, bytes.get());
        doc->LayoutAllBodies();
        qvo::smart_pointer<qvo::arg::I_out_buff> out(qvo::arg::create_out_buff());
        wrtf::ExportRtf(*body, out.get());
    }
    doc->OnCloseDocument();
    return 0;
}
