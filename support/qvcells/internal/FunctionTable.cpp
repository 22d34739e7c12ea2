// The engine's operators and its 264 built-in functions (identifiers 13044 to 13307), with
// their names, argument counts, categories and implementations.
#include "support/qvcells/Functions.h"

#include "support/qvcells/internal/FuncImpl.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <string_view>


namespace {

// Holds the spreadsheet engine's operators as fixed objects and its built-in functions as rows of
// one constant table, kDefs. On the first call that needs it, T() builds a single Table, which
// turns each row into a CCFunc or derived object and indexes it by position and by upper-case
// name. Lookups by identifier subtract CC_FIRST_FUNC_ID and use the result as an index, so the
// rows must stay in identifier order without gaps. Operators are not in that table and are reached
// through the exported references such as ADDFunc. The later references, such as SUMFunc, are
// bound by looking their identifiers up in the table at start-up.
constexpr BYTE P_CMP = 1, P_CAT = 2, P_ADD = 3, P_MUL = 4, P_POW = 5, P_UNARY = 6, P_PCT = 7, P_REF = 8, P_FUNC = 9;

// Operators: their text is what prints between or around the operands.
CCFunc g_add(FNK_INFIX, u"+", P_ADD, 0, cells::fn::OpAdd, 2, 2);
// Operators of one rank share a P_ value: + and - both have P_ADD, * and / both have P_MUL, and
// the six comparisons all have P_CMP. The 0 after the rank is the identifier. It lies outside the
// built-in range, so FindBuiltInFunc never returns one of these objects.
CCFunc g_sub(FNK_INFIX, u"-", P_ADD, 0, cells::fn::OpSub, 2, 2);
CCFunc g_mul(FNK_INFIX, u"*", P_MUL, 0, cells::fn::OpMul, 2, 2);
CCFunc g_div(FNK_INFIX, u"/", P_MUL, 0, cells::fn::OpDiv, 2, 2);
CCFunc g_pow(FNK_INFIX, u"^", P_POW, 0, cells::fn::OpPow, 2, 2);
CCFunc g_eq(FNK_INFIX, u"=", P_CMP, 0, cells::fn::OpEq, 2, 2);
CCFunc g_ne(FNK_INFIX, u"<>", P_CMP, 0, cells::fn::OpNe, 2, 2);
CCFunc g_lt(FNK_INFIX, u"<", P_CMP, 0, cells::fn::OpLt, 2, 2);
CCFunc g_le(FNK_INFIX, u"<=", P_CMP, 0, cells::fn::OpLe, 2, 2);
CCFunc g_gt(FNK_INFIX, u">", P_CMP, 0, cells::fn::OpGt, 2, 2);
CCFunc g_ge(FNK_INFIX, u">=", P_CMP, 0, cells::fn::OpGe, 2, 2);
// Shares its text with g_sub, as g_plus does with g_add. Only the kind (prefix against infix), the
// rank and the argument count of 1 tell the pairs apart, so an operator cannot be identified by
// its text alone.
CCFunc g_neg(FNK_PREFIX, u"-", P_UNARY, 0, cells::fn::OpNeg, 1, 1);
CCFunc g_plus(FNK_PREFIX, u"+", P_UNARY, 0, cells::fn::OpPlus, 1, 1);
CCFunc g_pct(FNK_POSTFIX, u"%", P_PCT, 0, cells::fn::OpPct, 1, 1);
// The operators that work on references are CCRefFunc objects instead of plain CCFunc ones, and
// the three infix ones share the rank P_REF.
CCRefFunc g_range(FNK_INFIX, u"..", P_REF, 0, cells::fn::OpRange, 2, 2);
// The operator text is one space character. Code that trims or collapses blanks in operator text
// would lose it.
CCRefFunc g_isect(FNK_INFIX, u" ", P_REF, 0, cells::fn::OpIntersect, 2, 2);
CCRefFunc g_fullref(FNK_INFIX, u"!", P_REF, 0, cells::fn::OpFullRef, 2, 2);
// Written like a function but kept out of kDefs, with identifier 0. FindBuiltInFunc(u"SHEET")
// therefore returns null and IsFunction reports false for that name; this file hands the object
// out only through SheetRangeFunc.
CCRefFunc g_sheetrange(FNK_FUNCTION, u"SHEET", P_FUNC, 0, cells::fn::OpSheetRange, 1, 1);

// One row of the function table. The Table constructor reads it once to build the function object,
// and TakesSingleValues reads it to decide whether arrays are spread over single calls.
struct Def {
    // Fixes the row's place: the row at index i must carry CC_FIRST_FUNC_ID + i. ABS, 13044, is at
    // index 0 and SUM, 13079, is at index 35.
    DWORD id;
    // Must be in upper-case ASCII, because the lookup by name converts a to z to capitals before
    // it searches. A row name with a small letter could never be found.
    const char16_t* name;
    // Rows may share an implementation: AVG uses AVERAGE's, RANDOM uses RAND's, NCOLS uses
    // COLUMNS' and NROWS uses ROWS'. Each still gets its own object and identifier, so a change to
    // the implementation reaches both names.
    cells::eval::EvalFn fn;
    // A maximum of -1 means any number of arguments, as in SUM with 1, -1, while CEILING with 1, 2
    // takes one or two. The type is spelled signed because plain char may be unsigned on some
    // platforms, where -1 would turn into a large positive count.
    signed char minArgs, maxArgs;
    // This value counts, not the heading a row stands under. FIND sits among the lookup rows and
    // CONCAT among the statistics rows, yet both are FC_TEXT. FC_DATABASE also keeps a function
    // from being called once per array element.
    BYTE category;
    // Rows never set FF_ELEMENTWISE here. The Table constructor works it out with
    // TakesSingleValues and adds it.
    WORD flags;
    // Comma-separated argument labels, and more than display text: TakesSingleValues compares each
    // one with a list of words, so renaming a label can change how a function treats arrays. Write
    // no blank after a comma, since " array" would not match "array".
    const char16_t* args;
    // Selects the class the Table constructor builds. Any value other than 1 or 2 ends up as a
    // plain CCFunc.
    int kind;    // 0 plain, 1 choose, 2 document
    // Tells apart the document rows that share the DOCITEM implementation, for example DRT_AUTHOR
    // from DRT_TITLE. Rows made with F and FC leave it 0, and the constructor reads it only for
    // kind 2.
    int docType; // for documents
};

// The three row macros differ in the last two fields, kind and docType. FD takes no category or
// flags and always fills in FC_DOCUMENT and 0, so a document row that needed a flag could not be
// written with it.
#define F(id, name, fn, mn, mx, cat, fl, args) {id, name, fn, mn, mx, cat, fl, args, 0, 0}
#define FC(id, name, fn, mn, mx, cat, fl, args) {id, name, fn, mn, mx, cat, fl, args, 1, 0}
#define FD(id, name, fn, mn, mx, type, args) {id, name, fn, mn, mx, FC_DOCUMENT, 0, args, 2, type}

// Short forms for the flags column, which can be combined: OFFSET and INDIRECT use V | R. V or A
// or R on a row also rules out calls per array element, as the first test in TakesSingleValues
// shows.
constexpr WORD V = FF_VOLATILE, A = FF_ARRAYARGS, R = FF_REFRESULT;

// Add a row only at the end, and raise CC_LAST_FUNC_ID with it. Inserting or moving a row shifts
// the index of those after it, and lookups by identifier would then return a neighbouring function
// without any error. The identifiers written out as numbers, in kAliases and in the references at
// the end of the file, depend on the same order.
const Def kDefs[] = {
    // math
    F(13044, u"ABS", cells::fn::ABS, 1, 1, FC_MATH, 0, u"number"),
    F(13045, u"CEILING", cells::fn::CEILING, 1, 2, FC_MATH, 0, u"number,significance"),
    F(13046, u"COMB", cells::fn::COMB, 2, 2, FC_MATH, 0, u"number,chosen"),
    F(13047, u"DEGREES", cells::fn::DEGREES, 1, 1, FC_MATH, 0, u"angle"),
    F(13048, u"EVEN", cells::fn::EVEN, 1, 1, FC_MATH, 0, u"number"),
    F(13049, u"FACT", cells::fn::FACT, 1, 1, FC_MATH, 0, u"number"),
    F(13050, u"FLOOR", cells::fn::FLOOR, 2, 2, FC_MATH, 0, u"number,significance"),
    F(13051, u"GCD", cells::fn::GCD, 1, -1, FC_MATH, 0, u"number1,number2,..."),
    F(13052, u"LCM", cells::fn::LCM, 1, -1, FC_MATH, 0, u"number1,number2,..."),
    F(13053, u"EXP", cells::fn::EXP, 1, 1, FC_MATH, 0, u"number"),
    F(13054, u"LOG", cells::fn::LOG, 1, 2, FC_MATH, 0, u"number,base"),
    F(13055, u"MDETERM", cells::fn::MDETERM, 1, 1, FC_MATH, A, u"array"),
    F(13056, u"MROUND", cells::fn::MROUND, 2, 2, FC_MATH, 0, u"number,multiple"),
    F(13057, u"INT", cells::fn::INT, 1, 1, FC_MATH, 0, u"number"),
    F(13058, u"ODD", cells::fn::ODD, 1, 1, FC_MATH, 0, u"number"),
    F(13059, u"LN", cells::fn::LN, 1, 1, FC_MATH, 0, u"number"),
    F(13060, u"PERM", cells::fn::PERM, 2, 2, FC_MATH, 0, u"number,chosen"),
    F(13061, u"LOG10", cells::fn::LOG10, 1, 1, FC_MATH, 0, u"number"),
    F(13062, u"POWER", cells::fn::POWER, 2, 2, FC_MATH, 0, u"number,power"),
    F(13063, u"QUOTIENT", cells::fn::QUOTIENT, 2, 2, FC_MATH, 0, u"numerator,denominator"),
    F(13064, u"MOD", cells::fn::MOD, 2, 2, FC_MATH, 0, u"number,divisor"),
    F(13065, u"RADIANS", cells::fn::RADIANS, 1, 1, FC_MATH, 0, u"angle"),
    F(13066, u"RANDBETWEEN", cells::fn::RANDBETWEEN, 2, 2, FC_MATH, V, u"bottom,top"),
    F(13067, u"RANDOM", cells::fn::RAND, 0, -1, FC_MATH, V, u"scale"),
    F(13068, u"RANDRANGE", cells::fn::RANDRANGE, 2, 2, FC_MATH, V, u"bottom,top"),
    F(13069, u"RAND", cells::fn::RAND, 0, -1, FC_MATH, V, u"scale"),
    F(13070, u"ROUNDDOWN", cells::fn::ROUNDDOWN, 1, 2, FC_MATH, 0, u"number,digits"),
    F(13071, u"ROUND", cells::fn::ROUND, 1, 2, FC_MATH, 0, u"number,digits"),
    F(13072, u"ROUNDTO", cells::fn::ROUNDTO, 2, 2, FC_MATH, 0, u"number,step"),
    F(13073, u"ROUNDUP", cells::fn::ROUNDUP, 1, 2, FC_MATH, 0, u"number,digits"),
    F(13074, u"SIGN", cells::fn::SIGN, 1, 1, FC_MATH, 0, u"number"),
    F(13075, u"SQRTPI", cells::fn::SQRTPI, 1, 1, FC_MATH, 0, u"number"),
    F(13076, u"SQUARE", cells::fn::SQUARE, 1, 1, FC_MATH, 0, u"number"),
    F(13077, u"SUBTOTAL", cells::fn::SUBTOTAL, 2, -1, FC_MATH, 0, u"function,ref1,..."),
    F(13078, u"SQRT", cells::fn::SQRT, 1, 1, FC_MATH, 0, u"number"),
    F(13079, u"SUM", cells::fn::SUM, 1, -1, FC_MATH, 0, u"number1,number2,..."),
    F(13080, u"SUMA", cells::fn::SUMA, 1, -1, FC_MATH, 0, u"value1,value2,..."),
    F(13081, u"SUMIF", cells::fn::SUMIF, 2, 3, FC_MATH, 0, u"range,criteria,sum_range"),
    F(13082, u"SUMSQ", cells::fn::SUMSQ, 1, -1, FC_MATH, 0, u"number1,number2,..."),
    F(13083, u"SUMTIMES", cells::fn::SUMTIMES, 1, -1, FC_MATH, A, u"array1,array2,..."),
    F(13084, u"SUMX2MY2", cells::fn::SUMX2MY2, 2, 2, FC_MATH, A, u"array_x,array_y"),
    F(13085, u"SUMX2PY2", cells::fn::SUMX2PY2, 2, 2, FC_MATH, A, u"array_x,array_y"),
    F(13086, u"SUMXMY2", cells::fn::SUMXMY2, 2, 2, FC_MATH, A, u"array_x,array_y"),
    F(13087, u"TIMES", cells::fn::TIMES, 1, -1, FC_MATH, 0, u"number1,number2,..."),
    F(13088, u"TRUNC", cells::fn::TRUNC, 1, 2, FC_MATH, 0, u"number,digits"),
    F(13089, u"ACOS", cells::fn::ACOS, 1, 1, FC_MATH, 0, u"number"),
    F(13090, u"ACOSH", cells::fn::ACOSH, 1, 1, FC_MATH, 0, u"number"),
    F(13091, u"ASIN", cells::fn::ASIN, 1, 1, FC_MATH, 0, u"number"),
    F(13092, u"ATAN", cells::fn::ATAN, 1, 1, FC_MATH, 0, u"number"),
    F(13093, u"ATAN2", cells::fn::ATAN2, 2, 2, FC_MATH, 0, u"x_number,y_number"),
    F(13094, u"SIN", cells::fn::SIN, 1, 1, FC_MATH, 0, u"number"),
    F(13095, u"ASINH", cells::fn::ASINH, 1, 1, FC_MATH, 0, u"number"),
    F(13096, u"ATANH", cells::fn::ATANH, 1, 1, FC_MATH, 0, u"number"),
    F(13097, u"PI", cells::fn::PI, 0, 0, FC_MATH, 0, u""),
    F(13098, u"SINH", cells::fn::SINH, 1, 1, FC_MATH, 0, u"number"),
    F(13099, u"COS", cells::fn::COS, 1, 1, FC_MATH, 0, u"number"),
    F(13100, u"COSH", cells::fn::COSH, 1, 1, FC_MATH, 0, u"number"),
    F(13101, u"TAN", cells::fn::TAN, 1, 1, FC_MATH, 0, u"number"),
    F(13102, u"TANH", cells::fn::TANH, 1, 1, FC_MATH, 0, u"number"),
    // statistics
    F(13103, u"AVERAGE", cells::fn::AVERAGE, 1, -1, FC_STATISTICAL, 0, u"number1,number2,..."),
    F(13104, u"AVG", cells::fn::AVERAGE, 1, -1, FC_STATISTICAL, 0, u"number1,number2,..."),
    F(13105, u"AVEDEV", cells::fn::AVEDEV, 1, -1, FC_STATISTICAL, 0, u"number1,number2,..."),
    F(13106, u"AVERAGEA", cells::fn::AVERAGEA, 1, -1, FC_STATISTICAL, 0, u"value1,value2,..."),
    F(13107, u"BETADIST", cells::fn::BETADIST, 3, 5, FC_STATISTICAL, 0, u"x,alpha,beta,A,B"),
    F(13108, u"BETAINV", cells::fn::BETAINV, 3, 5, FC_STATISTICAL, 0, u"probability,alpha,beta,A,B"),
    F(13109, u"BINOMDIST", cells::fn::BINOMDIST, 4, 4, FC_STATISTICAL, 0, u"successes,trials,probability,cumulative"),
    F(13110, u"CHIDIST", cells::fn::CHIDIST, 2, 2, FC_STATISTICAL, 0, u"x,degrees"),
    F(13111, u"CHIINV", cells::fn::CHIINV, 2, 2, FC_STATISTICAL, 0, u"probability,degrees"),
    F(13112, u"CONFIDENCE", cells::fn::CONFIDENCE, 3, 3, FC_STATISTICAL, 0, u"alpha,standard_dev,size"),
    F(13113, u"CORREL", cells::fn::CORREL, 2, 2, FC_STATISTICAL, A, u"array1,array2"),
    F(13114, u"COUNT", cells::fn::COUNT, 1, -1, FC_STATISTICAL, 0, u"value1,value2,..."),
    F(13115, u"COUNTA", cells::fn::COUNTA, 1, -1, FC_STATISTICAL, 0, u"value1,value2,..."),
    F(13116, u"COUNTBLANK", cells::fn::COUNTBLANK, 1, 1, FC_STATISTICAL, 0, u"range"),
    F(13117, u"COUNTIF", cells::fn::COUNTIF, 2, 2, FC_STATISTICAL, 0, u"range,criteria"),
    F(13118, u"COVAR", cells::fn::COVAR, 2, 2, FC_STATISTICAL, A, u"array1,array2"),
    F(13119, u"CRITBINOM", cells::fn::CRITBINOM, 3, 3, FC_STATISTICAL, 0, u"trials,probability,alpha"),
    F(13120, u"DEVSQ", cells::fn::DEVSQ, 1, -1, FC_STATISTICAL, 0, u"number1,number2,..."),
    F(13121, u"EXPONDIST", cells::fn::EXPONDIST, 3, 3, FC_STATISTICAL, 0, u"x,lambda,cumulative"),
    F(13122, u"FDIST", cells::fn::FDIST, 3, 3, FC_STATISTICAL, 0, u"x,degrees1,degrees2"),
    F(13123, u"FINV", cells::fn::FINV, 3, 3, FC_STATISTICAL, 0, u"probability,degrees1,degrees2"),
    F(13124, u"MAX", cells::fn::MAX, 1, -1, FC_STATISTICAL, 0, u"number1,number2,..."),
    F(13125, u"FISHER", cells::fn::FISHER, 1, 1, FC_STATISTICAL, 0, u"x"),
    F(13126, u"MIN", cells::fn::MIN, 1, -1, FC_STATISTICAL, 0, u"number1,number2,..."),
    F(13127, u"FISHERINV", cells::fn::FISHERINV, 1, 1, FC_STATISTICAL, 0, u"y"),
    F(13128, u"FORECAST", cells::fn::FORECAST, 3, 3, FC_STATISTICAL, A, u"x,known_y,known_x"),
    F(13129, u"GAMMADIST", cells::fn::GAMMADIST, 3, 4, FC_STATISTICAL, 0, u"x,alpha,beta,cumulative"),
    F(13130, u"GAMMAINV", cells::fn::GAMMAINV, 3, 3, FC_STATISTICAL, 0, u"probability,alpha,beta"),
    F(13131, u"GAMMALN", cells::fn::GAMMALN, 1, 1, FC_STATISTICAL, 0, u"x"),
    F(13132, u"GEOMEAN", cells::fn::GEOMEAN, 1, -1, FC_STATISTICAL, 0, u"number1,number2,..."),
    F(13133, u"HARMEAN", cells::fn::HARMEAN, 1, -1, FC_STATISTICAL, 0, u"number1,number2,..."),
    F(13134, u"HYPGEOMDIST", cells::fn::HYPGEOMDIST, 4, 4, FC_STATISTICAL, 0, u"sample_s,sample,population_s,population"),
    F(13135, u"INTERCEPT", cells::fn::INTERCEPT, 2, 2, FC_STATISTICAL, A, u"known_y,known_x"),
    F(13136, u"KURT", cells::fn::KURT, 1, -1, FC_STATISTICAL, 0, u"number1,number2,..."),
    F(13137, u"LARGE", cells::fn::LARGE, 2, 2, FC_STATISTICAL, 0, u"k,array"),
    F(13138, u"LOGINV", cells::fn::LOGINV, 3, 3, FC_STATISTICAL, 0, u"probability,mean,standard_dev"),
    F(13139, u"LOGNORMDIST", cells::fn::LOGNORMDIST, 3, 3, FC_STATISTICAL, 0, u"x,mean,standard_dev"),
    F(13140, u"MAXA", cells::fn::MAXA, 1, -1, FC_STATISTICAL, 0, u"value1,value2,..."),
    F(13141, u"MEDIAN", cells::fn::MEDIAN, 1, -1, FC_STATISTICAL, 0, u"number1,number2,..."),
    F(13142, u"MINA", cells::fn::MINA, 1, -1, FC_STATISTICAL, 0, u"value1,value2,..."),
    F(13143, u"MODE", cells::fn::MODE, 1, -1, FC_STATISTICAL, 0, u"number1,number2,..."),
    F(13144, u"NEGBINOMDIST", cells::fn::NEGBINOMDIST, 3, 3, FC_STATISTICAL, 0, u"failures,successes,probability"),
    F(13145, u"STD", cells::fn::STD, 1, -1, FC_STATISTICAL, 0, u"number1,number2,..."),
    F(13146, u"NORMDIST", cells::fn::NORMDIST, 3, 4, FC_STATISTICAL, 0, u"x,mean,standard_dev,cumulative"),
    F(13147, u"NORMINV", cells::fn::NORMINV, 3, 3, FC_STATISTICAL, 0, u"probability,mean,standard_dev"),
    F(13148, u"VAR", cells::fn::VAR, 1, -1, FC_STATISTICAL, 0, u"number1,number2,..."),
    F(13149, u"NORMSDIST", cells::fn::NORMSDIST, 1, 1, FC_STATISTICAL, 0, u"z"),
    F(13150, u"NORMSINV", cells::fn::NORMSINV, 1, 1, FC_STATISTICAL, 0, u"probability"),
    F(13151, u"PEARSON", cells::fn::PEARSON, 2, 2, FC_STATISTICAL, A, u"array1,array2"),
    F(13152, u"PERCENTILE", cells::fn::PERCENTILE, 2, 2, FC_STATISTICAL, 0, u"k,array"),
    // text
    F(13153, u"CHAR", cells::fn::CHAR, 1, 1, FC_TEXT, 0, u"number"),
    F(13154, u"CLEAN", cells::fn::CLEAN, 1, 1, FC_TEXT, 0, u"text"),
    F(13155, u"CODE", cells::fn::CODE, 1, 1, FC_TEXT, 0, u"text"),
    F(13156, u"CONCATENATE", cells::fn::CONCATENATE, 1, -1, FC_TEXT, 0, u"text1,text2,..."),
    F(13157, u"DOLLAR", cells::fn::DOLLAR, 1, 2, FC_TEXT, 0, u"number,decimals"),
    F(13158, u"EXACT", cells::fn::EXACT, 2, 2, FC_TEXT, 0, u"text1,text2"),
    F(13159, u"FINDTEXT", cells::fn::FINDTEXT, 2, 3, FC_TEXT, 0, u"find_text,within_text,start"),
    F(13160, u"FIXED", cells::fn::FIXED, 1, 3, FC_TEXT, 0, u"number,decimals,no_commas"),
    F(13161, u"LEFT", cells::fn::LEFT, 1, 2, FC_TEXT, 0, u"text,count"),
    F(13162, u"LEN", cells::fn::LEN, 1, 1, FC_TEXT, 0, u"text"),
    F(13163, u"LOWER", cells::fn::LOWER, 1, 1, FC_TEXT, 0, u"text"),
    F(13164, u"MID", cells::fn::MID, 3, 3, FC_TEXT, 0, u"text,start,count"),
    F(13165, u"PROPER", cells::fn::PROPER, 1, 1, FC_TEXT, 0, u"text"),
    F(13166, u"REPLACE", cells::fn::REPLACE, 4, 4, FC_TEXT, 0, u"old_text,start,count,new_text"),
    F(13167, u"REPT", cells::fn::REPT, 2, 2, FC_TEXT, 0, u"text,times"),
    F(13168, u"RIGHT", cells::fn::RIGHT, 1, 2, FC_TEXT, 0, u"text,count"),
    F(13169, u"SEARCHTEXT", cells::fn::SEARCHTEXT, 2, 3, FC_TEXT, 0, u"find_text,within_text,start"),
    F(13170, u"SUBSTITUTE", cells::fn::SUBSTITUTE, 3, 4, FC_TEXT, 0, u"text,old_text,new_text,instance"),
    F(13171, u"T", cells::fn::T, 1, 1, FC_TEXT, 0, u"value"),
    F(13172, u"TRIM", cells::fn::TRIM, 1, 1, FC_TEXT, 0, u"text"),
    F(13173, u"UPPER", cells::fn::UPPER, 1, 1, FC_TEXT, 0, u"text"),
    F(13174, u"VALUE", cells::fn::VALUE, 1, 1, FC_TEXT, 0, u"text"),
    // dates and times
    F(13175, u"DATE", cells::fn::DATE, 3, 3, FC_DATETIME, 0, u"year,month,day"),
    F(13176, u"DATEVALUE", cells::fn::DATEVALUE, 1, 1, FC_DATETIME, 0, u"date_text"),
    F(13177, u"DAY", cells::fn::DAY, 1, 1, FC_DATETIME, 0, u"serial"),
    F(13178, u"DAYS360", cells::fn::DAYS360, 2, 3, FC_DATETIME, 0, u"start,end,european"),
    F(13179, u"EDATE", cells::fn::EDATE, 2, 2, FC_DATETIME, 0, u"start,months"),
    F(13180, u"EOMONTH", cells::fn::EOMONTH, 2, 2, FC_DATETIME, 0, u"start,months"),
    F(13181, u"HOUR", cells::fn::HOUR, 1, 1, FC_DATETIME, 0, u"serial"),
    F(13182, u"MINUTE", cells::fn::MINUTE, 1, 1, FC_DATETIME, 0, u"serial"),
    F(13183, u"MONTH", cells::fn::MONTH, 1, 1, FC_DATETIME, 0, u"serial"),
    F(13184, u"NETWORKDAYS", cells::fn::NETWORKDAYS, 2, 3, FC_DATETIME, 0, u"start,end,holidays"),
    F(13185, u"NOW", cells::fn::NOW, 0, 0, FC_DATETIME, V, u""),
    F(13186, u"SECOND", cells::fn::SECOND, 1, 1, FC_DATETIME, 0, u"serial"),
    F(13187, u"TIME", cells::fn::TIME, 3, 3, FC_DATETIME, 0, u"hour,minute,second"),
    F(13188, u"TIMEVALUE", cells::fn::TIMEVALUE, 1, 1, FC_DATETIME, 0, u"time_text"),
    F(13189, u"TODAY", cells::fn::TODAY, 0, 0, FC_DATETIME, V, u""),
    F(13190, u"WEEKDAY", cells::fn::WEEKDAY, 1, 2, FC_DATETIME, 0, u"serial,type"),
    F(13191, u"WEEKNUM", cells::fn::WEEKNUM, 1, 2, FC_DATETIME, 0, u"serial,type"),
    F(13192, u"WORKDAY", cells::fn::WORKDAY, 2, 3, FC_DATETIME, 0, u"start,days,holidays"),
    F(13193, u"YEAR", cells::fn::YEAR, 1, 1, FC_DATETIME, 0, u"serial"),
    F(13194, u"YEARFRAC", cells::fn::YEARFRAC, 2, 3, FC_DATETIME, 0, u"start,end,basis"),
    F(13195, u"DATEDIF", cells::fn::DATEDIF, 3, 3, FC_DATETIME, 0, u"start,end,unit"),
    F(13196, u"DAYS", cells::fn::DAYS, 2, 2, FC_DATETIME, 0, u"end,start"),
    F(13197, u"ISOWEEKNUM", cells::fn::ISOWEEKNUM, 1, 1, FC_DATETIME, 0, u"serial"),
    // financial
    F(13198, u"ACCRINTM", cells::fn::ACCRINTM, 3, 5, FC_FINANCIAL, 0, u"issue,settlement,rate,par,basis"),
    F(13199, u"CUMIPMT", cells::fn::CUMIPMT, 6, 6, FC_FINANCIAL, 0, u"rate,periods,pv,start,end,type"),
    F(13200, u"CUMPRINC", cells::fn::CUMPRINC, 6, 6, FC_FINANCIAL, 0, u"rate,periods,pv,start,end,type"),
    F(13201, u"DB", cells::fn::DB, 4, 5, FC_FINANCIAL, 0, u"cost,salvage,life,period,month"),
    F(13202, u"DDB", cells::fn::DDB, 4, 5, FC_FINANCIAL, 0, u"cost,salvage,life,period,factor"),
    F(13203, u"DOLLARDE", cells::fn::DOLLARDE, 2, 2, FC_FINANCIAL, 0, u"fractional_dollar,fraction"),
    F(13204, u"DOLLARFR", cells::fn::DOLLARFR, 2, 2, FC_FINANCIAL, 0, u"decimal_dollar,fraction"),
    F(13205, u"EFFECT", cells::fn::EFFECT, 2, 2, FC_FINANCIAL, 0, u"nominal_rate,periods"),
    F(13206, u"FVSCHEDULE", cells::fn::FVSCHEDULE, 2, 2, FC_FINANCIAL, 0, u"principal,schedule"),
    F(13207, u"FV", cells::fn::FV, 3, 3, FC_FINANCIAL, 0, u"payment,rate,periods"),
    F(13208, u"IPMT", cells::fn::IPMT, 4, 6, FC_FINANCIAL, 0, u"rate,period,periods,pv,fv,type"),
    F(13209, u"IRR", cells::fn::IRR, 1, 3, FC_FINANCIAL, 0, u"values,guess"),
    F(13210, u"MIRR", cells::fn::MIRR, 3, 3, FC_FINANCIAL, 0, u"finance_rate,reinvest_rate,values"),
    F(13211, u"NPER", cells::fn::NPER, 3, 5, FC_FINANCIAL, 0, u"rate,payment,pv,fv,type"),
    F(13212, u"NPV", cells::fn::NPV, 2, -1, FC_FINANCIAL, 0, u"rate,value1,value2,..."),
    F(13213, u"PMT", cells::fn::PMT, 3, 3, FC_FINANCIAL, 0, u"principal,rate,periods"),
    F(13214, u"PPMT", cells::fn::PPMT, 4, 6, FC_FINANCIAL, 0, u"rate,period,periods,pv,fv,type"),
    F(13215, u"NOMINAL", cells::fn::NOMINAL, 2, 2, FC_FINANCIAL, 0, u"effect_rate,periods"),
    F(13216, u"XIRR", cells::fn::XIRR, 2, 3, FC_FINANCIAL, 0, u"values,dates,guess"),
    F(13217, u"PV", cells::fn::PV, 3, 3, FC_FINANCIAL, 0, u"payment,rate,periods"),
    F(13218, u"RATE", cells::fn::RATE, 3, 6, FC_FINANCIAL, 0, u"periods,payment,pv,fv,type,guess"),
    F(13219, u"SLN", cells::fn::SLN, 3, 3, FC_FINANCIAL, 0, u"cost,salvage,life"),
    F(13220, u"SYD", cells::fn::SYD, 4, 4, FC_FINANCIAL, 0, u"cost,salvage,life,period"),
    F(13221, u"VDB", cells::fn::VDB, 5, 7, FC_FINANCIAL, 0, u"cost,salvage,life,start,end,factor,no_switch"),
    F(13222, u"XNPV", cells::fn::XNPV, 3, 3, FC_FINANCIAL, 0, u"rate,values,dates"),
    // logical
    F(13223, u"AND", cells::fn::AND, 1, -1, FC_LOGICAL, 0, u"logical1,logical2,..."),
    FC(13224, u"IF", cells::fn::IF, 1, 3, FC_LOGICAL, R, u"test,then,else"),
    F(13225, u"NOT", cells::fn::NOT, 1, 1, FC_LOGICAL, 0, u"logical"),
    F(13226, u"OR", cells::fn::OR, 1, -1, FC_LOGICAL, 0, u"logical1,logical2,..."),
    F(13227, u"TRUE", cells::fn::TRUE_, 0, 0, FC_LOGICAL, 0, u""),
    F(13228, u"FALSE", cells::fn::FALSE_, 0, 0, FC_LOGICAL, 0, u""),
    // information
    F(13229, u"ISERR", cells::fn::ISERR, 1, 1, FC_INFORMATION, 0, u"value"),
    F(13230, u"ISERROR", cells::fn::ISERROR, 1, 1, FC_INFORMATION, 0, u"value"),
    F(13231, u"ISNA", cells::fn::ISNA, 1, 1, FC_INFORMATION, 0, u"value"),
    F(13232, u"ISNUMBER", cells::fn::ISNUMBER, 1, 1, FC_INFORMATION, 0, u"value"),
    F(13233, u"ISLOGICAL", cells::fn::ISLOGICAL, 1, 1, FC_INFORMATION, 0, u"value"),
    F(13234, u"ISREF", cells::fn::ISREF, 1, 1, FC_INFORMATION, 0, u"value"),
    F(13235, u"ISTEXT", cells::fn::ISTEXT, 1, 1, FC_INFORMATION, 0, u"value"),
    F(13236, u"ISNONTEXT", cells::fn::ISNONTEXT, 1, 1, FC_INFORMATION, 0, u"value"),
    F(13237, u"ISBLANK", cells::fn::ISBLANK, 1, 1, FC_INFORMATION, 0, u"value"),
    // lookup and reference
    FC(13238, u"CHOOSE", cells::fn::CHOOSE, 2, -1, FC_LOOKUP, R, u"index,value1,value2,..."),
    F(13239, u"COLUMNS", cells::fn::COLUMNS, 1, 1, FC_LOOKUP, 0, u"array"),
    F(13240, u"FIND", cells::fn::FIND, 2, 3, FC_TEXT, 0, u"search,text,start"),
    F(13241, u"HLOOKUP", cells::fn::HLOOKUP, 3, 4, FC_LOOKUP, 0, u"value,table,row,approximate"),
    F(13242, u"INDEX", cells::fn::INDEX, 2, 4, FC_LOOKUP, R, u"array,row,column,area"),
    F(13243, u"ROWS", cells::fn::ROWS, 1, 1, FC_LOOKUP, 0, u"array"),
    F(13244, u"LOOKUP", cells::fn::LOOKUP, 2, 3, FC_LOOKUP, 0, u"value,lookup_vector,result_vector"),
    F(13245, u"MATCH", cells::fn::MATCH, 2, 3, FC_LOOKUP, 0, u"value,array,type"),
    F(13246, u"FINDEX", cells::fn::FINDEX, 2, 2, FC_LOOKUP, 0, u"value,list"),
    F(13247, u"OFFSET", cells::fn::OFFSET, 3, 5, FC_LOOKUP, V | R, u"reference,rows,columns,height,width"),
    F(13248, u"INDIRECT", cells::fn::INDIRECT, 1, 2, FC_LOOKUP, V | R, u"text,a1"),
    F(13249, u"ADDRESS", cells::fn::ADDRESS, 2, 5, FC_LOOKUP, 0, u"row,column,absolute,a1,sheet"),
    F(13250, u"AREAS", cells::fn::AREAS, 1, 1, FC_LOOKUP, 0, u"reference"),
    F(13251, u"VLOOKUP", cells::fn::VLOOKUP, 3, 4, FC_LOOKUP, 0, u"value,table,column,approximate"),
    F(13252, u"HYPERLINK", cells::fn::HYPERLINK, 1, 2, FC_LOOKUP, 0, u"link,name"),
    FD(13253, u"COLUMN", cells::fn::COLUMN, 0, 1, DRT_COLUMN, u"reference"),
    FD(13254, u"ROW", cells::fn::ROW, 0, 1, DRT_ROW, u"reference"),
    // statistics, continued
    F(13255, u"PERCENTRANK", cells::fn::PERCENTRANK, 2, 3, FC_STATISTICAL, 0, u"x,array,significance"),
    F(13256, u"POISSON", cells::fn::POISSON, 3, 3, FC_STATISTICAL, 0, u"x,mean,cumulative"),
    F(13257, u"PROB", cells::fn::PROB, 3, 4, FC_STATISTICAL, A, u"x_range,prob_range,lower,upper"),
    F(13258, u"QUARTILE", cells::fn::QUARTILE, 2, 2, FC_STATISTICAL, 0, u"quart,array"),
    F(13259, u"RANK", cells::fn::RANK, 2, 3, FC_STATISTICAL, 0, u"number,reference,order"),
    F(13260, u"RSQ", cells::fn::RSQ, 2, 2, FC_STATISTICAL, A, u"known_y,known_x"),
    F(13261, u"SKEW", cells::fn::SKEW, 1, -1, FC_STATISTICAL, 0, u"number1,number2,..."),
    F(13262, u"SLOPE", cells::fn::SLOPE, 2, 2, FC_STATISTICAL, A, u"known_y,known_x"),
    F(13263, u"SMALL", cells::fn::SMALL, 2, 2, FC_STATISTICAL, 0, u"k,array"),
    F(13264, u"STANDARDIZE", cells::fn::STANDARDIZE, 3, 3, FC_STATISTICAL, 0, u"x,mean,standard_dev"),
    F(13265, u"STDEVP", cells::fn::STDEVP, 1, -1, FC_STATISTICAL, 0, u"number1,number2,..."),
    F(13266, u"STEYX", cells::fn::STEYX, 2, 2, FC_STATISTICAL, A, u"known_y,known_x"),
    F(13267, u"TDIST", cells::fn::TDIST, 3, 3, FC_STATISTICAL, 0, u"x,degrees,tails"),
    F(13268, u"TINV", cells::fn::TINV, 2, 2, FC_STATISTICAL, 0, u"probability,degrees"),
    F(13269, u"TRIMMEAN", cells::fn::TRIMMEAN, 2, 2, FC_STATISTICAL, 0, u"array,percent"),
    F(13270, u"VARP", cells::fn::VARP, 1, -1, FC_STATISTICAL, 0, u"number1,number2,..."),
    F(13271, u"WEIBULL", cells::fn::WEIBULL, 4, 4, FC_STATISTICAL, 0, u"x,alpha,beta,cumulative"),
    F(13272, u"CONCAT", cells::fn::CONCAT, 1, -1, FC_TEXT, 0, u"text1,text2,..."),
    F(13273, u"TEXT", cells::fn::TEXT, 2, 2, FC_TEXT, 0, u"value,format"),
    F(13274, u"NCOLS", cells::fn::COLUMNS, 1, 1, FC_LOOKUP, 0, u"array"),
    F(13275, u"NROWS", cells::fn::ROWS, 1, 1, FC_LOOKUP, 0, u"array"),
    F(13276, u"LIKE", cells::fn::LIKE, 2, 2, FC_TEXT, 0, u"text,pattern"),
    FC(13277, u"IFERROR", cells::fn::IFERROR, 2, 2, FC_LOGICAL, R, u"value,value_if_error"),
    F(13278, u"NA", cells::fn::NA, 0, 0, FC_INFORMATION, 0, u""),
    F(13279, u"TYPE", cells::fn::TYPE, 1, 1, FC_INFORMATION, 0, u"value"),
    // database
    F(13280, u"DAVERAGE", cells::fn::DAVERAGE, 3, 3, FC_DATABASE, 0, u"database,field,criteria"),
    F(13281, u"DCOUNT", cells::fn::DCOUNT, 3, 3, FC_DATABASE, 0, u"database,field,criteria"),
    F(13282, u"DCOUNTA", cells::fn::DCOUNTA, 3, 3, FC_DATABASE, 0, u"database,field,criteria"),
    F(13283, u"DGET", cells::fn::DGET, 3, 3, FC_DATABASE, 0, u"database,field,criteria"),
    F(13284, u"DMAX", cells::fn::DMAX, 3, 3, FC_DATABASE, 0, u"database,field,criteria"),
    F(13285, u"DMIN", cells::fn::DMIN, 3, 3, FC_DATABASE, 0, u"database,field,criteria"),
    F(13286, u"DPRODUCT", cells::fn::DPRODUCT, 3, 3, FC_DATABASE, 0, u"database,field,criteria"),
    F(13287, u"DSTDEV", cells::fn::DSTDEV, 3, 3, FC_DATABASE, 0, u"database,field,criteria"),
    F(13288, u"DSUM", cells::fn::DSUM, 3, 3, FC_DATABASE, 0, u"database,field,criteria"),
    F(13289, u"DVAR", cells::fn::DVAR, 3, 3, FC_DATABASE, 0, u"database,field,criteria"),
    // document items
    FD(13290, u"CREATEDATE", cells::fn::DOCITEM, 0, 0, DRT_CREATEDATE, u""),
    FD(13291, u"EDITTIME", cells::fn::DOCITEM, 0, 0, DRT_EDITTIME, u""),
    FD(13292, u"PRINTDATE", cells::fn::DOCITEM, 0, 0, DRT_PRINTDATE, u""),
    FD(13293, u"SAVEDATE", cells::fn::DOCITEM, 0, 0, DRT_SAVEDATE, u""),
    FD(13294, u"AUTHOR", cells::fn::DOCITEM, 0, 0, DRT_AUTHOR, u""),
    FD(13295, u"COMMENTS", cells::fn::DOCITEM, 0, 0, DRT_COMMENTS, u""),
    FD(13296, u"FILENAME", cells::fn::DOCITEM, 0, 0, DRT_FILENAME, u""),
    FD(13297, u"FILESIZE", cells::fn::DOCITEM, 0, 0, DRT_FILESIZE, u""),
    FD(13298, u"KEYWORDS", cells::fn::DOCITEM, 0, 0, DRT_KEYWORDS, u""),
    FD(13299, u"NUMCHARS", cells::fn::DOCITEM, 0, 0, DRT_NUMCHARS, u""),
    FD(13300, u"NUMPAGES", cells::fn::DOCITEM, 0, 0, DRT_NUMPAGES, u""),
    FD(13301, u"NUMWORDS", cells::fn::DOCITEM, 0, 0, DRT_NUMWORDS, u""),
    FD(13302, u"SUBJECT", cells::fn::DOCITEM, 0, 0, DRT_SUBJECT, u""),
    FD(13303, u"TITLE", cells::fn::DOCITEM, 0, 0, DRT_TITLE, u""),
    FD(13304, u"REVNUM", cells::fn::DOCITEM, 0, 0, DRT_REVNUM, u""),
    FD(13305, u"PAGE", cells::fn::DOCITEM, 0, 1, DRT_PAGE, u"reference"),
    FD(13306, u"MERGEREC", cells::fn::DOCITEM, 0, 0, DRT_MERGEREC, u""),
    FD(13307, u"MERGESEQ", cells::fn::DOCITEM, 0, 0, DRT_MERGECOUNT, u""),
};

// Taken from the array itself, so it follows the rows. It sizes the arrays in Table and is what
// GetBuiltInFuncSize returns.
constexpr int kCount = int(sizeof kDefs / sizeof kDefs[0]);
// Stops the build when rows and identifier range differ in number: 13307 - 13044 + 1 = 264. It
// compares counts only, so two swapped rows or a repeated identifier still compile, and the order
// has to be kept by hand.
static_assert(kCount == int(CC_LAST_FUNC_ID - CC_FIRST_FUNC_ID + 1), "one function per identifier");

// Spellings older files and other programs carry, read as the engine's functions.
const struct {
    // Needs capitals for the same reason as a row name. An alias equal to a row's name would take
    // that name over, because aliases are entered into the map after the rows.
    const char16_t* alias;
    // Must be an identifier from kDefs. The Table constructor uses it as an index without a range
    // check.
    DWORD id;
} kAliases[] = {
    {u"STDEV", 13145},     {u"PRODUCT", 13087}, {u"SUMPRODUCT", 13083}, {u"COMBIN", 13046}, {u"PERMUT", 13060},
    {u"SEARCH", 13169},    {u"ISNUM", 13232},   {u"ISSTR", 13235},      {u"COLS", 13274},
};

// A function whose every argument is one value (a number, a text, a test) is called once for
// each element of an array given to it. Aggregates, lookups and functions of ranges, references
// or lists take their arrays whole, and so do calls of any number of arguments.
bool TakesSingleValues(const Def& d)
{
    // Each of these conditions alone rules a function out. Choosing functions such as IF and
    // document functions go by kind. A maximum below 1 covers both 0, for PI, which has nothing to
    // spread, and -1, for SUM, which takes any number of arguments. Volatile functions such as
    // RANDBETWEEN are also out, although their arguments are single values.
    if (d.kind != 0 || d.maxArgs < 1 || (d.flags & (FF_VOLATILE | FF_ARRAYARGS | FF_REFRESULT)) ||
        d.category == FC_DATABASE)
        return false;
    // Labels that mark an argument taken whole. One match is enough: LARGE has "k,array", so
    // although k is a single value the function is not spread. The comparison is exact, which is
    // why array1 and array_x are listed beside array. A new function with a range or list argument
    // must use one of these words or add its own here.
    static const std::u16string_view kWhole[] = {u"array", u"array1", u"array2", u"array_x", u"array_y", u"range",
                                                 u"sum_range", u"criteria", u"reference", u"known_y", u"known_x",
                                                 u"table", u"lookup_vector", u"result_vector", u"values", u"dates",
                                                 u"schedule", u"holidays", u"x_range", u"prob_range", u"list"};
    // Exceptions by function name, because their labels would not stop them. ISREF and TYPE call
    // their argument "value", just as ISNUMBER does, and ISNUMBER is spread over an array.
    static const std::u16string_view kOfTheArgument[] = {u"ISREF", u"TYPE", u"HYPERLINK"};
    // The view compares characters, not addresses, so a match does not depend on the two literals
    // being the same object.
    for (std::u16string_view name : kOfTheArgument)
        if (name == d.name)
            return false;
    // A view over the row's literal, so shortening it below copies nothing and leaves the row
    // unchanged. The pointer must not be null, since the view measures the text up to its
    // terminator.
    std::u16string_view args = d.args;
    // Takes one label per turn. For ROUND, "number,digits", the comma is at 6, so the first label
    // is "number" and "digits" remains. The second search finds no comma, the label is "digits",
    // and the rest becomes empty. Neither word is in kWhole, so the result is true.
    while (!args.empty()) {
        size_t comma = args.find(u',');
        // When there is no comma, the position is npos and substr takes everything that is left,
        // which yields the last label.
        std::u16string_view arg = args.substr(0, comma);
        // The "..." test backs up the first one: the rows that end in "..." also have a maximum of
        // -1 and have already been turned away.
        if (arg == u"..." || std::find(std::begin(kWhole), std::end(kWhole), arg) != std::end(kWhole))
            return false;
        // The npos case needs its own branch. npos + 1 wraps to 0, so substr would return the same
        // last label again and the loop would never end.
        args = comma == std::u16string_view::npos ? std::u16string_view() : args.substr(comma + 1);
    }
    return true;
}

// Owns the function objects and the two ways to reach them. Only the unique_ptr array owns;
// pointers and byName hold plain addresses of the same objects, so an entry in funcs must not be
// replaced or reset once the table is built.
struct Table {
    std::unique_ptr<CCFunc> funcs[kCount];
    // Repeats the addresses in funcs as plain pointers, because GetBuiltInFunc hands out a CCFunc*
    // const* and an array of unique_ptr cannot be passed as that. The constructor's loop fills
    // every slot.
    CCFunc* pointers[kCount];
    // Holds table names and aliases together, so it can have several keys for one object and more
    // entries than kCount.
    std::map<std::u16string, CCFunc*> byName;
    Table()
    {
        // Works through the rows in order, so slot i of funcs and pointers belongs to identifier
        // CC_FIRST_FUNC_ID + i.
        for (int i = 0; i < kCount; ++i) {
            const Def& d = kDefs[i];
            // The | promotes its operands to int, hence the cast back to WORD. ROUND gets
            // FF_ELEMENTWISE added to its 0, while MDETERM keeps just FF_ARRAYARGS.
            const WORD flags = WORD(d.flags | (TakesSingleValues(d) ? FF_ELEMENTWISE : 0));
            // Passing d.flags instead of flags makes no difference here, since TakesSingleValues
            // is false for every kind but 0. The argument order does differ from the other two
            // constructors: name, identifier and document type come first, with no kind, rank or
            // category.
            if (d.kind == 2)
                funcs[i] = std::make_unique<CCDocumentFunc>(d.name, d.id, d.docType, d.fn, d.minArgs, d.maxArgs, d.flags);
            else if (d.kind == 1)
                funcs[i] = std::make_unique<CCChooseFunc>(FNK_FUNCTION, d.name, P_FUNC, d.id, d.fn, d.minArgs, d.maxArgs,
                                                          d.category, flags);
            else
                funcs[i] = std::make_unique<CCFunc>(FNK_FUNCTION, d.name, P_FUNC, d.id, d.fn, d.minArgs, d.maxArgs,
                                                    d.category, flags);
            // The labels are not constructor arguments, so they are set here for all three classes
            // alike, before the object can be reached through pointers or byName.
            funcs[i]->SetArgumentNames(d.args);
            pointers[i] = funcs[i].get();
            byName[d.name] = funcs[i].get();
        }
        // Has to follow the loop above, which fills pointers. SUMPRODUCT carries 13083, and 13083
        // - 13044 = 39 is the slot of SUMTIMES. Both names then lead to one object, and that
        // object was built with the name SUMTIMES, so the alias spelling is not kept.
        for (auto& a : kAliases)
            byName[a.alias] = pointers[a.id - CC_FIRST_FUNC_ID];
    }
};

// Gives the single Table and builds it on the first call. Because it is created on demand,
// start-up code in any source file can look functions up, whatever order static objects are
// initialized in.
Table& T()
{
    // A local static is initialized once, even when several threads arrive together. The table is
    // never deleted, so pointers and references to its functions stay valid until the process
    // ends, including in destructors of other static objects.
    static Table* table = new Table();
    return *table;
}

} // namespace

// Exported names for the operator objects, which are local to this file. Each is a reference to
// the one object, not a copy, so other code can recognise an operator by comparing addresses.
CCFunc& ADDFunc = g_add;
CCFunc& SUBFunc = g_sub;
CCFunc& MULFunc = g_mul;
CCFunc& DIVFunc = g_div;
CCFunc& POWFunc = g_pow;
CCFunc& EQFunc = g_eq;
CCFunc& NEFunc = g_ne;
CCFunc& LTFunc = g_lt;
CCFunc& LEFunc = g_le;
CCFunc& GTFunc = g_gt;
CCFunc& GEFunc = g_ge;
CCFunc& NEGFunc = g_neg;
CCFunc& PLUSFunc = g_plus;
CCFunc& PCTFunc = g_pct;
// This reference and the three after it expose CCRefFunc objects as CCFunc, so callers handle them
// like the other operators.
CCFunc& RANGEFunc = g_range;
CCFunc& ISECTFunc = g_isect;
CCFunc& FULLREFFunc = g_fullref;
CCFunc& SheetRangeFunc = g_sheetrange;

// Concatenation with "&" carries CONCATENATE's identifier, so exchanges write it as that.
static CCFunc g_cat(FNK_INFIX, u"&", P_CAT, 13156, cells::fn::OpCat, 2, 2);
// Not the object that FindBuiltInFunc(13156) returns: that one is the table's CONCATENATE, which
// takes one or more arguments, while this takes exactly two. Code that tells the operator from the
// function must compare addresses, because the identifiers are equal.
CCFunc& CATFunc = g_cat;

// Returns the first of GetBuiltInFuncSize() pointers, none of them null, in identifier order.
// Aliases and operators do not appear in it. The array belongs to the table, so callers must not
// delete the functions.
CCFunc* const* GetBuiltInFunc()
{
    return T().pointers;
}

// Answers from a constant and does not cause the table to be built.
int GetBuiltInFuncSize()
{
    return kCount;
}

CCFunc* FindBuiltInFunc(DWORD id)
{
    // Both bounds must be tested before the subtraction. DWORD is unsigned, so the identifier 0
    // that operators carry would give 0 - 13044 = 4294954252 as an index instead of a negative
    // number.
    if (id < CC_FIRST_FUNC_ID || id > CC_LAST_FUNC_ID)
        return nullptr;
    return T().pointers[id - CC_FIRST_FUNC_ID];
}

// Finds table names and aliases whatever the case of their ASCII letters, so "sumif" finds SUMIF
// and "StDev" finds STD. Blanks are not trimmed, operator texts such as "+" are not in the map,
// and an unknown name gives null.
CCFunc* FindBuiltInFunc(std::u16string_view name)
{
    // A copy is needed because the view is read-only, and because the map is searched with a
    // std::u16string.
    std::u16string key(name);
    // Converts only a to z, where capitals are 32 lower: 'a' is 97 and becomes 65, 'A'. Other
    // letters, accented ones included, stay as they are, so the result does not depend on the
    // user's locale.
    for (char16_t& c : key)
        if (c >= u'a' && c <= u'z')
            c = char16_t(c - 32);
    auto& m = T().byName;
    // Uses find and not the [] operator, which would add a null entry to the shared map for every
    // unknown name.
    auto it = m.find(key);
    return it != m.end() ? it->second : nullptr;
}

BOOL IsFunction(std::u16string_view name)
{
    return FindBuiltInFunc(name) != nullptr;
}

// Here kinds is a set of FNK_ bits. Without the FNK_FUNCTION bit the answer is false and no lookup
// takes place. Operators are never reported, even when their bits are set, because the map holds
// no operator texts.
BOOL IsFunction(std::u16string_view name, int kinds)
{
    return (kinds & FNK_FUNCTION) && IsFunction(name);
}

// These references are bound at start-up, and the lookup result is dereferenced without a test, so
// each number must lie within the identifier range and belong to the function named. The compiler
// checks neither. A static initializer in another source file cannot count on them being bound
// yet; it should call FindBuiltInFunc, which builds the table on demand.
CCFunc& SUMFunc = *FindBuiltInFunc(13079);
CCFunc& AVERAGEFunc = *FindBuiltInFunc(13103);
CCFunc& COUNTFunc = *FindBuiltInFunc(13114);
CCFunc& MAXFunc = *FindBuiltInFunc(13124);
// The identifiers do not follow the order of this list: 13125, between MAX and MIN, is FISHER.
// Look a number up in kDefs instead of counting on from the line above.
CCFunc& MINFunc = *FindBuiltInFunc(13126);
CCFunc& ANDFunc = *FindBuiltInFunc(13223);
CCFunc& ORFunc = *FindBuiltInFunc(13226);
CCFunc& NOTFunc = *FindBuiltInFunc(13225);
CCFunc& LIKEFunc = *FindBuiltInFunc(13276);
CCFunc& EXACTFunc = *FindBuiltInFunc(13158);
CCFunc& ISBLANKFunc = *FindBuiltInFunc(13237);
CCFunc& ISERRORFunc = *FindBuiltInFunc(13230);
CCFunc& ISNUMBERFunc = *FindBuiltInFunc(13232);
// FINDEX, 13246, is a separate function from INDEX, 13242.
CCFunc& FINDEXFunc = *FindBuiltInFunc(13246);
CCFunc& LENFunc = *FindBuiltInFunc(13162);
CCFunc& HLOOKUPFunc = *FindBuiltInFunc(13241);
CCFunc& VLOOKUPFunc = *FindBuiltInFunc(13251);
// The object behind this reference is a CCChooseFunc, since IF is a row of kind 1, although the
// type shown here is the base.
CCFunc& IFFunc = *FindBuiltInFunc(13224);
CCFunc& HYPERLINKFunc = *FindBuiltInFunc(13252);

namespace CCFuncs {
// Looks up by identifier only, so for an operator's identifier 0 it finds nothing. The fallback is
// a literal and not a null pointer, so callers can read the result as text without testing it. For
// 13156 it answers for CONCATENATE, not for the "&" operator that shares the number.
const char16_t* GetFuncString(DWORD id)
{
    CCFunc* f = FindBuiltInFunc(id);
    return f ? f->GetFuncString() : u"";
}
} // namespace CCFuncs
