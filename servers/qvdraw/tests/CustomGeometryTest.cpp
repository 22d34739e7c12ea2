/*
 * Feeds custom geometry to an auto shape in two ways: as numbered properties that BuildShape turns
 * into a path, and through builder objects that a library creates by name and that draw into a
 * curve. Simple properties hold a number, and complex ones hold an allocated byte block made by
 * Array and Block. The vertex and segment blocks must both be set before BuildShape can succeed.
 */
#include "servers/qvdraw/tests/RecordingGraphics.h"
#include "servers/qvdraw/tests/ServerFixture.h"

#include "platform/com/OleAuto.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using namespace qvdraw_test;

namespace {

// Allocates at least one byte, so an empty property still has a real pointer. The tests do not
// free the block after passing it to SetComplexProperty, while blocks returned by
// GetComplexProperty are freed by the caller.
BYTE* Block(const std::vector<BYTE>& bytes)
{
    auto* b = static_cast<BYTE*>(CoTaskMemAlloc(bytes.size() ? bytes.size() : 1));
    if (!bytes.empty())
        std::memcpy(b, bytes.data(), bytes.size());
    return b;
}

// An MS-ODRAW array: count, count allocated, element size, then the elements.
std::vector<BYTE> Array(std::uint16_t size, std::initializer_list<int> values, int valuesPerElement)
{
    std::vector<BYTE> b;
    // The list is flat, so six numbers at two per element make three vertices. The element size
    // goes into the header as given and is not derived from this.
    const std::uint16_t count = std::uint16_t(values.size() / size_t(valuesPerElement));
    for (std::uint16_t v : {count, count, size}) {
        b.push_back(BYTE(v));
        b.push_back(BYTE(v >> 8));
    }
    for (int v : values) {
        b.push_back(BYTE(v & 0xFF));
        b.push_back(BYTE((v >> 8) & 0xFF));
    }
    return b;
}

} // namespace

using CustomGeometry = ServerTest;

TEST_F(CustomGeometry, PropertiesAndBuildingAShape)
{
    Ref<IDrawing> shape;
    ASSERT_EQ(Create(CLSID_AutoShape, &shape), S_OK);
    Ref<ICustomGeometry> geometry;
    ASSERT_EQ(shape.As(&geometry.p), S_OK);
    Ref<IUnknown> a, b;
    geometry.As(&a.p);
    shape.As(&b.p);
    EXPECT_EQ(a.p, b.p); // the aggregate's identity is the shape's
    LONG v = 0;
    EXPECT_EQ(geometry->GetProperty(400, &v), S_FALSE);
    // A property that was never set differs from an empty one: here S_FALSE with -1, below
    // E_INVALIDARG, because 400 then holds a block and not a number.
    EXPECT_EQ(v, -1);
    EXPECT_EQ(geometry->BuildShape(0), E_FAIL);
    geometry->SetComplexProperty(400, 0, Block({}));
    EXPECT_EQ(geometry->GetProperty(400, &v), E_INVALIDARG);
    LONG count = 9;
    BYTE* data = nullptr;
    ASSERT_EQ(geometry->GetComplexProperty(400, &count, &data), S_OK);
    EXPECT_EQ(count, 0);
    CoTaskMemFree(data);
    // Setting a number replaces the empty block under the same id, so the simple read works again.
    geometry->SetProperty(400, 7);
    EXPECT_EQ(geometry->GetProperty(400, &v), S_OK);

    // A triangle in the 100-unit square.
    geometry->SetProperty(322, 100);
    geometry->SetProperty(323, 100);
    const std::vector<BYTE> vx = Array(0xFFF0, {0, 100, 50, 0, 100, 100}, 2);
    // After the move, 0x0002 draws two lines and uses up the three vertices. Then 0x6001 closes
    // the path and 0x8000 ends it.
    const std::vector<BYTE> sg = Array(2, {0x4000, 0x0002, 0x6001, 0x8000}, 1);
    geometry->SetComplexProperty(325, LONG(vx.size()), Block(vx));
    EXPECT_EQ(geometry->BuildShape(0), E_FAIL); // 326 missing
    geometry->SetComplexProperty(326, LONG(sg.size()), Block(sg));
    ASSERT_EQ(geometry->BuildShape(0), S_OK);
    LONG type = 0;
    shape->get_ShapeType(&type);
    EXPECT_EQ(type, 100);
    _tagAARect_i box{0, 0, 200, 100};
    shape->SetBox(&box);
    RecordingGraphics g;
    shape->Draw(&g);
    int moves = 0;
    for (const std::string& c : g.calls)
        moves += c.rfind("M ", 0) == 0;
    EXPECT_EQ(moves, 1);
}

TEST_F(CustomGeometry, LibraryBuildersDrawIntoCurves)
{
    Ref<IDrawingsLibraryX> lib;
    ASSERT_EQ(Create(CLSID_DrawingsLibraryX, &lib), S_OK);
    LONG version = 0;
    lib->version(&version);
    EXPECT_EQ(version, 1);
    BSTR lower = SysAllocString(u"dgxio::cgbuilder12");
    IUnknown* none = nullptr;
    // Names are matched by case: cgbuilder12 is refused here, while CGBuilder12 is accepted
    // further down.
    EXPECT_EQ(lib->create(lower, 0, nullptr, &none), E_INVALIDARG);
    SysFreeString(lower);

    BSTR name = SysAllocString(u"dgxio::CGBuilder11");
    Ref<IUnknown> unk;
    ASSERT_EQ(lib->create(name, 0, nullptr, &unk), S_OK);
    SysFreeString(name);
    Ref<IDrawingsIOVMLCGBuilder> vml;
    ASSERT_EQ(unk.As(&vml.p), S_OK);
    // The call answers E_NOTIMPL, but Build still succeeds afterwards and leaves at least one
    // subpath in the curve.
    EXPECT_EQ(vml->SetText(u"path", u"m0,0l21600,0,21600,21600xe"), E_NOTIMPL);
    VARIANT bad;
    VariantInit(&bad);
    bad.vt = VT_BSTR;
    // A string variant is refused where a number is expected, even though the name is given.
    EXPECT_EQ(vml->SetNumber(u"x", bad), E_INVALIDARG);
    Ref<IDrawing> curve;
    ASSERT_EQ(Create(CLSID_Curve, &curve), S_OK);
    EXPECT_EQ(vml->Build(0, 0, 100, 50, curve), S_OK);
    Ref<ICurve> c;
    curve.As(&c.p);
    LONG n = 0;
    c->get_SubpathCount(&n);
    EXPECT_GE(n, 1);

    Ref<IDrawing> shape;
    ASSERT_EQ(Create(CLSID_AutoShape, &shape), S_OK);
    Ref<IDrawingsLibraryE> e;
    ASSERT_EQ(shape.As(&e.p), S_OK);
    Ref<IUnknown> lib2;
    ASSERT_EQ(e->comeon(&lib2), S_OK);
    Ref<IDrawingsLibraryX> x;
    // The library reached through the shape offers the same interface as the one created by class
    // id, so builders can come from either.
    EXPECT_EQ(lib2.As(&x.p), S_OK);
    BSTR n12 = SysAllocString(u"dgxio::CGBuilder12");
    Ref<IUnknown> b12;
    ASSERT_EQ(x->create(n12, 0, nullptr, &b12), S_OK);
    SysFreeString(n12);
    Ref<IDrawingsIOXCGBuilder> xml;
    ASSERT_EQ(b12.As(&xml.p), S_OK);
    LONG index = 0;
    // A guide needs a formula: the empty one fails, and the builder can still be used afterwards.
    EXPECT_EQ(xml->AddGuide(u"g", u"", &index), E_FAIL);
    EXPECT_EQ(xml->AddPathCommand(6, nullptr, 0), S_OK);
    EXPECT_EQ(xml->Build(0, 0, 10, 10, shape), S_OK); // an auto shape has no curve: nothing drawn
}
