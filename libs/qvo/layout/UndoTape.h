// The undo tape: the operations recorded while one editing step runs.
#pragma once

#include "libs/qvo/core/TPtr.h"
#include "libs/qvo/layout/UndoOp.h"

namespace qvo {

// Guards one object and deletes it on dispose.
class deleter_base {
public:
    virtual ~deleter_base() = default;
    virtual void dispose() = 0;
    virtual void destroy() = 0;
};

template <class T>
struct checked_deleter {
    void operator()(T* p) const
    {
        static_assert(sizeof(T) > 0, "incomplete type");
        delete p;
    }
};

template <class T, class Policy = checked_deleter<T>>
class deleter_impl final : public deleter_base {
public:
    explicit deleter_impl(T* p) : m_p(p) {}
    void dispose() override
    {
        if (m_p)
            Policy()(m_p);
        m_p = nullptr;
    }
    void destroy() override { delete this; }

private:
    T* m_p;
};

} // namespace qvo

namespace qvo::undo {

class I_tape : public virtual I_entity {
public:
    // Takes the operation over (a null one is ignored); 0.
    virtual result32 add(I_op* op) = 0;
    // Takes the recorded changes back, newest first; 0 whatever the operations answer.
    virtual result32 undo(ctx::c_ctx c) = 0;
    // Makes the recorded changes again, oldest first; 0.
    virtual result32 redo(ctx::c_ctx c) = 0;
    // Tells every operation to drop what it holds and empties the sequence; 0.
    virtual result32 discard(ctx::c_ctx c) = 0;
};

// A new empty tape; nothing is kept of the context.
TPtr<I_tape> create_tape(ctx::c_ctx c);

} // namespace qvo::undo
