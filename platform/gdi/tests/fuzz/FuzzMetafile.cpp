// Plays arbitrary bytes as an enhanced metafile (directly, record by record through an
// enumeration, and into a metafile being recorded) and as an old-style metafile.
#include "platform/gdi/Gdi.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // One memory surface serves every run and lives as long as the process. Its bitmap is made
    // from a display context because a fresh memory context is monochrome.
    static HDC dc = [] {
        HDC d = CreateCompatibleDC(nullptr);
        HDC ic = CreateIC(u"DISPLAY", nullptr, nullptr, nullptr);
        SelectObject(d, CreateCompatibleBitmap(ic, 64, 64));
        DeleteDC(ic);
        return d;
    }();
    // Inputs over 1 MiB are skipped, which also keeps the casts to UINT lossless.
    if (size > (1u << 20))
        return 0;
    RECT r{0, 0, 64, 64};
    if (HENHMETAFILE emf = SetEnhMetaFileBits(static_cast<UINT>(size), data)) {
        PlayEnhMetaFile(dc, emf, &r);
        EnumEnhMetaFile(
            dc, emf,
            [](HDC d, HANDLETABLE* table, const ENHMETARECORD* record, int handles, LPARAM) {
                // The result of the replay is ignored and 1 returned, so a record that fails to
                // play does not end the enumeration.
                PlayEnhMetaFileRecord(d, table, record, UINT(handles));
                return 1;
            },
            nullptr, &r);
        // With no file name the recording stays in memory. Closing uses up the recorder, so just
        // the nested metafile is left to delete.
        if (HDC recorder = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr)) {
            PlayEnhMetaFile(recorder, emf, &r);
            if (HENHMETAFILE nested = CloseEnhMetaFile(recorder)) {
                PlayEnhMetaFile(dc, nested, &r);
                DeleteEnhMetaFile(nested);
            }
        }
        DeleteEnhMetaFile(emf);
    }
    if (HMETAFILE wmf = SetMetaFileBitsEx(static_cast<UINT>(size), data)) {
        PlayMetaFile(dc, wmf);
        DeleteMetaFile(wmf);
    }
    return 0;
}
