// CXCBmpMgr: the images of the bar framework's buttons. Strips of equal cells side by side come
// from bitmap resources (the large strip from its own resource or centred from the small one);
// an image id maps to a strip and a cell. Palette strips may have the standard button greys
// replaced by the system colours. Reference counted: the bars of one manager share it.
#pragma once

#include "platform/gdi/GdiTypes.h"
#include "platform/mfc/Afx.h"
#include "platform/mfc/Geometry.h"

#include <map>
#include <memory>
#include <span>
#include <vector>

class CDC;

class CXCBmpMgr : public CObject {
    DECLARE_DYNAMIC(CXCBmpMgr)
public:
    static constexpr UINT BuiltInStrip = 5727;
    static constexpr UINT BuiltInFirstId = 0x80000000;

    struct BmpInfo {
        UINT smallResource = 0;
        UINT largeResource = 0; // 0: made from the small strip
        HBITMAP hSmall = nullptr;
        HBITMAP hLarge = nullptr;
        int count = 0;
        BOOL mapColours = TRUE;
        BOOL smallExternal = FALSE;
        BOOL largeExternal = FALSE;
    };
    struct BmpItem {
        int strip = 0;
        int index = 0;
    };

    // Registers the built-in strip 5727 (small only, colour-mapped): ids 0x80000000 + i.
    CXCBmpMgr();
    ~CXCBmpMgr() override;
    CXCBmpMgr(const CXCBmpMgr&) = delete;
    CXCBmpMgr& operator=(const CXCBmpMgr&) = delete;

    void AddRef() { ++m_nRefs; }
    // Deletes the manager at the last reference.
    void Release();

    // A new strip; ids not mapped yet take its cells in list order (a mapped id keeps its first
    // image). The strip stays registered when its load fails (FALSE).
    BOOL AddBitmap(UINT nSmall, UINT nLarge, const UINT* pIds, int nCount, BOOL bMapColours = TRUE);
    // A strip whose small bitmap the caller owns; the manager never loads or frees it.
    BOOL AddExternalBitmap(HBITMAP hSmall, const UINT* pIds, int nCount);
    BOOL HasImage(UINT nId) const;
    // FALSE for an unknown id; else the strip of the current size (small when forced) and the
    // cell index. The strip may be null when it is not loaded.
    BOOL GetImage(UINT nId, HBITMAP& hStrip, int& nIndex, BOOL bForceSmall = FALSE) const;
    // A new bitmap of one cell with the image (empty for an unknown id); the caller owns it.
    HBITMAP GetImageBitmap(UINT nId) const;
    // The resource's width in cells of the current size; 0 when it is missing or narrower.
    int GetImageCount(UINT nResource) const;
    // Loads every strip again (after a change of the system colours or of the size).
    BOOL RealiseAll();
    BOOL Realise(int nStrip);

    void SetSmallImages(BOOL bSmall) { m_bSmall = bSmall; }
    BOOL IsSmallImages() const { return m_bSmall; }
    void SetKeepBoth(BOOL bKeep) { m_bKeepBoth = bKeep; }
    CSize GetCellSize() const { return m_bSmall ? m_small : m_large; }
    int GetStripCount() const { return int(m_strips.size()); }
    const BmpInfo& GetStrip(int i) const { return *m_strips[size_t(i)]; }

    // A palette bitmap resource with black and the three button greys replaced by the system
    // colours; null when it is missing, damaged or not a palette bitmap.
    static HBITMAP LoadSysColorBitmap(UINT nResource);
    static HBITMAP LoadSysColorBitmap(std::span<const BYTE> dib);
    // Copies the bitmap resource side by side and row by row over the area; FALSE for id 0 or
    // a missing bitmap.
    static BOOL TileBitmap(CDC* pDC, UINT nResource, int x, int y, int cx, int cy);

private:
    HBITMAP LoadStrip(UINT nResource, BOOL bMapColours) const;
    HBITMAP MakeLargeStrip(BmpInfo& info) const;
    void ReleaseSmall(BmpInfo& info);
    void ReleaseLarge(BmpInfo& info);

    std::map<UINT, BmpItem> m_items;
    std::vector<std::unique_ptr<BmpInfo>> m_strips;
    CSize m_small{16, 15};
    CSize m_large{32, 30};
    BOOL m_bSmall = TRUE;
    BOOL m_bKeepBoth = FALSE;
    int m_nRefs = 1;
};
