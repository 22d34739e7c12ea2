#include "servers/pptconv/record/PptReader.h"

#include "platform/com/StgApi.h"
#include "platform/user/WinUser.h"

#include <algorithm>
#include <new>

namespace pptconv {

namespace {
constexpr HRESULT kPowerPoint95 = static_cast<HRESULT>(0x8007000B);
// ERROR_FILE_ENCRYPTED as an HRESULT: the presentation is encrypted under a password.
constexpr HRESULT kEncrypted = static_cast<HRESULT>(0x80071770);
// The current user atom's header token of a presentation encrypted under a password.
constexpr DWORD kEncryptedToken = 0xF3D1C4DF;
// Streams larger than a compound file can sensibly hold are taken as damage.
constexpr ULONGLONG kMaxStream = 0x7FFFFFFF;
} // namespace

CPPTReader::CPPTReader(IStorage* storage) : m_storage(storage)
{
    if (m_storage)
        m_storage->AddRef();
}

CPPTReader::CPPTReader(std::u16string fileName) : m_fileName(std::move(fileName)) {}

CPPTReader::~CPPTReader()
{
    if (m_storage)
        m_storage->Release();
}

const CPPTBaseObj* CPPTReader::RecordAt(DWORD offset) const
{
    auto it = m_byOffset.find(offset);
    if (it != m_byOffset.end())
        return it->second;
    // Past a run of zeros that ended the walk (files saved in place pad the stream to the next
    // 4 KiB before an edit's records), the records the persist directory names are read where
    // it names them. Inside what the walk covered, an offset that starts no record names none.
    if (offset < m_walkEnd || offset >= m_document.size())
        return nullptr;
    auto record = MakeRecord(std::span<const BYTE>(m_document).subspan(offset));
    if (!record || record->Type() == 0 || !record->Parse(0, offset).ok())
        return nullptr;
    const CPPTBaseObj* found = record.get();
    m_byOffset[offset] = found;
    m_lateRecords.push_back(std::move(record));
    return found;
}

HRESULT CPPTReader::ReadStream(IStorage* stg, const char16_t* name, std::vector<BYTE>& out)
{
    IStream* stream = nullptr;
    HRESULT hr = stg->OpenStream(name, nullptr, STGM_SHARE_EXCLUSIVE, 0, &stream);
    if (FAILED(hr) || !stream)
        return FAILED(hr) ? hr : E_FAIL;
    STATSTG st{};
    hr = stream->Stat(&st, STATFLAG_NONAME);
    if (FAILED(hr)) {
        stream->Release();
        return hr;
    }
    if (st.cbSize.QuadPart > kMaxStream) {
        stream->Release();
        m_diag = ReadResult::Damaged("stream too large", "", 0);
        return STG_E_DOCFILECORRUPT;
    }
    // The size is the directory entry's word, not the file's: a damaged entry claims gigabytes in
    // a file of a few kilobytes. The buffer grows a slice at a time with what the stream gives.
    constexpr size_t kSlice = size_t(1) << 20;
    const size_t want = static_cast<size_t>(st.cbSize.QuadPart);
    out.clear();
    hr = S_OK;
    try {
        if (m_failAlloc) {
            m_failAlloc = false;
            throw std::bad_alloc();
        }
        while (out.size() < want) {
            const size_t at = out.size();
            const size_t n = std::min(kSlice, want - at);
            out.resize(at + n);
            ULONG got = 0;
            hr = stream->Read(out.data() + at, static_cast<ULONG>(n), &got);
            // A short read keeps only what arrived: the record walk must not see unread zeros as
            // data. A failed read keeps nothing.
            if (FAILED(hr)) {
                out.clear();
                break;
            }
            out.resize(at + std::min<size_t>(got, n));
            if (got < n)
                break;
        }
    } catch (const std::bad_alloc&) {
        MessageBoxW(nullptr, u"Insufficient memory! Please close some programs, and try again!", u"Error",
                    MB_ICONERROR);
        stream->Release();
        out.clear();
        return STG_E_INSUFFICIENTMEMORY;
    }
    stream->Release();
    return S_OK;
}

HRESULT CPPTReader::Read()
{
    m_diag = ReadResult::Ok();
    IStorage* stg = m_storage;
    bool opened = false;
    if (!stg) {
        if (StgIsStorageFile(m_fileName.c_str()) != S_OK)
            return S_OK;
        if (FAILED(StgOpenStorage(m_fileName.c_str(), nullptr, STGM_TRANSACTED, nullptr, 0, &stg)) || !stg) {
            stg = nullptr;
            if (FAILED(StgOpenStorage(m_fileName.c_str(), nullptr, STGM_TRANSACTED | STGM_SHARE_DENY_WRITE, nullptr,
                                      0, &stg)))
                stg = nullptr;
        }
        if (!stg)
            return S_OK;
        opened = true;
    }
    auto done = [&](HRESULT hr) {
        if (opened)
            stg->Release();
        if (m_storage) {
            m_storage->Release();
            m_storage = nullptr;
        }
        return hr;
    };

    for (const char16_t* old : {u"Header", u"Text_Content"}) {
        IStream* s = nullptr;
        if (SUCCEEDED(stg->OpenStream(old, nullptr, STGM_SHARE_EXCLUSIVE, 0, &s)) && s) {
            s->Release();
            m_diag = {kPowerPoint95, "a PowerPoint 95 file", "", 0};
            return done(kPowerPoint95);
        }
    }
    // An encrypted presentation's records are ciphertext: read as records they give nothing
    // (or garbage), so it is refused saying why.
    if (FAILED(ReadStream(stg, u"Current User", m_currentUser)))
        m_currentUser.clear();
    if (m_currentUser.size() >= 16 &&
        (DWORD(m_currentUser[12]) | DWORD(m_currentUser[13]) << 8 | DWORD(m_currentUser[14]) << 16 |
         DWORD(m_currentUser[15]) << 24) == kEncryptedToken) {
        m_diag = {kEncrypted, "encrypted under a password", "Current User", 12};
        return done(kEncrypted);
    }
    HRESULT hr = ReadStream(stg, u"PowerPoint Document", m_document);
    if (FAILED(hr)) {
        if (m_diag.ok())
            m_diag = {hr, "the document stream cannot be read", "PowerPoint Document", 0};
        return done(hr);
    }
    ReadResult walk = WalkRecords(m_document, "PowerPoint Document", [&](size_t at, std::unique_ptr<CPPTBaseObj> r) {
        m_byOffset[static_cast<DWORD>(at)] = r.get();
        m_walkEnd = std::max<size_t>(m_walkEnd, at + kRecordHeaderSize + r->Length());
        m_docRecords.push_back(std::move(r));
    });
    if (SUCCEEDED(ReadStream(stg, u"Pictures", m_pictures)) && !m_pictures.empty()) {
        ReadResult pics = WalkRecords(m_pictures, "Pictures",
                                      [&](size_t, std::unique_ptr<CPPTBaseObj> r) { m_picRecords.push_back(std::move(r)); });
        (void)pics; // pictures are looked up by offset later; damage there drops only those pictures
    }
    // A record damaged within (a child running past its container, as fuzzed and cut files
    // have) keeps what it holds before the damage; a record whose own length runs past the
    // stream leaves the stream's end unknown and the file is refused.
    if (!walk.ok() && !walk.within) {
        m_diag = walk;
        return done(walk.hr);
    }
    return done(S_OK);
}

} // namespace pptconv
