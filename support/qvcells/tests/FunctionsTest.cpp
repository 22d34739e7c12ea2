#include "support/qvcells/tests/TestSupport.h"

#include "support/qvcells/Functions.h"

#include <gtest/gtest.h>

#include <set>

using qvtest::Book;
using qvtest::U16;
using qvtest::U8;

TEST(FunctionTable, OneFunctionPerIdentifier)
{
    ASSERT_EQ(GetBuiltInFuncSize(), 264);
    CCFunc* const* table = GetBuiltInFunc();
    std::set<std::u16string> names;
    for (int i = 0; i < GetBuiltInFuncSize(); ++i) {
        EXPECT_EQ(table[i]->GetId(), DWORD(13044 + i));
        EXPECT_EQ(table[i]->GetKind(), FNK_FUNCTION);
        EXPECT_NE(table[i]->GetEval(), nullptr);
        EXPECT_TRUE(names.insert(table[i]->GetText()).second) << U8(table[i]->GetText());
        EXPECT_EQ(FindBuiltInFunc(table[i]->GetText()), table[i]);
        EXPECT_GE(table[i]->GetCategory(), FC_DATABASE);
        EXPECT_LT(table[i]->GetCategory(), FC_COUNT);
    }
    EXPECT_EQ(FindBuiltInFunc(13043u), nullptr);
    EXPECT_EQ(FindBuiltInFunc(13308u), nullptr);
}

TEST(FunctionTable, IdentifiersOfTheOlderSpreadsheetsKeepTheirNames)
{
    // The identifiers the Lotus and Vantrel translators number, with the names they write.
    struct Pin {
        DWORD id;
        const char16_t* name;
    } pins[] = {
        {13044, u"ABS"}, {13053, u"EXP"}, {13057, u"INT"}, {13059, u"LN"}, {13061, u"LOG10"}, {13064, u"MOD"},
        {13069, u"RAND"}, {13071, u"ROUND"}, {13078, u"SQRT"}, {13079, u"SUM"}, {13089, u"ACOS"}, {13091, u"ASIN"},
        {13092, u"ATAN"}, {13094, u"SIN"}, {13097, u"PI"}, {13099, u"COS"}, {13101, u"TAN"}, {13103, u"AVERAGE"},
        {13104, u"AVG"}, {13124, u"MAX"}, {13126, u"MIN"}, {13145, u"STD"}, {13148, u"VAR"}, {13153, u"CHAR"},
        {13154, u"CLEAN"}, {13155, u"CODE"}, {13160, u"FIXED"}, {13161, u"LEFT"}, {13162, u"LEN"}, {13163, u"LOWER"},
        {13164, u"MID"}, {13165, u"PROPER"}, {13166, u"REPLACE"}, {13167, u"REPT"}, {13168, u"RIGHT"}, {13172, u"TRIM"},
        {13173, u"UPPER"}, {13174, u"VALUE"}, {13175, u"DATE"}, {13176, u"DATEVALUE"}, {13177, u"DAY"},
        {13181, u"HOUR"}, {13182, u"MINUTE"}, {13183, u"MONTH"}, {13185, u"NOW"}, {13186, u"SECOND"}, {13187, u"TIME"},
        {13188, u"TIMEVALUE"}, {13193, u"YEAR"}, {13207, u"FV"}, {13212, u"NPV"}, {13213, u"PMT"}, {13217, u"PV"},
        {13223, u"AND"}, {13224, u"IF"}, {13225, u"NOT"}, {13226, u"OR"}, {13229, u"ISERR"}, {13230, u"ISERROR"},
        {13232, u"ISNUMBER"}, {13235, u"ISTEXT"}, {13238, u"CHOOSE"}, {13239, u"COLUMNS"}, {13240, u"FIND"},
        {13243, u"ROWS"}, {13274, u"NCOLS"}, {13275, u"NROWS"},
    };
    for (const Pin& p : pins) {
        CCFunc* f = FindBuiltInFunc(p.id);
        ASSERT_NE(f, nullptr) << p.id;
        EXPECT_EQ(std::u16string(f->GetText()), std::u16string(p.name)) << p.id;
    }
    // The spellings of the translators and of other programs read as the engine's functions.
    EXPECT_EQ(FindBuiltInFunc(u"stdev"), FindBuiltInFunc(13145u));
    EXPECT_EQ(FindBuiltInFunc(u"ISNUM"), FindBuiltInFunc(13232u));
    EXPECT_EQ(FindBuiltInFunc(u"ISSTR"), FindBuiltInFunc(13235u));
    EXPECT_EQ(FindBuiltInFunc(u"SUMPRODUCT"), FindBuiltInFunc(u"SUMTIMES"));
    EXPECT_EQ(FindBuiltInFunc(u"PRODUCT"), FindBuiltInFunc(u"TIMES"));
    EXPECT_EQ(FindBuiltInFunc(u"COMBIN"), FindBuiltInFunc(u"COMB"));
    EXPECT_EQ(FindBuiltInFunc(u"PERMUT"), FindBuiltInFunc(u"PERM"));
    EXPECT_EQ(FindBuiltInFunc(u"SEARCH"), FindBuiltInFunc(u"SEARCHTEXT"));
    EXPECT_EQ(FindBuiltInFunc(u"NOSUCH"), nullptr);
}

TEST(FunctionTable, EveryExcelFunctionWithAnEngineCounterpartExists)
{
    // The Excel functions the file exchanges map onto the engine, by the engine's names.
    const char16_t* names[] = {
        u"COUNT", u"IF", u"ISNA", u"ISERROR", u"SUM", u"AVERAGE", u"MIN", u"MAX", u"ROW", u"COLUMN", u"NA", u"NPV",
        u"STD", u"DOLLAR", u"FIXED", u"SIN", u"COS", u"TAN", u"ATAN", u"PI", u"SQRT", u"EXP", u"LN", u"LOG10", u"ABS",
        u"INT", u"SIGN", u"ROUND", u"LOOKUP", u"REPT", u"MID", u"LEN", u"VALUE", u"AND", u"OR", u"NOT", u"MOD", u"VAR",
        u"PV", u"FV", u"PMT", u"MIRR", u"IRR", u"RAND", u"MATCH", u"DATE", u"TIME", u"DAY", u"MONTH", u"YEAR",
        u"WEEKDAY", u"HOUR", u"MINUTE", u"SECOND", u"NOW", u"AREAS", u"ROWS", u"COLUMNS", u"OFFSET", u"SEARCHTEXT",
        u"ATAN2", u"ASIN", u"ACOS", u"CHOOSE", u"HLOOKUP", u"VLOOKUP", u"ISREF", u"LOG", u"CHAR", u"LOWER", u"UPPER",
        u"PROPER", u"LEFT", u"RIGHT", u"EXACT", u"TRIM", u"REPLACE", u"SUBSTITUTE", u"CODE", u"ISERR", u"ISTEXT",
        u"ISNUMBER", u"ISBLANK", u"T", u"DATEVALUE", u"TIMEVALUE", u"INDIRECT", u"CLEAN", u"MDETERM", u"TIMES",
        u"FACT", u"ISNONTEXT", u"STDEVP", u"VARP", u"TRUNC", u"ISLOGICAL", u"ROUNDUP", u"ROUNDDOWN", u"RANK",
        u"ADDRESS", u"DAYS360", u"TODAY", u"MEDIAN", u"SUMTIMES", u"SINH", u"COSH", u"TANH", u"ASINH", u"ACOSH",
        u"ATANH", u"ACCRINTM", u"NOMINAL", u"AVEDEV", u"GAMMALN", u"BINOMDIST", u"COMB", u"EVEN", u"EXPONDIST",
        u"FISHER", u"FISHERINV", u"FLOOR", u"GAMMADIST", u"CEILING", u"HYPGEOMDIST", u"NEGBINOMDIST", u"NORMDIST",
        u"STANDARDIZE", u"ODD", u"PERM", u"POISSON", u"WEIBULL", u"SUMXMY2", u"SUMX2MY2", u"SUMX2PY2", u"CORREL",
        u"COVAR", u"FORECAST", u"INTERCEPT", u"PEARSON", u"RSQ", u"STEYX", u"SLOPE", u"PROB", u"DEVSQ", u"GEOMEAN",
        u"HARMEAN", u"SUMSQ", u"KURT", u"SKEW", u"LARGE", u"SMALL", u"QUARTILE", u"PERCENTILE", u"PERCENTRANK",
        u"MODE", u"CONCATENATE", u"POWER", u"RADIANS", u"DEGREES", u"SUMIF", u"COUNTIF", u"COUNTBLANK",
        u"HYPERLINK", u"AVG", u"FINDEX", u"TRUE", u"FALSE", u"ROUNDTO",
    };
    for (const char16_t* n : names)
        EXPECT_NE(FindBuiltInFunc(n), nullptr) << U8(n);
    EXPECT_EQ(sizeof names / sizeof names[0], 168u);
}

TEST(FunctionTable, CallersCompareFunctionObjectsByAddress)
{
    EXPECT_EQ(&SUMFunc, FindBuiltInFunc(13079u));
    EXPECT_EQ(std::u16string(AVERAGEFunc.GetFuncString()), u"AVERAGE");
    EXPECT_EQ(std::u16string(FINDEXFunc.GetText()), u"FINDEX");
    EXPECT_EQ(CATFunc.GetId(), FindBuiltInFunc(u"CONCATENATE")->GetId());
    EXPECT_EQ(CATFunc.GetKind(), FNK_INFIX);
    EXPECT_EQ(RANGEFunc.GetType(), 5);
    EXPECT_EQ(IFFunc.GetType(), FNK_FUNCTION);
    EXPECT_EQ(std::u16string(CCFuncs::GetFuncString(13145)), u"STD");
    EXPECT_TRUE(IsFunction(u"vlookup"));
    EXPECT_TRUE(IsFunction(u"Sum", 15));
    EXPECT_FALSE(IsFunction(u"Sum", FNK_INFIX));
    EXPECT_FALSE(IsFunction(u"Amount", 15));
    EXPECT_GT(ADDFunc.GetPrecedence(), CATFunc.GetPrecedence());
    EXPECT_GT(CATFunc.GetPrecedence(), EQFunc.GetPrecedence());
    EXPECT_GT(NEGFunc.GetPrecedence(), POWFunc.GetPrecedence());
}

TEST(Functions, TheEnginesOwnMeanings)
{
    Book b;
    struct Case {
        const char* formula;
        const char* shown;
    } cases[] = {
        // Older spreadsheets' forms: FIND counts from 0, PV/FV/PMT take the payment first.
        {"=FIND(\"p\",\"apple\")", "1"},
        {"=FIND(\"p\",\"apple\",2)", "2"},
        {"=FIND(\"z\",\"apple\")", "#VALUE!"},
        {"=ROUND(PMT(1000,0.05,10),6)", "129.504575"},
        {"=IRR(0.1,0.000001,{-100,60,60})", "13%"},
        {"=ROUND(IRR(0.1,0.000001,{-100,60,60}),12)", "0.130662386292"},
        {"=ROUND(IRR({-100,60,60}),12)", "0.130662386292"},
        {"=NORMDIST(0,0,1)", "0.398942280401433"},
        {"=ROUNDTO(3.14159,0.01)", "3.14"},
        {"=ROUNDTO(17,5)", "15"},
        {"=SQUARE(-3)", "9"},
        {"=SUMA({1,2})+SUMA(TRUE)", "4"},
        {"=SUM(1,TRUE,\"2\")", "4"},
        {"=LIKE(\"Apple pie\",\"a*P?E\")", "TRUE"},
        {"=LIKE(\"abc\",\"a~*c\")", "FALSE"},
        {"=NCOLS(A1..C2)+NROWS(A1..C2)", "5"},
        {"=FINDEX(\"b\",{\"a\",\"b\"})", "2"},
        {"=FINDEX(\"z\",{\"a\",\"b\"})", "#N/A"},
        {"=LARGE(1,{3,9,4})", "9"},
        {"=CONCAT({\"a\",\"b\"},\"c\")", "abc"},
        {"=TEXT(0.5,\"0%\")", "50%"},
        {"=IFERROR(1/0,\"x\")", "x"},
        {"=TYPE({1,2})", "64"},
        // Errors propagate left to right.
        {"=NA()+1/0", "#N/A"},
        {"=1/0+NA()", "#DIV/0!"},
        {"=IF(NA(),1/0,2)", "#N/A"},
        {"=ROW()", "7"},
        {"=COLUMN()", "26"},
        {"=0^0", "#NUM!"},
        {"=0^-1", "#DIV/0!"},
    };
    for (const Case& c : cases) {
        b.Set(u"Z7", U16(c.formula));
        EXPECT_EQ(b.Shown(u"Z7"), c.shown) << c.formula;
    }
    b.Set(u"Z7", u"=RANDRANGE(5,6)");
    double r = b.Num(u"Z7");
    EXPECT_GE(r, 5);
    EXPECT_LT(r, 6);
    b.Set(u"Z7", u"=RAND(10)");
    r = b.Num(u"Z7");
    EXPECT_GE(r, 0);
    EXPECT_LT(r, 10);
    b.Set(u"Z7", u"=DATE(2020,1,15)");
    EXPECT_EQ(b.Shown(u"Z7"), "1/15/2020");
    // Month shifts answer serial numbers, shown as numbers in a General cell as other programs
    // show them (a day before the first date would show as #########).
    b.Set(u"Z7", u"=EDATE(0,0)");
    EXPECT_EQ(b.Shown(u"Z7"), "0");
    b.Set(u"Z7", u"=EOMONTH(DATE(2020,1,15),1)");
    EXPECT_EQ(b.Shown(u"Z7"), "43890");
    b.Set(u"Z7", u"=PMT(1000,0.05,10)");
    EXPECT_EQ(b.Shown(u"Z7"), "$129.50");
    b.Set(u"Z7", u"=5%");
    EXPECT_EQ(b.Shown(u"Z7"), "5%");
    // Document items without a document answer #N/A.
    b.Set(u"Z7", u"=NUMPAGES()");
    EXPECT_EQ(b.Shown(u"Z7"), "#N/A");
}

TEST(Functions, HugeArgumentsAnswerAtOnce)
{
    // Counts, places and periods far past any real use neither run for ages nor convert out
    // of range.
    struct Case {
        const char* formula;
        const char* shown;
    } cases[] = {
        {"=COMB(1E+300,1E+299)", "#NUM!"},
        {"=PERM(1E+300,1E+299)", "#NUM!"},
        {"=BINOMDIST(1E+300,1E+300,0,1)", "1"},
        {"=CRITBINOM(1E+300,0.5,0)", "0"},
        {"=VDB(1,0,1E+300,0,1E+300)", "#NUM!"},
        {"=CUMIPMT(0.1,1E+300,1,1,1E+300,0)", "#NUM!"},
        {"=DB(1,0,1E+300,1E+300)", "#NUM!"},
        {"=OFFSET(A1,1,1,2,1E+300)", "#REF!"},
        {"=ROUND(1.5,1E+300)", "1.5"},
        {"=ROUNDUP(1.5,-1E+300)", "#NUM!"},
        {"=MROUND(1E+300,1E-300)", "#NUM!"},
        {"=EDATE(1,1E+300)", "#NUM!"},
        {"=WORKDAY(1,1E+300)", "#NUM!"},
        {"=REPLACE(\"ab\",1E+300,1E+300,\"c\")", "abc"},
        {"=SUBSTITUTE(\"aa\",\"a\",\"b\",1E+300)", "aa"},
    };
    Book b;
    for (const Case& c : cases) {
        b.Set(u"B1", U16(c.formula));
        EXPECT_EQ(b.Shown(u"B1"), c.shown) << c.formula;
    }
    // Large trial counts are searched, not summed.
    b.Set(u"B1", u"=CRITBINOM(1E+9,0.3,0.5)");
    EXPECT_NEAR(b.Num(u"B1"), 3e8, 1);
}

TEST(Functions, DateTextsWithAMonthName)
{
    // A month name between a four-digit year and a day reads year first, as other spreadsheets
    // read it; between a day and a year it reads day first.
    struct Case {
        const char* formula;
        const char* shown;
    } cases[] = {
        {"=DATEVALUE(\"2020-FEB-01\")", "43862"},
        {"=DATEVALUE(\"2020-FEBRUARY-01\")", "43862"},
        {"=DATEVALUE(\"2020 Feb 1\")", "43862"},
        {"=DATEVALUE(\"01-FEB-2020\")", "43862"},
        {"=DATEVALUE(\"01-FEBRUARY-2020\")", "43862"},
        {"=DATEVALUE(\"2020-02-01\")", "43862"},
        {"=DATEVALUE(\"01-FEB-20\")", "43862"},
        {"=DATEVALUE(\"2020-FEB-30\")", "#VALUE!"},
        {"=DATEVALUE(\"20-FEB-2020\")", "43881"},
    };
    Book b;
    for (const Case& c : cases) {
        b.Set(u"B1", U16(c.formula));
        EXPECT_EQ(b.Shown(u"B1"), c.shown) << c.formula;
    }
}

TEST(Functions, DaysOfEarly1900AreTheWorkbookFormatsDays)
{
    // The functions name days 0 to 60 as the workbook formats do (1900 a leap year): day 1 is
    // 1 January 1900, day 60 is 29 February 1900, day 0 is 0 January 1900; weekdays run on from
    // the serial (day 1 a Sunday).
    Book b;
    b.Set(u"A1", u"1900-01-01");
    b.Set(u"A2", u"2/29/1900");
    struct Case {
        const char* formula;
        double value;
        const char* shown; // the text, where the result is one
    } cases[] = {
        {"=DATE(1900,1,1)", 1, nullptr},
        {"=DATE(1900,2,28)", 59, nullptr},
        {"=DATE(1900,2,29)", 60, nullptr},
        {"=DATE(1900,3,1)", 61, nullptr},
        {"=DATE(1900,1,0)", 0, nullptr},
        {"=DATE(1900,3,0)", 60, nullptr},
        {"=DATE(1900,2,30)", 61, nullptr},
        {"=DATEVALUE(\"2/29/1900\")", 60, nullptr},
        {"=DATEVALUE(\"1900-01-01\")", 1, nullptr},
        {"=YEAR(0)", 1900, nullptr},
        {"=MONTH(0)", 1, nullptr},
        {"=DAY(0)", 0, nullptr},
        {"=DAY(1)", 1, nullptr},
        {"=DAY(31)", 31, nullptr},
        {"=MONTH(32)", 2, nullptr},
        {"=DAY(32)", 1, nullptr},
        {"=MONTH(59)", 2, nullptr},
        {"=DAY(59)", 28, nullptr},
        {"=DAY(60)", 29, nullptr},
        {"=MONTH(60)", 2, nullptr},
        {"=MONTH(61)", 3, nullptr},
        {"=DAY(61)", 1, nullptr},
        {"=WEEKDAY(0)", 7, nullptr},
        {"=WEEKDAY(1)", 1, nullptr},
        {"=WEEKDAY(60)", 4, nullptr},
        {"=WEEKDAY(61)", 5, nullptr},
        {"=DAY(A1)", 1, nullptr},
        {"=A2", 60, nullptr},
        {"=EDATE(1,1)", 32, nullptr},
        {"=EDATE(0,1)", 31, nullptr},
        {"=EOMONTH(1,1)", 60, nullptr},
        {"=DATEDIF(1,61,\"m\")", 2, nullptr},
        {"=DAYS360(1,61)", 60, nullptr},
        {"=WEEKNUM(60)", 9, nullptr},
        {"=NETWORKDAYS(1,60)", 43, nullptr},
        {"=WORKDAY(1,5)", 6, nullptr},
        {"=TEXT(1,\"yyyy-mm-dd\")", 0, "1900-01-01"},
        {"=TEXT(0,\"yyyy-mm-dd\")", 0, "1900-01-00"},
        {"=TEXT(60,\"d mmm yyyy\")", 0, "29 Feb 1900"},
        {"=TEXT(A1,\"yyyy-mm-dd\")", 0, "1900-01-01"},
    };
    for (const Case& c : cases) {
        b.Set(u"Z7", U16(c.formula));
        if (c.shown)
            EXPECT_EQ(b.Shown(u"Z7"), c.shown) << c.formula;
        else
            EXPECT_DOUBLE_EQ(b.Num(u"Z7"), c.value) << c.formula;
    }
    EXPECT_EQ(b.Shown(u"A1"), "1/1/1900");
    // One conversion both ways: a day's year, month and day give it back, and its text is
    // theirs, on either side of day 60 and before day 0.
    for (int n : {-400, -2, -1, 0, 1, 2, 31, 32, 58, 59, 60, 61, 62, 366, 367, 45000}) {
        const std::string d = std::to_string(n);
        b.Set(u"Z7", U16("=DATE(YEAR(" + d + "),MONTH(" + d + "),DAY(" + d + "))"));
        EXPECT_DOUBLE_EQ(b.Num(u"Z7"), n) << n;
        if (n < 0)
            continue;
        b.Set(u"Z7", U16("=TEXT(" + d + ",\"yyyy-mm-dd\")=YEAR(" + d + ")&\"-\"&TEXT(MONTH(" + d +
                          "),\"00\")&\"-\"&TEXT(DAY(" + d + "),\"00\")"));
        EXPECT_EQ(b.Shown(u"Z7"), "TRUE") << n;
    }
}

TEST(Functions, ResultsOtherSpreadsheetsGive)
{
    // Where the older engine answered an error or kept binary dust, other spreadsheets agree
    // on a value.
    Book b;
    b.Set(u"A1", u"2");
    b.Set(u"A2", u"'2");
    b.Set(u"A3", u"3");
    b.Set(u"A4", u"x2");
    for (int i = 1; i <= 10; ++i)
        b.Set(U16("B" + std::to_string(i)), U16(std::to_string(i)));
    struct Case {
        const char* formula;
        double value;
    } cases[] = {
        // A number, typed or given as text, matches texts reading as it too; "<>" with a
        // number matches every text (Excel's cached answers).
        {"=COUNTIF(A1..A4,\"2\")", 2},
        {"=COUNTIF(A1..A4,\"=2\")", 2},
        {"=COUNTIF(A1..A4,\"<>2\")", 3},
        {"=COUNTIF(A1..A4,2)", 2},
        {"=COUNTIF(A1..A4,\">1\")", 2},
        // Fractions of seconds, minutes and hours stay.
        {"=TIME(0,0,1.5)*86400", 1.5},
        {"=TIME(1.5,0,0)*24", 1.5},
        {"=TIME(32768,0,0)*3", 1},
        // Days before day 0 count back.
        {"=HOUR(-0.5)", 12},
        {"=MINUTE(-0.25)", 0},
        {"=YEAR(-1)", 1899},
        {"=DAY(-1)", 29},
        {"=DATE(1899,12,31)", 1},
        {"=DATE(1899,12,29)", -1},
        {"=DATE(150,1,1)", 54789},
        // Month shifts reach as far back as dates do: an empty start is day 0.
        {"=EDATE(0,0)", 0},
        {"=EDATE(0,1)", 31},
        {"=EOMONTH(0,0)", 31},
        {"=EDATE(-1,-1)", -31},
        // A number not in the list ranks where it would stand.
        {"=RANK(3.5,B1..B10)", 7 + 1},
        {"=RANK(3.5,B1..B10,1)", 4},
        {"=RANK(11,B1..B10)", 1},
        // The period after the life depreciates nothing.
        {"=DB(1000,100,5,6)", 0},
        {"=SYD(1000,100,5,6)", 0},
        {"=CHIDIST(-1,10)", 1},
        // Numbers that "=" holds equal cancel to 0.
        {"=0.1+0.2-0.3", 0},
        {"=4.35*100-435", 0},
        {"=SUM(0.1,0.2,-0.3)", 0},
        {"=1+3E-15-1", 0},
    };
    for (const Case& c : cases) {
        b.Set(u"Z7", U16(c.formula));
        EXPECT_DOUBLE_EQ(b.Num(u"Z7"), c.value) << c.formula;
    }
    // Differences beyond that precision stay.
    b.Set(u"Z7", u"=1+5E-15-1");
    EXPECT_GT(b.Num(u"Z7"), 4e-15);
    b.Set(u"Z7", u"=SUM(1,5E-15,-1)");
    EXPECT_DOUBLE_EQ(b.Num(u"Z7"), 5e-15);
    struct Shown {
        const char* formula;
        const char* shown;
    } texts[] = {
        {"=ADDRESS(1,27,1,TRUE,\"My Sheet\")", "'My Sheet'!$AA$1"},
        {"=ADDRESS(3,2,4,TRUE,\"Bob's\")", "'Bob''s'!B3"},
        {"=ADDRESS(3,2,4,TRUE,\"2024\")", "'2024'!B3"},
        {"=ADDRESS(1,1,1,TRUE,\"Data_1\")", "Data_1!$A$1"},
        {"=ADDRESS(1,1,1,FALSE,\"Q1 2024\")", "'Q1 2024'!R1C1"},
        {"=DB(1000,100,5,7)", "#NUM!"},
        {"=TIME(0,0,-1)", "#NUM!"},
        // An empty argument of AND and OR is FALSE; an empty cell is no argument.
        {"=AND(,TRUE)", "FALSE"},
        {"=AND(A9,)", "FALSE"},
        {"=AND(A9,TRUE)", "TRUE"},
        {"=AND(A9)", "#VALUE!"},
        {"=OR(,TRUE)", "TRUE"},
        {"=OR(A9,)", "FALSE"},
        {"=OR(A9)", "#VALUE!"},
    };
    for (const Shown& c : texts) {
        b.Set(u"Z7", U16(c.formula));
        EXPECT_EQ(b.Shown(u"Z7"), c.shown) << c.formula;
    }
}

// Numbers compare as Excel compares them: equal when they agree to 15 significant digits.
// The sums are a workbook's, whose cached IF results are Excel's.
TEST(Functions, NumbersCompareToFifteenDigits)
{
    Book b;
    struct Case {
        const char* formula;
        const char* shown;
    } cases[] = {
        {"=0.1+0.2=0.3", "TRUE"},
        {"=1+1E-15=1", "TRUE"},
        {"=1+1E-14=1", "FALSE"},
        {"=9.999999999999996=10", "TRUE"},
        {"=IF(SUM(10,-10.7142857142856,100.714285714286)>100,\"over\",\"not over\")", "not over"},
        {"=IF(SUM(10,-10.7142857142856,100.714285714286)=100,\"equal\",\"not equal\")", "equal"},
        {"=IF(SUM(10,-2.85714285714286,92.8571428571428)=100,\"equal\",\"not equal\")", "not equal"},
        {"=SUM(10,-2.85714285714286,92.8571428571428)<100", "TRUE"},
        {"=99.9999999999997<>100", "TRUE"},
        {"=-100.00000000000003=-100", "TRUE"},
        {"=COUNTIF(A1..A3,100)", "2"},
        {"=MATCH(100,A1..A3,0)", "2"},
    };
    b.Set(u"A1", u"99.9999999999997");
    b.Set(u"A2", u"100.0000000000004");
    b.Set(u"A3", u"=SUM(10,-3.57142857142857,93.5714285714286)");
    for (const Case& c : cases) {
        b.Set(u"Z7", U16(c.formula));
        EXPECT_EQ(b.Shown(u"Z7"), c.shown) << c.formula;
    }
}

TEST(Functions, CriteriaMatchAsExcelCountsThem)
{
    // Each criterion (A1) against one value (B1), as typed; ="" is an empty text, "" an empty
    // cell. The counts are Excel's cached results.
    Book b;
    struct Case {
        const char16_t* criterion;
        const char16_t* value;
        int count;
    } cases[] = {
        {u">5", u"4", 0}, {u">5", u"5", 0}, {u">5", u"6", 1},
        {u">abc", u"aba", 0}, {u">abc", u"abc", 0}, {u">abc", u"abd", 1},
        // A number matches numbers and texts that read as it.
        {u"1", u"1", 1}, {u"1", u"'1", 1}, {u"'1", u"1", 1}, {u"'=22", u"'22", 1}, {u"'=22", u"22", 1},
        {u"'0", u"0", 1}, {u"'0", u"'0", 1}, {u"'0", u"", 0}, {u"0", u"'0", 1}, {u"0", u"", 0},
        {u"'500", u"500", 1}, {u">4t3", u"500", 0}, {u">4t3", u"'500", 1},
        // An empty criterion cell matches nothing; "" empty cells and texts; "=" empty cells
        // only; "<>" every cell holding something, an empty text too.
        {u"", u"", 0}, {u"", u"=\"\"", 0}, {u"=\"\"", u"", 1}, {u"=\"\"", u"=\"\"", 1},
        {u"'=", u"", 1}, {u"'=", u"=\"\"", 0}, {u"'<>", u"=\"\"", 1}, {u"'<>", u"", 0},
        {u">", u"", 0}, {u"<", u"", 0}, {u"'<=", u"=\"\"", 0}, {u"'>=", u"=\"\"", 0},
        // Wildcards match whole texts only, never numbers.
        {u"A*B", u"A123BC", 0}, {u"<>A*B", u"ABF", 1}, {u"A~?B", u"A?B", 1}, {u">A~*B", u"A~+C", 1},
        {u"1*2", u"12342", 0}, {u"1*2", u"'12322", 1}, {u"*", u"=\"\"", 1}, {u"'=*", u"=\"\"", 1},
        {u"a*b", u"ab", 1},
        // Logical criteria match logical values only.
        {u"'TRUE", u"TRUE", 1}, {u"<TRUE", u"FALSE", 1}, {u"<TRUE", u"'FALSE", 0}, {u"<TRUE", u"TA", 0},
        {u">FALSE", u"FB", 0}, {u">FALSE", u"TRUE", 1}, {u">FALSE", u"'TRUE", 0}, {u"'TRUE", u"'TRUE", 0},
    };
    b.Set(u"Z7", u"=COUNTIF(B1,A1)");
    for (const Case& c : cases) {
        b.Set(u"A1", c.criterion);
        b.Set(u"B1", c.value);
        EXPECT_EQ(b.Num(u"Z7"), c.count) << U8(c.criterion) << " against " << U8(c.value);
    }
    // SUMIF and the database functions share the criteria.
    b.Set(u"A1", u"'=");
    b.Set(u"B1", u"");
    b.Set(u"B2", u"'1");
    b.Set(u"B3", u"=\"\"");
    b.Set(u"B4", u"TRUE");
    b.Set(u"C1", u"1");
    b.Set(u"C2", u"2");
    b.Set(u"C3", u"4");
    b.Set(u"C4", u"8");
    struct Shared {
        const char* formula;
        double value;
    } shared[] = {
        {"=SUMIF(B1..B4,A1,C1..C4)", 1},
        {"=SUMIF(B1..B4,\"<>\",C1..C4)", 14},
        {"=SUMIF(B1..B4,1,C1..C4)", 2},
        {"=SUMIF(B1..B4,\"TRUE\",C1..C4)", 8},
    };
    for (const Shared& c : shared) {
        b.Set(u"Z7", U16(c.formula));
        EXPECT_EQ(b.Num(u"Z7"), c.value) << c.formula;
    }
    b.Set(u"E1", u"key");
    b.Set(u"E2", u"'1");
    b.Set(u"E3", u"1");
    b.Set(u"E4", u"TRUE");
    b.Set(u"F1", u"key");
    b.Set(u"F2", u"1");
    b.Set(u"Z7", u"=DCOUNTA(E1..E4,1,F1..F2)");
    EXPECT_EQ(b.Num(u"Z7"), 2);
}

TEST(Functions, ArraysGoElementByElement)
{
    // Array constants, and areas inside functions that take arrays, reach a function of single
    // values one element at a time; the results keep the array's shape. Excel's answers.
    Book b;
    b.Set(u"A1", u"ab");
    b.Set(u"A2", u"c");
    struct Case {
        const char* formula;
        double value;
    } cases[] = {
        {"=COLUMNS(SIN({2,3,4}+1)+1)", 3},
        {"=STDEV(2,ROUND({1.0;2.0;3.0},1))", 0.816496580927726},
        {"=SUM({1,2,3}*2)", 12},
        {"=SUM(LEN({\"a\",\"bb\"}))", 3},
        {"=ROWS(ABS({1;-2;3}))", 3},
        {"=SUM(POWER({1,2,3},{2;3}))", 50},
        {"=SUMPRODUCT(LEN(A1..A3))", 3},
        {"=SUMPRODUCT(ISBLANK(A1..A3)*1)", 1},
        {"=SUMPRODUCT(-(A1..A3=\"c\"))", -1},
    };
    for (const Case& c : cases) {
        b.Set(u"Z7", U16(c.formula));
        EXPECT_NEAR(b.Num(u"Z7"), c.value, 1e-12) << c.formula;
    }
    // Outside such a function an area still meets the formula's cell.
    b.Set(u"Z7", u"=LEN(A1..A3)");
    EXPECT_EQ(b.Shown(u"Z7"), "#VALUE!");
    b.Set(u"Z2", u"=LEN(A1..A3)");
    EXPECT_EQ(b.Shown(u"Z2"), "1");
}

TEST(Functions, IndexRefusesAsExcelDoes)
{
    // Excel's cached answers: a negative index is #VALUE!, an index past the end #REF!, and
    // so is a single index into an area of several rows and columns.
    Book b;
    for (int i = 1; i <= 3; ++i)
        for (char col : {'A', 'B', 'C'})
            b.Set(U16(std::string(1, col) + std::to_string(i)), U16(std::to_string(i * 10 + (col - 'A'))));
    struct Case {
        const char* formula;
        const char* shown;
    } cases[] = {
        {"=INDEX(A1..C3,3,3)", "32"}, {"=INDEX(A1..C3,-1,-1)", "#VALUE!"}, {"=INDEX(A1..C3,-1,0)", "#VALUE!"},
        {"=INDEX(A1..C3,4,1)", "#REF!"}, {"=INDEX(A1..C3,1)", "#REF!"}, {"=INDEX(A1..C3,0)", "#REF!"},
        {"=INDEX(A1..C3,-1)", "#VALUE!"}, {"=INDEX(A1..C1,2)", "11"}, {"=INDEX(A1..C1,-1)", "#VALUE!"},
        {"=INDEX(A1..C1,4)", "#REF!"}, {"=INDEX(A1..C1,2,-1)", "#VALUE!"}, {"=INDEX(A1..A3,3)", "30"},
        {"=INDEX(A1..A3,6,-1)", "#VALUE!"}, {"=INDEX(A1..A3,6,0)", "#REF!"}, {"=INDEX(A1,1)", "10"},
        {"=INDEX(A1,-1)", "#VALUE!"},
    };
    for (const Case& c : cases) {
        b.Set(u"Z7", U16(c.formula));
        EXPECT_EQ(b.Shown(u"Z7"), c.shown) << c.formula;
    }
}

TEST(Functions, TextShowsAsExcelCachesIt)
{
    Book b;
    struct Case {
        const char* formula;
        const char* text;
    } cases[] = {
        // General in at most 11 characters, scientific from 1E+11 up and below 1E-9.
        {"=TEXT(1.2345678912,\"General\")", "1.234567891"},
        {"=TEXT(-1.2345678919,\"General\")", "-1.234567892"},
        {"=TEXT(10000000000,\"General\")", "10000000000"},
        {"=TEXT(100000000000,\"General\")", "1E+11"},
        {"=TEXT(112345900000,\"general\")", "1.12346E+11"},
        {"=TEXT(0.000000001,\"General\")", "0.000000001"},
        {"=TEXT(1.123459E-10,\"General\")", "1.12346E-10"},
        {"=TEXT(0,\"General\")", "0"},
        {"=TEXT(TRUE,\"General\")", "TRUE"},
        {"=TEXT(FALSE,\"0.00\")", "FALSE"},
        // "m" after a second is minutes; beside an elapsed unit the plain one counts it all.
        {"=TEXT(3.14159,\"s:m\"\" @ hour \"\"[hh]\")", "53:23 @ hour 75"},
        {"=TEXT(0,\"s:m\"\" @ hour \"\"[hh]\")", "0:0 @ hour 00"},
        {"=TEXT(-3.14159,\"s:m\"\" @ hour \"\"[hh]\")", "-53:23 @ hour 75"},
        {"=TEXT(3.14159,\"\"\"It was \"\"[h]\"\" [yes, \"\"h\"\"] hours and \"\"mm:ss\")",
         "It was 75 [yes, 75] hours and 23:53"},
        {"=TEXT(3.14159,\"[s]\"\" [yes, \"\"ss\"\"] seconds\"\"\")", "271433 [yes, 271433] seconds"},
        {"=TEXT(3.14159,\"[h]:mm:ss\")", "75:23:53"},
    };
    for (const Case& c : cases) {
        b.Set(u"Z7", U16(c.formula));
        EXPECT_EQ(b.Shown(u"Z7"), c.text) << c.formula;
    }
}
