// Property tables to host attribute sets and back: unit changes, dropped properties, packed
// boolean groups split into one attribute per flag, picture references, custom geometry.
#pragma once

#include "servers/pptconv/escher/PropertyTable.h"

struct IAttributeSet;
struct ICustomGeometry;
struct IDrawing;

namespace pptconv::escher {

class IOContext;
class DrawingGroupContainer;

// False when the drawing or its attribute set is missing.
bool ToAttributes(const PropertyTable& table, IDrawing* drawing, IOContext& ctx);
void ToAttributeSet(const PropertyTable& table, IAttributeSet* set, IOContext& ctx);
// Empties the table first; false when there is no set or no enumerator.
bool FromAttributes(PropertyTable& table, IAttributeSet* set, IOContext& ctx);
void JoinBooleans(IAttributeSet* set);
void SplitBooleans(IAttributeSet* set);
void GeometryToHost(const PropertyTable& table, ICustomGeometry* geometry);
void GeometryFromHost(PropertyTable& table, ICustomGeometry* geometry);
// The document's default shape properties to and from the host's container.
HRESULT DefaultsToHost(DrawingGroupContainer& dgg, IOContext& ctx);
// The host's default attributes written over the table's own entries (a document read from a
// file keeps the defaults it was read with); nothing without them.
void DefaultsOverFromHost(DrawingGroupContainer& dgg, IOContext& ctx);
void DefaultsFromHost(DrawingGroupContainer& dgg, IOContext& ctx);

// Rotation as 16.16 fixed point.
inline float FixedToFloat(DWORD v) { return static_cast<float>(static_cast<INT>(v)) / 65536.0f; }
inline DWORD FloatToFixed(float angle) { return static_cast<DWORD>(static_cast<INT>(angle * 65536.0f)); }

} // namespace pptconv::escher
