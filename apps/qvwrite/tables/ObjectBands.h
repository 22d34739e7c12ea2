// ObjectBands: the vertical bands that drawing objects anchored in a body's lines take over the
// whole width of their column (wrap mode 4), and whether a line runs into one of them.
#pragma once

#include "platform/win/WinDef.h"

#include <vector>

class CTextBody;

class ObjectBands {
public:
    struct Band {
        INT top;
        INT bottom;
    };

    explicit ObjectBands(CTextBody* body) : m_pBody(body) {}

    // Adds the bands of the full-width objects anchored in line (in the line's column block);
    // nothing for a line outside the body or a body without drawing objects.
    void CollectForLine(int line);
    // A rectangle whose top lies inside a band widens that band; otherwise it becomes a band.
    // The band's index.
    int AddBand(const RECT& rect);
    // Whether a band begins at or below the line's top, above its bottom, and reaches its
    // bottom; false for a line outside the body.
    bool HitsLine(int line) const;

    const std::vector<Band>& Bands() const { return m_bands; }

private:
    std::vector<Band> m_bands;
    CTextBody* m_pBody;
};
