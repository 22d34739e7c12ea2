// CQVParagraphStyle: one paragraph format carried between a conversion filter (twips, filter
// codes) and the document: its GParaStyle with a default tab space, shading, border sides, a
// numbering style with level, and a page break.
#pragma once

#include "apps/qvwrite/drawing/ImpExDispatch.h"
#include "apps/qvwrite/drawing/ImpExInterfaces.h"
#include "apps/qvwrite/drawing/ImpExStyles.h"
#include "platform/atl/AtlCom.h"

#include <memory>

// The forward declaration is enough for the unique_ptr member because the constructor and
// destructor are defined in the .cpp, where the type is complete.
class GParaStyle;

// Two interfaces share one state: IQVParagraphStyle converts units and codes for the filter, while
// IWParagraphStyle passes the stored records through void pointers. Those pointers are cast
// without a check, so callers must pass exactly the expected record type.
class CQVParagraphStyle : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
                          public ATL::CComCoClass<CQVParagraphStyle, &CLSID_QVParagraphStyle>,
                          public IQVParagraphStyle,
                          public IWParagraphStyle {
public:
    CQVParagraphStyle();
    virtual ~CQVParagraphStyle();
    static HRESULT WINAPI UpdateRegistry(BOOL bRegister);
    DECLARE_NOT_AGGREGATABLE(CQVParagraphStyle)

    BEGIN_COM_MAP(CQVParagraphStyle)
        COM_INTERFACE_ENTRY(IQVParagraphStyle)
        COM_INTERFACE_ENTRY2(IDispatch, IQVParagraphStyle)
        COM_INTERFACE_ENTRY(IWParagraphStyle)
    END_COM_MAP()

    QV_IMPEX_EARLY_BOUND_ONLY()

    // IQVParagraphStyle
    STDMETHODIMP AddTab(LONG lPos, LONG tbAlign, LONG tbLeader) override;
    STDMETHODIMP ClearAllTabs() override;
    STDMETHODIMP DeleteTab(LONG lPos) override;
    STDMETHODIMP GetAlignment(LONG* pValue) override;
    STDMETHODIMP GetDuplicate(IQVParagraphStyle** ppValue) override;
    STDMETHODIMP GetFirstLineIndent(LONG* pValue) override;
    STDMETHODIMP GetHyphenation(LONG* pValue) override;
    STDMETHODIMP GetKeepTogether(LONG* pValue) override;
    STDMETHODIMP GetKeepWithNext(LONG* pValue) override;
    STDMETHODIMP GetLeftIndent(LONG* pValue) override;
    STDMETHODIMP GetLineSpacing(LONG* pils, LONG* pnilsValue, LONG* pls, LONG* pnlsValue) override;
    STDMETHODIMP GetListAlignment(LONG* pValue) override;
    STDMETHODIMP GetListLevelIndex(LONG* pValue) override;
    STDMETHODIMP GetListStart(LONG* pValue) override;
    STDMETHODIMP GetListTab(LONG* pValue) override;
    STDMETHODIMP GetListType(LONG* pValue) override;
    STDMETHODIMP GetNoLineNumber(LONG* pValue) override;
    STDMETHODIMP GetPageBreak(LONG* pValue) override;
    STDMETHODIMP GetRightIndent(LONG* pValue) override;
    STDMETHODIMP GetSpaceAfter(LONG* pValue) override;
    STDMETHODIMP GetSpaceBefore(LONG* pValue) override;
    STDMETHODIMP GetStyle(BSTR* pValue) override;
    STDMETHODIMP GetTab(LONG lTab, LONG* ptbPos, LONG* ptbAlign, LONG* ptbLeader) override;
    STDMETHODIMP GetTabCount(LONG* pValue) override;
    STDMETHODIMP GetWidowControl(LONG* pValue) override;
    STDMETHODIMP GetNumbering(IQVNumberingStyle** ppValue) override;
    STDMETHODIMP GetNumberingLevel(LONG* pnValue, LONG* pbStart) override;
    STDMETHODIMP GetShadingColor(LONG* pValue) override;
    STDMETHODIMP GetBorders(WIE_TableBorder* LeftBorder, WIE_TableBorder* TopBorder, WIE_TableBorder* RightBorder,
                            WIE_TableBorder* BottomBorder) override;
    STDMETHODIMP IsEqual(IQVParagraphStyle* pOther, LONG* pValue) override;
    STDMETHODIMP Reset() override;
    STDMETHODIMP SetAlignment(LONG nValue) override;
    STDMETHODIMP SetDuplicate(IQVParagraphStyle* pValue) override;
    STDMETHODIMP SetHyphenation(LONG nValue) override;
    STDMETHODIMP SetIndents(LONG First, LONG Left, LONG Right) override;
    STDMETHODIMP SetKeepTogether(LONG nValue) override;
    STDMETHODIMP SetKeepWithNext(LONG nValue) override;
    STDMETHODIMP SetLineSpacing(LONG ils, LONG nilsValue, LONG ls, LONG nlsValue) override;
    STDMETHODIMP SetListAlignment(LONG nValue) override;
    STDMETHODIMP SetListLevelIndex(LONG nValue) override;
    STDMETHODIMP SetListStart(LONG nValue) override;
    STDMETHODIMP SetListTab(LONG nValue) override;
    STDMETHODIMP SetListType(LONG nValue) override;
    STDMETHODIMP SetNoLineNumber(LONG nValue) override;
    STDMETHODIMP SetPageBreak(LONG nValue) override;
    STDMETHODIMP SetRightIndent(LONG nValue) override;
    STDMETHODIMP SetSpaceAfter(LONG nValue) override;
    STDMETHODIMP SetSpaceBefore(LONG nValue) override;
    STDMETHODIMP SetStyle(BSTR szValue) override;
    STDMETHODIMP SetWidowControl(LONG nValue) override;
    STDMETHODIMP SetNumbering(IQVNumberingStyle* pNS) override;
    STDMETHODIMP SetNumberingLevel(LONG nValue, LONG bStart) override;
    STDMETHODIMP SetShadingColor(LONG nValue) override;
    STDMETHODIMP SetBorders(WIE_TableBorder LeftBorder, WIE_TableBorder TopBorder, WIE_TableBorder RightBorder,
                            WIE_TableBorder BottomBorder) override;
    STDMETHODIMP OnAllTabsAdded() override;
    // IWParagraphStyle
    STDMETHODIMP GetGParaStyle(void** ppValue) override;
    // Answers in tenths of a millimetre, unlike the twips getters above, because AddTab stores the
    // value converted.
    STDMETHODIMP GetDefaultTabSpace(LONG* pValue) override;
    STDMETHODIMP GetShadeStyle(void** ppValue) override;
    // pValue must point to an impex::BorderSpec; Pos1 and Pos2 are only copied into its start and
    // end.
    STDMETHODIMP GetGBorder(INT Pos1, INT Pos2, void* pValue) override;
    STDMETHODIMP SetGParaStyle(void* pValue) override;
    STDMETHODIMP SetCShade(void* pValue) override;
    // Reads twelve INTs from pValue, three for each side, and lFlags replaces the side mask.
    STDMETHODIMP SetCBorderStyle(void* pValue, LONG lFlags) override;

    // Drops the numbering reference and clears the pointer, so it may run more than once.
    void FinalRelease();

private:
    // A side record: colour, 0, width code.
    struct Side {
        INT colour = 0;
        INT zero = 0;
        // From SetBorders this lies between 0 and 8; SetCBorderStyle stores whatever it is given.
        INT width = 0;
    };
    // Indexes into m_sides. The mask bit of a side is 1 shifted by its index, so Right is 2 and
    // Bottom is 8; reordering these names would break that match and the array layout
    // SetCBorderStyle reads.
    enum { Left, Right, Top, Bottom };

    // Set in the constructor and never replaced afterwards; only its contents change.
    std::unique_ptr<GParaStyle> m_format;
    // Tenths of a millimetre; -1 until AddTab is called with alignment 4.
    LONG m_nDefaultTabSpace = -1;
    // An owned reference, or null when the paragraph has no numbering.
    IQVNumberingStyle* m_pNumbering = nullptr;
    // Level and start flag are kept just as SetNumberingLevel got them, independent of whether a
    // numbering style is set; -1 means no level was given.
    LONG m_nLevel = -1;
    LONG m_bStart = 0;
    // A present value of 0 means no shade and -1 a solid colour; any other value means a mix of
    // colour and other by percentage.
    impex::ShadeRecord m_shade;
    // One distance for all sides, in tenths of a millimetre, averaged by SetBorders; 0 when no
    // side is visible.
    INT m_nDistance = 0;
    // An entry is meaningful only while its bit in m_nSideMask is set, since hiding a side leaves
    // its old record here.
    Side m_sides[4];
    INT m_nSideMask = 0;
    // The filter's own code, stored and returned without translation.
    LONG m_nPageBreak = 0;
};
