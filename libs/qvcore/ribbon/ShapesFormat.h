// The shape-format handler: the drawing-object commands (insert a shape, fill, line, shadow and
// text colour, dash styles, line weights, arrows, shadows) become requests that the active view
// answers through the main frame's command routing. It keeps the colours last chosen and the
// answers of the last queries; it knows nothing of drawing objects.
#pragma once

#include "libs/qvcore/ribbon/CommandHandlers.h"
#include "platform/richedit/public/RichEdit.h"
#include "platform/user/UserTypes.h"

struct IAttributeSet;

// The requests sent to the views: WM_NOTIFY through the frame's OnCmdMsg, the record where the
// notification header stands, the answer in the notification result (0: nobody answered).
enum : int {
    QVN_SHAPE_INSERT = 1124,       // on 42142: insert the shape described
    QVN_SHAPE_STATUS = 1125,       // on 42142: fill the status record
    QVN_SHAPE_INSERT_GALLERY = 1126, // on 42171: insert the shape described
    QVN_ATTRIBUTES_APPLY = 1127,   // on 1001: apply the set; on 1002: the views report the selection's set
    QVN_ATTRIBUTES_QUERY = 1128,   // on 1001: fill the set from the selection
    QVN_ATTRIBUTES_PREVIEW = 1129, // on 1001: preview the set; with the end flag take it back
    QVN_TEXTCOLOR_APPLY = 1325,    // on 1000
    QVN_TEXTCOLOR_QUERY = 1326,    // on 1000
};

struct QVSHAPE_REQUEST {
    NMHDR hdr; // idFrom: the gallery item or command id (0 for text art)
    INT32 nShapeType = 0;
    INT32 nSubIndex = -1;
    WORD wReserved = 0;
    BYTE bReserved = 0;
    IUnknown* pUnknown = nullptr; // released afterwards when the receiver sets it
};

struct QVSHAPE_STATUS {
    NMHDR hdr;
    INT32 nShapeType = 0;
    INT32 nSubIndex = -1;
    bool bBasicShapes = false;
    bool bLines = false;
    bool bConnectors = false;
};

struct QVATTRIBUTES_REQUEST {
    NMHDR hdr;
    IAttributeSet* pSet = nullptr; // null when no set could be made
    bool bEndPreview = false;
};

struct QVTEXTCOLOR_REQUEST {
    NMHDR hdr;
    CHARFORMAT2W cf; // mask CFM_COLOR, the colour in crTextColor
    bool bAutomatic = false;
};

namespace NSCommandHandler {

class IMP_shapes_format : public IMP_base {
    DECLARE_DYNCREATE(IMP_shapes_format)
public:
    static constexpr COLORREF kAutoLine = 0x08000001, kAutoShadow = 0x08000002, kAutoFill = 0x08000004;

    explicit IMP_shapes_format(CQVMDIFrame* frame = nullptr);

    // The shape type (and sub-index, -1 for none) of a command, gallery or text-art item id;
    // FALSE for ids outside the tables.
    static BOOL ShapeOf(UINT id, int& type, int& subIndex);
    // A new attribute set (one reference for the caller) holding the attributes of a dash,
    // line-weight, arrow or shadow gallery item; null for other ids or when no set can be made.
    static IAttributeSet* GalleryAttributes(UINT id);

    COLORREF GetFillColor() const { return m_clrFill; }
    COLORREF GetLineColor() const { return m_clrLine; }
    COLORREF GetShadowColor() const { return m_clrShadow; }
    COLORREF GetTextColor() const { return m_clrText; }
    bool IsSolidFill() const { return m_bSolidFill; }
    const QVSHAPE_STATUS& GetShapeStatus() const { return m_status; }

protected:
    afx_msg void OnShape(UINT nID);
    afx_msg void OnUpdateBasicShape(CCmdUI* pCmdUI);
    afx_msg void OnUpdateLineShape(CCmdUI* pCmdUI);
    afx_msg void OnUpdateConnectorShape(CCmdUI* pCmdUI);
    afx_msg void OnShapesGallery(tagNMHDR* pNotify, LRESULT* pResult);
    afx_msg void OnInsertShapesGallery(tagNMHDR* pNotify, LRESULT* pResult);
    afx_msg void OnTextArtGallery(tagNMHDR* pNotify, LRESULT* pResult);
    afx_msg void OnNothing(tagNMHDR* pNotify, LRESULT* pResult);
    afx_msg void OnAttributeGallery(UINT nID, tagNMHDR* pNotify, LRESULT* pResult);
    afx_msg void OnAttributeGalleryHover(UINT nID, tagNMHDR* pNotify, LRESULT* pResult);
    afx_msg void OnUpdateEnabled(CCmdUI* pCmdUI);
    afx_msg void OnColorGallery(UINT nID, tagNMHDR* pNotify, LRESULT* pResult);
    afx_msg void OnColorGalleryHover(UINT nID, tagNMHDR* pNotify, LRESULT* pResult);

    afx_msg void OnFill();
    afx_msg void OnUpdateFill(CCmdUI* pCmdUI);
    afx_msg void OnFillSelector(tagNMHDR* pNotify, LRESULT* pResult);
    afx_msg void OnFillMoreColors();
    afx_msg void OnFillNone();
    afx_msg void OnFillAutomatic();
    afx_msg void OnFillSolid();
    afx_msg void OnUpdateFillItems(CCmdUI* pCmdUI);

    afx_msg void OnLine();
    afx_msg void OnUpdateLine(CCmdUI* pCmdUI);
    afx_msg void OnLineSelector(tagNMHDR* pNotify, LRESULT* pResult);
    afx_msg void OnLineMoreColors();
    afx_msg void OnLineNone();
    afx_msg void OnLineAutomatic();
    afx_msg void OnUpdateLineItems(CCmdUI* pCmdUI);

    afx_msg void OnShadow();
    afx_msg void OnUpdateShadow(CCmdUI* pCmdUI);
    afx_msg void OnShadowAutomatic();
    afx_msg void OnShadowSelector(tagNMHDR* pNotify, LRESULT* pResult);
    afx_msg void OnShadowMoreColors();
    afx_msg void OnUpdateShadowItems(CCmdUI* pCmdUI);

    afx_msg void OnTextColor();
    afx_msg void OnUpdateTextColor(CCmdUI* pCmdUI);
    afx_msg void OnTextColorSelector(tagNMHDR* pNotify, LRESULT* pResult);
    afx_msg void OnTextColorMoreColors();
    afx_msg void OnTextColorAutomatic();
    afx_msg void OnUpdateTextColorAutomatic(CCmdUI* pCmdUI);

    afx_msg void OnSelectionAttributes(tagNMHDR* pNotify, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

private:
    // Sends a record through the frame's routing; the notification result.
    LRESULT Send(UINT nID, int nCode, NMHDR* pRecord);
    LRESULT InsertShape(UINT nHeaderId, int type, int subIndex, UINT nID, int nCode);
    LRESULT QueryStatus();
    // Applies (1127) or previews (1129) a set made by fill; the set goes afterwards.
    template <class Fill>
    LRESULT Attributes(int nCode, Fill fill);
    // Queries the selection (1128); the set is read by read before it goes.
    template <class Read>
    int Query(Read read);
    LRESULT TextColor(int nCode, COLORREF color, bool automatic, bool* pAutomaticOut = nullptr);
    // The remembered colour shown on the colour popup control that is being updated.
    static void ShowColor(CCmdUI* pCmdUI, COLORREF color);
    static bool PickColor(COLORREF& color);

    COLORREF m_clrFill = RGB(251, 223, 83);
    COLORREF m_clrLine = RGB(51, 153, 102);
    COLORREF m_clrShadow = RGB(0, 204, 0);
    COLORREF m_clrText = 0;
    bool m_bSolidFill = true;
    QVSHAPE_STATUS m_status{};
    int m_nShapeAnswer = 1;
    int m_nFillAnswer = 0, m_nLineAnswer = 0, m_nShadowAnswer = 0, m_nTextAnswer = 0;
    bool m_bFillAuto = false, m_bFillNone = false, m_bFillSolid = false;
    bool m_bLineAuto = false, m_bLineNone = false, m_bShadowAuto = false, m_bTextAuto = false;
};

} // namespace NSCommandHandler
