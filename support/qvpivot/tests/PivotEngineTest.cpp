/*
 * Checks the pivot engine against SQLite as an independent reference. The same sales rows go into
 * an in-memory source and a SQLite table; the engine groups the one, GROUP BY the other, and
 * cells, subtotals and totals are compared by key. Further tests cover key strings, merging of
 * accumulators, filters, cloning, reading from a database file, stored bytes and their damage, and
 * the design state's painting and dragging. The helpers must treat empty texts alike on both
 * sides, or the groups would not line up.
 */
#include "support/qvpivot/AdoDataSource.h"
#include "support/qvpivot/PivotRecords.h"
#include "support/qvpivot/PivotTable.h"
#include "support/qvpivot/PivotTableUI.h"

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiSurface.h"
#include "platform/win/WinError.h"
#include "platform/win/tests/TestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <filesystem>
#include <optional>

using namespace orvanta::pivot;
using orvanta::types::CString;

namespace orvanta::types {
// GoogleTest finds this by argument-dependent lookup, so it has to stand in CString's own
// namespace; failures then print readable UTF-8.
void PrintTo(const CString& s, std::ostream* os)
{
    *os << '"' << qvwin::ToUtf8(s.str()) << '"';
}
} // namespace orvanta::types

namespace {

// One sales record; a missing amount is empty, a text amount is kept as text.
struct Sale {
    const char16_t* region;
    const char16_t* product;
    const char16_t* month;
    // An amount takes precedence over amountText; with neither, the record has an empty amount.
    std::optional<double> amount;
    const char16_t* amountText;
    double price;
};

// Regions, products and months with an empty region, an empty product, a text amount, an empty
// amount, negative and fractional values, repeated keys.
const Sale kSales[] = {
    {u"North", u"Apples", u"Jan", 10, nullptr, 1.25},   {u"North", u"Apples", u"Jan", 4, nullptr, 1.5},
    {u"North", u"Apples", u"Feb", 7.5, nullptr, 2},     {u"North", u"Pears", u"Jan", -3, nullptr, 0.75},
    {u"North", u"Pears", u"Mar", {}, u"n/a", 1},        {u"North", u"", u"Mar", 2, nullptr, 3},
    {u"South", u"Apples", u"Feb", 12, nullptr, 1.25},   {u"South", u"Apples", u"Feb", 8, nullptr, 1.1},
    {u"South", u"Plums", u"Jan", 5, nullptr, 0.5},      {u"South", u"Plums", u"Mar", {}, nullptr, 0.25},
    {u"South", u"Plums", u"Mar", 6.25, nullptr, 4},     {u"", u"Apples", u"Jan", 1, nullptr, 9},
    {u"", u"Pears", u"Feb", 100, nullptr, 0.1},         {u"East", u"Pears", u"Feb", 0.5, nullptr, 2.5},
    {u"East", u"Pears", u"Feb", 0.25, nullptr, 2.5},    {u"East", u"Apples", u"", 3, nullptr, 1},
};

// An empty string becomes an empty value, not an empty text, to match the NULL that FillSales
// stores. The first branch is converted explicitly because the two branches need a common type.
std::unique_ptr<CPivotValue> Text(const char16_t* s)
{
    return *s ? std::unique_ptr<CPivotValue>(std::make_unique<CTextPivotValue>(CString(s)))
              : std::make_unique<CEmptyPivotValue>();
}

// Gives a source that is already initialised, with one value per field in the order of the names
// below. Prices are currency values, amounts are numbers, texts or empty.
std::unique_ptr<CMemoryPivotDataSource> MemorySource()
{
    std::vector<CPivotValueList> rows;
    for (const Sale& s : kSales) {
        CPivotValueList row;
        row.push_back(Text(s.region));
        row.push_back(Text(s.product));
        row.push_back(Text(s.month));
        if (s.amount)
            row.push_back(std::make_unique<CDblPivotValue>(*s.amount));
        else if (s.amountText)
            row.push_back(std::make_unique<CTextPivotValue>(CString(s.amountText)));
        else
            row.push_back(std::make_unique<CEmptyPivotValue>());
        row.push_back(std::make_unique<CCurrencyPivotValue>(s.price));
        rows.push_back(std::move(row));
    }
    auto source = std::make_unique<CMemoryPivotDataSource>(
        std::vector<CString>{u"Region", u"Product", u"Month", u"Amount", u"Price"}, std::move(rows));
    EXPECT_EQ(source->init(), S_OK);
    return source;
}

std::string U8(const CString& s)
{
    return qvwin::ToUtf8(s.str());
}

// Owns one SQLite connection, in memory unless a file is named, with the extra aggregate prod that
// the product comparison needs.
struct Db {
    sqlite3* db = nullptr;
    explicit Db(const std::string& file = ":memory:")
    {
        EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        sqlite3_create_function(db, "prod", 1, SQLITE_UTF8, nullptr, nullptr, &ProdStep, &ProdFinal);
    }
    // SQLite refuses to close while statements are open, which is why rows finalizes its own
    // before returning.
    ~Db() { sqlite3_close(db); }
    void exec(const std::string& sql) { ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql; }
    // Rows of (text key columns..., one double).
    std::vector<std::pair<std::vector<std::string>, double>> rows(const std::string& sql, int keys)
    {
        std::vector<std::pair<std::vector<std::string>, double>> out;
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sql;
        // A failed prepare leaves st null, so the loop is skipped and an empty list comes back
        // after the reported failure.
        while (st && sqlite3_step(st) == SQLITE_ROW) {
            // Key columns must not be NULL, because a string cannot be built from the null pointer
            // SQLite returns for them; the queries wrap nullable keys in COALESCE.
            std::vector<std::string> k;
            for (int i = 0; i < keys; ++i)
                k.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
            // Columns count from 0, so the number that follows the keys sits at index keys.
            out.emplace_back(k, sqlite3_column_double(st, keys));
        }
        sqlite3_finalize(st);
        return out;
    }
    static void ProdStep(sqlite3_context* ctx, int, sqlite3_value** v)
    {
        // SQLite hands out zeroed memory on a group's first call and the same memory afterwards:
        // p[0] is the product, p[1] how many numbers went in.
        double* p = static_cast<double*>(sqlite3_aggregate_context(ctx, sizeof(double) * 2));
        // Zeroed memory would make every product 0, so the start value 1 is set until the first
        // number arrives; texts before it merely set it again.
        if (p[1] == 0) {
            p[0] = 1;
        }
        // Texts and NULLs are passed over, as CSubtotals does: -3 and "n/a" give -3.
        if (sqlite3_value_type(v[0]) == SQLITE_INTEGER || sqlite3_value_type(v[0]) == SQLITE_FLOAT) {
            p[0] *= sqlite3_value_double(v[0]);
            p[1] += 1;
        }
    }
    static void ProdFinal(sqlite3_context* ctx)
    {
        // Size 0 asks for existing memory only, so a group without a single step yields null; that
        // and a group without numbers both give 0, as getValue does for cfProduct.
        double* p = static_cast<double*>(sqlite3_aggregate_context(ctx, 0));
        sqlite3_result_double(ctx, p && p[1] > 0 ? p[0] : 0);
    }
};

void FillSales(Db& db, std::string table = "sales")
{
    // Doubles each quote so that the name can stand inside a quoted identifier. The search resumes
    // two places on, past the pair: in we"ird the quote at 2 becomes a pair at 2 and 3 and the
    // search goes on from 4. One place on would meet the new pair again and never end.
    for (size_t at = table.find('"'); at != std::string::npos; at = table.find('"', at + 2))
        table.insert(at, 1, '"');
    // Amount has no declared type, so SQLite keeps each value as it was inserted: numbers stay
    // REAL and "n/a" stays TEXT, which typeof later tells apart.
    db.exec("CREATE TABLE \"" + table + "\"(Region TEXT, Product TEXT, Month TEXT, Amount, Price CURRENCY)");
    for (const Sale& s : kSales) {
        // Six decimals are enough to carry the amounts and prices of kSales unchanged, and the
        // decimal point makes them REAL.
        std::string amount = s.amount ? std::to_string(*s.amount) : s.amountText ? "'" + U8(s.amountText) + "'" : "NULL";
        // An empty text is stored as NULL, the counterpart of the empty value from Text.
        auto q = [](const char16_t* t) { return *t ? "'" + U8(t) + "'" : std::string("NULL"); };
        db.exec("INSERT INTO \"" + table + "\" VALUES(" + q(s.region) + "," + q(s.product) + "," + q(s.month) + ","
                + amount + "," + std::to_string(s.price) + ")");
    }
}

// The SQL of a function over the column a (numbers only where the function takes numbers).
std::string SqlOf(int function, const std::string& a)
{
    // Without an ELSE the CASE yields NULL for texts, and SQLite's aggregates skip NULL.
    const std::string n = "(CASE WHEN typeof(" + a + ") IN ('integer','real') THEN " + a + " END)";
    // The sum of squared deviations as sum(x*x) - sum(x)*sum(x)/n, a different route from the
    // running update in CSubtotals. For 10 and 4 it is 116 - 196/2 = 18, the same as 9 + 9 around
    // the mean 7.
    const std::string var = "(TOTAL(" + n + "*" + n + ") - TOTAL(" + n + ")*TOTAL(" + n + ")/COUNT(" + n + "))";
    switch (function) {
    // TOTAL gives 0 where SUM would give NULL for a group without numbers.
    case cfSum: return "TOTAL(" + n + ")";
    // Counts the column itself and not n, so texts are included and NULLs are not.
    case cfCount: return "COUNT(" + a + ")";
    case cfAverage: return "COALESCE(AVG(" + n + "),0)";
    case cfMax: return "COALESCE(MAX(" + n + "),0)";
    case cfMin: return "COALESCE(MIN(" + n + "),0)";
    case cfProduct: return "prod(" + a + ")";
    case cfCountNums: return "COUNT(" + n + ")";
    // Both functions return the variance here; Expected takes the root for the deviation.
    case cfStdDev: case cfVar: return "CASE WHEN COUNT(" + n + ")>1 THEN " + var + "/(COUNT(" + n + ")-1) ELSE 0 END";
    case cfStdDevp: case cfVarp: return "CASE WHEN COUNT(" + n + ")>0 THEN " + var + "/COUNT(" + n + ") ELSE 0 END";
    }
    return "0";
}

// Turns SQLite's variance into a deviation where one is asked for. The subtraction in SqlOf can
// round to slightly below 0, which the clamp keeps from becoming NaN.
double Expected(int function, double sqlValue)
{
    return function == cfStdDev || function == cfStdDevp ? std::sqrt(std::max(0.0, sqlValue)) : sqlValue;
}

// Joins key parts as the table's row and column keys are: a separator between parts and none at
// the end. {"North", ""} still gets its separator, so it differs from {"North"}, the key of the
// whole region.
CString Key(const std::vector<std::string>& parts)
{
    std::u16string k;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i)
            k += u'\x0001';
        k += qvwin::FromUtf8(parts[i]);
    }
    return CString(k);
}

// The tolerance is relative above 1 and absolute below: 1e-7 for an expected 100, 1e-9 for 0.5.
// The two sides add in different orders and need not agree to the last bit.
void ExpectNear(double expected, double actual, const std::string& where)
{
    EXPECT_NEAR(expected, actual, 1e-9 * std::max(1.0, std::fabs(expected))) << where;
}

// Region and Product as rows, Month as columns, Amount as data with one function.
std::unique_ptr<CBasePivotTable> SalesTable(std::unique_ptr<CPivotDataSource> source, int function,
                                            const CString& dataField = u"Amount")
{
    // Cloned sources arrive uninitialised while MemorySource's are ready, so init runs only where
    // it is needed.
    if (!source->ValidateE()) {
        EXPECT_EQ(source->init(), S_OK);
    }
    auto table = std::make_unique<CBasePivotTable>(std::move(source));
    EXPECT_EQ(table->addFieldsTo(liRow, {u"Region", u"Product"}), S_OK);
    EXPECT_EQ(table->addFieldsTo(liColumn, {u"Month"}), S_OK);
    EXPECT_EQ(table->addFieldsTo(liData, {dataField}), S_OK);
    // The field list is handed out as const, hence the cast; the function is set before recalc so
    // that the calculation runs with it.
    const_cast<CPivotCalcField*>(table->getCalcFields()[0])->function = function;
    EXPECT_EQ(table->recalc(), S_OK);
    return table;
}

// Every cell, every region subtotal, every month total and the grand total equal SQLite's
// GROUP BY over the same rows.
void ExpectMatchesSql(const CBasePivotTable& table, Db& db, int function, const std::string& where = "")
{
    const std::string from = " FROM sales " + where + " ";
    const std::string f = SqlOf(function, "Amount");
    // NULL keys become empty strings, matching the empty key parts on the engine's side.
    const std::string r = "COALESCE(Region,'')", p = "COALESCE(Product,'')", m = "COALESCE(Month,'')";
    size_t cells = 0;
    for (const auto& [k, v] : db.rows("SELECT " + r + "," + p + "," + m + "," + f + from + "GROUP BY 1,2,3", 3)) {
        const auto& sub = table.getSubtotals();
        // The stored rows are keyed by region and product together, the cells within them by
        // month.
        const auto row = sub.find(Key({k[0], k[1]}));
        ASSERT_NE(row, sub.end()) << k[0] << "/" << k[1];
        const auto cell = row->second.values().find(Key({k[2]}));
        ASSERT_NE(cell, row->second.values().end());
        ExpectNear(Expected(function, v), cell->second[0].getValue(function), "cell " + k[0] + "/" + k[1] + "/" + k[2]);
        ++cells;
    }
    // Each SQL group was found in the table, so equal counts also prove that the table holds no
    // cells beyond them.
    size_t inTable = 0;
    for (const auto& [rowKey, record] : table.getSubtotals())
        inTable += record.values().size();
    EXPECT_EQ(cells, inTable);
    // A region alone is a leading part of the row keys, so aggregate merges all its products;
    // nullopt in the calls below takes in every row or column.
    for (const auto& [k, v] : db.rows("SELECT " + r + "," + m + "," + f + from + "GROUP BY 1,2", 2))
        ExpectNear(Expected(function, v), table.aggregate(Key({k[0]}), Key({k[1]}), 0).getValue(function),
                   "subtotal " + k[0] + "/" + k[1]);
    for (const auto& [k, v] : db.rows("SELECT " + m + "," + f + from + "GROUP BY 1", 1))
        ExpectNear(Expected(function, v), table.aggregate(std::nullopt, Key({k[0]}), 0).getValue(function),
                   "column total " + k[0]);
    // The constant 'all' fills the one text key that rows is told to read.
    for (const auto& [k, v] : db.rows("SELECT 'all'," + f + from, 1))
        ExpectNear(Expected(function, v), table.aggregate(std::nullopt, std::nullopt, 0).getValue(function),
                   "grand total");
}

} // namespace

TEST(PivotString, SplitsAndComparesKeys)
{
    // The literals are split after each separator because a hex escape runs on through hex digits:
    // "\x0001bc" would be read as one character.
    const CString key(u"a\x0001" u"bc\x0001" u"d");
    EXPECT_EQ(key.countofchar(), 2);
    EXPECT_EQ(key.extract(0), CString(u"a"));
    EXPECT_EQ(key.extract(1), CString(u"bc"));
    EXPECT_EQ(key.extract(2), CString(u"d"));
    EXPECT_EQ(key.extract(3), CString());
    // Drops the last part together with its separator; a key with a single part stays whole.
    EXPECT_EQ(key.stripendTo(), CString(u"a\x0001" u"bc"));
    EXPECT_EQ(CString(u"solo").stripendTo(), CString(u"solo"));
    // The keys share a, the separator and b, so they first differ at index 3. When one key is the
    // start of the other, the shorter length is the answer, and equal keys give -1.
    EXPECT_EQ(key.getdiffPos(CString(u"a\x0001" u"bx")), 3);
    EXPECT_EQ(key.getdiffPos(key), -1);
    EXPECT_EQ(CString(u"ab").getdiffPos(CString(u"abc")), 2);
    // The order goes by character code, not by alphabet: B is 0x42 and a is 0x61.
    EXPECT_TRUE(CString(u"B") < CString(u"a"));
}

TEST(PivotSubtotals, FunctionsOverMixedValuesAndMerging)
{
    CSubtotals all, left, right;
    // The numbers sum to 40 around a mean of 5, and their squared deviations sum to 32: hence 32/8
    // = 4 for the population variance and 32/7 for the sample one.
    const double numbers[] = {2, 4, 4, 4, 5, 5, 7, 9};
    for (size_t i = 0; i < std::size(numbers); ++i) {
        all.acumulate(CDblPivotValue(numbers[i]));
        (i < 3 ? left : right).acumulate(CDblPivotValue(numbers[i]));
    }
    // The text lifts the count to 9 while countNums stays 8. The empty value goes only into all,
    // so the merged result matches just if empties count for nothing.
    all.acumulate(CTextPivotValue(u"x"));
    right.acumulate(CTextPivotValue(u"x"));
    all.acumulate(CEmptyPivotValue());
    left.add(right);
    const struct {
        int function;
        double value;
    } cases[] = {{cfSum, 40},       {cfCount, 9},     {cfAverage, 5}, {cfMax, 9},        {cfMin, 2},
                 {cfProduct, 201600}, {cfCountNums, 8}, {cfStdDevp, 2}, {cfVarp, 4},       {cfVar, 32.0 / 7},
                 {cfStdDev, std::sqrt(32.0 / 7)}, {cfNone, 0}};
    for (const auto& c : cases) {
        EXPECT_NEAR(all.getValue(c.function), c.value, 1e-12) << c.function;
        EXPECT_NEAR(left.getValue(c.function), c.value, 1e-12) << "merged " << c.function;
    }
    // An accumulator without values answers 0 even for the product, whose running value starts at
    // 1.
    CSubtotals none;
    for (int f = 0; f < kCalcFunctionCount; ++f)
        EXPECT_EQ(none.getValue(f), 0) << f;
    // The values are counts already made, so they add up to 3 + 2 = 5 instead of counting as two
    // values.
    CSubtotals counts;
    counts.acumulateCount(CDblPivotValue(3), cfCount);
    counts.acumulateCount(CDblPivotValue(2), cfCount);
    EXPECT_EQ(counts.getValue(cfCount), 5);
}

TEST(PivotTable, EveryFunctionEqualsSqliteGroupBy)
{
    Db db;
    FillSales(db);
    for (int function = 0; function < kCalcFunctionCount; ++function) {
        SCOPED_TRACE(function);
        auto table = SalesTable(MemorySource(), function);
        ExpectMatchesSql(*table, db, function);
    }
}

TEST(PivotTable, ValueFiltersHideRecords)
{
    Db db;
    FillSales(db);
    auto table = SalesTable(MemorySource(), cfSum);
    CValueFilter filter;
    // Region is an empty value in some records, yet an empty text hides them, because filters
    // compare by text.
    filter.setShown(CTextPivotValue(u"North"), false);
    filter.setShown(CTextPivotValue(u""), false);
    ASSERT_TRUE(table->modifyFilter(u"Region", filter));
    // Changing a filter only marks the table as changed; update then does the calculation.
    EXPECT_TRUE(table->isChanged());
    ASSERT_EQ(table->update(), S_OK);
    ExpectMatchesSql(*table, db, cfSum, "WHERE Region IS NOT NULL AND Region <> 'North'");
    for (const auto& title : table->getRowTitles())
        EXPECT_NE(title[0]->toString(), CString(u"North"));

    // Every group filtered: the walk ends at once.
    CValueFilter months;
    // The list names each month in kSales, the empty one included, so no record passes.
    for (const char16_t* m : {u"Jan", u"Feb", u"Mar", u""})
        months.setShown(CTextPivotValue(m), false);
    ASSERT_TRUE(table->modifyFilter(u"Month", months));
    ASSERT_EQ(table->recalc(), S_OK);
    CString c, r, p;
    CPivotValueList values;
    EXPECT_EQ(table->getFirstValues(c, r, p, values), E_FAIL);
    EXPECT_TRUE(table->getSubtotals().empty());
    // A data field takes no value filter, so the call is refused.
    EXPECT_FALSE(table->modifyFilter(u"Amount", months));
}

// A clone is a plain table with the same fields, filters and options over its own source: it
// gives the same values and changing it leaves the original alone.
TEST(PivotTable, AClonedTableGivesTheSameValuesAndStandsAlone)
{
    Db db;
    FillSales(db);
    auto table = SalesTable(MemorySource(), cfAverage);
    CValueFilter filter;
    filter.setShown(CTextPivotValue(u"North"), false);
    ASSERT_TRUE(table->modifyFilter(u"Region", filter));
    table->setCaption(u"Sales");
    table->setMergeLabels(true);
    table->setPivotDesingStyle(u"Blue");
    std::unique_ptr<CBasePivotTable> copy = table->clone();
    ASSERT_TRUE(copy);
    // A clone carries the settings but no results, so it counts as changed until its first update.
    EXPECT_TRUE(copy->isChanged());
    EXPECT_EQ(copy->caption, CString(u"Sales"));
    EXPECT_TRUE(copy->mergeLabels);
    EXPECT_EQ(copy->getPivotDesingStyle(), CString(u"Blue"));
    EXPECT_EQ(copy->getRowFieldLabels(), table->getRowFieldLabels());
    ASSERT_EQ(copy->getDataFieldsCount(), 1);
    // The data field must be cloned as a calculated field; a plain CPivotField would have lost its
    // function.
    EXPECT_NE(dynamic_cast<CPivotCalcField*>(copy->getField(liData, 0)), nullptr);
    // A cloned source starts uninitialised.
    ASSERT_NE(copy->update(), S_OK);
    ASSERT_EQ(copy->getDataSource()->init(), S_OK);
    ASSERT_EQ(copy->update(), S_OK);
    // NULL <> 'North' is neither true nor false in SQL, so the empty region needs its own IS NULL
    // test to stay in.
    ExpectMatchesSql(*copy, db, cfAverage, "WHERE Region IS NULL OR Region <> 'North'");

    copy->removeFields(liRow);
    EXPECT_EQ(table->getRowFieldsCount(), 2);
    EXPECT_NE(copy->getDataSource(), table->getDataSource());
    // A table without a source can be cloned too, and its clone has none either.
    EXPECT_EQ(CBasePivotTable().clone()->getDataSource(), nullptr);
}

TEST(PivotValueFilter, ItsOwnValuesCanBeGivenBack)
{
    CValueFilter filter;
    filter.setShown(CTextPivotValue(u"North"), true);
    filter.setShown(CTextPivotValue(u"South"), true);
    ASSERT_EQ(filter.getFilter().size(), 2u);
    // The entries' own values, with new shown flags.
    std::vector<std::pair<const CPivotValue*, bool>> again;
    // These pointers lead into the filter's own entries, so modifyFilter has to clone them before
    // it lets the old list go.
    for (const auto& e : filter.getFilter())
        again.emplace_back(e.value.get(), e.value->toString() == CString(u"North"));
    filter.modifyFilter(again);
    ASSERT_EQ(filter.getFilter().size(), 2u);
    EXPECT_EQ(filter.getFilter()[0].value->toString(), CString(u"North"));
    EXPECT_TRUE(filter.getFilter()[0].shown);
    EXPECT_FALSE(filter.getFilter()[1].shown);
}

TEST(PivotTable, WalkTitlesAndSettings)
{
    auto table = SalesTable(MemorySource(), cfSum, u"Price");
    ASSERT_EQ(table->addFieldsTo(liData, {u"Amount"}), S_OK);
    // An unknown field name is refused and adds nothing: the count below is still 2.
    ASSERT_EQ(table->addFieldsTo(liData, {u"Nope"}), E_INVALIDARG);
    ASSERT_EQ(table->recalc(), S_OK);
    EXPECT_EQ(table->getDataFieldsCount(), 2);
    EXPECT_EQ(table->getRowFieldLabels(), (std::vector<CString>{u"Region", u"Product"}));
    ASSERT_EQ(table->getColumnTitles().size(), 4u); // "", Feb, Jan, Mar
    EXPECT_EQ(table->getColumnTitles()[0][0]->toString(), CString());
    EXPECT_EQ(table->getColumnTitles()[1][0]->toString(), CString(u"Feb"));
    // Rows: keys with empty parts ("" region, "North" with "" product) are their own titles.
    EXPECT_EQ(table->getRowTitles().front()[0]->toString(), CString());
    CString c, r, p;
    CPivotValueList values;
    int records = 0;
    bool sawCurrency = false;
    // The walk gives one result per group of equal keys and ends on the first answer other than
    // S_OK.
    for (HRESULT hr = table->getFirstValues(c, r, p, values); hr == S_OK; hr = table->getNextValues(c, r, p, values)) {
        ++records;
        // Keys from the walk end each part with a separator, so one column field gives one
        // separator and two row fields give two, unlike the keys built by Key.
        EXPECT_EQ(c.countofchar(), 1);
        EXPECT_EQ(r.countofchar(), 2);
        EXPECT_EQ(r.str().back(), u'\x0001');
        // The page area holds no field, so its key is empty.
        EXPECT_TRUE(p.empty());
        ASSERT_EQ(values.size(), 2u);
        sawCurrency = sawCurrency || values[0]->getType() == kCurrencyValue;
        // Holds for each group, even North, Pears, Mar, whose only amount is the text "n/a".
        EXPECT_EQ(values[1]->getType(), kDoubleValue);
        values.clear();
    }
    // The 16 sales fall into 12 distinct combinations of region, product and month.
    EXPECT_EQ(records, 12);
    EXPECT_TRUE(sawCurrency);

    // A field moved from rows to columns leaves the row area.
    ASSERT_EQ(table->addFieldsTo(liColumn, {u"Product"}), S_OK);
    EXPECT_EQ(table->getRowFieldsCount(), 1);
    EXPECT_EQ(table->getColFieldsCount(), 2);
    std::vector<CPivotFieldSubtotals> info;
    table->extractRowsSubtotalsInfo(info);
    ASSERT_EQ(info.size(), 1u);
    // An automatic field still lists the function it uses, here the sum.
    EXPECT_EQ(info[0].type, CPivotFieldSubtotals::kAutomatic);
    EXPECT_EQ(info[0].functions, std::vector<int>{cfSum});
}

TEST(PivotAdoSource, SqliteFileGivesTheSameTable)
{
    qvwintest::TempDir dir;
    const std::string file = dir.linux() + "/sales.db";
    {
        // The inner scope closes the connection, so the file is complete before the source opens
        // it.
        Db db(file);
        FillSales(db);
        // The second table holds the same rows under a name with a quote and a semicolon, to show
        // that names are taken as names and not run as SQL.
        FillSales(db, "we\"ird; DROP TABLE sales");
    }
    CADODataSource ado;
    ado.setConnectionString(qvwin::FromUtf8("Provider=SQLite;Data Source=" + file + ";Password=hunter2;User ID=me"));
    // The password is dropped from the string that is handed back; the user ID stays.
    EXPECT_EQ(ado.getConnectionString(), CString(qvwin::FromUtf8("Provider=SQLite;Data Source=" + file + ";User ID=me")));
    EXPECT_EQ(ado.browseForDataSource(), S_OK);
    std::vector<CString> names;
    ASSERT_EQ(ado.getAvailableDSNames(names, 0), S_OK);
    EXPECT_EQ(names, (std::vector<CString>{u"sales", u"we\"ird; DROP TABLE sales"}));
    // This text is not the name of a table in the file, so it is refused, while the oddly named
    // table is accepted by its exact name.
    EXPECT_EQ(ado.selectPVSource(u"sales; DROP TABLE sales"), E_INVALIDARG);
    EXPECT_EQ(ado.selectPVSource(u"we\"ird; DROP TABLE sales"), S_OK);
    ASSERT_EQ(ado.init(), S_OK);

    for (int function : {int(cfSum), int(cfCount), int(cfAverage), int(cfCountNums), int(cfStdDev)}) {
        // Each pass clones the source, as the table takes ownership of the one it is given.
        auto fromFile = SalesTable(ado.clone(), function);
        auto fromMemory = SalesTable(MemorySource(), function);
        ASSERT_EQ(fromFile->getSubtotals().size(), fromMemory->getSubtotals().size());
        for (const auto& [rowKey, record] : fromMemory->getSubtotals()) {
            const auto other = fromFile->getSubtotals().find(rowKey);
            ASSERT_NE(other, fromFile->getSubtotals().end());
            // With equal sizes, finding each column key of one side on the other proves that the
            // key sets agree.
            ASSERT_EQ(other->second.values().size(), record.values().size());
            for (const auto& [colKey, accs] : record.values())
                ExpectNear(accs[0].getValue(function), other->second.values().at(colKey)[0].getValue(function),
                           U8(rowKey) + "/" + U8(colKey));
        }
    }
    std::vector<CString> fields;
    ASSERT_EQ(ado.getFieldNames(fields), S_OK);
    EXPECT_EQ(fields.size(), 5u);
    // This counts source records, not the 12 groups.
    EXPECT_EQ(ado.getRowCount(), int(std::size(kSales)));
    // The database was never changed by the names it was given.
    Db check(file);
    EXPECT_EQ(check.rows("SELECT 'n', COUNT(*) FROM sales", 1).at(0).second, double(std::size(kSales)));

    // Opening a SQLite file normally creates it, so the test also checks that a failed listing
    // leaves no new file behind.
    CADODataSource missing;
    missing.setConnectionString(qvwin::FromUtf8("Data Source=" + dir.linux() + "/none.db"));
    EXPECT_EQ(missing.getAvailableDSNames(names, 0), E_FAIL);
    EXPECT_FALSE(std::filesystem::exists(dir.linux() + "/none.db"));
}

TEST(PivotDataSource, StoredDataRoundTripsAndDamageIsRefused)
{
    auto source = MemorySource();
    source->keyFields[0] = {u"Region"};
    source->keyFields[2] = {u"Month", u"Product"};
    source->dataFields = {{u"Amount", cfVar}, {u"Price", cfMax}};
    CValueFilter filter;
    filter.setShown(CTextPivotValue(u"Jan"), false);
    filter.setShown(CDblPivotValue(2.5), true);
    // The list runs parallel to keyFields[2]: Month has no filter, and Product gets the one that
    // hides "Jan".
    source->setValueFilters(2, {std::nullopt, filter});
    std::vector<BYTE> bytes;
    source->dowrite(bytes);

    auto copy = MemorySource();
    ASSERT_TRUE(copy->doread(bytes));
    EXPECT_EQ(copy->keyFields[0], source->keyFields[0]);
    EXPECT_TRUE(copy->keyFields[1].empty());
    EXPECT_EQ(copy->keyFields[2], source->keyFields[2]);
    EXPECT_EQ(copy->dataFields, source->dataFields);
    std::vector<BYTE> again;
    copy->dowrite(again);
    // Writing the copy again must give the same bytes, which also covers the filters that are not
    // compared one by one.
    EXPECT_EQ(again, bytes);
    // The key parts follow the fields in area order, Region, Month, Product, so "Jan" is the
    // Product part here and its filter hides the record.
    EXPECT_FALSE(copy->passesFilters(CString(u"North\x0001" u"Apples\x0001" u"Jan\x0001")));

    CADODataSource ado;
    ado.setConnectionString(u"Data Source=x.db;Pwd=secret");
    ASSERT_EQ(ado.selectPVSource(u"t"), E_FAIL); // no such file: nothing selected
    ado.dataFields = {{u"Amount", cfCount}};
    std::vector<BYTE> stored;
    ado.write(stored);
    CADODataSource back;
    ASSERT_TRUE(back.read(stored));
    // The Pwd entry was not stored, so it cannot come back from the bytes.
    EXPECT_EQ(back.getConnectionString(), CString(u"Data Source=x.db"));
    EXPECT_EQ(back.dataFields, ado.dataFields);

    // Damage: each case is refused and leaves the source as it was.
    auto patched = [&](size_t at, std::initializer_list<BYTE> with) {
        std::vector<BYTE> b = bytes;
        size_t i = at;
        for (BYTE v : with)
            b[i++] = v;
        return b;
    };
    // The cases follow the record layout: an 8-byte header with the type at 2 and the length at 4,
    // then the first inner record with its own length at 12. Lengths are little-endian, so FF FF
    // FF 7F is 0x7FFFFFFF.
    const struct {
        const char* what;
        std::vector<BYTE> input;
    } damaged[] = {
        {"empty", {}},
        {"cut header", std::vector<BYTE>(bytes.begin(), bytes.begin() + 5)},
        {"cut body", std::vector<BYTE>(bytes.begin(), bytes.end() - 3)},
        {"outer length past end", patched(4, {0xFF, 0xFF, 0xFF, 0x7F})},
        {"inner length past its container", patched(12, {0xF0, 0xFF, 0, 0})},
        {"other record", patched(2, {0x01, 0x10})},
    };
    for (const auto& d : damaged) {
        auto target = MemorySource();
        // The good bytes would leave this area empty, so a read that failed halfway through could
        // show up as a lost "Keep".
        target->keyFields[1] = {u"Keep"};
        const PivotReadResult result = target->doread(d.input);
        EXPECT_FALSE(result) << d.what;
        EXPECT_EQ(target->keyFields[1], std::vector<CString>{u"Keep"}) << d.what;
    }
    // A data field with an unknown function.
    std::vector<BYTE> badFunction;
    {
        PivotRecordWriter w(badFunction);
        // The second record is opened inside the first, so it takes two closes, the inner one
        // first.
        w.open(4160);
        w.open(4162);
        // The function numbers end at 11, so 99 names none.
        w.u32(99);
        w.text(u"Amount");
        w.close();
        w.close();
    }
    EXPECT_FALSE(MemorySource()->doread(badFunction));
}

TEST(PivotTableUI, DesignStatePaintsAndMovesFieldsByDragging)
{
    auto table = SalesTable(MemorySource(), cfSum);
    // With Price on the page area, each of the four areas has at least one field to paint.
    ASSERT_EQ(table->addFieldsTo(liPage, {u"Price"}), S_OK);
    // Counts repaint requests, so the test needs no window.
    struct UI : CPivotTableUI {
        int invalidated = 0;
        void invalidateRect(const IntRect&) override { ++invalidated; }
    } ui;
    // The interface keeps a plain pointer; the table is declared first and therefore outlives it.
    ui.Attach(table.get());
    ui.SetRect({0, 0, 320, 200});
    ASSERT_TRUE(ui.design());
    EXPECT_FALSE(ui.isRunning());

    HBITMAP bitmap = CreateBitmap(320, 200, 1, 32, nullptr);
    HDC dc = GdiCreateSurfaceDC(bitmap);
    {
        HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
        RECT all{0, 0, 320, 200};
        HGDIOBJ old = SelectObject(dc, white);
        // Drawn one pixel beyond each side so that the outline falls outside the bitmap and all
        // 320 by 200 pixels turn white.
        Rectangle(dc, -1, -1, 321, 201);
        // GDI does not delete an object that is still selected, so the old brush goes back first.
        SelectObject(dc, old);
        DeleteObject(white);
        (void)all;
    }
    CWinPaintDevice device(dc);
    ui.Paint(device);
    qvwintest::TempDir dir;
    EXPECT_TRUE(GdiSaveDCPng(dc, (dir.linux() + "/design.png").c_str()));
    EXPECT_TRUE(std::filesystem::file_size(dir.linux() + "/design.png") > 100);
    // The row area's first button and the data area's empty part.
    const IntRect rows = ui.itemFromPoint({10, 150})->rect;
    EXPECT_EQ(ui.itemFromPoint({10, 150})->itemID, liRow);
    // Sampled near the bottom left corner, below the two buttons, where the area's own background
    // shows.
    EXPECT_EQ(GetPixel(dc, rows.left + 2, rows.bottom - 3), RGB(0xF2, 0xF5, 0xFA));
    int buttonPixels = 0;
    for (int y = rows.top; y < rows.bottom; ++y)
        for (int x = rows.left; x < rows.right; ++x)
            buttonPixels += GetPixel(dc, x, y) == RGB(0xDD, 0xE6, 0xF3);
    // The two buttons together must show more than 1,000 pixels of the fill colour.
    EXPECT_GT(buttonPixels, 2 * 500); // two row fields' buttons
    // The paint device does not own the DC, so the test deletes it, and does so before the bitmap
    // it draws on.
    DeleteDC(dc);
    DeleteObject(bitmap);

    // Drag Product (second row button) to the column area, after Month.
    CPivotField* product = ui.fieldFromPoint({rows.left + 10, rows.top + 4 + 24 + 5});
    ASSERT_TRUE(product);
    // The point lies 4 pixels down to the first button, 24 further to the second and 5 into that
    // one.
    EXPECT_EQ(product->name, CString(u"Product"));
    const IntRect cols = ui.itemFromPoint({300, 45})->rect;
    EXPECT_TRUE(ui.onMouseDown({rows.left + 10, rows.top + 4 + 24 + 5}, 0, 1));
    // Near the right edge the point is past Month's button, so Product lands at index 1.
    EXPECT_TRUE(ui.onMouseMove({cols.right - 5, cols.top + 5}, 0, 1));
    EXPECT_TRUE(ui.onMouseUp({cols.right - 5, cols.top + 5}, 0, 1));
    EXPECT_EQ(table->getRowFieldsCount(), 1);
    EXPECT_EQ(table->getFieldName(liColumn, 1), CString(u"Product"));
    EXPECT_TRUE(table->isChanged());
    // One request for the whole drag: pressing and moving ask for no repaint, only the drop does.
    EXPECT_EQ(ui.invalidated, 1);
    // A drop outside every area moves nothing.
    EXPECT_TRUE(ui.onMouseDown({cols.left + 10, cols.top + 8}, 0, 1));
    // The press did start a drag; the release answers false as no target lies under it, and both
    // column fields stay.
    EXPECT_FALSE(ui.onMouseUp({400, 400}, 0, 1));
    EXPECT_EQ(table->getColFieldsCount(), 2);

    // Subtotal settings answer whether they changed anything.
    CPivotField* region = table->getField(liRow, 0);
    // Region starts out automatic, so setting that again changes nothing.
    EXPECT_FALSE(ui.setAutoSubtotal(*region));
    EXPECT_TRUE(ui.xorSubtotal(*region, cfMax));
    EXPECT_TRUE(ui.hasSubtotal(*region, cfMax));
    // Toggling the only chosen function off leaves the field with no subtotal, not back at
    // automatic.
    EXPECT_TRUE(ui.xorSubtotal(*region, cfMax));
    EXPECT_TRUE(ui.isNoSubtotal(*region));
    EXPECT_FALSE(ui.setNoSubtotal(*region));
    EXPECT_TRUE(ui.run());
    EXPECT_TRUE(ui.isRunning());
    // The drag and the subtotal changes had marked the table as changed; run recalculated it and
    // cleared the mark.
    EXPECT_FALSE(table->isChanged());
}
