/*
 * Holds a section's columns as widths with the gap after each, and converts between that and two
 * outside layouts. SetColumns and GetColumns use records with left and right margins, while
 * SetWColumns and GetWColumns use flat arrays of width and gap pairs. Either setter replaces all
 * the columns, and the total width it leaves is what the later getters scale by or report.
 */
#include "apps/qvwrite/drawing/QVSection.h"

#include "apps/qvwrite/drawing/ImpExRegistration.h"
#include "platform/com/ObjBase.h"

#include <algorithm>

CQVSection::CQVSection() = default;

CQVSection::~CQVSection() = default;

HRESULT WINAPI CQVSection::UpdateRegistry(BOOL bRegister)
{
    return impex::UpdateClassRegistry(
        impex::ClassRegistration{&CLSID_QVSection, u"QVSection", u"Qvwrite.QVSection.5", impex::LibQVWrite, true, true},
        bRegister);
}

STDMETHODIMP CQVSection::SetColumns(WIE_ColumnsData* pcd)
{
    if (!pcd)
        return S_OK;
    const int count = pcd->pCols ? std::clamp(pcd->nCols, 0, MaxColumns) : 0;
    m_columns.assign(size_t(count), Column{});
    m_nTotalWidth = pcd->nWidth;
    m_nLineWidth = pcd->nLineWidth;
    m_bEqual = 1;
    for (int i = 0; i < count; ++i) {
        Column& c = m_columns[size_t(i)];
        c.width = pcd->pCols[i].nWidth;
        // The space between two columns is the right margin of one plus the left margin of the
        // next: 10 and 15 make a gap of 25.
        c.gap = pcd->pCols[i].nRightMargin + (i + 1 < count ? pcd->pCols[i + 1].nLeftMargin : 0);
        // The last column's gap is its right margin alone, so only its width is compared.
        const Column& previous = m_columns[size_t(std::max(i - 1, 0))];
        if (i > 0 && (c.width != previous.width || (i + 1 < count && c.gap != previous.gap)))
            m_bEqual = 0;
    }
    return S_OK;
}

STDMETHODIMP CQVSection::GetColumns(WIE_ColumnsData* pcd)
{
    if (!pcd)
        return S_OK;
    const int count = int(m_columns.size());
    pcd->nCols = count;
    pcd->nLineColor = 0;
    pcd->nLineWidth = m_nLineWidth;
    // Output units are half the size of the stored ones, so a gap of 20 becomes 40 and is split as
    // 20 to each neighbour. Two columns of 100 then give 220 each, matching the doubled total of
    // 440.
    pcd->nWidth = 2 * m_nTotalWidth;
    pcd->pCols = count ? static_cast<WIE_ColData*>(CoTaskMemAlloc(size_t(count) * sizeof(WIE_ColData))) : nullptr;
    // The array comes from CoTaskMemAlloc, and the caller frees it.
    if (!pcd->pCols)
        return count ? E_OUTOFMEMORY : S_OK;
    for (int i = 0; i < count; ++i) {
        const INT before = i > 0 ? m_columns[size_t(i - 1)].gap : 0;
        const INT after = i + 1 < count ? m_columns[size_t(i)].gap : 0;
        WIE_ColData& d = pcd->pCols[i];
        d.nWidth = USHORT(2 * m_columns[size_t(i)].width + before + after);
        d.nTopMargin = d.nBottomMargin = 0;
        d.nLeftMargin = USHORT(before);
        d.nRightMargin = USHORT(after);
    }
    return S_OK;
}

STDMETHODIMP CQVSection::GetNumColumns(INT* pnCols)
{
    if (pnCols)
        *pnCols = INT(m_columns.size());
    return S_OK;
}

STDMETHODIMP CQVSection::GetWColumns(INT nWishWidth, INT* pnLineWidth, INT* pbEqualCols, INT* pColData,
                                     INT nColsAllocated)
{
    if (pnLineWidth)
        *pnLineWidth = m_nLineWidth;
    if (pbEqualCols)
        *pbEqualCols = 0;
    if (!pColData)
        return S_OK;
    const int n = std::clamp(nColsAllocated, 0, int(m_columns.size()));
    // Without a total the columns are handed out as they are.
    auto scale = [&](INT v) {
        // Scales to the wished width in 64 bits, as the product can pass 32: 100 of a total 220
        // becomes 200 when 440 is wished.
        return m_nTotalWidth ? INT(LONGLONG(v) * nWishWidth / m_nTotalWidth) : v;
    };
    for (int i = 0; i < n; ++i) {
        pColData[2 * i] = scale(m_columns[size_t(i)].width);
        pColData[2 * i + 1] = scale(m_columns[size_t(i)].gap);
    }
    return S_OK;
}

STDMETHODIMP CQVSection::SetWColumns(INT nLineWidth, INT bEqualCols, INT* pColData, INT nCols)
{
    m_nLineWidth = nLineWidth;
    m_bEqual = bEqualCols;
    const int count = pColData ? std::max(nCols, 0) : 0;
    m_columns.assign(size_t(count), Column{});
    LONGLONG total = 0;
    for (int i = 0; i < count; ++i) {
        m_columns[size_t(i)] = Column{pColData[2 * i], pColData[2 * i + 1]};
        // The gap after the last column is stored but left out of the total.
        total += pColData[2 * i] + (i + 1 < count ? LONGLONG(pColData[2 * i + 1]) : 0);
    }
    m_nTotalWidth = INT(std::clamp<LONGLONG>(total, INT32_MIN, INT32_MAX));
    return S_OK;
}
