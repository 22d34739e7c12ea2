// CXTPImageManager: the images of command ids in the sizes the bars draw them (16 and 32
// pixels, or any other), taken from ICON resources (the entry of the size asked, else the
// nearest, scaled) and from tool-bar bitmaps. Images are 32-bit with alpha and are drawn with
// AlphaBlend; a disabled image is drawn grey.
#pragma once

#include "platform/mfc/CmdTarget.h"
#include "platform/mfc/Geometry.h"
#include "support/qvtool/XTPDefines.h"

#include <map>
#include <memory>
#include <span>
#include <utility>
#include <vector>

class CDC;

class CXTPImageManagerIcon {
public:
    CXTPImageManagerIcon(int nWidth, int nHeight, std::vector<DWORD> pixels);
    // An icon file's bitmap entry (one qvtool::IsIconDib takes), decoded and scaled to
    // nSide x nSide when its pixels are first asked for: a copy, or bytes that outlive the icon.
    CXTPImageManagerIcon(int nSide, std::vector<BYTE> dibEntry);
    CXTPImageManagerIcon(int nSide, std::span<const BYTE> dibEntryKept);
    ~CXTPImageManagerIcon();
    CXTPImageManagerIcon(const CXTPImageManagerIcon&) = delete;
    CXTPImageManagerIcon& operator=(const CXTPImageManagerIcon&) = delete;

    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    CSize GetExtent() const { return CSize(m_nWidth, m_nHeight); }
    // Premultiplied 0xAARRGGBB, rows top first.
    const std::vector<DWORD>& GetPixels() const;
    // Draws at pt scaled to size (0: the image's own); grey and faded when disabled.
    void Draw(CDC* pDC, CPoint pt, CSize size = CSize(0, 0), BOOL bEnabled = TRUE) const;

private:
    HBITMAP Bitmap(BOOL bEnabled) const;
    int m_nWidth;
    int m_nHeight;
    mutable std::vector<DWORD> m_pixels;
    mutable std::vector<BYTE> m_entryCopy;
    mutable std::span<const BYTE> m_entry; // not decoded yet
    mutable HBITMAP m_hbm = nullptr;
    mutable HBITMAP m_hbmDisabled = nullptr;
};

class CXTPImageManager : public CCmdTarget {
    DECLARE_DYNAMIC(CXTPImageManager)
public:
    CXTPImageManager();
    ~CXTPImageManager() override;

    // Binds the ICON resource nIDResourceIcon to the command at the size (0: 16 x 16, the
    // default size). FALSE when the icon is missing or damaged.
    BOOL SetIcon(UINT nIDResourceIcon, UINT nIDCommand, CSize szIcon = CSize(0, 0));
    // Binds decoded icon-file bytes (an .ico) to the command.
    BOOL SetIconFromBytes(std::span<const BYTE> ico, UINT nIDCommand, CSize szIcon = CSize(0, 0));
    // Binds the images of a tool-bar bitmap resource, one per id (0 skips an image), each
    // szIcon wide (0: as high as the bitmap). FALSE when the bitmap is missing.
    BOOL SetIcons(UINT nIDResourceBitmap, const UINT* pCommands, int nCount, CSize szIcon = CSize(0, 0));
    // The bitmap of the TOOLBAR resource's id with its buttons' ids.
    BOOL SetIcons(UINT nIDResourceToolBar);
    // Binds an image made elsewhere (premultiplied pixels).
    void SetImage(UINT nIDCommand, int nWidth, int nHeight, std::vector<DWORD> pixels);

    // The image of the command at the width (the nearest size bound, scaled when drawn); null.
    CXTPImageManagerIcon* GetImage(UINT nIDCommand, int nWidth = 16) const;
    BOOL IsIconExists(UINT nIDCommand) const;
    int GetIconCount() const;
    void RemoveIcon(UINT nIDCommand);
    void RemoveAll();
    // Images are made again for the present look (nothing changes headless but the count).
    void RefreshAll() { ++m_nRefreshes; }
    int GetRefreshCount() const { return m_nRefreshes; }
    // Draws the command's image in rc; FALSE when there is none.
    BOOL DrawImage(CDC* pDC, UINT nIDCommand, CRect rc, BOOL bEnabled = TRUE) const;

private:
    BOOL BindIcon(std::span<const BYTE> ico, UINT nIDCommand, CSize szIcon, bool bytesKept);
    // Whether the module's resources stay mapped while this manager lives: the program's own,
    // or one it holds a reference on from here.
    bool KeepModule(HMODULE hModule);

    std::map<std::pair<UINT, int>, std::unique_ptr<CXTPImageManagerIcon>> m_images; // (command, width)
    std::vector<HMODULE> m_modules; // referenced for images not decoded yet
    int m_nRefreshes = 0;
};

// The global image manager.
CXTPImageManager* AFX_CDECL XTPImageManager();
