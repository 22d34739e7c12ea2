/*
 * Turns geometry descriptions from outside into shapes, along two routes. CDgsLibX creates a
 * builder by name; the caller feeds it guides and path commands, or named text and numbers, and
 * Build then applies the result to a target drawing. CCustomGeometryImpl instead collects numbered
 * properties for the shape that aggregates it, and BuildShape turns them into a strategy installed
 * on that shape. On both routes the setters only gather input, so the build call has to come last.
 */
#include "servers/qvdraw/autoshape/CustomGeometry.h"

#include "platform/com/ObjBase.h"
#include "servers/qvdraw/autoshape/AutoShape.h"
#include "servers/qvdraw/preset-engine/BinaryGeometry.h"
#include "servers/qvdraw/preset-engine/Builders.h"

#include <cstring>
#include <string_view>

namespace qvdraw {

namespace {

// The DrawingML geometry builder.
class CGBuilder12 : public ComRoot, public IDrawingsIOXCGBuilder {
public:
    virtual ~CGBuilder12() = default;
    HRESULT InternalQueryInterface(REFIID iid, void** pp)
    {
        if (iid == IID_IUnknown || iid == qvcom::uuid_of<IDrawingsIOXCGBuilder>())
            return Answer<IDrawingsIOXCGBuilder>(this, pp);
        return E_NOINTERFACE;
    }
    STDMETHOD(AddGuide)(const OLECHAR* name, const OLECHAR* formula, LONG* pIndex) override
    {
        // The index is written even on failure, where it is negative.
        if (!name || !formula || !pIndex)
            return E_INVALIDARG;
        *pIndex = m_builder.add_guide(name, formula);
        return *pIndex < 0 ? E_FAIL : S_OK;
    }
    STDMETHOD(Reserved)(LONG, LONG) override { return S_OK; }
    STDMETHOD(FindGuide)(const OLECHAR* name, LONG* pIndex) override
    {
        if (!name || !pIndex)
            return E_INVALIDARG;
        *pIndex = m_builder.find_guide(name);
        return *pIndex < 0 ? E_FAIL : S_OK;
    }
    STDMETHOD(AddValuePair)(LONG_PTR px, LONG_PTR py, LONG_PTR, LONG_PTR, LONG_PTR) override
    {
        // The first two arguments are addresses of doubles carried as integers. If either is null
        // nothing is added, yet the call succeeds; the last three are ignored.
        if (px && py)
            m_builder.add_path_extent(reinterpret_cast<const double*>(px), reinterpret_cast<const double*>(py));
        return S_OK;
    }
    STDMETHOD(AddPathCommand)(LONG command, const LONG* operands, LONG count) override
    {
        // Operands are passed on as unsigned values with their bits unchanged, so -1 arrives as
        // 4294967295. With a null array the command is added without operands.
        std::vector<UINT32> ids;
        for (LONG i = 0; operands && i < count; ++i)
            ids.push_back(UINT32(operands[i]));
        m_builder.add_path_command(command, ids.data(), UINT32(ids.size()));
        return S_OK;
    }
    STDMETHOD(Build)(double x0, double y0, double x1, double y1, IDrawing* pTarget) override
    {
        if (!pTarget)
            return E_INVALIDARG;
        m_builder.build(pTarget, {x0, y0, x1, y1});
        const INT32 status = m_builder.status();
        // A geometry that yields no curve counts as built; any other non-zero status is a failure.
        return status == 0 || status == qvo::shp::imp::status_no_curve ? S_OK : E_FAIL;
    }

private:
    qvo::shp::imp::v12::C_cgbuild m_builder;
};

// Converts UTF-16 text to UTF-8 for the builder, one unit at a time, into one, two or three bytes.
// For 0xE9 the two-byte branch gives 0xC3 (0xC0 with 3) and 0xA9 (0x80 with 0x29). A null pointer
// gives an empty string.
std::string Narrow(const OLECHAR* s)
{
    std::string out;
    for (; s && *s; ++s) {
        const char32_t c = *s;
        if (c < 0x80) {
            out.push_back(char(c));
        } else if (c < 0x800) {
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else {
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// The VML geometry builder.
class CGBuilder11 : public ComRoot, public IDrawingsIOVMLCGBuilder {
public:
    virtual ~CGBuilder11() = default;
    HRESULT InternalQueryInterface(REFIID iid, void** pp)
    {
        if (iid == IID_IUnknown || iid == qvcom::uuid_of<IDrawingsIOVMLCGBuilder>())
            return Answer<IDrawingsIOVMLCGBuilder>(this, pp);
        return E_NOINTERFACE;
    }
    // The text is taken; the answer is E_NOTIMPL, as callers expect.
    STDMETHOD(SetText)(const OLECHAR* name, const OLECHAR* value) override
    {
        if (!name || !value)
            return E_INVALIDARG;
        m_builder.set_attribute(Narrow(name), Narrow(value));
        return E_NOTIMPL;
    }
    STDMETHOD(SetNumber)(const OLECHAR* name, VARIANT value) override
    {
        const std::string n = Narrow(name);
        if (!name || n.empty())
            return E_INVALIDARG;
        // Only these two variant types are taken and nothing is converted: a VT_I2 or a string is
        // refused.
        if (value.vt == VT_I4)
            m_builder.set_integer(n, value.lVal);
        else if (value.vt == VT_R8)
            m_builder.set_real(n, value.dblVal);
        else
            return E_INVALIDARG;
        return S_OK;
    }
    STDMETHOD(Build)(double x0, double y0, double x1, double y1, IDrawing* pTarget) override
    {
        if (!pTarget)
            return E_INVALIDARG;
        m_builder.build(pTarget, {x0, y0, x1, y1});
        const INT32 status = m_builder.status();
        return status == 0 || status == qvo::shp::imp::status_no_curve ? S_OK : E_FAIL;
    }

private:
    qvo::shp::imp::v11::C_cgbuild m_builder;
};

} // namespace

// ---- custom geometry ----

CCustomGeometryImpl::~CCustomGeometryImpl() = default;

HRESULT CCustomGeometryImpl::InternalQueryInterface(REFIID iid, void** pp)
{
    if (iid == IID_IUnknown || iid == qvcom::uuid_of<ICustomGeometry>())
        return Answer<ICustomGeometry>(this, pp);
    return E_NOINTERFACE;
}

STDMETHODIMP CCustomGeometryImpl::BuildShape(LONG)
{
    // Vertices (325) and segments (326) are both required in the end, as the blob calls below fail
    // if one is missing.
    if (!m_properties.count(325) && !m_properties.count(326))
        return E_FAIL;
    // Reads a plain number for the bounds. A property that was never set counts as 0, while one
    // stored as a blob is an error.
    auto value = [&](LONG id, INT32& out) {
        auto it = m_properties.find(id);
        if (it == m_properties.end()) {
            out = 0;
            return true;
        }
        if (it->second.complex)
            return false;
        out = it->second.value;
        return true;
    };
    // The stricter counterpart for blobs: a missing property fails just as a plain number does.
    auto blob = [&](LONG id, qvo::shp::ref<qvo::arg::I_buff>& out) {
        auto it = m_properties.find(id);
        if (it == m_properties.end() || !it->second.complex)
            return false;
        out = qvo::shp::imp::create_owned_buff(it->second.blob.data(), UINT32(it->second.blob.size()));
        return true;
    };
    qvo::shp::imp::binary_geometry g;
    if (!value(320, g.left) || !value(321, g.top) || !value(322, g.right) || !value(323, g.bottom))
        return E_FAIL;
    if (!blob(325, g.vertices) || !blob(326, g.segments))
        return E_FAIL;
    // Sites are optional, but if property 337 is present it must be a blob.
    if (m_properties.count(337) && !blob(337, g.sites))
        return E_FAIL;
    // The import can throw, and an exception must not cross the COM boundary, so it becomes
    // E_FAIL. If no strategy results, the shape keeps the one it has and the answer is still S_OK.
    try {
        qvo::TPtr<qvo::shp::I_ideal> ideal = qvo::shp::imp::import_binary_geometry(g);
        if (ideal && m_owner) {
            if (auto strategy = CreateLegacyStrategy(ideal))
                m_owner->SetCustomStrategy(std::move(strategy));
        }
    } catch (...) {
        return E_FAIL;
    }
    return S_OK;
}

STDMETHODIMP CCustomGeometryImpl::HasProperty(LONG id) { return m_properties.count(id) ? S_OK : S_FALSE; }

STDMETHODIMP CCustomGeometryImpl::SetProperty(LONG id, LONG value)
{
    // Creates the entry or overwrites it. Number and blob exclude each other, so an earlier blob
    // under the same id is discarded.
    Entry& e = m_properties[id];
    e.complex = false;
    e.blob.clear();
    e.value = value;
    return S_OK;
}

STDMETHODIMP CCustomGeometryImpl::GetProperty(LONG id, LONG* pValue)
{
    if (!pValue)
        return E_INVALIDARG;
    *pValue = -1;
    // A stored -1 looks like the preset output, so callers tell a missing property by S_FALSE.
    auto it = m_properties.find(id);
    if (it == m_properties.end())
        return S_FALSE;
    if (it->second.complex)
        return E_INVALIDARG;
    *pValue = it->second.value;
    return S_OK;
}

// Takes over the caller's block: the bytes are copied and the block is freed here, so it must come
// from CoTaskMemAlloc and not be used afterwards. When the arguments are refused it stays with the
// caller.
STDMETHODIMP CCustomGeometryImpl::SetComplexProperty(LONG id, LONG count, BYTE* data)
{
    if (!data || count < 0)
        return E_INVALIDARG;
    Entry& e = m_properties[id];
    e.complex = true;
    e.blob.assign(data, data + count);
    CoTaskMemFree(data);
    return S_OK;
}

STDMETHODIMP CCustomGeometryImpl::GetComplexProperty(LONG id, LONG* pCount, BYTE** ppData)
{
    if (!pCount || !ppData)
        return E_INVALIDARG;
    *pCount = 0;
    *ppData = nullptr;
    auto it = m_properties.find(id);
    if (it == m_properties.end())
        return S_FALSE;
    if (!it->second.complex)
        return E_INVALIDARG;
    const size_t n = it->second.blob.size();
    // An empty blob still gets a one-byte block, so it returns a real pointer with count 0. The
    // caller owns the block and frees it with CoTaskMemFree.
    auto* block = static_cast<BYTE*>(CoTaskMemAlloc(n ? n : 1));
    if (!block)
        return E_OUTOFMEMORY;
    if (n)
        std::memcpy(block, it->second.blob.data(), n);
    *pCount = LONG(n);
    *ppData = block;
    return S_OK;
}

// ---- drawings library ----

CDgsLibX::~CDgsLibX() = default;

HRESULT CDgsLibX::InternalQueryInterface(REFIID iid, void** pp)
{
    if (iid == IID_IUnknown || iid == qvcom::uuid_of<IDrawingsLibraryX>())
        return Answer<IDrawingsLibraryX>(this, pp);
    return E_NOINTERFACE;
}

STDMETHODIMP CDgsLibX::version(LONG* pVersion)
{
    if (!pVersion)
        return E_INVALIDARG;
    *pVersion = 1;
    return S_OK;
}

STDMETHODIMP CDgsLibX::create(BSTR what, LONG, BYTE*, IUnknown** ppUnk)
{
    if (!what || !ppUnk)
        return E_INVALIDARG;
    *ppUnk = nullptr;
    // The name must match exactly, including case. For any other name the output stays null and
    // the answer is E_INVALIDARG.
    const std::u16string_view name(what);
    if (name == u"dgxio::CGBuilder12")
        return CreateInstance<CGBuilder12>(nullptr, IID_IUnknown, reinterpret_cast<void**>(ppUnk));
    if (name == u"dgxio::CGBuilder11")
        return CreateInstance<CGBuilder11>(nullptr, IID_IUnknown, reinterpret_cast<void**>(ppUnk));
    return E_INVALIDARG;
}

} // namespace qvdraw
