// The filter site's export of inline objects: each object a filter sees as a field of its own is
// handed out with its kind, its place in the paragraph's text and the data of its kind.
#include "apps/qvwrite/drawing/ImpExSite.h"

#include "apps/qvwrite/dialogs/Options.h"
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/drawing/ImpExFactory.h"
#include "apps/qvwrite/drawing/ImpExInterfaces.h"
#include "apps/qvwrite/drawing/QVImpExImage.h"
#include "apps/qvwrite/drawing/QVTable.h"
#include "apps/qvwrite/fields/DateTime.h"
#include "apps/qvwrite/fields/Field.h"
#include "apps/qvwrite/fields/FieldCell.h"
#include "apps/qvwrite/fields/FieldTable.h"
#include "apps/qvwrite/fields/Image.h"
#include "apps/qvwrite/fields/Ole.h"
#include "apps/qvwrite/fields/PageFX.h"
#include "apps/qvwrite/fields/PageNum.h"
#include "apps/qvwrite/fields/Toc.h"
#include "apps/qvwrite/text/TextBody.h"
#include "platform/com/ObjBase.h"
#include "platform/com/OleAuto.h"
#include "platform/gdi/Gdi.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A new image object over the picture field; owned: the object deletes the field with itself.
IQVImpExImage* ImageOver(GImage* picture, LONG owned)
{
    // The reference made here goes to the caller. ProgramSide gives a second one, used only to set
    // the picture and released at once. A failed creation yields null, so image data can be null.
    IQVImpExImage* image = nullptr;
    if (FAILED(CQVImpExImage::CreateInstance<IQVImpExImage>(&image)) || !image)
        return nullptr;
    if (IWImage* side = impex::ProgramSide<IWImage>(image)) {
        side->SetGImage(picture);
        side->SetGImageOwned(owned);
        side->Release();
    }
    return image;
}

// The block comes from CoTaskMemAlloc and its text is a BSTR, so a receiver frees the text with
// SysFreeString and the block with CoTaskMemFree. The length is passed apart from the text because
// the two need not match: a cell gives the length of what it shows along with its link target.
WIE_LinkFieldData* LinkData(INT length, const std::u16string& text)
{
    auto* data = static_cast<WIE_LinkFieldData*>(CoTaskMemAlloc(sizeof(WIE_LinkFieldData)));
    if (!data)
        return nullptr;
    data->nLength = length;
    data->bstrText = SysAllocStringLen(text.data(), UINT(text.size()));
    return data;
}

} // namespace

// A filter can count nNo up from 0 until S_FALSE comes back, in which case no output has been
// written. S_OK does not promise data: a table continuation, for one, yields a null pointer. The
// reported type tells the receiver how to read the untyped data.
HRESULT CQVWordImpExSite::GetParagraphField(INT nPara, LONG nNo, LONG* nPosInPara, LONG* nFieldType,
                                            void** ppFieldData)
{
    // The last entry of paragraphs cannot be asked for, which keeps nPara + 1 a valid index below:
    // with 5 entries nPara may be 0 to 3.
    if (!m_body || nPara < 0 || nPara > m_body->paragraphs.GetCount() - 2 || nNo < 0)
        return S_FALSE;
    const int start = m_body->ParagraphStart(nPara), next = m_body->ParagraphStart(nPara + 1);
    GField* field = nullptr;
    LONG seen = 0;
    for (int f = m_body->LowerBoundField(start); f < m_body->fields.GetCount(); ++f) {
        GField* candidate = m_body->fields[f];
        // Stopping at the first field at or past the next paragraph relies on fields being kept in
        // order of position. A null entry ends the search too.
        if (!candidate || candidate->GetPos() >= next)
            break;
        // seen rises only for exported fields, since && skips its right side for the others. With
        // an exported, a skipped and another exported field, nNo 1 picks the third.
        if (IsExported(candidate) && seen++ == nNo) {
            field = candidate;
            break;
        }
    }
    if (!field)
        return S_FALSE;
    const BYTE kind = field->m_nKind;
    if (nPosInPara)
        *nPosInPara = ExportedOffset(start, field->GetPos());
    // Both kinds are delivered as image objects, so the type has to say Image or the receiver
    // would misread the pointer.
    if (nFieldType)
        *nFieldType = kind == GField::Ole || kind == GField::PageFX ? LONG(GField::Image) : LONG(kind);
    // Leaving here lets a caller ask for place and type alone, with nothing allocated that it
    // could not receive.
    if (!ppFieldData)
        return S_OK;
    switch (kind) {
    case GField::Image:
        *ppFieldData = ImageOver(static_cast<GImage*>(field), 0);
        break;
    case GField::Ole: {
        auto* ole = dynamic_cast<GOle*>(field);
        // The converted picture is handed over with owned set to 1, so the image object deletes
        // it. In the Image case the picture is the document's own field, hence the 0 there.
        GImage* picture = ole ? ole->ToImage() : nullptr;
        *ppFieldData = picture ? ImageOver(picture, 1) : nullptr;
        break;
    }
    case GField::PageFX: {
        // Filters know no text effects: the effect goes out as the picture it shows.
        auto* effect = dynamic_cast<GPageFX*>(field);
        GImage* picture = effect ? effect->ToImage() : nullptr;
        *ppFieldData = picture ? ImageOver(picture, 1) : nullptr;
        break;
    }
    case GField::DateTime: {
        auto* date = dynamic_cast<GDateTime*>(field);
        *ppFieldData = date ? SysAllocString(date->m_strPicture.GetString()) : nullptr;
        break;
    }
    case GField::PageNum: {
        auto* page = dynamic_cast<GPageNum*>(field);
        auto* data = static_cast<WIE_PageNumberData*>(CoTaskMemAlloc(sizeof(WIE_PageNumberData)));
        if (data) {
            *data = WIE_PageNumberData{};
            data->nNumberFormat = SHORT(page ? page->m_nStyle : 0);
            // The frame index counts from 0 and the page from 1: index 2 gives page 3, and a
            // negative result for a position without a frame gives page 1.
            data->nPage = std::max(0, m_body->FindFrameIndexAt(field->GetPos())) + 1;
            data->bFormatAbove7 = data->nNumberFormat > 7 ? 1 : 0;
        }
        *ppFieldData = data;
        break;
    }
    case GField::Cell: {
        auto* cell = dynamic_cast<GCell*>(field);
        const std::u16string shown = cell ? std::u16string(cell->GetDisplayValue().GetString()) : std::u16string();
        const std::u16string target = cell ? std::u16string(cell->GetHyperlink().GetString()) : std::u16string();
        *ppFieldData = LinkData(INT(shown.size()), target);
        break;
    }
    case GField::TOCEntry: {
        auto* entry = dynamic_cast<GFieldTOCEntry*>(field);
        BSTR bookmark = nullptr;
        const int target = entry ? std::max(0, m_body->FindParagraphAt(entry->m_nTarget)) : 0;
        GetParaBookmarkName(target, &bookmark);
        // The fixed parts take 17 characters, so a bookmark name of 4 gives a length of 21.
        // Without a name the quotes stay empty. The BSTR is copied into code before it is freed.
        const std::u16string code = u" HYPERLINK  \\l \"" +
                                    std::u16string(bookmark ? bookmark : u"", bookmark ? SysStringLen(bookmark) : 0) +
                                    u"\"";
        SysFreeString(bookmark);
        *ppFieldData = LinkData(INT(code.size()), code);
        break;
    }
    case GField::Table: {
        auto* shown = dynamic_cast<GFieldTable*>(field);
        IQVTable* table = nullptr;
        // A continuation carries no table of its own.
        if (shown && shown->m_pTable && shown->m_nFirstRow == 0 &&
            SUCCEEDED(CQVTable::CreateInstance<IQVTable>(&table)) && table) {
            if (IWTable* side = impex::ProgramSide<IWTable>(table)) {
                side->SetCTable(shown->m_pTable);
                side->Release();
            }
        }
        *ppFieldData = table;
        break;
    }
    case GField::List:
        break;
    default:
        *ppFieldData = nullptr;
        break;
    }
    return S_OK;
}

HRESULT CQVWordImpExSite::GetTOCLinkStyle(LONG* lColor, INT* nUnderline) const
{
    if (lColor)
        *lColor = LONG(CWOptions::Get().m_colours[4]);
    if (nUnderline)
        *nUnderline = 0;
    return S_OK;
}

HRESULT CQVWordImpExSite::ActivateFootnoteDoc(INT nPara, INT nPos)
{
    if (!m_body)
        return S_FALSE;
    const int count = m_body->paragraphs.GetCount();
    // A paragraph outside the range means the last one that can be asked for: with 5 entries, both
    // -1 and 9 become 3.
    const int para = nPara < 0 || nPara > count - 2 ? std::max(0, count - 2) : nPara;
    // The 64-bit sum keeps a huge nPos from overflowing before the length check. The position may
    // lie beyond the paragraph's end, as only the end of the whole text limits it.
    const LONGLONG at = LONGLONG(m_body->ParagraphStart(para)) + nPos;
    if (nPos < 0 || at >= m_body->GetTextLength())
        return S_FALSE;
    GField* field = m_body->GetFieldAt(int(at));
    CTextBody* note = field && field->m_nKind == GField::FootNote ? field->GetNoteBody() : nullptr;
    if (!note)
        return S_FALSE;
    // From here on the site's calls work on the note's text. The failure returns above leave the
    // current body as it was.
    m_body = note;
    return S_OK;
}

HRESULT CQVWordImpExSite::CreateImageMetafile(IQVImpExImage* pImage, HENHMETAFILE* phmeta)
{
    if (!phmeta)
        return S_OK;
    *phmeta = nullptr;
    IWImage* side = impex::ProgramSide<IWImage>(pImage);
    if (!side)
        return E_NOINTERFACE;
    void* field = nullptr;
    side->GetGImage(&field);
    side->Release();
    auto* picture = static_cast<GImage*>(field);
    if (!picture || !picture->HasPicture())
        return E_FAIL;
    // The picture's pixel size, from its DIB header (width at 4, height at 8).
    const std::vector<BYTE> dib = picture->GetDib();
    if (dib.size() < 12)
        return E_FAIL;
    auto le32 = [&](size_t at) {
        return INT(DWORD(dib[at]) | DWORD(dib[at + 1]) << 8 | DWORD(dib[at + 2]) << 16 | DWORD(dib[at + 3]) << 24);
    };
    const INT width = le32(4);
    // A top-down DIB stores its height as a negative number, so -480 counts as 480 rows.
    const INT height = le32(8) < 0 ? -le32(8) : le32(8);
    if (width <= 0 || height <= 0)
        return E_FAIL;
    HDC dc = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
    if (!dc)
        return E_FAIL;
    // Window extents take effect only in a scalable mapping mode, so the mode is set first. One
    // logical unit then equals one picture pixel, which DrawInto's rectangle relies on.
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowOrgEx(dc, 0, 0, nullptr);
    SetWindowExtEx(dc, width, height, nullptr);
    picture->DrawInto(dc, RECT{0, 0, width, height});
    *phmeta = CloseEnhMetaFile(dc);
    // Closing ends the device context and yields the metafile handle, which the caller must
    // delete.
    return *phmeta ? S_OK : E_FAIL;
}
