#include "libs/qvo/layout/UndoTape.h"

#include "libs/qvo/core/EntityRoot.h"
#include "libs/qvo/ctx/Context.h"

#include <list>
#include <map>

namespace qvo::undo {

namespace {

class IMP_tape : public O_entity_root, public I_tape {
public:
    result32 final_construct(ctx::c_ctx) { return ok; }

    ~IMP_tape() override
    {
        if (!m_sequence.empty())
            discard(ctx::c_ctx::root_at(-1));
        for (auto& [op, deleter] : m_owners) {
            deleter->dispose();
            deleter->destroy();
        }
    }

    result32 add(I_op* op) override
    {
        if (!op)
            return ok;
        auto [it, inserted] = m_owners.emplace(op, nullptr);
        if (inserted) {
            try {
                it->second = new deleter_impl<I_op>(op);
            } catch (...) {
                m_owners.erase(it);
                throw;
            }
        }
        m_sequence.push_back(op);
        return ok;
    }

    // Undo must take the changes back in the reverse order of their recording: a later
    // change may rest on an earlier one (an object added, then placed).
    result32 undo(ctx::c_ctx c) override
    {
        for (auto it = m_sequence.rbegin(); it != m_sequence.rend(); ++it)
            (*it)->undo(c);
        return ok;
    }

    result32 redo(ctx::c_ctx c) override
    {
        for (I_op* op : m_sequence)
            op->redo(c);
        return ok;
    }

    result32 discard(ctx::c_ctx c) override
    {
        for (I_op* op : m_sequence)
            op->discard(c);
        m_sequence.clear();
        return ok;
    }

private:
    std::list<I_op*> m_sequence;
    std::map<I_op*, deleter_base*> m_owners; // one owner per distinct operation
};

} // namespace

TPtr<I_tape> create_tape(ctx::c_ctx c)
{
    return create_entity<I_tape, IMP_tape>(c);
}

} // namespace qvo::undo
