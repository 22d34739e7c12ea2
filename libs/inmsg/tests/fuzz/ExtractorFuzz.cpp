// The message extractor over a server answer: versions, statuses, redirects, merging into the
// stored files of a cache and pruning by the listed ids.
#include "libs/inmsg/exchange/MsgExtractor.h"
#include "libs/inmsg/store/MessageStorageInfo.h"
#include "libs/inmsg/xml/MsgXMLHandler.h"

#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    inmsgfuzz::Root();
    MRVMCX::DocumentPtr doc;
    if (!MRVMCX::LoadXmlText(inmsgfuzz::Text(data, size), doc))
        return 0;
    CMessageStorageInfo storage;
    storage.installId = u"LIC";
    storage.sourceId = u"SRC";
    storage.langCode = u"EN";
    storage.cacheKeyPath = u"Software\\InmsgFuzz";
    storage.userCacheFolder1 = inmsgfuzz::Win("data/cache1");
    storage.userCacheFolder2 = inmsgfuzz::Win("data/cache2");
    storage.commonCacheFolder = inmsgfuzz::Win("common/cache");
    MRVMCX::CMsgXMLHandler handler;
    MRVMCX::CMsgExtractor extractor;
    extractor.SetXMLHandler(&handler);
    extractor.SetStorageList({&storage});
    extractor.Extract(doc, size % 2 == 1, false, false);
    return 0;
}
