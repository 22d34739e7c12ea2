// Forward declarations of the effects library's types.
#pragma once

class CFX;
class CFXDibPool;
struct FX_Count;
class CPageBackground;
class PointColl;
class PointCollFX;
class PointCollDouble;
