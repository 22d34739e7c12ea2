#include "servers/pptconv/filter/DocumentWriter.h"

#include "servers/pptconv/record/PersistDirectory.h"
#include "servers/pptconv/record/RecordOutStream.h"

namespace pptconv {

namespace {
constexpr WORD kRecDocumentAtom = 1001;
constexpr WORD kRecEndDocument = 1002;
} // namespace

std::vector<BYTE> WriteEmptyDocumentStream(const PageSetup& page)
{
    RecordOutStream out(1024);
    out.BeginRecord(kRecDocument, 0, 0xF, 0);
    out.BeginRecord(kRecDocumentAtom, 0, 1, 40);
    out.WriteI32(page.cx);
    out.WriteI32(page.cy);
    out.WriteI32(page.cy); // notes page: the slide turned upright
    out.WriteI32(page.cx);
    out.WriteI32(1);       // server zoom 1:2
    out.WriteI32(2);
    out.WriteU32(0);       // notes master persist id
    out.WriteU32(0);       // handout master persist id
    out.WriteU16(1);       // first slide number
    out.WriteU16(static_cast<WORD>(page.sizeType));
    out.WriteU8(0);        // save with fonts
    out.WriteU8(0);        // omit title place
    out.WriteU8(0);        // right to left
    out.WriteU8(1);        // show comments
    out.EndRecord();
    out.BeginRecord(kRecEndDocument, 0, 0, 0);
    out.EndRecord();
    out.EndRecord();

    DWORD persistAt = static_cast<DWORD>(out.Size());
    out.BeginRecord(kRecPersistDirectoryAtom, 0, 0, 8);
    out.WriteU32(1u << 20 | 1); // one offset for persist id 1
    out.WriteU32(0);            // the document container
    out.EndRecord();

    out.BeginRecord(kRecUserEditAtom, 0, 0, 28);
    out.WriteU32(0x100);     // last slide id
    out.WriteU16(0);         // version
    out.WriteU8(0);          // minor
    out.WriteU8(3);          // major
    out.WriteU32(0);         // no previous edit
    out.WriteU32(persistAt); // persist directory
    out.WriteU32(1);         // document persist id
    out.WriteU32(1);         // persist id seed
    out.WriteU16(1);         // last view: slides
    out.WriteU16(0);
    out.EndRecord();
    return out.TakeBuffer();
}

std::vector<BYTE> WriteCurrentUserStream(DWORD docLength)
{
    RecordOutStream out(1024);
    out.BeginRecord(kRecCurrentUserAtom, 0, 0, 24);
    out.WriteU32(0x14);
    out.WriteU32(0xE391C05F);
    out.WriteU32(docLength - 36);
    out.WriteU16(0);      // no user name
    out.WriteU16(0x03F4); // document file version
    out.WriteU8(3);
    out.WriteU8(0);
    out.WriteU16(0);
    out.WriteU32(8);      // release version
    out.EndRecord();
    return out.TakeBuffer();
}

} // namespace pptconv
