// CQVDrItem: one drawing object as a conversion filter sees it (shape type, rectangle, anchor and
// wrapping, line, fill, rotation, picture file and text). A filter fills one and hands it to the
// site on import; the site fills one from the document on export. Lengths are 0.1 mm unless a
// setter says otherwise; "unset" values are -1 and their getters answer S_FALSE.
#pragma once

#include "apps/qvwrite/drawing/ImpExInterfaces.h"
#include "platform/win/WinDef.h"

#include <string>
#include <vector>

// Anchor records of the filters' exchange, field by field.
struct WIE_A_Orient {
    INT nPos = 0;
    INT nOrient = 0;
    INT nRelation = 0;
    INT nToggle = 0;
};
struct WIE_A_Surround {
    INT bAnchorOnly = 0;
    INT bContour = 0;
    INT bOutside = 0;
};
struct WIE_A_BBox {
    INT td_left = 0;
    INT td_right = 0;
    INT td_top = 0;
    INT td_bottom = 0;
};
struct WIE_AnchorInfo {
    INT nAnchorType = 0;
    INT nAnchorIndex = 0;
    INT nTxtNodeLen = 0;
    INT nAnchorPage = 0;
    INT nSurrtype = 0;
    WIE_A_Orient sHOrient;
    WIE_A_Orient sVOrient;
    WIE_A_Surround sSurrFlags;
    WIE_A_BBox sBBox;
};

namespace qvo::ctx {
class c_ctx;
}

// Relation codes of the anchor's references (WIE_REL_CHAR with the orientation codes).
inline constexpr INT WIE_REL_PAGE = 7;
inline constexpr INT WIE_REL_PRINT_AREA = 8;

class CQVDrItem {
public:
    static constexpr INT TextBox = 202, PictureFrame = 75;
    // The shape types that are text art (words drawn as outlines fitted to the box).
    static constexpr bool IsTextArtType(INT type) { return (type >= 24 && type <= 31) || (type >= 136 && type <= 175); }

    CQVDrItem();
    ~CQVDrItem();
    CQVDrItem(const CQVDrItem&) = delete;
    CQVDrItem& operator=(const CQVDrItem&) = delete;

    HRESULT GetType(INT* type) const;
    HRESULT SetType(INT type);
    HRESULT GetBoundRect(INT* left, INT* top, INT* right, INT* bottom) const;
    // Twips: each value × 32 / 181, truncated.
    HRESULT SetBoundRect(INT left, INT top, INT right, INT bottom);
    HRESULT GetSnapRect(INT* left, INT* top, INT* right, INT* bottom) const;
    HRESULT SetSnapRect(INT left, INT top, INT right, INT bottom);
    HRESULT GetClosed(INT* value) const;
    HRESULT SetClosed(INT value);
    HRESULT GetBackColor(COLORREF* colour) const;
    HRESULT SetBackColor(COLORREF colour);
    HRESULT GetForegroundColor(COLORREF* colour) const;
    HRESULT SetForegroundColor(COLORREF colour);
    HRESULT GetLineColor(COLORREF* colour) const;
    HRESULT SetLineColor(COLORREF colour);
    HRESULT GetCompoundLineStyle(INT* value) const;
    HRESULT SetCompoundLineStyle(INT value);
    HRESULT GetLineDashing(INT* value) const;
    HRESULT SetLineDashing(INT value);
    HRESULT GetLineWidth(double* width) const;
    HRESULT SetLineWidth(INT width);
    // S_FALSE when the angle is 0.
    HRESULT GetRotateAngle(double* angle) const;
    // reEvaluate: the angle in hundredths of a degree, stored in radians; else stored as given.
    HRESULT SetRotateAngle(INT angle, INT reEvaluate);
    HRESULT SetAnchorInfo(const WIE_AnchorInfo& anchor);
    HRESULT GetWrapMode(INT* mode) const;
    HRESULT SetWriteWrapMode(INT mode);
    HRESULT GetDistFromText(INT* left, INT* top, INT* right, INT* bottom) const;
    HRESULT GetHAlign(INT* align, INT* relation) const;
    HRESULT GetVAlign(INT* align, INT* relation) const;
    HRESULT GetAbsPos(double* x, double* y) const;
    HRESULT SetAnchIndex(INT index, INT page);
    HRESULT GetAnchIndex(INT* index, INT* page) const;
    HRESULT GetNodeLen(INT* length) const;
    // The held name itself; empty when none.
    const std::u16string& GetPicFileName() const { return m_picFile; }
    HRESULT SetPicFileName(std::u16string name);
    HRESULT SetShapeId(INT id);
    HRESULT GetShapeId(INT* id) const;
    // S_OK when the border-none flag is set.
    HRESULT IsBorderNone() const;
    HRESULT SetBorderNone(INT value);
    HRESULT GetFillType(INT* value) const;
    HRESULT SetFillType(INT value);
    HRESULT GetFillAngle(INT* value) const;
    HRESULT SetFillAngle(INT value);
    // A shaded fill's focus and its reach towards each side.
    HRESULT GetFillFocus(INT* value) const;
    HRESULT SetFillFocus(INT value);
    HRESULT GetFillToLeft(INT* value) const;
    HRESULT SetFillToLeft(INT value);
    HRESULT GetFillToRight(INT* value) const;
    HRESULT SetFillToRight(INT value);
    HRESULT GetFillToTop(INT* value) const;
    HRESULT SetFillToTop(INT value);
    HRESULT GetFillToBottom(INT* value) const;
    HRESULT SetFillToBottom(INT value);
    // S_OK when filled.
    HRESULT IsFilled() const;
    HRESULT SetFilled(INT value);

    // The text (RTF bytes); S_FALSE without text.
    HRESULT HasText() const;
    const std::string& GetText() const { return m_text; }
    HRESULT SetText(std::string rtf);

    // The text's run tables: block 1 character-format runs of 124 bytes, block 2 paragraph-format
    // runs of 196 bytes ({first, end, CHARFORMAT2W or PARAFORMAT2}). A setter copies no more than
    // bytes from block and keeps only the whole records those bytes hold (at most count); a null
    // block or no whole record drops the table. A getter hands out the held table itself (valid
    // until the next set), leaving the outputs untouched when none is held; E_INVALIDARG for a
    // null output.
    static constexpr INT CharRunSize = 124, ParaRunSize = 196;
    HRESULT SetTextBlock1(INT bytes, INT count, const void* block);
    HRESULT SetTextBlock2(INT bytes, INT count, const void* block);
    HRESULT GetTextBlock1(INT* bytes, INT* count, const void** block) const;
    HRESULT GetTextBlock2(INT* bytes, INT* count, const void** block) const;

private:
    INT m_bound[4] = {0, 0, 0, 0};
    INT m_type = 0;
    COLORREF m_back = COLORREF(-1), m_fore = COLORREF(-1), m_line = COLORREF(-1);
    INT m_compound = -1, m_dashing = -1;
    double m_lineWidth = -1.0;
    double m_angle = 0;
    std::u16string m_picFile;
    INT m_wrap = 5;
    INT m_dist[4] = {0, 0, 0, 0};
    INT m_hAlign = 0, m_hRelation = 0, m_vAlign = 0, m_vRelation = 0;
    INT m_anchorPage = 0, m_anchorIndex = 0, m_nodeLength = 0;
    double m_absX = 0, m_absY = 0;
    INT m_closed = 0;
    INT m_snap[4] = {0, 0, 0, 0};
    INT m_shapeId = 0;
    INT m_borderNone = 0;
    INT m_fillType = -1, m_fillAngle = -1;
    INT m_fillFocus = -1, m_fillToLeft = -1, m_fillToRight = -1, m_fillToTop = -1, m_fillToBottom = -1;
    INT m_filled = 1;
    std::string m_text;
    struct RunTable {
        std::vector<BYTE> bytes;
        INT count = 0;
    };
    RunTable m_blocks[2];
    static HRESULT SetBlock(RunTable& table, INT recordSize, INT bytes, INT count, const void* block);
    static HRESULT GetBlock(const RunTable& table, INT* bytes, INT* count, const void** block);
};

// The item's RTF with its run tables applied over it by a rich-text helper made in c; the RTF as
// given when there are no text services or they cannot read it, empty when it is too large.
std::string ItemRichText(const qvo::ctx::c_ctx& c, const CQVDrItem& item);
