// A driver session and the work behind the entry points. Internal to support_pdfdriver.
#pragma once

#include "platform/gdi/Gdi.h"
#include "support/pdfdriver/internal/PdfFiles.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace qv::gdi {
class PrintJobHook;
}

namespace qvpdf {

struct Watermark {
    std::u16string text;
    std::u16string fontName;
    int fontSize = 0;    // tenths of a point
    int orientation = 0; // degrees counter-clockwise
    COLORREF color = 0;
    int horzPos = 0;     // 0.1 mm
    int vertPos = 0;
    bool foreground = true;
};

// What a session's calls set; the DCs of the session read it while they print, so it lives
// as long as the last of them.
struct SessionState {
    std::mutex mutex;
    std::u16string printerName;
    DEVMODEW devMode{};
    LONG fileNameOptions = 0;
    Watermark watermark;
    // The DCs made by CDICreateDC; a DC is gone once its hook (which only the DC owns) is.
    std::vector<std::pair<std::weak_ptr<qv::gdi::PrintJobHook>, HDC>> dcs;
};

struct Session {
    std::shared_ptr<SessionState> state;
};

// Null for a handle that is not a live session.
Session* FindSession(HANDLE handle);
HANDLE OpenSession(std::u16string printerName);
bool CloseSession(HANDLE handle);

HDC CreateSessionDC(Session& session);
// Applies the session's device mode to its DCs that are not printing.
void ApplyDevMode(SessionState& state);

// Text from the ANSI code page, cut at 4096 characters.
std::u16string FromAnsi(LPCSTR text);

bool ConvertPdfToXps(const std::string& pdfPath, const std::string& password,
                     const std::string& xpsPath, int dpi);

} // namespace qvpdf
