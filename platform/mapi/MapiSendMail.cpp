// MAPISendMail: the message goes into the outbox as an .eml file, written whole under a name of
// its own, so that the mail program never sees half a message.
#include "platform/mapi/public/Mapi.h"
#include "platform/mapi/internal/MimeMessage.h"

#include "platform/user/TestInput.h"
#include "platform/user/UserTypes.h"
#include "platform/win/CodePage.h"
#include "platform/win/Path.h"
#include "platform/win/Utf.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

using namespace qvmapi;

namespace {

// Wide text passes through as it is, and null becomes an empty string. Sharing a name with the
// narrow conversion lets the templates below serve both message layouts.
std::u16string FromAnsi(LPCWSTR text)
{
    return text ? std::u16string(text) : std::u16string();
}

using qvwin::FromAnsi;

template <class Text>
std::string Utf8FromAnsi(Text text)
{
    return qvwin::ToUtf8(FromAnsi(text));
}

std::string OutboxFolder()
{
    // A relative XDG_DATA_HOME is ignored. The fallback is .local/share under HOME, or under /tmp
    // when HOME is unset.
    std::string data;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/')
        data = xdg;
    else
        data = std::string(std::getenv("HOME") ? std::getenv("HOME") : "/tmp") + "/.local/share";
    return data + "/orvanta/Outbox";
}

// The file name an attachment travels under: the display name without any folder part.
template <class FileDesc>
std::string AttachmentName(const FileDesc& file)
{
    std::u16string name = FromAnsi(file.lpszFileName);
    if (name.empty())
        name = FromAnsi(file.lpszPathName);
    // Both kinds of slash and the drive colon count as separators: "C:\docs\a.pdf" and "C:a.pdf"
    // both give "a.pdf". A name that ends in a separator comes out empty and is replaced by
    // "attachment".
    size_t cut = name.find_last_of(u"\\/:");
    if (cut != std::u16string::npos)
        name.erase(0, cut + 1);
    return name.empty() ? std::string("attachment") : qvwin::ToUtf8(name);
}

template <class FileDesc>
ULONG ReadAttachment(const FileDesc& file, MailAttachment& out)
{
    // The caller's path is in Windows form and must be translated before the file system sees it.
    // Folders and devices are reported as not found, as is an empty path.
    const std::string path = qvwin::ToLinuxPath(FromAnsi(file.lpszPathName));
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(path, ec))
        return MAPI_E_ATTACHMENT_NOT_FOUND;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return MAPI_E_ATTACHMENT_OPEN_FAILURE;
    out.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad())
        return MAPI_E_ATTACHMENT_OPEN_FAILURE;
    out.fileName = AttachmentName(file);
    return SUCCESS_SUCCESS;
}

// Gives 20 hex digits: 16 random ones, then a counter that tells apart values made in one process,
// until it wraps after 65536 calls.
std::string RandomHex()
{
    static std::atomic<unsigned> counter{0};
    std::random_device rd;
    char buf[40];
    std::snprintf(buf, sizeof buf, "%08x%08x%04x", rd(), rd(), ++counter & 0xFFFF);
    return buf;
}

// A write may take just part of the data, so the loop goes on from where the last one stopped. An
// interrupted call is repeated; an empty string succeeds without writing.
bool WriteAll(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Writes the message beside its final place, then links it in under a name no other message
// has; false leaves nothing behind.
bool PlaceInOutbox(const std::string& bytes)
{
    const std::string folder = OutboxFolder();
    std::error_code ec;
    // An error here is not checked on its own: without the folder, mkstemp fails and the function
    // returns false.
    std::filesystem::create_directories(folder, ec);
    // The temporary file sits in the outbox itself because a hard link cannot cross file systems.
    // mkstemp fills in the X characters in place.
    std::string tmp = folder + "/.sending-XXXXXX";
    int fd = ::mkstemp(tmp.data());
    if (fd < 0)
        return false;
    // The data is flushed to disk before the final name exists. The close on the next line comes
    // first in its expression so that it runs even after a failed write.
    bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (ok) {
        ok = false;
        const std::time_t now = std::time(nullptr);
        std::tm tm{};
        localtime_r(&now, &tm);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
        // link refuses a name that is taken, where rename would replace the file. A second message
        // from process 4321 within the same second thus moves on from "-4321-1.eml" to
        // "-4321-2.eml". An error other than EEXIST ends the search.
        for (int i = 1; i <= 1000 && !ok; ++i) {
            const std::string name = folder + "/" + stamp + "-" + std::to_string(::getpid()) + "-" +
                                     std::to_string(i) + ".eml";
            if (::link(tmp.c_str(), name.c_str()) == 0)
                ok = true;
            else if (errno != EEXIST)
                break;
        }
    }
    ::unlink(tmp.c_str());
    return ok;
}

// Shared body of both entry points. The whole message is gathered and checked in memory first, so
// a bad recipient, a missing attachment or a cancelled dialog returns before the outbox is
// touched.
template <class Message, class RecipDesc>
ULONG SendMail(Message* lpMessage, FLAGS flFlags)
{
    if (!lpMessage || (lpMessage->nFileCount && !lpMessage->lpFiles) ||
        (lpMessage->nRecipCount && !lpMessage->lpRecips))
        return MAPI_E_INVALID_MESSAGE;
    MailMessage message;
    message.subject = Utf8FromAnsi(lpMessage->lpszSubject);
    message.body = Utf8FromAnsi(lpMessage->lpszNoteText);
    for (ULONG i = 0; i < lpMessage->nRecipCount; ++i) {
        const RecipDesc& r = lpMessage->lpRecips[i];
        // The class is stored as the recipient's kind, which ComposeMime matches against 1 to 3
        // for To, Cc and Bcc. The originator class, 0, is refused here.
        if (r.ulRecipClass < MAPI_TO || r.ulRecipClass > MAPI_BCC)
            return MAPI_E_BAD_RECIPTYPE;
        std::string address = Utf8FromAnsi(r.lpszAddress);
        if (address.size() >= 5 && (address.compare(0, 5, "SMTP:") == 0 || address.compare(0, 5, "smtp:") == 0))
            address.erase(0, 5);
        message.recipients.push_back({static_cast<int>(r.ulRecipClass), Utf8FromAnsi(r.lpszName), address});
    }
    for (ULONG i = 0; i < lpMessage->nFileCount; ++i) {
        MailAttachment a;
        ULONG rc = ReadAttachment(lpMessage->lpFiles[i], a);
        if (rc != SUCCESS_SUCCESS)
            return rc;
        message.attachments.push_back(std::move(a));
    }

    if (flFlags & MAPI_DIALOG) {
        HeadlessAnswer answer;
        // A scripted answer other than OK cancels the send. With no scripted answer the dialog is
        // logged and counts as Send.
        if (HeadlessScriptTake(u"New Message", FromAnsi(lpMessage->lpszSubject), &answer)) {
            if (answer.button != IDOK)
                return MAPI_USER_ABORT;
        } else {
            HeadlessLog(u"compose dialog \"New Message\" answered with Send");
        }
    }

    // The identifier and the boundary come from separate calls, so they differ. The underscores in
    // the boundary cannot occur in base64 text, so no encoded body can contain it.
    const std::string id = RandomHex() + "@orvanta.invalid";
    const std::string mime = ComposeMime(message, std::time(nullptr), id, "=_qv_" + RandomHex());
    return PlaceInOutbox(mime) ? SUCCESS_SUCCESS : MAPI_E_FAILURE;
}

} // namespace

// The session, window and reserved arguments are ignored, so no logon is needed. The wide version
// below differs just in its structure types.
extern "C" ULONG WINAPI MAPISendMail(LHANDLE, ULONG_PTR, lpMapiMessage lpMessage, FLAGS flFlags, ULONG)
{
    return SendMail<MapiMessage, MapiRecipDesc>(lpMessage, flFlags);
}

extern "C" ULONG WINAPI MAPISendMailW(LHANDLE, ULONG_PTR, lpMapiMessageW lpMessage, FLAGS flFlags, ULONG)
{
    return SendMail<MapiMessageW, MapiRecipDescW>(lpMessage, flFlags);
}
