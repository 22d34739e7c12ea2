// A small windowed program for the common dialogs' display test: a window that, once shown,
// runs one common dialog over itself and says on standard output what a user meets:
//   place <id> x y w h   where a control of the dialog shows (its client area, screen pixels),
//                        then "shown"
//   result ok|cancel ... what the dialog answered; then the program ends.
//   choiceprobe <title> color <initial 0xBBGGRR> <flags> | font <face> | paste | new | pagesetup
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/CommonDialogs.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/OlePasteSpecialDialog.h"
#include "platform/mfcui/PageSetupDialog.h"
#include "platform/mfcui/Wnd.h"
#include "platform/mfcui/internal/ChoiceDialogBoxes.h"
#include "platform/user/Clipboard.h"
#include "platform/user/Display.h"
#include "platform/user/WinUser.h"
#include "platform/win/Utf.h"
#include "platform/win/WString.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Posted by main to itself, so the dialog starts from inside the message loop.
constexpr UINT kStart = WM_APP + 1;
HWND g_main = nullptr;
// The command line from the mode onwards: index 0 is the mode, index 1 its first argument.
std::vector<std::string> g_args;
// Must be set before DoModal, whose message loop is what lets Watch run and look for this title.
std::u16string g_dialogTitle;

void say(const std::string& line)
{
    std::fputs((line + "\n").c_str(), stdout);
    // Output to a pipe is normally buffered, so without the flush a reader could wait for a line
    // while the dialog sits open.
    std::fflush(stdout);
}

std::string hex(unsigned v)
{
    char b[16];
    // At least six digits in COLORREF order, blue first: pure red prints as 0x0000ff.
    std::snprintf(b, sizeof b, "0x%06x", v);
    return b;
}

// Says where the dialog's controls are once it shows.
void CALLBACK Watch(HWND, UINT, UINT_PTR id, DWORD)
{
    // Called every 50 ms until the dialog is visible; an early return leaves the timer running for
    // another try. The main window is ruled out because its title comes from the command line and
    // could be the same.
    HWND dialog = FindWindowW(nullptr, g_dialogTitle.c_str());
    if (!dialog || dialog == g_main || !IsWindowVisible(dialog))
        return;
    // Stops the timer before the walk, so the places are reported once.
    KillTimer(nullptr, id);
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        RECT r;
        // A client rectangle starts at 0,0, so right and bottom are the width and height; only the
        // origin needs converting to screen pixels.
        GetClientRect(c, &r);
        POINT o{0, 0};
        ClientToScreen(c, &o);
        say("place " + std::to_string(GetDlgCtrlID(c)) + " " + std::to_string(o.x) + " " + std::to_string(o.y) +
            " " + std::to_string(r.right) + " " + std::to_string(r.bottom));
    }
    say("shown");
}

void run()
{
    const std::string mode = g_args[0];
    CWnd owner;
    owner.Attach(g_main);
    // Has to start before DoModal, which does not return until the dialog closes.
    SetTimer(nullptr, 0, 50, &Watch);
    if (mode == "color") {
        // Base 0 lets the prefix choose the radix: 0xff and 255 give the same colour.
        CColorDialog dialog(COLORREF(std::strtoul(g_args.at(1).c_str(), nullptr, 0)),
                            DWORD(std::strtoul(g_args.at(2).c_str(), nullptr, 0)), &owner);
        g_dialogTitle = u"Color";
        const INT_PTR r = dialog.DoModal();
        std::string line = r == IDOK ? "result ok " + hex(dialog.GetColor()) : "result cancel";
        // The sixteen custom colours follow the answer on cancel as well as on ok.
        for (int i = 0; i < 16; ++i)
            line += " " + hex(dialog.m_cc.lpCustColors[i]);
        say(line);
    } else if (mode == "paste") {
        g_dialogTitle = u"Paste Special";
        COlePasteSpecialDialog dialog(PSF_SELECTPASTE, nullptr, &owner);
        FORMATETC text{CF_UNICODETEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        dialog.AddFormat(text, u"Unformatted Text", u"text without any formatting", OLEUIPASTE_PASTEONLY);
        // A registered format gets its number at run time, so it is looked up by name.
        FORMATETC rtf{CLIPFORMAT(RegisterClipboardFormatW(u"Rich Text Format")), nullptr, DVASPECT_CONTENT, -1,
                      TYMED_HGLOBAL};
        dialog.AddFormat(rtf, u"Formatted Text (RTF)", u"text with font and paragraph formatting",
                         OLEUIPASTE_PASTEONLY);
        dialog.AddStandardFormats(TRUE);
        const INT_PTR r = dialog.DoModal();
        say(r == IDOK ? "result ok " + std::to_string(dialog.GetPasteIndex()) + " " +
                            std::to_string(dialog.GetSelectionType())
                      : "result cancel");
    } else if (mode == "font") {
        g_dialogTitle = u"Font";
        LOGFONTW lf{};
        lf.lfHeight = -16; // 12 points
        lf.lfWeight = FW_NORMAL;
        const std::u16string face = qvwin::FromUtf8(g_args.at(1));
        // Copies at most LF_FACESIZE - 1 characters and ends with a null, so a longer name is cut.
        lstrcpynW(lf.lfFaceName, face.c_str(), LF_FACESIZE);
        CFontDialog dialog(&lf, CF_SCREENFONTS | CF_EFFECTS, nullptr, &owner);
        const INT_PTR r = dialog.DoModal();
        // The bar marks the end of the face name, which may contain spaces. The size is in tenths
        // of a point, so 12 points prints as 120, and the three style flags run together, as in
        // 100 for italic alone.
        say(r == IDOK ? "result ok " + qvwin::ToUtf8(dialog.GetFaceName().GetString()) + "|" +
                            std::to_string(dialog.GetSize()) + " " + std::to_string(dialog.GetWeight()) + " " +
                            std::to_string(dialog.IsItalic()) + std::to_string(dialog.IsUnderline()) +
                            std::to_string(dialog.IsStrikeOut()) + " " + hex(dialog.GetColor()) + " " +
                            std::to_string(dialog.m_lf.lfHeight)
                      : "result cancel");
    } else if (mode == "pagesetup") {
        // A4 portrait with 25 mm margins; the answer in hundredths of a millimetre.
        g_dialogTitle = u"Page Setup";
        CPageSetupDialog dialog(PSD_MARGINS | PSD_INHUNDREDTHSOFMILLIMETERS, &owner);
        const INT_PTR r = dialog.DoModal();
        RECT m{};
        dialog.GetMargins(&m, nullptr);
        const CSize paper = dialog.GetPaperSize();
        // In these units 25 mm is 2500 and A4 portrait is 21000x29700. The values are read after a
        // cancel too, but printed only on ok.
        say(r == IDOK ? "result ok " + std::to_string(m.left) + " " + std::to_string(m.top) + " " +
                            std::to_string(m.right) + " " + std::to_string(m.bottom) + " " +
                            std::to_string(dialog.GetOrientation()) + " " + std::to_string(paper.cx) + "x" +
                            std::to_string(paper.cy)
                      : "result cancel");
    } else if (mode == "new") {
        g_dialogTitle = u"New";
        const int chosen = qvmfc::ChooseNewDocumentOnDisplay(g_main, {u"Document", u"Template", u"Letter"});
        // Zero is a valid choice, the first entry, so only a negative number means cancel.
        say(chosen >= 0 ? "result ok " + std::to_string(chosen) : "result cancel");
    }
    // The wrapper only borrows g_main and gives the handle back before going out of scope. A mode
    // that matches no branch comes straight here and ends the program with no result line.
    owner.Detach();
    PostQuitMessage(0);
}

LRESULT CALLBACK MainProc(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    if (m == kStart) {
        // Does not return until the dialog has closed; meanwhile its modal loop can call this
        // procedure again for other messages.
        run();
        return 0;
    }
    return DefWindowProcW(h, m, wp, lp);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fputs("usage: choiceprobe <title> color <initial> <flags> | paste | new | pagesetup\n", stderr);
        return 2;
    }
    g_args.assign(argv + 2, argv + argc);
    if (!AfxRegisterControlClasses())
        return 1;
    WNDCLASSW wc{};
    wc.lpfnWndProc = MainProc;
    wc.lpszClassName = u"ChoiceProbe";
    // Win32 takes a system colour index plus one in place of a brush handle.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    RegisterClassW(&wc);
    const std::u16string title = qvwin::FromUtf8(argv[1]);
    g_main = CreateWindowExW(0, u"ChoiceProbe", title.c_str(), WS_OVERLAPPEDWINDOW, 20, 20, 800, 600, nullptr, nullptr,
                             nullptr, nullptr);
    if (!g_main)
        return 1;
    ShowWindow(g_main, SW_SHOW);
    UpdateWindow(g_main);
    say(UserDisplayAvailable() && UserWindowOnDisplay(g_main) ? "ready on a display" : "ready headless");
    // Posted rather than sent, so the ready line above is out before the first place line.
    PostMessageW(g_main, kStart, 0, 0);
    MSG msg;
    // Zero is WM_QUIT and -1 an error; both end the loop.
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}
