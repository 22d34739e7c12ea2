// The text-art kind: a decorator that keeps the text a drawing-server text-art shape draws,
// writing it into the shape's attribute 0xC0 on attach and on every change.
#pragma once

#include "libs/qvo/objects/ObjectInterfaces.h"

#include <string>

namespace qvo::zoo::textart {

// Nothing reaches a shape before the decorator is attached.
TPtr<I_decorator> create_object(ctx::c_ctx ctx, const std::u16string& text);

} // namespace qvo::zoo::textart
