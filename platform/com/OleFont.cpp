// The OLE font object.
#include "platform/com/OleFont.h"

#include "platform/com/OleAuto.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/WString.h"

#include <atomic>
#include <string>

namespace {

// One object serving both the IFont interface and the IDispatch side used by scripts and property
// bags. The properties are the real state; the GDI font is a cache built from them by get_hFont
// and thrown away by Drop whenever one changes. A new property that affects the look has to be
// added to the copy constructor, IsEqual, get_hFont, the name table and both halves of Invoke.
class OleFont final : public IFont, public IFontDisp {
public:
    // A null or empty name and a zero weight are replaced by defaults here, but the setters do not
    // apply these replacements later.
    explicit OleFont(const FONTDESC& d)
        : m_name(d.lpstrName && *d.lpstrName ? d.lpstrName : u"MS Sans Serif"), m_size(d.cySize),
          m_weight(d.sWeight ? d.sWeight : SHORT(FW_NORMAL)), m_charset(d.sCharset), m_italic(d.fItalic),
          m_underline(d.fUnderline), m_strike(d.fStrikethrough)
    {
    }
    // Written out so that the clone starts with its own reference count of 1 and no GDI handle.
    // Sharing m_hFont would make both destructors delete the same font.
    OleFont(const OleFont& o)
        : m_name(o.m_name), m_size(o.m_size), m_weight(o.m_weight), m_charset(o.m_charset), m_italic(o.m_italic),
          m_underline(o.m_underline), m_strike(o.m_strike), m_cyLogical(o.m_cyLogical), m_cyHimetric(o.m_cyHimetric)
    {
    }
    ~OleFont() { Drop(); }

    // ---- IUnknown ----
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        // Both bases derive from IUnknown, so a plain conversion would be ambiguous. IUnknown is
        // answered with the IFont side every time, since COM identity requires the same pointer
        // for each such query.
        if (riid == IID_IUnknown || riid == IID_IFont)
            *ppv = static_cast<IFont*>(this);
        else if (riid == IID_IDispatch || riid == IID_IFontDisp)
            *ppv = static_cast<IFontDisp*>(this);
        else {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override
    {
        // The decremented value is kept in a local because m_refs no longer exists after the
        // delete.
        ULONG n = --m_refs;
        if (n == 0)
            delete this;
        return n;
    }

    // ---- IFont ----
    STDMETHODIMP get_Name(BSTR* p) override
    {
        if (!p)
            return E_POINTER;
        *p = SysAllocString(m_name.c_str());
        return *p ? S_OK : E_OUTOFMEMORY;
    }
    STDMETHODIMP put_Name(BSTR name) override
    {
        if (!name)
            return E_INVALIDARG;
        // Copies the text up to the first NUL, so the caller keeps ownership of the BSTR.
        m_name = name;
        Drop();
        return S_OK;
    }
    STDMETHODIMP get_Size(CY* p) override { return Get(p, m_size); }
    STDMETHODIMP put_Size(CY v) override { return Put(m_size.int64, v.int64); }
    // Bold is not stored separately but derived from the weight. Setting it overwrites the weight:
    // a font of weight 900 reads as bold, and put_Bold(TRUE) brings it down to 700.
    STDMETHODIMP get_Bold(BOOL* p) override { return Get(p, BOOL(m_weight >= FW_BOLD)); }
    STDMETHODIMP put_Bold(BOOL v) override { return Put(m_weight, SHORT(v ? FW_BOLD : FW_NORMAL)); }
    STDMETHODIMP get_Italic(BOOL* p) override { return Get(p, m_italic); }
    STDMETHODIMP put_Italic(BOOL v) override { return Put(m_italic, v); }
    STDMETHODIMP get_Underline(BOOL* p) override { return Get(p, m_underline); }
    STDMETHODIMP put_Underline(BOOL v) override { return Put(m_underline, v); }
    STDMETHODIMP get_Strikethrough(BOOL* p) override { return Get(p, m_strike); }
    STDMETHODIMP put_Strikethrough(BOOL v) override { return Put(m_strike, v); }
    STDMETHODIMP get_Weight(SHORT* p) override { return Get(p, m_weight); }
    STDMETHODIMP put_Weight(SHORT v) override { return Put(m_weight, v); }
    STDMETHODIMP get_Charset(SHORT* p) override { return Get(p, m_charset); }
    STDMETHODIMP put_Charset(SHORT v) override { return Put(m_charset, v); }
    // Creates the font on first use and returns the same handle until a property or the ratio
    // changes. The handle stays owned by this object: callers must not delete it, nor keep it past
    // a setter call or the final Release. After a failed creation m_hFont is still null, so the
    // next call tries again.
    STDMETHODIMP get_hFont(HFONT* p) override
    {
        if (!p)
            return E_POINTER;
        if (!m_hFont) {
            LOGFONTW lf{};
            // The size is in ten-thousandths of a point and an inch has 72 points, hence 720000;
            // 2540 HIMETRIC units also make an inch. Adding half the divisor rounds to nearest: 8
            // points is 80000, and at the default ratio 80000 * 96 / 720000 = 10.67 becomes 11.
            // The minus sign asks GDI for character height instead of cell height.
            lf.lfHeight = -LONG((m_size.int64 * m_cyLogical * 2540 + 720000LL * m_cyHimetric / 2) /
                                (720000LL * m_cyHimetric));
            lf.lfWeight = m_weight;
            lf.lfItalic = BYTE(m_italic != 0);
            lf.lfUnderline = BYTE(m_underline != 0);
            lf.lfStrikeOut = BYTE(m_strike != 0);
            lf.lfCharSet = BYTE(m_charset);
            // Copies at most LF_FACESIZE - 1 characters and always terminates, so a longer name is
            // cut.
            lstrcpynW(lf.lfFaceName, m_name.c_str(), LF_FACESIZE);
            m_hFont = CreateFontIndirectW(&lf);
        }
        *p = m_hFont;
        return m_hFont ? S_OK : E_FAIL;
    }
    STDMETHODIMP Clone(IFont** pp) override
    {
        if (!pp)
            return E_POINTER;
        *pp = new OleFont(*this);
        return S_OK;
    }
    // Reads the other font through its interface, so it need not be an OleFont. S_FALSE is also a
    // success code, so callers have to compare with S_OK instead of using SUCCEEDED.
    STDMETHODIMP IsEqual(IFont* other) override
    {
        if (!other)
            return E_POINTER;
        BSTR name = nullptr;
        CY size{};
        SHORT weight = 0, charset = 0;
        BOOL italic = 0, underline = 0, strike = 0;
        other->get_Name(&name);
        other->get_Size(&size);
        other->get_Weight(&weight);
        other->get_Charset(&charset);
        other->get_Italic(&italic);
        other->get_Underline(&underline);
        other->get_Strikethrough(&strike);
        // Names compare without regard to case. The ! on both sides reduces each flag to true or
        // false, so 1 and -1 count as equal. The ratio is left out of the comparison.
        bool same = name && lstrcmpiW(name, m_name.c_str()) == 0 && size.int64 == m_size.int64 && weight == m_weight &&
                    charset == m_charset && !italic == !m_italic && !underline == !m_underline && !strike == !m_strike;
        SysFreeString(name);
        return same ? S_OK : S_FALSE;
    }
    STDMETHODIMP SetRatio(LONG cyLogical, LONG cyHimetric) override
    {
        // Zero has to be refused because cyHimetric is part of the divisor in get_hFont.
        if (cyLogical <= 0 || cyHimetric <= 0)
            return E_INVALIDARG;
        m_cyLogical = cyLogical;
        m_cyHimetric = cyHimetric;
        Drop();
        return S_OK;
    }
    STDMETHODIMP QueryTextMetrics(tagTEXTMETRICW* tm) override
    {
        if (!tm)
            return E_POINTER;
        HFONT f = nullptr;
        if (FAILED(get_hFont(&f)))
            return E_FAIL;
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, f);
        BOOL ok = GetTextMetricsW(dc, tm);
        // The font is taken out of the DC before the DC goes away, so that a later Drop does not
        // delete a font that is still selected.
        SelectObject(dc, old);
        DeleteDC(dc);
        return ok ? S_OK : E_FAIL;
    }
    // Handles are not counted: these calls succeed without extending the life of the cached font.
    STDMETHODIMP AddRefHfont(HFONT) override { return S_OK; }
    STDMETHODIMP ReleaseHfont(HFONT) override { return S_OK; }
    STDMETHODIMP SetHdc(HDC) override { return S_OK; }

    // ---- IDispatch ----
    STDMETHODIMP GetTypeInfoCount(UINT* p) override
    {
        if (!p)
            return E_POINTER;
        *p = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** pp) override
    {
        if (pp)
            *pp = nullptr;
        return DISP_E_BADINDEX;
    }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override
    {
        static const struct {
            const char16_t* name;
            DISPID id;
        } kNames[] = {{u"Name", DISPID_FONT_NAME},     {u"Size", DISPID_FONT_SIZE},
                      {u"Bold", DISPID_FONT_BOLD},     {u"Italic", DISPID_FONT_ITALIC},
                      {u"Underline", DISPID_FONT_UNDER}, {u"Strikethrough", DISPID_FONT_STRIKE},
                      {u"Weight", DISPID_FONT_WEIGHT}, {u"Charset", DISPID_FONT_CHARSET}};
        if (!names || !ids || count == 0)
            return E_INVALIDARG;
        HRESULT hr = S_OK;
        for (UINT i = 0; i < count; ++i) {
            ids[i] = DISPID_UNKNOWN;
            // Only the first name is a member; further ones would be parameter names, and no
            // property has any. Asking for "Size" plus one more name fills ids[0] with
            // DISPID_FONT_SIZE, sets ids[1] to DISPID_UNKNOWN and returns DISP_E_UNKNOWNNAME.
            if (i == 0)
                for (const auto& n : kNames)
                    if (names[0] && lstrcmpiW(names[0], n.name) == 0)
                        ids[0] = n.id;
            if (ids[i] == DISPID_UNKNOWN)
                hr = DISP_E_UNKNOWNNAME;
        }
        return hr;
    }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* dp, VARIANT* result, EXCEPINFO*,
                        UINT* argErr) override
    {
        // Writes are tested first, so a call that combines put and get flags is handled as a
        // write. Values pass through the ordinary setters, which is what discards the cached font.
        if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
            if (!dp || dp->cArgs != 1)
                return DISP_E_BADPARAMCOUNT;
            VARIANT v;
            VariantInit(&v);
            HRESULT hr;
            switch (id) {
            case DISPID_FONT_NAME:
                // DispGetParam converts the argument to the requested type, so v may own a new
                // string. put_Name makes its own copy, and the VariantClear after the switch frees
                // this one.
                hr = DispGetParam(dp, DISPID_PROPERTYPUT, VT_BSTR, &v, argErr);
                hr = SUCCEEDED(hr) ? put_Name(v.bstrVal) : hr;
                break;
            case DISPID_FONT_SIZE:
                hr = DispGetParam(dp, DISPID_PROPERTYPUT, VT_CY, &v, argErr);
                hr = SUCCEEDED(hr) ? put_Size(v.cyVal) : hr;
                break;
            case DISPID_FONT_BOLD:
            case DISPID_FONT_ITALIC:
            case DISPID_FONT_UNDER:
            case DISPID_FONT_STRIKE:
                hr = DispGetParam(dp, DISPID_PROPERTYPUT, VT_BOOL, &v, argErr);
                if (SUCCEEDED(hr)) {
                    // Automation's true is -1 while BOOL uses 1, so flags are translated here and
                    // again in the read half.
                    BOOL b = v.boolVal != VARIANT_FALSE;
                    hr = id == DISPID_FONT_BOLD     ? put_Bold(b)
                         : id == DISPID_FONT_ITALIC ? put_Italic(b)
                         : id == DISPID_FONT_UNDER  ? put_Underline(b)
                                                    : put_Strikethrough(b);
                }
                break;
            case DISPID_FONT_WEIGHT:
            case DISPID_FONT_CHARSET:
                hr = DispGetParam(dp, DISPID_PROPERTYPUT, VT_I2, &v, argErr);
                hr = SUCCEEDED(hr) ? (id == DISPID_FONT_WEIGHT ? put_Weight(v.iVal) : put_Charset(v.iVal)) : hr;
                break;
            default:
                hr = DISP_E_MEMBERNOTFOUND;
            }
            VariantClear(&v);
            return hr;
        }
        // DISPATCH_METHOD is accepted as a read too, for callers that do not tell a property get
        // from a method call.
        if (!(flags & (DISPATCH_PROPERTYGET | DISPATCH_METHOD)))
            return DISP_E_MEMBERNOTFOUND;
        VARIANT v;
        VariantInit(&v);
        switch (id) {
        case DISPID_FONT_NAME:
            v.vt = VT_BSTR;
            get_Name(&v.bstrVal);
            break;
        case DISPID_FONT_SIZE:
            v.vt = VT_CY;
            v.cyVal = m_size;
            break;
        case DISPID_FONT_BOLD:
        case DISPID_FONT_ITALIC:
        case DISPID_FONT_UNDER:
        case DISPID_FONT_STRIKE: {
            bool b = id == DISPID_FONT_BOLD     ? m_weight >= FW_BOLD
                     : id == DISPID_FONT_ITALIC ? m_italic != 0
                     : id == DISPID_FONT_UNDER  ? m_underline != 0
                                                : m_strike != 0;
            v.vt = VT_BOOL;
            v.boolVal = b ? VARIANT_TRUE : VARIANT_FALSE;
            break;
        }
        case DISPID_FONT_WEIGHT:
            v.vt = VT_I2;
            v.iVal = m_weight;
            break;
        case DISPID_FONT_CHARSET:
            v.vt = VT_I2;
            v.iVal = m_charset;
            break;
        default:
            return DISP_E_MEMBERNOTFOUND;
        }
        // Assigning hands a name string over to the caller, who then has to clear the variant.
        // When no result is wanted, the string is freed here.
        if (result)
            *result = v;
        else
            VariantClear(&v);
        return S_OK;
    }

private:
    // T is deduced from both arguments and has to agree, which is why get_Bold casts its
    // comparison to BOOL.
    template <class T>
    static HRESULT Get(T* p, T v)
    {
        if (!p)
            return E_POINTER;
        *p = v;
        return S_OK;
    }
    template <class T>
    HRESULT Put(T& field, T v)
    {
        // The cached font is dropped even if the new value equals the old one.
        field = v;
        Drop();
        return S_OK;
    }
    void Drop()
    {
        if (m_hFont)
            DeleteObject(m_hFont);
        m_hFont = nullptr;
    }

    // Starts at 1, the creator's own reference.
    std::atomic<ULONG> m_refs{1};
    std::u16string m_name;
    CY m_size;
    SHORT m_weight;
    SHORT m_charset;
    BOOL m_italic, m_underline, m_strike;
    // The default ratio of 96 logical units to 2540 HIMETRIC, one inch, means 96 units per inch
    // until SetRatio is called.
    LONG m_cyLogical = 96;
    LONG m_cyHimetric = 2540;
    HFONT m_hFont = nullptr;
};

} // namespace

HRESULT OleCreateFontIndirect(LPFONTDESC lpFontDesc, REFIID riid, LPVOID* lplpvObj)
{
    if (!lpFontDesc || !lplpvObj)
        return E_INVALIDARG;
    *lplpvObj = nullptr;
    auto* font = new OleFont(*lpFontDesc);
    HRESULT hr = static_cast<IFont*>(font)->QueryInterface(riid, lplpvObj);
    // Gives up the creator's reference. After a successful query the caller holds the only one
    // left; after a failed query this call destroys the font.
    static_cast<IFont*>(font)->Release();
    return hr;
}
