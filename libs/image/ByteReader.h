// A cursor over outside bytes: a read past the end yields 0 and sets a sticky error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace image_detail {

// Decodes integers and cuts sub-spans from borrowed bytes at one shared position, so those bytes
// must outlive the reader and the spans it returns. Nothing clears the error, so a parser can make
// several reads and check failed() once afterwards.
class ByteReader {
public:
    explicit ByteReader(std::span<const uint8_t> data, bool bigEndian = false)
        : data_(data), big_(bigEndian) {}

    void setBigEndian(bool big) { big_ = big; }
    bool failed() const { return failed_; }
    size_t pos() const { return pos_; }
    size_t size() const { return data_.size(); }
    // Cannot wrap: pos_ never exceeds the size.
    size_t remaining() const { return data_.size() - pos_; }
    std::span<const uint8_t> data() const { return data_; }

    // Moves to an absolute position; past the end fails.
    bool seek(uint64_t pos)
    {
        // The end itself is a valid target. A refused seek leaves pos_ unchanged, unlike a short
        // u16(), u32() or bytes(), which moves to the end.
        if (pos > data_.size()) {
            failed_ = true;
            return false;
        }
        pos_ = static_cast<size_t>(pos);
        return true;
    }
    bool skip(uint64_t n) { return seek(pos_ + n); }

    uint8_t u8()
    {
        if (pos_ >= data_.size()) {
            failed_ = true;
            return 0;
        }
        return data_[pos_++];
    }
    uint16_t u16()
    {
        if (remaining() < 2) {
            failed_ = true;
            pos_ = data_.size();
            return 0;
        }
        const uint8_t* p = data_.data() + pos_;
        pos_ += 2;
        // Bytes 12 34 (hex) give 0x1234 big-endian, else 0x3412.
        return big_ ? static_cast<uint16_t>((p[0] << 8) | p[1]) : static_cast<uint16_t>(p[0] | (p[1] << 8));
    }
    uint32_t u32()
    {
        if (remaining() < 4) {
            failed_ = true;
            pos_ = data_.size();
            return 0;
        }
        const uint8_t* p = data_.data() + pos_;
        pos_ += 4;
        // Widened to unsigned first, as a promoted int shifted by 24 could reach the sign bit.
        uint32_t b0 = p[0], b1 = p[1], b2 = p[2], b3 = p[3];
        return big_ ? (b0 << 24) | (b1 << 16) | (b2 << 8) | b3 : b0 | (b1 << 8) | (b2 << 16) | (b3 << 24);
    }
    // The next n bytes, or an empty span (and the error) when fewer remain.
    std::span<const uint8_t> bytes(uint64_t n)
    {
        // Compared in 64 bits before narrowing; n = 0 succeeds even at the end, so only failed()
        // tells it from an error.
        if (n > remaining()) {
            failed_ = true;
            pos_ = data_.size();
            return {};
        }
        auto s = data_.subspan(pos_, static_cast<size_t>(n));
        pos_ += static_cast<size_t>(n);
        return s;
    }

private:
    std::span<const uint8_t> data_;
    size_t pos_ = 0;
    bool big_ = false;
    bool failed_ = false;
};

} // namespace image_detail
