// Colour references of a slide: scheme references, explicit colours and the Office drawing
// colour values with their system colours and modifications.
#include "apps/qvshow/doc/Slide.h"

#include "apps/qvshow/doc/DrawingServer.h"
#include "apps/qvshow/doc/PDoc.h"
#include "apps/qvshow/doc/SlideObject.h"

#include <algorithm>

LONG CPSlide::ResolveColorRef(DWORD ref) const
{
    const DWORD top = ref >> 24;
    if (top == 0xFF)
        return -1;
    if (top == 0xFE)
        return LONG(ref & 0xFFFFFF);
    if (top <= 7) {
        DWORD rgb = 0;
        return GetSchemeColor(int(top), &rgb) ? LONG(rgb) : LONG(ref);
    }
    return LONG(ref);
}

DWORD CPSlide::MakeColorRef(DWORD rgb) const
{
    for (int i = 0; i < 8; ++i) {
        DWORD c = 0;
        if (GetSchemeColor(i, &c) && c == rgb)
            return DWORD(i) << 24;
    }
    return rgb | 0xFE000000u;
}

DWORD CPSlide::EncodeSchemeColor(DWORD colour, LONG propId) const
{
    int index = -1;
    if (propId == 0x01C0)
        index = 1;
    else if (propId == 0x0181)
        index = 4;
    else if (propId == 0x0201)
        index = 2;
    DWORD c = 0;
    if (index >= 0 && GetSchemeColor(index, &c) && c == colour)
        return 0x08000000u + DWORD(index);
    return colour;
}

DWORD CPSlide::TranslateColor(DWORD colour, LONG propId, IAttributeSet* attrs) const
{
    return TranslateColorAt(colour, propId, attrs, 0);
}

DWORD CPSlide::TranslateColorAt(DWORD colour, LONG propId, IAttributeSet* attrs, int depth) const
{
    DWORD c = colour;
    if ((c >> 24) == 0xFE || (c >> 24) == 0xFF)
        c &= 0xFFFFFF;
    const DWORD f = c >> 24;
    DWORD base = 0;
    if (!(f & (0x01 | 0x02 | 0x08 | 0x10))) {
        if ((f & 0x04) && (c & 0xFFFFFF) < 8) {
            DWORD rgb = 0;
            return GetSchemeColor(int(f), &rgb) ? rgb : colour;
        }
        return c & 0xFFFFFF;
    }
    if ((f & 0x08) || !(f & 0x10)) {
        const int index = (f & 0x08) ? int(c & 0xFFFF) : int(f);
        DWORD rgb = 0;
        if (GetSchemeColor(index, &rgb))
            return rgb;
        return propId == 0x01C0 ? 0 : 0xFFFFFF;
    }
    // A system colour: the base comes from the object's own attributes.
    const DWORD sys = c & 0xFF;
    auto read = [&](LONG id, LONG_PTR fallback) {
        LONG_PTR v = -1;
        if (!attrs || attrs->GetAttribute2(id, &v) != S_OK || v == -1)
            return fallback;
        return v;
    };
    LONG from = 0x01C0;
    LONG_PTR value = LONG_PTR(colour);
    switch (sys) {
    case 0xF0: case 0xF4: case 0xF7: case 0xFF: from = 0x0181; value = read(from, 0xFFFFFF); break;
    case 0xF1:
        if (read(0x01FF, 0) & 0x08) {
            from = 0x01C0;
            value = read(from, 0);
        } else {
            from = 0x0181;
            value = read(from, 0xFFFFFF);
        }
        break;
    case 0xF2: from = 0x01C0; value = read(from, 0); break;
    case 0xF3: from = 0x0201; value = read(from, 0x808080); break;
    case 0xF5: from = 0x0183; value = read(from, 0xFFFFFF); break;
    case 0xF6: from = 0x01C2; value = read(from, 0xFFFFFF); break;
    default: break;
    }
    const bool known = (sys >= 0xF0 && sys <= 0xF7) || sys == 0xFF;
    if (known) {
        if (DWORD(value) & 0x10000000u)
            base = colour & 0xFFFFFF;
        else
            base = depth < 4 ? TranslateColorAt(DWORD(value), from, attrs, depth + 1) : DWORD(value) & 0xFFFFFF;
    } else {
        base = colour & 0xFFFFFF;
    }
    // The modification: flags in the green byte's high nibble, operation in its low nibble,
    // parameter in the blue byte.
    const DWORD green = (c >> 8) & 0xFF;
    const DWORD flags = green & 0xF0, op = green & 0x0F, p = (c >> 16) & 0xFF;
    DWORD ch[3] = {base & 0xFF, (base >> 8) & 0xFF, (base >> 16) & 0xFF};
    if (flags & 0x80) {
        double lum = 0.212671 * ch[0] + 0.71516 * ch[1] + 0.072169 * ch[2];
        DWORD g = DWORD(std::min(255.0, lum));
        ch[0] = ch[1] = ch[2] = g;
    }
    for (DWORD& x : ch) {
        switch (op) {
        case 1: x = x * p / 256; break;
        case 2: x = (255 * (255 - p) + x * p) / 256; break;
        case 3: x = std::min<DWORD>(255, x + p); break;
        case 4: x = x > p ? x - p : 0; break;
        case 5: x = p > x ? p - x : 0; break;
        case 6: x = x >= p ? 255 : 0; break;
        default: break;
        }
        if (flags & 0x40)
            x ^= 0x80;
        if (flags & 0x20)
            x = 255 - x;
    }
    return ch[0] | ch[1] << 8 | ch[2] << 16;
}

void CPSlide::SetColorScheme(const CPColorScheme& scheme, bool followMaster)
{
    if (followMaster && m_followMasterScheme)
        return;
    if (CPUndoCommandData* r = OpenRecord(kUndoScheme)) {
        auto write = [&](bool follow, const CPColorScheme& s) {
            r->WriteInt(follow ? 1 : 0);
            if (!follow) {
                r->WriteInt(s.GetCount());
                for (DWORD c : s.Colors())
                    r->WriteInt(int32_t(c));
            }
        };
        write(m_followMasterScheme != 0, m_colorScheme);
        write(followMaster, scheme);
        r->End();
    }
    m_colorScheme = scheme;
    m_followMasterScheme = followMaster ? 1 : 0;
    for (CPSlideObject* o : ObjectsInZOrder())
        if (CPText* t = o->GetText())
            t->SetFlags(0, CPText::kRichCurrent);
    if (m_background)
        m_background->SetAttribute(3007, 1);
}
