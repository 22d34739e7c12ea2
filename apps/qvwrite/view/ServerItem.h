// CWServerItem: the word processor's OLE server item, what another program embeds of a
// document and what goes with a copy of its selection: the document's text as the picture, its
// file as the data, its selection's text at once and its rich formats on request.
#pragma once

#include "platform/mfcui/OleServer.h"

class CWDocument;
class CWView;
class COleDataSource;
class CTextBody;

class CWServerItem : public COleServerItem {
    DECLARE_DYNAMIC(CWServerItem)
public:
    // plain: the data source holds the selection's text alone (a drag), no rich formats.
    CWServerItem(CWDocument* document, BOOL plain);
    ~CWServerItem() override;

    CWDocument* GetWDocument() const;
    BOOL IsPlain() const { return m_bPlain; }

    // The document's own file (its Serialize); nothing without a document.
    void Serialize(CArchive& ar) override;
    // The document drawn through its first view at the text width, that view's zoom kept;
    // FALSE when the document has no view.
    BOOL OnDraw(CDC* pDC, CSize& rSize) override;
    // The content's extent in 0.01 mm: the main text's frame width and two thirds of it as
    // height; FALSE when the document has no view.
    BOOL OnGetExtent(DVASPECT nDrawAspect, CSize& rSize) override;
    // Tells the clients that the item changed.
    void OnUpdate(COleServerItem* pSender, LPARAM lHint, CObject* pHint, DVASPECT nDrawAspect) override;
    // The text of the caret body's selection at once; unless plain, its rich text and native
    // file on request, then the embedding formats. Exceptions pass on, the source freed.
    COleDataSource* OnGetClipboardData(BOOL bIncludeLink, LPPOINT lpOffset, LPSIZE lpSize) override;

    // Set while an item draws its document for a container (the view's drawing reads it).
    static BOOL IsDrawingForContainer() { return s_bDrawing; }

protected:
    // Text goes only as global memory, never as a file.
    BOOL OnRenderFileData(LPFORMATETC lpFormatEtc, CFile* pFile) override;
    void OnSaveEmbedding(LPSTORAGE lpStorage) override;

private:
    CWView* FirstView() const;

    BOOL m_bPlain;
    static inline BOOL s_bDrawing = FALSE;
};

// A data source for the selection of body: its text as CF_UNICODETEXT and CF_TEXT at once;
// unless plain, a CWOleDataSource that also renders "Rich Text Format", the native file and
// "HTML Format" on request from its own copy of the selection, plus a page effect selected
// alone as its record and picture. Null when nothing is selected. The caller owns it.
COleDataSource* MakeSelectionDataSource(CTextBody& body, BOOL plain);
