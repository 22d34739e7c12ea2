// CPKeptObjects: embedded objects a file brought whose class does not run here, and the sounds
// and movies of its pictures. The slide shows the object's (or the movie's) picture; the object
// itself (its storage's bytes, as read, and the names the file gave it) or the media (its bytes
// or the file it links to) is kept by the picture's drawing id, so that a save writes it back.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct CPKeptObject {
    std::vector<std::uint8_t> bytes; // the embedding part's bytes, as read
    std::u16string progId;           // as the file wrote it (may be empty)
    std::u16string name;
    bool showAsIcon = false;
};

struct CPKeptMedia {
    enum Kind { Video, Audio, QuickTime, Wave };
    Kind kind = Video;
    std::vector<std::uint8_t> bytes; // the media part's, as read (empty for a linked file)
    std::u16string contentType;      // of the media part
    std::u16string extension;        // of the media part's name, without the dot
    std::u16string linked;           // the linked file's target, as written (empty when embedded)
    std::u16string name;             // a wave sound's, as the file wrote it
};

// A hyperlink of a file's list that no shape's action refers to; each part absent or as read.
struct CPKeptHyperlink {
    std::optional<std::u16string> target, location, name;
};

class CPKeptObjects {
public:
    // An empty byte run is not kept.
    void Keep(int drawingId, CPKeptObject object);
    // Null when the drawing keeps no object.
    const CPKeptObject* Find(int drawingId) const;
    // Media with neither bytes nor a linked file is not kept.
    void KeepMedia(int drawingId, CPKeptMedia media);
    // Null when the drawing keeps no media.
    const CPKeptMedia* FindMedia(int drawingId) const;
    // The file's hyperlinks that no shape refers to, in the file's order.
    std::vector<CPKeptHyperlink>& Hyperlinks() { return m_hyperlinks; }
    void Clear()
    {
        m_objects.clear();
        m_media.clear();
        m_hyperlinks.clear();
    }

private:
    std::map<int, CPKeptObject> m_objects;
    std::map<int, CPKeptMedia> m_media;
    std::vector<CPKeptHyperlink> m_hyperlinks;
};
