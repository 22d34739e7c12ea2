/*
 * Serves reads and writes from one byte vector and a position that stays within its size.
 * StreamSource instead walks a view of that content, so it leaves the stream's position alone.
 */
#include "support/xmlbind/Stream.h"

#include "platform/win/Resource.h"

#include <algorithm>
#include <cstring>

namespace xmlbind {

Stream::~Stream() = default;

Source::~Source() = default;

std::span<const std::uint8_t> StreamSource::next()
{
    const std::size_t n = std::min<std::size_t>(64 * 1024, rest_.size());
    const std::span<const std::uint8_t> slice = rest_.first(n);
    // Once nothing remains, the slice is empty, which tells the reader it is at the end.
    rest_ = rest_.subspan(n);
    return slice;
}

std::size_t Stream::read(void* buffer, std::size_t count)
{
    // The subtraction cannot wrap, as the position never passes the size: 10 bytes at position 8
    // with count 5 give 2.
    std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(count, bytes_.size() - position_));
    if (n)
        std::memcpy(buffer, bytes_.data() + position_, n);
    position_ += n;
    return n;
}

void Stream::write(const void* data, std::size_t count)
{
    if (!count)
        return;
    const auto* from = static_cast<const std::uint8_t*>(data);
    // Appending (nearly every write) copies once into the grown vector: a resize would first
    // zero every new byte.
    if (position_ == bytes_.size()) {
        bytes_.insert(bytes_.end(), from, from + count);
        position_ += count;
        return;
    }
    // Overwriting grows the vector only past its end: 10 bytes, position 8 and count 5 make 13.
    if (position_ + count > bytes_.size())
        bytes_.resize(position_ + count);
    std::memcpy(bytes_.data() + position_, data, count);
    position_ += count;
}

bool Stream::write_resource(void* module, const char16_t* name, const char16_t* type)
{
    HMODULE m = static_cast<HMODULE>(module);
    HRSRC found = FindResourceW(m, name, type);
    HGLOBAL loaded = found ? LoadResource(m, found) : nullptr;
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    // A failure at any step above arrives here as null, before anything is written.
    if (!bytes)
        return false;
    write(bytes, SizeofResource(m, found));
    return true;
}

int Stream::finish(int)
{
    return 0;
}

} // namespace xmlbind
