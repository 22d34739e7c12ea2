/*
 * Maps element names to type ids and turns a parsed element into a filled data object. Tables are
 * registered first; lookup then finds the id, has the complex-type scope make the object and lets
 * a handler read the element into it.
 */
#include "support/xmlbind/Catcher.h"

#include "support/xmlbind/DataObject.h"
#include "support/xmlbind/Generic.h"
#include "support/xmlbind/Handler.h"
#include "support/xmlbind/Node.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace xmlbind::impl {
namespace {

class Catcher final : public A_catcher {
public:
    // Scopes of batches read ahead take and drop theirs on the reading thread.
    void acquire() override { references_.fetch_add(1, std::memory_order_relaxed); }

    // fetch_sub returns the count before the decrement, so 1 marks the last reference. The
    // acquire-release order makes writes by other releasing threads visible before the delete.
    void release() override
    {
        if (references_.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }

    void register_elements(const element_table* table) override
    {
        if (table && table->count)
            tables_.push_back(table);
    }

    // Tables are tried in registration order, and a miss goes on to the next, since one namespace
    // may have several tables. The binary search needs entries sorted by local name.
    std::uint32_t find(std::u16string_view uri, std::u16string_view local) const override
    {
        for (const element_table* t : tables_) {
            if (t->uri != uri)
                continue;
            const element_entry* end = t->entries + t->count;
            const element_entry* it = std::lower_bound(t->entries, end, local,
                [](const element_entry& e, std::u16string_view l) { return e.local < l; });
            if (it != end && it->local == local)
                return it->type_id;
        }
        return 0;
    }

    // Entries are sorted by name, not by id, hence the full scan.
    bool element_of(std::uint32_t type_id, std::u16string_view& uri, std::u16string_view& local) const override
    {
        for (const element_table* t : tables_) {
            for (std::uint32_t i = 0; i < t->count; ++i) {
                if (t->entries[i].type_id == type_id) {
                    uri = t->uri;
                    local = t->entries[i].local;
                    return true;
                }
            }
        }
        return false;
    }

    A_CT_base* lookup(IOSCOPE* io, IOCONTEXT* ctx, A_node* element, A_IO_handler* parent) override
    {
        CTSCOPE* ct = io->ct_scope();
        A_CT_base* object = nullptr;
        if (std::uint32_t id = find(element->namespace_uri(), element->local_name()))
            object = ct->create_object(id);
        // Reached both for an unregistered name and for an id the scope cannot create.
        if (!object)
            object = ct->create_object(generic_element_id);
        if (!object)
            return nullptr;
        link_element_node(element, object);
        // Uses the object's own type id, so a generic fallback gets the generic handler. Without a
        // handler the object is returned unread.
        if (A_IO_handler* h = io->create_handler(object->type_id(), parent)) {
            h->read(ctx, element, object);
            h->release();
        }
        return object;
    }

private:
    ~Catcher() override = default;

    // The initial reference belongs to the caller of create_catcher.
    std::atomic<int> references_{1};
    std::vector<const element_table*> tables_;
};

} // namespace

A_catcher* create_catcher()
{
    return new Catcher();
}

} // namespace xmlbind::impl
