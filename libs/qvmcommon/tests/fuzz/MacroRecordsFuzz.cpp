// Collection and module records from outside bytes: read into a document, never more.
#include "libs/qvmcommon/macros/BaseDocForMacros.h"
#include "libs/qvmcommon/macros/MacroModuleCollection.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/MemFile.h"

#include <cstddef>
#include <cstdint>

namespace {
class Doc : public CMFBaseDocForMacros {
public:
    CString GetTitle() override { return u"fuzz"; }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CMemFile file;
    if (size)
        file.Write(data, UINT(size));
    file.SeekToBegin();
    Doc doc;
    try {
        CArchive ar(&file, CArchive::load);
        doc.ReadMacros(ar, QVMACROMODULE_DOCUMENT);
    } catch (CException* e) {
        e->Delete();
    }
    return 0;
}
