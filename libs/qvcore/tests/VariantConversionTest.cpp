#include "libs/qvcore/controls/VariantConversion.h"

#include "platform/com/ComDef.h"

#include <gtest/gtest.h>

namespace {

struct Index {
    int isIndex = -1;
    CString name;
    LONG index = -7;
};

Index Convert(const VARIANT& v)
{
    Index r;
    EXPECT_EQ(Variant2Index(v, r.isIndex, r.name, r.index), 1);
    return r;
}

} // namespace

TEST(VariantConversion, NumbersAreIndexesAndTextIsAName)
{
    VARIANT v;
    VariantInit(&v);
    Index r = Convert(v); // empty: the COM conversion gives 0
    EXPECT_EQ(r.isIndex, 1);
    EXPECT_EQ(r.index, 0);

    v.vt = VT_R8;
    v.dblVal = 3.0;
    r = Convert(v);
    EXPECT_EQ(r.isIndex, 1);
    EXPECT_EQ(r.index, 3);

    VARIANT text;
    VariantInit(&text);
    text.vt = VT_BSTR;
    text.bstrVal = SysAllocString(u"3");
    r = Convert(text);
    EXPECT_EQ(r.isIndex, 0);
    EXPECT_EQ(r.name, u"3");

    // A name outside any ANSI code page stays as it was.
    VariantClear(&text);
    text.vt = VT_BSTR;
    text.bstrVal = SysAllocString(u"\u0416\u4e2d\u0394 sheet");
    r = Convert(text);
    EXPECT_EQ(r.name, u"\u0416\u4e2d\u0394 sheet");

    // By reference to a variant: the referenced one counts.
    VARIANT ref;
    VariantInit(&ref);
    ref.vt = VT_BYREF | VT_VARIANT;
    ref.pvarVal = &text;
    r = Convert(ref);
    EXPECT_EQ(r.isIndex, 0);
    EXPECT_EQ(r.name, u"\u0416\u4e2d\u0394 sheet");

    // Other by-reference types go through the COM conversion as they are.
    LONG seven = 7;
    VARIANT byRefLong;
    VariantInit(&byRefLong);
    byRefLong.vt = VT_BYREF | VT_I4;
    byRefLong.plVal = &seven;
    r = Convert(byRefLong);
    EXPECT_EQ(r.isIndex, 1);
    EXPECT_EQ(r.index, 7);

    // A wide-string pointer is text.
    VARIANT wide;
    VariantInit(&wide);
    wide.vt = VT_LPWSTR;
    wide.byref = const_cast<char16_t*>(u"Chart 1");
    r = Convert(wide);
    EXPECT_EQ(r.isIndex, 0);
    EXPECT_EQ(r.name, u"Chart 1");

    // A value with no integer form (an out-of-range number) is a name: its text.
    VARIANT big;
    VariantInit(&big);
    big.vt = VT_R8;
    big.dblVal = 1e12;
    r = Convert(big);
    EXPECT_EQ(r.isIndex, 0);
    EXPECT_FALSE(r.name.IsEmpty());
    VariantClear(&text);
}

TEST(VariantConversion, StringsAndErrors)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = -42;
    _bstr_t out;
    _com_error error;
    EXPECT_EQ(Variant2String(v, out, &error), 1);
    EXPECT_EQ(std::u16string(static_cast<const WCHAR*>(out)), u"-42");

    VARIANT ref;
    VariantInit(&ref);
    ref.vt = VT_BYREF | VT_VARIANT;
    ref.pvarVal = &v;
    EXPECT_EQ(Variant2String(ref, out, &error), 1);
    EXPECT_EQ(std::u16string(static_cast<const WCHAR*>(out)), u"-42");

    // An interface without a value has no text: the error comes back, nothing escapes.
    VARIANT none;
    VariantInit(&none);
    none.vt = VT_UNKNOWN;
    none.punkVal = nullptr;
    EXPECT_EQ(Variant2String(none, out, &error), 0);
    EXPECT_TRUE(FAILED(error.Error()));
    EXPECT_EQ(Variant2String(none, out, nullptr), 0);
}
