// The picture and texture fill pages: a picture file, or one of the image pool's textures, fills
// a shape; the pool's image id goes into the drawing-server attribute set.
#pragma once

#include "libs/qvctrls/grid/PictureGrid.h"
#include "libs/qvdialogs/format/FillPage.h"

#include <vector>

struct IQVImage;

namespace QVComDlg {

// Shows an image object's picture, scaled to fit (the pages' image control).
class CImageWnd : public CWnd {
public:
    CImageWnd();
    ~CImageWnd() override;
    BOOL Create(const RECT& rect, CWnd* parent, UINT id);
    // The image object shown (not add-referenced for the caller); null when none could be made.
    IQVImage* Image() const { return m_image; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    using CWnd::Create;
    void Paint();
    IQVImage* m_image = nullptr;
};

class CPictureDlg : public CFillPage {
public:
    enum { IDD = 16212 };
    explicit CPictureDlg(CWnd* parent);
    ~CPictureDlg() override;

    void SetLocaleID(DWORD locale) { m_locale = locale; }
    // Shows the set's picture and path and the transparency; 1.
    int ReinitDialog();
    BOOL OnInitDialog() override;
    // Asks for a picture file and puts it into the pool and the set.
    void OnBrowseForPicture();
    CImageWnd& ImageWindow() { return m_imageWnd; }

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CImageWnd m_imageWnd;
    DWORD m_locale = 0;
};

class CTextureDlg : public CFormatPage {
public:
    enum { IDD = 16211 };
    explicit CTextureDlg(CWnd* parent);
    ~CTextureDlg() override;

    // Lists the pool's textures; 0 when the pool cannot be made.
    int ReinitDialog();
    BOOL OnInitDialog() override;
    // Asks for a texture file and adds it to the pool.
    void OnBrowseForTexture();
    // 1 when the cell has a texture (written when a set is held), 0 beyond the list.
    int OnTextureChanged(int cell);
    CPictureGrid& Grid() { return m_grid; }
    const std::vector<LONG>& Ids() const { return m_ids; }

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CPictureGrid m_grid;
    CPictureGrid::Data m_layout{40, 40, 1, 64};
    std::vector<LONG> m_ids;
    IQVImage* m_image = nullptr;
    bool m_comStarted = false;
};

namespace detail {
// The picture file the user picks, loaded into the image object; empty when cancelled or the
// file is not a picture the object reads.
std::u16string ChoosePicture(IQVImage* image);
} // namespace detail

} // namespace QVComDlg
