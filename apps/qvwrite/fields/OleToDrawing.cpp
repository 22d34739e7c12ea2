// An embedded object of the text turned into a drawing object anchored where it stood.
#include "apps/qvwrite/fields/Ole.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/drawing/DocumentDrawings.h"
#include "apps/qvwrite/drawing/FieldAnchor.h"
#include "apps/qvwrite/drawing/PlaceHolder.h"
#include "apps/qvwrite/text/TextBody.h"

#include "libs/qvcore/items/QVOleRectItem.h"
#include "libs/qvom/item/ClientItem.h"
#include "libs/qvow/zoo/OleObject.h"

#include <algorithm>

BOOL GOle::ConvertToDrawingObject(CTextBody* body)
{
    CWDocument* doc = body ? body->document : nullptr;
    if (!doc || !m_pItem || !m_pItem->GetOleObject())
        return FALSE;
    // The drawing object shows its own copy of the object: the text's item goes with its
    // character.
    auto* item = new qvo::zoo::ole::IMP_client_item(doc);
    if (!item->CreateCloneFrom(m_pItem) || !item->com_object()) {
        item->destroy();
        return FALSE;
    }
    const double w = std::max<INT>(m_nWidth, 1), h = std::max<INT>(m_nHeight, 1);
    qvo::TPtr<qvo::I_the_object> object = qvo::zoo::create_ole(doc->context, {0, 0, w, h}, item);
    if (!object) {
        item->destroy();
        return FALSE;
    }
    return wdraw::InsertDrawingObject(*body, m_nPos, qvo::query<qvo::I_entity>(object), CWPlaceHolder::InLine) !=
                   nullptr
               ? TRUE
               : FALSE;
}
