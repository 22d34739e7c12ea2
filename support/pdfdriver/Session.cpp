// Sessions of the driver and the DCs they make: the job hook draws the watermark on each page
// and appends to an existing file when the session asks for it.
#include "support/pdfdriver/internal/Session.h"

#include "platform/gdi/PrintHook.h"
#include "platform/win/CodePage.h"
#include "support/pdfdriver/public/CDIntf.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

namespace qvpdf {

namespace {

constexpr size_t kMaxText = 4096;

std::mutex& RegistryMutex()
{
    static auto* m = new std::mutex;
    return *m;
}

std::set<Session*>& Sessions()
{
    static auto* s = new std::set<Session*>;
    return *s;
}

class DriverHook final : public qv::gdi::PrintJobHook {
public:
    explicit DriverHook(std::shared_ptr<SessionState> state) : m_state(std::move(state)) {}

    void OnPageStart(HDC hdc) override
    {
        Watermark w;
        if (Current(w) && !w.foreground)
            Draw(hdc, w);
    }
    void OnPageEnd(HDC hdc) override
    {
        Watermark w;
        if (Current(w) && w.foreground)
            Draw(hdc, w);
    }
    bool FinishDocument(const std::string& finishedPath, const std::string& outPath) override
    {
        LONG options;
        {
            std::lock_guard g(m_state->mutex);
            options = m_state->fileNameOptions;
        }
        const LONG append = QV_PDF_OPT_NOPROMPT | QV_PDF_OPT_CONCATENATE;
        std::error_code ec;
        if ((options & append) == append && std::filesystem::is_regular_file(outPath, ec))
            return AppendPdf(outPath, finishedPath, outPath);
        return std::rename(finishedPath.c_str(), outPath.c_str()) == 0;
    }

private:
    bool Current(Watermark& w)
    {
        std::lock_guard g(m_state->mutex);
        if (!(m_state->fileNameOptions & QV_PDF_OPT_WATERMARK) || m_state->watermark.text.empty())
            return false;
        w = m_state->watermark;
        return true;
    }

    // In device units from the sheet's corner, whatever mapping the page uses.
    static void Draw(HDC hdc, const Watermark& w)
    {
        const int saved = SaveDC(hdc);
        SetGraphicsMode(hdc, GM_ADVANCED);
        ModifyWorldTransform(hdc, nullptr, MWT_IDENTITY);
        SetMapMode(hdc, MM_TEXT);
        SetWindowOrgEx(hdc, 0, 0, nullptr);
        SetViewportOrgEx(hdc, 0, 0, nullptr);
        SelectClipRgn(hdc, nullptr);
        const int dpiX = GetDeviceCaps(hdc, LOGPIXELSX);
        const int dpiY = GetDeviceCaps(hdc, LOGPIXELSY);
        LOGFONTW lf{};
        lf.lfHeight = -static_cast<LONG>(int64_t(std::max(w.fontSize, 10)) * dpiY / 720);
        lf.lfEscapement = lf.lfOrientation = w.orientation * 10;
        lf.lfWeight = FW_NORMAL;
        lf.lfCharSet = DEFAULT_CHARSET;
        const size_t n = std::min<size_t>(w.fontName.size(), LF_FACESIZE - 1);
        std::copy_n(w.fontName.begin(), n, lf.lfFaceName);
        HFONT font = CreateFontIndirectW(&lf);
        HGDIOBJ old = font ? SelectObject(hdc, font) : nullptr;
        SetTextColor(hdc, w.color);
        SetBkMode(hdc, TRANSPARENT);
        SetTextAlign(hdc, TA_LEFT | TA_TOP | TA_NOUPDATECP);
        TextOutW(hdc, static_cast<int>(int64_t(w.horzPos) * dpiX / 254),
                 static_cast<int>(int64_t(w.vertPos) * dpiY / 254), w.text.c_str(),
                 static_cast<int>(w.text.size()));
        if (old)
            SelectObject(hdc, old);
        if (font)
            DeleteObject(font);
        RestoreDC(hdc, saved);
    }

    std::shared_ptr<SessionState> m_state;
};

} // namespace

std::u16string FromAnsi(LPCSTR text)
{
    std::u16string wide = qvwin::FromAnsi(text);
    if (wide.size() > kMaxText)
        wide.resize(kMaxText);
    return wide;
}

Session* FindSession(HANDLE handle)
{
    std::lock_guard g(RegistryMutex());
    auto* s = static_cast<Session*>(handle);
    return Sessions().count(s) ? s : nullptr;
}

HANDLE OpenSession(std::u16string printerName)
{
    auto* session = new Session;
    session->state = std::make_shared<SessionState>();
    SessionState& st = *session->state;
    st.printerName = std::move(printerName);
    st.devMode.dmSpecVersion = DM_SPECVERSION;
    st.devMode.dmSize = QV_DEVMODEW_SIZE;
    st.devMode.dmFields = DM_ORIENTATION | DM_PAPERSIZE;
    st.devMode.dmOrientation = DMORIENT_PORTRAIT;
    st.devMode.dmPaperSize = DMPAPER_A4;
    std::lock_guard g(RegistryMutex());
    Sessions().insert(session);
    return session;
}

bool CloseSession(HANDLE handle)
{
    Session* session = nullptr;
    {
        std::lock_guard g(RegistryMutex());
        auto it = Sessions().find(static_cast<Session*>(handle));
        if (it == Sessions().end())
            return false;
        session = *it;
        Sessions().erase(it);
    }
    delete session; // DCs still printing keep the state they share
    return true;
}

HDC CreateSessionDC(Session& session)
{
    SessionState& st = *session.state;
    DEVMODEW dm;
    std::u16string name;
    {
        std::lock_guard g(st.mutex);
        dm = st.devMode;
        name = st.printerName;
    }
    HDC hdc = CreateDCW(u"WINSPOOL", name.c_str(), nullptr, &dm);
    if (!hdc)
        return nullptr;
    auto hook = std::make_shared<DriverHook>(session.state);
    if (!qv::gdi::SetPrintJobHook(hdc, hook)) {
        DeleteDC(hdc);
        return nullptr;
    }
    std::lock_guard g(st.mutex);
    std::erase_if(st.dcs, [](const auto& p) { return p.first.expired(); });
    st.dcs.emplace_back(hook, hdc);
    return hdc;
}

void ApplyDevMode(SessionState& st)
{
    std::vector<HDC> live;
    DEVMODEW dm;
    {
        std::lock_guard g(st.mutex);
        dm = st.devMode;
        std::erase_if(st.dcs, [](const auto& p) { return p.first.expired(); });
        for (const auto& p : st.dcs)
            live.push_back(p.second);
    }
    // A DC inside a job refuses the change, as a printer does.
    for (HDC hdc : live)
        ResetDCW(hdc, &dm);
}

} // namespace qvpdf
