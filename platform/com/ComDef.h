// The compiler's COM support classes that the programs use at automation boundaries: _bstr_t, a
// BSTR owner whose conversion from a VARIANT raises _com_error, and _com_error itself.
#pragma once

#include "platform/com/OleAuto.h"

#include <utility>

class _com_error {
public:
    explicit _com_error(HRESULT hr = S_OK) : m_hr(hr) {}
    HRESULT Error() const { return m_hr; }

private:
    HRESULT m_hr;
};

class _bstr_t {
public:
    _bstr_t() = default;
    // Copies the text (null: empty).
    _bstr_t(const WCHAR* text) : m_bstr(text ? SysAllocString(text) : nullptr) {}
    // Takes the BSTR when fCopy is false, else copies it.
    _bstr_t(BSTR bstr, bool fCopy) : m_bstr(fCopy && bstr ? SysAllocStringLen(bstr, SysStringLen(bstr)) : bstr) {}
    // The variant's text (VariantChangeType to VT_BSTR); raises _com_error when it has none.
    explicit _bstr_t(const VARIANT& var)
    {
        if (var.vt == VT_BSTR) {
            m_bstr = var.bstrVal ? SysAllocStringLen(var.bstrVal, SysStringLen(var.bstrVal)) : nullptr;
            return;
        }
        VARIANT text;
        VariantInit(&text);
        HRESULT hr = VariantChangeType(&text, &var, 0, VT_BSTR);
        if (FAILED(hr))
            throw _com_error(hr);
        m_bstr = text.bstrVal; // taken over from the variant
    }
    _bstr_t(const _bstr_t& other) : _bstr_t(other.m_bstr, true) {}
    _bstr_t(_bstr_t&& other) noexcept : m_bstr(std::exchange(other.m_bstr, nullptr)) {}
    _bstr_t& operator=(_bstr_t other) noexcept
    {
        std::swap(m_bstr, other.m_bstr);
        return *this;
    }
    ~_bstr_t() { SysFreeString(m_bstr); }

    // Never null: an empty string for an empty _bstr_t.
    operator const WCHAR*() const { return m_bstr ? m_bstr : u""; }
    unsigned int length() const { return SysStringLen(m_bstr); }
    BSTR GetBSTR() const { return m_bstr; }

private:
    BSTR m_bstr = nullptr;
};
