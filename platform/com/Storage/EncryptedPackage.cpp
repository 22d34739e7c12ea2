#include "platform/com/EncryptedPackage.h"

#include "platform/com/StgApi.h"
#include "support/xmlsafe/XmlSafe.h"

#include <libxml/tree.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>

namespace qvcom {

bool IsEncryptedPackageFile(const WCHAR* path)
{
    if (!path || StgIsStorageFile(path) != S_OK)
        return false;
    IStorage* stg = nullptr;
    if (FAILED(StgOpenStorage(path, nullptr, STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0, &stg)) || !stg)
        return false;
    // The streams are named in the directory; whether the encrypted one reads whole does not
    // matter here.
    bool found = true;
    for (const char16_t* name : {u"EncryptionInfo", u"EncryptedPackage"}) {
        IStream* stream = nullptr;
        const HRESULT hr = stg->OpenStream(name, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stream);
        if (stream)
            stream->Release();
        if (hr == STG_E_FILENOTFOUND || hr == STG_E_PATHNOTFOUND || (FAILED(hr) && hr != STG_E_DOCFILECORRUPT))
            found = false;
    }
    stg->Release();
    return found;
}

namespace {

using Bytes = std::vector<BYTE>;

// Agile encryption: the version (4.4) and its flags, then the description as XML.
constexpr BYTE kAgileHeader[8] = {4, 0, 4, 0, 0x40, 0, 0, 0};
constexpr size_t kSegment = 4096;       // the package is encrypted in segments of this size
constexpr unsigned kMaxSpinCount = 10000000; // the most the format allows
constexpr ULONG kMaxStream = 1u << 30;
// What each key derived from the password decrypts.
constexpr BYTE kVerifierInputBlock[8] = {0xfe, 0xa7, 0xd2, 0x76, 0x3b, 0x4b, 0x9e, 0x79};
constexpr BYTE kVerifierHashBlock[8] = {0xd7, 0xaa, 0x0f, 0x6d, 0x30, 0x61, 0x34, 0x4e};
constexpr BYTE kKeyValueBlock[8] = {0x14, 0x6e, 0x0b, 0xe7, 0xab, 0xac, 0xd0, 0xd6};

struct MdFree {
    void operator()(EVP_MD_CTX* c) const noexcept { EVP_MD_CTX_free(c); }
};
struct CipherFree {
    void operator()(EVP_CIPHER_CTX* c) const noexcept { EVP_CIPHER_CTX_free(c); }
};

const EVP_MD* DigestNamed(std::string_view name)
{
    if (name == "SHA1")
        return EVP_sha1();
    if (name == "SHA256")
        return EVP_sha256();
    if (name == "SHA384")
        return EVP_sha384();
    if (name == "SHA512")
        return EVP_sha512();
    return nullptr;
}

const EVP_CIPHER* AesCbc(size_t keyBytes)
{
    switch (keyBytes) {
    case 16: return EVP_aes_128_cbc();
    case 24: return EVP_aes_192_cbc();
    case 32: return EVP_aes_256_cbc();
    default: return nullptr;
    }
}

// One parameter set: the package's key data or the password's encrypted key.
struct Params {
    const EVP_MD* md = nullptr;
    size_t blockSize = 0;
    size_t keyBytes = 0;
    Bytes salt;
};

Bytes Hash(const EVP_MD* md, std::initializer_list<std::span<const BYTE>> parts)
{
    std::unique_ptr<EVP_MD_CTX, MdFree> c(EVP_MD_CTX_new());
    Bytes out(EVP_MAX_MD_SIZE);
    unsigned size = 0;
    if (!c || EVP_DigestInit_ex(c.get(), md, nullptr) != 1)
        return {};
    for (std::span<const BYTE> p : parts)
        if (EVP_DigestUpdate(c.get(), p.data(), p.size()) != 1)
            return {};
    if (EVP_DigestFinal_ex(c.get(), out.data(), &size) != 1)
        return {};
    out.resize(size);
    return out;
}

// Cut to `size` or padded with 0x36, as the format sizes hashes into keys and vectors.
Bytes Fit(Bytes b, size_t size)
{
    b.resize(size, 0x36);
    return b;
}

std::array<BYTE, 4> Le32(uint32_t v)
{
    return {BYTE(v), BYTE(v >> 8), BYTE(v >> 16), BYTE(v >> 24)};
}

// The password's hash after its rounds; each key then hashes it with its block.
Bytes PasswordHash(const Params& p, std::u16string_view password, unsigned spinCount)
{
    Bytes utf16;
    for (char16_t c : password) {
        utf16.push_back(BYTE(c));
        utf16.push_back(BYTE(c >> 8));
    }
    Bytes h = Hash(p.md, {p.salt, utf16});
    for (unsigned i = 0; i < spinCount && !h.empty(); ++i) {
        const auto n = Le32(i);
        h = Hash(p.md, {n, h});
    }
    return h;
}

Bytes Crypt(bool encrypt, std::span<const BYTE> key, std::span<const BYTE> iv, std::span<const BYTE> data)
{
    const EVP_CIPHER* cipher = AesCbc(key.size());
    if (!cipher || iv.size() != 16 || data.size() % 16 != 0)
        return {};
    std::unique_ptr<EVP_CIPHER_CTX, CipherFree> c(EVP_CIPHER_CTX_new());
    if (!c || EVP_CipherInit_ex(c.get(), cipher, nullptr, key.data(), iv.data(), encrypt ? 1 : 0) != 1)
        return {};
    EVP_CIPHER_CTX_set_padding(c.get(), 0);
    Bytes out(data.size() + 16);
    int n = 0, tail = 0;
    if (EVP_CipherUpdate(c.get(), out.data(), &n, data.data(), static_cast<int>(data.size())) != 1 ||
        EVP_CipherFinal_ex(c.get(), out.data() + n, &tail) != 1)
        return {};
    out.resize(static_cast<size_t>(n + tail));
    return out;
}

Bytes Base64(std::string_view text)
{
    std::string clean;
    for (char ch : text)
        if (!std::isspace(static_cast<unsigned char>(ch)))
            clean += ch;
    if (clean.empty() || clean.size() % 4 != 0)
        return {};
    Bytes out(clean.size() / 4 * 3);
    const int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const BYTE*>(clean.data()), static_cast<int>(clean.size()));
    if (n < 0)
        return {};
    const size_t pad = clean.ends_with("==") ? 2 : clean.ends_with("=") ? 1 : 0;
    out.resize(static_cast<size_t>(n) - pad);
    return out;
}

std::string Base64Of(std::span<const BYTE> bytes)
{
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<BYTE*>(out.data()), bytes.data(), static_cast<int>(bytes.size()));
    out.resize(static_cast<size_t>(std::max(n, 0)));
    return out;
}

std::string Attribute(xmlNode* node, const char* name)
{
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    std::string text = value ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return text;
}

size_t Number(xmlNode* node, const char* name)
{
    const std::string text = Attribute(node, name);
    if (text.empty() || text.size() > 9 || !std::all_of(text.begin(), text.end(), ::isdigit))
        return 0;
    return std::stoul(text);
}

xmlNode* Child(xmlNode* parent, std::string_view local)
{
    for (xmlNode* n = parent ? parent->children : nullptr; n; n = n->next)
        if (n->type == XML_ELEMENT_NODE && local == reinterpret_cast<const char*>(n->name))
            return n;
    return nullptr;
}

// AES in CBC chaining with a known hash; the salt a block long.
bool ReadParams(xmlNode* node, Params& p)
{
    if (!node || Attribute(node, "cipherAlgorithm") != "AES" || Attribute(node, "cipherChaining") != "ChainingModeCBC")
        return false;
    p.md = DigestNamed(Attribute(node, "hashAlgorithm"));
    p.blockSize = Number(node, "blockSize");
    p.keyBytes = Number(node, "keyBits") / 8;
    p.salt = Base64(Attribute(node, "saltValue"));
    return p.md && p.blockSize == 16 && AesCbc(p.keyBytes) && p.salt.size() >= 16;
}

Bytes ReadStream(IStorage* stg, const char16_t* name)
{
    IStream* stream = nullptr;
    if (FAILED(stg->OpenStream(name, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stream)) || !stream)
        return {};
    Bytes all;
    BYTE chunk[65536];
    ULONG got = 0;
    while (SUCCEEDED(stream->Read(chunk, sizeof chunk, &got)) && got > 0 && all.size() + got <= kMaxStream) {
        all.insert(all.end(), chunk, chunk + got);
        if (got < sizeof chunk)
            break;
    }
    stream->Release();
    return all;
}

bool WriteStream(IStorage* stg, const char16_t* name, std::span<const BYTE> bytes)
{
    IStream* stream = nullptr;
    if (FAILED(stg->CreateStream(name, STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &stream)) || !stream)
        return false;
    ULONG written = 0;
    const bool ok = SUCCEEDED(stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written)) &&
                    written == bytes.size();
    stream->Release();
    return ok;
}

// The package's segments, each with its vector from the key data's salt and its index.
Bytes CryptSegments(bool encrypt, const Params& keyData, std::span<const BYTE> key, std::span<const BYTE> data)
{
    Bytes out;
    out.reserve(data.size());
    for (size_t at = 0, index = 0; at < data.size(); at += kSegment, ++index) {
        const auto n = Le32(static_cast<uint32_t>(index));
        const Bytes iv = Fit(Hash(keyData.md, {keyData.salt, n}), keyData.blockSize);
        const Bytes piece = Crypt(encrypt, key, iv, data.subspan(at, std::min(kSegment, data.size() - at)));
        if (piece.empty())
            return {};
        out.insert(out.end(), piece.begin(), piece.end());
    }
    return out;
}

} // namespace

bool DecryptPackageWithDefaultPassword(const WCHAR* path, std::vector<BYTE>& package)
{
    package.clear();
    if (!IsEncryptedPackageFile(path))
        return false;
    IStorage* stg = nullptr;
    if (FAILED(StgOpenStorage(path, nullptr, STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0, &stg)) || !stg)
        return false;
    const Bytes info = ReadStream(stg, u"EncryptionInfo");
    const Bytes encrypted = ReadStream(stg, u"EncryptedPackage");
    stg->Release();
    if (info.size() <= sizeof kAgileHeader || !std::equal(kAgileHeader, kAgileHeader + 4, info.begin()) ||
        encrypted.size() < 8)
        return false;
    qv::xmlsafe::ParsedDocument parsed =
        qv::xmlsafe::ReadDocument(std::span(info).subspan(sizeof kAgileHeader), "EncryptionInfo");
    xmlNode* root = parsed.doc ? xmlDocGetRootElement(parsed.doc.get()) : nullptr;
    if (!root || std::string_view(reinterpret_cast<const char*>(root->name)) != "encryption")
        return false;
    Params keyData, byPassword;
    xmlNode* encryptors = Child(root, "keyEncryptors");
    xmlNode* encryptor = Child(encryptors, "keyEncryptor");
    xmlNode* encryptedKey = Child(encryptor, "encryptedKey");
    if (!ReadParams(Child(root, "keyData"), keyData) || !ReadParams(encryptedKey, byPassword))
        return false;
    const size_t spinCount = Number(encryptedKey, "spinCount");
    if (spinCount > kMaxSpinCount)
        return false;
    const Bytes verifierInput = Base64(Attribute(encryptedKey, "encryptedVerifierHashInput"));
    const Bytes verifierHash = Base64(Attribute(encryptedKey, "encryptedVerifierHashValue"));
    const Bytes keyValue = Base64(Attribute(encryptedKey, "encryptedKeyValue"));

    const Bytes h = PasswordHash(byPassword, kDefaultPackagePassword, static_cast<unsigned>(spinCount));
    if (h.empty())
        return false;
    const Bytes iv = Fit(byPassword.salt, byPassword.blockSize);
    auto keyFor = [&](std::span<const BYTE> block) {
        return Fit(Hash(byPassword.md, {h, block}), byPassword.keyBytes);
    };
    // The password is right when the verifier's hash decrypts to the hash of the decrypted verifier.
    const Bytes input = Crypt(false, keyFor(kVerifierInputBlock), iv, verifierInput);
    Bytes expected = Crypt(false, keyFor(kVerifierHashBlock), iv, verifierHash);
    const size_t hashSize = static_cast<size_t>(EVP_MD_get_size(byPassword.md));
    if (input.size() < byPassword.salt.size() || expected.size() < hashSize)
        return false;
    expected.resize(hashSize);
    if (Hash(byPassword.md, {std::span(input).first(byPassword.salt.size())}) != expected)
        return false;
    Bytes secret = Crypt(false, keyFor(kKeyValueBlock), iv, keyValue);
    if (secret.size() < keyData.keyBytes)
        return false;
    secret.resize(keyData.keyBytes);

    uint64_t size = 0;
    for (int i = 7; i >= 0; --i)
        size = size << 8 | encrypted[static_cast<size_t>(i)];
    std::span<const BYTE> body = std::span(encrypted).subspan(8);
    body = body.first(body.size() / 16 * 16);
    if (size > body.size())
        return false;
    Bytes plain = CryptSegments(false, keyData, secret, body);
    if (plain.size() < size)
        return false;
    plain.resize(size);
    package = std::move(plain);
    return true;
}

bool WriteEncryptedPackageForTesting(const WCHAR* path, std::span<const BYTE> package, std::u16string_view password,
                                     const char* hash, int keyBits, unsigned spinCount)
{
    Params p;
    p.md = DigestNamed(hash ? hash : "");
    p.blockSize = 16;
    p.keyBytes = static_cast<size_t>(keyBits / 8);
    if (!p.md || !AesCbc(p.keyBytes))
        return false;
    Params keyData = p;
    auto random = [](size_t n) {
        Bytes b(n);
        return RAND_bytes(b.data(), static_cast<int>(n)) == 1 ? b : Bytes{};
    };
    p.salt = random(16);
    keyData.salt = random(16);
    const Bytes secret = random(p.keyBytes);
    const Bytes verifier = random(16);
    if (p.salt.empty() || keyData.salt.empty() || secret.empty() || verifier.empty())
        return false;
    const Bytes h = PasswordHash(p, password, spinCount);
    auto keyFor = [&](std::span<const BYTE> block) { return Fit(Hash(p.md, {h, block}), p.keyBytes); };
    const size_t hashSize = static_cast<size_t>(EVP_MD_get_size(p.md));
    const Bytes verifierHash = Fit(Hash(p.md, {verifier}), (hashSize + 15) / 16 * 16);
    const Bytes encryptedInput = Crypt(true, keyFor(kVerifierInputBlock), p.salt, verifier);
    const Bytes encryptedHash = Crypt(true, keyFor(kVerifierHashBlock), p.salt, verifierHash);
    const Bytes encryptedKey = Crypt(true, keyFor(kKeyValueBlock), p.salt, Fit(secret, (secret.size() + 15) / 16 * 16));

    auto params = [&](const Params& q) {
        return "saltSize=\"16\" blockSize=\"16\" keyBits=\"" + std::to_string(keyBits) + "\" hashSize=\"" +
               std::to_string(hashSize) + "\" cipherAlgorithm=\"AES\" cipherChaining=\"ChainingModeCBC\" hashAlgorithm=\"" +
               hash + "\" saltValue=\"" + Base64Of(q.salt) + "\"";
    };
    const std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
        "<encryption xmlns=\"http://schemas.microsoft.com/office/2006/encryption\" "
        "xmlns:p=\"http://schemas.microsoft.com/office/2006/keyEncryptor/password\"><keyData " +
        params(keyData) +
        "/><keyEncryptors><keyEncryptor uri=\"http://schemas.microsoft.com/office/2006/keyEncryptor/password\">"
        "<p:encryptedKey spinCount=\"" + std::to_string(spinCount) + "\" " + params(p) +
        " encryptedVerifierHashInput=\"" + Base64Of(encryptedInput) + "\" encryptedVerifierHashValue=\"" +
        Base64Of(encryptedHash) + "\" encryptedKeyValue=\"" + Base64Of(encryptedKey) +
        "\"/></keyEncryptor></keyEncryptors></encryption>";
    Bytes info(kAgileHeader, kAgileHeader + sizeof kAgileHeader);
    info.insert(info.end(), xml.begin(), xml.end());

    Bytes padded(package.begin(), package.end());
    padded.resize((padded.size() + 15) / 16 * 16, 0);
    Bytes stream(8);
    for (int i = 0; i < 8; ++i)
        stream[static_cast<size_t>(i)] = BYTE(uint64_t(package.size()) >> (8 * i));
    const Bytes body = CryptSegments(true, keyData, secret, padded);
    if (!padded.empty() && body.empty())
        return false;
    stream.insert(stream.end(), body.begin(), body.end());

    IStorage* stg = nullptr;
    if (FAILED(StgCreateDocfile(path, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &stg)) || !stg)
        return false;
    const bool ok = WriteStream(stg, u"EncryptionInfo", info) && WriteStream(stg, u"EncryptedPackage", stream) &&
                    SUCCEEDED(stg->Commit(STGC_DEFAULT));
    stg->Release();
    return ok;
}

} // namespace qvcom
