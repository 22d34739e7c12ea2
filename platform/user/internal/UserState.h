// The window manager's state, shared by the files of platform/user. One mutex guards it all;
// it is never held while a window procedure, timer procedure or hook runs.
#pragma once

#include "platform/user/WinUser.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qvuser {

struct WndClass {
    std::u16string name;
    ATOM atom = 0;
    WNDCLASSEXW wc{};
    std::u16string menuName;
    std::vector<BYTE> extra;
};

struct Window {
    HWND h = nullptr;
    std::shared_ptr<WndClass> cls;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    HWND parent = nullptr; // of a child
    HWND owner = nullptr;  // of a popup or overlapped window
    std::vector<HWND> children; // z-order, top first
    RECT wr{};                  // window rectangle, parent-client (child) or screen coordinates
    RECT cr{};                  // client rectangle, same coordinates
    std::u16string text;
    HICON iconBig = nullptr, iconSmall = nullptr; // WM_SETICON's
    LONG_PTR id = 0;
    LONG_PTR userData = 0;
    std::vector<BYTE> extra;
    HINSTANCE inst = nullptr;
    HMENU menu = nullptr;
    DWORD thread = 0;
    bool destroying = false;
    bool created = false;
    // painting
    bool dirty = false;
    bool erase = false;
    RECT update{};
    HBITMAP surface = nullptr;
    bool surfaceStale = false;
    HDC dc = nullptr;
    int dcRefs = 0;
    RECT normal{}; // restored position for placement
    struct Bar {
        int min = 0, max = 0, pos = 0, track = 0;
        UINT page = 0;
        bool tracking = false; // the pointer drags it: the thumb shows `track`
        int pressed = 0;       // the part held down (a ScrollPart), 0 for none
    } bars[2];
    // On a display: the top-level's X window (0 headless), and the area of its client
    // drawn since it was last shown there.
    uint32_t xid = 0;
    bool xdamaged = false;
    RECT xdamage{};
};

struct SentMessage {
    HWND h;
    UINT msg;
    WPARAM w;
    LPARAM l;
    LRESULT result = 0;
    bool done = false;
    bool notify = false; // SendNotifyMessage: nobody waits
    DWORD from = 0;
};

struct ThreadQueue {
    DWORD thread = 0;
    std::condition_variable cv;
    std::deque<MSG> posted;
    std::deque<std::shared_ptr<SentMessage>> sent;
    bool quit = false;
    int quitCode = 0;
    int inSend = 0;
    LONG lastTime = 0;
    DWORD lastPos = 0;
    // The thread waits for messages with none to take (since the clock's move idleEpoch), or
    // has ended: what UserWaitIdleForTesting waits for.
    bool idle = false;
    ULONGLONG idleEpoch = 0;
    bool ended = false;
    // Events of the display for this thread's windows, in arrival order (owned, malloc'd).
    std::deque<std::shared_ptr<void>> displayEvents;
};

struct Timer {
    HWND h;
    UINT_PTR id;
    UINT elapse;
    ULONGLONG due;
    TIMERPROC proc;
    DWORD thread;
};

struct State {
    std::mutex mu;
    std::map<uintptr_t, std::unique_ptr<Window>> windows; // by handle value, creation order
    std::vector<HWND> topLevel;                           // z-order, top first
    std::vector<std::shared_ptr<WndClass>> classes;
    std::map<DWORD, std::shared_ptr<ThreadQueue>> queues;
    std::vector<Timer> timers;
    std::map<std::u16string, UINT> windowMessages; // by upper-cased name
    uintptr_t nextHandle = 0x10010;
    UINT_PTR nextThreadTimer = 0x7FF0;
    ATOM nextClassAtom = 0xC100;
    UINT nextWindowMessage = 0xC000;
    // input
    HWND focus = nullptr;
    HWND capture = nullptr;
    HWND active = nullptr;
    BYTE keys[256]{};     // as the test driver set them (GetAsyncKeyState)
    BYTE syncKeys[256]{}; // as of the input message last taken from a queue (GetKeyState)
    POINT cursorPos{};
    HCURSOR cursor = nullptr;
    // test clock
    bool testClock = false;
    ULONGLONG testNow = 0;
    ULONGLONG clockEpoch = 0;         // counts the test clock's moves
    std::condition_variable idleCv;   // a thread began to wait for messages, or ended
};

State& state();
// Registers the system window classes (MDICLIENT) in a new state.
void addSystemClasses(State& s);

// Every helper below expects state().mu to be held.
Window* win(HWND h);                  // null for a bad or destroyed handle
ThreadQueue& queueOf(DWORD thread);   // made on first use
ULONGLONG nowLocked();                // the window layer's clock in ms
void wakeAllLocked();                 // after the clock moves or a timer changes
POINT clientOriginLocked(const Window& w); // client origin in screen coordinates
void invalidateLocked(Window& w, const RECT* rc, bool erase);
void dropSurfaceLocked(Window& w);
void dropWindowMessagesLocked(HWND h);
void setKeyLocked(BYTE* keys, UINT vk, bool down);

// The thread-safe entry that sends a message, same- or cross-thread.
LRESULT sendMessage(HWND h, UINT msg, WPARAM wp, LPARAM lp);
// Calls the window's procedure on this thread (no locking held).
LRESULT callProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);

// The clipboard's text for another program of the display (rendered when promised); FALSE
// when it holds none. `probe`: only whether it holds some. Any thread but the owner's.
bool clipboardTextForDisplay(std::u16string& text, bool probe = false);
// The kinds of picture file the clipboard gives other programs of the display.
enum class PictureFile { png, bmp };
// The clipboard's picture (CF_DIB, else CF_BITMAP; rendered when promised) as a PNG or BMP file
// for another program of the display; FALSE when it holds none. `probe`: only whether it holds one.
bool clipboardPictureForDisplay(std::vector<uint8_t>& file, bool probe = false, PictureFile kind = PictureFile::png);
// The clipboard's enhanced metafile (rendered when promised) as its bytes for another program of
// the display; FALSE when it holds none. `probe`: only whether it holds one.
bool clipboardMetafileForDisplay(std::string& bytes, bool probe = false);
// The registered formats (RegisterClipboardFormat) the clipboard holds, and one's bytes for
// another program of the display (rendered when promised; FALSE when it holds none).
std::vector<UINT> clipboardRegisteredFormats();
bool clipboardRegisteredForDisplay(UINT id, std::string& bytes);
// A picture of the clipboard (CF_DIB or CF_BITMAP) as a PNG or BMP file, and a PNG or BMP file
// as a packed DIB of 32 bits a pixel (null, saying why on stderr, for a damaged file, one of
// another kind, or one of more than kClipboardPicturePixels).
bool clipboardPictureFile(UINT id, HANDLE data, PictureFile kind, std::vector<uint8_t>& file);
HANDLE clipboardPictureFromFile(std::span<const uint8_t> file);
// A bitmap made from a packed DIB; null for a damaged one.
HBITMAP clipboardBitmapFromDib(HANDLE dib);
// A packed DIB (32 bits a pixel) of a bitmap; null for a bad one.
HANDLE clipboardDibFromBitmap(HBITMAP bitmap);

// What a paste from another program of the display may take: each format's bytes (text as much
// as a text file the word processor opens), the time its owner may stay silent before the next
// step, the whole transfer's time, a picture's pixels.
inline constexpr size_t kForeignClipboardBytes = size_t(64) << 20;
inline constexpr size_t kForeignClipboardTextBytes = size_t(32) << 20;
inline constexpr int kForeignClipboardSilenceMs = 2000;
inline constexpr int kForeignClipboardTransferMs = 10000;
inline constexpr uint64_t kClipboardPicturePixels = 40000000;

// The clipboard holds new data: the display's CLIPBOARD selection becomes ours.
void displayClipboardChanged();
// The number of the display's CLIPBOARD owner: it changes whenever another program takes the
// selection (or it is left without an owner) and stays while this program owns it; 0 headless.
uint64_t displayClipboardGeneration();
// The formats the owner of that generation offers, as the clipboard's (CF_UNICODETEXT for its
// text, CF_DIB for a PNG or BMP picture, CF_ENHMETAFILE, formats registered here by name), asked
// once a generation; empty when it offers none, does not answer, or another owner came since.
std::vector<UINT> displayClipboardFormats(uint64_t generation);
// One of those formats' bytes (text as UTF-8, a picture as its PNG or BMP file), bounded in size
// and time while the calling thread's windows keep answering the window manager; FALSE, saying
// why on standard error, when the owner refuses, stays silent, or sends too much or too slowly.
bool displayClipboardFetch(uint64_t generation, UINT format, std::string& bytes);
// Another program's bytes of a format (as displayClipboardFetch gives them) as the clipboard's
// data of it: CF_UNICODETEXT from UTF-8, a CF_DIB from a PNG or BMP file, an CF_ENHMETAFILE
// checked whole, a registered format's bytes as they are; null, saying why on stderr, for bad
// ones.
HANDLE clipboardFromForeign(UINT format, std::string_view bytes);
// Stands in for the display's owner in tests (null: the display again): the board asks it as
// it asks the three functions above.
struct ForeignClipboardForTesting {
    std::function<uint64_t()> generation;
    std::function<std::vector<UINT>(uint64_t)> formats;
    std::function<bool(uint64_t, UINT, std::string&)> fetch;
};
void clipboardSetForeignForTesting(const ForeignClipboardForTesting* source);

// The clipboard owner being destroyed renders what it promised (WM_RENDERALLFORMATS).
void clipboardOwnerDestroying(HWND h);
// One text format (CF_TEXT, CF_OEMTEXT, CF_UNICODETEXT) made from another; null when the source
// is bad.
HANDLE clipboardConvertText(HANDLE from, UINT fromFormat, UINT to);
// UTF-8 text (to its first null) as CF_UNICODETEXT; null when memory runs out.
HANDLE clipboardTextFromUtf8(std::string_view utf8);

// Default background painting of WM_ERASEBKGND.
LRESULT eraseBackground(HWND h, HDC dc);

// Mouse input at a screen point as the user gives it: to the capture window, else the window
// under the point (only inside `top` when given); see TestInputMouse. wheel is WM_MOUSEWHEEL's
// or WM_MOUSEHWHEEL's delta.
BOOL mouseInput(HWND top, UINT msg, POINT screen, int wheel);
// The pointer left the display's windows: WM_MOUSELEAVE to the window it was last over.
void mouseLeft();
// A key going down or up (scan code and extended flag into lParam), posted to the focus window,
// else the active one (*target when given); returns the message's lParam.
LPARAM keyInput(UINT vk, bool down, UINT scan, bool extended, HWND* target);
// The deepest visible window of top's tree under the screen point (top itself when no child is).
HWND windowFromPointIn(HWND top, POINT screen);
// Where a maximized child stands in its parent's client: its client over the parent's whole
// client, its frame outside.
RECT maximizedChildRectLocked(const Window& w, const Window& parent);
RECT maximizedChildRect(HWND child);
// The frame's insets (left, top, right, bottom) that the window's styles ask for.
RECT defaultFrameInsetsLocked(const Window& w);
// Draws h's surface and its visible children's (bottom first) at (x, y) of dst; only what
// meets clip (h's client coordinates) when given.
void composeTree(HWND h, HDC dst, int x, int y, const RECT* clip);

// A message box shown on the display, modal to owner's top-level window, until the user
// answers it; 0 when it cannot be shown.
int messageBoxOnDisplay(HWND owner, std::u16string_view text, std::u16string_view caption, UINT type);
// The least client width a message box's title needs: its text in the title bar's face beside
// the frame's icon and buttons.
int messageBoxCaptionWidth(std::u16string_view caption);

// An open pop-up menu's rows as its keys see them, and what a key does there (Menu.cpp).
struct MenuKeyRow {
    bool separator = false;
    bool enabled = true;
    bool popup = false;
    char16_t mnemonic = 0; // the letter after '&', upper case; 0 for none
};
enum class MenuKeyAct { Stay, Choose, Open, Back, Close };
struct MenuKeyStep {
    int hot;        // the row chosen after the key (-1: none)
    MenuKeyAct act; // Choose or Open acts on that row
};
// Up/Down/Home/End move the choice over the rows that are not separators (round the ends);
// Enter and Right open a submenu row, Enter (or the one row of a mnemonic) chooses an enabled
// command; Left and Escape go back out of a submenu, Escape closes the root menu; a mnemonic
// shared by rows moves the choice to the next of them. `vk` is a virtual key ('A'..'Z', '0'..'9'
// for letters and digits).
MenuKeyStep menuKey(const std::vector<MenuKeyRow>& rows, int hot, UINT vk, bool submenu);
// Where a pop-up menu of `size` opens at `at` with the TPM_* alignment `flags`: wholly within the
// work area, on the other side of the point (a root menu) or of `x2` (the parent's other edge for
// a submenu; the point's x for a root) where its own side has no room, else shifted in. One
// taller than the work area takes its height and scrolls.
struct MenuPlace {
    RECT rect;
    bool scrolls;
};
MenuPlace menuPlace(SIZE size, POINT at, int x2, UINT flags, const RECT& area, bool submenu);
// The window's menu bar taken by the keyboard (DefWindowProc's SC_KEYMENU): `key` 0 selects its
// first menu, a letter opens the menu it is the mnemonic of. Nothing for a window without one.
void menuBarKeys(HWND owner, WCHAR key);

// ---- the X display (platform/user/XDisplay.cpp); all no-ops while headless ----
// The helpers ending in Locked expect state().mu held; the others expect it free.
// A top-level window was shown, hidden, moved, resized or retitled: its X window follows
// (made when first shown, which opens the connection).
void displayWindowChangedLocked(Window& w);
void displayWindowDestroyedLocked(Window& w);
// The window became the active one: a shown pop-up without the manager's frame takes the
// display's keyboard focus.
void displayActivatedLocked(Window& w);
// The window's icons changed (WM_SETICON): the X window shows them (_NET_WM_ICON).
void displayIconChangedLocked(Window& w);
// The pixels of an icon made from bitmaps, loaded from resources or a system one (premultiplied
// BGRA, top-down); FALSE for handles that are not icons'.
bool iconPixels(HICON icon, int& cx, int& cy, std::vector<DWORD>& pixels);
// The icon resource an icon was loaded from: its module and name (an id as "#<id>").
struct IconOrigin {
    HINSTANCE module = nullptr;
    std::u16string name;
};
// A new icon of those pixels; a shared one (a loaded resource's) outlives DestroyIcon.
HICON iconFromPixels(int cx, int cy, std::vector<DWORD> pixels, bool shared, IconOrigin origin = {});
// Where a loaded icon came from; false for icons made from bitmaps and the system icons.
bool iconOrigin(HICON icon, IconOrigin& origin);
// The image of a loaded icon's resource nearest `side` pixels, shared as LoadIcon shares; null
// for icons that were not loaded from a resource.
HICON iconOfSize(HICON icon, int side);
// The image of an icon file (an icon resource's bytes) nearest `want` pixels a side, as
// premultiplied BGRA, top-down: a BMP image with its AND mask or alpha, or a PNG image. FALSE
// for a damaged file or one without an image that decodes.
bool iconFilePixels(std::span<const BYTE> bytes, int want, int& cx, int& cy, std::vector<DWORD>& pixels);
// Pixels of w changed in rc (w's client coordinates; null: all of it): its top-level is shown
// again there after the paint round.
void displayDamageLocked(Window& w, const RECT* rc);
// The caret of a window of the thread turns its blink when due (true: it changed) or lowers
// waitMs to the time until it does; the clock runs while the caret exists on a display, a hidden
// caret's turns changing nothing; nothing when the thread has no caret there.
bool caretBlinkLocked(DWORD thread, ULONGLONG& waitMs);
// Where the caret shows in top's picture (its client coordinates) at this moment, and whether
// it is the grey one; false when it shows nowhere in top.
bool caretPictureLocked(HWND top, RECT& rect, bool& grey);
// The caret goes with its window.
void caretWindowGoneLocked(HWND h);
// Anything of the thread's windows waiting to be shown.
bool displayPresentDueLocked(DWORD thread);
// Shows what was drawn since on the thread's X windows.
void displayPresent(DWORD thread);
// Turns one event of the display into the messages Windows would give.
void displayHandleEvent(void* event);
// The pointer goes to h's top-level window wherever it is (null: to the window under it).
void displayCapture(HWND h);
// The pointer takes the cursor's shape over the window it is in.
void displayCursor(HCURSOR cursor);
// The display's monitors, the primary first; FALSE headless (opens the connection).
bool displayMonitors(std::vector<RECT>& monitors, RECT& workArea);
// The text the key's press gave on the display's layout, for TranslateMessage (FALSE when the
// message did not come from the display); `dead`: the text is a dead key's accent.
bool displayKeyText(const MSG& m, std::u16string& text, bool& dead);
// The thread took a key press out of its queue: the text of a press taken before it, which no
// TranslateMessage asked for (an accelerator's), is dropped, so no later key gets it.
void displayKeyTaken(const MSG& m);

} // namespace qvuser
