// A link of a chain of frames (a body's first frame, a frame's next one). Every change of a link
// moves one process-wide count on, so that what was worked out from the chains (a frame's
// place, a body's frame count) is known to be stale without walking them again; and the count of
// the chain it belongs to, where it knows that chain's body, so that a body whose own chain
// stayed keeps what it worked out while others change (a note's frame made for each page
// walked the main text's pages again).
#pragma once

#include <cstddef>

class CFrame;
class CTextBody;

class ChainLink {
public:
    ChainLink() = default;
    // An empty link, so that "c ? link : nullptr" reads as a frame.
    ChainLink(std::nullptr_t) {}
    // A link of the chain of the body *owner points to when it changes (none: of no known chain).
    explicit ChainLink(CTextBody* const* owner) : m_owner(owner) {}
    // A copy belongs to no known chain.
    ChainLink(const ChainLink& other) : m_frame(other.m_frame) {}
    ChainLink& operator=(const ChainLink& other) { return *this = other.m_frame; }
    ChainLink& operator=(CFrame* frame)
    {
        if (frame != m_frame) {
            m_frame = frame;
            ++Changes();
            Changed();
        }
        return *this;
    }
    operator CFrame*() const { return m_frame; }
    CFrame* operator->() const { return m_frame; }
    CFrame* get() const { return m_frame; }

    // How many times any link changed, process-wide.
    static unsigned long long& Changes()
    {
        static unsigned long long changes = 1;
        return changes;
    }
    // How many times a link of no known chain changed, process-wide: every chain may have.
    static unsigned long long& UnownedChanges()
    {
        static unsigned long long changes = 1;
        return changes;
    }

private:
    // Moves the owner's chain count on, or the count of links of no known chain.
    void Changed() const;

    CFrame* m_frame = nullptr;
    CTextBody* const* m_owner = nullptr;
};
