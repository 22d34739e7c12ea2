// A byte stream over memory: what the binding reads parts from and writes parts to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace xmlbind {

class Stream {
public:
    Stream() = default;
    explicit Stream(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
    virtual ~Stream();

    std::uint64_t size() const { return bytes_.size(); }
    void seek(std::uint64_t position) { position_ = position > bytes_.size() ? bytes_.size() : position; }
    std::uint64_t position() const { return position_; }
    // Reads up to count bytes at the position; the count read (0 at the end).
    std::size_t read(void* buffer, std::size_t count);
    // Writes at the position, growing the stream.
    void write(const void* data, std::size_t count);
    void write(std::string_view text) { write(text.data(), text.size()); }
    // The whole content.
    std::span<const std::uint8_t> content() const { return bytes_; }
    std::vector<std::uint8_t> take() { position_ = 0; return std::move(bytes_); }
    // The bytes become the whole content, without a copy; the position is at their end.
    void assign(std::vector<std::uint8_t> bytes)
    {
        bytes_ = std::move(bytes);
        position_ = bytes_.size();
    }
    // Appends the bytes of a resource of a loaded module (name and type as for FindResourceW);
    // false when there is no such resource.
    bool write_resource(void* module, const char16_t* name, const char16_t* type);
    // Ends writing; 0 flushes nothing more. Answers 0.
    virtual int finish(int flags);

private:
    std::vector<std::uint8_t> bytes_;
    std::uint64_t position_ = 0;
};

using stream_ptr = std::shared_ptr<Stream>;

// Bytes read a slice at a time from where they are kept (a package's entry, inflated as it is
// read), for a reader that needs no more than a slice at once. next gives the next slice, valid
// until the following call; empty at the end, and empty with failed() true when they could not
// be read (why() says why).
class Source {
public:
    virtual ~Source();
    virtual std::span<const std::uint8_t> next() = 0;
    bool failed() const { return !why_.empty(); }
    const std::string& why() const { return why_; }

protected:
    std::string why_;
};

// The slices of a stream's content; the stream is kept while the source lives.
class StreamSource final : public Source {
public:
    explicit StreamSource(stream_ptr stream) : stream_(std::move(stream)), rest_(stream_ ? stream_->content() : std::span<const std::uint8_t>()) {}
    std::span<const std::uint8_t> next() override;

private:
    stream_ptr stream_;
    std::span<const std::uint8_t> rest_;
};

} // namespace xmlbind
