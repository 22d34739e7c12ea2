// CWPlaceHolder: ties a drawing object to its text body and its anchor field (kind 22), and
// carries how the object is placed. The body lists its placeholders for its whole life; the
// object finds its placeholder under property 0x4E001.
#pragma once

#include "libs/qvo/objects/ObjectInterfaces.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class CTextBody;
class GFieldAnchor;

// How a file placed the object beyond the placeholder's mode (its wrap kind, sides, distances
// and outline, its stacking height, flags and locks), kept so that saving in that format writes
// it back.
struct FileWrap {
    INT kind = 1; // 0 none, 1 square, 2 tight, 3 through, 4 top and bottom
    std::optional<INT> side; // 0 both sides, 1 left, 2 right, 3 largest
    std::array<std::optional<DWORD>, 4> distance; // the drawing's own from the text: top, bottom, left, right (EMU)
    std::array<std::optional<DWORD>, 4> wrapDistance; // the wrap's own, in the same order
    DWORD sideDefault = 0; // the distance at a left or right side that neither names (EMU)
    std::optional<std::array<LONG, 4>> effect; // the wrap's effect extent: left, top, right, bottom (0.1 mm)
    std::optional<bool> edited;
    // The outline's start and the points it runs to, in the outline's own units.
    std::vector<std::pair<LONGLONG, LONGLONG>> polygon;
    // The drawing's own effect extent: left, top, right, bottom (0.1 mm).
    std::optional<std::array<LONG, 4>> drawingEffect;
    // Where it stood among the floating drawings (higher above); saving keeps it while the
    // stacking order still agrees.
    std::optional<DWORD> relativeHeight;
    std::optional<bool> behindDoc, locked, layoutInCell, hidden, allowOverlap;
    // Its non-visual properties beyond id and name.
    std::optional<bool> shownHidden;
    std::optional<std::u16string> description, title;
    // The outside link a click on it follows, as the file's relationship named it, with its own
    // values; inPicture: the picture's own properties carried it too.
    struct ClickLink {
        std::u16string target;
        std::optional<std::u16string> tooltip, frame;
        std::optional<bool> history;
        bool inPicture = false;
    };
    std::optional<ClickLink> click;
    // Frame locks: no grouping, drilling down, selecting, aspect change, moving, resizing.
    std::array<std::optional<bool>, 6> frameLocks;
    // What the position was measured from (horizontal: margin 0, page 1, column 2, character 3;
    // vertical: margin 0, page 1, paragraph 2, line 3) and how it was aligned there (left or top
    // 0, right or bottom 1, centre 2, inside 3, outside 4; none: at its offset).
    std::optional<INT> fromH, fromV, alignH, alignV;
    // Mirrored across its vertical or horizontal middle.
    bool flipX = false, flipY = false;
    // The paragraph top (0.1 mm down its page) an object of a table cell measured from its
    // paragraph or line was placed from: at first the cell's place while it was read, then where
    // the cell's first drawing put it (the object moving with it). None outside cells.
    std::optional<INT> placedFromTop;
    // The same across for one measured from its column or character (or, laid out in its cell,
    // from the page or the margin): the left edge (0.1 mm from the page's) it was placed from,
    // at first its base's, then the cell's text area.
    std::optional<INT> placedFromLeft;
    // An embedded object whose class does not run here, kept as the file gave it (its ProgID,
    // its embedding's bytes, shown as an icon) while its picture stands in, so that saving in
    // that format writes the object back around the picture.
    struct Embedding {
        std::u16string progId;
        std::vector<BYTE> bytes;
        bool icon = false;
    };
    std::shared_ptr<const Embedding> embedding;
};

class CWPlaceHolder {
public:
    // Floating: given by a page group to an object that arrives without a placeholder.
    static constexpr INT Floating = 1;
    // Floating with the text flowing round (the default of a new placeholder).
    static constexpr INT FloatingWrapped = 3;
    static constexpr INT FloatingFree = 4;
    // In line with the text: the object takes room in its line.
    static constexpr INT InLine = 5;
    static constexpr LONG PropertyKey = 0x4E001;

    // A placeholder with a new anchor field at pos (out of the text, state 1); none when the
    // entity is empty or has no properties.
    static CWPlaceHolder* Create(CTextBody* body, int pos, INT mode, qvo::ctx::c_ctx ctx, qvo::TPtr<qvo::I_entity> entity);
    // For a loaded or copied anchor that is bound to its object.
    static CWPlaceHolder* CreateForAnchor(INT mode, qvo::ctx::c_ctx ctx, qvo::TPtr<qvo::I_entity> entity,
                                          GFieldAnchor* anchor);
    // The placeholder stored in the entity; none when empty, unlinked or not a pointer.
    static CWPlaceHolder* FromEntity(qvo::TPtr<qvo::I_entity> entity);

    // -1 when the entity has no properties.
    int LinkEntity();
    qvo::TPtr<qvo::I_entity> GetEntity() const { return m_entity; }
    qvo::TPtr<qvo::I_base_object> GetBaseObject() const;
    qvo::TPtr<qvo::I_the_object> GetTheObject() const;
    qvo::TPtr<qvo::I_node> GetNode() const;
    qvo::TPtr<qvo::I_anchor> GetAnchor() const;
    // The document's drawing context (a local one without a document).
    qvo::ctx::c_ctx GetContext() const;
    // The object's bounds truncated toward zero; all 0 without an anchor interface.
    RECT GetBounds() const;
    // The base object's kind code; 0 without an object.
    LONG GetObjectKind() const;

    // Forwarders to the anchor.
    void RemoveFromText(qvo::ctx::c_ctx ctx);
    void PlaceAt(qvo::ctx::c_ctx ctx, const qvo::DRect& rect, int pos);
    void MoveTo(qvo::ctx::c_ctx ctx, const qvo::DRect& rect, int pos);
    void SetAnchoringMode(qvo::ctx::c_ctx ctx, INT mode);

    // The anchor hears that its placeholder is gone (state 4); an anchor in no field list
    // goes with the placeholder.
    virtual void Release();
    virtual ~CWPlaceHolder();

    CTextBody* body = nullptr;
    // The body whose list holds the placeholder and its place there, fixed for its life (body
    // follows the anchor into another body; the list entry stays).
    CTextBody* listedIn = nullptr;
    int listIndex = -1;
    INT mode = FloatingWrapped;
    GFieldAnchor* anchor = nullptr;
    // Set by an import that read more of the wrap than the mode holds; none otherwise.
    std::unique_ptr<FileWrap> wrap;

private:
    CWPlaceHolder(CTextBody* body, qvo::TPtr<qvo::I_entity> entity);
    void Enlist(CTextBody* list);
    qvo::TPtr<qvo::I_entity> m_entity;
};
