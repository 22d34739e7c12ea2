#include "apps/qvcalc/exchange/excel/ExcelDecryption.h"

#include "platform/win/WinCrypt.h"

#include <array>
#include <cstring>
#include <string_view>

namespace biff {

namespace {

using Digest = std::array<BYTE, 16>;

constexpr std::u16string_view kDefaultPassword = u"VelvetSweatshop";
constexpr size_t kBlock = 1024; // bytes of the stream a key encrypts before the next is derived

// Records Excel writes in the clear in an encrypted stream: BOF, FILEPASS, USREXCL, FILELOCK,
// INTERFACEHDR, RRDINFO and RRDHEAD. A BOUNDSHEET's stream offset (its first 4 bytes) is clear too.
bool IsClearRecord(unsigned id)
{
    switch (id) {
    case 0x0809: case 0x002F: case 0x0194: case 0x0195: case 0x00E1: case 0x0196: case 0x0138:
        return true;
    default:
        return false;
    }
}

// Calls hidden(i, size) for each byte the encryption changed in the records from pos on: every
// record's body but the clear records' and BOUNDSHEET's stream offset; size is its record's.
template <class Hidden>
void ForEachHiddenByte(const std::vector<unsigned char>& image, size_t pos, Hidden hidden)
{
    while (image.size() - pos >= 4) {
        const unsigned id = image[pos] | (image[pos + 1] << 8);
        const size_t size = image[pos + 2] | (image[pos + 3] << 8);
        const size_t start = pos + 4;
        const size_t end = std::min(image.size(), start + size);
        if (!IsClearRecord(id))
            for (size_t i = id == 0x0085 ? std::min(end, start + 4) : start; i < end; ++i)
                hidden(i, size);
        pos = end;
    }
}

bool Md5(std::span<const BYTE> data, Digest& out)
{
    HCRYPTPROV prov = 0;
    HCRYPTHASH hash = 0;
    bool ok = false;
    if (CryptAcquireContextW(&prov, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT)) {
        if (CryptCreateHash(prov, CALG_MD5, 0, 0, &hash)) {
            DWORD length = DWORD(out.size());
            ok = CryptHashData(hash, data.data(), DWORD(data.size()), 0) &&
                 CryptGetHashParam(hash, HP_HASHVAL, out.data(), &length, 0) && length == out.size();
            CryptDestroyHash(hash);
        }
        CryptReleaseContext(prov, 0);
    }
    return ok;
}

class Rc4 {
public:
    explicit Rc4(const Digest& key)
    {
        for (size_t i = 0; i < 256; ++i)
            m_s[i] = BYTE(i);
        BYTE j = 0;
        for (size_t i = 0; i < 256; ++i) {
            j = BYTE(j + m_s[i] + key[i % key.size()]);
            std::swap(m_s[i], m_s[j]);
        }
    }
    BYTE Next()
    {
        m_i = BYTE(m_i + 1);
        m_j = BYTE(m_j + m_s[m_i]);
        std::swap(m_s[m_i], m_s[m_j]);
        return m_s[BYTE(m_s[m_i] + m_s[m_j])];
    }

private:
    std::array<BYTE, 256> m_s{};
    BYTE m_i = 0, m_j = 0;
};

// The key of one block: the password's digest cut to 40 bits, mixed with the salt, cut again and
// digested with the block's number.
struct KeyMaker {
    BYTE base[5]{};
    bool Init(std::u16string_view password, std::span<const BYTE> salt)
    {
        std::vector<BYTE> text;
        for (char16_t c : password)
            text.push_back(BYTE(c)), text.push_back(BYTE(c >> 8));
        Digest h0{}, h1{};
        if (!Md5(text, h0))
            return false;
        std::vector<BYTE> mixed;
        for (int i = 0; i < 16; ++i) {
            mixed.insert(mixed.end(), h0.begin(), h0.begin() + 5);
            mixed.insert(mixed.end(), salt.begin(), salt.end());
        }
        if (!Md5(mixed, h1))
            return false;
        std::memcpy(base, h1.data(), sizeof base);
        return true;
    }
    bool Block(DWORD number, Digest& key) const
    {
        BYTE text[9];
        std::memcpy(text, base, 5);
        for (int i = 0; i < 4; ++i)
            text[5 + i] = BYTE(number >> (8 * i));
        return Md5(text, key);
    }
};

} // namespace

bool DecryptWithDefaultPassword(std::vector<unsigned char>& image, size_t filePassOffset)
{
    // FILEPASS: wEncryptionType 1 (RC4), version 1.1, salt, verifier and the verifier's digest.
    if (filePassOffset > image.size() || image.size() - filePassOffset < 4 + 54)
        return false;
    const BYTE* body = image.data() + filePassOffset + 4;
    const unsigned length = image[filePassOffset + 2] | (image[filePassOffset + 3] << 8);
    auto u16 = [&](size_t at) { return unsigned(body[at] | (body[at + 1] << 8)); };
    if (length < 54 || u16(0) != 1 || u16(2) != 1 || u16(4) != 1)
        return false;
    KeyMaker keys;
    Digest key{};
    if (!keys.Init(kDefaultPassword, std::span<const BYTE>(body + 6, 16)) || !keys.Block(0, key))
        return false;
    Rc4 check(key);
    BYTE verifier[16], verifierDigest[16];
    for (size_t i = 0; i < 16; ++i)
        verifier[i] = BYTE(body[22 + i] ^ check.Next());
    for (size_t i = 0; i < 16; ++i)
        verifierDigest[i] = BYTE(body[38 + i] ^ check.Next());
    Digest expected{};
    if (!Md5(verifier, expected) || std::memcmp(expected.data(), verifierDigest, 16) != 0)
        return false;

    // The key stream runs over the whole stream from its start, a fresh key every block; record
    // headers and clear records take their share of it without being changed.
    std::vector<BYTE> stream(image.size());
    for (size_t block = 0; block * kBlock < image.size(); ++block) {
        if (!keys.Block(DWORD(block), key))
            return false;
        Rc4 rc4(key);
        for (size_t i = block * kBlock; i < std::min(image.size(), (block + 1) * kBlock); ++i)
            stream[i] = rc4.Next();
    }
    ForEachHiddenByte(image, filePassOffset + 4 + length, [&](size_t i, size_t) { image[i] ^= stream[i]; });
    return true;
}

bool DeobfuscateWithDefaultPassword(std::vector<unsigned char>& image, size_t filePassOffset, bool biff8)
{
    const size_t field = biff8 ? 2 : 0;
    if (filePassOffset > image.size() || image.size() - filePassOffset < 4 + field + 4)
        return false;
    const BYTE* body = image.data() + filePassOffset + 4;
    const unsigned length = image[filePassOffset + 2] | (image[filePassOffset + 3] << 8);
    auto u16 = [&](size_t at) { return unsigned(body[at] | (body[at + 1] << 8)); };
    if (length < field + 4 || (biff8 && u16(0) != 0))
        return false;
    const unsigned key = u16(field), verifier = u16(field + 2);
    // The password as bytes (its characters are 8-bit).
    std::vector<BYTE> password;
    for (char16_t ch : kDefaultPassword)
        password.push_back(BYTE(ch));
    // The verifier: each byte from the last, shifted in 15 bits, and the length.
    auto step = [](unsigned v) { return ((v >> 14) & 1) | ((v << 1) & 0x7FFF); };
    unsigned check = 0;
    for (size_t i = password.size(); i-- > 0;)
        check = step(check) ^ password[i];
    check = step(check) ^ unsigned(password.size()) ^ 0xCE4B;
    if (check != verifier)
        return false;
    // The 16 bytes each byte of the stream is xored with: the password's 15 bytes and a pad
    // byte against the key's high and low bytes in turn, each rotated right by one bit.
    static constexpr BYTE kPad = 0xBB;
    auto xorRor = [](unsigned a, unsigned b) {
        const unsigned v = (a ^ b) & 0xFF;
        return BYTE(((v >> 1) | (v << 7)) & 0xFF);
    };
    const unsigned high = (key >> 8) & 0xFF, low = key & 0xFF;
    BYTE mask[16] = {};
    size_t index = password.size();
    if (index % 2 == 1) {
        mask[index] = xorRor(kPad, high);
        --index;
        mask[index] = xorRor(password.back(), low);
    }
    while (index > 0) {
        --index;
        mask[index] = xorRor(password[index], high);
        --index;
        mask[index] = xorRor(password[index], low);
    }
    // Each byte was rotated left by five bits and xored with the mask byte its stream position
    // plus its record's length picks.
    ForEachHiddenByte(image, filePassOffset + 4 + length, [&](size_t i, size_t size) {
        const unsigned v = image[i] ^ mask[(i + size) % 16];
        image[i] = BYTE(((v >> 5) | (v << 3)) & 0xFF);
    });
    return true;
}

} // namespace biff
