// What the object model's classes share: answering their own dispatch interface and handing
// out a collection's enumerator.
#pragma once

#include "platform/mfc/CmdTarget.h"

#include <functional>

namespace qvwauto {

// The object's IDispatch when iid is its own interface; null otherwise.
IUnknown* AnswerOwn(CCmdTarget* object, const void* iid, const IID& own);
// An enumerator over count elements, element i being item(i) (a new reference, or null).
IUnknown* Enumerate(LONG count, const std::function<IDispatch*(LONG)>& item);

} // namespace qvwauto
