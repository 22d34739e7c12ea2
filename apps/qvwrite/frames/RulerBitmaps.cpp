/*
 * Loads twelve bitmaps once, recolours each and keeps the key colour the recolouring returns.
 */
#include "apps/qvwrite/frames/RulerBitmaps.h"

#include "apps/qvwrite/frames/DrawHelpers.h"

CWHRulersBarBitmaps::CWHRulersBarBitmaps() = default;

CWHRulersBarBitmaps::~CWHRulersBarBitmaps() = default;

void CWHRulersBarBitmaps::Load()
{
    if (m_bLoaded)
        return;
    m_bLoaded = TRUE;
    COLORREF keys[12] = {};
    for (int i = 0; i < 12; ++i) {
        LoadResBitmap(m_bitmaps[i], kResources[i]);
        keys[i] = RecolorRulerBitmap(m_bitmaps[i]);
    }
    // From bitmap 4 on, the key of bitmap i is m_keys[i + 2], so bitmap 11 ends at 13.
    const int order[14] = {0, 1, 2, 3, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    for (int i = 0; i < 14; ++i)
        m_keys[i] = keys[order[i]];
}

CWHRulersBarBitmaps& RulersBarBitmaps()
{
    static CWHRulersBarBitmaps bitmaps;
    return bitmaps;
}
