/*
 * Lets a slide's drawing part exist before it has a package part. The first request for a buddy by
 * number has the initializer supply one, while find_buddy only looks up and makes nothing. The
 * other functions pass attributes to the buddy's shape or give it a geometry of type 75.
 */
#include "shared/dgxio/legacy/show/Show.h"

#include "shared/dgxio/geometry/Parts.h"
#include "shared/dgxio/items/Factory.h"
#include "shared/dgxio/items/Items.h"
#include "shared/dgxio/tables/PresetGeometry.h"

namespace dgxio {

DrawingPart* create_slide_drawing_part(AScope* scope, ADrawingInitializer* initializer)
{
    if (!scope)
        return nullptr;
    DrawingPart* part = scope->factory()->create_numbered_drawing_part(scope, 0);
    // Kept as a plain pointer and used only later, so the initializer must still exist when the
    // first buddy is asked for.
    part->initializer = initializer;
    return part;
}

DrawingBuddy* buddy_for(DrawingPart& part, std::int32_t number)
{
    BScope* scope = part.part_scope();
    if (!scope || !part.drawings)
        return nullptr;
    // Once the scope holds a part, later calls go straight to the lookup.
    if (!scope->part()) {
        if (!part.initializer)
            return nullptr;
        scope->set_part(part.initializer->create_vml_part(part));
    }
    return buddy_for(*part.drawings, number);
}

DrawingBuddy* find_buddy(DrawingPart& part, std::u16string_view key)
{
    if (!part.drawings)
        return nullptr;
    auto it = part.drawings->buddy_keys.find(std::u16string(key));
    return it == part.drawings->buddy_keys.end() ? nullptr : it->second;
}

void apply(DrawingBuddy& buddy, AShapePropsContext& ctx, IAttributeSet* set)
{
    if (buddy.shape)
        buddy.shape->apply(ctx, set);
}

void set_picture_frame(DrawingBuddy& buddy, AShapePropsContext&, IAttributeSet* set)
{
    Shape* shape = buddy.shape;
    if (!shape)
        return;
    if (!shape->preset)
        shape->preset = shape->scope()->factory()->create_preset_geometry(shape->scope());
    shape->preset->import_attributes(75, set);
}

void import_as_picture_frame(DrawingBuddy& buddy, AShapePropsContext& ctx, IAttributeSet* set)
{
    if (!buddy.shape)
        return;
    // The frame comes last, so type 75 stands whatever geometry the shape's own import set.
    buddy.shape->import_attributes(ctx, set);
    set_picture_frame(buddy, ctx, set);
}

} // namespace dgxio
