// Merging a server answer of 1 000 and 2 500 messages (5 000 too with QV_BENCH_FULL) into a stored
// file of as many (half of them changed, each with a page), then querying the due push messages of the result. xmllint runs the same
// selection on the same file in the same run for comparison.
#include "libs/inmsg/exchange/MsgExtractor.h"
#include "libs/inmsg/store/MessageStorageInfo.h"
#include "libs/inmsg/xml/MsgXMLHandler.h"

#include "libs/inmsg/tests/fuzz/FuzzSupport.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace {

std::string Messages(int changedStamp, int messages)
{
    std::string xml = "<messages>";
    for (int i = 0; i < messages; ++i) {
        const int stamp = i % 2 ? changedStamp : 100;
        const std::string id = std::to_string(i);
        xml += "<message id='m" + id + "' type='News' pushdisplaytype='" + (i % 3 ? "Popup" : "Bubble") +
               "' priority='" + std::to_string(i % 7) + "' modified-timestamp='" + std::to_string(stamp) +
               "'><contexts><context id='write'/></contexts><contents><content type='body' localpath='m" + id +
               "/body.htm' width='300' height='200'>page " + id + " of stamp " + std::to_string(stamp) +
               "</content></contents></message>";
    }
    return xml + "</messages>";
}

std::string Answer(int messages)
{
    std::string ids;
    for (int i = 0; i < messages; ++i)
        ids += (i ? ",m" : "m") + std::to_string(i);
    return "<multipart><response type='messages' status='ok'>" + Messages(200, messages) + "<messagelist ids='" + ids +
           "'/></response></multipart>";
}

struct Setup {
    CMessageStorageInfo storage;
    std::string stored = inmsgfuzz::Root() + "/data/cache2/Messages/Messages.xml";
    std::string merged = inmsgfuzz::Root() + "/data/cache1/Messages/Messages.xml";
    Setup()
    {
        storage.installId = u"LIC";
        storage.sourceId = u"SRC";
        storage.langCode = u"EN";
        storage.cacheKeyPath = u"Software\\InmsgBench";
        storage.userCacheFolder1 = inmsgfuzz::Win("data/cache1");
        storage.userCacheFolder2 = inmsgfuzz::Win("data/cache2");
        storage.commonCacheFolder = inmsgfuzz::Win("common/cache");
        std::filesystem::create_directories(std::filesystem::path(stored).parent_path());
    }
};

Setup& Env()
{
    static Setup setup;
    return setup;
}

bool Merge(Setup& env, const std::u16string& text)
{
    MRVMCX::DocumentPtr answer;
    MRVMCX::LoadXmlText(text, answer);
    MRVMCX::CMsgXMLHandler handler;
    MRVMCX::CMsgExtractor extractor;
    extractor.SetXMLHandler(&handler);
    extractor.SetStorageList({&env.storage});
    return extractor.Extract(answer, false, false, false).IsOk();
}

void BM_MergeAnswer(benchmark::State& state)
{
    Setup& env = Env();
    const int messages = int(state.range(0));
    const std::u16string text = qvwin::FromUtf8(Answer(messages));
    // A merge clears the pages the one before it left: one untimed merge of this size first, so
    // that each size clears its own and not the size before it (which made the larger sizes
    // look quadratic).
    std::ofstream(env.stored) << Messages(100, messages);
    if (!Merge(env, text)) {
        state.SkipWithError("the merge failed");
        return;
    }
    MRVMCX::DocumentPtr answer;
    for (auto _ : state) {
        state.PauseTiming();
        std::ofstream(env.stored) << Messages(100, messages);
        MRVMCX::LoadXmlText(text, answer);
        state.ResumeTiming();
        MRVMCX::CMsgXMLHandler handler;
        MRVMCX::CMsgExtractor extractor;
        extractor.SetXMLHandler(&handler);
        extractor.SetStorageList({&env.storage});
        if (!extractor.Extract(answer, false, false, false).IsOk())
            state.SkipWithError("the merge failed");
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * messages);
}
// Each merge writes a page a changed message: seconds of the disk's, once a size.
BENCHMARK(BM_MergeAnswer)
    ->Apply([](benchmark::internal::Benchmark* b) {
        b->Arg(1000)->Arg(2500);
        if (const char* full = std::getenv("QV_BENCH_FULL"); full && *full == '1')
            b->Arg(5000);
    })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_QueryPushMessages(benchmark::State& state)
{
    Setup& env = Env();
    if (!std::filesystem::exists(env.merged)) {
        state.SkipWithError("run the merge first");
        return;
    }
    size_t found = 0;
    for (auto _ : state) {
        MRVMCX::CMsgXMLHandler handler;
        handler.SetFolder(env.storage.GetMessagesFolder(false));
        found = handler.GetPushMessages(2, false, u"Software\\InmsgBench").size();
    }
    state.counters["messages"] = double(found);
}
BENCHMARK(BM_QueryPushMessages)->Unit(benchmark::kMillisecond);

// The same selection by the outside peer (process start included).
void BM_XmllintQuery(benchmark::State& state)
{
    Setup& env = Env();
    if (!std::filesystem::exists("/usr/bin/xmllint")) {
        state.SkipWithError("/usr/bin/xmllint is not installed");
        return;
    }
    const std::string command =
        "/usr/bin/xmllint --xpath \"count(//message[@pushdisplaytype='Popup'])\" '" + env.merged + "' > /dev/null";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("/usr/bin/xmllint failed");
}
// Timed by the clock: the process's time is not this one's CPU, by which the library would run it
// a hundred times and more to fill its half second.
BENCHMARK(BM_XmllintQuery)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
