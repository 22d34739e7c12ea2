// CQVWordImpExSite: what a conversion filter reads and builds a word-processor document through.
// This part holds its drawing exchange: drawing items become drawing objects anchored in the
// current body (import) and the document's drawing objects are handed out as items (export),
// with picture files kept in a private temporary folder of the site's own.
#pragma once

#include "apps/qvwrite/formats/GFontStyle.h"
#include "apps/qvwrite/formats/GParaStyle.h"
#include "libs/qvo/core/TPtr.h"
#include "platform/com/OaIdl.h"
#include "platform/win/WinDef.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CQVDrItem;
class CTextBody;
struct IClassFactory;
struct IQVFlyFrame;
struct IQVParagraphStyle;
struct IQVSection;
struct IQVTable;
struct IQVImpExImage;
struct IQVTextFontStyle;
class CWDocument;
class GField;

class CQVWordImpExSite {
public:
    CQVWordImpExSite();
    ~CQVWordImpExSite();
    CQVWordImpExSite(const CQVWordImpExSite&) = delete;
    CQVWordImpExSite& operator=(const CQVWordImpExSite&) = delete;

    HRESULT GetWDocument(CWDocument** document) const;
    // Binds the document and makes its main body current.
    HRESULT SetWDocument(CWDocument* document);
    HRESULT BeginBody();
    // The body that receives text and drawing objects (the filter may redirect it).
    void SetCurrentBody(CTextBody* body) { m_body = body; }
    CTextBody* CurrentBody() const { return m_body; }

    // Lays body out from the paragraph that held its end at the last call for it (from the
    // start for the first, or from `from` when earlier) to its end, with the load's layout lock
    // lifted: the positions of what is placed next come from the laid-out text, and text an
    // import appended goes through the line breaking once rather than once for every later
    // object.
    void LayOutToEnd(CTextBody& body, int from = -1);
    // The next LayOutToEnd of body starts at `from` at the latest (an object placed there
    // without laying the text out).
    void LayOutFromLater(const CTextBody& body, int from);
    // How many characters the layouts of LayOutToEnd added to body so far, less those they took
    // (a table split across pages takes a character for its part on the next page): positions
    // taken before a layout move on by the change in this.
    int LayoutShift(const CTextBody& body) const;
    // Creates the item's drawing object and anchors it at the end of the current body (minus the
    // item's node length, plus its anchor index). E_INVALIDARG for null, E_UNEXPECTED without a
    // document or body, E_FAIL when the object cannot be made (a picture file that does not load).
    HRESULT AddDrItem(const CQVDrItem* item);
    // The drawing objects of the document's page groups, in page-group order.
    HRESULT GetDrawingCount(INT* count) const;
    // A new item for the index-th object; its picture, if any, is written to a file of the site's
    // temporary folder. E_INVALIDARG for an index out of range.
    HRESULT GetDrawing(INT index, std::unique_ptr<CQVDrItem>* item);
    // The same for the object of an anchor field met while walking the text; E_INVALIDARG when
    // the field anchors no object.
    HRESULT GetAnchoredDrawing(const GField* anchor, std::unique_ptr<CQVDrItem>* item);
    // Shape ids in stacking order, read by AddDrItem for each item's order number.
    HRESULT SetShapeZOrder(INT count, const INT* ids);
    // ---- text and styles (lengths in twips at the exchange) ----
    // The class objects of the exchange's style classes; always S_OK (null only when out of
    // memory or pFactory is null).
    HRESULT GetTextFontStyleFactory(IClassFactory** pFactory);
    HRESULT GetParagraphStyleFactory(IClassFactory** pFactory);
    // Appends the text to the current body in the pending format; empty text or no document
    // changes nothing.
    HRESULT AddText(BSTR szText);
    // The format for the text that follows; an object without its program side changes nothing.
    HRESULT SetFontStyle(IQVTextFontStyle* pFS);
    // The format of [start + nStartIdx, start + nEndIdx) of the last paragraph; equal indices
    // format from the start index to the end of the text.
    HRESULT SetFontStyleInLastPara(IQVTextFontStyle* pFS, LONG nStartIdx, LONG nEndIdx);
    // Format, tabs, borders, shading and page break of the last paragraph.
    HRESULT SetParagraphStyle(IQVParagraphStyle* pPS);
    // Adds or replaces the named style "(M) " + the first 27 characters of the name.
    HRESULT ImportStyle(BSTR szStyleName, IQVTextFontStyle* pFS, IQVParagraphStyle* pPS);
    // The named style governs the text that follows; an unknown name or an empty body changes
    // nothing.
    HRESULT SetStyleToText(BSTR strStyleName);
    // Caret and selection of the current body back to 0.
    HRESULT EndDocumentPart();
    // Paragraphs of the current body (S_FALSE without one).
    HRESULT GetNumParagraphs(INT* pnValue) const;
    // A paragraph's text without its closing breaks, with its exported-object count. S_FALSE
    // without a body; an index out of range sets only the count (0).
    HRESULT GetParagraphText(INT nParagraph, BSTR* pstrValue, INT* pnFields) const;
    // A new paragraph-style object filled from the paragraph (tabs relative to its left indent).
    HRESULT GetParagraphStyle(INT nParagraph, IQVParagraphStyle** ppParaStyle);
    // Character-format runs of the paragraph (0 for an invalid index).
    HRESULT GetParagraphNumDifferentFontStyles(INT nPara, LONG* pRet) const;
    // The nNo-th run: its range relative to the paragraph (as its text is handed out) and a new
    // font-style object with its format; S_FALSE past the paragraph's runs.
    HRESULT GetParagraphFontStyle(INT nPara, LONG nNo, LONG* nPos1, LONG* nPos2, IQVTextFontStyle** ppFS);
    // ---- sections ----
    // A new section of the section object's columns from the last paragraph on (a paragraph
    // of its own when the body holds more than one). E_INVALIDARG without the program side.
    HRESULT BeginSection(IQVSection* pSection);
    // Whether a column layout of its own starts at the paragraph (S_FALSE without a body).
    HRESULT IsParagraphBeginningOfSection(INT nParagraph, LONG* pbSection) const;
    // A new section object with the columns of the paragraph's column block.
    HRESULT GetParagraphSection(INT nParagraph, IQVSection** ppSection);

    // ---- pictures and fields ----
    // [start + nStartIdx, start + nEndIdx) of the last paragraph becomes a link cell showing
    // strFriendly; the covered text goes. -1 when no field item can be made (nothing changes).
    HRESULT MakeHyperlinkInLastPara(BSTR strUrl, BSTR strFriendly, LONG nStartIdx, LONG nEndIdx);
    // A field at nPosInPara of the last paragraph (-1 counts as 0): 0 a calculated cell (the
    // data a formula text), 2 a date (the data a field code with its picture switch), 3 a page
    // number (number format 8 when the 32-bit value at offset 8 of the data is non-zero), 8 the title,
    // 10 a footnote (the notes are numbered again); other types insert nothing. Always S_OK.
    HRESULT InsertFieldInLastPara(LONG nPosInPara, LONG nFieldType, const void* pFieldData);
    HRESULT GetImageFactory(IClassFactory** pFactory);
    HRESULT GetFieldFactory(IClassFactory** pFactory);
    // A picture field from the image's file at its node position in the last paragraph, sized
    // from the image's twips; a file that does not load inserts nothing (S_FALSE). The file is
    // deleted afterwards only when it lies in the site's own folder. E_INVALIDARG for null.
    HRESULT AddImage(IQVImpExImage* pImage);
    // Forwards to the image; E_INVALIDARG for null.
    HRESULT WriteImageToFile(IQVImpExImage* pImage, BSTR szFileName);
    // The image's picture drawn into a new enhanced metafile of its pixel size, which the caller
    // deletes. Nothing without phmeta; E_NOINTERFACE without the program side, E_FAIL for an
    // image without a picture.
    HRESULT CreateImageMetafile(IQVImpExImage* pImage, HENHMETAFILE* phmeta);

    // ---- tables and text frames ----
    HRESULT GetTableFactory(IClassFactory** pFactory);
    HRESULT GetFlyFrameFactory(IClassFactory** pFactory);
    // The table as a table object in its own paragraph at the end of the current body, its cells
    // given texts, the paragraph indented and aligned as the object says. E_INVALIDARG for null,
    // E_NOINTERFACE without the program side, E_UNEXPECTED without a body.
    HRESULT AddTable(IQVTable* pTable);
    // Empties the table's selection and fits its rows to their cells.
    HRESULT EndTable(IQVTable* pTable);
    // The next cell's text becomes current (the first cell's when none is selected); bSkipRefs
    // passes over positions a merged cell covers.
    HRESULT BeginTableCell(IQVTable* pTable, LONG bSkipRefs);
    // A text frame anchored at the end of the main text, on the page holding that end; a frame
    // placed by its paragraph is placed on that page instead. Its text becomes current.
    HRESULT AddFlyFrame(IQVFlyFrame* pFlyFrame);
    // A new fly-frame object with a copy of the main text's index-th frame and the paragraph
    // level with its top. E_INVALIDARG out of range or for a null output.
    HRESULT GetFrame(INT nFrameIndex, IQVFlyFrame** ppFlyFrame);

    // The nNo-th exported object of the paragraph: its place in the paragraph's handed-out
    // text, its kind (9 for embedded objects and page effects) and its data: an image object
    // (kinds 1, 9, 13), a BSTR (2), a WIE_PageNumberData block (3), a WIE_LinkFieldData block
    // (12, 18), a table object (15; null for a table's continuation), null (8, 10). Blocks are
    // CoTaskMemAlloc'd. S_FALSE when the paragraph holds no such object or without a body.
    HRESULT GetParagraphField(INT nPara, LONG nNo, LONG* nPosInPara, LONG* nFieldType, void** ppFieldData);
    // The colour new field cells take and underline 0.
    HRESULT GetTOCLinkStyle(LONG* lColor, INT* nUnderline) const;

    // ---- page set-up (twips) ----
    // The first section's page; each output may be null. E_UNEXPECTED without a document.
    HRESULT GetPageInfo(LONG* pnWidth, LONG* pnHeight, LONG* pbLandscape, LONG* plMarginLeft, LONG* plMarginRight,
                        LONG* plMarginTop, LONG* plMarginBottom, LONG* pnHeaderFromEdge, LONG* pnFooterFromEdge,
                        LONG* pbDiffFirstPageHF, LONG* pbDiffOddEvenHF) const;
    // Orientation and the header and footer switches always; paper and margins only when none of
    // them is 0x7FFFFFFF (each kept to a page with at least 10 mm of text).
    HRESULT SetPageInfo(LONG nWidth, LONG nHeight, LONG bLandscape, LONG lMarginLeft, LONG lMarginRight,
                        LONG lMarginTop, LONG lMarginBottom, LONG nHeaderFromEdge, LONG nFooterFromEdge);

    // ---- progress (on the main frame's status bar; nothing without one) ----
    HRESULT StartImport();
    // f from 0.0 to 1.0.
    HRESULT SetOperationProgress(float fCompleted);
    HRESULT EndImport();

    // ---- document parts ----
    // A header (footer) body of the section at the main text's caret: nType 1 the even pages'
    // (the first section then has different odd and even pages), 2 the first page's (the first
    // section then has a different first page), else the default one.
    HRESULT BeginHeader(LONG nType);
    HRESULT BeginFooter(LONG nType);
    // Back to the body that holds the current body's frame; nothing for a body in no frame.
    HRESULT ActivateParentDocPart();
    // The text of the footnote at nPos of paragraph nPara (an index out of range: the last
    // paragraph) becomes current; S_FALSE, changing nothing, when no footnote stands there.
    HRESULT ActivateFootnoteDoc(INT nPara, INT nPos);
    // Text frames anchored in the main text, and the body of one (E_INVALIDARG out of range).
    HRESULT GetFrameCount(INT* pnFrameCount) const;
    HRESULT BeginFrame(INT nFrameIndex);
    // Pages the main text runs through; S_FALSE for a null output.
    HRESULT GetNumberOfPages(INT* pnPages) const;
    // Only the first call counts: the main text's end, where a table of contents goes.
    HRESULT AddTOCBeginningPos();
    INT TocPosition() const { return m_nTocPos; }
    // The link colour of the options and underline 1.
    HRESULT GetHyperLinkStyle(LONG* lColor, INT* nUnderline) const;
    // "_toc<paragraph>h<level>" for a paragraph of one of the three heading styles; S_FALSE
    // otherwise.
    HRESULT GetParaBookmarkName(INT nParagraph, BSTR* pstrValue) const;

    // The site's default tab interval (0.1 mm).
    INT DefaultTabInterval() const { return m_nTabInterval; }

    // The folder of the site's picture files; removed with what it holds when the site goes.
    const std::u16string& TemporaryFolder() const { return m_folder; }
    // Whether the folder pictures pass through exists; the first time it does not, the pictures
    // are named as left out.
    bool PictureFolderReady();
    // Whether a metafile picture goes to its file as the metafile the pool keeps (an enhanced
    // one, or a Windows one with its placeable header) rather than drawn into a PNG: for writers
    // whose format holds metafiles. Off until set.
    void KeepMetafiles(bool keep) { m_keepMetafiles = keep; }
    // Names a picture of the file that could not be kept, and why (a line each reason, once).
    void PictureLeftOut(const std::u16string& why);

private:
    std::u16string NextPictureFile(LONG type);
    std::unique_ptr<CQVDrItem> Describe(qvo::TPtr<qvo::I_entity> entity);
    // The picture saved into the site's folder, as PNG or in the form the pool keeps it (a JPEG
    // stays one, and so does a metafile where they are kept, in a file named for it), its name
    // and size given to the item;
    // nothing when it cannot be saved.
    void WritePictureFile(LONG picture, CQVDrItem& item);
    // [start, end] of the current body's last paragraph; FALSE without a body.
    BOOL LastParagraph(int& start, int& end) const;
    // The paragraph style's numbering as a list style of the document over [s, e].
    void ApplyNumbering(IQVParagraphStyle* pPS, int s, int e);
    // Whether a filter sees the inline object as a field of its own.
    BOOL IsExported(GField* field) const;
    // Where a position of the paragraph stands in the paragraph's handed-out text.
    int ExportedOffset(int paraStart, int pos) const;

    CWDocument* m_document = nullptr;
    CTextBody* m_body = nullptr;
    std::vector<INT> m_zOrder;
    GFontStyle m_font;
    GParaStyle m_para{0};
    INT m_nTabInterval = 127;
    INT m_nTocPos = -1;
    INT m_nLaidOutEnd = 0;
    // Per body, where LayOutToEnd starts next and the length the body had then.
    std::map<const CTextBody*, std::pair<int, int>> m_laidOut;
    std::map<const CTextBody*, int> m_layoutShift;
    INT m_counter = 0;
    std::u16string m_folder;
    std::vector<std::u16string> m_picturesLeftOut;
    bool m_folderMissingSaid = false;
    bool m_keepMetafiles = false;
};
