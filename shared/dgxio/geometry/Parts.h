// The part items that open scopes of their own (drawing parts and theme parts), the drawings of
// a drawing part, and the readers of VML drawing elements and shapetypes.
#pragma once

#include "shared/dgxio/core/Scope.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace dgxio {

class DrawingBuddy;
class ADrawingInitializer;

// A part registers with the scope it is made in and holds a scope derived from it.
class APart : public AAuto {
public:
    APart(AScope* creator, pkgzip::Part* part);
    ~APart() override;
    BScope* part_scope() const { return scope_.get(); }

private:
    ScopeRef scope_;
};

class Drawings : public AItem {
public:
    explicit Drawings(AScope* scope);
    Group* top = nullptr;
    std::vector<AItem*> items;
    std::map<std::u16string, std::int32_t> names;
    // Legacy VML parts (spreadsheet and presentation): every buddy made, and by shape key.
    std::vector<DrawingBuddy*> buddies;
    std::map<std::u16string, DrawingBuddy*> buddy_keys;
};

class DrawingPart : public APart {
public:
    DrawingPart(AScope* creator, pkgzip::Part* part);
    DrawingPart(AScope* creator, std::int32_t number);
    std::int32_t number = 0;
    Drawings* drawings = nullptr;
    ADrawingInitializer* initializer = nullptr; // a slide's, asked for the package part once

};

class ThemePart : public APart {
public:
    ThemePart(AScope* creator, pkgzip::Part* part);
    Theme* theme = nullptr;
};

// One VML drawing element read into a new child of `parent`.
struct VmlItemReader {
    Group* parent = nullptr;
    AShape* item = nullptr;
    Shape* shape = nullptr;
    Group* group = nullptr;
    std::u16string id;

    // The first non-empty spid or id names the element; without one nothing is read.
    void read(xmlbind::impl::A_CT_base* element);
};

class VmlShapetype : public AItem {
public:
    using AItem::AItem;
    void read(const xmlbind::impl::A_CT_base* element);
    std::optional<std::int32_t> spt;
    ShapeFill* fill = nullptr;
    ShapeOutline* outline = nullptr;
};

} // namespace dgxio
