/*
 * Implements critical sections, events, mutexes and waits on pthread mutexes, one shared wait lock
 * with its condition, and file locks. Each waitable object answers Ready() and Acquire(); the wait
 * loop calls them under WaitLock(), sleeps when nothing is ready, and is woken by NotifyWaiters()
 * after a state change. Named objects are found through a registry of weak references. Named
 * mutexes also hold a lock file, whose byte locks carry ownership between processes; since a
 * release elsewhere does not signal the local condition, waits on them poll.
 */
#include "platform/win/Sync.h"

#include "platform/win/LastError.h"
#include "platform/win/Thread.h"
#include "platform/win/Utf.h"
#include "platform/win/WinError.h"
#include "platform/win/internal/Kernel.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <pthread.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace qvwin::detail;

// ---- critical sections ----

static_assert(sizeof(pthread_mutex_t) <= sizeof(CRITICAL_SECTION::opaque));

namespace {

pthread_mutex_t* NativeMutex(LPCRITICAL_SECTION cs) { return reinterpret_cast<pthread_mutex_t*>(cs->opaque); }

} // namespace

// The native mutex lives inside the caller's structure, hence the placement new. It must be
// recursive, because a thread may enter a section it already holds.
void InitializeCriticalSection(LPCRITICAL_SECTION cs)
{
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    new (cs->opaque) pthread_mutex_t;
    pthread_mutex_init(NativeMutex(cs), &attr);
    pthread_mutexattr_destroy(&attr);
    cs->RecursionCount = 0;
    cs->OwningThread = 0;
}

// The spin count is ignored.
BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION cs, DWORD)
{
    InitializeCriticalSection(cs);
    return TRUE;
}

void EnterCriticalSection(LPCRITICAL_SECTION cs)
{
    pthread_mutex_lock(NativeMutex(cs));
    // Written only once the lock is held, so no two threads change these fields at the same time.
    cs->OwningThread = GetCurrentThreadId();
    ++cs->RecursionCount;
}

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION cs)
{
    // The mutex is recursive, so this also succeeds for the thread that already holds it, and that
    // entry needs its own Leave.
    if (pthread_mutex_trylock(NativeMutex(cs)) != 0)
        return FALSE;
    cs->OwningThread = GetCurrentThreadId();
    ++cs->RecursionCount;
    return TRUE;
}

void LeaveCriticalSection(LPCRITICAL_SECTION cs)
{
    // The fields are updated before the unlock, as the next owner may write them right after it.
    // After two enters, the first leave goes from 2 to 1 and keeps the owner; the second clears
    // it.
    if (--cs->RecursionCount == 0)
        cs->OwningThread = 0;
    pthread_mutex_unlock(NativeMutex(cs));
}

void DeleteCriticalSection(LPCRITICAL_SECTION cs) { pthread_mutex_destroy(NativeMutex(cs)); }

// ---- events and mutexes ----

namespace {

void ForgetName(const std::u16string& name);

// An event whose state is read and changed by waits under WaitLock(). A manual-reset event stays
// signaled until it is reset; an auto-reset one is used up by the first wait that acquires it.
class EventObject : public KernelObject {
public:
    ~EventObject() override;
    bool Waitable() const override { return true; }
    bool Ready(DWORD) override { return signaled; }
    bool Acquire(DWORD) override
    {
        // Clearing the signal here lets a single waiter through per SetEvent, although all waiters
        // may be woken. The result tells of abandonment, which an event does not know.
        if (!manualReset)
            signaled = false;
        return false;
    }
    bool manualReset = false;
    bool signaled = false;
    std::u16string name;
};

class MutexObject;

// All live mutexes (for abandonment when a thread ends) and the names of this process's
// named objects. Lock order: WaitLock() before Registry::lock. Recursive because the last
// reference to an object may drop while the lock is held.
struct Registry {
    std::recursive_mutex lock;
    std::set<MutexObject*> mutexes;
    // Weak references, so that a name alone keeps no object alive. An expired entry counts as
    // absent.
    std::map<std::u16string, std::weak_ptr<KernelObject>> named;
};

Registry& Objects()
{
    // Never deleted, so that objects destroyed while the process exits can still reach it.
    static auto* registry = new Registry;
    return *registry;
}

// Drops a name whose object has gone (unless the name already belongs to a newer object).
void ForgetName(const std::u16string& name)
{
    if (name.empty())
        return;
    std::lock_guard<std::recursive_mutex> g(Objects().lock);
    auto it = Objects().named.find(name);
    if (it != Objects().named.end() && it->second.expired())
        Objects().named.erase(it);
}

EventObject::~EventObject() { ForgetName(name); }

// Byte ranges of a named mutex's lock file: ownership, presence of handles, and a guard that
// makes "create or open" atomic across processes. Byte 0 also holds '1' while owned.
constexpr off_t kOwnerByte = 0;
// Each open lock file holds a shared lock here, so a failed try for an exclusive one shows that
// someone else has the mutex open.
constexpr off_t kUsersByte = 1;
constexpr off_t kGuardByte = 2;

// Sets or clears a lock on one byte. Open-file-description locks belong to the descriptor's open
// file and not to the process, so two separate opens conflict even within one process. Without
// `wait`, a conflict returns false at once; an interrupted call is repeated.
bool LockByte(int fd, off_t byte, short type, bool wait)
{
    struct flock fl = {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = byte;
    fl.l_len = 1;
    for (;;) {
        if (::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl) == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

// Ownership has two levels: `owner` and `count` arbitrate between threads of this process, the
// lock on byte 0 of the file between processes. An unnamed mutex has no file and uses the first
// level only. A successful Ready() must be followed by Acquire() or Untake() before WaitLock() is
// let go, or the file lock could stay taken with no owner.
class MutexObject : public KernelObject {
public:
    MutexObject()
    {
        std::lock_guard<std::recursive_mutex> g(Objects().lock);
        Objects().mutexes.insert(this);
    }
    ~MutexObject() override;
    bool Waitable() const override { return true; }
    // Another process's release cannot signal our condition variable, so waiters have to look
    // again at intervals.
    bool Polls() const override { return fd >= 0; }

    bool Ready(DWORD tid) override
    {
        // The owner may take it again; the file lock is already held then and must not be marked
        // tentative.
        if (owner == tid)
            return true;
        if (owner != 0)
            return false;
        if (fd < 0)
            return true;
        // Asking is taking here: the only way to learn that the file lock is free is to acquire
        // it. `tentative` remembers that it must be given back if the wait does not go through.
        if (!LockByte(fd, kOwnerByte, F_WRLCK, false))
            return false;
        tentative = true;
        return true;
    }

    void Untake() override
    {
        // A mutex that the thread already owned is not tentative, so its file lock survives a
        // failed wait-all.
        if (tentative) {
            LockByte(fd, kOwnerByte, F_UNLCK, false);
            tentative = false;
        }
    }

    bool Acquire(DWORD tid) override
    {
        // From here on the file lock belongs to the owner and is only dropped by the last
        // Release(), by Abandon() or by closing the file.
        tentative = false;
        if (owner == tid) {
            ++count;
            return false;
        }
        bool wasAbandoned = abandoned;
        abandoned = false;
        owner = tid;
        count = 1;
        if (fd >= 0) {
            char mark = 0;
            // The lock was free, yet the mark says owned: no Release() wrote '0'.
            if (::pread(fd, &mark, 1, kOwnerByte) == 1 && mark == '1')
                wasAbandoned = true; // its last owner's process ended without releasing it
            SetMark('1');
        }
        return wasAbandoned;
    }

    // With WaitLock() held.
    bool Release(DWORD tid)
    {
        // Fails for any thread but the owner. Each successful Acquire() needs its own Release();
        // only the last one frees the mutex.
        if (owner != tid || count == 0)
            return false;
        if (--count == 0) {
            owner = 0;
            if (fd >= 0) {
                // The mark goes first. If the lock were dropped before it, another process could
                // take the mutex, read '1' and report it as abandoned.
                SetMark('0');
                LockByte(fd, kOwnerByte, F_UNLCK, false);
            }
        }
        return true;
    }

    // With WaitLock() held: the owning thread ended.
    void Abandon()
    {
        // Ownership ends at once, however deep the recursion was. The next Acquire() reports the
        // abandonment and clears the flag.
        owner = 0;
        count = 0;
        abandoned = true;
        if (fd >= 0)
            LockByte(fd, kOwnerByte, F_UNLCK, false); // the '1' mark stays: abandoned for others too
    }

    void SetMark(char c) { (void)!::pwrite(fd, &c, 1, kOwnerByte); }

    // Thread id of the owner, 0 when no thread of this process owns it. Another process may still
    // hold the file lock.
    DWORD owner = 0;
    LONG count = 0;
    bool abandoned = false;
    bool tentative = false;
    int fd = -1; // the lock file of a named mutex
    std::u16string name;
};

MutexObject::~MutexObject()
{
    {
        std::lock_guard<std::recursive_mutex> g(Objects().lock);
        Objects().mutexes.erase(this);
    }
    // Runs when the last shared reference is gone, so the registry's weak one has expired and the
    // entry can be removed.
    ForgetName(name);
    if (fd >= 0)
        ::close(fd); // drops every lock of this description; an owned mutex keeps its '1' mark
}

// Names in Windows' kernel namespace: the session prefixes name the same object here.
std::u16string NormalName(LPCWSTR name)
{
    // Only one prefix is taken off, and its case must match: "Global\App" and "Local\App" both
    // give "App".
    std::u16string n(name);
    for (std::u16string_view prefix : {std::u16string_view(u"Global\\"), std::u16string_view(u"Local\\")})
        if (n.compare(0, prefix.size(), prefix) == 0)
            return n.substr(prefix.size());
    return n;
}

// The file name of a named mutex: [A-Za-z0-9_-] and inner dots kept, every other byte %XX.
// Long names keep a prefix and a hash of the whole, so that no two names share a file.
std::string EncodeName(const std::u16string& name)
{
    // Works on UTF-8 bytes, so "a/b" becomes "a%2Fb.lock". A leading dot is escaped as well,
    // giving "%2E".
    std::string utf8 = qvwin::ToUtf8(name);
    std::string out;
    static const char* hex = "0123456789ABCDEF";
    for (size_t i = 0; i < utf8.size(); ++i) {
        auto c = static_cast<unsigned char>(utf8[i]);
        bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                    c == '-' || (c == '.' && i > 0);
        if (keep) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    // Escapes can triple the length, and file systems limit a file name, commonly to 255 bytes.
    // The cut form has 160 characters, "~", 16 hex digits and ".lock", 182 in all. The hash runs
    // over the unescaped name, including what the cut removes.
    if (out.size() > 180) {
        uint64_t h = 1469598103934665603ull;
        for (unsigned char c : utf8)
            h = (h ^ c) * 1099511628211ull;
        std::string tail = "~";
        for (int k = 15; k >= 0; --k)
            tail += hex[(h >> (4 * k)) & 15];
        out = out.substr(0, 160) + tail;
    }
    return out + ".lock";
}

// A private folder of this user: created 0700, refused when someone else owns it.
bool PrivateFolder(const std::string& path)
{
    // An existing entry is acceptable at this point; the checks below decide whether it may be
    // used.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st;
    // lstat does not follow a symbolic link, so a link in place of the folder is refused. So is
    // any access for group or others: mode 0755 leaves 0055 after the mask.
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
           (st.st_mode & 0077) == 0;
}

std::string MutexFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string base;
    // A relative path is not accepted, as processes with different working directories would then
    // not meet in one folder.
    if (runtime && runtime[0] == '/') {
        base = runtime;
    } else {
        base = "/tmp/qv-" + std::to_string(::getuid());
        if (!PrivateFolder(base))
            return {};
    }
    std::string folder = base + "/qv-mutex";
    return PrivateFolder(folder) ? folder : std::string();
}

// Opens (or creates) the lock file of a named mutex and registers this process as a user.
// `existed` tells whether another process had it open.
int OpenNamedLock(const std::u16string& name, bool create, bool& existed)
{
    // Returns a descriptor that the mutex must keep open, since its shared lock on the users byte
    // is what tells others that the object exists. On failure it returns -1 with the last error
    // set.
    std::string folder = MutexFolder();
    if (folder.empty()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return -1;
    }
    std::string path = folder + "/" + EncodeName(name);
    // The file is created even when only opening, and it is not deleted afterwards. Its presence
    // therefore proves nothing; the locks do.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        SetLastError(ErrorFromErrno(errno));
        return -1;
    }
    // Held until the users byte is settled, so that two processes cannot both find the mutex
    // unused and both think they created it.
    LockByte(fd, kGuardByte, F_WRLCK, true);
    existed = !LockByte(fd, kUsersByte, F_WRLCK, false);
    if (!existed && !create) {
        LockByte(fd, kUsersByte, F_UNLCK, false);
        LockByte(fd, kGuardByte, F_UNLCK, false);
        ::close(fd);
        SetLastError(ERROR_FILE_NOT_FOUND);
        return -1;
    }
    if (!existed)
        (void)!::pwrite(fd, "0", 1, kOwnerByte); // a new object starts unowned, whatever the file said
    LockByte(fd, kUsersByte, F_RDLCK, true); // only other shared holders remain: never blocks long
    LockByte(fd, kGuardByte, F_UNLCK, false);
    return fd;
}

// Call with Objects().lock held. `wrongType` is set only when a live object of another kind has
// the name; null without it means that the name is free.
template <class T>
std::shared_ptr<T> FindNamed(const std::u16string& name, bool& wrongType)
{
    wrongType = false;
    auto it = Objects().named.find(name);
    if (it == Objects().named.end())
        return nullptr;
    auto object = it->second.lock();
    if (!object)
        return nullptr;
    auto typed = std::dynamic_pointer_cast<T>(object);
    wrongType = !typed;
    return typed;
}

} // namespace

namespace qvwin::detail {

// Frees what an ending thread still owns. Waiters are notified after both locks are released, then
// check again, and the next owner gets WAIT_ABANDONED.
void AbandonMutexesOf(DWORD tid)
{
    {
        std::lock_guard<std::mutex> w(WaitLock());
        std::lock_guard<std::recursive_mutex> g(Objects().lock);
        for (MutexObject* m : Objects().mutexes)
            if (m->owner == tid)
                m->Abandon();
    }
    NotifyWaiters();
}

} // namespace qvwin::detail

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES, BOOL bManualReset, BOOL bInitialState, LPCWSTR lpName)
{
    std::u16string name = lpName && *lpName ? NormalName(lpName) : std::u16string();
    // Held from the lookup to the registration, so two threads creating the same name end up with
    // one event.
    std::lock_guard<std::recursive_mutex> g(Objects().lock);
    if (!name.empty()) {
        bool wrongType;
        if (auto existing = FindNamed<EventObject>(name, wrongType)) {
            SetLastError(ERROR_ALREADY_EXISTS);
            return InsertHandle(existing);
        }
        if (wrongType) {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
    }
    auto event = std::make_shared<EventObject>();
    // No WaitLock() is needed: the event is in neither the registry nor a handle yet.
    event->manualReset = bManualReset;
    event->signaled = bInitialState;
    if (!name.empty()) {
        event->name = name;
        Objects().named[name] = event;
    }
    SetLastError(ERROR_SUCCESS);
    return InsertHandle(std::move(event));
}

HANDLE OpenEventW(DWORD, BOOL, LPCWSTR lpName)
{
    if (!lpName || !*lpName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::lock_guard<std::recursive_mutex> g(Objects().lock);
    bool wrongType;
    auto existing = FindNamed<EventObject>(NormalName(lpName), wrongType);
    if (!existing) {
        SetLastError(wrongType ? ERROR_INVALID_HANDLE : ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    return InsertHandle(existing);
}

namespace {

BOOL SetEventState(HANDLE h, bool state)
{
    auto event = LookupHandleAs<EventObject>(h);
    if (!event) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    {
        // A waiter checks the state and goes to sleep under this same lock, so the change cannot
        // fall unseen between the two.
        std::lock_guard<std::mutex> g(WaitLock());
        event->signaled = state;
    }
    // Only setting wakes the waiters; a reset makes no object ready.
    if (state)
        NotifyWaiters();
    return TRUE;
}

} // namespace

BOOL SetEvent(HANDLE hEvent) { return SetEventState(hEvent, true); }
BOOL ResetEvent(HANDLE hEvent) { return SetEventState(hEvent, false); }

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL bInitialOwner, LPCWSTR lpName)
{
    std::u16string name = lpName && *lpName ? NormalName(lpName) : std::u16string();
    const DWORD tid = GetCurrentThreadId();
    // Registers the thread before it may own the mutex, as the waits do.
    if (bInitialOwner)
        CurrentThreadObject();
    if (!name.empty()) {
        std::lock_guard<std::recursive_mutex> g(Objects().lock);
        bool wrongType;
        if (auto existing = FindNamed<MutexObject>(name, wrongType)) {
            SetLastError(ERROR_ALREADY_EXISTS);
            return InsertHandle(existing);
        }
        if (wrongType) {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
    }
    auto mutex = std::make_shared<MutexObject>();
    bool existed = false;
    if (!name.empty()) {
        // Opened with neither WaitLock() nor the registry lock held, because the guard byte may
        // have to be waited for. Another thread can register the name meanwhile, hence the second
        // lookup below.
        mutex->fd = OpenNamedLock(name, true, existed);
        if (mutex->fd < 0)
            return nullptr;
    }
    std::shared_ptr<MutexObject> loser; // released after the locks below
    // Taken before the registry lock, as the lock order demands, and needed for Ready() and
    // Acquire() below.
    std::lock_guard<std::mutex> w(WaitLock());
    {
        std::lock_guard<std::recursive_mutex> g(Objects().lock);
        if (!name.empty()) {
            bool wrongType;
            if (auto raced = FindNamed<MutexObject>(name, wrongType)) { // another thread of ours won
                loser = std::move(mutex);
                SetLastError(ERROR_ALREADY_EXISTS);
                return InsertHandle(raced);
            }
            mutex->name = name;
            Objects().named[name] = mutex;
        }
    }
    // The initial owner is only granted to the creator of the object, as on Windows.
    if (bInitialOwner && !existed && mutex->Ready(tid))
        mutex->Acquire(tid);
    SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return InsertHandle(std::move(mutex));
}

// Looks among this process's objects first. Failing that, the lock file counts only if another
// open file holds its users byte, otherwise the error is ERROR_FILE_NOT_FOUND.
HANDLE OpenMutexW(DWORD, BOOL, LPCWSTR lpName)
{
    if (!lpName || !*lpName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::u16string name = NormalName(lpName);
    {
        std::lock_guard<std::recursive_mutex> g(Objects().lock);
        bool wrongType;
        if (auto existing = FindNamed<MutexObject>(name, wrongType))
            return InsertHandle(existing);
        if (wrongType) {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
    }
    bool existed = false;
    int fd = OpenNamedLock(name, false, existed);
    if (fd < 0)
        return nullptr;
    auto mutex = std::make_shared<MutexObject>();
    mutex->fd = fd;
    // Declared before the lock guard and so destroyed after it; the file of the thread that lost
    // the race is closed then.
    std::shared_ptr<MutexObject> loser;
    std::lock_guard<std::recursive_mutex> g(Objects().lock);
    bool wrongType;
    if (auto raced = FindNamed<MutexObject>(name, wrongType)) {
        loser = std::move(mutex);
        return InsertHandle(raced);
    }
    mutex->name = name;
    Objects().named[name] = mutex;
    return InsertHandle(std::move(mutex));
}

BOOL ReleaseMutex(HANDLE hMutex)
{
    auto mutex = LookupHandleAs<MutexObject>(hMutex);
    if (!mutex) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    bool released;
    {
        std::lock_guard<std::mutex> g(WaitLock());
        released = mutex->Release(GetCurrentThreadId());
    }
    if (!released) {
        SetLastError(ERROR_NOT_OWNER);
        return FALSE;
    }
    // Wakes waiters of this process; those in others find the freed file lock at their next poll.
    NotifyWaiters();
    return TRUE;
}

// ---- waits ----

DWORD WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll, DWORD dwMilliseconds)
{
    // All handles are checked before any object is touched, so a failed call acquires nothing.
    if (nCount == 0 || nCount > MAXIMUM_WAIT_OBJECTS || !lpHandles) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    std::vector<std::shared_ptr<KernelObject>> objects;
    bool polls = false;
    for (DWORD i = 0; i < nCount; ++i) {
        auto object = lpHandles[i] == GetCurrentThread() ? CurrentThreadObject() : LookupHandle(lpHandles[i]);
        if (!object || !object->Waitable()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
        polls = polls || object->Polls();
        // The shared references keep the objects alive even if a handle is closed during the wait.
        objects.push_back(std::move(object));
    }
    const DWORD tid = GetCurrentThreadId();
    CurrentThreadObject(); // so that mutexes this thread takes are abandoned when it ends
    using Clock = std::chrono::steady_clock;
    // Not consulted for INFINITE, which is tested separately below.
    const auto deadline = Clock::now() + std::chrono::milliseconds(dwMilliseconds);
    const auto pollInterval = std::chrono::milliseconds(5);

    std::unique_lock<std::mutex> lock(WaitLock());
    for (;;) {
        if (bWaitAll) {
            // Nothing is acquired until every object is ready, so a wait for all never holds just
            // some of them. If the third of three is not ready, `ready` stops at 2 and the first
            // two give back their tentative file locks.
            size_t ready = 0;
            while (ready < objects.size() && objects[ready]->Ready(tid))
                ++ready;
            if (ready == objects.size()) {
                DWORD result = WAIT_OBJECT_0;
                // Acquire() stands first in the condition so that it runs for each object, even
                // after an abandoned one was found. The lowest abandoned index is reported: with 1
                // and 3 abandoned, the result is 0x80 + 1.
                for (size_t i = 0; i < objects.size(); ++i)
                    if (objects[i]->Acquire(tid) && result == WAIT_OBJECT_0)
                        result = WAIT_ABANDONED_0 + static_cast<DWORD>(i);
                return result;
            }
            for (size_t i = 0; i < ready; ++i)
                objects[i]->Untake();
        } else {
            // The lowest ready index wins. Later objects are not asked, so no file lock is left to
            // give back.
            for (size_t i = 0; i < objects.size(); ++i)
                if (objects[i]->Ready(tid))
                    return (objects[i]->Acquire(tid) ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + static_cast<DWORD>(i);
        }
        if (dwMilliseconds == 0)
            return WAIT_TIMEOUT;
        // The time is checked after the objects, so one that became ready just at the deadline is
        // still taken.
        const auto now = Clock::now();
        if (dwMilliseconds != INFINITE && now >= deadline)
            return WAIT_TIMEOUT;
        if (polls) {
            // Sleeps for 5 ms at most, or less near the end: with 3 ms left, it wakes after 3. A
            // local notification ends the sleep sooner.
            auto wake = now + pollInterval;
            if (dwMilliseconds != INFINITE && deadline < wake)
                wake = deadline;
            WaitCondition().wait_until(lock, wake);
        } else if (dwMilliseconds == INFINITE) {
            WaitCondition().wait(lock);
        } else {
            WaitCondition().wait_until(lock, deadline);
        }
    }
}

DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds)
{
    return WaitForMultipleObjects(1, &hHandle, FALSE, dwMilliseconds);
}
