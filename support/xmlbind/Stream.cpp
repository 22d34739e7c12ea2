#include "support/xmlbind/Stream.h"

#include <algorithm>
#include <cstring>

namespace xmlbind {

Stream::~Stream() = default;

std::size_t Stream::read(void* buffer, std::size_t count)
{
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
    if (position_ + count > bytes_.size())
        bytes_.resize(position_ + count);
    std::memcpy(bytes_.data() + position_, data, count);
    position_ += count;
}

int Stream::finish(int)
{
    return 0;
}

} // namespace xmlbind
