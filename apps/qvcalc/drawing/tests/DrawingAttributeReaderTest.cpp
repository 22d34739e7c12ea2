// The drawing-object attribute reader over a set of attributes: fill types by range, line
// styles, the font record's defaults, and nothing but defaults without a set.
#include "apps/qvcalc/drawing/DrawingAttributeReader.h"

#include "support/graphics/public/DrawingTypes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

namespace {

// An attribute table; a missing attribute reads as -1 with S_FALSE, as the drawing server's does.
class FakeSet final : public IAttributeSet {
public:
    // Values by attribute id. A LONG_PTR holds a plain number, the bits of a double or a pointer
    // to text, depending on the attribute.
    std::map<LONG, LONG_PTR> values;
    ULONG refs = 1;
    STDMETHODIMP QueryInterface(REFIID, void** ppv) override
    {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
    STDMETHODIMP_(ULONG) Release() override { return --refs; }
    STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetParentSet(IAttributeSet** p) override
    {
        *p = nullptr;
        return S_OK;
    }
    STDMETHODIMP SetParentSet(IAttributeSet*) override { return S_OK; }
    STDMETHODIMP GetAttribute1(LONG id, LONG_PTR* v) override
    {
        auto it = values.find(id);
        *v = it == values.end() ? -1 : it->second;
        return it == values.end() ? S_FALSE : S_OK;
    }
    // The getters share one lookup, so the tests do not depend on which of them the reader calls.
    STDMETHODIMP GetAttribute2(LONG id, LONG_PTR* v) override { return GetAttribute1(id, v); }
    STDMETHODIMP GetAttribute(LONG id, LONG, LONG_PTR* v) override { return GetAttribute1(id, v); }
    STDMETHODIMP SetAttribute(LONG id, LONG_PTR v) override
    {
        values[id] = v;
        return S_OK;
    }
    STDMETHODIMP RemoveAttribute(LONG id) override
    {
        values.erase(id);
        return S_OK;
    }
    STDMETHODIMP Combine(IAttributeSet*, LONG) override { return E_NOTIMPL; }
    STDMETHODIMP Clone(IAttributeSet**) override { return E_NOTIMPL; }
    STDMETHODIMP _dump(LONG) override { return S_OK; }
    STDMETHODIMP Clear() override
    {
        values.clear();
        return S_OK;
    }
    STDMETHODIMP _NewEnum(IUnknown**) override { return E_NOTIMPL; }
};

TEST(DrawingAttributeReader, FillTypesLineStylesAndAngles)
{
    // Both ends of each range are tried: 1 and 3 give 5, 4 and 7 give 2, and 8, just past the last
    // range, gives -1.
    const struct {
        LONG_PTR type;
        LONG expected;
    } fills[] = {{0, 0}, {1, 5}, {3, 5}, {4, 2}, {7, 2}, {8, -1}};
    for (const auto& c : fills) {
        FakeSet set;
        set.values[384] = c.type;
        EXPECT_EQ(CSDrawingAttributeReader(&set).GetFillType(), c.expected) << c.type;
    }
    FakeSet set;
    // The same value a missing attribute reads as, but stored, so it comes with S_OK. The two line
    // style getters answer it differently, with 1 and 0.
    set.values[461] = -1;
    set.values[1103] = 0x12345;
    double angle = -45.7;
    LONG_PTR bits = 0;
    // The attribute carries the double's bits, not a converted number. The copy needs a LONG_PTR
    // of eight bytes, as on 64-bit Windows.
    std::memcpy(&bits, &angle, sizeof angle);
    set.values[395] = bits;
    {
        // The inner block destroys the reader before the set's reference count is checked.
        CSDrawingAttributeReader reader(&set);
        EXPECT_EQ(reader.GetLineStyle(), 1);
        EXPECT_EQ(reader.GetLineStyleOrZero(), 0);
        // Only the low 16 bits are kept: 0x12345 becomes 0x2345.
        EXPECT_EQ(reader.GetTextAttribute1103(), 0x2345);
        EXPECT_EQ(reader.GetFillAngle(), -45) << "toward zero";
        EXPECT_EQ(reader.GetFillType(), 0) << "unset";
    }
    EXPECT_EQ(set.refs, 1u) << "the reader lets go of the set";
}

TEST(DrawingAttributeReader, FontDefaultsAndNoSet)
{
    FakeSet set;
    set.values[1104] = 700;
    set.values[1105] = -3;
    const char16_t* longFace = u"A face name that runs on well past thirty-one characters";
    // The set stores the pointer and not the text, so the characters must outlive it; a literal
    // does.
    set.values[1113] = reinterpret_cast<LONG_PTR>(longFace);
    LOGFONTW font = CSDrawingAttributeReader(&set).GetFontRecord();
    EXPECT_EQ(font.lfHeight, 10) << "size unset";
    EXPECT_EQ(font.lfWeight, 700);
    EXPECT_EQ(font.lfItalic, 0) << "a negative value";
    // lfFaceName has room for 32 characters including the terminator, so a longer name is cut to
    // 31.
    EXPECT_EQ(std::u16string(font.lfFaceName), std::u16string(longFace).substr(0, 31));
    set.values.erase(1113);
    // With the attribute gone the face falls back to a default, as the height did above.
    EXPECT_EQ(std::u16string(CSDrawingAttributeReader(&set).GetFontRecord().lfFaceName), u"Arial");

    CSDrawingAttributeReader none(nullptr);
    EXPECT_EQ(none.GetFillColor(), 0);
    EXPECT_EQ(none.GetLineColor(), 0);
    EXPECT_EQ(none.GetFillType(), 0);
    // Without a set the font defaults do not apply either: the height is 0 and not 10, and the
    // face is empty and not Arial.
    const LOGFONTW empty = none.GetFontRecord();
    EXPECT_EQ(empty.lfHeight, 0) << "zero-filled";
    EXPECT_EQ(empty.lfFaceName[0], 0);
}

} // namespace
