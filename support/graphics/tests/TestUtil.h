// Helpers of the graphics component's tests: the registered server in a private registry, an
// attribute-set double, pixels of surfaces and tolerant picture comparison.
#pragma once

#include "platform/atl/AtlBase.h"
#include "platform/com/ComImpl.h"
#include "platform/gdi/Gdi.h"
#include "support/graphics/pool/Picture.h"
#include "support/graphics/public/GraphicsInterfaces.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

STDAPI DllRegisterServer();
STDAPI DllUnregisterServer();

namespace gfx_test {

using ATL::CComBSTR;
using ATL::CComPtr;
using ATL::CComQIPtr;

// The process id and a random number keep test programs running side by side out of each other's
// directories. The caller removes the directory.
inline std::filesystem::path MakeTempDir(const std::string& tag)
{
    std::random_device rd;
    auto dir = std::filesystem::temp_directory_path() /
               ("qvgfx_" + tag + "_" + std::to_string(::getpid()) + "_" + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    return dir;
}

// Widens byte by byte without decoding, so it fits ASCII text only.
inline std::u16string U16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// A file that cannot be opened gives an empty vector, not an error; ExpectMatchesReference relies
// on this to report a missing reference.
inline std::vector<uint8_t> ReadFile(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteFile(const std::filesystem::path& p, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Attributes carry a float as its bit pattern, not as a rounded number: 1.0f becomes 0x3F800000.
// Going through an unsigned type keeps the sign bit from spreading into the upper half of a 64-bit
// LONG_PTR.
inline LONG_PTR Float(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return LONG_PTR(bits);
}

// A fixture with the server registered in a private registry, so that COM creation by class id
// goes through the real registration.
// Registered once for the test program (registry writes are slow).
class ServerTest : public ::testing::Test {
protected:
    // GoogleTest runs this once for a test suite, ahead of its first test. The variable has to be
    // set before the server registers, so that the entries land in the private directory.
    static void SetUpTestSuite()
    {
        s_dir = MakeTempDir("reg");
        ::setenv("QV_CONFIG_DIR", s_dir.c_str(), 1);
        ASSERT_EQ(DllRegisterServer(), S_OK);
    }
    static void TearDownTestSuite()
    {
        // Unregisters while the variable still points at the private registry; the directory goes
        // last.
        DllUnregisterServer();
        ::unsetenv("QV_CONFIG_DIR");
        std::filesystem::remove_all(s_dir);
    }
    // EXPECT and not ASSERT, because ASSERT can only leave functions returning void. A failed
    // creation is recorded and the returned pointer is null.
    template <class T>
    CComPtr<T> Create(REFCLSID clsid)
    {
        CComPtr<T> p;
        EXPECT_EQ(p.CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER), S_OK);
        return p;
    }
    static inline std::filesystem::path s_dir;
};

// An attribute set of the drawing server's kind, for the tests.
class TestAttributes final : public qvcom::ComImpl<IAttributeSet> {
public:
    // Later duplicates of an id in the list win. The set keeps a reference to its parent.
    static CComPtr<IAttributeSet> Make(std::initializer_list<std::pair<LONG, LONG_PTR>> values = {},
                                       IAttributeSet* parent = nullptr)
    {
        auto* s = new TestAttributes;
        for (auto [id, v] : values)
            s->m_values[id] = v;
        s->m_parent = parent;
        // The smart pointer adds its own reference and Release gives up the one the object was
        // made with, so the caller's pointer is left as the owner.
        CComPtr<IAttributeSet> p(s);
        s->Release();
        return p;
    }
    // Values are reached through the interface's own methods; the late-bound IDispatch route is
    // not implemented.
    STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }
    STDMETHODIMP GetParentSet(IAttributeSet** pp) override
    {
        *pp = m_parent.p;
        return S_OK;
    }
    STDMETHODIMP SetParentSet(IAttributeSet* p) override
    {
        m_parent = p;
        return S_OK;
    }
    // Looks in this set alone. A missing id gives -1 with S_FALSE, so a stored -1 can still be
    // told apart by its S_OK.
    STDMETHODIMP GetAttribute1(LONG id, LONG_PTR* v) override
    {
        auto it = m_values.find(id);
        *v = it == m_values.end() ? -1 : it->second;
        return it == m_values.end() ? S_FALSE : S_OK;
    }
    // The set's own value hides that of its parent, and the search climbs until a set has the id
    // or no parent is left. The chain of parents must therefore not form a loop.
    STDMETHODIMP GetAttribute2(LONG id, LONG_PTR* v) override
    {
        if (GetAttribute1(id, v) == S_OK)
            return S_OK;
        return m_parent ? m_parent->GetAttribute2(id, v) : S_FALSE;
    }
    // A nonzero look includes the parents.
    STDMETHODIMP GetAttribute(LONG id, LONG look, LONG_PTR* v) override
    {
        return look ? GetAttribute2(id, v) : GetAttribute1(id, v);
    }
    STDMETHODIMP SetAttribute(LONG id, LONG_PTR v) override
    {
        m_values[id] = v;
        return S_OK;
    }
    // Removing an absent id succeeds too. Afterwards GetAttribute2 may find a parent's value for
    // it.
    STDMETHODIMP RemoveAttribute(LONG id) override
    {
        m_values.erase(id);
        return S_OK;
    }
    STDMETHODIMP Combine(IAttributeSet*, LONG) override { return E_NOTIMPL; }
    STDMETHODIMP Clone(IAttributeSet**) override { return E_NOTIMPL; }
    STDMETHODIMP _dump(LONG) override { return S_OK; }
    // The parent stays, so its values can still be found.
    STDMETHODIMP Clear() override
    {
        m_values.clear();
        return S_OK;
    }
    STDMETHODIMP _NewEnum(IUnknown**) override { return E_NOTIMPL; }

private:
    std::map<LONG, LONG_PTR> m_values;
    CComPtr<IAttributeSet> m_parent;
};

// A surface of the component with its DC, cleared to white.
struct Canvas {
    CComPtr<ISurface> surface;
    HDC dc = nullptr;
    int width = 0, height = 0;

    // The surface must not be null, as it is used at once. The DC taken here is held until the
    // destructor gives it back.
    Canvas(CComPtr<ISurface> s, int w, int h) : surface(std::move(s)), width(w), height(h)
    {
        EXPECT_EQ(surface->CreateSurface32(w, h), S_OK);
        surface->GetDC(&dc);
    }
    ~Canvas()
    {
        if (surface)
            surface->ReleaseDC(dc);
    }
    // A COLORREF has red in its low byte, unlike the values of pixels(), so the two cannot be
    // compared directly.
    COLORREF at(int x, int y) const { return GetPixel(dc, x, y); }
    // Top-down 0x00RRGGBB pixels.
    std::vector<uint32_t> pixels() const
    {
        BYTE* dib = nullptr;
        std::vector<uint32_t> out;
        // An empty result counts as entirely different in DifferentShare, so a failed lock cannot
        // pass for a match.
        if (surface->LockBits(&dib) != S_OK)
            return out;
        const auto* rows = reinterpret_cast<const uint32_t*>(dib + sizeof(BITMAPINFOHEADER));
        // The DIB is stored from the bottom up: with a height of 2 and a width of 3, y = 0 reads
        // from index (2 - 1 - 0) * 3 = 3.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                out.push_back(rows[size_t(height - 1 - y) * size_t(width) + size_t(x)] & 0xFFFFFF);
        surface->UnlockBits();
        return out;
    }
};

// The largest difference among the three channels: 0x102030 against 0x10252E differs by 0, 5 and
// 2, which gives 5. The top byte is ignored.
inline int ChannelDiff(uint32_t a, uint32_t b)
{
    int d = 0;
    for (int s = 0; s < 24; s += 8)
        d = std::max(d, std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)));
    return d;
}

// Share of pixels whose channels differ by more than `tolerance`.
inline double DifferentShare(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int tolerance)
{
    // This also keeps the division below from dividing by zero.
    if (a.size() != b.size() || a.empty())
        return 1.0;
    size_t bad = 0;
    for (size_t i = 0; i < a.size(); ++i)
        if (ChannelDiff(a[i], b[i]) > tolerance)
            ++bad;
    return double(bad) / double(a.size());
}

// Compares with tests/data/<name>.png; QV_UPDATE_REFERENCES=1 writes it instead (look at it
// before committing).
inline void ExpectMatchesReference(const Canvas& c, const std::string& name)
{
    std::string path = std::string(QV_TEST_DATA_DIR) + "/" + name + ".png";
    std::vector<uint32_t> px = c.pixels();
    if (const char* u = std::getenv("QV_UPDATE_REFERENCES"); u && std::string(u) == "1") {
        CComBSTR file(U16(path).c_str());
        ASSERT_EQ(c.surface->SaveFile(file), S_OK);
        return;
    }
    std::vector<uint8_t> bytes = ReadFile(path);
    auto ref = qvgfx::Picture::decode(bytes, u"");
    ASSERT_TRUE(ref) << "missing reference " << path;
    auto r = ref->raster();
    // The sizes are compared apart from the pixels, since DifferentShare sees only their number: 4
    // by 2 and 2 by 4 both have 8.
    ASSERT_EQ(r->width, c.width);
    ASSERT_EQ(r->height, c.height);
    std::vector<uint32_t> want;
    for (uint32_t p : r->px)
        want.push_back(p & 0xFFFFFF);
    // For 100 by 100 pixels, 99 may differ by more than 40 in some channel; the 100th fails the
    // test.
    EXPECT_LT(DifferentShare(px, want, 40), 0.01) << name;
}

// A plain PNG of one colour made by the component's encoder.
inline std::vector<uint8_t> SolidPng(int w, int h, uint32_t rgb)
{
    auto r = qvgfx::Raster::make(w, h);
    for (uint32_t& p : r->px)
        p = 0xFF000000u | rgb;
    auto pic = qvgfx::Picture::fromRaster(r);
    int actual = 0;
    return pic->encode(QVIMAGE_PNG, &actual);
}

// Finding the interpreter does not show that its PIL module is there, so the import is tried as
// well.
inline bool HavePeers()
{
    return ::access("/usr/bin/convert", X_OK) == 0 && ::access("/usr/bin/python3", X_OK) == 0 &&
           std::system("/usr/bin/python3 -c 'import PIL' >/dev/null 2>&1") == 0;
}

} // namespace gfx_test
