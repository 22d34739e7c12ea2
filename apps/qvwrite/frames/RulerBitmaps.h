// CWHRulersBarBitmaps: the horizontal ruler's marker bitmaps, loaded once for the process and
// recoloured to the command bars' theme, with the key colour each is drawn transparent with.
#pragma once

#include "platform/mfcui/GdiObject.h"

class CWHRulersBarBitmaps {
public:
    CWHRulersBarBitmaps();
    virtual ~CWHRulersBarBitmaps();
    CWHRulersBarBitmaps(const CWHRulersBarBitmaps&) = delete;
    CWHRulersBarBitmaps& operator=(const CWHRulersBarBitmaps&) = delete;

    // Once: later calls return at once. A missing resource leaves an empty bitmap.
    virtual void Load();
    BOOL IsLoaded() const { return m_bLoaded; }

    static constexpr UINT kResources[12] = {14237, 14238, 14240, 14241, 14242, 14243,
                                            14232, 14233, 14230, 14231, 14246, 14247};
    CBitmap m_bitmaps[12];
    // Bitmaps 0 to 3, again 2 and 3, then 4 to 11.
    COLORREF m_keys[14] = {};

private:
    BOOL m_bLoaded = FALSE;
};

// The process's one set (destroyed at exit).
CWHRulersBarBitmaps& RulersBarBitmaps();
