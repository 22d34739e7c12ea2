// The "PageFX" stream of a document whose main text holds two caption placeholders, read from
// arbitrary bytes and laid out: a clean error or tables and text effects that lay out. The
// first byte's low bit chooses the older (281) form of the stream.
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/fields/Caption.h"
#include "apps/qvwrite/fields/FieldList.h"
#include "apps/qvwrite/text/TextBody.h"

#include "platform/mfc/Archive.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfc/MemFile.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const BOOL older = size > 0 && (data[0] & 1) ? TRUE : FALSE;
    std::vector<BYTE> bytes(size > 0 ? data + 1 : data, data + size);
    auto* doc = new CWDocument;
    doc->recordUndo = 0;
    CTextBody* body = doc->GetMainBody();
    body->InsertText(0, u"Before\r\r\rAfter", nullptr, FALSE);
    for (int pos : {7, 9}) {
        auto* placeholder = new GCaption(pos, nullptr, body, 0);
        placeholder->m_strLabel = CString(u"Table");
        placeholder->m_strText = CString(u"Table");
        body->InsertField(placeholder, FALSE);
    }
    {
        CMemFile file(bytes.data(), UINT(bytes.size()));
        CArchive ar(&file, CArchive::load);
        ++doc->loadDepth;
        try {
            for (int i = 0; i < doc->GetBodyCount(); ++i)
                fieldlist::ReadExtensionList(ar, *doc->GetBody(i), older);
            --doc->loadDepth;
            doc->LayoutAllBodies();
        } catch (CException* e) {
            --doc->loadDepth;
            e->Delete();
        }
    }
    doc->OnCloseDocument();
    return 0;
}
