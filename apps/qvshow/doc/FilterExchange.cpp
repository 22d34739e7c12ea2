#include "apps/qvshow/doc/FilterExchange.h"

#include "apps/qvshow/doc/PDoc.h"
#include "apps/qvshow/doc/SlideKinds.h"
#include "apps/qvshow/text/TextFormats.h"

#include <algorithm>

namespace qvshow::filter {

namespace {
constexpr int kKindOfCode[7] = {12, 11, 2, 0, 13, 7, 8};
constexpr std::pair<int, int> kExport[31] = {
    {0, 2},  {2, 1},  {2, 0},  {11, 1}, {11, 0}, {4, 1},  {4, 0},  {4, 2},  {4, 3}, {4, 4}, {4, 5},
    {4, 7},  {4, 6},  {5, 0},  {22, 0}, {27, 0}, {17, 0}, {18, 0}, {13, 1}, {13, 0}, {13, 3}, {13, 2},
    {9, 6},  {9, 4},  {9, 7},  {9, 5},  {10, 3}, {10, 0}, {10, 2}, {10, 1}, {1, 1},
};
} // namespace

int SizeKindFromCode(int code) { return code >= 0 && code <= 6 ? kKindOfCode[code] : 8; }

int SizeCodeFromKind(int kind)
{
    switch (kind) {
    case 12: return 0;
    case 11: return 1;
    case 2: return 2;
    case 0: return 3;
    case 13: return 4;
    case 7: return 5;
    default: return 6;
    }
}

std::optional<int> TransitionFromFile(int type, int d)
{
    switch (type) {
    case 0: return 0;
    case 1: return 30;
    case 2: return d != 0 ? 1 : 2;
    case 11: return d != 0 ? 3 : 4;
    case 4: {
        static constexpr int kCodes[8] = {6, 5, 7, 8, 9, 10, 12, 11};
        if (d > 7)
            return 6;
        return d >= 0 ? std::optional<int>(kCodes[d]) : std::nullopt;
    }
    case 5: return 13;
    case 22: return 14;
    case 27: return 15;
    case 17: return 16;
    case 18: return 17;
    case 13: {
        static constexpr int kCodes[4] = {19, 18, 21, 20};
        return d >= 0 && d <= 3 ? std::optional<int>(kCodes[d]) : std::nullopt;
    }
    case 9: {
        static constexpr int kCodes[4] = {23, 25, 22, 24}; // directions 4-7
        return d >= 4 && d <= 7 ? std::optional<int>(kCodes[d - 4]) : std::nullopt;
    }
    case 10:
        switch (d) {
        case 3: case 6: case 7: return 26;
        case 0: return 27;
        case 2: return 28;
        case 1: case 4: case 5: return 29;
        default: return std::nullopt;
        }
    default: return std::nullopt;
    }
}

std::optional<std::pair<int, int>> TransitionToFile(int code)
{
    if (code < 0 || code > 30)
        return std::nullopt;
    return kExport[code];
}

bool ReadTransition(std::span<const BYTE> r, CPAnimationSettings& s)
{
    if (r.size() < 17)
        return false;
    const int speed = int(int8_t(r[16]));
    s.speed = std::clamp(speed, 0, 2);
    const uint32_t ms = uint32_t(r[4] | r[5] << 8 | r[6] << 16 | uint32_t(r[7]) << 24);
    s.advanceTime = int(ms / 1000);
    s.flags = WORD(r[14] | r[15] << 8);
    if (std::optional<int> code = TransitionFromFile(r[13], r[12]))
        s.effect = *code;
    if (s.effect < 0 || s.effect > 30)
        s.effect = 0;
    return true;
}

void WriteTransition(const CPAnimationSettings& s, std::span<BYTE, 17> r)
{
    const uint32_t ms = (s.flags & 0x0400) ? uint32_t(std::max(0, s.advanceTime)) * 1000u : 0u;
    for (int i = 0; i < 4; ++i)
        r[size_t(4 + i)] = BYTE(ms >> (8 * i));
    if (std::optional<std::pair<int, int>> pair = TransitionToFile(s.effect)) {
        r[12] = BYTE(pair->second);
        r[13] = BYTE(pair->first);
    }
    r[14] = BYTE(s.flags);
    r[15] = BYTE(s.flags >> 8);
    r[16] = BYTE(s.speed);
}

} // namespace qvshow::filter

// ---- the document's side ----

CPNormalSlide* CPDoc::SpareSlide()
{
    if (!m_spare) {
        m_spare = CreateNormalSlide(); // one reference, no collection
        // It is never shown: it keeps no master in use.
        if (m_spare)
            m_spare->SetMaster(nullptr);
    }
    return m_spare;
}

CPSlide* CPDoc::FilterCreateSlide(int kind, int number, int importFlags)
{
    switch (kind) {
    case 0: return AppendImportedSlide(number, importFlags);
    case 1: return AppendImportedMaster(number, importFlags);
    case 2: case 3: case 4: return SpareSlide();
    default: return nullptr;
    }
}

CPSlide* CPDoc::FilterGetSlide(int index, int* isMaster, int* masterNumber, int* masterFlags) const
{
    const int masters = m_masters->GetCount();
    CPSlide* slide = nullptr;
    bool master = false;
    if (index >= 0 && index < masters) {
        slide = m_masters->GetAt(index).get();
        master = true;
    } else if (index >= masters && index < FilterGetSlideCount()) {
        slide = m_slides->GetAt(index - masters).get();
    }
    if (!slide)
        return nullptr;
    if (isMaster)
        *isMaster = master ? 1 : 0;
    if (masterNumber)
        *masterNumber = master ? 0 : (slide->GetMaster() ? slide->GetMaster()->GetId() : 0);
    if (masterFlags)
        *masterFlags = master ? 0 : slide->GetMasterFlags();
    return slide;
}

void CPDoc::FilterSetSlideSize(int code, int width, int height)
{
    CPPageSetupSettings& ps = m_settings.pageSetup;
    const int kind = qvshow::filter::SizeKindFromCode(code);
    // Master units to points; a box of no size keeps the current one.
    const int w = width / 8, h = height / 8;
    if (kind == 8) {
        if (w > 0)
            ps.SetSlideWidth(w);
        if (h > 0)
            ps.SetSlideHeight(h);
    } else {
        ps.SetSizeKind(kind);
        if (w > 0 && h > 0)
            ps.SetStandardSize(kind, w, h);
    }
}

void CPDoc::FilterGetSlideSize(int* code, int* width, int* height) const
{
    const CPPageSetupSettings& ps = m_settings.pageSetup;
    if (code)
        *code = qvshow::filter::SizeCodeFromKind(ps.sizeKind);
    if (width)
        *width = ps.width * 8;
    if (height)
        *height = ps.height * 8;
}

const CPHeaderFooterSettings* CPDoc::FilterGetHeadersFooters(int kind) const
{
    // Notes answer as slides do, so that their record is written back too.
    if (kind == 3)
        return m_slideHeaders.get();
    if (kind == 4)
        return m_notesHeaders.get();
    return nullptr;
}

void CPDoc::SetDefaultCharFormat(const CPCharFormat& format) { m_defaultChar = std::make_unique<CPCharFormat>(format); }
void CPDoc::SetDefaultParaFormat(const CPParaFormat& format) { m_defaultPara = std::make_unique<CPParaFormat>(format); }
