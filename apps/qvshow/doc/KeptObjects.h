// CPKeptObjects: embedded objects a file brought whose class does not run here. The slide shows
// the object's picture; the object itself (its storage's bytes, as read, and the names the file
// gave it) is kept by the picture's drawing id, so that a save writes the object back.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct CPKeptObject {
    std::vector<std::uint8_t> bytes; // the embedding part's bytes, as read
    std::u16string progId;           // as the file wrote it (may be empty)
    std::u16string name;
    bool showAsIcon = false;
};

class CPKeptObjects {
public:
    // An empty byte run is not kept.
    void Keep(int drawingId, CPKeptObject object);
    // Null when the drawing keeps no object.
    const CPKeptObject* Find(int drawingId) const;
    void Clear() { m_objects.clear(); }

private:
    std::map<int, CPKeptObject> m_objects;
};
