#include "apps/qvcalc/xlsx/SheetPassword.h"

#include <sodium.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace {

void InitSodium()
{
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium cannot start");
}

std::u16string Base64(std::span<const std::uint8_t> bytes)
{
    std::vector<char> text(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL));
    sodium_bin2base64(text.data(), text.size(), bytes.data(), bytes.size(), sodium_base64_VARIANT_ORIGINAL);
    return std::u16string(text.data(), text.data() + std::char_traits<char>::length(text.data()));
}

} // namespace

std::array<std::uint8_t, 64> Sha512(std::span<const std::uint8_t> bytes)
{
    InitSodium();
    std::array<std::uint8_t, 64> out{};
    crypto_hash_sha512(out.data(), bytes.data(), bytes.size());
    return out;
}

SheetPasswordHash HashSheetPassword(std::u16string_view password, std::span<const std::uint8_t> salt,
                                    std::uint32_t spinCount)
{
    std::vector<std::uint8_t> input(salt.begin(), salt.end());
    for (char16_t c : password) {
        input.push_back(std::uint8_t(c));
        input.push_back(std::uint8_t(c >> 8));
    }
    std::array<std::uint8_t, 64> hash = Sha512(input);
    std::uint8_t round[68];
    for (std::uint32_t i = 0; i < spinCount; ++i) {
        std::copy(hash.begin(), hash.end(), round);
        for (int k = 0; k < 4; ++k)
            round[64 + k] = std::uint8_t(i >> (8 * k));
        hash = Sha512(round);
    }
    return {Base64(hash), Base64(salt), spinCount};
}

SheetPasswordHash HashSheetPassword(std::u16string_view password)
{
    InitSodium();
    std::array<std::uint8_t, 16> salt{};
    randombytes_buf(salt.data(), salt.size());
    return HashSheetPassword(password, salt, 100000);
}
