// CQVWordImpExSite: what a conversion filter reads and builds a word-processor document through.
// This part holds its drawing exchange: drawing items become drawing objects anchored in the
// current body (import) and the document's drawing objects are handed out as items (export),
// with picture files kept in a private temporary folder of the site's own.
#pragma once

#include "libs/qvo/core/TPtr.h"
#include "platform/win/WinDef.h"

#include <memory>
#include <string>
#include <vector>

class CQVDrItem;
class CTextBody;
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
    // The folder of the site's picture files; removed with what it holds when the site goes.
    const std::u16string& TemporaryFolder() const { return m_folder; }

private:
    std::u16string NextPictureFile();
    std::unique_ptr<CQVDrItem> Describe(qvo::TPtr<qvo::I_entity> entity);

    CWDocument* m_document = nullptr;
    CTextBody* m_body = nullptr;
    std::vector<INT> m_zOrder;
    INT m_counter = 0;
    std::u16string m_folder;
};
