// What only the presentation program adds to legacy VML parts: a slide's drawing part gets its
// package part from the slide when its first buddy is asked for.
#pragma once

#include "shared/dgxio/legacy/Legacy.h"

struct IAttributeSet;
namespace pkgzip {
class Part;
}

namespace dgxio {

class AShapePropsContext;

class ADrawingInitializer {
public:
    // The package part of the slide's VML drawing, or null.
    virtual pkgzip::Part* create_vml_part(DrawingPart& part) = 0;

protected:
    ~ADrawingInitializer() = default;
};

// A drawing part for a slide, made without package part; the initializer is asked for one when
// the first buddy is wanted.
DrawingPart* create_slide_drawing_part(AScope* scope, ADrawingInitializer* initializer);
// Null without package part and without initializer.
DrawingBuddy* buddy_for(DrawingPart& part, std::int32_t number);
DrawingBuddy* find_buddy(DrawingPart& part, std::u16string_view key);
void apply(DrawingBuddy& buddy, AShapePropsContext& ctx, IAttributeSet* set);
// The shape's attributes and a picture frame geometry (type 75).
void import_as_picture_frame(DrawingBuddy& buddy, AShapePropsContext& ctx, IAttributeSet* set);
void set_picture_frame(DrawingBuddy& buddy, AShapePropsContext& ctx, IAttributeSet* set);

} // namespace dgxio
