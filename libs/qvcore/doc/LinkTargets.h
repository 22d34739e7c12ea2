// CQVLinkTargets: the external links a file gave its document, as the file wrote them. A link the
// document holds in its own form (a hyperlink's address, a linked object's source name) goes back
// into the file with the target it was read from, byte for byte, for as long as the document
// holds it unchanged; a link made or changed since is written in the document's form. Links the
// document has no place for (a linked picture, a sub-document) are listed, for the save to name.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CQVLinkTargets {
public:
    // A link of the kind (the relationship's type, "hyperlink", "oleObject") that the document
    // holds as `held` came from `target`. An empty held or target is ignored.
    void Remember(std::u16string_view kind, std::u16string_view held, std::u16string_view target);
    // The target `held` was read from; null when no link of the kind was read so.
    const std::u16string* AsRead(std::u16string_view kind, std::u16string_view held) const;
    // Whether a link of the kind to `target` was taken into the document.
    bool Kept(std::u16string_view kind, std::u16string_view target) const;

    // A link of the file the document has no place for: "what" names it ("a linked picture"),
    // target as the file wrote it. The same link twice is listed once.
    void LeftOut(std::u16string_view what, std::u16string_view target);
    // "a linked picture: http://host/a.png", one a link, in the order they were met.
    const std::vector<std::u16string>& LeftOutLinks() const { return m_leftOut; }

    void Clear();

    // A link of a relationship type ("image", "subDocument") as a message names it: "a linked
    // picture", "a sub-document"; "a link of type X" for a type without a name of its own.
    static std::u16string KindName(std::u16string_view type);

private:
    std::map<std::pair<std::u16string, std::u16string>, std::u16string> m_targets; // (kind, held) -> target
    std::vector<std::pair<std::u16string, std::u16string>> m_kept;                 // (kind, target)
    std::vector<std::u16string> m_leftOut;
};
