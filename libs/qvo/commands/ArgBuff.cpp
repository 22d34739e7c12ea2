/*
 * Implements the argument buffers with one class that holds a block, its size and whether it must
 * free the block. Objects start with a count of 0 and delete themselves when release() brings the
 * count back to 0, so a caller takes a reference before handing one back. The factory functions
 * differ in the block they start with: borrowed, handed over, newly allocated or none.
 */
#include "libs/qvo/commands/ArgBuff.h"

#include <cstring>
#include <new>

namespace qvo::arg {

namespace {

class IMP_buff final : public I_out_buff {
public:
    IMP_buff(void* block, UINT32 size, bool owns) : m_owns(owns), m_data(block), m_size(size) {}
    IMP_buff(const IMP_buff&) = delete;
    IMP_buff& operator=(const IMP_buff&) = delete;
    ~IMP_buff() override { free_block(); }

    // The count is a plain integer with no locking, so threads must not share references without
    // their own synchronisation.
    LONG add_ref() override { return ++m_count; }
    LONG release() override
    {
        if (--m_count == 0) {
            delete this;
            return 0;
        }
        return m_count;
    }

    UINT32 size() const override { return m_size; }
    const void* data() const override { return m_data; }
    void* data() override { return m_data; }

    // A new owning buffer of size bytes (a 1-byte block for 0); null when the object
    // itself cannot be allocated.
    static IMP_buff* make_owned(UINT32 size)
    {
        auto* b = new (std::nothrow) IMP_buff(nullptr, 0, false);
        if (!b)
            return nullptr;
        // The block's allocation throws where the object's gives null; the object has no other
        // holder yet, so it is deleted before the exception goes on.
        try {
            b->allocate(size ? size : 1);
        } catch (...) {
            delete b;
            throw;
        }
        // For size 0 the block has 1 byte but the reported size goes back to 0, giving an empty
        // buffer with a non-null pointer.
        b->m_size = size;
        return b;
    }

    I_buff* clone() const override
    {
        IMP_buff* b = make_owned(m_size);
        if (b && m_size)
            std::memcpy(b->m_data, m_data, m_size);
        return b;
    }

    void allocate(UINT32 n) override
    {
        free_block();
        if (n) {
            m_data = ::operator new(n);
            m_owns = true;
        }
        m_size = n;
    }
    void assign(const I_buff* other) override
    {
        if (other)
            assign(other->data(), other->size());
    }
    void assign(const void* src, UINT32 n) override
    {
        if (!src || !n)
            return;
        // The source may lie in the block being replaced.
        void* block = ::operator new(n);
        std::memcpy(block, src, n);
        free_block();
        m_data = block;
        m_owns = true;
        m_size = n;
    }

private:
    void free_block()
    {
        // A borrowed block is merely forgotten. An owned one must have come from ::operator new,
        // also when a caller handed it over.
        if (m_owns)
            ::operator delete(m_data);
        m_data = nullptr;
        m_owns = false;
    }

    bool m_owns;
    void* m_data;
    UINT32 m_size;
    INT32 m_count = 0;
};

} // namespace

I_buff* create_buff(void* block, UINT32 size, bool owns)
{
    if (!block)
        return IMP_buff::make_owned(size);
    // If the object cannot be allocated the result is null and the block remains the caller's,
    // even with owns true.
    return new (std::nothrow) IMP_buff(block, size, owns);
}

I_buff* create_zeroed_buff(UINT32 size)
{
    IMP_buff* b = IMP_buff::make_owned(size);
    // The 1-byte block behind an empty buffer is cleared too.
    if (b)
        std::memset(b->data(), 0, size ? size : 1);
    return b;
}

I_out_buff* create_out_buff()
{
    return new (std::nothrow) IMP_buff(nullptr, 0, false);
}

} // namespace qvo::arg
