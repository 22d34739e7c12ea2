// Enhanced metafile recording hooks.
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiObjects.inl"
#include "platform/gdi/ShapePath.inl"

namespace qv::gdi {

struct EmfRecorder {
    std::vector<BYTE> bytes;
};
void EmfRecorderDeleter::operator()(EmfRecorder* r) const { delete r; }

void emfRecord(Dc&, DWORD, const std::vector<BYTE>&) {}
void emfSimple(Dc&, DWORD, std::initializer_list<DWORD>) {}
void emfXform(Dc&, DWORD, const XFORM&, DWORD) {}
void emfSelectObject(Dc&, HGDIOBJ) {}
void emfSelectClip(Dc&, HRGN, int) {}
void emfText(Dc&, int, int, UINT, const RECT*, LPCWSTR, UINT, const INT*) {}
std::vector<BYTE> emfDwords(const std::vector<DWORD>& v)
{
    std::vector<BYTE> out;
    for (DWORD d : v)
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<BYTE>(d >> (8 * i)));
    return out;
}
void emfPoly(Dc&, DWORD, const POINT*, const DWORD*, size_t) {}
void emfGradient(Dc&, const TRIVERTEX*, ULONG, const void*, ULONG, ULONG) {}
void emfBlt(Dc&, int, int, int, int, Dc*, int, int, int, int, DWORD, const BLENDFUNCTION*, std::optional<UINT>) {}
void emfStretchDib(Dc&, int, int, int, int, int, int, int, int, const void*, const BITMAPINFO*, UINT, DWORD) {}

} // namespace qv::gdi
