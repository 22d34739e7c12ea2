/*
 * Keeps the objects a scope must destroy, a capped trace and text copies in scope memory.
 */
#include "support/xmlbind/Scopes.h"

#include <cstring>

namespace xmlbind::impl {

void IMP_scope_base::adopt_object(A_auto* object)
{
    if (object)
        adopted_.push_back(object);
}

IMP_scope_base::~IMP_scope_base()
{
    destroy_adopted();
}

void IMP_scope_base::destroy_adopted()
{
    for (A_auto* object : adopted_)
        object->destroy();
    // Emptying the list keeps the destructor from destroying the same objects again after an
    // earlier call.
    adopted_.clear();
}

void IOCONTEXT::note(std::u16string line)
{
    constexpr std::size_t max_lines = 1000;
    if (trace.size() < max_lines)
        trace.push_back(std::move(line));
}

std::u16string_view scope_copy(CTSCOPE* scope, std::u16string_view text)
{
    if (text.empty())
        return {};
    // allocate would give null from 1 MiB up; this call takes any size.
    auto* memory = static_cast<char16_t*>(scope->allocate_aligned(text.size() * sizeof(char16_t), alignof(char16_t)));
    std::memcpy(memory, text.data(), text.size() * sizeof(char16_t));
    return std::u16string_view(memory, text.size());
}

} // namespace xmlbind::impl
