// A pivot of 100,000 records over three key fields, beside SQLite's GROUP BY of the same rows.
#include "support/qvpivot/PivotTable.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <string>

using namespace orvanta::pivot;

namespace {

constexpr int kRecords = 100000;

// Widens byte by byte, which is right for the plain ASCII keys used here.
std::u16string Key(const char* prefix, int n)
{
    std::string s = prefix + std::to_string(n);
    return std::u16string(s.begin(), s.end());
}

void PivotEngine(benchmark::State& state)
{
    std::vector<CPivotValueList> rows;
    for (int i = 0; i < kRecords; ++i) {
        CPivotValueList row;
        // The moduli 50, 37 and 12 repeat together after 11,100 records, so that is the number of
        // distinct triples, each met about nine times. R and P alone give 1,850 rows.
        row.push_back(std::make_unique<CTextPivotValue>(Key("R", i % 50)));
        row.push_back(std::make_unique<CTextPivotValue>(Key("P", i % 37)));
        row.push_back(std::make_unique<CTextPivotValue>(Key("M", i % 12)));
        // Amounts run from 0 to 499.5 in halves, which a double holds exactly.
        row.push_back(std::make_unique<CDblPivotValue>(i % 1000 * 0.5));
        rows.push_back(std::move(row));
    }
    auto source = std::make_unique<CMemoryPivotDataSource>(std::vector<CString>{u"R", u"P", u"M", u"A"}, std::move(rows));
    (void)source->init();
    CBasePivotTable table(std::move(source));
    (void)table.addFieldsTo(liRow, {u"R", u"P"});
    (void)table.addFieldsTo(liColumn, {u"M"});
    (void)table.addFieldsTo(liData, {u"A"});
    // Building the rows and the table stays outside the loop, so only recalc is timed.
    for (auto _ : state) {
        (void)table.recalc();
        benchmark::DoNotOptimize(table.getSubtotals().size());
    }
}
BENCHMARK(PivotEngine)->Unit(benchmark::kMillisecond);

void SqliteGroupBy(benchmark::State& state)
{
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    // One transaction spans all the inserts up to the COMMIT, which spares a commit for each row.
    sqlite3_exec(db, "CREATE TABLE t(R TEXT, P TEXT, M TEXT, A REAL); BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO t VALUES(?,?,?,?)", -1, &insert, nullptr);
    for (int i = 0; i < kRecords; ++i) {
        const std::string r = "R" + std::to_string(i % 50), p = "P" + std::to_string(i % 37), m = "M" + std::to_string(i % 12);
        // The strings die at the end of each pass, so SQLite is told to take its own copy.
        sqlite3_bind_text(insert, 1, r.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, p.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, m.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(insert, 4, i % 1000 * 0.5);
        sqlite3_step(insert);
        // A stepped statement must be reset before it can be bound and run again.
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        // Preparing is inside the timed loop, so parsing and planning count too.
        sqlite3_prepare_v2(db, "SELECT R,P,M,SUM(A) FROM t GROUP BY R,P,M", -1, &st, nullptr);
        int n = 0;
        while (sqlite3_step(st) == SQLITE_ROW)
            ++n;
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(n);
    }
    sqlite3_close(db);
}
BENCHMARK(SqliteGroupBy)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
