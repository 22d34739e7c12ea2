/*
 * Turns raw values, fetched by number from a COM attribute set, into colours, styles, a font
 * record and a picture file. Every lookup goes through Read, which puts the caller's preset in
 * place of a missing set or an unsuccessful call; each getter then narrows or remaps the result.
 * The set is held by reference count as long as the reader lives. SaveFillPictureToTempPng makes a
 * private folder on first use and the destructor deletes it, so the returned path must be used
 * while the reader still exists.
 */
#include "apps/qvcalc/drawing/DrawingAttributeReader.h"

#include "platform/com/ObjBase.h"
#include "platform/com/OleAuto.h"
#include "platform/win/Utf.h"
#include "support/graphics/public/DrawingTypes.h"
#include "support/graphics/public/GraphicsInterfaces.h"

#include <cstring>
#include <filesystem>
#include <random>

CSDrawingAttributeReader::CSDrawingAttributeReader(IAttributeSet* set) : m_set(set)
{
    if (m_set)
        m_set->AddRef();
}

CSDrawingAttributeReader::~CSDrawingAttributeReader()
{
    if (m_set)
        m_set->Release();
    // m_folder is empty unless a folder was really created. The error_code overload keeps a
    // file-system failure from throwing out of the destructor.
    if (!m_folder.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
    }
}

LONG_PTR CSDrawingAttributeReader::Read(LONG id, LONG_PTR preset, bool lookInParent) const
{
    if (!m_set)
        return preset;
    LONG_PTR value = preset;
    const HRESULT hr = lookInParent ? m_set->GetAttribute(id, 1, &value) : m_set->GetAttribute1(id, &value);
    // Another success code such as S_FALSE also yields the preset, even if the call wrote to
    // value.
    return hr == S_OK ? value : preset;
}

LONG CSDrawingAttributeReader::GetTextAttribute1103() const { return LONG(Read(1103, 0) & 0xFFFF); }
LONG CSDrawingAttributeReader::GetTextAttribute1114() const { return LONG(Read(1114, 0)); }

LONG CSDrawingAttributeReader::GetFillType() const
{
    const LONG_PTR type = Read(384, 0);
    if (type == 0)
        return 0;
    if (type >= 1 && type <= 3)
        return 5;
    if (type >= 4 && type <= 7)
        return 2;
    // Reached by types below 0 or above 7: 8 gives -1, while -3 gives 0.
    return type > 7 ? -1 : 0;
}

LONG CSDrawingAttributeReader::GetFillColor() const { return LONG(Read(385, 0)); }
LONG CSDrawingAttributeReader::GetFillBackColor() const { return LONG(Read(387, 0)); }

LONG CSDrawingAttributeReader::GetFillAngle() const
{
    // The angle is a double carried in the value's bits.
    double zero = 0.0;
    LONG_PTR preset = 0;
    // Copies the bit pattern; a cast would turn 45.5 into 45. LONG_PTR has to be 8 bytes wide for
    // this.
    std::memcpy(&preset, &zero, sizeof zero);
    const LONG_PTR raw = Read(395, preset);
    double angle = 0.0;
    std::memcpy(&angle, &raw, sizeof angle);
    // Written as a negated range so that NaN, which fails both comparisons, gives 0 too.
    // Converting a double outside LONG's range would be undefined. 45.9 becomes 45.
    if (!(angle > -2147483648.0 && angle < 2147483648.0))
        return 0;
    return LONG(angle);
}

LONG CSDrawingAttributeReader::GetLineColor() const { return LONG(Read(448, 0)); }

LONG CSDrawingAttributeReader::GetLineStyle() const
{
    const LONG style = LONG(Read(461, 0));
    return style == -1 ? 1 : style;
}

LONG CSDrawingAttributeReader::GetLineStyleOrZero() const
{
    const LONG style = LONG(Read(461, 0));
    return style == -1 ? 0 : style;
}

LOGFONTW CSDrawingAttributeReader::GetFontRecord() const
{
    LOGFONTW font{};
    if (!m_set)
        return font;
    const LONG size = LONG(Read(1100, -1, true));
    font.lfHeight = size == -1 ? 10 : size;
    font.lfUnderline = BYTE(Read(1106, 0, true));
    const LONG weight = LONG(Read(1104, 0, true));
    font.lfWeight = weight < 0 ? 0 : weight;
    const LONG italic = LONG(Read(1105, 0, true));
    font.lfItalic = italic < 0 ? 0 : BYTE(italic);
    const LONG_PTR face = Read(1113, -1, true);
    // The attribute's value is itself a pointer to zero-terminated UTF-16 text.
    const char16_t* name = face == -1 || face == 0 ? u"Arial" : reinterpret_cast<const char16_t*>(face);
    // The record holds 31 characters and the terminator: longer names are cut there.
    size_t i = 0;
    for (; i < 31 && name[i]; ++i)
        font.lfFaceName[i] = name[i];
    font.lfFaceName[i] = 0;
    return font;
}

std::u16string CSDrawingAttributeReader::SaveFillPictureToTempPng()
{
    IImageSource* pool = nullptr;
    if (FAILED(CoCreateInstance(CLSID_QVImageSource, nullptr, CLSCTX_INPROC_SERVER, IID_IImageSource,
                                reinterpret_cast<void**>(&pool))) ||
        !pool)
        return std::u16string();
    // A folder of the reader's own under a unique name, rather than a fixed name that every
    // reader (and every other program) would share.
    std::error_code ec;
    if (m_folder.empty()) {
        const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
        std::random_device random;
        // create_directory answers false without an error when the directory already exists, so a
        // name clash gets another try. A real error, also one from temp_directory_path, sets ec
        // and stops the loop.
        for (int attempt = 0; !ec && attempt < 16 && m_folder.empty(); ++attempt) {
            const std::filesystem::path candidate = base / ("qvs-" + std::to_string(random()) + std::to_string(random()));
            if (std::filesystem::create_directory(candidate, ec) && !ec) {
                std::filesystem::permissions(candidate, std::filesystem::perms::owner_all, ec);
                m_folder = candidate.string();
            }
        }
    }
    if (m_folder.empty()) {
        pool->Release();
        return std::u16string();
    }
    const std::u16string path = qvwin::FromUtf8(m_folder + "/QVS1.png");
    const LONG id = LONG(Read(390, 0));
    IQVImage* image = nullptr;
    if (SUCCEEDED(pool->GetImage(id, IID_IQVImage, reinterpret_cast<void**>(&image))) && image) {
        BSTR name = SysAllocStringLen(path.data(), UINT(path.size()));
        image->SaveAs(name);
        SysFreeString(name);
        image->Release();
    }
    pool->Release();
    return path;
}
