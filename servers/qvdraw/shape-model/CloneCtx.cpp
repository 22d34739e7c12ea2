#include "servers/qvdraw/shape-model/CloneCtx.h"

#include <map>
#include <vector>

namespace qvo::shapes {

namespace {

class IMP_clone_ctx : public O_entity_root, public I_clone_ctx {
public:
    explicit IMP_clone_ctx(const ctx::c_ctx& context) : m_context(context) {}

    TPtr<I_entity> clone_of(TPtr<I_entity> source) override
    {
        if (!source)
            return {};
        if (auto it = m_copies.find(source->identity()); it != m_copies.end())
            return it->second.copy;
        TPtr<I_cloneable> cloneable = query<I_cloneable>(source);
        if (!cloneable)
            return {};
        TPtr<I_entity> copy = cloneable->clone(TPtr<I_clone_ctx>(this));
        m_copies[source->identity()] = {source, copy};
        return copy;
    }
    result32 register_copy(TPtr<I_entity> source, TPtr<I_entity> copy) override
    {
        if (!source)
            return failed;
        auto [it, inserted] = m_copies.try_emplace(source->identity(), entry{source, copy});
        return inserted ? ok : failed;
    }
    result32 enqueue(TPtr<I_entity> entity) override
    {
        if (!entity)
            return ok;
        if (m_index.contains(entity->identity()))
            return ok;
        m_index[entity->identity()] = static_cast<INT32>(m_queue.size());
        m_queue.push_back(std::move(entity));
        return ok;
    }
    TPtr<I_entity> dequeue() override
    {
        if (m_queue.empty())
            return {};
        TPtr<I_entity> first = m_queue.front();
        m_queue.erase(m_queue.begin());
        m_index.clear();
        for (size_t i = 0; i < m_queue.size(); ++i)
            m_index[m_queue[i]->identity()] = static_cast<INT32>(i);
        return first;
    }

private:
    struct entry {
        TPtr<I_entity> source; // keeps the key's object alive
        TPtr<I_entity> copy;
    };
    ctx::c_ctx m_context;
    std::map<I_entity*, entry> m_copies;
    std::vector<TPtr<I_entity>> m_queue;
    std::map<I_entity*, INT32> m_index;
};

} // namespace

TPtr<I_clone_ctx> create_clone_ctx(const ctx::c_ctx& context)
{
    return TPtr<I_clone_ctx>(new FINAL_entity<IMP_clone_ctx>(context));
}

} // namespace qvo::shapes
