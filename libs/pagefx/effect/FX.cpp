/*
 * Holds the settings of a text effect, manages the ownership of its cached image, and stores and
 * loads it as a record. The pixels are either private or borrowed from the shared m_dibpool;
 * m_bPooled tells which, and ReleaseImage gives them up accordingly. Copying runs through CopyLook
 * for the settings and CopyDIB for the pixels. Serialize writes one record form and, when loading,
 * peeks at the tag to choose between ReadCurrentFormat and ReadANSIFormat. It then sets
 * m_bRegenerate, so the next Draw obtains a fresh image.
 */
#include "libs/pagefx/effect/FX.h"

#include "libs/pagefx/effect/FXDibPool.h"
#include "libs/pagefx/effect/RecordStream.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfc/File.h"
#include "platform/user/WinUser.h"
#include "platform/win/CodePage.h"
#include "platform/win/Module.h"
#include "platform/win/Resource.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr DWORD kRecordTag = 0x80005846;
// Leaves bits 16 to 27 out of the comparison, so a tag of 0x80015846 is also taken as a current
// record.
constexpr DWORD kRecordTagMask = 0xF000FFFF;
// The fixed fields of a current record body besides the text: 216 bytes.
constexpr DWORD kFixedBody = 216;
constexpr UINT kDefaultTextId = 16117;

// Returns a pointer into the module's own resource data, which is not freed and stays valid while
// the module is loaded. Null means no module, no such bitmap or an id outside 1 to 0xFFFF; a
// resource id has 16 bits, so 65537 would otherwise be looked up as 1.
const BITMAPINFO* LockTexture(int id)
{
    HMODULE module = GetModuleHandleW(u"PageFX");
    if (!module || id <= 0 || id > 0xFFFF)
        return nullptr;
    HRSRC res = FindResourceW(module, MAKEINTRESOURCEW(id), RT_BITMAP);
    if (!res)
        return nullptr;
    return static_cast<const BITMAPINFO*>(LockResource(LoadResource(module, res)));
}

// Writes 92 bytes: five integers, eight single bytes and all 32 characters of the face name,
// whatever its length.
void PutFont(pagefx::RecordWriter& w, const LOGFONTW& lf)
{
    w.Int(lf.lfHeight);
    w.Int(lf.lfWidth);
    w.Int(lf.lfEscapement);
    w.Int(lf.lfOrientation);
    w.Int(lf.lfWeight);
    const BYTE bytes[8] = {lf.lfItalic,        lf.lfUnderline,     lf.lfStrikeOut, lf.lfCharSet,
                           lf.lfOutPrecision,  lf.lfClipPrecision, lf.lfQuality,   lf.lfPitchAndFamily};
    w.Bytes(bytes, 8);
    for (int i = 0; i < LF_FACESIZE; ++i)
        w.Word(WORD(lf.lfFaceName[i]));
}

// Reads the 28 bytes that both record forms share. The face name is left to the caller, because
// one form stores it in 16-bit characters and the other in single bytes.
void GetFontFixed(pagefx::RecordReader& r, LOGFONTW& lf)
{
    lf.lfHeight = r.Int();
    lf.lfWidth = r.Int();
    lf.lfEscapement = r.Int();
    lf.lfOrientation = r.Int();
    lf.lfWeight = r.Int();
    lf.lfItalic = r.Byte();
    lf.lfUnderline = r.Byte();
    lf.lfStrikeOut = r.Byte();
    lf.lfCharSet = r.Byte();
    lf.lfOutPrecision = r.Byte();
    lf.lfClipPrecision = r.Byte();
    lf.lfQuality = r.Byte();
    lf.lfPitchAndFamily = r.Byte();
}

} // namespace

PointColl::~PointColl() = default;
PointCollFX::~PointCollFX() = default;
PointCollDouble::~PointCollDouble() = default;

CFX::CFX() : m_rcLast(0, 0, 0, 0)
{
    std::memset(&m_lf, 0, sizeof m_lf);
    m_lf.lfHeight = 40;
    m_lf.lfWeight = 700;
    m_lf.lfCharSet = DEFAULT_CHARSET;
    SetFontName(CString(u"Arial Unicode MS"));
    m_strText.LoadString(kDefaultTextId);
    std::memset(&m_bmi, 0, sizeof m_bmi);
    m_bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    // The member initialiser sets only the number; this call also looks up the bitmap behind it.
    SetBackTexture(4029);
    // With the empty rectangle both curves collapse to the origin, but their polylines are filled.
    FlatShape(m_rcLast);
}

// The copy starts as a non-borrower and so gets pixels of its own, even when the source borrows
// from the pool. Glyph and warped contours are not copied; RetriveText and DoTransform build them
// again.
CFX::CFX(const CFX& src) : m_rcLast(src.m_rcLast), m_lf(src.m_lf)
{
    std::memset(&m_bmi, 0, sizeof m_bmi);
    m_bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    m_nStride = src.m_nStride;
    m_bmi = src.m_bmi;
    CopyLook(src);
    FlatShape(m_rcLast);
    // Set before CopyDIB, which replaces it with the source's flag if there is an image to copy.
    // Without one the copy stays due for rendering.
    m_bRegenerate = 1;
    CopyDIB(src);
}

CFX& CFX::operator=(const CFX& src)
{
    // Without this test, assigning an effect to itself would release the image that is about to be
    // copied.
    if (this == &src)
        return *this;
    m_pGlyphBuf.reset();
    m_nGlyphBufSize = 0;
    // Must run while m_pBits and m_bPooled still describe the old image, as they decide how it is
    // given up.
    ReleaseImage();
    m_bRegenerate = 1;
    m_nStride = src.m_nStride;
    m_bmi = src.m_bmi;
    m_rcLast = src.m_rcLast;
    m_lf = src.m_lf;
    CopyLook(src);
    // A borrower keeps its pooled flag and takes no pixels; m_bRegenerate stays 1, so the next
    // Draw goes to the pool.
    if (!m_bPooled)
        CopyDIB(src);
    return *this;
}

// The effect inside a pool entry is not itself a borrower, so erasing the entry frees the shared
// pixels here.
CFX::~CFX()
{
    RemoveAll();
    ReleaseImage();
}

// Everything the copy constructor and assignment share, but the rectangle, font and image.
void CFX::CopyLook(const CFX& src)
{
    m_nBackReserved = src.m_nBackReserved;
    m_nBodyReserved = src.m_nBodyReserved;
    // The texture setters also switch the fill kind to 2, so the real fill kinds have to be copied
    // after them.
    SetBackTexture(src.m_nBackTexture);
    SetBodyTexture(src.m_nBodyTexture);
    m_nBackGradient = src.m_nBackGradient;
    m_nBodyGradient = src.m_nBodyGradient;
    m_clrBack1 = src.m_clrBack1;
    m_clrBack2 = src.m_clrBack2;
    m_clrBody1 = src.m_clrBody1;
    m_clrBody2 = src.m_clrBody2;
    m_nBackGradAngle = src.m_nBackGradAngle;
    m_nBodyGradAngle = src.m_nBodyGradAngle;
    m_nShadowX = src.m_nShadowX;
    m_nShadowY = src.m_nShadowY;
    m_nShadowRadius = src.m_nShadowRadius;
    m_nShadowBlur = src.m_nShadowBlur;
    m_strText = src.m_strText;
    m_nTextWidth = src.m_nTextWidth;
    m_nTextHeight = src.m_nTextHeight;
    m_nBackFill = src.m_nBackFill;
    m_nBodyFill = src.m_nBodyFill;
    m_nCurShape = src.m_nCurShape;
    m_clrShadow = src.m_clrShadow;
    m_clrBorder = src.m_clrBorder;
    m_nBorderWidth = src.m_nBorderWidth;
    m_nBorderBlur = src.m_nBorderBlur;
    m_nBorderPos = src.m_nBorderPos;
    m_nRotAngle = src.m_nRotAngle;
}

// Makes a private copy of the pixels, sized by biSizeImage, and takes over the source's flag, so a
// current image need not be rendered again. Does nothing for a borrower or a source without an
// image.
void CFX::CopyDIB(const CFX& src)
{
    if (!src.m_pBits || m_bPooled)
        return;
    m_bRegenerate = src.m_bRegenerate;
    m_bmi = src.m_bmi;
    size_t size = m_bmi.bmiHeader.biSizeImage;
    m_pBits = new BYTE[size];
    std::memcpy(m_pBits, src.m_pBits, size);
}

void CFX::ReleaseImage()
{
    if (!m_pBits)
        return;
    if (m_bPooled)
        m_dibpool.Release(*this);
    else
        delete[] m_pBits;
    // The pooled flag stays: an assignment into a borrower then takes no private copy.
    m_pBits = nullptr;
}

// None of the setters touches m_bRegenerate. Until it is set, Draw keeps using the image it holds
// unless the pixel size has moved by more than 5.
void CFX::SetText(const CString& text) { m_strText = text; }
CString CFX::GetText() const { return m_strText; }

void CFX::SetFontName(const CString& name)
{
    // Clearing the whole array supplies the terminator and leaves no remains of a longer name,
    // which the pool's byte comparison of fonts would notice.
    std::memset(m_lf.lfFaceName, 0, sizeof m_lf.lfFaceName);
    int n = name.GetLength() < LF_FACESIZE - 1 ? name.GetLength() : LF_FACESIZE - 1;
    std::memcpy(m_lf.lfFaceName, name.GetString(), size_t(n) * sizeof(WCHAR));
}

CString CFX::GetFontName() const { return CString(m_lf.lfFaceName); }
// Gives 900 or 400; the 700 set by the constructor comes back through neither value.
void CFX::SetBold(int bold) { m_lf.lfWeight = bold ? 900 : 400; }
void CFX::SetItalic(int italic) { m_lf.lfItalic = BYTE(italic); }
void CFX::SetFontScript(unsigned char charset) { m_lf.lfCharSet = charset; }
unsigned char CFX::GetFontScript() const { return m_lf.lfCharSet; }
void CFX::SetShadowX(int v) { m_nShadowX = v; }
void CFX::SetShadowY(int v) { m_nShadowY = v; }
void CFX::SetShadowRadius(int v) { m_nShadowRadius = v; }
void CFX::SetShadowBlur(int v) { m_nShadowBlur = v; }
int CFX::GetShadowX() const { return m_nShadowX; }
int CFX::GetShadowY() const { return m_nShadowY; }
int CFX::GetShadowRadius() const { return m_nShadowRadius; }
int CFX::GetShadowBlur() const { return m_nShadowBlur; }
void CFX::SetShadowColor(const unsigned long& colour) { m_clrShadow = COLORREF(colour); }
unsigned long CFX::GetShadowColor() const { return m_clrShadow; }

void CFX::SetRotationAngle(int angle)
{
    // The remainder keeps the sign of the angle, so negative results are moved up one turn: -90
    // becomes 270, and 725 becomes 5.
    int r = angle % 360;
    m_nRotAngle = r < 0 ? r + 360 : r;
}

int CFX::GetRotationAngle() const { return m_nRotAngle; }
void CFX::SetBorderBlur(int v) { m_nBorderBlur = v; }
int CFX::GetBorderBlur() const { return m_nBorderBlur; }
void CFX::SetBorderColor(unsigned long colour) { m_clrBorder = COLORREF(colour); }
void CFX::SetBorderWidth(int v) { m_nBorderWidth = v; }
void CFX::SetBorderPosition(int v) { m_nBorderPos = v; }
int CFX::GetBorderPosition() const { return m_nBorderPos; }
void CFX::SetCurrentShape(int shape) { m_nCurShape = shape; }

// Selects texture fill as well as the texture. The id is kept even when no bitmap is found, and
// the pointer is then null.
void CFX::SetBackTexture(int id)
{
    m_nBackFill = 2;
    m_nBackTexture = id;
    m_pBackTex = LockTexture(id);
}

void CFX::SetBodyTexture(int id)
{
    m_nBodyFill = 2;
    m_nBodyTexture = id;
    m_pBodyTex = LockTexture(id);
}

// Switches the fill kind but keeps the texture id and pointer, so both still get stored and
// copied.
void CFX::SetBackGradient(int kind)
{
    m_nBackFill = 1;
    m_nBackGradient = kind;
}

void CFX::SetBodyGradient(int kind)
{
    m_nBodyFill = 1;
    m_nBodyGradient = kind;
}

// CBM_INIT copies the pixels into the new bitmap, which therefore outlives the cached image.
HBITMAP CFX::GetBitmapDIB()
{
    if (!m_pBits)
        return nullptr;
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateDIBitmap(screen, &m_bmi.bmiHeader, CBM_INIT, m_pBits, &m_bmi, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    return bitmap;
}

void CFX::RemoveAll()
{
    // The arrays hold untyped pointers, so each must be cast back to the type it was created as
    // for the right destructor to run.
    for (INT_PTR i = 0; i < m_glyphs.GetSize(); ++i)
        delete static_cast<PointCollDouble*>(m_glyphs[i]);
    for (INT_PTR i = 0; i < m_warped.GetSize(); ++i)
        delete static_cast<PointColl*>(m_warped[i]);
    m_glyphs.RemoveAll();
    m_warped.RemoveAll();
}

// The order of the writes is the record layout: ReadCurrentFormat must read the same fields in the
// same order, and kFixedBody must follow any change to them.
void CFX::Serialize(CArchive& ar)
{
    try {
        // The record is read and written on the file itself, so the archive's buffer has to be
        // settled before the file position means anything.
        ar.Flush();
        CFile* file = ar.GetFile();
        if (ar.IsStoring()) {
            pagefx::RecordWriter w(*file);
            w.Begin(kRecordTag);
            w.Int(m_nBackTexture);
            w.Int(m_nBackReserved);
            w.Int(m_nBodyTexture);
            w.Int(m_nBodyReserved);
            w.Int(m_nBackGradient);
            w.Int(m_nBodyGradient);
            w.Int(int(m_clrBack1));
            w.Int(int(m_clrBack2));
            w.Int(int(m_clrBody1));
            w.Int(int(m_clrBody2));
            w.Int(m_nBackGradAngle);
            w.Int(m_nBodyGradAngle);
            w.Int(m_nShadowX);
            w.Int(m_nShadowY);
            w.Int(m_nShadowRadius);
            w.Int(m_nShadowBlur);
            w.Int(m_rcLast.left);
            w.Int(m_rcLast.top);
            w.Int(m_rcLast.right);
            w.Int(m_rcLast.bottom);
            w.Int(int(m_clrBorder));
            w.Int(m_nBorderWidth);
            w.Int(m_nBorderBlur);
            PutFont(w, m_lf);
            // Counted in bytes with the terminator: a text of three characters gives 8.
            int n = (m_strText.GetLength() + 1) * 2;
            w.Int(n);
            for (int i = 0; i < m_strText.GetLength(); ++i)
                w.Word(WORD(m_strText[i]));
            w.Word(0);
            w.Int(m_nTextWidth);
            w.Int(m_nTextHeight);
            w.Int(m_nRotAngle);
            w.Int(m_nBackFill);
            w.Int(m_nBodyFill);
            w.Int(m_nCurShape);
            w.Int(int(m_clrShadow));
            w.End();
            file->Flush();
        } else {
            // The first 8 bytes are only peeked at; the position is then put back, so that either
            // reader starts at the beginning of the record.
            ULONGLONG p0 = file->GetPosition();
            BYTE head[8];
            if (file->Read(head, 8) != 8)
                AfxThrowFileException(CFileException::endOfFile);
            file->Seek(LONGLONG(p0), CFile::begin);
            DWORD tag = DWORD(head[0]) | DWORD(head[1]) << 8 | DWORD(head[2]) << 16 | DWORD(head[3]) << 24;
            if ((tag & kRecordTagMask) == kRecordTag)
                ReadCurrentFormat(file);
            else
                ReadANSIFormat(ar);
        }
    } catch (CFileException* e) {
        // The exception object belongs to the catcher and is deleted before callers get an archive
        // exception instead. The flag is set because fields may already have changed.
        e->Delete();
        m_bRegenerate = 1;
        AfxThrowArchiveException(CArchiveException::genericException);
    }
    m_bRegenerate = 1;
}

void CFX::ReadCurrentFormat(CFile* file)
{
    BYTE head[8];
    if (file->Read(head, 8) != 8)
        AfxThrowFileException(CFileException::endOfFile);
    // The second four bytes, lowest byte first, give the length of the body without this 8-byte
    // head.
    DWORD length = DWORD(head[4]) | DWORD(head[5]) << 8 | DWORD(head[6]) << 16 | DWORD(head[7]) << 24;
    ULONGLONG p1 = file->GetPosition();
    ULONGLONG total = file->GetLength();
    // The body must hold the fixed fields and lie inside the file before anything is allocated.
    if (length < kFixedBody + 2 || p1 > total || length > total - p1)
        AfxThrowFileException(CFileException::endOfFile);
    // The file's length is a stream's stated size, which a damaged directory entry makes far
    // more than the file holds: the body grows with the bytes that arrive.
    std::vector<BYTE> body;
    // Reads at most 1 MiB at a time: a body of 2.5 MiB takes three rounds, and a short read stops
    // the load before more memory is taken.
    for (DWORD at = 0; at < length;) {
        const UINT n = UINT(std::min<DWORD>(length - at, DWORD(1) << 20));
        body.resize(size_t(at) + n);
        if (file->Read(body.data() + at, n) != n)
            AfxThrowFileException(CFileException::endOfFile);
        at += n;
    }
    pagefx::RecordReader r({body.data(), length});
    int backTexture = r.Int();
    m_nBackReserved = r.Int();
    // Sets the fill kind to 2 for the moment; the stored kind is read near the end of the record
    // and replaces it.
    SetBackTexture(backTexture);
    int bodyTexture = r.Int();
    m_nBodyReserved = r.Int();
    SetBodyTexture(bodyTexture);
    m_nBackGradient = r.Int();
    m_nBodyGradient = r.Int();
    m_clrBack1 = COLORREF(r.Int());
    m_clrBack2 = COLORREF(r.Int());
    m_clrBody1 = COLORREF(r.Int());
    m_clrBody2 = COLORREF(r.Int());
    m_nBackGradAngle = r.Int();
    m_nBodyGradAngle = r.Int();
    m_nShadowX = r.Int();
    m_nShadowY = r.Int();
    m_nShadowRadius = r.Int();
    m_nShadowBlur = r.Int();
    m_rcLast.left = r.Int();
    m_rcLast.top = r.Int();
    m_rcLast.right = r.Int();
    m_rcLast.bottom = r.Int();
    m_clrBorder = COLORREF(r.Int());
    m_nBorderWidth = r.Int();
    m_nBorderBlur = r.Int();
    GetFontFixed(r, m_lf);
    for (int i = 0; i < LF_FACESIZE; ++i)
        m_lf.lfFaceName[i] = char16_t(r.Word());
    // The stored name may fill all 32 characters, so the last one is forced to be the terminator.
    m_lf.lfFaceName[LF_FACESIZE - 1] = 0;
    // A text count that is negative or reaches past the record is refused; an odd one loses its
    // last byte.
    int n = r.Int();
    // The fixed part is 92 bytes of integers, 92 of font, 4 for this count and 28 after the text.
    // A body of 240 bytes thus leaves at most 24 for the text.
    if (n < 0 || DWORD(n) > length - kFixedBody)
        AfxThrowFileException(CFileException::endOfFile);
    std::u16string text;
    for (int i = 0; i + 1 < n; i += 2)
        text.push_back(char16_t(r.Word()));
    // Steps over the odd byte so that the following integers start in the right place: a count of
    // 7 is three characters and one byte.
    if (n % 2)
        r.Byte();
    // The count includes the stored terminator, so the text is cut at the first zero character.
    size_t nul = text.find(u'\0');
    if (nul != std::u16string::npos)
        text.resize(nul);
    m_strText = CString(text.c_str(), int(text.size()));
    m_nTextWidth = r.Int();
    m_nTextHeight = r.Int();
    m_nRotAngle = r.Int();
    m_nBackFill = r.Int();
    m_nBodyFill = r.Int();
    m_nCurShape = r.Int();
    m_clrShadow = COLORREF(r.Int());
    if (!r.Ok())
        AfxThrowFileException(CFileException::endOfFile);
    // Goes to the end given by the length, so extra bytes after the known fields are skipped.
    file->Seek(LONGLONG(p1 + length), CFile::begin);
}

// Reads the other record form through the archive's own operators. It has no length field, so each
// field must be consumed exactly in order.
void CFX::ReadANSIFormat(CArchive& ar)
{
    if (!ar.IsLoading())
        AfxThrowArchiveException(CArchiveException::writeOnly, ar.m_strFileName);
    int v = 0;
    ar >> v;
    m_nBackTexture = v;
    ar >> m_nBackReserved;
    SetBackTexture(m_nBackTexture);
    ar >> v;
    ar >> m_nBodyReserved;
    SetBodyTexture(v);
    ar >> m_nBackGradient >> m_nBodyGradient;
    UINT c = 0;
    ar >> c;
    m_clrBack1 = c;
    ar >> c;
    m_clrBack2 = c;
    ar >> c;
    m_clrBody1 = c;
    ar >> c;
    m_clrBody2 = c;
    ar >> m_nBackGradAngle >> m_nBodyGradAngle >> m_nShadowX >> m_nShadowY >> m_nShadowRadius >> m_nShadowBlur;
    BYTE rect[16];
    if (ar.Read(rect, 16) != 16)
        AfxThrowArchiveException(CArchiveException::endOfFile);
    pagefx::RecordReader rr({rect, 16});
    m_rcLast.left = rr.Int();
    m_rcLast.top = rr.Int();
    m_rcLast.right = rr.Int();
    m_rcLast.bottom = rr.Int();
    // This form carries no border colour, and m_clrBorder keeps the value it had.
    ar >> m_nBorderWidth >> m_nBorderBlur;
    // The 28 bytes read by GetFontFixed are followed by a face name of 32 single-byte characters.
    BYTE font[60];
    ar.EnsureRead(font, 60);
    pagefx::RecordReader fr({font, 60});
    GetFontFixed(fr, m_lf);
    // One byte longer than the name, so it is terminated even when all 32 bytes are in use.
    char face[LF_FACESIZE + 1] = {};
    std::memcpy(face, font + 28, LF_FACESIZE);
    std::memset(m_lf.lfFaceName, 0, sizeof m_lf.lfFaceName);
    int len = int(strnlen(face, LF_FACESIZE));
    MultiByteToWideChar(CP_ACP, 0, face, len, m_lf.lfFaceName, LF_FACESIZE - 1);
    m_lf.lfFaceName[LF_FACESIZE - 1] = 0;
    CStringA text;
    ar >> text;
    m_strText = CString(text.GetString());
    // The fill kinds come after the textures and so override the 2 that the texture setters put
    // there.
    ar >> m_nTextWidth >> m_nTextHeight >> m_nRotAngle >> m_nBackFill >> m_nBodyFill >> m_nCurShape;
    ar >> c;
    m_clrShadow = c;
}
