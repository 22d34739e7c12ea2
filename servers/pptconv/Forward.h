// Forward declarations of the filter's classes.
#pragma once

namespace pptconv {

class ByteCursor;
class CPPTAtom;
class CPPTBaseObj;
class CPPTContainer;
class CPPTReader;
class PersistDirectory;
class RecordInStream;
class RecordOutStream;
class StreamWriter;
struct RecordHeader;
struct ReadResult;

namespace escher {
class BlipStore;
class DrawingContainer;
class DrawingGroupContainer;
class IOContext;
class PropertyTable;
class ShapeContainer;
class ShapeGroupContainer;
} // namespace escher

} // namespace pptconv
