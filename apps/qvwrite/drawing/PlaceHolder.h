// CWPlaceHolder: ties a drawing object to its text body and its anchor field (kind 22), and
// carries how the object is placed. The body lists its placeholders for its whole life; the
// object finds its placeholder under property 0x4E001.
#pragma once

#include "libs/qvo/objects/ObjectInterfaces.h"

class CTextBody;
class GFieldAnchor;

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
    INT mode = FloatingWrapped;
    GFieldAnchor* anchor = nullptr;

private:
    CWPlaceHolder(CTextBody* body, qvo::TPtr<qvo::I_entity> entity);
    qvo::TPtr<qvo::I_entity> m_entity;
};
