// GImage: a picture in the text line, held by the graphics component's picture object; it sits
// on the baseline, is scaled down to fit the column and stores itself as a PNG.
#pragma once

#include "apps/qvwrite/fields/Field.h"

#include <functional>
#include <span>
#include <string_view>
#include <vector>

struct IQVImage;
class CQVOleRectItem;

class GImage : public GField {
public:
    // A new, empty picture object; none (a picture that is neither drawn nor stored with data)
    // when the component is missing.
    GImage(int pos, CTextBody* body);
    // A picture from a packed DIB; its size from the pixels at screen resolution.
    GImage(int pos, std::span<const BYTE> dib, CTextBody* body);
    // Size, rectangle and a picture object of its own with the source's pixels; in the
    // clipboard document the source's picture object itself, shared.
    GImage(const GImage& source, CTextBody* body);
    ~GImage() override;

    // A picture file of a format the component reads; FALSE (and no picture) when it cannot.
    BOOL LoadPicture(const CString& file);
    // The bytes of a picture file whose type the extension (".png", ".jpg", ...) names, passed
    // through a private temporary file; FALSE (the picture left as it was) when unreadable.
    BOOL LoadPictureBytes(std::span<const BYTE> bytes, std::u16string_view extension);
    // FALSE without a picture or when the file cannot be written; the type follows the extension.
    BOOL SavePicture(const CString& file);
    // Each side kept within 25..2540 (0.1 mm).
    void SetSize(int width, int height);
    // Where the picture was last drawn, in the view's client pixels; the drawn rectangle itself
    // without a view.
    RECT GetViewRect(CWView* view) const;
    // The picture as a packed DIB; empty without one.
    std::vector<BYTE> GetDib() const;
    BOOL HasPicture() const { return m_pImage != nullptr; }
    // The picture object takes the options palette's first colour, as a new one does; nothing
    // without one.
    void TakePaletteColour();
    // Whether the two hold the same picture object.
    BOOL SharesPicture(const GImage& other) const { return m_pImage && m_pImage == other.m_pImage; }
    // The picture object (not referenced for the caller); null without one.
    IQVImage* GetPictureObject() const { return m_pImage; }
    // Replaces the pixels by a packed DIB; nothing without a picture or for no bytes.
    void SetDib(std::span<const BYTE> dib);

    // Opens the picture in the picture editor: an editor already open is shown again; else an
    // editor item of the document is made, given the picture object and activated in place
    // (opened in its own window with Ctrl held). REGDB_E_CLASSNOTREG, with a message, when no
    // editor is registered; the editor's failure else (no item kept).
    HRESULT Edit(CWView* view);
    // The editor's picture becomes the picture's pixels, at the picture's pixel size; nothing
    // without an editor item or while a call is under way.
    void OnEditorChanged();
    CQVOleRectItem* GetEditItem() const { return m_pEditItem; }

    // While the size is 0 by 0: the picture's pixels at screen resolution, fitted into the
    // line and the frame.
    void Update() override;
    SIZE Measure(SIZE& size, HDC dc, int& ascent, int page) override;
    // The picture stretched into (x, y - h)-(x + w, y) at the current position, which moves past.
    void Draw(HDC dc, BOOL shading, int page, CWView* view) override;
    // The picture stretched into a rectangle of logical units (sides in either order); nothing
    // without a picture.
    void DrawInto(HDC dc, const RECT& box);
    // After kind and position: width, height, rectangle, a byte count n, then ".png" and its NUL
    // and n bytes of PNG; ".bmp" and a packed DIB, or (older records) the DIB right after the
    // count, are read too. Short records throw CArchiveException; unreadable picture bytes
    // leave the picture empty.
    void Load(CArchive& ar) override;
    void Store(CArchive& ar) override;
    GField* Clone() override { return nullptr; }
    GField* Duplicate() const override;

    RECT m_rcDraw{0, 0, 0, 0};
    INT m_nWidth = 0;
    INT m_nHeight = 0;

private:
    void CreatePicture();

    IQVImage* m_pImage = nullptr; // owned reference
    CQVOleRectItem* m_pEditItem = nullptr; // owned: the picture editor while it is open
    BOOL m_bTakingEdit = FALSE;
};

// A packed 24-bit DIB (header and rows) of what draw paints on a px x py memory surface, the
// whole surface given as its rectangle; empty when no surface can be made or draw answers FALSE.
std::vector<BYTE> RenderDib24(int px, int py, const std::function<BOOL(HDC, const RECT&)>& draw);
