/*
 * Answers interface queries and builds enumerators; Enumerate fetches the items up front, so later
 * changes to the collection don't alter its length.
 */
#include "apps/qvwrite/automation/AObject.h"

#include "libs/qvcore/automation/Automation.h"
#include "platform/com/OleAuto.h"

#include <algorithm>
#include <cstring>

namespace qvwauto {

IUnknown* AnswerOwn(CCmdTarget* object, const void* iid, const IID& own)
{
    return std::memcmp(iid, &own, sizeof(IID)) == 0 ? object->GetIDispatch(FALSE) : nullptr;
}

IUnknown* Enumerate(LONG count, const std::function<IDispatch*(LONG)>& item)
{
    count = std::max<LONG>(count, 0);
    // At least one element is allocated, so an empty collection still has an array to pass on.
    auto* contents = new VARIANT[size_t(std::max<LONG>(count, 1))];
    for (LONG i = 0; i < count; ++i) {
        VariantInit(&contents[i]);
        contents[i].vt = VT_DISPATCH;
        contents[i].pdispVal = item(i);
    }
    auto* enumerator = new CQVEnumVariant;
    enumerator->SetContents(contents, int(count));
    return enumerator->GetEnumInterface();
}

} // namespace qvwauto
