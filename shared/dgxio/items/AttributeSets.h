// Attribute sets of the drawing server for the code around the shape items: a set made for a
// shape to apply itself to, and a copy of a drawing object's set that still finds what the
// object leaves to its parents.
#pragma once

#include "libs/qvo/core/ComPtr0.h"
#include "support/graphics/public/DrawingTypes.h"

namespace dgxio {

using AttributeSetHolder = qvo::T_com_ptr_0<IAttributeSet>;

// A new holder with a new set of the drawing server; the holder is made also when the server
// gives none (then it holds null). Null only without memory.
AttributeSetHolder* create_attribute_set();
// Releases the set and deletes the holder; null does nothing.
void release_attribute_set(AttributeSetHolder* holder);
// The object's own attributes combined into the holder's set, which takes the object's parent
// set as its own. Nothing when the object has no attribute set or the holder none.
void copy_attribute_set(IUnknown* drawing_object, AttributeSetHolder* holder);
void copy_attribute_set(IAttributeSet* set, AttributeSetHolder* holder);

} // namespace dgxio
