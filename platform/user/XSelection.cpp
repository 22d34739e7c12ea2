// The display's CLIPBOARD selection, through an input-only window of its own: the clipboard's
// data given to other programs (in parts, INCR, when large), and what another owner offers
// (its TARGETS, once an owner) and sends, bounded in size and time. The reader thread answers
// requests and hands the answers to our own requests to the thread waiting for them; that
// thread's windows keep answering the window manager (pings, uncovered parts) while it waits.
#include "platform/user/internal/XSelection.h"

#include "platform/user/Clipboard.h"
#include "platform/user/internal/UserState.h"
#include "platform/win/Atom.h"
#include "platform/win/Thread.h"
#include "platform/win/Utf.h"

#include <xcb/xfixes.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace qvuser {

namespace {

using Clock = std::chrono::steady_clock;

// Properties our requests are answered in, in turn: a part an abandoned transfer still writes
// lands where the next request does not look.
constexpr size_t kReceived = 4;

struct Atoms {
    xcb_atom_t clipboard, targets, text, utf8, incr, png, bmp, emf, protocols, ping;
    xcb_atom_t received[kReceived];
};

// Text given to another program in parts (INCR), each part once it took the last; reader thread.
struct Outgoing {
    xcb_window_t requestor;
    xcb_atom_t property, type;
    std::string bytes;
    size_t sent = 0;
    bool ended = false;
};

// What the foreign owner of one generation offers: each clipboard format and its target.
struct Offer {
    UINT format;
    xcb_atom_t target;
};

struct Selection {
    std::atomic<xcb_connection_t*> c{nullptr}; // set once connected, the rest before it
    xcb_window_t window = 0;
    Atoms atoms{};
    uint8_t fixesEvent = 0; // the XFixes selection event (0: the server has no XFixes)
    std::atomic<bool> owning{false};
    std::atomic<uint64_t> changes{0}; // CLIPBOARD changed hands (lost by us, or taken by another)

    // The answer to the request being waited for, from the reader thread.
    std::mutex lock;
    std::condition_variable cv;
    std::shared_ptr<void> notify; // its SelectionNotify
    xcb_atom_t property = XCB_NONE; // where it is answered
    uint64_t parts = 0;             // new values of that property

    std::mutex fetchLock; // one request at a time
    size_t nextProperty = 0;
    std::mutex listLock; // one asking for the owner's offers at a time

    // The owner as last checked, and its offers (under stateLock).
    std::mutex stateLock;
    uint64_t checked = ~uint64_t(0); // `changes` when last checked
    uint64_t generation = 0;
    xcb_window_t foreign = XCB_NONE;
    uint64_t listed = 0; // the generation `offers` are of
    std::vector<Offer> offers;

    std::vector<Outgoing> outgoing; // reader thread only
};

Selection& sel()
{
    static auto* s = new Selection; // the reader thread may outlive static destruction
    return *s;
}

xcb_atom_t intern(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return a;
}

// The largest part of a transfer written at once; larger data goes in parts (INCR).
size_t transferPart(xcb_connection_t* c)
{
    return std::min<size_t>(256 * 1024, size_t(xcb_get_maximum_request_length(c)) * 4 - 64);
}

// The requestor took the last part (deleted the property): the next one, then an empty end.
// FALSE when the event is not about a transfer of ours.
bool continueTransfer(const xcb_property_notify_event_t* e)
{
    Selection& s = sel();
    if (e->state != XCB_PROPERTY_DELETE)
        return false;
    for (auto it = s.outgoing.begin(); it != s.outgoing.end(); ++it) {
        if (it->requestor != e->window || it->property != e->atom)
            continue;
        if (it->ended) {
            const uint32_t none = 0;
            xcb_change_window_attributes(s.c, it->requestor, XCB_CW_EVENT_MASK, &none);
            s.outgoing.erase(it);
        } else {
            const size_t n = std::min(transferPart(s.c), it->bytes.size() - it->sent);
            xcb_change_property(s.c, XCB_PROP_MODE_REPLACE, it->requestor, it->property, it->type, 8, uint32_t(n),
                                it->bytes.data() + it->sent);
            it->sent += n;
            it->ended = n == 0;
        }
        xcb_flush(s.c);
        return true;
    }
    return false;
}

// The X target of a format registered by name (RegisterClipboardFormat): an atom of that name.
xcb_atom_t registeredTarget(xcb_connection_t* c, UINT id)
{
    char16_t name[256];
    const int n = GetClipboardFormatNameW(id, name, 256);
    return n > 0 ? intern(c, qvwin::ToUtf8(std::u16string(name, size_t(n))).c_str()) : xcb_atom_t(XCB_NONE);
}

// The registered format an X target names, 0 when this program registered none of that name.
UINT registeredFormat(xcb_connection_t* c, xcb_atom_t target)
{
    xcb_get_atom_name_reply_t* r = xcb_get_atom_name_reply(c, xcb_get_atom_name(c, target), nullptr);
    if (!r)
        return 0;
    const std::u16string name =
        qvwin::FromUtf8(std::string(xcb_get_atom_name_name(r), size_t(xcb_get_atom_name_name_length(r))));
    std::free(r);
    const ATOM id = name.empty() ? ATOM(0) : GlobalFindAtomW(name.c_str());
    return id >= 0xC000 ? UINT(id) : 0;
}

// Another program asks for the clipboard: its text as UTF-8 (or Latin-1 for STRING), its picture
// as a PNG or BMP file, its enhanced metafile, or the list of what it offers. Data larger than a
// part goes in parts (INCR).
void answerSelectionRequest(const xcb_selection_request_event_t* e)
{
    Selection& s = sel();
    const Atoms& a = s.atoms;
    xcb_selection_notify_event_t n{};
    n.response_type = XCB_SELECTION_NOTIFY;
    n.time = e->time;
    n.requestor = e->requestor;
    n.selection = e->selection;
    n.target = e->target;
    n.property = XCB_NONE;
    const xcb_atom_t property = e->property != XCB_NONE ? e->property : e->target;
    std::u16string text;
    std::string bytes;
    xcb_atom_t type = XCB_NONE;
    std::vector<uint8_t> picture;
    if (e->selection == a.clipboard && e->target == a.targets) {
        // Only what the clipboard holds: a program that asks for a target we list expects it.
        std::vector<xcb_atom_t> offered{a.targets};
        if (clipboardTextForDisplay(text, true))
            offered.insert(offered.end(), {a.utf8, a.text, XCB_ATOM_STRING});
        if (clipboardPictureForDisplay(picture, true)) {
            offered.push_back(a.png);
            offered.push_back(a.bmp);
        }
        if (clipboardMetafileForDisplay(bytes, true))
            offered.push_back(a.emf);
        for (UINT id : clipboardRegisteredFormats())
            if (xcb_atom_t t = registeredTarget(s.c, id))
                offered.push_back(t);
        xcb_change_property(s.c, XCB_PROP_MODE_REPLACE, e->requestor, property, XCB_ATOM_ATOM, 32,
                            uint32_t(offered.size()), offered.data());
        n.property = property;
    } else if (e->selection == a.clipboard &&
               (e->target == a.utf8 || e->target == a.text || e->target == XCB_ATOM_STRING) &&
               clipboardTextForDisplay(text)) {
        // The clipboard's text ends its lines as Windows does (CR LF); the display's programs
        // read text whose lines end in LF, and would keep each CR as a character of the text.
        std::u16string lines;
        lines.reserve(text.size());
        for (size_t i = 0; i < text.size(); ++i)
            if (!(text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n'))
                lines += text[i];
        text.swap(lines);
        if (e->target == XCB_ATOM_STRING)
            for (char16_t u : text)
                bytes += char(u < 0x100 ? u : '?');
        else
            bytes = qvwin::ToUtf8(text);
        type = e->target == XCB_ATOM_STRING ? xcb_atom_t(XCB_ATOM_STRING) : a.utf8;
    } else if (e->selection == a.clipboard && (e->target == a.png || e->target == a.bmp) &&
               clipboardPictureForDisplay(picture, false, e->target == a.bmp ? PictureFile::bmp : PictureFile::png)) {
        bytes.assign(picture.begin(), picture.end());
        type = e->target;
    } else if (e->selection == a.clipboard && e->target == a.emf) {
        if (clipboardMetafileForDisplay(bytes))
            type = a.emf;
    } else if (e->selection == a.clipboard && e->target != a.png && e->target != a.bmp) {
        if (const UINT id = registeredFormat(s.c, e->target); id && clipboardRegisteredForDisplay(id, bytes))
            type = e->target;
    }
    if (type != XCB_NONE) {
        if (bytes.size() <= transferPart(s.c)) {
            xcb_change_property(s.c, XCB_PROP_MODE_REPLACE, e->requestor, property, type, 8, (uint32_t)bytes.size(),
                                bytes.data());
        } else {
            // The size first; each part when the requestor deleted the last one.
            const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
            xcb_change_window_attributes(s.c, e->requestor, XCB_CW_EVENT_MASK, &events);
            const uint32_t size = uint32_t(std::min<size_t>(bytes.size(), UINT32_MAX));
            xcb_change_property(s.c, XCB_PROP_MODE_REPLACE, e->requestor, property, a.incr, 32, 1, &size);
            std::erase_if(s.outgoing,
                          [&](const Outgoing& o) { return o.requestor == e->requestor && o.property == property; });
            s.outgoing.push_back(Outgoing{e->requestor, property, type, std::move(bytes)});
        }
        n.property = property;
    }
    xcb_send_event(s.c, 0, e->requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&n));
    xcb_flush(s.c);
}

// While the calling thread waits for another program, its windows answer the window manager's
// pings and show again what was uncovered: the rest of their input waits for the paste's end.
void keepWindowsAnswering()
{
    const Atoms& a = sel().atoms;
    const DWORD thread = GetCurrentThreadId();
    std::vector<std::shared_ptr<void>> due;
    bool present = false;
    {
        std::lock_guard g(state().mu);
        ThreadQueue& q = queueOf(thread);
        for (auto it = q.displayEvents.begin(); it != q.displayEvents.end();) {
            const auto* e = static_cast<const xcb_generic_event_t*>(it->get());
            const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(e);
            const bool ping = (e->response_type & 0x7F) == XCB_CLIENT_MESSAGE && m->type == a.protocols &&
                              m->format == 32 && m->data.data32[0] == a.ping;
            if (ping || (e->response_type & 0x7F) == XCB_EXPOSE) {
                due.push_back(std::move(*it));
                it = q.displayEvents.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (const std::shared_ptr<void>& e : due)
        displayHandleEvent(e.get());
    {
        std::lock_guard g(state().mu);
        present = displayPresentDueLocked(thread);
    }
    if (present)
        displayPresent(thread);
}

// Waits (holding `lk` on sel().lock) until `ready` or `until`, the windows answering meanwhile.
// Data that keeps coming does not keep them from it: they answer every 20 ms at least.
template <class Ready>
bool waitAnswering(std::unique_lock<std::mutex>& lk, Clock::time_point until, Ready ready)
{
    constexpr auto kAnswerEvery = std::chrono::milliseconds(20);
    thread_local Clock::time_point answered = Clock::now();
    for (;;) {
        const bool done = ready();
        const Clock::time_point now = Clock::now();
        if (now - answered >= kAnswerEvery) {
            lk.unlock();
            keepWindowsAnswering();
            lk.lock();
            answered = Clock::now();
        }
        if (done)
            return true;
        if (now >= until)
            return false;
        sel().cv.wait_for(lk, std::min<Clock::duration>(until - now, kAnswerEvery));
    }
}

enum class Fetched { ok, refused, silent, stalled, slow, tooLarge, malformed };

// Reads `property` of our window (deleting it, which asks a sender in parts for the next one)
// into `bytes`, at most `room` of them; its type and format.
Fetched readProperty(xcb_atom_t property, size_t room, std::string& bytes, xcb_atom_t& type, uint8_t& format)
{
    Selection& s = sel();
    const uint32_t words = uint32_t(std::min<size_t>(room / 4 + 1, UINT32_MAX / 4));
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        s.c, xcb_get_property(s.c, 1, s.window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, words), nullptr);
    if (!r)
        return Fetched::malformed;
    type = r->type;
    format = r->format;
    const size_t length = size_t(xcb_get_property_value_length(r));
    const bool more = r->bytes_after != 0;
    if (!more && length <= room)
        bytes.assign(static_cast<const char*>(xcb_get_property_value(r)), length);
    std::free(r);
    if (more || length > room) {
        // Not deleted by the read, as the rest remained: no further part is asked for.
        xcb_delete_property(s.c, s.window, property);
        xcb_flush(s.c);
        return Fetched::tooLarge;
    }
    return Fetched::ok;
}

// CLIPBOARD converted to `target`, read whole (in parts when the owner sends it so), at most
// `limit` bytes; the owner may stay silent for a while before each step, and the whole may take
// a while longer.
Fetched fetch(xcb_atom_t target, size_t limit, std::string& bytes, uint8_t& format)
{
    Selection& s = sel();
    std::lock_guard one(s.fetchLock);
    const xcb_atom_t property = s.atoms.received[s.nextProperty++ % kReceived];
    xcb_delete_property(s.c, s.window, property);
    {
        std::lock_guard g(s.lock);
        s.notify.reset();
        s.property = property;
        s.parts = 0;
    }
    xcb_convert_selection(s.c, s.window, s.atoms.clipboard, target, property, XCB_CURRENT_TIME);
    xcb_flush(s.c);
    const Clock::time_point start = Clock::now();
    const Clock::time_point end = start + std::chrono::milliseconds(kForeignClipboardTransferMs);
    const auto step = [&] { return std::min(end, Clock::now() + std::chrono::milliseconds(kForeignClipboardSilenceMs)); };
    std::unique_lock lk(s.lock);
    const auto answered = [&] {
        const auto* n = static_cast<const xcb_selection_notify_event_t*>(s.notify.get());
        if (n && (n->target != target || (n->property != property && n->property != XCB_NONE)))
            s.notify.reset(); // the late answer to an earlier request
        return s.notify != nullptr;
    };
    if (!waitAnswering(lk, step(), answered))
        return Fetched::silent;
    const bool refused = static_cast<const xcb_selection_notify_event_t*>(s.notify.get())->property == XCB_NONE;
    s.notify.reset();
    uint64_t seen = s.parts;
    lk.unlock();
    if (refused)
        return Fetched::refused;
    xcb_atom_t type = XCB_NONE;
    if (const Fetched r = readProperty(property, limit, bytes, type, format); r != Fetched::ok)
        return r;
    if (type != s.atoms.incr)
        return Fetched::ok;
    // The data comes in parts, each a new value of the property, an empty one last; the size it
    // announced is a lower bound.
    if (format != 32 || bytes.size() < 4)
        return Fetched::malformed;
    uint32_t announced = 0;
    std::memcpy(&announced, bytes.data(), 4);
    if (announced > limit)
        return Fetched::tooLarge;
    std::string all;
    all.reserve(announced);
    for (;;) {
        lk.lock();
        const bool more = waitAnswering(lk, step(), [&] { return s.parts > seen; });
        seen = s.parts;
        lk.unlock();
        if (!more)
            return Clock::now() >= end ? Fetched::slow : Fetched::stalled;
        std::string part;
        if (const Fetched r = readProperty(property, limit - all.size(), part, type, format); r != Fetched::ok)
            return r;
        if (part.empty())
            break;
        all += part;
    }
    bytes.swap(all);
    return Fetched::ok;
}

// What a format's data is called in a message.
std::string formatName(UINT format)
{
    switch (format) {
    case CF_UNICODETEXT: return "text";
    case CF_DIB: return "picture";
    case CF_ENHMETAFILE: return "enhanced metafile";
    }
    char16_t name[256];
    const int n = GetClipboardFormatNameW(format, name, 256);
    return n > 0 ? "\"" + qvwin::ToUtf8(std::u16string(name, size_t(n))) + "\" data" : "data";
}

// Why a transfer failed, as the end of a sentence (`limit`: the bytes it could take).
std::string reasonOf(Fetched why, size_t limit = kForeignClipboardBytes)
{
    switch (why) {
    case Fetched::ok: break;
    case Fetched::refused: return "was refused by the program that holds it";
    case Fetched::silent:
        return "did not come: the program that holds it did not answer within " +
               std::to_string(kForeignClipboardSilenceMs / 1000) + " seconds";
    case Fetched::stalled:
        return "stopped coming: the program that holds it sent nothing more for " +
               std::to_string(kForeignClipboardSilenceMs / 1000) + " seconds";
    case Fetched::slow:
        return "took longer than the " + std::to_string(kForeignClipboardTransferMs / 1000) + " seconds a paste may take";
    case Fetched::tooLarge: return "is larger than the " + std::to_string(limit >> 20) + " MiB a paste may take";
    case Fetched::malformed: return "was sent in a form the clipboard cannot read";
    }
    return {};
}

void sayFailure(const std::string& what, Fetched why, size_t limit)
{
    std::fprintf(stderr, "The clipboard's %s from another program %s: not pasted\n", what.c_str(),
                 reasonOf(why, limit).c_str());
}

// The clipboard formats of offers.
std::vector<UINT> formatsOf(const std::vector<Offer>& offers)
{
    std::vector<UINT> out;
    for (const Offer& o : offers)
        out.push_back(o.format);
    return out;
}

// What the owner offers (its TARGETS) as clipboard formats: text, a picture as PNG (else BMP),
// an enhanced metafile, and the suite's registered formats by name, in that order.
std::vector<Offer> askOffers()
{
    Selection& s = sel();
    const Atoms& a = s.atoms;
    std::string bytes;
    uint8_t unit = 0;
    const Fetched r = fetch(a.targets, 64 * 1024, bytes, unit);
    std::vector<xcb_atom_t> targets;
    if (r == Fetched::refused) {
        targets.push_back(a.utf8); // an owner that does not list its targets is asked for text, as the oldest hold
    } else if (r != Fetched::ok || unit != 32) {
        const std::string why = r == Fetched::silent
                                    ? "it did not answer within " + std::to_string(kForeignClipboardSilenceMs / 1000) +
                                          " seconds"
                                : r == Fetched::tooLarge ? "its list is longer than a list of formats may be"
                                : r == Fetched::ok || r == Fetched::malformed ? "its list could not be read"
                                                                              : "its list stopped coming";
        std::fprintf(stderr, "The program that holds the clipboard did not say what it offers (%s): nothing is "
                             "pasted from it\n",
                     why.c_str());
        return {};
    } else {
        targets.resize(bytes.size() / sizeof(xcb_atom_t));
        std::memcpy(targets.data(), bytes.data(), targets.size() * sizeof(xcb_atom_t));
    }
    const auto offers = [&](xcb_atom_t t) { return std::ranges::find(targets, t) != targets.end(); };
    std::vector<Offer> out;
    if (offers(a.utf8))
        out.push_back(Offer{CF_UNICODETEXT, a.utf8});
    else if (offers(XCB_ATOM_STRING))
        out.push_back(Offer{CF_UNICODETEXT, XCB_ATOM_STRING});
    // A PNG file keeps what a BMP file may not (alpha); a BMP file is the other choice.
    if (offers(a.png))
        out.push_back(Offer{CF_DIB, a.png});
    else if (offers(a.bmp))
        out.push_back(Offer{CF_DIB, a.bmp});
    if (offers(a.emf))
        out.push_back(Offer{CF_ENHMETAFILE, a.emf});
    // Formats of the suite's own, named as this program registered them; a sensible owner lists
    // a few dozen targets, and each name is one request.
    constexpr size_t kNamesAsked = 256;
    size_t asked = 0;
    for (xcb_atom_t t : targets) {
        if (t == a.targets || t == a.utf8 || t == a.text || t == a.png || t == a.bmp || t == a.emf ||
            t < 69) // 68: the last predefined atom
            continue;
        if (++asked > kNamesAsked)
            break;
        const UINT id = registeredFormat(s.c, t);
        if (id && std::ranges::none_of(out, [&](const Offer& o) { return o.format == id; }))
            out.push_back(Offer{id, t});
    }
    return out;
}

} // namespace

void selectionConnected(xcb_connection_t* c, xcb_screen_t* screen)
{
    Selection& s = sel();
    Atoms& a = s.atoms;
    a.clipboard = intern(c, "CLIPBOARD");
    a.targets = intern(c, "TARGETS");
    a.text = intern(c, "TEXT");
    a.utf8 = intern(c, "UTF8_STRING");
    a.incr = intern(c, "INCR");
    a.png = intern(c, "image/png");
    a.bmp = intern(c, "image/bmp");
    a.emf = intern(c, "image/x-emf");
    a.protocols = intern(c, "WM_PROTOCOLS");
    a.ping = intern(c, "_NET_WM_PING");
    for (size_t i = 0; i < kReceived; ++i)
        a.received[i] = intern(c, ("ORVANTA_SELECTION" + (i ? "_" + std::to_string(i) : std::string())).c_str());
    s.window = xcb_generate_id(c);
    const uint32_t events[] = {XCB_EVENT_MASK_PROPERTY_CHANGE};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, s.window, screen->root, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, events);
    // Every change of CLIPBOARD's owner is told (another copy in the same program among them);
    // without XFixes the owner is asked whenever the clipboard is.
    const xcb_query_extension_reply_t* fixes = xcb_get_extension_data(c, &xcb_xfixes_id);
    if (fixes && fixes->present) {
        if (xcb_xfixes_query_version_reply_t* v =
                xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 1, 0), nullptr)) {
            std::free(v);
            xcb_xfixes_select_selection_input(c, s.window, a.clipboard,
                                              XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                                  XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                                  XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
            s.fixesEvent = uint8_t(fixes->first_event + XCB_XFIXES_SELECTION_NOTIFY);
        }
    }
    s.c = c;
}

bool selectionEvent(const xcb_generic_event_t* e)
{
    Selection& s = sel();
    if (!s.c)
        return false;
    const uint8_t kind = e->response_type & 0x7F;
    if (s.fixesEvent && kind == s.fixesEvent) {
        const auto* f = reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(e);
        if (f->selection == s.atoms.clipboard && f->owner != s.window)
            ++s.changes;
        return true;
    }
    switch (kind) {
    case XCB_SELECTION_REQUEST: answerSelectionRequest(reinterpret_cast<const xcb_selection_request_event_t*>(e)); return true;
    case XCB_SELECTION_CLEAR:
        if (reinterpret_cast<const xcb_selection_clear_event_t*>(e)->selection == s.atoms.clipboard) {
            s.owning = false;
            ++s.changes;
        }
        return true;
    case XCB_SELECTION_NOTIFY: {
        const size_t size = sizeof(xcb_selection_notify_event_t);
        auto copy = std::shared_ptr<void>(std::malloc(size), std::free);
        std::memcpy(copy.get(), e, size);
        std::lock_guard g(s.lock);
        s.notify = std::move(copy);
        s.cv.notify_all();
        return true;
    }
    case XCB_PROPERTY_NOTIFY: {
        const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(e);
        if (p->window == s.window) {
            if (p->state == XCB_PROPERTY_NEW_VALUE) {
                std::lock_guard g(s.lock);
                if (p->atom == s.property) {
                    ++s.parts;
                    s.cv.notify_all();
                }
            }
            return true;
        }
        return continueTransfer(p);
    }
    }
    return false;
}

void displayClipboardChanged()
{
    Selection& s = sel();
    if (!s.c)
        return;
    // Ours before the server says so: a loss it tells later is a loss of this ownership.
    s.owning = true;
    xcb_set_selection_owner(s.c, s.window, s.atoms.clipboard, XCB_CURRENT_TIME);
    xcb_flush(s.c);
}

uint64_t displayClipboardGeneration()
{
    Selection& s = sel();
    if (!s.c)
        return 0;
    std::lock_guard g(s.stateLock);
    const uint64_t changes = s.changes;
    const bool moved = changes != s.checked;
    if (!moved && (s.fixesEvent || s.owning))
        return s.generation;
    s.checked = changes;
    xcb_get_selection_owner_reply_t* r =
        xcb_get_selection_owner_reply(s.c, xcb_get_selection_owner(s.c, s.atoms.clipboard), nullptr);
    const xcb_window_t owner = r ? r->owner : xcb_window_t(XCB_NONE);
    std::free(r);
    if (owner == s.window) {
        s.owning = true; // a loss told late was of an earlier ownership
        return s.generation;
    }
    s.owning = false;
    if (owner != s.foreign || moved) {
        s.foreign = owner;
        ++s.generation;
    }
    return s.generation;
}

std::vector<UINT> displayClipboardFormats(uint64_t generation)
{
    Selection& s = sel();
    if (!s.c || !generation)
        return {};
    std::lock_guard listing(s.listLock); // the owner is asked once, whoever asks first
    {
        std::lock_guard g(s.stateLock);
        if (generation != s.generation || s.foreign == XCB_NONE)
            return {};
        if (s.listed == generation)
            return formatsOf(s.offers);
    }
    const uint64_t changes = s.changes;
    std::vector<Offer> offers = askOffers();
    std::lock_guard g(s.stateLock);
    if (generation != s.generation || changes != s.changes)
        return {};
    s.listed = generation;
    s.offers = std::move(offers);
    return formatsOf(s.offers);
}

bool displayClipboardFetch(uint64_t generation, UINT format, std::string& bytes)
{
    Selection& s = sel();
    bytes.clear();
    xcb_atom_t target = XCB_NONE;
    {
        std::lock_guard g(s.stateLock);
        if (!s.c || generation != s.generation || s.listed != generation)
            return false;
        for (const Offer& o : s.offers)
            if (o.format == format)
                target = o.target;
    }
    if (target == XCB_NONE)
        return false;
    const uint64_t changes = s.changes;
    uint8_t unit = 0;
    const size_t limit = format == CF_UNICODETEXT ? kForeignClipboardTextBytes : kForeignClipboardBytes;
    Fetched r = fetch(target, limit, bytes, unit);
    if (r == Fetched::ok && unit != 8)
        r = Fetched::malformed;
    if (changes != s.changes) { // another owner since: its data is asked for anew
        bytes.clear();
        return false;
    }
    if (r != Fetched::ok) {
        bytes.clear();
        sayFailure(formatName(format), r, limit);
        return false;
    }
    if (target == XCB_ATOM_STRING) { // Latin-1
        std::string utf8;
        utf8.reserve(bytes.size());
        for (unsigned char ch : bytes) {
            if (ch < 0x80) {
                utf8 += char(ch);
            } else {
                utf8 += char(0xC0 | (ch >> 6));
                utf8 += char(0x80 | (ch & 0x3F));
            }
        }
        bytes.swap(utf8);
    }
    return true;
}

} // namespace qvuser
