// Writing and reading a large compound file: thousands of streams in nested storages, a few
// hundred MB in all (QV_BENCH_MB, default 100, 300 with QV_BENCH_FULL). After the benchmarks the same file is read by
// python3-olefile (tools/bench_olefile.py) for comparison.
#include "platform/com/ObjBase.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const DWORD kCreate = STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE;

// Both benchmarks, the Python script and the cleanup in main take the path from here, so they all
// meet on one file. An empty QV_BENCH_DIR counts as unset.
std::string BenchFile()
{
    const char* dir = std::getenv("QV_BENCH_DIR");
    return std::string(dir && *dir ? dir : std::filesystem::temp_directory_path().c_str()) + "/qv_cfb_bench.cfb";
}

std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

size_t TotalBytes()
{
    const char* mb = std::getenv("QV_BENCH_MB");
    const char* full = std::getenv("QV_BENCH_FULL");
    // QV_BENCH_MB wins over QV_BENCH_FULL, of which only the first character is looked at. The
    // shift turns MB into bytes in size_t: 100 << 20 is 104857600.
    return size_t(mb ? std::atoi(mb) : full && *full == '1' ? 300 : 100) << 20;
}

// Stream sizes: mostly tens to hundreds of KB, every fifth one small (mini stream).
std::vector<size_t> Sizes()
{
    std::vector<size_t> sizes;
    size_t total = 0, target = TotalBytes();
    // A fixed seed gives the same list of sizes in each run, so timings can be compared.
    uint32_t x = 12345;
    while (total < target) {
        x = x * 1103515245 + 12345;
        // Indexes 4, 9, 14 and so on get 100 to 3999 bytes, below the usual 4096-byte mini stream
        // limit; the rest get 20000 to 199999. The shift drops the low bits, which repeat quickly
        // in this kind of generator.
        size_t size = sizes.size() % 5 == 4 ? 100 + (x >> 8) % 3900 : 20000 + (x >> 8) % 180000;
        sizes.push_back(size);
        total += size;
    }
    return sizes;
}

void BM_WriteLargeFile(benchmark::State& state)
{
    std::vector<size_t> sizes = Sizes();
    // 256 KB is more than the largest size, 199999, so one Write from the start of the buffer
    // covers a stream.
    std::vector<BYTE> data(256 * 1024);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = BYTE(i * 31 + 7);
    size_t written = 0;
    for (auto _ : state) {
        std::u16string path = Wide(BenchFile());
        IStorage* root = nullptr;
        if (FAILED(StgCreateDocfile(path.c_str(), kCreate, 0, &root))) {
            state.SkipWithError("cannot create the file");
            return;
        }
        const size_t perStorage = 100;
        IStorage* sub = nullptr;
        for (size_t i = 0; i < sizes.size(); ++i) {
            // Opens a new storage at streams 0, 100, 200 and so on and lets go of the one before;
            // stream 250 lands in Storage2. Stream numbers run on across storages.
            if (i % perStorage == 0) {
                if (sub)
                    sub->Release();
                root->CreateStorage(Wide("Storage" + std::to_string(i / perStorage)).c_str(), kCreate, 0, 0, &sub);
            }
            IStream* s = nullptr;
            sub->CreateStream(Wide("Stream" + std::to_string(i)).c_str(), kCreate, 0, 0, &s);
            s->Write(data.data(), ULONG(sizes[i]), nullptr);
            s->Release();
            written += sizes[i];
        }
        sub->Release();
        if (FAILED(root->Commit(STGC_DEFAULT)))
            state.SkipWithError("commit failed");
        root->Release();
    }
    state.SetBytesProcessed(int64_t(written));
    state.counters["streams"] = double(sizes.size());
}
BENCHMARK(BM_WriteLargeFile)->Iterations(1)->Unit(benchmark::kMillisecond);

// Goes depth first through one storage and returns the bytes read. The recursion can share one
// buffer because its contents are never used after a Read. Elements that fail to open add nothing
// to the total.
size_t ReadAll(IStorage* stg, std::vector<BYTE>& buffer)
{
    size_t total = 0;
    IEnumSTATSTG* e = nullptr;
    stg->EnumElements(0, nullptr, 0, &e);
    STATSTG st;
    while (e->Next(1, &st, nullptr) == S_OK) {
        if (st.type == STGTY_STORAGE) {
            IStorage* sub = nullptr;
            if (SUCCEEDED(stg->OpenStorage(st.pwcsName, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &sub))) {
                total += ReadAll(sub, buffer);
                sub->Release();
            }
        } else {
            IStream* s = nullptr;
            if (SUCCEEDED(stg->OpenStream(st.pwcsName, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &s))) {
                ULONG got = 0;
                while (SUCCEEDED(s->Read(buffer.data(), ULONG(buffer.size()), &got)) && got > 0)
                    total += got;
                s->Release();
            }
        }
        CoTaskMemFree(st.pwcsName);
    }
    e->Release();
    return total;
}

void BM_ReadEveryStream(benchmark::State& state)
{
    std::u16string path = Wide(BenchFile());
    std::vector<BYTE> buffer(1 << 20);
    size_t read = 0;
    for (auto _ : state) {
        IStorage* root = nullptr;
        if (FAILED(StgOpenStorage(path.c_str(), nullptr, STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0, &root))) {
            state.SkipWithError("cannot open the file (run the write benchmark first)");
            return;
        }
        read += ReadAll(root, buffer);
        root->Release();
    }
    state.SetBytesProcessed(int64_t(read));
}
// Benchmarks run in the order they are registered, so the file from the write benchmark is there
// by now.
BENCHMARK(BM_ReadEveryStream)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The peer on the same file, for comparison.
    std::string cmd = "/usr/bin/python3 " + std::string(QV_SOURCE_ROOT) + "/tools/bench_olefile.py '" + BenchFile() + "'";
    std::fflush(stdout);
    int rc = std::system(cmd.c_str());
    if (!std::getenv("QV_BENCH_KEEP"))
        std::filesystem::remove(BenchFile());
    // system returns a wait status, not an exit code: on Linux a script that exits with 1 gives
    // 256, whose low byte is 0, so the value can't be passed on as it is.
    return rc == 0 ? 0 : 1;
}
