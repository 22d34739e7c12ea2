// Compound files as IStorage, IStream and IEnumSTATSTG objects, and the Stg* entry points.
//
// A root keeps its whole tree in memory (stream bytes stay in the file until changed). Saving
// writes a complete new image: to a temporary file renamed over the old one, or into the
// ILockBytes after it has been built in full, so a failed save leaves the old file as it was.
#include "platform/com/StgApi.h"
#include "platform/com/ReplacingDocfile.h"

#include "platform/com/ComImpl.h"
#include "platform/com/ObjBase.h"
#include "platform/com/Storage/CfbFormat.h"
#include "platform/com/Storage/CompoundImage.h"
#include "platform/com/Storage/CompoundWriter.h"
#include "platform/com/Storage/FileLockBytes.h"
#include "platform/com/Storage/StorageTree.h"
#include "platform/win/Path.h"
#include "platform/win/Utf.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qvcom::storage {

namespace {

// Storage file names go through the Windows name mapping like every other file call.
std::string PathToUtf8(const WCHAR* name) { return qvwin::ToLinuxPath(name); }

std::u16string AsciiToUtf16(const std::string& s) { return qvwin::FromUtf8(s); }

// Copies the text into memory from CoTaskMemAlloc, as COM expects for a string that the receiver
// frees with CoTaskMemFree. The terminator is added here because a view need not have one: three
// characters take (3 + 1) * 2 = 8 bytes. Returns null when the allocation fails.
LPOLESTR TaskString(std::u16string_view s)
{
    auto* p = static_cast<LPOLESTR>(CoTaskMemAlloc((s.size() + 1) * sizeof(OLECHAR)));
    if (p) {
        std::memcpy(p, s.data(), s.size() * sizeof(OLECHAR));
        p[s.size()] = 0;
    }
    return p;
}

// STGM_READ is zero, so read access has no bit to test. A mode counts as read-only when neither of
// the two write bits is set.
bool WantsWrite(DWORD mode) { return (mode & (STGM_WRITE | STGM_READWRITE)) != 0; }

// ---- sinks ----

class FileSink final : public ImageSink {
public:
    explicit FileSink(int fd) : m_fd(fd) { m_buffer.reserve(kBufferSize); }
    HRESULT Write(const BYTE* data, size_t size) override
    {
        // Whatever is buffered goes out before a piece that does not fit, which keeps the bytes in
        // order. With 1,000,000 bytes held, a piece of 100,000 would pass 1,048,576, so the buffer
        // is written first and the piece then starts a new one.
        if (m_buffer.size() + size > kBufferSize) {
            HRESULT hr = Flush();
            if (FAILED(hr))
                return hr;
        }
        // A piece this large skips the buffer. The buffer is empty at this point: either it was
        // just flushed, or it held nothing, since otherwise the sum above would have passed the
        // limit.
        if (size >= kBufferSize)
            return WriteAll(data, size);
        m_buffer.insert(m_buffer.end(), data, data + size);
        return S_OK;
    }
    HRESULT Flush()
    {
        HRESULT hr = WriteAll(m_buffer.data(), m_buffer.size());
        // The buffer is emptied even after a failed write, so a failure here ends the image;
        // another Flush would not send the lost bytes again.
        m_buffer.clear();
        return hr;
    }

private:
    static constexpr size_t kBufferSize = 1 << 20;
    HRESULT WriteAll(const BYTE* data, size_t size)
    {
        if (size == 0)
            return S_OK;
        // Lets a test make this step fail as a full or broken disk would. The empty case returns
        // earlier and so does not consult the hook.
        if (FileOperationFailsForTesting())
            return STG_E_WRITEFAULT;
        // write may take fewer bytes than asked, so the loop continues from where it stopped. An
        // interrupted call (EINTR) moved nothing and is repeated unchanged.
        while (size > 0) {
            ssize_t n = ::write(m_fd, data, size);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return errno == ENOSPC ? STG_E_MEDIUMFULL : STG_E_WRITEFAULT;
            data += n;
            size -= size_t(n);
        }
        return S_OK;
    }
    int m_fd;
    std::vector<BYTE> m_buffer;
};

// Collects the whole image in memory, so that SaveToLockBytes touches the destination only once
// the image has been built without error.
class VectorSink final : public ImageSink {
public:
    HRESULT Write(const BYTE* data, size_t size) override
    {
        bytes.insert(bytes.end(), data, data + size);
        return S_OK;
    }
    std::vector<BYTE> bytes;
};

// ---- validity of open objects ----

// Objects opened beneath a transacted storage die with its revert; a scope's generation moves
// on at each revert (and when the root is released).
struct Scope {
    unsigned gen = 0;
    std::shared_ptr<Scope> parent;
    // The parent's generation at the time this scope was made. ScopeValid compares it with the
    // parent's present one, so a revert further up also reaches objects opened in this scope.
    unsigned parentGen = 0;
};

// Walks from the object's own scope up to the root and needs a match at each level. Say a stream
// was opened at generation 0 in a transacted storage, itself opened at root generation 0. A root
// revert makes the root's generation 1: the inner scope still matches, but its parentGen of 0 does
// not match 1, so the stream is invalid.
bool ScopeValid(const std::shared_ptr<Scope>& scope, unsigned gen)
{
    for (const Scope* s = scope.get(); s; s = s->parent.get()) {
        if (s->gen != gen)
            return false;
        gen = s->parentGen;
    }
    return true;
}

// ---- the root's state ----

struct DocContext {
    // Counted reference, taken in Load or Rebind or handed over at creation, and given up in the
    // destructor.
    ILockBytes* bytes = nullptr; // null for a new file not yet written
    std::string path;            // set for a file on disk
    std::u16string displayName;
    // The root storage unlinks `path` when it is released. A scratch file has no path and is
    // already unlinked, so the flag has no effect there.
    bool deleteOnRelease = false;
    // A storage that is to replace a file (StgCreateReplacingDocfile): its bytes are a file of
    // their own beside the target, without a name where the file system allows (fd), else under
    // the new name `temp`; `target` receives them in StgReplaceWithDocfile.
    std::string target;
    std::string temp;
    int fd = -1;                 // not owned: `bytes` holds it
    // Set once the bytes have been renamed over `target`. From then on the destructor has no file
    // to remove, and StgReplaceWithDocfile refuses a second call.
    bool placed = false;
    bool writable = false;
    bool transacted = false;
    // The tree holds something not yet written by Save. It is also set at creation when an image
    // must be written even if the caller changes nothing. A nested commit sets it too, since it
    // changes the tree above.
    bool dirty = false;
    // Format version used for the next save. Load takes it from the opened image, so saving a
    // version 4 file keeps it version 4.
    WORD major = 3;
    std::shared_ptr<CompoundImage> image;
    std::shared_ptr<Node> base;    // last committed tree (transacted)
    // Save writes this tree and the root storage edits the same Node object, so whoever replaces
    // it must also update the root's m_node, as DocStorage::Revert does.
    std::shared_ptr<Node> working; // the tree the objects see
    std::shared_ptr<Scope> rootScope = std::make_shared<Scope>();

    ~DocContext()
    {
        // The trees and the image go before the reference to the bytes, because unchanged stream
        // contents are still read from there.
        working.reset();
        base.reset();
        image.reset();
        // Bytes that never took the target's place go with the storage.
        if (!placed && !temp.empty())
            ::unlink(temp.c_str());
        if (bytes)
            bytes->Release();
    }

    // Opens the image and sets up the trees. `transacted` has to be set before the call, since it
    // decides whether a separate base tree is kept for Revert. On failure the context's bytes and
    // trees stay as they were.
    HRESULT Load(ILockBytes* lockBytes)
    {
        std::shared_ptr<Node> root;
        HRESULT hr = CompoundImage::Open(lockBytes, image, root);
        if (FAILED(hr))
            return hr;
        major = image->MajorVersion();
        // The new reference is taken before the old one is dropped, so that passing the object
        // already held cannot destroy it in between.
        lockBytes->AddRef();
        if (bytes)
            bytes->Release();
        bytes = lockBytes;
        if (transacted) {
            base = root;
            working = root->Clone();
        } else {
            working = root;
        }
        return S_OK;
    }

    HRESULT Save();
    HRESULT SaveToFile(ILockBytes*& written);
    HRESULT SaveToLockBytes();
    HRESULT Rebind(ILockBytes* lockBytes);
};

// Points the streams of `to` at the bytes of the tree just read back from the saved image.
void RePoint(Node& to, const Node& from)
{
    for (auto& [name, child] : to.children) {
        auto it = from.children.find(name);
        if (it == from.children.end() || it->second->isStorage != child->isStorage)
            continue;
        if (child->isStorage)
            RePoint(*child, *it->second);
        else if (it->second->data->Size() == child->data->Size())
            child->data = it->second->data;
    }
}

// Makes freshly saved bytes the source of the live tree. The image is opened first, so if that
// fails the trees, the old image and the old bytes are still in place.
HRESULT DocContext::Rebind(ILockBytes* lockBytes)
{
    std::shared_ptr<CompoundImage> newImage;
    std::shared_ptr<Node> fresh;
    HRESULT hr = CompoundImage::Open(lockBytes, newImage, fresh);
    if (FAILED(hr))
        return hr;
    RePoint(*working, *fresh);
    image = std::move(newImage);
    // After a save into an ILockBytes the object is the one already held and its count must not
    // change. After a save to a file it is a new one, and the context takes its own reference.
    if (bytes != lockBytes) {
        lockBytes->AddRef();
        if (bytes)
            bytes->Release();
        bytes = lockBytes;
    }
    // The saved state becomes what a later Revert of the root returns to. The copy is made after
    // RePoint, so it starts from the re-pointed data as well.
    if (transacted)
        base = working->Clone();
    dirty = false;
    return S_OK;
}

// Writes the tree to a new file in the target's directory, syncs it and renames it over the
// target. On success `written` carries one reference, which the caller releases; on failure it is
// not set and the new file is removed.
HRESULT DocContext::SaveToFile(ILockBytes*& written)
{
    // The directory part keeps its slash, so a file in the root directory gives "/" and not an
    // empty string. For "/data/a.doc" the stem is "/data/.~a.doc.", for plain "a.doc" it is
    // "./.~a.doc.". Staying in one directory matters because rename cannot cross file systems.
    size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
    std::string leaf = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::string stem = dir + (dir.back() == '/' ? "" : "/") + ".~" + leaf + ".";
    // The new bytes have no name while they are written where the file system allows it (a save
    // killed midway leaves nothing behind), else a new one made exclusively beside the target;
    // only the finished file takes the target's place, by a rename.
    std::string temp;
    int fd = -1;
    // An unnamed file can be given a name later only through /proc here, so without it the named
    // way is taken from the start.
    if (::access("/proc/self/fd", X_OK) == 0) {
        fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        // These three errors mean that unnamed files are not available here, and the code goes on
        // to mkostemp. Other errors, such as a directory without write permission, end the save.
        if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return errno == ENOSPC ? STG_E_MEDIUMFULL : STG_E_ACCESSDENIED;
    }
    if (fd < 0) {
        temp = stem + "XXXXXX";
        fd = ::mkostemp(temp.data(), O_CLOEXEC);
        if (fd < 0)
            return errno == ENOSPC ? STG_E_MEDIUMFULL : STG_E_ACCESSDENIED;
    }
    // The new file starts with owner-only access. It takes over the permission bits of the file it
    // will replace, or 0644 when there is none, because rename brings the new file's mode along.
    struct stat old;
    ::fchmod(fd, ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644);
    FileSink sink(fd);
    HRESULT hr = WriteCompoundImage(*working, major, sink);
    // The tail of the image may still sit in the sink's buffer; it has to reach the file before
    // the sync.
    if (SUCCEEDED(hr))
        hr = sink.Flush();
    // The sync comes before the rename, so that the target's name does not come to stand for
    // contents that are not yet on disk.
    if (SUCCEEDED(hr) && (FileOperationFailsForTesting() || ::fsync(fd) != 0))
        hr = STG_E_WRITEFAULT;
    if (SUCCEEDED(hr))
        SaveWrittenForTesting();
    // The unnamed file gets a name of its own beside the target only to be renamed over it.
    if (SUCCEEDED(hr) && temp.empty()) {
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        // Assume failure until a link succeeds. This value drives the loop and is also what
        // remains when all 16 names were taken.
        hr = STG_E_WRITEFAULT;
        static std::mt19937 rng{std::random_device{}()};
        for (int attempt = 0; attempt < 16 && FAILED(hr); ++attempt) {
            char suffix[32];
            std::snprintf(suffix, sizeof suffix, "%d-%08x", int(::getpid()), unsigned(rng()));
            const std::string name = stem + suffix;
            // linkat does not replace an existing file, so a name in use gives EEXIST and another
            // random suffix is tried. Other errors would not go away with a new name and end the
            // loop. AT_SYMLINK_FOLLOW is needed because the /proc entry is a link to the open
            // file.
            if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                // Recording the name lets the rename below use it and the failure path remove it.
                temp = name;
                hr = S_OK;
            } else if (errno != EEXIST) {
                break;
            }
        }
    }
    // rename swaps the name in one step: whoever opens the path gets either the complete old file
    // or the complete new one.
    if (SUCCEEDED(hr) && (FileOperationFailsForTesting() || ::rename(temp.c_str(), path.c_str()) != 0))
        hr = STG_E_WRITEFAULT;
    if (FAILED(hr)) {
        ::close(fd);
        // An unnamed file disappears with its descriptor; one that has a name must be unlinked as
        // well.
        if (!temp.empty())
            ::unlink(temp.c_str());
        return hr;
    }
    // The descriptor now belongs to the lock bytes object, so it is not closed here. It still
    // refers to the same file after the rename, now under the target's name.
    written = NewFileLockBytes(fd, true);
    return S_OK;
}

HRESULT DocContext::SaveToLockBytes()
{
    // The failure hook is consulted here for replacing docfiles alone, whose bytes are a file of
    // their own although they are saved by this route.
    if (!target.empty() && FileOperationFailsForTesting())
        return STG_E_WRITEFAULT;
    VectorSink sink;
    HRESULT hr = WriteCompoundImage(*working, major, sink);
    if (FAILED(hr))
        return hr;
    ULONGLONG pos = 0;
    // WriteAt counts in 32 bits, so the image goes over in pieces of at most 1 GiB. An image of
    // 2.5 GiB takes three calls: 1, 1 and 0.5 GiB. A short write counts as a failure.
    while (pos < sink.bytes.size()) {
        ULONG chunk = ULONG(std::min<ULONGLONG>(sink.bytes.size() - pos, 1u << 30));
        ULARGE_INTEGER at;
        at.QuadPart = pos;
        ULONG put = 0;
        hr = bytes->WriteAt(at, sink.bytes.data() + pos, chunk, &put);
        if (FAILED(hr))
            return hr;
        if (put != chunk)
            return STG_E_WRITEFAULT;
        pos += chunk;
    }
    // The image may be smaller than the one it replaces, so the size is set to cut off the old
    // tail.
    ULARGE_INTEGER size;
    size.QuadPart = sink.bytes.size();
    bytes->SetSize(size);
    return bytes->Flush();
}

// Writes the working tree and then attaches it to what was written. `dirty` is cleared at the end
// of Rebind, so after any failure the context still counts as changed.
HRESULT DocContext::Save()
{
    if (!path.empty()) {
        ILockBytes* written = nullptr;
        HRESULT hr = SaveToFile(written);
        if (FAILED(hr))
            return hr;
        hr = Rebind(written);
        // Drops the reference SaveToFile handed out. Rebind took its own if it succeeded; if not,
        // this was the last one here.
        written->Release();
        return hr;
    }
    HRESULT hr = SaveToLockBytes();
    if (FAILED(hr))
        return hr;
    return Rebind(bytes);
}

// Fills the whole structure anew. Unless STATFLAG_NONAME is given, pwcsName is task memory that
// the caller has to free. Size is reported for streams only and stays zero for a storage. The name
// is passed separately because a root shows its display name instead of the node's.
void FillStat(const Node& node, STATSTG* st, DWORD flag, DWORD mode, std::u16string_view name)
{
    *st = STATSTG{};
    if (!(flag & STATFLAG_NONAME))
        st->pwcsName = TaskString(name);
    st->type = node.isStorage ? STGTY_STORAGE : STGTY_STREAM;
    if (!node.isStorage)
        st->cbSize.QuadPart = node.data->Size();
    st->mtime = node.mtime;
    st->ctime = node.ctime;
    st->grfMode = mode;
    st->clsid = node.clsid;
    st->grfStateBits = node.stateBits;
}

// ---- streams ----

class DocStream final : public ComImpl<IStream, ISequentialStream> {
public:
    DocStream(std::shared_ptr<DocContext> ctx, std::shared_ptr<Node> node, DWORD mode, std::shared_ptr<Scope> scope)
        : m_ctx(std::move(ctx)), m_node(std::move(node)), m_mode(mode), m_scope(std::move(scope)), m_gen(m_scope->gen)
    {
    }

    STDMETHODIMP Read(void* pv, ULONG cb, ULONG* pcbRead) override
    {
        if (pcbRead)
            *pcbRead = 0;
        if (!pv && cb)
            return STG_E_INVALIDPOINTER;
        if (!Valid())
            return STG_E_REVERTED;
        // The position moves by what was really read, even if ReadAt reports an error after part
        // of it.
        ULONG n = 0;
        HRESULT hr = m_node->data->ReadAt(m_pos, pv, cb, &n);
        m_pos += n;
        if (pcbRead)
            *pcbRead = n;
        return hr;
    }
    STDMETHODIMP Write(const void* pv, ULONG cb, ULONG* pcbWritten) override
    {
        if (pcbWritten)
            *pcbWritten = 0;
        if (!pv && cb)
            return STG_E_INVALIDPOINTER;
        if (!Valid())
            return STG_E_REVERTED;
        if (!WantsWrite(m_mode))
            return STG_E_ACCESSDENIED;
        // An empty write leaves the stream as it is, even with the position past the end; it
        // neither grows the stream nor marks the root as changed.
        if (cb == 0)
            return S_OK;
        // Grow also makes the node's bytes writable, so it has to succeed before Bytes() is used.
        // With 10 bytes in the stream and the position at 100, writing 5 makes it 105 bytes long.
        HRESULT hr = Grow(m_pos + cb);
        if (FAILED(hr))
            return hr;
        std::memcpy(m_node->data->Bytes().data() + m_pos, pv, cb);
        m_pos += cb;
        m_ctx->dirty = true;
        if (pcbWritten)
            *pcbWritten = cb;
        return S_OK;
    }
    STDMETHODIMP Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPos) override
    {
        if (!Valid())
            return STG_E_REVERTED;
        // An unknown origin becomes -1 and is refused. The result may lie past the end but not
        // before the start: in a stream of 100 bytes, -30 from the end gives 70, while -130 fails
        // and leaves the position alone.
        LONGLONG base = origin == STREAM_SEEK_SET   ? 0
                        : origin == STREAM_SEEK_CUR ? LONGLONG(m_pos)
                        : origin == STREAM_SEEK_END ? LONGLONG(m_node->data->Size())
                                                    : -1;
        if (base < 0)
            return STG_E_INVALIDFUNCTION;
        LONGLONG target = base + move.QuadPart;
        if (target < 0)
            return STG_E_INVALIDFUNCTION;
        m_pos = ULONGLONG(target);
        if (newPos)
            newPos->QuadPart = m_pos;
        return S_OK;
    }
    STDMETHODIMP SetSize(ULARGE_INTEGER size) override
    {
        if (!Valid())
            return STG_E_REVERTED;
        if (!WantsWrite(m_mode))
            return STG_E_ACCESSDENIED;
        // An unchanged size returns before MakeWritable, so the node's data is left alone and the
        // root does not become dirty.
        if (size.QuadPart == m_node->data->Size())
            return S_OK;
        HRESULT hr = CheckLimit(size.QuadPart);
        if (FAILED(hr) || FAILED(hr = m_node->MakeWritable()))
            return hr;
        try {
            // The position is not adjusted, so after shrinking it can lie past the new end.
            m_node->data->Bytes().resize(size_t(size.QuadPart));
        } catch (const std::bad_alloc&) {
            return STG_E_INSUFFICIENTMEMORY;
        }
        m_ctx->dirty = true;
        return S_OK;
    }
    STDMETHODIMP CopyTo(IStream* dest, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead, ULARGE_INTEGER* pcbWritten) override
    {
        if (!dest)
            return STG_E_INVALIDPOINTER;
        if (!Valid())
            return STG_E_REVERTED;
        ULONGLONG size = m_node->data->Size();
        // Limits the copy to what lies between the position and the end as it is now. At position
        // 30 of 100 bytes a request for 500 copies 70. Because the limit is fixed first, a
        // destination that is the same stream cannot lengthen the copy while it runs.
        ULONGLONG n = m_pos >= size ? 0 : std::min<ULONGLONG>(cb.QuadPart, size - m_pos);
        std::vector<BYTE> buffer(size_t(std::min<ULONGLONG>(n, 1 << 20)));
        ULONGLONG done = 0;
        HRESULT hr = S_OK;
        while (done < n) {
            ULONG chunk = ULONG(std::min<ULONGLONG>(n - done, buffer.size()));
            ULONG got = 0;
            hr = m_node->data->ReadAt(m_pos + done, buffer.data(), chunk, &got);
            if (FAILED(hr))
                break;
            ULONG put = 0;
            hr = dest->Write(buffer.data(), got, &put);
            // Progress counts what the destination accepted, and a short write stops the copy
            // there. The source position then moves by the same amount.
            done += put;
            if (FAILED(hr) || put < got)
                break;
        }
        m_pos += done;
        if (pcbRead)
            pcbRead->QuadPart = done;
        if (pcbWritten)
            pcbWritten->QuadPart = done;
        return hr;
    }
    // A stream has no transaction of its own: writes go straight into the node, and keeping or
    // dropping them is up to the storages above. Both calls therefore just report whether the
    // stream is still valid.
    STDMETHODIMP Commit(DWORD) override { return Valid() ? S_OK : STG_E_REVERTED; }
    STDMETHODIMP Revert() override { return Valid() ? S_OK : STG_E_REVERTED; }
    STDMETHODIMP LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    STDMETHODIMP UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    STDMETHODIMP Stat(STATSTG* st, DWORD flag) override
    {
        if (!st)
            return STG_E_INVALIDPOINTER;
        if (!Valid())
            return STG_E_REVERTED;
        FillStat(*m_node, st, flag, m_mode, m_node->name);
        return S_OK;
    }
    STDMETHODIMP Clone(IStream** ppstm) override
    {
        if (!ppstm)
            return STG_E_INVALIDPOINTER;
        *ppstm = nullptr;
        if (!Valid())
            return STG_E_REVERTED;
        // The clone shares the node but has its own position, which starts where this one stands
        // and then moves independently.
        auto* s = new DocStream(m_ctx, m_node, m_mode, m_scope);
        s->m_gen = m_gen;
        s->m_pos = m_pos;
        *ppstm = s;
        return S_OK;
    }

private:
    bool Valid() const { return ScopeValid(m_scope, m_gen); }
    HRESULT CheckLimit(ULONGLONG size) const
    {
        // Version 3 files hold streams below 4 GB.
        if (m_ctx->major == 3 && size > 0xFFFFFFFFULL)
            return STG_E_MEDIUMFULL;
        return size > (ULONGLONG(1) << 46) ? STG_E_MEDIUMFULL : S_OK;
    }
    // Prepares the node for writing up to `end`: checks the limit, makes the bytes writable and
    // lengthens them if needed. It never shortens the stream.
    HRESULT Grow(ULONGLONG end)
    {
        HRESULT hr = CheckLimit(end);
        if (FAILED(hr) || FAILED(hr = m_node->MakeWritable()))
            return hr;
        auto& bytes = m_node->data->Bytes();
        if (end > bytes.size()) {
            try {
                // At least doubling the capacity keeps a long run of small appends from copying
                // all the bytes each time. With a capacity of 1000, an end of 1001 reserves 2000
                // and an end of 5000 reserves 5000.
                if (end > bytes.capacity())
                    bytes.reserve(std::max<size_t>(size_t(end), bytes.capacity() * 2));
                bytes.resize(size_t(end));
            } catch (const std::bad_alloc&) {
                return STG_E_INSUFFICIENTMEMORY;
            }
        }
        return S_OK;
    }

    std::shared_ptr<DocContext> m_ctx;
    std::shared_ptr<Node> m_node;
    DWORD m_mode;
    std::shared_ptr<Scope> m_scope;
    // Generation of m_scope when the stream was opened. It is initialised from m_scope, so it has
    // to stay declared after it.
    unsigned m_gen;
    ULONGLONG m_pos = 0;
};

// ---- enumeration ----

class EnumStatStg final : public ComImpl<IEnumSTATSTG> {
public:
    struct Item {
        std::shared_ptr<Node> node;
    };
    explicit EnumStatStg(std::vector<std::shared_ptr<Node>> items) : m_items(std::move(items)) {}

    STDMETHODIMP Next(ULONG celt, STATSTG* rgelt, ULONG* pceltFetched) override
    {
        if (!rgelt)
            return STG_E_INVALIDPOINTER;
        ULONG n = 0;
        while (n < celt && m_pos < m_items.size()) {
            const Node& node = *m_items[m_pos++];
            // Each entry gets its own allocated name, which the caller frees. The access mode is
            // reported as 0 because these elements have not been opened.
            FillStat(node, &rgelt[n], STATFLAG_DEFAULT, 0, node.name);
            ++n;
        }
        if (pceltFetched)
            *pceltFetched = n;
        // S_FALSE means fewer entries than asked for: with 3 left, a request for 5 returns 3 of
        // them and S_FALSE. Asking for 0 gives S_OK.
        return n == celt ? S_OK : S_FALSE;
    }
    STDMETHODIMP Skip(ULONG celt) override
    {
        // m_pos never passes the number of items, so this cannot wrap. Skipping more than is left
        // stops at the end and returns S_FALSE.
        size_t left = m_items.size() - m_pos;
        m_pos += std::min<size_t>(celt, left);
        return celt <= left ? S_OK : S_FALSE;
    }
    STDMETHODIMP Reset() override
    {
        m_pos = 0;
        return S_OK;
    }
    STDMETHODIMP Clone(IEnumSTATSTG** ppenum) override
    {
        if (!ppenum)
            return STG_E_INVALIDPOINTER;
        auto* e = new EnumStatStg(m_items);
        e->m_pos = m_pos;
        *ppenum = e;
        return S_OK;
    }

private:
    std::vector<std::shared_ptr<Node>> m_items;
    size_t m_pos = 0;
};

// ---- storages ----

HRESULT CopyNodeInto(const Node& from, IStorage* dest, bool skipStorages, bool skipStreams, SNB exclude);

// Three kinds of storage share this class. A root edits the context's working tree; a direct inner
// storage edits its node within that tree; a transacted inner one edits a private copy that Commit
// puts back into the parent's node. m_node is what the methods work on in all three, and
// m_childScope is handed to whatever is opened from here.
class DocStorage final : public ComImpl<IStorage> {
public:
    // The context of a root storage (null for one inside another).
    DocContext* Context() const { return m_root ? m_ctx.get() : nullptr; }
    // The root of a context.
    explicit DocStorage(std::shared_ptr<DocContext> ctx)
        : m_ctx(std::move(ctx)), m_node(m_ctx->working), m_mode(m_ctx->writable ? STGM_READWRITE : STGM_READ),
          m_root(true), m_childScope(m_ctx->rootScope)
    {
        // The constructor reads the finished context, so `working`, `writable` and `transacted`
        // must be set before it runs.
        if (m_ctx->transacted)
            m_mode |= STGM_TRANSACTED;
    }
    // A storage inside another; with STGM_TRANSACTED it works on a copy until Commit.
    DocStorage(std::shared_ptr<DocContext> ctx, std::shared_ptr<Node> parent, std::shared_ptr<Node> node, DWORD mode,
               std::shared_ptr<Scope> scope)
        : m_ctx(std::move(ctx)), m_mode(mode), m_scope(std::move(scope)), m_gen(m_scope->gen)
    {
        if (mode & STGM_TRANSACTED) {
            m_transacted = true;
            m_parentNode = std::move(parent);
            m_nameInParent = node->name;
            // The copy keeps later changes out of the parent until Commit. The new child scope
            // lets Revert end the objects opened from this storage without touching its siblings,
            // while its parent link still carries reverts from above.
            m_node = node->Clone();
            m_childScope = std::make_shared<Scope>();
            m_childScope->parent = m_scope;
            m_childScope->parentGen = m_gen;
        } else {
            m_node = std::move(node);
            // A direct storage has nothing to revert by itself, so its children live and die with
            // the same scope as the storage.
            m_childScope = m_scope;
        }
    }

    ~DocStorage() override
    {
        // Releasing an inner storage writes nothing. Direct changes are already in the tree, and a
        // transacted copy that was not committed is dropped.
        if (!m_root)
            return;
        // A transacted root discards uncommitted changes on release; a direct one saves them here.
        if (m_ctx->writable && !m_ctx->transacted && m_ctx->dirty)
            m_ctx->Save(); // direct mode: the release is the last chance to write
        // Objects still open keep the context in memory through their shared pointer, but from now
        // on they answer STG_E_REVERTED. This comes after the save, and the unlink comes last
        // because a save would bring the name back.
        ++m_ctx->rootScope->gen;
        if (m_ctx->deleteOnRelease && !m_ctx->path.empty())
            ::unlink(m_ctx->path.c_str());
    }

    STDMETHODIMP CreateStream(const OLECHAR* name, DWORD mode, DWORD, DWORD, IStream** ppstm) override
    {
        if (!ppstm)
            return STG_E_INVALIDPOINTER;
        *ppstm = nullptr;
        HRESULT hr = CheckChange(name);
        if (FAILED(hr))
            return hr;
        auto it = m_node->children.find(name);
        if (it != m_node->children.end()) {
            // With STGM_CREATE an element of that name is replaced, whether it is a stream or a
            // storage. An object still open on the old node keeps that node, which is no longer
            // part of the tree.
            if (!(mode & STGM_CREATE))
                return STG_E_FILEALREADYEXISTS;
            m_node->children.erase(it);
        }
        auto node = Node::NewStream(name);
        m_node->children.emplace(node->name, node);
        m_ctx->dirty = true;
        *ppstm = new DocStream(m_ctx, node, mode | STGM_READWRITE, m_childScope);
        return S_OK;
    }
    STDMETHODIMP OpenStream(const OLECHAR* name, void*, DWORD mode, DWORD, IStream** ppstm) override
    {
        if (!ppstm)
            return STG_E_INVALIDPOINTER;
        *ppstm = nullptr;
        HRESULT hr = CheckOpen(name, mode);
        if (FAILED(hr))
            return hr;
        auto it = m_node->children.find(name);
        if (it == m_node->children.end() || it->second->isStorage)
            return STG_E_FILENOTFOUND;
        // Checks the stream's data before handing out an object, so that a failure shows at the
        // open and not at a later read.
        hr = it->second->data->Validate();
        if (FAILED(hr))
            return hr;
        *ppstm = new DocStream(m_ctx, it->second, mode, m_childScope);
        return S_OK;
    }
    STDMETHODIMP CreateStorage(const OLECHAR* name, DWORD mode, DWORD, DWORD, IStorage** ppstg) override
    {
        if (!ppstg)
            return STG_E_INVALIDPOINTER;
        *ppstg = nullptr;
        HRESULT hr = CheckChange(name);
        if (FAILED(hr))
            return hr;
        auto it = m_node->children.find(name);
        if (it != m_node->children.end()) {
            if (!(mode & STGM_CREATE))
                return STG_E_FILEALREADYEXISTS;
            m_node->children.erase(it);
        }
        // The empty storage enters this storage's node at once, even when it is opened transacted.
        // What is put into it then follows its own Commit.
        auto node = Node::NewStorage(name);
        m_node->children.emplace(node->name, node);
        m_ctx->dirty = true;
        *ppstg = new DocStorage(m_ctx, m_node, node, mode | STGM_READWRITE, m_childScope);
        return S_OK;
    }
    STDMETHODIMP OpenStorage(const OLECHAR* name, IStorage*, DWORD mode, SNB, DWORD, IStorage** ppstg) override
    {
        if (!ppstg)
            return STG_E_INVALIDPOINTER;
        *ppstg = nullptr;
        HRESULT hr = CheckOpen(name, mode);
        if (FAILED(hr))
            return hr;
        auto it = m_node->children.find(name);
        if (it == m_node->children.end() || !it->second->isStorage)
            return STG_E_FILENOTFOUND;
        *ppstg = new DocStorage(m_ctx, m_node, it->second, mode, m_childScope);
        return S_OK;
    }
    STDMETHODIMP CopyTo(DWORD ciidExclude, const IID* rgiidExclude, SNB snbExclude, IStorage* dest) override
    {
        if (!dest)
            return STG_E_INVALIDPOINTER;
        if (!Valid())
            return STG_E_REVERTED;
        // The exclusions apply to the direct elements of this storage. CopyNodeInto passes no
        // exclusions on when it descends.
        bool skipStorages = false, skipStreams = false;
        for (DWORD i = 0; rgiidExclude && i < ciidExclude; ++i) {
            skipStorages |= rgiidExclude[i] == IID_IStorage;
            skipStreams |= rgiidExclude[i] == IID_IStream;
        }
        // A snapshot, so that copying into a storage of our own tree cannot feed itself.
        std::shared_ptr<Node> snapshot = m_node->Clone();
        return CopyNodeInto(*snapshot, dest, skipStorages, skipStreams, snbExclude);
    }
    STDMETHODIMP MoveElementTo(const OLECHAR* name, IStorage* dest, const OLECHAR* newName, DWORD flags) override
    {
        if (!dest)
            return STG_E_INVALIDPOINTER;
        if (!Valid())
            return STG_E_REVERTED;
        HRESULT hr = CheckElementName(name);
        if (FAILED(hr) || FAILED(hr = CheckElementName(newName)))
            return hr;
        auto it = m_node->children.find(name);
        if (it == m_node->children.end())
            return STG_E_FILENOTFOUND;
        // Checked before anything is copied, so a move that could not remove its source leaves the
        // destination untouched.
        if (flags == STGMOVE_MOVE && !WantsWrite(m_mode))
            return STG_E_ACCESSDENIED;
        std::shared_ptr<Node> element = it->second->Clone();
        const DWORD create = STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
        if (element->isStorage) {
            // An element already at the destination under that name is replaced as a whole,
            // because of STGM_CREATE, and is not merged as CopyNodeInto does for storages further
            // down.
            IStorage* sub = nullptr;
            hr = dest->CreateStorage(newName, create, 0, 0, &sub);
            if (FAILED(hr))
                return hr;
            hr = CopyNodeInto(*element, sub, false, false, nullptr);
            sub->Release();
        } else {
            // CopyNodeInto copies the children of a storage, so a lone stream is put into a
            // temporary one. It goes in under the new name, since the map key is the name used at
            // the destination.
            Node holder;
            holder.isStorage = true;
            element->name = newName;
            holder.children.emplace(element->name, element);
            hr = CopyNodeInto(holder, dest, false, false, nullptr);
        }
        if (FAILED(hr))
            return hr;
        // The source goes last, after the copy has succeeded; a failed copy leaves it in place.
        // Flags other than STGMOVE_MOVE copy.
        return flags == STGMOVE_MOVE ? DestroyElement(name) : S_OK;
    }
    STDMETHODIMP Commit(DWORD) override
    {
        if (!Valid())
            return STG_E_REVERTED;
        if (!WantsWrite(m_mode))
            return S_OK;
        // Puts a second copy into the parent's node, so that later changes here stay private until
        // the next Commit. The file itself is not written: that waits for the root, and for each
        // transacted storage in between to commit too. Streams open from here stay valid, because
        // no generation changes.
        if (m_transacted) {
            auto copy = m_node->Clone();
            m_parentNode->children.insert_or_assign(copy->name, copy);
            m_ctx->dirty = true;
            return S_OK;
        }
        // A direct inner storage changed the shared tree as it went and has nothing to hand over.
        if (!m_root)
            return S_OK;
        if (!m_ctx->dirty)
            return S_OK;
        return m_ctx->Save();
    }
    STDMETHODIMP Revert() override
    {
        if (!Valid())
            return STG_E_REVERTED;
        if (m_transacted) {
            // Goes back to what the parent holds now, which is the last committed state. If the
            // element has been removed from the parent, the storage goes on as an empty one.
            auto it = m_parentNode->children.find(m_nameInParent);
            m_node = it != m_parentNode->children.end() ? it->second->Clone() : Node::NewStorage(m_nameInParent);
            // Ends the streams and storages opened from the discarded copy. This storage is
            // checked against m_scope, not m_childScope, and stays usable.
            ++m_childScope->gen;
            return S_OK;
        }
        if (!m_root || !m_ctx->transacted)
            return S_OK;
        m_ctx->working = m_ctx->base ? m_ctx->base->Clone() : Node::NewStorage(u"Root Entry");
        // The root has to edit the very tree that Save writes, so both pointers move together.
        m_node = m_ctx->working;
        m_ctx->dirty = false;
        ++m_ctx->rootScope->gen;
        return S_OK;
    }
    STDMETHODIMP EnumElements(DWORD, void*, DWORD, IEnumSTATSTG** ppenum) override
    {
        if (!ppenum)
            return STG_E_INVALIDPOINTER;
        *ppenum = nullptr;
        if (!Valid())
            return STG_E_REVERTED;
        std::vector<std::shared_ptr<Node>> items;
        items.reserve(m_node->children.size());
        for (const auto& [name, child] : m_node->children)
            items.push_back(child);
        *ppenum = new EnumStatStg(std::move(items));
        return S_OK;
    }
    STDMETHODIMP DestroyElement(const OLECHAR* name) override
    {
        HRESULT hr = CheckChange(name);
        if (FAILED(hr))
            return hr;
        auto it = m_node->children.find(name);
        if (it == m_node->children.end())
            return STG_E_FILENOTFOUND;
        m_node->children.erase(it);
        m_ctx->dirty = true;
        return S_OK;
    }
    STDMETHODIMP RenameElement(const OLECHAR* oldName, const OLECHAR* newName) override
    {
        HRESULT hr = CheckChange(oldName);
        if (FAILED(hr) || FAILED(hr = CheckElementName(newName)))
            return hr;
        // The element is looked up by its old name before the new one is examined, so a missing
        // element is reported as such even if the new name is taken.
        auto it = m_node->children.find(oldName);
        if (it == m_node->children.end())
            return STG_E_FILENOTFOUND;
        // A new name that compares equal to the old one finds the element itself and must not
        // count as a clash.
        if (m_node->children.count(newName) && CompareNames(oldName, newName) != 0)
            return STG_E_ACCESSDENIED;
        // A map key cannot be changed in place, so the entry is taken out, given its new key and
        // put back. The Node stays the same object, and streams open on it carry on. Key and node
        // name have to agree, because Stat reads the name from the node.
        auto handle = m_node->children.extract(it);
        handle.key() = newName;
        handle.mapped()->name = newName;
        m_node->children.insert(std::move(handle));
        m_ctx->dirty = true;
        return S_OK;
    }
    STDMETHODIMP SetElementTimes(const OLECHAR* name, const FILETIME* pctime, const FILETIME* patime,
                                 const FILETIME* pmtime) override
    {
        (void)patime; // the format keeps no access time
        if (!Valid())
            return STG_E_REVERTED;
        if (!WantsWrite(m_mode))
            return STG_E_ACCESSDENIED;
        // Without a name the times are set on this storage itself. A null time leaves the stored
        // one as it is.
        Node* target = m_node.get();
        if (name) {
            auto it = m_node->children.find(name);
            if (it == m_node->children.end())
                return STG_E_FILENOTFOUND;
            target = it->second.get();
        }
        if (pctime)
            target->ctime = *pctime;
        if (pmtime)
            target->mtime = *pmtime;
        m_ctx->dirty = true;
        return S_OK;
    }
    STDMETHODIMP SetClass(REFCLSID clsid) override
    {
        HRESULT hr = CheckWritable();
        if (FAILED(hr))
            return hr;
        m_node->clsid = clsid;
        m_ctx->dirty = true;
        return S_OK;
    }
    STDMETHODIMP SetStateBits(DWORD bits, DWORD mask) override
    {
        HRESULT hr = CheckWritable();
        if (FAILED(hr))
            return hr;
        // Changes the bits selected by the mask and keeps the rest. With 0x0F stored, bits 0x30
        // and mask 0x3C give (0x0F & ~0x3C) | 0x30 = 0x33.
        m_node->stateBits = (m_node->stateBits & ~mask) | (bits & mask);
        m_ctx->dirty = true;
        return S_OK;
    }
    STDMETHODIMP Stat(STATSTG* st, DWORD flag) override
    {
        if (!st)
            return STG_E_INVALIDPOINTER;
        if (!Valid())
            return STG_E_REVERTED;
        // A root reports the name it was opened by, since its node is merely called "Root Entry"
        // when it is created here.
        FillStat(*m_node, st, flag, m_mode, m_root ? std::u16string_view(m_ctx->displayName) : m_node->name);
        return S_OK;
    }

private:
    // A root has no scope above it, so its own Revert does not invalidate it.
    bool Valid() const { return m_root || ScopeValid(m_scope, m_gen); }
    // The three checks build on each other: this one tests scope and access, CheckChange adds the
    // element's name, and CheckOpen asks for write access only if the element is to be opened for
    // writing. A reverted object is reported before a lack of access or a bad name.
    HRESULT CheckWritable() const
    {
        if (!Valid())
            return STG_E_REVERTED;
        return WantsWrite(m_mode) ? S_OK : STG_E_ACCESSDENIED;
    }
    HRESULT CheckChange(const OLECHAR* name) const
    {
        HRESULT hr = CheckWritable();
        return FAILED(hr) ? hr : CheckElementName(name);
    }
    HRESULT CheckOpen(const OLECHAR* name, DWORD mode) const
    {
        if (!Valid())
            return STG_E_REVERTED;
        HRESULT hr = CheckElementName(name);
        if (FAILED(hr))
            return hr;
        return WantsWrite(mode) && !WantsWrite(m_mode) ? STG_E_ACCESSDENIED : S_OK;
    }

    std::shared_ptr<DocContext> m_ctx;
    std::shared_ptr<Node> m_node;
    DWORD m_mode;
    bool m_root = false;
    std::shared_ptr<Scope> m_scope;
    unsigned m_gen = 0;
    // Equal to rootScope in a root, to m_scope in a direct inner storage, and a scope of its own
    // in a transacted one.
    std::shared_ptr<Scope> m_childScope;
    bool m_transacted = false;
    // Set, together with the name below, in transacted inner storages; Commit writes to this node
    // and Revert reads from it.
    std::shared_ptr<Node> m_parentNode;
    std::u16string m_nameInParent;
};

bool Excluded(SNB exclude, const std::u16string& name)
{
    // The list ends with a null pointer, and a null list excludes nothing.
    for (SNB p = exclude; p && *p; ++p)
        if (CompareNames(*p, name) == 0)
            return true;
    return false;
}

// Copies through a buffer of at most 1 MiB. The target is any IStream, so a write that takes fewer
// bytes than offered counts as an error.
HRESULT CopyStreamBytes(const Node& from, IStream* to)
{
    ULONGLONG size = from.data->Size();
    std::vector<BYTE> buffer(size_t(std::min<ULONGLONG>(size, 1 << 20)));
    ULONGLONG pos = 0;
    while (pos < size) {
        ULONG chunk = ULONG(std::min<ULONGLONG>(size - pos, buffer.size()));
        ULONG got = 0;
        HRESULT hr = from.data->ReadAt(pos, buffer.data(), chunk, &got);
        if (FAILED(hr))
            return hr;
        ULONG put = 0;
        hr = to->Write(buffer.data(), got, &put);
        if (FAILED(hr))
            return hr;
        // A read that succeeds but brings nothing would leave `pos` where it is and repeat the
        // loop for ever, so it ends the copy too.
        if (put != got || got == 0)
            return STG_E_WRITEFAULT;
        pos += got;
    }
    return S_OK;
}

// Adds the elements of a node to any IStorage, using that interface alone, so the destination need
// not come from this code. Streams are replaced and storages merged. There is no undo: an error
// leaves the elements copied so far, and `dest` itself is not committed here.
HRESULT CopyNodeInto(const Node& from, IStorage* dest, bool skipStorages, bool skipStreams, SNB exclude)
{
    const DWORD create = STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
    for (const auto& [name, child] : from.children) {
        if (Excluded(exclude, name) || (child->isStorage ? skipStorages : skipStreams))
            continue;
        HRESULT hr;
        if (child->isStorage) {
            // An existing storage of the same name takes the copy's elements.
            IStorage* sub = nullptr;
            // Opening fails if there is no such element or if it is a stream; the create call then
            // makes a new storage and, with STGM_CREATE, takes the place of the stream.
            hr = dest->OpenStorage(name.c_str(), nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, nullptr, 0, &sub);
            if (FAILED(hr))
                hr = dest->CreateStorage(name.c_str(), create, 0, 0, &sub);
            if (FAILED(hr))
                return hr;
            hr = CopyNodeInto(*child, sub, false, false, nullptr);
            if (SUCCEEDED(hr))
                hr = sub->SetClass(child->clsid);
            // The full mask replaces all state bits, so a storage that already existed ends up
            // with exactly those of the source.
            if (SUCCEEDED(hr))
                hr = sub->SetStateBits(child->stateBits, 0xFFFFFFFF);
            // The destination may treat its inner storages as transacted, in which case the copied
            // elements would be lost on Release without this.
            if (SUCCEEDED(hr))
                hr = sub->Commit(STGC_DEFAULT);
            sub->Release();
        } else {
            IStream* stream = nullptr;
            hr = dest->CreateStream(name.c_str(), create, 0, 0, &stream);
            if (FAILED(hr))
                return hr;
            hr = CopyStreamBytes(*child, stream);
            stream->Release();
        }
        if (FAILED(hr))
            return hr;
    }
    // A source without a class leaves the class that the destination already has.
    if (from.clsid != CLSID_NULL)
        return dest->SetClass(from.clsid);
    return S_OK;
}

// Turns errno into a storage error. A value without a case of its own comes out as
// STG_E_FILENOTFOUND.
HRESULT FileError(int err)
{
    switch (err) {
    case ENOENT:
    case ENOTDIR:
        return STG_E_FILENOTFOUND;
    case EACCES:
    case EPERM:
    case EROFS:
        return STG_E_ACCESSDENIED;
    case EMFILE:
    case ENFILE:
        return STG_E_TOOMANYOPENFILES;
    default:
        return STG_E_FILENOTFOUND;
    }
}

// Common part of StgCreateDocfile and StgCreateStorageEx. Without a name the context has no
// `path`, so saves go through SaveToLockBytes into the scratch file; with one they replace the
// file at `path`. On an early return the shared pointer cleans up the context.
HRESULT CreateOnFile(const WCHAR* name, DWORD mode, WORD major, IStorage** ppstg)
{
    if (!ppstg)
        return STG_E_INVALIDPOINTER;
    *ppstg = nullptr;
    auto ctx = std::make_shared<DocContext>();
    ctx->writable = true;
    ctx->transacted = (mode & STGM_TRANSACTED) != 0;
    ctx->major = major;
    ctx->deleteOnRelease = (mode & STGM_DELETEONRELEASE) != 0;
    bool exists = false;
    if (!name) {
        // A scratch file of its own, unlinked at once: it goes with its last handle even when the
        // process is killed, and nobody else reaches it by name.
        const char* tmp = std::getenv("TMPDIR");
        // TMPDIR is used only if it is an absolute path; otherwise the file goes to /tmp.
        std::string temp = std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/qvstg.XXXXXX";
        int fd = ::mkostemp(temp.data(), O_CLOEXEC);
        if (fd < 0)
            return FileError(errno);
        ::unlink(temp.c_str());
        ctx->bytes = NewFileLockBytes(fd, true);
        ctx->displayName = AsciiToUtf16(temp);
    } else {
        ctx->path = PathToUtf8(name);
        ctx->displayName = name;
        struct stat info;
        exists = ::stat(ctx->path.c_str(), &info) == 0;
        // An existing file is refused unless the caller allows replacing it with STGM_CREATE.
        if (exists && !(mode & STGM_CREATE))
            return STG_E_FILEALREADYEXISTS;
    }
    ctx->working = Node::NewStorage(u"Root Entry");
    // Gives a transacted root an empty state to go back to before its first commit.
    if (ctx->transacted)
        ctx->base = ctx->working->Clone();
    // A new file exists from the start; an existing one stays untouched until the first save.
    if (!exists) {
        // Writes an empty image at once, so an unwritable directory or a full disk is reported by
        // the creating call.
        HRESULT hr = ctx->Save();
        if (FAILED(hr))
            return hr;
    } else {
        // Marks the empty tree as unsaved, so that a Commit, or the release in direct mode,
        // replaces the old file even if nothing was added.
        ctx->dirty = true;
    }
    *ppstg = new DocStorage(ctx);
    return S_OK;
}

} // namespace

} // namespace qvcom::storage

using namespace qvcom::storage;

HRESULT StgCreateDocfile(const WCHAR* pwcsName, DWORD grfMode, DWORD, IStorage** ppstgOpen)
{
    return CreateOnFile(pwcsName, grfMode, 3, ppstgOpen);
}

// Builds a storage in a separate file that does not touch the named one until
// StgReplaceWithDocfile. The order is: fill it, Commit the root, then replace. If it is released
// without that last step, the target stays as it was and the new bytes are dropped.
HRESULT qvcom::StgCreateReplacingDocfile(const WCHAR* pwcsName, IStorage** ppstgOpen)
{
    if (!ppstgOpen)
        return STG_E_INVALIDPOINTER;
    *ppstgOpen = nullptr;
    if (!pwcsName || !*pwcsName)
        return STG_E_INVALIDNAME;
    auto ctx = std::make_shared<DocContext>();
    ctx->writable = true;
    ctx->transacted = true;
    // The name goes into `target` and `path` stays empty. Commit thus writes into the separate
    // file through SaveToLockBytes instead of renaming over the target.
    ctx->target = PathToUtf8(pwcsName);
    ctx->displayName = pwcsName;
    const size_t slash = ctx->target.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string(".") : ctx->target.substr(0, slash + 1);
    const std::string leaf = slash == std::string::npos ? ctx->target : ctx->target.substr(slash + 1);
    int fd = -1;
    // Naming an unnamed file later goes through /proc.
    if (::access("/proc/self/fd", X_OK) == 0) {
        fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return FileError(errno);
    }
    if (fd < 0) {
        std::string temp = dir + (dir.back() == '/' ? "" : "/") + ".~" + leaf + ".XXXXXX";
        fd = ::mkostemp(temp.data(), O_CLOEXEC);
        if (fd < 0)
            return FileError(errno);
        // Recorded only once the file exists, because the context's destructor unlinks whatever
        // name is stored here.
        ctx->temp = temp;
    }
    // As in SaveToFile, the file takes the mode of the one it is to replace, or 0644 if there is
    // none yet.
    struct stat old;
    ::fchmod(fd, ::stat(ctx->target.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644);
    // Kept beside the lock bytes because the sync and the naming in StgReplaceWithDocfile need the
    // descriptor itself.
    ctx->fd = fd;
    ctx->bytes = NewFileLockBytes(fd, true);
    ctx->working = Node::NewStorage(u"Root Entry");
    ctx->base = ctx->working->Clone();
    // Nothing has been written yet. The first Commit therefore writes an image even for an empty
    // storage, and replacing before that Commit is refused.
    ctx->dirty = true;
    *ppstgOpen = new DocStorage(ctx);
    return S_OK;
}

HRESULT qvcom::StgReplaceWithDocfile(IStorage* pstg)
{
    // Accepts only a root made by StgCreateReplacingDocfile. A null pointer, another
    // implementation's object, an inner storage or an ordinary root yields no context or an empty
    // `target`, and is refused with the same error as a second call.
    auto* storage = dynamic_cast<DocStorage*>(pstg);
    DocContext* ctx = storage ? storage->Context() : nullptr;
    if (!ctx || ctx->target.empty() || ctx->placed)
        return STG_E_INVALIDPARAMETER;
    if (ctx->dirty)
        return STG_E_REVERTED; // the last changes were not committed
    // Forces the committed image to disk before it takes over the target's name.
    if (FileOperationFailsForTesting() || ::fsync(ctx->fd) != 0)
        return STG_E_WRITEFAULT;
    SaveWrittenForTesting();
    // The unnamed file gets a name of its own beside the target only to be renamed over it.
    if (ctx->temp.empty()) {
        const std::string self = "/proc/self/fd/" + std::to_string(ctx->fd);
        const size_t slash = ctx->target.rfind('/');
        // Same naming pattern as in SaveToFile: "/data/a.doc" gives "/data/.~a.doc.", and a bare
        // "a.doc" gives ".~a.doc." in the current directory.
        const std::string stem = (slash == std::string::npos ? std::string() : ctx->target.substr(0, slash + 1)) + ".~" +
                                 (slash == std::string::npos ? ctx->target : ctx->target.substr(slash + 1)) + ".";
        static std::mt19937 rng{std::random_device{}()};
        for (int attempt = 0; attempt < 16 && ctx->temp.empty(); ++attempt) {
            char suffix[32];
            std::snprintf(suffix, sizeof suffix, "%d-%08x", int(::getpid()), unsigned(rng()));
            const std::string name = stem + suffix;
            if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
                ctx->temp = name;
            else if (errno != EEXIST)
                return FileError(errno);
        }
        if (ctx->temp.empty())
            return STG_E_WRITEFAULT;
    }
    const bool fails = FileOperationFailsForTesting();
    if (fails || ::rename(ctx->temp.c_str(), ctx->target.c_str()) != 0) {
        // The error is worked out before unlink, which may overwrite errno.
        const HRESULT hr = fails ? STG_E_WRITEFAULT : FileError(errno);
        // The name made for the rename goes; the unnamed bytes stay with the storage.
        ::unlink(ctx->temp.c_str());
        ctx->temp.clear();
        return hr;
    }
    // The rename has used up the temporary name. Clearing it and setting `placed` keeps the
    // destructor from unlinking anything.
    ctx->placed = true;
    ctx->temp.clear();
    return S_OK;
}

HRESULT StgCreateStorageEx(const WCHAR* pwcsName, DWORD grfMode, DWORD stgfmt, DWORD, STGOPTIONS* pStgOptions,
                           void*, REFIID riid, void** ppObjectOpen)
{
    if (!ppObjectOpen)
        return STG_E_INVALIDPOINTER;
    *ppObjectOpen = nullptr;
    if (stgfmt != STGFMT_DOCFILE && stgfmt != STGFMT_STORAGE)
        return STG_E_INVALIDPARAMETER;
    if (riid != IID_IStorage && riid != IID_IUnknown)
        return E_NOINTERFACE;
    // Version 4 needs both usVersion of at least 2 and a sector size of 4096. A size of 512 or 0,
    // or no options at all, gives version 3. Asking for 4096 with usVersion 1 matches neither case
    // and is refused.
    WORD major = 3;
    if (pStgOptions && pStgOptions->usVersion >= 2 && pStgOptions->ulSectorSize == 4096)
        major = 4;
    else if (pStgOptions && pStgOptions->ulSectorSize != 512 && pStgOptions->ulSectorSize != 0)
        return STG_E_INVALIDPARAMETER;
    IStorage* stg = nullptr;
    // `stg` stays null if creation fails, so the result can be stored before `hr` is looked at.
    HRESULT hr = CreateOnFile(pwcsName, grfMode, major, &stg);
    *ppObjectOpen = stg;
    return hr;
}

HRESULT StgOpenStorage(const WCHAR* pwcsName, IStorage*, DWORD grfMode, SNB, DWORD, IStorage** ppstgOpen)
{
    if (!ppstgOpen)
        return STG_E_INVALIDPOINTER;
    *ppstgOpen = nullptr;
    if (!pwcsName)
        return STG_E_INVALIDNAME;
    auto ctx = std::make_shared<DocContext>();
    ctx->writable = WantsWrite(grfMode);
    // Set before Load, which keeps a separate base tree only for a transacted root.
    ctx->transacted = (grfMode & STGM_TRANSACTED) != 0;
    ctx->path = PathToUtf8(pwcsName);
    ctx->displayName = pwcsName;
    ctx->deleteOnRelease = (grfMode & STGM_DELETEONRELEASE) != 0;
    // The file is opened for writing right away when the mode asks for it, so missing permission
    // shows here and not at the first save.
    int fd = ::open(ctx->path.c_str(), (ctx->writable ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (fd < 0)
        return FileError(errno);
    struct stat info;
    // Directories, pipes and devices are turned away. No lock bytes object holds the descriptor
    // yet, so it is closed by hand here; after NewFileLockBytes the object takes care of it.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return STG_E_FILENOTFOUND;
    }
    ILockBytes* bytes = NewFileLockBytes(fd, ctx->writable);
    HRESULT hr = ctx->Load(bytes);
    // Load took its own reference if it succeeded. If it failed, this release lets go of the file.
    bytes->Release();
    if (FAILED(hr))
        return hr;
    *ppstgOpen = new DocStorage(ctx);
    return S_OK;
}

HRESULT StgIsStorageFile(const WCHAR* pwcsName)
{
    if (!pwcsName)
        return STG_E_INVALIDNAME;
    int fd = ::open(PathToUtf8(pwcsName).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return FileError(errno);
    ILockBytes* bytes = NewFileLockBytes(fd, false);
    HRESULT hr = CompoundImage::HasSignature(bytes);
    bytes->Release();
    return hr;
}

HRESULT StgIsStorageILockBytes(ILockBytes* plkbyt)
{
    if (!plkbyt)
        return STG_E_INVALIDPOINTER;
    return CompoundImage::HasSignature(plkbyt);
}

HRESULT StgCreateDocfileOnILockBytes(ILockBytes* plkbyt, DWORD grfMode, DWORD, IStorage** ppstgOpen)
{
    if (!ppstgOpen || !plkbyt)
        return STG_E_INVALIDPOINTER;
    *ppstgOpen = nullptr;
    STATSTG st{};
    // Lock bytes that already hold data are overwritten only with STGM_CREATE. If Stat fails, the
    // size is unknown and creation goes ahead.
    if (SUCCEEDED(plkbyt->Stat(&st, STATFLAG_NONAME)) && st.cbSize.QuadPart > 0 && !(grfMode & STGM_CREATE))
        return STG_E_FILEALREADYEXISTS;
    auto ctx = std::make_shared<DocContext>();
    ctx->writable = true;
    ctx->transacted = (grfMode & STGM_TRANSACTED) != 0;
    // The caller keeps its own reference; this one belongs to the context, which releases it in
    // its destructor.
    plkbyt->AddRef();
    ctx->bytes = plkbyt;
    ctx->working = Node::NewStorage(u"Root Entry");
    if (ctx->transacted)
        ctx->base = ctx->working->Clone();
    // An empty image is written at once, so the bytes form a compound file from the start and
    // write errors surface here.
    HRESULT hr = ctx->Save();
    if (FAILED(hr))
        return hr;
    *ppstgOpen = new DocStorage(ctx);
    return S_OK;
}

HRESULT StgOpenStorageOnILockBytes(ILockBytes* plkbyt, IStorage*, DWORD grfMode, SNB, DWORD, IStorage** ppstgOpen)
{
    if (!ppstgOpen || !plkbyt)
        return STG_E_INVALIDPOINTER;
    *ppstgOpen = nullptr;
    auto ctx = std::make_shared<DocContext>();
    ctx->writable = WantsWrite(grfMode);
    ctx->transacted = (grfMode & STGM_TRANSACTED) != 0;
    // Load takes its own reference to the caller's object. No display name is set on this route,
    // so Stat on the root returns an empty name.
    HRESULT hr = ctx->Load(plkbyt);
    if (FAILED(hr))
        return hr;
    *ppstgOpen = new DocStorage(ctx);
    return S_OK;
}
