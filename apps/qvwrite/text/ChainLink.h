// A link of a chain of frames (a body's first frame, a frame's next one). Every change of a link
// moves one process-wide count on, so that what was worked out from the chains (a frame's
// place, a body's frame count) is known to be stale without walking them again.
#pragma once

#include <cstddef>

class CFrame;

class ChainLink {
public:
    ChainLink() = default;
    // An empty link, so that "c ? link : nullptr" reads as a frame.
    ChainLink(std::nullptr_t) {}
    ChainLink(const ChainLink& other) : m_frame(other.m_frame) {}
    ChainLink& operator=(const ChainLink& other) { return *this = other.m_frame; }
    ChainLink& operator=(CFrame* frame)
    {
        if (frame != m_frame) {
            m_frame = frame;
            ++Changes();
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

private:
    CFrame* m_frame = nullptr;
};
