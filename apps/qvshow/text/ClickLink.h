// CPClickLink: a click or pointer-over action a file gave a shape or a stretch of text, kept as
// the file wrote it so that a save writes it back: a hyperlink to an outside target, a jump to a
// slide of the presentation, or an action of its own ("ppaction://hlinkshowjump?jump=nextslide").
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

struct CPClickLink {
    bool hover = false;           // shown as the pointer passes over, not on a click
    std::u16string target;        // an outside target, byte for byte; empty for none
    std::uint32_t slideId = 0;    // a jump to the slide with this id; 0 for none
    std::u16string action;        // the file's action text; empty for none
    std::u16string tooltip, frame, invalidUrl;
    std::optional<bool> history, highlightClick, endSound;
    // A .ppt's hyperlink: its place in a file ("256,2,Slide 2") and friendly name; and its
    // interactive record's action, OLE verb, jump, flags and hyperlink kind, as read.
    std::u16string location, name;
    std::optional<std::array<std::uint8_t, 5>> recordAction;

    bool operator==(const CPClickLink&) const = default;
};

// A link over the text's stretch [start, end).
struct CPTextClickLink {
    int start = 0;
    int end = 0;
    CPClickLink link;

    bool operator==(const CPTextClickLink&) const = default;
};
