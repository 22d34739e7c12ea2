// Requests and answers between documents: any bytes as a request that a sheet answers, and as
// the answer another document gave to a sheet's request. Neither may read past the bytes; a
// request that is answered must leave an answer the asking side reads back.
#include "FuzzSupport.h"
#include "platform/mfc/Array.h"
#include "platform/mfc/MemFile.h"
#include "support/qvcells/PlainSheet.h"
#include "support/qvcells/Ref.h"

#include <cstring>
#include <vector>

namespace {

class AnsweredSheet : public CCPlainSheet {
public:
    using CCPlainSheet::CCPlainSheet;
    const uint8_t* data = nullptr;
    size_t size = 0;
    BOOL DoTransport(const CCRef*, CFile* file) override
    {
        file->SetLength(0);
        file->SeekToBegin();
        file->Write(data, UINT(size));
        return TRUE;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16)
        return 0;
    CCPlainWorkbook wb;
    CCPlainSheet* sheet = wb.AddPlainSheet(u"Sheet1");
    CCPlainSheet* other = wb.AddPlainSheet(u"Rates");
    sheet->Enter(u"A1", u"1");
    sheet->Enter(u"B2", u"pear");
    sheet->Enter(u"C3", u"=1/0");
    other->Enter(u"A1", u"0.5");
    wb.DefineName(u"Rate", other, CCRCRef(0, 0));

    CMemFile request;
    request.Write(data, UINT(size));
    if (sheet->OnTransport(&request)) {
        // The answer reads back on the asking side.
        std::vector<BYTE> answer(size_t(request.GetLength()));
        request.SeekToBegin();
        if (!answer.empty())
            request.Read(answer.data(), UINT(answer.size()));
        AnsweredSheet asker(u"Asker");
        asker.data = answer.data();
        asker.size = answer.size();
        CCRemoteRef item(u"doc", u"A1");
        CCCellValue v;
        CStringArray names;
        if (!asker.DoRemoteGetValue(&item, v, 0) && !asker.DoRemoteIsValidRef(&item) &&
            !asker.DoRemoteGetDataSources(&item, names, 7))
            qvfuzz::Broken("an answered request gives no answer", u"", u"");
    }

    AnsweredSheet asker(u"Asker");
    asker.data = data;
    asker.size = size;
    CCRemoteRef item(u"doc", u"A1");
    CCCellValue v;
    asker.DoRemoteGetValue(&item, v, 0);
    asker.DoRemoteIsValidRef(&item);
    CStringArray names;
    asker.DoRemoteGetDataSources(&item, names, 7);
    return 0;
}
