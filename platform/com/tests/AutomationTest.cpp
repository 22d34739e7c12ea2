/*
 * Checks the OLE Automation calls by their results: strings, variant conversion and copying, safe
 * arrays, dates, error info and dispatch arguments. Make builds a VARIANT from a type and a value,
 * and Text turns a BSTR into a string that can be compared; the variant tests lean on these two.
 * Type conversions and dates are tables, each run by one loop. Ownership follows the COM rules:
 * strings and arrays that a call hands out are freed by the test, while a VT_BYREF variant just
 * borrows its target.
 */
#include "platform/com/OleAuto.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Goes by the stored length and not by a terminator, so embedded zeros survive. A null BSTR reads
// as an empty string, as the API treats it.
std::u16string Text(BSTR b) { return b ? std::u16string(b, SysStringLen(b)) : std::u16string(); }

TEST(Bstr, LengthPrefixedAndNullIsEmpty)
{
    BSTR a = SysAllocString(u"hello");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(SysStringLen(a), 5u);
    EXPECT_EQ(SysStringByteLen(a), 10u);
    EXPECT_EQ(a[5], 0);
    BSTR b = SysAllocStringLen(u"with\0zero", 9); // embedded zeros count
    EXPECT_EQ(SysStringLen(b), 9u);
    BSTR z = SysAllocStringLen(nullptr, 3);
    EXPECT_EQ(Text(z), std::u16string(3, u'\0'));
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    EXPECT_TRUE(SysReAllocString(&a, a + 1)); // from inside the old string
    EXPECT_EQ(Text(a), u"ello");
    EXPECT_TRUE(SysReAllocStringLen(&a, u"abcdef", 3));
    EXPECT_EQ(Text(a), u"abc");
    BSTR odd = SysAllocStringByteLen("abc", 3);
    EXPECT_EQ(SysStringByteLen(odd), 3u);
    SysFreeString(odd);
    SysFreeString(a);
    SysFreeString(b);
    SysFreeString(z);
    SysFreeString(nullptr);
}

// The number comes in as a double for all numeric types; s is read for VT_BSTR alone. Types
// without a case, such as VT_EMPTY and VT_NULL, get just their tag. The caller owns the result and
// must VariantClear one that holds a string.
VARIANT Make(VARTYPE vt, double d = 0, const char16_t* s = nullptr)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = vt;
    switch (vt) {
    case VT_I2: v.iVal = SHORT(d); break;
    case VT_I4: v.lVal = LONG(d); break;
    case VT_UI1: v.bVal = BYTE(d); break;
    case VT_R4: v.fltVal = FLOAT(d); break;
    case VT_R8: v.dblVal = d; break;
    case VT_DATE: v.date = d; break;
    case VT_BOOL: v.boolVal = d ? VARIANT_TRUE : VARIANT_FALSE; break;
    case VT_BSTR: v.bstrVal = SysAllocString(s); break;
    case VT_CY: v.cyVal.int64 = LONGLONG(d * 10000); break;
    case VT_ERROR: v.scode = SCODE(d); break;
    default: break;
    }
    return v;
}

struct ChangeCase {
    VARIANT from;
    VARTYPE to;
    USHORT flags;
    HRESULT result;
    double number;        // expected numeric value (for numeric targets)
    const char16_t* text; // expected text (for VT_BSTR)
};

TEST(Variant, ChangeTypeTable)
{
    // Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. Hex text is read as 32
    // bits, so &HFFFFFFFF is -1 while &hffff stays 65535, and &H100000000, which needs 33 bits, is
    // a type mismatch and not an overflow. True is -1, also as text unless VARIANT_ALPHABOOL is
    // set. In 45000.5 the whole part is the day and .5 is noon.
    const ChangeCase cases[] = {
        {Make(VT_I4, 42), VT_R8, 0, S_OK, 42, nullptr},
        {Make(VT_R8, 2.5), VT_I4, 0, S_OK, 2, nullptr}, // banker's rounding
        {Make(VT_R8, 3.5), VT_I4, 0, S_OK, 4, nullptr},
        {Make(VT_R8, -2.5), VT_I2, 0, S_OK, -2, nullptr},
        {Make(VT_I4, 70000), VT_I2, 0, DISP_E_OVERFLOW, 0, nullptr},
        {Make(VT_I4, -1), VT_UI1, 0, DISP_E_OVERFLOW, 0, nullptr},
        {Make(VT_R8, 1e10), VT_I4, 0, DISP_E_OVERFLOW, 0, nullptr},
        {Make(VT_BSTR, 0, u" 1,234.5 "), VT_R8, 0, S_OK, 1234.5, nullptr},
        {Make(VT_BSTR, 0, u"12abc"), VT_I4, 0, DISP_E_TYPEMISMATCH, 0, nullptr},
        {Make(VT_BSTR, 0, u""), VT_I4, 0, DISP_E_TYPEMISMATCH, 0, nullptr},
        {Make(VT_BSTR, 0, u"&H1F"), VT_I4, 0, S_OK, 31, nullptr},
        {Make(VT_BSTR, 0, u" &hffff "), VT_I4, 0, S_OK, 65535, nullptr},
        {Make(VT_BSTR, 0, u"&HFFFFFFFF"), VT_I4, 0, S_OK, -1, nullptr},
        {Make(VT_BSTR, 0, u"&O17"), VT_R8, 0, S_OK, 15, nullptr},
        {Make(VT_BSTR, 0, u"&H100000000"), VT_I4, 0, DISP_E_TYPEMISMATCH, 0, nullptr},
        {Make(VT_BSTR, 0, u"&O8"), VT_I4, 0, DISP_E_TYPEMISMATCH, 0, nullptr},
        {Make(VT_BSTR, 0, u"&H"), VT_I4, 0, DISP_E_TYPEMISMATCH, 0, nullptr},
        {Make(VT_BSTR, 0, u"true"), VT_BOOL, 0, S_OK, -1, nullptr},
        {Make(VT_BSTR, 0, u"0"), VT_BOOL, 0, S_OK, 0, nullptr},
        {Make(VT_BOOL, 1), VT_I4, 0, S_OK, -1, nullptr},
        {Make(VT_BOOL, 1), VT_BSTR, 0, S_OK, 0, u"-1"},
        {Make(VT_BOOL, 1), VT_BSTR, VARIANT_ALPHABOOL, S_OK, 0, u"True"},
        {Make(VT_I4, -17), VT_BSTR, 0, S_OK, 0, u"-17"},
        {Make(VT_R8, 0.1), VT_BSTR, 0, S_OK, 0, u"0.1"},
        {Make(VT_R8, 1.0 / 3), VT_BSTR, 0, S_OK, 0, u"0.333333333333333"},
        {Make(VT_R8, 1e20), VT_BSTR, 0, S_OK, 0, u"1E+20"},
        {Make(VT_CY, 12.5), VT_BSTR, 0, S_OK, 0, u"12.5"},
        {Make(VT_R8, 12.34567), VT_CY, 0, S_OK, 12.3457, nullptr},
        {Make(VT_DATE, 45000.5), VT_BSTR, 0, S_OK, 0, u"3/15/2023 12:00:00 PM"},
        {Make(VT_DATE, 2), VT_BSTR, 0, S_OK, 0, u"1/1/1900"},
        {Make(VT_BSTR, 0, u"2023-03-15 12:00:00"), VT_DATE, 0, S_OK, 45000.5, nullptr},
        {Make(VT_BSTR, 0, u"3/15/2023 6:00 PM"), VT_DATE, 0, S_OK, 45000.75, nullptr},
        {Make(VT_EMPTY), VT_I4, 0, S_OK, 0, nullptr},
        {Make(VT_EMPTY), VT_BSTR, 0, S_OK, 0, u""},
        {Make(VT_NULL), VT_I4, 0, DISP_E_TYPEMISMATCH, 0, nullptr},
        {Make(VT_NULL), VT_BSTR, 0, DISP_E_TYPEMISMATCH, 0, nullptr},
        {Make(VT_ERROR, 5), VT_I4, 0, DISP_E_TYPEMISMATCH, 0, nullptr},
        {Make(VT_I4, 5), VT_VARIANT + 100, 0, DISP_E_BADVARTYPE, 0, nullptr},
        {Make(VT_R8, 1.25), VT_DECIMAL, 0, S_OK, 1.25, nullptr},
    };
    int row = 0;
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(row++);
        // A plain struct copy, so both share one BSTR. Clearing from at the end of the pass frees
        // it, and the row must not be used again.
        VARIANT from = c.from;
        VARIANT out;
        VariantInit(&out);
        ASSERT_EQ(VariantChangeType(&out, &from, c.flags, c.to), c.result);
        if (SUCCEEDED(c.result)) {
            EXPECT_EQ(out.vt, c.to);
            if (c.to == VT_BSTR) {
                EXPECT_EQ(Text(out.bstrVal), c.text);
            } else {
                // A second conversion to VT_R8 lets one comparison serve integer, currency, date,
                // Boolean and decimal results.
                VARIANT r;
                VariantInit(&r);
                ASSERT_EQ(VariantChangeType(&r, &out, 0, VT_R8), S_OK);
                EXPECT_NEAR(r.dblVal, c.number, 1e-9);
            }
        } else {
            EXPECT_EQ(out.vt, VT_EMPTY);
        }
        VariantClear(&out);
        VariantClear(&from);
    }
}

TEST(Variant, InPlaceAndByReferenceConversion)
{
    VARIANT v = Make(VT_BSTR, 0, u"77");
    // Source and destination are the same variant, so the string must be read before the number
    // replaces it.
    ASSERT_EQ(VariantChangeType(&v, &v, 0, VT_I4), S_OK);
    EXPECT_EQ(v.vt, VT_I4);
    EXPECT_EQ(v.lVal, 77);
    double d = 2.75;
    VARIANT ref;
    VariantInit(&ref);
    ref.vt = VT_R8 | VT_BYREF;
    ref.pdblVal = &d;
    VARIANT out;
    VariantInit(&out);
    ASSERT_EQ(VariantChangeType(&out, &ref, 0, VT_BSTR), S_OK);
    EXPECT_EQ(Text(out.bstrVal), u"2.75");
    VariantClear(&out);
    ASSERT_EQ(VariantCopyInd(&out, &ref), S_OK);
    EXPECT_EQ(out.vt, VT_R8);
    EXPECT_EQ(out.dblVal, 2.75);
    // A VARIANT holds another one only by reference; VT_VARIANT alone is a bad type, not a
    // VARIANT read from the middle of this one.
    VARIANT inner = Make(VT_BSTR, 0, u"5");
    VARIANT byRef;
    VariantInit(&byRef);
    byRef.vt = VT_VARIANT | VT_BYREF;
    byRef.pvarVal = &inner;
    VariantClear(&out);
    ASSERT_EQ(VariantChangeType(&out, &byRef, 0, VT_I4), S_OK);
    EXPECT_EQ(out.lVal, 5);
    VARIANT bare;
    VariantInit(&bare);
    bare.vt = VT_VARIANT;
    EXPECT_EQ(VariantChangeType(&out, &bare, 0, VT_I4), DISP_E_BADVARTYPE);
    VariantClear(&inner);
}

TEST(Variant, CopyIsDeepAndClearFrees)
{
    VARIANT a = Make(VT_BSTR, 0, u"text");
    VARIANT b;
    VariantInit(&b);
    ASSERT_EQ(VariantCopy(&b, &a), S_OK);
    EXPECT_NE(a.bstrVal, b.bstrVal);
    EXPECT_EQ(Text(b.bstrVal), u"text");
    VariantClear(&a);
    EXPECT_EQ(a.vt, VT_EMPTY);
    EXPECT_EQ(Text(b.bstrVal), u"text");
    VARIANT arr;
    VariantInit(&arr);
    arr.vt = VT_ARRAY | VT_BSTR;
    arr.parray = SafeArrayCreateVector(VT_BSTR, 0, 2);
    LONG i = 1;
    // For VT_BSTR the element argument is the BSTR itself, not its address, and the array stores a
    // copy; b still owns its own. SafeArrayGetElement below takes an address and hands out a copy
    // to free.
    SafeArrayPutElement(arr.parray, &i, b.bstrVal);
    ASSERT_EQ(VariantCopy(&a, &arr), S_OK);
    EXPECT_NE(a.parray, arr.parray);
    BSTR got = nullptr;
    ASSERT_EQ(SafeArrayGetElement(a.parray, &i, &got), S_OK);
    EXPECT_EQ(Text(got), u"text");
    SysFreeString(got);
    VariantClear(&a);
    VariantClear(&arr);
    VariantClear(&b);
    VARIANT bad;
    VariantInit(&bad);
    bad.vt = 0x77;
    EXPECT_EQ(VariantClear(&bad), DISP_E_BADVARTYPE);
}

TEST(SafeArray, TwoDimensionsBoundsAndElements)
{
    // A SAFEARRAYBOUND is the element count first, then the lower bound, so {3, 1} runs from 1 to
    // 1 + 3 - 1 = 3.
    SAFEARRAYBOUND bounds[2] = {{3, 1}, {4, 0}}; // rows 1..3, columns 0..3
    SAFEARRAY* psa = SafeArrayCreate(VT_I4, 2, bounds);
    ASSERT_NE(psa, nullptr);
    EXPECT_EQ(SafeArrayGetDim(psa), 2u);
    LONG lo = 0, hi = 0;
    EXPECT_EQ(SafeArrayGetLBound(psa, 1, &lo), S_OK);
    EXPECT_EQ(SafeArrayGetUBound(psa, 1, &hi), S_OK);
    EXPECT_EQ(lo, 1);
    EXPECT_EQ(hi, 3);
    EXPECT_EQ(SafeArrayGetUBound(psa, 2, &hi), S_OK);
    EXPECT_EQ(hi, 3);
    EXPECT_EQ(SafeArrayGetLBound(psa, 3, &lo), DISP_E_BADINDEX);
    for (LONG r = 1; r <= 3; ++r)
        for (LONG c = 0; c <= 3; ++c) {
            LONG idx[2] = {r, c};
            // Each value spells its own indexes, row 2 and column 3 giving 23, so a swapped or
            // shifted element shows up.
            LONG value = r * 10 + c;
            ASSERT_EQ(SafeArrayPutElement(psa, idx, &value), S_OK);
        }
    LONG idx[2] = {2, 3};
    LONG value = 0;
    ASSERT_EQ(SafeArrayGetElement(psa, idx, &value), S_OK);
    EXPECT_EQ(value, 23);
    LONG outside[2] = {4, 0};
    EXPECT_EQ(SafeArrayGetElement(psa, outside, &value), DISP_E_BADINDEX);
    // The first dimension varies fastest in memory.
    LONG* data = nullptr;
    ASSERT_EQ(SafeArrayAccessData(psa, reinterpret_cast<void**>(&data)), S_OK);
    // The offset is (r - 1) + 3 * c: element (1,0) is at 0, (2,0) at 1 and (1,1) at 3.
    EXPECT_EQ(data[0], 10);
    EXPECT_EQ(data[1], 20);
    EXPECT_EQ(data[3], 11);
    // The data pointer holds a lock, and a locked array refuses to be destroyed; the same call
    // succeeds after SafeArrayUnaccessData.
    EXPECT_EQ(SafeArrayDestroy(psa), DISP_E_ARRAYISLOCKED);
    SafeArrayUnaccessData(psa);
    VARTYPE vt = 0;
    SafeArrayGetVartype(psa, &vt);
    EXPECT_EQ(vt, VT_I4);
    EXPECT_EQ(SafeArrayDestroy(psa), S_OK);
    EXPECT_EQ(SafeArrayCreateVector(VT_RECORD, 0, 3), nullptr);
}

TEST(SafeArray, VariantElementsRedimAndCopy)
{
    SAFEARRAY* psa = SafeArrayCreateVector(VT_VARIANT, 0, 3);
    VARIANT v = Make(VT_BSTR, 0, u"x");
    for (LONG i = 0; i < 3; ++i)
        ASSERT_EQ(SafeArrayPutElement(psa, &i, &v), S_OK);
    SAFEARRAYBOUND smaller{1, 0};
    ASSERT_EQ(SafeArrayRedim(psa, &smaller), S_OK); // frees the two cut off
    SAFEARRAYBOUND larger{5, 0};
    // Growing again must not bring the old elements back: index 0 keeps its string, while 1 to 4
    // are new and empty.
    ASSERT_EQ(SafeArrayRedim(psa, &larger), S_OK);
    SAFEARRAY* copy = nullptr;
    ASSERT_EQ(SafeArrayCopy(psa, &copy), S_OK);
    LONG i = 0;
    VARIANT got;
    VariantInit(&got);
    ASSERT_EQ(SafeArrayGetElement(copy, &i, &got), S_OK);
    EXPECT_EQ(Text(got.bstrVal), u"x");
    VariantClear(&got);
    i = 4;
    ASSERT_EQ(SafeArrayGetElement(copy, &i, &got), S_OK);
    EXPECT_EQ(got.vt, VT_EMPTY);
    SafeArrayDestroy(copy);
    SafeArrayDestroy(psa);
    VariantClear(&v);
}

TEST(Date, SystemTimeRoundTrips)
{
    // Day 0 is 1899-12-30. Before it the fraction still counts forward from midnight: -1.25 is one
    // day back, the 29th, plus a quarter of a day, 6:00. The third field of the SYSTEMTIME is the
    // day of the week, left 0 and not compared.
    struct {
        SYSTEMTIME st;
        DATE date;
    } cases[] = {
        {{1899, 12, 0, 30, 0, 0, 0, 0}, 0.0},
        {{1900, 1, 0, 1, 0, 0, 0, 0}, 2.0},
        {{1899, 12, 0, 29, 6, 0, 0, 0}, -1.25},
        {{2023, 3, 0, 15, 18, 0, 0, 0}, 45000.75},
        {{9999, 12, 0, 31, 0, 0, 0, 0}, 2958465.0},
        {{100, 1, 0, 1, 0, 0, 0, 0}, -657434.0},
    };
    for (auto& c : cases) {
        DATE d = 0;
        ASSERT_TRUE(SystemTimeToVariantTime(&c.st, &d));
        EXPECT_DOUBLE_EQ(d, c.date);
        SYSTEMTIME back{};
        ASSERT_TRUE(VariantTimeToSystemTime(c.date, &back));
        EXPECT_EQ(back.wYear, c.st.wYear);
        EXPECT_EQ(back.wMonth, c.st.wMonth);
        EXPECT_EQ(back.wDay, c.st.wDay);
        EXPECT_EQ(back.wHour, c.st.wHour);
    }
    SYSTEMTIME st{};
    ASSERT_TRUE(VariantTimeToSystemTime(45000.0, &st));
    EXPECT_EQ(st.wDayOfWeek, 3); // 2023-03-15 was a Wednesday
    SYSTEMTIME feb30{2023, 2, 0, 30, 0, 0, 0, 0};
    DATE d;
    EXPECT_FALSE(SystemTimeToVariantTime(&feb30, &d));
    EXPECT_FALSE(VariantTimeToSystemTime(3e6, &st));
    // Rounding to the second carries into the next day.
    ASSERT_TRUE(VariantTimeToSystemTime(1.9999999999, &st));
    // 1.9999999999 lies about 9 microseconds before day 2, which is 1 January 1900, so rounding
    // gives the 1st at hour 0 and not the 31st at 23:59:60.
    EXPECT_EQ(st.wDay, 1);
    EXPECT_EQ(st.wHour, 0);
}

TEST(ErrorInfo, SetAndGetHandsOverOnce)
{
    ICreateErrorInfo* create = nullptr;
    ASSERT_EQ(CreateErrorInfo(&create), S_OK);
    OLECHAR source[] = u"QvCalc.Application";
    OLECHAR desc[] = u"The sheet is protected.";
    create->SetSource(source);
    create->SetDescription(desc);
    IErrorInfo* info = nullptr;
    ASSERT_EQ(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info)), S_OK);
    create->Release();
    ASSERT_EQ(SetErrorInfo(0, info), S_OK);
    info->Release();
    IErrorInfo* got = nullptr;
    ASSERT_EQ(GetErrorInfo(0, &got), S_OK);
    BSTR d = nullptr;
    got->GetDescription(&d);
    EXPECT_EQ(Text(d), desc);
    SysFreeString(d);
    got->Release();
    // GetErrorInfo empties the slot as it hands the object over. Before this call got still holds
    // the old pointer, so the null check proves that it was written.
    EXPECT_EQ(GetErrorInfo(0, &got), S_FALSE);
    EXPECT_EQ(got, nullptr);
}

TEST(Dispatch, GetParamByPositionAndName)
{
    VARIANT args[3];
    // Arguments are stored last first, with named ones at the front: position p is at index 3 - 1
    // - p, so 0 reads args[2] and 1 reads args[1].
    args[0] = Make(VT_I4, 3);                  // named: DISPID 7
    args[1] = Make(VT_BSTR, 0, u"12");         // second positional
    args[2] = Make(VT_R8, 1.5);                // first positional
    DISPID named[1] = {7};
    DISPPARAMS params{args, named, 3, 1};
    VARIANT out;
    UINT err = 99;
    ASSERT_EQ(DispGetParam(&params, 0, VT_R8, &out, &err), S_OK);
    EXPECT_EQ(out.dblVal, 1.5);
    ASSERT_EQ(DispGetParam(&params, 1, VT_I4, &out, &err), S_OK);
    EXPECT_EQ(out.lVal, 12);
    // 7 is beyond the two positional arguments, so it is looked up among the named DISPIDs and
    // finds args[0]. In the next call 2 matches neither.
    ASSERT_EQ(DispGetParam(&params, 7, VT_I2, &out, &err), S_OK);
    EXPECT_EQ(out.iVal, 3);
    EXPECT_EQ(DispGetParam(&params, 2, VT_I4, &out, &err), DISP_E_PARAMNOTFOUND);
    VariantClear(&args[1]);
    args[1] = Make(VT_BSTR, 0, u"abc");
    EXPECT_EQ(DispGetParam(&params, 1, VT_I4, &out, &err), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(err, 1u);
    VariantClear(&args[1]);
}

} // namespace
