/*
 * Puts a COM face on the filter site: nearly every call is passed with its arguments unchanged to
 * the m_site member, and its HRESULT is returned as it is. The document, the current text body and
 * other progress live in that member, so the order of calls matters: a document has to be set
 * before content is added, and calls that activate a cell, frame or footnote redirect the ones
 * that follow. Answered here instead are registration, the factories for numbering styles, number
 * levels and sections, and the drawing item calls, which report E_NOTIMPL.
 */
#include "apps/qvwrite/drawing/ImpExSiteObject.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/drawing/ImpExFactory.h"
#include "apps/qvwrite/drawing/ImpExRegistration.h"
#include "apps/qvwrite/drawing/QVNumberLevelFormat.h"
#include "apps/qvwrite/drawing/QVNumberingStyle.h"
#include "apps/qvwrite/drawing/QVSection.h"

CQVWordImpExSiteObject::CQVWordImpExSiteObject() = default;

CQVWordImpExSiteObject::~CQVWordImpExSiteObject() = default;

// Registers or unregisters the class according to bRegister. The class id and the programmatic
// name go in as a pair; clients that create the object by name depend on that pair staying the
// same.
HRESULT WINAPI CQVWordImpExSiteObject::UpdateRegistry(BOOL bRegister)
{
    return impex::UpdateClassRegistry(impex::ClassRegistration{&CLSID_QVWordImpExSite, u"QVWordImpExSite",
                                                               u"Orvanta.QVWordImpExSite", impex::LibQVWrite},
                                      bRegister);
}

STDMETHODIMP CQVWordImpExSiteObject::GetTextFontStyleFactory(IClassFactory** pFactory)
{
    return m_site.GetTextFontStyleFactory(pFactory);
}

STDMETHODIMP CQVWordImpExSiteObject::GetParagraphStyleFactory(IClassFactory** pFactory)
{
    return m_site.GetParagraphStyleFactory(pFactory);
}

// Tables meant for AddTable should come from this factory: AddTable looks for the program's own
// interface and a table behind the object, and answers E_NOINTERFACE without them.
STDMETHODIMP CQVWordImpExSiteObject::GetTableFactory(IClassFactory** pFactory)
{
    return m_site.GetTableFactory(pFactory);
}

STDMETHODIMP CQVWordImpExSiteObject::GetFlyFrameFactory(IClassFactory** pFactory)
{
    return m_site.GetFlyFrameFactory(pFactory);
}

STDMETHODIMP CQVWordImpExSiteObject::GetImageFactory(IClassFactory** pFactory)
{
    return m_site.GetImageFactory(pFactory);
}

// These eleven outputs share one type, so the compiler would not notice two of them swapped; their
// order has to match the site's declaration.
STDMETHODIMP CQVWordImpExSiteObject::GetPageInfo(LONG* pnWidth, LONG* pnHeight, LONG* pbLandscape, LONG* plMarginLeft,
                                                 LONG* plMarginRight, LONG* plMarginTop, LONG* plMarginBottom,
                                                 LONG* pnHeaderFromEdge, LONG* pnFooterFromEdge,
                                                 LONG* pbDiffFirstPageHF, LONG* pbDiffOddEvenHF)
{
    return m_site.GetPageInfo(pnWidth, pnHeight, pbLandscape, plMarginLeft, plMarginRight, plMarginTop, plMarginBottom,
                              pnHeaderFromEdge, pnFooterFromEdge, pbDiffFirstPageHF, pbDiffOddEvenHF);
}

STDMETHODIMP CQVWordImpExSiteObject::AddText(BSTR szText)
{
    return m_site.AddText(szText);
}

// Puts the table into the current body and creates its cell contents, but leaves the current body
// where it is. Text reaches the cells only after BeginTableCell, so a filter adds the table,
// begins and fills each cell, then calls EndTable.
STDMETHODIMP CQVWordImpExSiteObject::AddTable(IQVTable* pTable)
{
    return m_site.AddTable(pTable);
}

// Makes the new frame's text the current body, so what is added next lands in the frame. Each call
// also lays out the entire main text to find the anchor's page, which costs time in a long
// document.
STDMETHODIMP CQVWordImpExSiteObject::AddFlyFrame(IQVFlyFrame* pFlyFrame)
{
    return m_site.AddFlyFrame(pFlyFrame);
}

STDMETHODIMP CQVWordImpExSiteObject::AddImage(IQVImpExImage* pABImpExImage)
{
    return m_site.AddImage(pABImpExImage);
}

// Forgets which cell was reached and fits the row heights, so it belongs after the last cell is
// filled. It does not lead back to the text around the table; the current body is still the last
// cell's.
STDMETHODIMP CQVWordImpExSiteObject::EndTable(IQVTable* pTable)
{
    return m_site.EndTable(pTable);
}

STDMETHODIMP CQVWordImpExSiteObject::SetFontStyle(IQVTextFontStyle* pFS)
{
    return m_site.SetFontStyle(pFS);
}

STDMETHODIMP CQVWordImpExSiteObject::SetFontStyleInLastPara(IQVTextFontStyle* pFS, LONG nStartIdx, LONG nEndIdx)
{
    return m_site.SetFontStyleInLastPara(pFS, nStartIdx, nEndIdx);
}

STDMETHODIMP CQVWordImpExSiteObject::BeginHeader(LONG nType)
{
    return m_site.BeginHeader(nType);
}

STDMETHODIMP CQVWordImpExSiteObject::BeginFooter(LONG nType)
{
    return m_site.BeginFooter(nType);
}

STDMETHODIMP CQVWordImpExSiteObject::BeginBody()
{
    return m_site.BeginBody();
}

// There is no cell argument: each call moves to the next cell in reading order, starting with the
// first. A nonzero bSkipRefs passes over items that are not real cells. S_FALSE means the table
// has no cells.
STDMETHODIMP CQVWordImpExSiteObject::BeginTableCell(IQVTable* pABTable, LONG bSkipRefs)
{
    return m_site.BeginTableCell(pABTable, bSkipRefs);
}

STDMETHODIMP CQVWordImpExSiteObject::BeginSection(IQVSection* pSection)
{
    return m_site.BeginSection(pSection);
}

STDMETHODIMP CQVWordImpExSiteObject::EndDocumentPart()
{
    return m_site.EndDocumentPart();
}

STDMETHODIMP CQVWordImpExSiteObject::ActivateParentDocPart()
{
    return m_site.ActivateParentDocPart();
}

// Only S_OK means that the reading calls now address the note. After S_FALSE they still address
// the earlier text, so a filter that ignores the result would export that text a second time.
STDMETHODIMP CQVWordImpExSiteObject::ActivateFootnoteDoc(INT nPara, INT nPos)
{
    return m_site.ActivateFootnoteDoc(nPara, nPos);
}

STDMETHODIMP CQVWordImpExSiteObject::SetParagraphStyle(IQVParagraphStyle* pPS)
{
    return m_site.SetParagraphStyle(pPS);
}

// Takes nine values of one type, so here too the order is the only thing that tells them apart.
// The two header and footer flags that GetPageInfo reports have no counterpart here.
STDMETHODIMP CQVWordImpExSiteObject::SetPageInfo(LONG nWidth, LONG nHeight, LONG bLandscape, LONG lMarginLeft,
                                                 LONG lMarginRight, LONG lMarginTop, LONG lMarginBottom,
                                                 LONG nHeaderFromEdge, LONG nFooterFromEdge)
{
    return m_site.SetPageInfo(nWidth, nHeight, bLandscape, lMarginLeft, lMarginRight, lMarginTop, lMarginBottom,
                              nHeaderFromEdge, nFooterFromEdge);
}

STDMETHODIMP CQVWordImpExSiteObject::SetOperationProgress(float fCompleted)
{
    return m_site.SetOperationProgress(fCompleted);
}

STDMETHODIMP CQVWordImpExSiteObject::StartImport()
{
    return m_site.StartImport();
}

STDMETHODIMP CQVWordImpExSiteObject::EndImport()
{
    return m_site.EndImport();
}

STDMETHODIMP CQVWordImpExSiteObject::MakeHyperlinkInLastPara(BSTR strUrl, BSTR strFriendly, LONG nStartIdx,
                                                             LONG nEndIdx)
{
    return m_site.MakeHyperlinkInLastPara(strUrl, strFriendly, nStartIdx, nEndIdx);
}

STDMETHODIMP CQVWordImpExSiteObject::InsertFieldInLastPara(LONG nPosInPara, LONG nFieldType, void* pFieldData)
{
    return m_site.InsertFieldInLastPara(nPosInPara, nFieldType, pFieldData);
}

STDMETHODIMP CQVWordImpExSiteObject::GetNumParagraphs(INT* pnValue)
{
    return m_site.GetNumParagraphs(pnValue);
}

STDMETHODIMP CQVWordImpExSiteObject::GetParagraphText(INT nParagraph, BSTR* pstrValue, INT* pnFields)
{
    return m_site.GetParagraphText(nParagraph, pstrValue, pnFields);
}

STDMETHODIMP CQVWordImpExSiteObject::GetParagraphStyle(INT nParagraph, IQVParagraphStyle** ppParaStyle)
{
    return m_site.GetParagraphStyle(nParagraph, ppParaStyle);
}

STDMETHODIMP CQVWordImpExSiteObject::GetParagraphNumDifferentFontStyles(INT nPara, LONG* pRet)
{
    return m_site.GetParagraphNumDifferentFontStyles(nPara, pRet);
}

STDMETHODIMP CQVWordImpExSiteObject::GetParagraphFontStyle(INT nPara, LONG nNo, LONG* nPos1, LONG* nPos2,
                                                           IQVTextFontStyle** ppFS)
{
    return m_site.GetParagraphFontStyle(nPara, nNo, nPos1, nPos2, ppFS);
}

// The meaning of the data pointer depends on the type written to nFieldType, so a caller that
// wants the data should ask for the type in the same call.
STDMETHODIMP CQVWordImpExSiteObject::GetParagraphField(INT nPara, LONG nNo, LONG* nPosInPara, LONG* nFieldType,
                                                       void** ppFieldData)
{
    return m_site.GetParagraphField(nPara, nNo, nPosInPara, nFieldType, ppFieldData);
}

STDMETHODIMP CQVWordImpExSiteObject::WriteImageToFile(IQVImpExImage* pImage, BSTR szFileName)
{
    return m_site.WriteImageToFile(pImage, szFileName);
}

STDMETHODIMP CQVWordImpExSiteObject::GetFrameCount(INT* pnFrameCount)
{
    return m_site.GetFrameCount(pnFrameCount);
}

STDMETHODIMP CQVWordImpExSiteObject::BeginFrame(INT nFrameIndex)
{
    return m_site.BeginFrame(nFrameIndex);
}

// On success the caller receives a new object over a copy of the frame, so moving or resizing that
// copy leaves the document's frame alone. The caller releases the object.
STDMETHODIMP CQVWordImpExSiteObject::GetFrame(INT nFrameIndex, IQVFlyFrame** ppFlyFrame)
{
    return m_site.GetFrame(nFrameIndex, ppFlyFrame);
}

STDMETHODIMP CQVWordImpExSiteObject::IsParagraphBeginningOfSection(INT nParagraph, LONG* pbSection)
{
    return m_site.IsParagraphBeginningOfSection(nParagraph, pbSection);
}

STDMETHODIMP CQVWordImpExSiteObject::GetParagraphSection(INT nParagraph, IQVSection** ppSection)
{
    return m_site.GetParagraphSection(nParagraph, ppSection);
}

STDMETHODIMP CQVWordImpExSiteObject::GetNumberOfPages(INT* pnPages)
{
    return m_site.GetNumberOfPages(pnPages);
}

STDMETHODIMP CQVWordImpExSiteObject::GetDrawingCount(INT* pnDrawingCount)
{
    return m_site.GetDrawingCount(pnDrawingCount);
}

STDMETHODIMP CQVWordImpExSiteObject::AddTOCBeginningPos()
{
    return m_site.AddTOCBeginningPos();
}

STDMETHODIMP CQVWordImpExSiteObject::SetStyleToText(BSTR strStyleName)
{
    return m_site.SetStyleToText(strStyleName);
}

STDMETHODIMP CQVWordImpExSiteObject::ImportStyle(BSTR szStyleName, IQVTextFontStyle* pFS, IQVParagraphStyle* pPS)
{
    return m_site.ImportStyle(szStyleName, pFS, pPS);
}

STDMETHODIMP CQVWordImpExSiteObject::GetHyperLinkStyle(LONG* lColor, INT* nUnderline)
{
    return m_site.GetHyperLinkStyle(lColor, nUnderline);
}

STDMETHODIMP CQVWordImpExSiteObject::GetParaBookmarkName(INT nParagraph, BSTR* pstrValue)
{
    return m_site.GetParaBookmarkName(nParagraph, pstrValue);
}

STDMETHODIMP CQVWordImpExSiteObject::GetTOCLinkStyle(LONG* lColor, INT* nUnderline)
{
    return m_site.GetTOCLinkStyle(lColor, nUnderline);
}

STDMETHODIMP CQVWordImpExSiteObject::GetFieldFactory(IClassFactory** pFactory)
{
    return m_site.GetFieldFactory(pFactory);
}

// This factory and the two after it are made here without the site. The class in the template
// argument and the class id have to name the same object.
STDMETHODIMP CQVWordImpExSiteObject::GetNumberingStyleFactory(IClassFactory** pFactory)
{
    return impex::ClassFactory<CQVNumberingStyle>(CLSID_QVNumberingStyle, pFactory);
}

STDMETHODIMP CQVWordImpExSiteObject::GetNumberLevelFormatFactory(IClassFactory** pFactory)
{
    return impex::ClassFactory<CQVNumberLevelFormat>(CLSID_QVNumberLevelFormat, pFactory);
}

STDMETHODIMP CQVWordImpExSiteObject::GetSectionFactory(IClassFactory** pFactory)
{
    return impex::ClassFactory<CQVSection>(CLSID_QVSection, pFactory);
}

STDMETHODIMP CQVWordImpExSiteObject::CreateImageMetafile(IQVImpExImage* pImage, HENHMETAFILE* phmeta)
{
    return m_site.CreateImageMetafile(pImage, phmeta);
}

STDMETHODIMP CQVWordImpExSiteObject::AddDrItem(IQVDrItem*)
{
    return E_NOTIMPL;
}

// The output is cleared although the call fails, so a caller that looks only at the pointer finds
// null and not a stale value.
STDMETHODIMP CQVWordImpExSiteObject::GetDrItemFactory(IClassFactory** pFactory)
{
    if (pFactory)
        *pFactory = nullptr;
    return E_NOTIMPL;
}

// Fails for every index, whatever GetDrawingCount reports, and clears the output as
// GetDrItemFactory does.
STDMETHODIMP CQVWordImpExSiteObject::GetDrawing(INT, IQVDrItem** ppDrawing)
{
    if (ppDrawing)
        *ppDrawing = nullptr;
    return E_NOTIMPL;
}

// LONG and INT are both 32 bits wide on Windows, so the cast loses nothing.
STDMETHODIMP CQVWordImpExSiteObject::SetShapeZOrder(LONG nSize, INT* pId)
{
    return m_site.SetShapeZOrder(INT(nSize), pId);
}

STDMETHODIMP CQVWordImpExSiteObject::GetWDocument(void** pValue)
{
    if (!pValue)
        return E_POINTER;
    // The interface speaks of void* and the site of CWDocument*, so a typed local stands between
    // them. It starts as null, and the site's own result is not passed on: S_OK can come with a
    // null document, which the caller has to check.
    CWDocument* document = nullptr;
    m_site.GetWDocument(&document);
    *pValue = document;
    return S_OK;
}

// The cast is unchecked. The caller must pass a pointer that was a CWDocument* when it became
// void*, such as one from GetWDocument.
STDMETHODIMP CQVWordImpExSiteObject::SetWDocument(void* pValue)
{
    return m_site.SetWDocument(static_cast<CWDocument*>(pValue));
}
