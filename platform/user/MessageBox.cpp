// Message boxes without anyone at the screen, and the test script that answers them.
#include "platform/user/WinUser.h"

#include "platform/user/TestInput.h"
#include "platform/user/Beep.h"
#include "platform/user/Display.h"
#include "platform/user/internal/UserState.h"
#include "platform/win/Utf.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <mutex>
#include <string>
#include <utility>

namespace {

struct Script {
    std::mutex mu;
    std::vector<HeadlessAnswer> answers;
    std::vector<bool> used;
    std::vector<std::u16string> log;
    int echo = -1; // -1: as QV_HEADLESS_ECHO says
    int holds = 0;
    std::vector<std::u16string> notices; // message box texts held for the message they explain
};

bool echoOn(Script& s)
{
    if (s.echo < 0) {
        const char* e = std::getenv("QV_HEADLESS_ECHO");
        s.echo = e != nullptr && *e != '\0' && std::string_view(e) != "0" ? 1 : 0;
    }
    return s.echo == 1;
}

void writeLine(std::u16string_view line)
{
    const std::string utf8 = qvwin::ToUtf8Shown(line);
    std::fprintf(stderr, "%s\n", utf8.c_str());
}

Script& script()
{
    static auto* s = new Script;
    return *s;
}

// The default button of a message box type, as its MB_DEFBUTTONn picks it.
int defaultButton(UINT type)
{
    static const int buttons[][4] = {
        {IDOK, IDOK, IDOK, IDOK},                   // MB_OK
        {IDOK, IDCANCEL, IDOK, IDOK},               // MB_OKCANCEL
        {IDABORT, IDRETRY, IDIGNORE, IDABORT},      // MB_ABORTRETRYIGNORE
        {IDYES, IDNO, IDCANCEL, IDYES},             // MB_YESNOCANCEL
        {IDYES, IDNO, IDYES, IDYES},                // MB_YESNO
        {IDRETRY, IDCANCEL, IDRETRY, IDRETRY},      // MB_RETRYCANCEL
        {IDCANCEL, IDTRYAGAIN, IDCONTINUE, IDCANCEL}, // MB_CANCELTRYCONTINUE
    };
    UINT kind = type & MB_TYPEMASK;
    UINT def = (type & MB_DEFMASK) >> 8;
    if (kind > 6)
        kind = 0;
    return buttons[kind][def & 3];
}

std::u16string buttonName(int id)
{
    switch (id) {
    case IDOK: return u"OK";
    case IDCANCEL: return u"Cancel";
    case IDABORT: return u"Abort";
    case IDRETRY: return u"Retry";
    case IDIGNORE: return u"Ignore";
    case IDYES: return u"Yes";
    case IDNO: return u"No";
    case IDTRYAGAIN: return u"Try Again";
    case IDCONTINUE: return u"Continue";
    }
    std::u16string name(1, u'#');
    name += qvwin::FromUtf8(std::to_string(id));
    return name;
}

} // namespace

void HeadlessScriptSetForTesting(std::vector<HeadlessAnswer> answers)
{
    Script& s = script();
    std::lock_guard g(s.mu);
    s.used.assign(answers.size(), false);
    s.answers = std::move(answers);
}

BOOL HeadlessScriptTake(std::u16string_view caption, std::u16string_view text, HeadlessAnswer* out)
{
    Script& s = script();
    std::lock_guard g(s.mu);
    for (size_t i = 0; i < s.answers.size(); ++i) {
        const HeadlessAnswer& a = s.answers[i];
        if (s.used[i] || a.name.empty())
            continue;
        if (a.name == caption || text.find(a.name) != std::u16string_view::npos) {
            s.used[i] = true;
            if (out)
                *out = a;
            return TRUE;
        }
    }
    return FALSE;
}

void HeadlessLog(std::u16string_view line)
{
    Script& s = script();
    writeLine(line);
    std::lock_guard g(s.mu);
    s.log.emplace_back(line);
}

void HeadlessEcho(std::u16string_view line)
{
    Script& s = script();
    std::lock_guard g(s.mu);
    if (echoOn(s))
        writeLine(line);
    s.log.emplace_back(line);
}

void HeadlessEchoSetForTesting(BOOL on)
{
    Script& s = script();
    std::lock_guard g(s.mu);
    s.echo = on ? 1 : 0;
}

void HeadlessNotice(std::u16string_view text)
{
    Script& s = script();
    std::lock_guard g(s.mu);
    if (s.holds > 0)
        s.notices.emplace_back(text);
    else
        writeLine(text);
}

void HeadlessHoldNotices(BOOL hold)
{
    Script& s = script();
    std::lock_guard g(s.mu);
    s.holds += hold ? 1 : -1;
    if (s.holds > 0)
        return;
    s.holds = 0;
    for (const std::u16string& text : std::exchange(s.notices, {}))
        writeLine(text);
}

std::vector<std::u16string> HeadlessTakeNotices()
{
    Script& s = script();
    std::lock_guard g(s.mu);
    return std::exchange(s.notices, {});
}

std::vector<std::u16string> HeadlessLogTakeForTesting()
{
    Script& s = script();
    std::lock_guard g(s.mu);
    return std::exchange(s.log, {});
}

namespace {
std::atomic<unsigned> g_messageBoxes{0};
} // namespace

unsigned HeadlessMessageBoxCount()
{
    return g_messageBoxes.load();
}

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type)
{
    ++g_messageBoxes;
    std::u16string_view t = text ? text : u"";
    std::u16string_view c = caption ? caption : u"Error";
    HeadlessAnswer a;
    bool scripted = HeadlessScriptTake(c, t, &a);
    // On a display the user answers what no script does.
    if (!scripted && UserDisplayAvailable()) {
        if (const int answer = qvuser::messageBoxOnDisplay(owner, t, c, type)) {
            HeadlessEcho(u"MessageBox \"" + std::u16string(c) + u"\": " + std::u16string(t) + u" -> " +
                         buttonName(answer) + u" (user)");
            return answer;
        }
    }
    int result = scripted ? a.button : defaultButton(type);
    std::u16string line = u"MessageBox \"";
    line += c;
    line += u"\": ";
    line += t;
    line += u" -> ";
    line += buttonName(result);
    line += scripted ? u" (scripted)" : u" (default)";
    HeadlessEcho(line);
    // Without the echo the user reads what the box said, once, in the program's message.
    if (!scripted && !echoOn(script()))
        HeadlessNotice(t);
    return result;
}

BOOL MessageBeep(UINT) { return TRUE; }

BOOL Beep(DWORD frequency, DWORD duration)
{
    const std::string line = "Beep " + std::to_string(frequency) + " " + std::to_string(duration);
    HeadlessLog(std::u16string(line.begin(), line.end()));
    return TRUE;
}
