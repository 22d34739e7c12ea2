// CQVWordImpExSiteObject: the filter site as the COM object a conversion filter is handed. Each
// call goes to the site's own implementation (CQVWordImpExSite); the drawing items of the
// exchange are early-bound C++ objects there, so their three COM calls answer E_NOTIMPL.
#pragma once

#include "apps/qvwrite/drawing/ImpExDispatch.h"
#include "apps/qvwrite/drawing/ImpExInterfaces.h"
#include "apps/qvwrite/drawing/ImpExSite.h"
#include "platform/atl/AtlCom.h"

// The single-thread model counts references without interlocked operations, so the object must
// stay on the thread of its apartment. Both interfaces share one object and one reference count,
// and a caller holding one reaches the other through QueryInterface.
class CQVWordImpExSiteObject : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
                               public ATL::CComCoClass<CQVWordImpExSiteObject, &CLSID_QVWordImpExSite>,
                               public IQVWordImpExSite,
                               public IWWordImpExSite {
public:
    CQVWordImpExSiteObject();
    virtual ~CQVWordImpExSiteObject();
    // Has the name and signature that ATL expects of a class's registration function, so neither
    // can change without losing that link.
    static HRESULT WINAPI UpdateRegistry(BOOL bRegister);
    // Creation with an outer object is refused. In the map below, IDispatch is reached through
    // IQVWordImpExSite, which settles the base it is taken from. An interface added to the base
    // list also needs an entry there, or QueryInterface will not find it.
    DECLARE_NOT_AGGREGATABLE(CQVWordImpExSiteObject)

    BEGIN_COM_MAP(CQVWordImpExSiteObject)
    COM_INTERFACE_ENTRY(IQVWordImpExSite)
    COM_INTERFACE_ENTRY2(IDispatch, IQVWordImpExSite)
    COM_INTERFACE_ENTRY(IWWordImpExSite)
    END_COM_MAP()

    QV_IMPEX_EARLY_BOUND_ONLY()

    STDMETHODIMP GetTextFontStyleFactory(IClassFactory** pFactory) override;
    // The overrides take the slots their interfaces give them, so the order of declarations in
    // this class has no effect on callers. Changing a signature does, and override makes the
    // compiler report it.
    STDMETHODIMP GetParagraphStyleFactory(IClassFactory** pFactory) override;
    STDMETHODIMP GetNumberingStyleFactory(IClassFactory** pFactory) override;
    STDMETHODIMP GetNumberLevelFormatFactory(IClassFactory** pFactory) override;
    STDMETHODIMP GetSectionFactory(IClassFactory** pFactory) override;
    STDMETHODIMP GetTableFactory(IClassFactory** pFactory) override;
    STDMETHODIMP GetFlyFrameFactory(IClassFactory** pFactory) override;
    STDMETHODIMP GetImageFactory(IClassFactory** pFactory) override;
    STDMETHODIMP GetPageInfo(LONG* pnWidth, LONG* pnHeight, LONG* pbLandscape, LONG* plMarginLeft, LONG* plMarginRight,
                             LONG* plMarginTop, LONG* plMarginBottom, LONG* pnHeaderFromEdge, LONG* pnFooterFromEdge,
                             LONG* pbDiffFirstPageHF, LONG* pbDiffOddEvenHF) override;
    STDMETHODIMP AddText(BSTR szText) override;
    STDMETHODIMP AddTable(IQVTable* pTable) override;
    STDMETHODIMP AddFlyFrame(IQVFlyFrame* pFlyFrame) override;
    STDMETHODIMP AddImage(IQVImpExImage* pABImpExImage) override;
    STDMETHODIMP EndTable(IQVTable* pTable) override;
    STDMETHODIMP SetFontStyle(IQVTextFontStyle* pFS) override;
    STDMETHODIMP SetFontStyleInLastPara(IQVTextFontStyle* pFS, LONG nStartIdx, LONG nEndIdx) override;
    STDMETHODIMP BeginHeader(LONG nType) override;
    STDMETHODIMP BeginFooter(LONG nType) override;
    STDMETHODIMP BeginBody() override;
    // Cells are visited in sequence, with the position kept in the table itself and not in this
    // object. EndTable resets it, so a later call for the same table begins at the first cell
    // again.
    STDMETHODIMP BeginTableCell(IQVTable* pABTable, LONG bSkipRefs) override;
    STDMETHODIMP BeginSection(IQVSection* pSection) override;
    STDMETHODIMP EndDocumentPart() override;
    STDMETHODIMP ActivateParentDocPart() override;
    STDMETHODIMP ActivateFootnoteDoc(INT nPara, INT nPos) override;
    STDMETHODIMP SetParagraphStyle(IQVParagraphStyle* pPS) override;
    STDMETHODIMP SetPageInfo(LONG nWidth, LONG nHeight, LONG bLandscape, LONG lMarginLeft, LONG lMarginRight,
                             LONG lMarginTop, LONG lMarginBottom, LONG nHeaderFromEdge, LONG nFooterFromEdge) override;
    STDMETHODIMP SetOperationProgress(float fCompleted) override;
    STDMETHODIMP StartImport() override;
    STDMETHODIMP EndImport() override;
    STDMETHODIMP MakeHyperlinkInLastPara(BSTR strUrl, BSTR strFriendly, LONG nStartIdx, LONG nEndIdx) override;
    STDMETHODIMP InsertFieldInLastPara(LONG nPosInPara, LONG nFieldType, void* pFieldData) override;
    STDMETHODIMP GetNumParagraphs(INT* pnValue) override;
    STDMETHODIMP GetParagraphText(INT nParagraph, BSTR* pstrValue, INT* pnFields) override;
    STDMETHODIMP GetParagraphStyle(INT nParagraph, IQVParagraphStyle** ppParaStyle) override;
    STDMETHODIMP GetParagraphNumDifferentFontStyles(INT nPara, LONG* pRet) override;
    STDMETHODIMP GetParagraphFontStyle(INT nPara, LONG nNo, LONG* nPos1, LONG* nPos2, IQVTextFontStyle** ppFS) override;
    // nNo counts from 0 among the paragraph's exported fields, and S_FALSE marks the end. Each
    // output may be null when it is not wanted. Data that is returned belongs to the caller:
    // interface pointers are released, strings and blocks freed.
    STDMETHODIMP GetParagraphField(INT nPara, LONG nNo, LONG* nPosInPara, LONG* nFieldType,
                                   void** ppFieldData) override;
    STDMETHODIMP WriteImageToFile(IQVImpExImage* pImage, BSTR szFileName) override;
    // On success the caller owns the metafile handle. On failure the handle is null, provided
    // phmeta was given.
    STDMETHODIMP CreateImageMetafile(IQVImpExImage* pImage, HENHMETAFILE* phmeta) override;
    STDMETHODIMP GetFrameCount(INT* pnFrameCount) override;
    STDMETHODIMP BeginFrame(INT nFrameIndex) override;
    STDMETHODIMP GetFrame(INT nFrameIndex, IQVFlyFrame** ppFlyFrame) override;
    STDMETHODIMP IsParagraphBeginningOfSection(INT nParagraph, LONG* pbSection) override;
    STDMETHODIMP GetParagraphSection(INT nParagraph, IQVSection** ppSection) override;
    STDMETHODIMP GetNumberOfPages(INT* pnPages) override;
    STDMETHODIMP AddDrItem(IQVDrItem* pDrItem) override;
    STDMETHODIMP GetDrItemFactory(IClassFactory** pFactory) override;
    STDMETHODIMP GetDrawingCount(INT* pnDrawingCount) override;
    // Answers E_NOTIMPL like the other two drawing item calls, with a null output; code in the
    // program reaches the drawing items through Site().
    STDMETHODIMP GetDrawing(INT nDrawingIndex, IQVDrItem** ppDrawing) override;
    STDMETHODIMP AddTOCBeginningPos() override;
    STDMETHODIMP SetStyleToText(BSTR strStyleName) override;
    STDMETHODIMP ImportStyle(BSTR szStyleName, IQVTextFontStyle* pFS, IQVParagraphStyle* pPS) override;
    STDMETHODIMP SetShapeZOrder(LONG nSize, INT* pId) override;
    STDMETHODIMP GetHyperLinkStyle(LONG* lColor, INT* nUnderline) override;
    STDMETHODIMP GetParaBookmarkName(INT nParagraph, BSTR* pstrValue) override;
    STDMETHODIMP GetTOCLinkStyle(LONG* lColor, INT* nUnderline) override;
    STDMETHODIMP GetFieldFactory(IClassFactory** pFactory) override;
    // E_POINTER for a null output.
    STDMETHODIMP GetWDocument(void** pValue) override;
    STDMETHODIMP SetWDocument(void* pValue) override;

    // Lets C++ code call the site directly, past the COM interfaces. The reference adds nothing to
    // the object's count, so the caller must hold its own reference for as long as it uses the
    // site.
    CQVWordImpExSite& Site() { return m_site; }

private:
    // Held by value, so it lives exactly as long as the object, and each object has a document and
    // a current body of its own.
    CQVWordImpExSite m_site;
};
