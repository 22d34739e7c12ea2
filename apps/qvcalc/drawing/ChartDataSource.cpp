#include "apps/qvcalc/drawing/ChartDataSource.h"

#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "platform/com/OleAuto.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

enum : BYTE { kTranspose = 1, kMergeVertical = 2, kLabelColumns = 4, kLabelRows = 8, kReserved = 16 };

class CSDataSource final : public IQVDataSource, public IPersistStreamInit {
public:
    explicit CSDataSource(CSWorkbook* workbook) : m_workbook(workbook) {}

    // ---- IUnknown ----
    STDMETHODIMP QueryInterface(REFIID iid, void** pp) override
    {
        if (!pp)
            return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IQVDataSource)
            *pp = static_cast<IQVDataSource*>(this);
        else if (iid == IID_IPersistStreamInit || iid == IID_IPersist)
            *pp = static_cast<IPersistStreamInit*>(this);
        else
            *pp = nullptr;
        if (!*pp)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ULONG(++m_refs); }
    STDMETHODIMP_(ULONG) Release() override
    {
        const LONG n = --m_refs;
        if (n == 0)
            delete this;
        return ULONG(n);
    }

    // ---- binding ----
    bool Bind(int sheet, int left, int top, int right, int bottom, bool orient)
    {
        if (!m_workbook || sheet < 0 || sheet >= m_workbook->GetSheetCount() || left < 0 || top < 0 ||
            right < left || bottom < top || right > 255 || bottom > 65535)
            return false;
        m_bound = true;
        m_sheet = sheet;
        m_left = left;
        m_top = top;
        m_right = right;
        m_bottom = bottom;
        if (orient) {
            // Wider than tall: the series run along rows.
            if (bottom - top < right - left)
                m_flags |= kTranspose | kMergeVertical;
            else
                m_flags &= BYTE(~(kTranspose | kMergeVertical));
        }
        DetectLabels();
        return true;
    }
    void SetVersion(DWORD v) { m_version = v; }

    // ---- IQVDataSource ----
    STDMETHODIMP ColumnCount(LONG* pVal) override
    {
        if (!pVal || !m_bound)
            return E_POINTER;
        *pVal = Columns() - ((m_flags & kLabelColumns) ? 1 : 0);
        return S_OK;
    }
    STDMETHODIMP RowCount(LONG* pVal) override
    {
        if (!pVal || !m_bound)
            return E_POINTER;
        *pVal = Rows() - ((m_flags & kLabelRows) ? 1 : 0);
        return S_OK;
    }
    STDMETHODIMP ValueOf(LONG nCol, LONG nRow, VARIANT* pVal) override
    {
        if (!pVal)
            return E_POINTER;
        VariantInit(pVal);
        if (!m_bound)
            return E_POINTER;
        CSDoc* doc = m_workbook ? m_workbook->GetSheet(m_sheet) : nullptr;
        if (!doc || nCol < 0 || nRow < 0 || nCol >= Columns() || nRow >= Rows())
            return S_OK;
        const bool t = (m_flags & kTranspose) != 0;
        const int col = m_left + (t ? nRow : nCol), row = m_top + (t ? nCol : nRow);
        CSCell* cell = doc->FindCell(WORD(row), BYTE(col));
        if (!cell)
            return S_OK;
        if (cell->IsValueNumber()) {
            pVal->vt = VT_R8;
            pVal->dblVal = cell->GetValue().GetDouble();
        } else if (!cell->IsValueEmpty()) {
            const std::u16string text = cell->GetValueString(*doc->ctx());
            pVal->vt = VT_BSTR;
            pVal->bstrVal = SysAllocStringLen(text.data(), UINT(text.size()));
        }
        return S_OK;
    }
    STDMETHODIMP SetValue(LONG, LONG, VARIANT) override { return E_POINTER; }
    STDMETHODIMP InsertRow(LONG) override { return E_NOTIMPL; }
    STDMETHODIMP InsertColumn(LONG) override { return E_NOTIMPL; }
    STDMETHODIMP DeleteColumn(LONG) override { return E_NOTIMPL; }
    STDMETHODIMP DeleteRow(LONG) override { return E_NOTIMPL; }
    STDMETHODIMP IntValueOf(LONG nCol, LONG nRow, VARIANT* pVal) override { return ValueOf(nCol, nRow, pVal); }
    STDMETHODIMP get_DataRange(BSTR* pVal) override
    {
        if (!pVal)
            return E_POINTER;
        *pVal = nullptr;
        if (!m_bound)
            return E_NOTIMPL;
        const std::u16string text = Text();
        *pVal = SysAllocStringLen(text.data(), UINT(text.size()));
        return S_OK;
    }
    STDMETHODIMP put_DataRange(BSTR newVal) override
    {
        if (!newVal)
            return E_POINTER;
        std::u16string sheetName;
        int l = 0, t = 0, r = 0, b = 0;
        if (!m_workbook || !calcdraw::ParseRangeText(newVal, sheetName, l, t, r, b))
            return E_FAIL;
        const int sheet = m_workbook->FindSheetByName(sheetName);
        return Bind(sheet, l, t, r, b, false) ? S_OK : E_FAIL;
    }
    STDMETHODIMP get_Transpose(LONG* pVal) override { return Flag(pVal, kTranspose); }
    STDMETHODIMP put_Transpose(LONG v) override { return SetFlag(kTranspose, v == 1); }
    STDMETHODIMP get_LabelRows(int* pVal) override { return FlagInt(pVal, kLabelRows); }
    STDMETHODIMP put_LabelRows(int v) override { return SetFlag(kLabelRows, v > 0); }
    STDMETHODIMP get_LabelColumns(int* pVal) override { return FlagInt(pVal, kLabelColumns); }
    STDMETHODIMP put_LabelColumns(int v) override { return SetFlag(kLabelColumns, v > 0); }
    STDMETHODIMP get_MergeVertical(LONG* pVal) override { return Flag(pVal, kMergeVertical); }
    STDMETHODIMP put_MergeVertical(LONG v) override { return SetFlag(kMergeVertical, v == 1); }
    STDMETHODIMP SubRange(LONG, LONG, LONG, LONG, IQVDataSource** pVal) override
    {
        if (pVal)
            *pVal = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP get_CLSID(CLSID* pVal) override
    {
        if (!pVal)
            return E_POINTER;
        *pVal = CLSID_CSDataSource;
        return S_OK;
    }
    STDMETHODIMP ToExcelFormula(BSTR*) override { return E_FAIL; }
    STDMETHODIMP FromExcelFormula(BSTR) override { return S_OK; }
    STDMETHODIMP Reset() override { return E_NOTIMPL; }
    STDMETHODIMP FreezeEvents(LONG) override { return E_NOTIMPL; }

    // ---- IPersistStreamInit ----
    STDMETHODIMP GetClassID(CLSID* pClassID) override { return get_CLSID(pClassID); }
    STDMETHODIMP IsDirty() override { return S_OK; }
    STDMETHODIMP Load(LPSTREAM pStm) override
    {
        if (!pStm)
            return E_POINTER;
        DWORD length = 0;
        if (!ReadAll(pStm, &length, 4))
            return E_FAIL;
        // The text is a range reference: far shorter than this.
        if (length > 4096)
            return E_FAIL;
        std::u16string text(length, u'\0');
        if (m_version == 4) {
            std::string ansi(length, '\0');
            if (length && !ReadAll(pStm, ansi.data(), length))
                return E_FAIL;
            for (size_t i = 0; i < ansi.size(); ++i)
                text[i] = char16_t(BYTE(ansi[i]));
        } else {
            std::vector<BYTE> raw(size_t(length) * 2);
            if (length && !ReadAll(pStm, raw.data(), ULONG(raw.size())))
                return E_FAIL;
            for (size_t i = 0; i < text.size(); ++i)
                text[i] = char16_t(raw[2 * i] | (raw[2 * i + 1] << 8));
        }
        BYTE flags[5];
        if (!ReadAll(pStm, flags, 5))
            return E_FAIL;
        const BYTE bits[5] = {kTranspose, kMergeVertical, kLabelColumns, kLabelRows, kReserved};
        for (int i = 0; i < 5; ++i)
            SetFlag(bits[i], flags[i] & 1);
        const BYTE kept = m_flags;
        if (text.empty())
            return S_OK;
        BSTR b = SysAllocStringLen(text.data(), UINT(text.size()));
        const HRESULT hr = put_DataRange(b);
        SysFreeString(b);
        m_flags = kept; // the stored labels hold over the ones detected
        return hr;
    }
    STDMETHODIMP Save(LPSTREAM pStm, BOOL) override
    {
        if (!pStm)
            return E_POINTER;
        const std::u16string text = m_bound ? Text() : std::u16string();
        std::vector<BYTE> out;
        const DWORD n = DWORD(text.size());
        for (int i = 0; i < 4; ++i)
            out.push_back(BYTE(n >> (8 * i)));
        for (char16_t ch : text) {
            out.push_back(BYTE(ch));
            out.push_back(BYTE(ch >> 8));
        }
        for (BYTE bit : {kTranspose, kMergeVertical, kLabelColumns, kLabelRows, kReserved})
            out.push_back((m_flags & bit) ? 1 : 0);
        ULONG written = 0;
        const HRESULT hr = pStm->Write(out.data(), ULONG(out.size()), &written);
        return FAILED(hr) ? hr : written == out.size() ? S_OK : STG_E_WRITEFAULT;
    }
    STDMETHODIMP GetSizeMax(ULARGE_INTEGER*) override { return E_NOTIMPL; }
    STDMETHODIMP InitNew() override { return S_OK; }

private:
    LONG Columns() const
    {
        const LONG w = m_right - m_left + 1, h = m_bottom - m_top + 1;
        return (m_flags & kTranspose) ? h : w;
    }
    LONG Rows() const
    {
        const LONG w = m_right - m_left + 1, h = m_bottom - m_top + 1;
        return (m_flags & kTranspose) ? w : h;
    }
    std::u16string Text() const
    {
        const CString name = m_workbook ? m_workbook->GetSheetName(m_sheet) : CString();
        return calcdraw::RangeText(name.GetString(), m_left, m_top, m_right, m_bottom);
    }
    void DetectLabels()
    {
        auto mostlyText = [&](bool row) {
            const LONG n = row ? Columns() : Rows();
            int text = 0, other = 0;
            for (LONG i = 0; i < n; ++i) {
                VARIANT v;
                ValueOf(row ? i : 0, row ? 0 : i, &v);
                (v.vt == VT_BSTR ? text : other)++;
                VariantClear(&v);
            }
            return text > other;
        };
        const bool rows = mostlyText(true), cols = mostlyText(false);
        SetFlag(kLabelRows, rows);
        SetFlag(kLabelColumns, cols);
    }
    static bool ReadAll(IStream* s, void* to, ULONG n)
    {
        ULONG got = 0;
        return SUCCEEDED(s->Read(to, n, &got)) && got == n;
    }
    HRESULT Flag(LONG* p, BYTE bit) const
    {
        if (!p)
            return E_POINTER;
        *p = (m_flags & bit) ? 1 : 0;
        return S_OK;
    }
    HRESULT FlagInt(int* p, BYTE bit) const
    {
        if (!p)
            return E_POINTER;
        *p = (m_flags & bit) ? 1 : 0;
        return S_OK;
    }
    HRESULT SetFlag(BYTE bit, bool on)
    {
        m_flags = on ? BYTE(m_flags | bit) : BYTE(m_flags & ~bit);
        return S_OK;
    }

    LONG m_refs = 0;
    CSWorkbook* m_workbook;
    BYTE m_flags = kMergeVertical;
    DWORD m_version = 5;
    bool m_bound = false;
    int m_sheet = 0, m_left = 0, m_top = 0, m_right = 0, m_bottom = 0;
};

int ColumnFromLetters(std::u16string_view s, size_t& i)
{
    int col = 0, n = 0;
    while (i < s.size() && ((s[i] >= u'A' && s[i] <= u'Z') || (s[i] >= u'a' && s[i] <= u'z')) && n < 3) {
        col = col * 26 + ((s[i] | 0x20) - u'a' + 1);
        ++i;
        ++n;
    }
    return n ? col - 1 : -1;
}

int RowFromDigits(std::u16string_view s, size_t& i)
{
    long row = 0;
    int n = 0;
    while (i < s.size() && s[i] >= u'0' && s[i] <= u'9' && n < 6) {
        row = row * 10 + (s[i] - u'0');
        ++i;
        ++n;
    }
    return n && row >= 1 ? int(row - 1) : -1;
}

} // namespace

namespace calcdraw {

IQVDataSource* CreateSheetDataSource(CSWorkbook* workbook)
{
    auto* s = new CSDataSource(workbook);
    s->AddRef();
    return s;
}

bool SetSourceRange(IQVDataSource* source, int sheet, int left, int top, int right, int bottom)
{
    CLSID clsid{};
    if (!source || FAILED(source->get_CLSID(&clsid)) || clsid != CLSID_CSDataSource)
        return false;
    return static_cast<CSDataSource*>(source)->Bind(sheet, left, top, right, bottom, true);
}

void SetStreamVersion(IQVDataSource* source, DWORD version)
{
    CLSID clsid{};
    if (source && SUCCEEDED(source->get_CLSID(&clsid)) && clsid == CLSID_CSDataSource)
        static_cast<CSDataSource*>(source)->SetVersion(version);
}

std::u16string RangeText(std::u16string_view sheet, int left, int top, int right, int bottom)
{
    auto cell = [](int col, int row) {
        std::u16string s;
        if (col >= 26)
            s += char16_t(u'A' + col / 26 - 1);
        s += char16_t(u'A' + col % 26);
        for (char c : std::to_string(row + 1))
            s += char16_t(c);
        return s;
    };
    return std::u16string(sheet) + u"!" + cell(left, top) + u":" + cell(right, bottom);
}

bool ParseRangeText(std::u16string_view text, std::u16string& sheet, int& left, int& top, int& right, int& bottom)
{
    const size_t bang = text.rfind(u'!');
    if (bang == std::u16string_view::npos || bang == 0)
        return false;
    sheet = std::u16string(text.substr(0, bang));
    size_t i = bang + 1;
    left = ColumnFromLetters(text, i);
    top = RowFromDigits(text, i);
    if (i >= text.size() || text[i] != u':')
        return false;
    ++i;
    right = ColumnFromLetters(text, i);
    bottom = RowFromDigits(text, i);
    return i == text.size() && left >= 0 && top >= 0 && right >= left && bottom >= top && right <= 255 &&
           bottom <= 65535;
}

} // namespace calcdraw
