// The sixteen entry points of the driver's interface library.
#include "support/pdfdriver/public/CDIntf.h"
#include "support/pdfdriver/internal/Session.h"

#include "platform/win/Path.h"
#include "platform/win/Utf.h"

#include <algorithm>
#include <string>

using namespace qvpdf;

namespace {

// Folds only ASCII letters, so "ABC" equals "abc" while accented letters must match exactly.
bool SameNameNoCase(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i], y = b[i];
        if (x >= u'a' && x <= u'z')
            x = char16_t(x - 32);
        if (y >= u'a' && y <= u'z')
            y = char16_t(y - 32);
        if (x != y)
            return false;
    }
    return true;
}

// A Windows-style name from the ANSI code page as a Linux path; empty when it has none.
std::string PathOf(LPCSTR name)
{
    // A null or unusable name has to come back as an empty path here, because the callers test for
    // that before touching a file.
    std::u16string wide = FromAnsi(name);
    return wide.empty() ? std::string() : qvwin::ToLinuxPath(wide);
}

// Runs f on the session's state with its mutex held; for an unknown handle f never runs.
template <class F>
BOOL WithSession(HANDLE handle, F f)
{
    Session* s = FindSession(handle);
    if (!s)
        return FALSE;
    {
        std::lock_guard g(s->state->mutex);
        f(*s->state);
    }
    // TRUE says the session was found; whatever f returns is dropped.
    return TRUE;
}

// The paper setters share this path: look up the session, edit its DEVMODE under the mutex, then
// apply it. Because change is a plain function pointer, its lambdas can't capture, so the number
// travels as value.
BOOL SetPaper(HANDLE handle, void (*change)(DEVMODEW&, LONG), LONG value)
{
    Session* s = FindSession(handle);
    if (!s)
        return FALSE;
    {
        std::lock_guard g(s->state->mutex);
        change(s->state->devMode, value);
    }
    // The inner block has already released the mutex when the edited DEVMODE is applied.
    ApplyDevMode(*s->state);
    return TRUE;
}

// Works on a file alone and needs no session. Both encryption exports end here and differ only in
// aes.
BOOL Encrypt(LPCSTR fileName, LPCSTR owner, LPCSTR user, DWORD permissions, bool aes)
{
    const std::string path = PathOf(fileName);
    if (path.empty())
        return FALSE;
    return EncryptPdf(path, qvwin::ToUtf8(FromAnsi(owner)), qvwin::ToUtf8(FromAnsi(user)), permissions, aes)
               ? TRUE
               : FALSE;
}

} // namespace

extern "C" {

// Takes any non-empty printer name, unlike DriverInit, which accepts a single fixed one.
HANDLE WINAPI PDFDriverInit(LPCSTR printerName)
{
    std::u16string name = FromAnsi(printerName);
    return name.empty() ? nullptr : OpenSession(std::move(name));
}

HANDLE WINAPI DriverInit(LPCSTR printerName)
{
    std::u16string name = FromAnsi(printerName);
    // An empty name fails the length comparison, so it needs no test of its own.
    return SameNameNoCase(name, u"Morvo Driver") ? OpenSession(std::move(name)) : nullptr;
}

BOOL WINAPI DriverEnd(HANDLE session)
{
    return CloseSession(session) ? TRUE : FALSE;
}

// Only checks that the handle belongs to a session; both strings are ignored.
BOOL WINAPI EnablePrinter(HANDLE session, LPCSTR, LPCSTR)
{
    return FindSession(session) ? TRUE : FALSE;
}

BOOL WINAPI SetFileNameOptions(HANDLE session, LONG options)
{
    return WithSession(session, [&](SessionState& st) { st.fileNameOptions = options; });
}

// Both margins are zero for every handle, even one that names no session.
LONG WINAPI GetHorizontalMargin(HANDLE, LONG)
{
    return 0;
}

LONG WINAPI GetVerticalMargin(HANDLE, BOOL)
{
    return 0;
}

// The watermark is filled in before the lock is taken, then replaces the previous one whole. With
// an unknown handle it is simply discarded.
BOOL WINAPI SetWatermark(HANDLE session, LPCSTR text, LPCSTR fontName, SHORT fontSize, SHORT orientation,
                         LONG color, LONG horzPos, LONG vertPos, BOOL foreground)
{
    Watermark w;
    w.text = FromAnsi(text);
    w.fontName = FromAnsi(fontName);
    w.fontSize = fontSize;
    w.orientation = orientation;
    w.color = static_cast<COLORREF>(color);
    w.horzPos = horzPos;
    w.vertPos = vertPos;
    w.foreground = foreground != FALSE;
    return WithSession(session, [&](SessionState& st) { st.watermark = std::move(w); });
}

HDC WINAPI CDICreateDC(HANDLE session)
{
    Session* s = FindSession(session);
    return s ? CreateSessionDC(*s) : nullptr;
}

BOOL WINAPI EncryptPDFDocument(LPCSTR fileName, LPCSTR ownerPassword, LPCSTR userPassword, DWORD permissions)
{
    return Encrypt(fileName, ownerPassword, userPassword, permissions, false);
}

BOOL WINAPI EncryptPDFDocument128(LPCSTR fileName, LPCSTR ownerPassword, LPCSTR userPassword, DWORD permissions)
{
    return Encrypt(fileName, ownerPassword, userPassword, permissions, true);
}

LONG WINAPI PDF2XPS(LPCSTR pdfFile, LPCSTR password, LPCSTR xpsFile, LONG resolution, LONG)
{
    const std::string pdf = PathOf(pdfFile);
    const std::string xps = PathOf(xpsFile);
    if (pdf.empty() || xps.empty() || resolution < 0 || resolution > 1200)
        return 0;
    // Resolution 0 selects the default of 150, while 1 to 1200 pass through unchanged.
    return ConvertPdfToXps(pdf, qvwin::ToUtf8(FromAnsi(password)), xps, resolution ? resolution : 150) ? 1 : 0;
}

BOOL WINAPI SetPaperWidth(HANDLE session, LONG width)
{
    if (width <= 0)
        return FALSE;
    return SetPaper(session, [](DEVMODEW& dm, LONG v) {
        // The field is a short, so larger values are capped: 40000 becomes 32767 instead of
        // wrapping to a negative width.
        dm.dmPaperWidth = static_cast<short>(std::min<LONG>(v, 32767));
        dm.dmPaperSize = DMPAPER_USER;
        dm.dmFields |= DM_PAPERWIDTH | DM_PAPERSIZE;
    }, width);
}

BOOL WINAPI SetPaperLength(HANDLE session, LONG length)
{
    if (length <= 0)
        return FALSE;
    return SetPaper(session, [](DEVMODEW& dm, LONG v) {
        dm.dmPaperLength = static_cast<short>(std::min<LONG>(v, 32767));
        // A custom length needs the user-defined paper code, and dmFields must flag both members
        // for them to count.
        dm.dmPaperSize = DMPAPER_USER;
        dm.dmFields |= DM_PAPERLENGTH | DM_PAPERSIZE;
    }, length);
}

BOOL WINAPI SetOrientation(HANDLE session, LONG orientation)
{
    if (orientation != DMORIENT_PORTRAIT && orientation != DMORIENT_LANDSCAPE)
        return FALSE;
    return SetPaper(session, [](DEVMODEW& dm, LONG v) {
        dm.dmOrientation = static_cast<short>(v);
        dm.dmFields |= DM_ORIENTATION;
    }, orientation);
}

BOOL WINAPI SetPaperSize(HANDLE session, LONG paper)
{
    // Out-of-range codes are refused, not capped as lengths are, since a capped code would name a
    // different paper.
    if (paper <= 0 || paper > 32767)
        return FALSE;
    return SetPaper(session, [](DEVMODEW& dm, LONG v) {
        dm.dmPaperSize = static_cast<short>(v);
        dm.dmFields |= DM_PAPERSIZE;
    }, paper);
}

} // extern "C"
