// The engine on sheets of 33,344 and 100,000 formulas (300,000 and 1,000,000 too with --full):
// building it from typed text, a full recalculation, recalculation after one change (one with
// few dependents, one at the head of every chain), formula parse and print throughput, and the
// memory a cell takes.
//
// The sheet (R rows, see Sizes; 16 formula columns, so 16 R formulas):
//   A      inputs: A(i) = i mod 97
//   Y, Z   a lookup table: Y(i) = i, Z(i) = i mod 89 + 0.5
//   four groups g = 0..3 of four columns each (B-E, F-I, J-M, N-Q):
//     chain   row 1: A1*(g+1); row i: the cell above + A(i)
//     sum     SUM over the chain's last ten rows up to i
//     lookup  VLOOKUP(MOD(i*7919+g,R)+1, Y1..Z(R), 2)
//     choice  IF(sum>lookup, sum-lookup, lookup*2)
// And one family of range formulas at a time over R rows (10,000 and 65,536; the books of
// bench/book.py --families): A(i) = i mod 97, B(i) = A(i) * 2 + 1 and the family's formula in
// C, a full recalculation timed; growing ranges cost about the same per row at both sizes.
// bench/compare.py writes the same sheet as an xlsx and times Gnumeric and LibreOffice on it
// beside this binary, and checks their last row against the one this binary prints.
#include "support/qvcells/Formula.h"
#include "support/qvcells/Parse.h"
#include "support/qvcells/PlainSheet.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// The rows R, the benchmarks' argument: 2,084 and 6,250 (33,344 and 100,000 formulas), with
// QV_BENCH_FULL (tools/bench.sh --full) also 18,750 and 62,500; QV_BENCH_ROWS runs that one size.
void Sizes(benchmark::internal::Benchmark* b)
{
    if (const char* r = std::getenv("QV_BENCH_ROWS")) {
        const int n = std::atoi(r);
        b->Arg(n < 20 ? 20 : n > 65536 ? 65536 : n);
        return;
    }
    b->Arg(2084)->Arg(6250);
    if (const char* full = std::getenv("QV_BENCH_FULL"); full && *full == '1')
        b->Arg(18750)->Arg(62500);
}

std::u16string U16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

std::string Col(int c)
{
    std::string s;
    if (c >= 26)
        s.push_back(char('A' + c / 26 - 1));
    s.push_back(char('A' + c % 26));
    return s;
}

std::string Cell(int c, int row) { return Col(c) + std::to_string(row); }

// The typed text of every cell, row by row (1-based rows), in the engine's syntax.
struct Layout {
    int rows;
    static constexpr int kInput = 0, kKeys = 24, kValues = 25;
    static int Chain(int g) { return 1 + 4 * g; }
    std::string Text(int c, int i) const
    {
        if (c == kInput)
            return std::to_string(i % 97);
        if (c == kKeys)
            return std::to_string(i);
        if (c == kValues)
            return std::to_string(i % 89) + ".5";
        int g = (c - 1) / 4, k = (c - 1) % 4, chain = Chain(g);
        switch (k) {
        case 0:
            return i == 1 ? "=A1*" + std::to_string(g + 1) : "=" + Cell(chain, i - 1) + "+A" + std::to_string(i);
        case 1:
            return "=SUM(" + Cell(chain, i > 10 ? i - 9 : 1) + ".." + Cell(chain, i) + ")";
        case 2:
            return "=VLOOKUP(MOD(" + std::to_string(i) + "*7919+" + std::to_string(g) + "," + std::to_string(rows) +
                   ")+1,$Y$1..$Z$" + std::to_string(rows) + ",2)";
        default:
            return "=IF(" + Cell(chain + 1, i) + ">" + Cell(chain + 2, i) + "," + Cell(chain + 1, i) + "-" +
                   Cell(chain + 2, i) + "," + Cell(chain + 2, i) + "*2)";
        }
    }
    static bool Used(int c) { return c <= 16 || c == kKeys || c == kValues; }
};

size_t HeapInUse()
{
    struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

struct Built {
    CCPlainWorkbook wb;
    CCPlainSheet* sheet = nullptr;
    size_t bytes = 0;
    long long cells = 0;
};

std::unique_ptr<Built> Build(int rows)
{
    size_t before = HeapInUse();
    auto b = std::make_unique<Built>();
    b->sheet = b->wb.AddPlainSheet(u"Sheet1");
    b->sheet->ctx()->SetLCTX(&cells::invariant_LCTX);
    Layout layout{rows};
    b->sheet->BeginSession();
    for (int i = 1; i <= rows; ++i)
        for (int c = 0; c <= Layout::kValues; ++c)
            if (Layout::Used(c)) {
                b->sheet->GetOrCreateCell(BYTE(c), WORD(i - 1))->SetText(*b->sheet->ctx(),
                                                                          U16(layout.Text(c, i)).c_str());
                ++b->cells;
            }
    b->sheet->EndSession(); // calculates everything
    b->bytes = HeapInUse() - before;
    return b;
}

// One sheet of `rows` rows for the recalculation benchmarks, built once a size and kept: the
// benchmarks go size by size, each in turn, and building took longer than they.
Built& Shared(int rows)
{
    static std::map<int, std::unique_ptr<Built>> sheets;
    std::unique_ptr<Built>& b = sheets[rows];
    if (!b) {
        auto built = Build(rows);
        // The last row, for bench/compare.py.
        std::string line = "QVCELLS_LAST_ROW";
        int last = rows - 1;
        for (int c = 1; c <= 16; ++c) {
            const CCCellValue& v = built->sheet->GetCellAt(BYTE(c), WORD(last))->GetValue();
            char buf[40];
            std::snprintf(buf, sizeof buf, " %.17g", v.GetDouble());
            line += buf;
        }
        std::fprintf(stderr, "%s\n", line.c_str());
        b = std::move(built);
    }
    return *b;
}

void BM_BuildAndCalculate(benchmark::State& state)
{
    const int rows = int(state.range(0));
    long long cells = 0;
    size_t bytes = 0;
    for (auto _ : state) {
        auto b = Build(rows);
        cells = b->cells;
        bytes = b->bytes;
        state.PauseTiming();
        b.reset();
        state.ResumeTiming();
    }
    state.counters["cells"] = double(cells);
    state.counters["formulas"] = double(rows) * 16;
    state.counters["bytes_per_cell"] = cells ? double(bytes) / double(cells) : 0;
}
BENCHMARK(BM_BuildAndCalculate)->Apply(Sizes)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_FullRecalculation(benchmark::State& state)
{
    Built& b = Shared(int(state.range(0)));
    long long before = b.sheet->GetEvaluationCount();
    for (auto _ : state)
        b.sheet->RecalcAll();
    state.counters["evaluations_per_run"] =
        double(b.sheet->GetEvaluationCount() - before) / double(state.iterations());
}
BENCHMARK(BM_FullRecalculation)->Apply(Sizes)->Unit(benchmark::kMillisecond)->Iterations(3);

// One input changes; `row` 1 is the head of every chain, the last row has few dependents.
void ChangeOne(benchmark::State& state, bool head)
{
    Built& b = Shared(int(state.range(0)));
    int row = head ? 0 : int(state.range(0)) - 1;
    CCPlainCell* input = b.sheet->GetOrCreateCell(0, WORD(row));
    long long before = b.sheet->GetEvaluationCount();
    int k = 0;
    for (auto _ : state) {
        input->SetText(*b.sheet->ctx(), ++k % 2 ? u"1000" : u"3");
        b.sheet->DoIdle(TRUE);
    }
    input->SetText(*b.sheet->ctx(), U16(Layout{int(state.range(0))}.Text(0, row + 1)).c_str());
    b.sheet->DoIdle(TRUE);
    state.counters["evaluations_per_change"] =
        double(b.sheet->GetEvaluationCount() - before) / double(state.iterations() + 1);
}

void BM_OneChangeFewDependents(benchmark::State& state) { ChangeOne(state, false); }
BENCHMARK(BM_OneChangeFewDependents)->Apply(Sizes)->Unit(benchmark::kMicrosecond);

void BM_OneChangeHeadOfEveryChain(benchmark::State& state) { ChangeOne(state, true); }
BENCHMARK(BM_OneChangeHeadOfEveryChain)->Apply(Sizes)->Unit(benchmark::kMillisecond)->Iterations(3);

// The families of bench/book.py, {i} the row and {n} the last row.
const char* const kFamilies[][2] = {
    {"sum", "=SUM($B$1:B{i})"},
    {"average", "=AVERAGE($B$1:B{i})"},
    {"sumif", "=SUMIF($A$1:A{i},\">48\",$B$1:B{i})"},
    {"countif", "=COUNTIF($A$1:A{i},A{i})"},
    {"match", "=MATCH(B{i},$B$1:B{i},0)"},
    {"countif-all", "=COUNTIF($A$1:A{n},A{i})"},
    {"sumif-all", "=SUMIF($A$1:A{n},\">\"&A{i},$B$1:B{n})"},
    {"match-all", "=MATCH(B{i},$B$1:B{n},0)"},
};

void BM_RangeFamily(benchmark::State& state)
{
    const int family = int(state.range(0)), rows = int(state.range(1));
    state.SetLabel(kFamilies[family][0]);
    CCPlainWorkbook wb;
    CCPlainSheet* sheet = wb.AddPlainSheet(u"Sheet1");
    sheet->ctx()->SetLCTX(&cells::invariant_LCTX);
    sheet->BeginSession();
    for (int i = 1; i <= rows; ++i) {
        std::string f = kFamilies[family][1];
        for (size_t at; (at = f.find("{i}")) != std::string::npos;)
            f.replace(at, 3, std::to_string(i));
        for (size_t at; (at = f.find("{n}")) != std::string::npos;)
            f.replace(at, 3, std::to_string(rows));
        sheet->GetOrCreateCell(0, WORD(i - 1))->SetText(*sheet->ctx(), U16(std::to_string(i % 97)).c_str());
        sheet->GetOrCreateCell(1, WORD(i - 1))->SetText(*sheet->ctx(), U16("=A" + std::to_string(i) + "*2+1").c_str());
        sheet->GetOrCreateCell(2, WORD(i - 1))->SetText(*sheet->ctx(), U16(f).c_str());
    }
    sheet->EndSession();
    for (auto _ : state)
        sheet->RecalcAll();
    // Seconds per row of a recalculation, shown as a rate's inverse.
    state.counters["per_row"] = benchmark::Counter(double(rows) * double(state.iterations()),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RangeFamily)
    ->ArgsProduct({benchmark::CreateDenseRange(0, int(std::size(kFamilies)) - 1, 1), {10000, 65536}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

const char16_t* const kTexts[] = {
    u"=SUM(A1..B20,Data!C3)*-2^3%+AVERAGE($D$1..$D$100)",
    u"=IF(AND(A1>0,B1<>\"x\"),VLOOKUP(A1,$Y$1..$Z$500,2,FALSE),NA())",
    u"=ROUND(PMT(1000,0.05/12,360),2)&\" per month\"",
    u"=INDEX({1,2,3;4,5,6},2,3)+MATCH(7,{1,3,5,7,9},0)*DATE(2024,2,29)",
    u"=A1+B1*C1-D1/E1+F1^2",
};

void BM_ParseFormulas(benchmark::State& state)
{
    cells::CTX ctx(nullptr, &cells::invariant_LCTX);
    size_t chars = 0;
    for (auto _ : state)
        for (const char16_t* t : kTexts) {
            std::unique_ptr<CCFormula> f(ParseFormula(ctx, t));
            benchmark::DoNotOptimize(f.get());
            chars += std::char_traits<char16_t>::length(t);
        }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(std::size(kTexts)));
    state.counters["chars_per_second"] = benchmark::Counter(double(chars), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ParseFormulas);

void BM_PrintFormulas(benchmark::State& state)
{
    cells::CTX ctx(nullptr, &cells::invariant_LCTX);
    std::vector<std::unique_ptr<CCFormula>> formulas;
    for (const char16_t* t : kTexts)
        formulas.emplace_back(ParseFormula(ctx, t));
    for (auto _ : state)
        for (auto& f : formulas) {
            std::u16string s = f->PrintText(ctx);
            benchmark::DoNotOptimize(s.data());
        }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(formulas.size()));
}
BENCHMARK(BM_PrintFormulas);

} // namespace

BENCHMARK_MAIN();
