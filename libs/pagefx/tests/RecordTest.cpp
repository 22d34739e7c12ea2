/*
 * Checks how an effect is stored in and loaded from an archive, along with its setters and
 * copying. Store and Load run CFX::Serialize over memory files, and the tests patch single bytes
 * in between to imitate longer, damaged or truncated records. Two forms are read: the current one,
 * with a tag and a length in front, and an older one that starts directly with its fields. A
 * refused record surfaces as a CArchiveException, whose cause LoadCause returns.
 */
#include "libs/pagefx/effect/FX.h"

#include "TestSupport.h"
#include "platform/com/tests/MemoryCeiling.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfc/MemFile.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using pagefx_test::Bytes;

// Writes a record, optionally with other bytes around it, and returns the file's contents. The
// archive lives in an inner block because it buffers: its destructor flushes, and only then are
// the file's length and bytes complete.
std::vector<BYTE> Store(CFX& fx, const std::vector<BYTE>& before = {}, const std::vector<BYTE>& after = {})
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar.Write(before.data(), UINT(before.size()));
        fx.Serialize(ar);
        ar.Write(after.data(), UINT(after.size()));
    }
    ULONGLONG n = file.GetLength();
    std::vector<BYTE> out(static_cast<size_t>(n));
    file.SeekToBegin();
    file.Read(out.data(), UINT(n));
    return out;
}

// Loads a record at `skip` bytes into the data; returns the next 4 bytes read after it.
int32_t Load(CFX& fx, std::vector<BYTE> data, size_t skip = 0)
{
    // The file works on the vector's own memory, so the vector has to outlive it; taking it by
    // value ensures that and keeps the caller's bytes unchanged.
    CMemFile file(data.data(), UINT(data.size()));
    CArchive ar(&file, CArchive::load);
    std::vector<BYTE> pre(skip);
    ar.Read(pre.data(), UINT(skip));
    fx.Serialize(ar);
    // Read through the same archive, which may already have buffered past the record, so the
    // file's own position would say nothing. If fewer than 4 bytes are left, the result is -1.
    int32_t next = 0;
    if (ar.Read(&next, 4) != 4)
        next = -1;
    return next;
}

// Returns 0 when the load succeeds. MFC exceptions are caught by pointer and must be released with
// Delete, so the cause is copied out first.
int LoadCause(std::vector<BYTE> data)
{
    CFX fx;
    try {
        Load(fx, std::move(data));
    } catch (CArchiveException* e) {
        int cause = e->m_cause;
        e->Delete();
        return cause;
    }
    return 0;
}

TEST(EffectRecord, DefaultEffectHasItsMembers)
{
    CFX fx;
    EXPECT_EQ(fx.m_nBackTexture, 4029);
    EXPECT_EQ(fx.m_nBackFill, 2);
    EXPECT_EQ(fx.m_nBodyFill, 1);
    EXPECT_EQ(fx.m_lf.lfHeight, 40);
    EXPECT_EQ(fx.m_lf.lfWeight, 700);
    EXPECT_EQ(fx.m_lf.lfCharSet, 1);
    EXPECT_EQ(std::u16string(fx.m_lf.lfFaceName), u"Arial Unicode MS");
    EXPECT_EQ(fx.m_clrBack1, 0x0000FF00u);
    EXPECT_EQ(fx.m_clrBody2, 0x0040FF00u);
    EXPECT_EQ(fx.m_nShadowY, -10);
    EXPECT_EQ(fx.m_nCurShape, 1);
    EXPECT_EQ(fx.m_bRegenerate, 1);
    EXPECT_EQ(fx.m_bmi.bmiHeader.biSize, 40u);
    // A new effect already has flattened contours, before any ApplyShape call.
    EXPECT_EQ(fx.m_lower.poly.GetCount(), 17);
    EXPECT_NE(fx.m_pBackTex, nullptr) << "texture 4029 of the library";
}

TEST(EffectRecord, AnEmptyTextStoresA218ByteBody)
{
    CFX fx;
    fx.SetText(CString(u""));
    fx.m_nBodyTexture = 4011;
    Bytes rec;
    rec.b = Store(fx);
    // 8 bytes of tag and length, then the body. The length at offset 4 counts the body only.
    ASSERT_EQ(rec.b.size(), 8u + 218u);
    EXPECT_EQ(std::vector<BYTE>(rec.b.begin(), rec.b.begin() + 4), (std::vector<BYTE>{0x46, 0x58, 0x00, 0x80}));
    EXPECT_EQ(rec.at32(4), 218);
    EXPECT_EQ(rec.at32(8), 4029);
    EXPECT_EQ(rec.at32(16), 4011);
    EXPECT_EQ(rec.at32(12), 0) << "reserved words are written as 0";
    EXPECT_EQ(rec.at32(32), 0x0000FF00);
    EXPECT_EQ(rec.at32(56), 10);
    EXPECT_EQ(rec.at32(60), -10);
    EXPECT_EQ(rec.at32(100), 40) << "font height";
    EXPECT_EQ(rec.at32(116), 700) << "font weight";
    EXPECT_EQ(rec.b[123], 1) << "charset";
    // The face name is 32 two-byte characters from offset 128, which puts the text count at 128 +
    // 64 = 192.
    EXPECT_EQ(rec.b[128], 'A');
    EXPECT_EQ(rec.b[129], 0);
    // The count is in bytes and includes the terminator, so an empty text counts 2. Seven 4-byte
    // fields follow from offset 198, the last at 222, ending the file at 226.
    EXPECT_EQ(rec.at32(192), 2);
    EXPECT_EQ(rec.at32(222), 0x000C0C0C) << "shadow colour last";
}

TEST(EffectRecord, StoresAndLoadsEveryMemberButTheBorderPosition)
{
    CFX a;
    // Takes in an accented letter and a character that needs a surrogate pair, so a conversion to
    // single bytes on the way would be noticed.
    a.SetText(CString(u"Hello \u00e9\U0001F600"));
    a.SetFontName(CString(u"Times New Roman"));
    a.SetBold(1);
    a.SetItalic(1);
    a.SetRotationAngle(-30);
    a.SetShadowX(3);
    a.SetShadowY(-7);
    a.SetShadowRadius(12);
    a.SetShadowBlur(55);
    a.SetShadowColor(0x00123456);
    a.SetBorderColor(0x00ABCDEF);
    a.SetBorderWidth(4);
    a.SetBorderBlur(2);
    a.SetBorderPosition(2);
    // Selecting a texture sets the body fill to 2, and the gradient call below sets the back fill
    // to 1. The two differ so that the order in which the loader restores them matters.
    a.SetBodyTexture(4003);
    a.SetBackGradient(4);
    a.m_clrBack2 = 0x00010203;
    a.m_nBodyGradAngle = 17;
    a.m_rcLast = CRect(1, 2, 300, 400);
    a.SetCurrentShape(13);
    std::vector<BYTE> data = Store(a);
    CFX b;
    // Both values differ from what the source or the load would give: the position must survive as
    // 0, since a has 2, and the flag must be raised to 1 by the load.
    b.SetBorderPosition(0);
    b.m_bRegenerate = 0;
    Load(b, data);
    EXPECT_EQ(b.m_strText, a.m_strText);
    EXPECT_EQ(b.GetFontName(), CString(u"Times New Roman"));
    EXPECT_EQ(b.m_lf.lfWeight, 900);
    EXPECT_EQ(b.m_lf.lfItalic, 1);
    EXPECT_EQ(b.GetRotationAngle(), 330);
    EXPECT_EQ(b.GetShadowY(), -7);
    EXPECT_EQ(b.GetShadowRadius(), 12);
    EXPECT_EQ(b.GetShadowBlur(), 55);
    EXPECT_EQ(b.GetShadowColor(), 0x00123456u);
    EXPECT_EQ(b.m_clrBorder, 0x00ABCDEFu);
    EXPECT_EQ(b.m_nBorderWidth, 4);
    EXPECT_EQ(b.GetBorderBlur(), 2);
    EXPECT_EQ(b.m_nBodyTexture, 4003);
    EXPECT_EQ(b.m_nBodyFill, 2);
    EXPECT_EQ(b.m_nBackFill, 1) << "the fill kinds read later overwrite the texture calls";
    EXPECT_EQ(b.m_nBackGradient, 4);
    EXPECT_EQ(b.m_clrBack2, 0x00010203u);
    EXPECT_EQ(b.m_nBodyGradAngle, 17);
    EXPECT_EQ(b.m_rcLast, CRect(1, 2, 300, 400));
    EXPECT_EQ(b.m_nCurShape, 13);
    EXPECT_EQ(b.GetBorderPosition(), 0) << "not in the record";
    EXPECT_EQ(b.m_bRegenerate, 1);
    EXPECT_NE(b.m_pBodyTex, nullptr);
}

TEST(EffectRecord, TagBitsSixteenToTwentySevenStillReadAsCurrent)
{
    CFX a;
    a.SetText(CString(u"Tag"));
    std::vector<BYTE> data = Store(a);
    // Bytes 2 and 3 become FF 8F, so the tag reads 0x8FFF5846: the low half is still "FX" and the
    // top four bits are still 8.
    data[2] = 0xFF;
    data[3] = 0x8F;
    CFX b;
    Load(b, data);
    EXPECT_EQ(b.m_strText, CString(u"Tag"));
}

TEST(EffectRecord, ALongerRecordIsSkippedToItsEnd)
{
    CFX a;
    a.SetText(CString(u"Long"));
    std::vector<BYTE> marker = {0x11, 0x22, 0x33, 0x44};
    std::vector<BYTE> data = Store(a, {}, marker);
    // Twelve unknown bytes before the marker, counted in the length.
    data.insert(data.end() - 4, 12, 0xEE);
    Bytes len;
    // The length grows with the inserted bytes, so they count as part of the record. The loader
    // has to skip them, or the next read would return 0xEEEEEEEE instead of the marker.
    len.i32(Bytes{data}.at32(4) + 12);
    std::memcpy(&data[4], len.b.data(), 4);
    CFX b;
    EXPECT_EQ(Load(b, data), 0x44332211);
    EXPECT_EQ(b.m_strText, CString(u"Long"));
}

// Builds a record in the older form: no tag or length, one byte per character in the face name and
// the text, and a single count byte before the text. That byte limits the text to 255 characters.
Bytes AnsiRecord(const char* text)
{
    Bytes r;
    const int32_t head[16] = {4030, 7, 4013, 9, 3, 4, 0x111111, 0x222222, 0x333333, 0x444444, 30, 60, 1, -10, 9, 100};
    for (int32_t v : head)
        r.i32(v);
    r.i32(0).i32(150).i32(200).i32(210);
    r.i32(1).i32(1);
    r.i32(40).i32(0).i32(0).i32(0).i32(700);
    const BYTE flags[8] = {1, 0, 0, 0, 0, 0, 0, 0};
    r.raw(flags, 8);
    char face[32] = "Times New Roman";
    r.raw(face, 32);
    BYTE n = BYTE(std::strlen(text));
    r.raw(&n, 1).raw(text, n);
    r.i32(5).i32(6).i32(10).i32(2).i32(2).i32(10).i32(0x0C0C0C);
    return r;
}

TEST(EffectRecord, ReadsTheOlderFormFromTheSamePosition)
{
    Bytes r = AnsiRecord("Wavy \xe9");
    r.i32(0x5A5A5A5A);
    CFX fx;
    // Set before loading so that a loader which reset or misread this member would be caught.
    fx.SetBorderColor(0x00777777);
    // The first word is already data here, the texture number 4030, not a tag. The loader has to
    // look at it and still use it as a field; if it were lost, later fields would shift by four
    // bytes and the trailing marker would not be found.
    EXPECT_EQ(Load(fx, r.b), 0x5A5A5A5A);
    EXPECT_EQ(fx.m_strText, CString(u"Wavy \u00e9"));
    EXPECT_EQ(fx.m_nBackTexture, 4030);
    EXPECT_EQ(fx.m_nBackReserved, 7);
    EXPECT_EQ(fx.m_nBodyTexture, 4013);
    EXPECT_EQ(fx.m_nBodyGradient, 4);
    EXPECT_EQ(fx.m_clrBody2, 0x444444u);
    EXPECT_EQ(fx.m_rcLast, CRect(0, 150, 200, 210));
    EXPECT_EQ(fx.GetFontName(), CString(u"Times New Roman"));
    EXPECT_EQ(fx.m_lf.lfItalic, 1);
    EXPECT_EQ(fx.GetRotationAngle(), 10);
    EXPECT_EQ(fx.m_nCurShape, 10);
    EXPECT_EQ(fx.m_clrBorder, 0x00777777u) << "the older form has no border colour";
    // Low 16 bits other than "FX" mean the older form even when the top bits say 8.
    EXPECT_NE(r.at32(0) & 0xFFFF, 0x5846);
}

TEST(EffectRecord, RefusesRecordsThatReachPastTheirData)
{
    CFX a;
    a.SetText(CString(u"abc"));
    const std::vector<BYTE> good = Store(a);
    // Offset 192 holds the text count and offset 4 the body length. For "abc" they are 8 and 224,
    // so the cases go beyond them in both directions.
    struct Case {
        const char* what;
        size_t offset;
        int32_t value;
    } cases[] = {
        {"text count past the record", 192, 1000},
        {"negative text count", 192, -2},
        {"length below the fixed fields", 4, 100},
        {"length past the file", 4, 100000},
    };
    for (const auto& c : cases) {
        std::vector<BYTE> bad = good;
        Bytes v;
        v.i32(c.value);
        std::memcpy(&bad[c.offset], v.b.data(), 4);
        EXPECT_EQ(LoadCause(bad), CArchiveException::genericException) << c.what;
    }
    // The cuts fall inside the tag, right after the header, inside the body and one byte before
    // the end. They give the generic cause, even where the data simply runs out.
    for (size_t cut : {size_t(3), size_t(8), size_t(100), good.size() - 1})
        EXPECT_EQ(LoadCause(std::vector<BYTE>(good.begin(), good.begin() + long(cut))), CArchiveException::genericException)
            << cut;
    std::vector<BYTE> ansi = AnsiRecord("x").b;
    // The older form has no length to check against. 70 bytes end inside the second coordinate of
    // the last rectangle, so the archive itself reports the end of the file.
    ansi.resize(70);
    EXPECT_EQ(LoadCause(ansi), CArchiveException::endOfFile) << "an older record cut short";
}

// A record whose length says 1 GB, in a stream whose stated size says more still (a damaged
// directory entry) while it holds a few hundred bytes: refused when its bytes run out, having
// taken the memory of what arrived (it allocated the whole length first, and ran out of memory).
TEST(EffectRecord, ALengthWithinAStatedSizeButPastTheBytesTakesOnlyWhatArrives)
{
    // A stream that states 2 GB whatever it holds.
    class Claiming : public CMemFile {
    public:
        using CMemFile::CMemFile;
        // With 2 GB stated, a record length of 1 GB passes a comparison with the file size, so
        // only the missing bytes can stop the load.
        ULONGLONG GetLength() const override { return ULONGLONG(2) << 30; }
    };
    CFX a;
    a.SetText(CString(u"abc"));
    std::vector<BYTE> bad = Store(a);
    Bytes v;
    v.i32(1 << 30);
    std::memcpy(&bad[4], v.b.data(), 4);
    Claiming file(bad.data(), UINT(bad.size()));
    CArchive ar(&file, CArchive::load);
    CFX fx;
    int cause = 0;
    {
        // 128 MB is an eighth of the claimed length, ample for a record of a few hundred bytes.
        // The block limits it to the load, and the exception is freed inside.
        qvtest::MemoryCeiling ceiling(size_t(128) << 20);
        try {
            fx.Serialize(ar);
        } catch (CArchiveException* e) {
            cause = e->m_cause;
            e->Delete();
        } catch (...) {
            ADD_FAILURE() << "the load ran out of memory";
        }
    }
    EXPECT_EQ(cause, CArchiveException::genericException);
}

TEST(EffectRecord, AnOddTextCountDropsItsLastByte)
{
    CFX a;
    a.SetText(CString(u"ab"));
    std::vector<BYTE> data = Store(a);
    // Count 5: "a", "b" and half a terminator.
    Bytes v;
    v.i32(5);
    std::memcpy(&data[192], v.b.data(), 4);
    // The text starts at 196 and takes 6 bytes with its terminator; this removes the last of them.
    // The record length below drops by one to match.
    data.erase(data.begin() + 196 + 5);
    Bytes len;
    len.i32(Bytes{data}.at32(4) - 1);
    std::memcpy(&data[4], len.b.data(), 4);
    CFX b;
    Load(b, data);
    EXPECT_EQ(b.m_strText, CString(u"ab"));
    // The shadow colour is the last field, so it is right only if the loader stepped over all 5
    // text bytes, not just the 4 that form whole characters.
    EXPECT_EQ(b.GetShadowColor(), a.GetShadowColor());
}

TEST(EffectAccessors, KeepTheirRules)
{
    CFX fx;
    struct Case {
        // Angles are brought into 0 to 359: 725 - 720 = 5 and -30 + 360 = 330, while a full turn
        // either way gives 0, not 360.
        int in, out;
    } angles[] = {{-30, 330}, {725, 5}, {0, 0}, {360, 0}, {-360, 0}, {-1, 359}};
    for (auto c : angles) {
        fx.SetRotationAngle(c.in);
        EXPECT_EQ(fx.GetRotationAngle(), c.out) << c.in;
    }
    fx.SetBold(1);
    EXPECT_EQ(fx.m_lf.lfWeight, 900);
    fx.SetBold(0);
    EXPECT_EQ(fx.m_lf.lfWeight, 400);
    fx.SetFontName(CString(u"A face name that is much longer than thirty-one characters"));
    // The face name field holds 32 characters, one of them the terminator, so longer names are cut
    // at 31.
    EXPECT_EQ(fx.GetFontName().GetLength(), 31);
    fx.SetBackGradient(3);
    EXPECT_EQ(fx.m_nBackFill, 1);
    fx.SetBackTexture(4001);
    EXPECT_EQ(fx.m_nBackFill, 2);
    fx.SetBodyTexture(12345);
    EXPECT_EQ(fx.m_pBodyTex, nullptr) << "no such bitmap";
    // The fill kind changes to texture even when the bitmap is not found, so a fill of 2 does not
    // promise a texture pointer.
    EXPECT_EQ(fx.m_nBodyFill, 2);
}

TEST(EffectCopy, CopiesTheLookAndAPrivateImage)
{
    CFX a;
    a.SetText(CString(u"Copy"));
    a.m_rcLast = CRect(0, 0, 90, 30);
    a.m_lower.pt[1] = {7, 7};
    // A hand-made image of 2 x 1 pixels at 4 bytes each: the stride and the image size are both 8
    // and must agree with the array below, since the copy relies on them for its length.
    a.m_nStride = 8;
    a.m_bmi.bmiHeader.biWidth = 2;
    a.m_bmi.bmiHeader.biHeight = 1;
    a.m_bmi.bmiHeader.biSizeImage = 8;
    a.m_pBits = new BYTE[8]{1, 2, 3, 4, 5, 6, 7, 8};
    a.m_bRegenerate = 0;
    CFX b(a);
    EXPECT_EQ(b.m_strText, CString(u"Copy"));
    ASSERT_NE(b.m_pBits, nullptr);
    EXPECT_NE(b.m_pBits, a.m_pBits);
    EXPECT_EQ(b.m_pBits[7], 8);
    EXPECT_EQ(b.m_bRegenerate, 0) << "the source's flag comes with its image";
    // The (7, 7) set above is not carried over. The new value comes from the last rectangle: a
    // third of its width of 90 is 30.
    EXPECT_EQ(b.m_lower.pt[1].x, 30) << "contours rebuilt as the flat shape";
    CFX c;
    // The target has no image of its own yet, and here assignment brings the pixels along.
    c = a;
    EXPECT_EQ(c.m_strText, CString(u"Copy"));
    ASSERT_NE(c.m_pBits, nullptr);
    EXPECT_EQ(c.m_pBits[0], 1);
}

} // namespace
