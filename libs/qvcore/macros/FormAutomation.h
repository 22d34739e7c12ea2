// Scripts' view of macro forms: the named object "Forms" (the application's form collection,
// IQVFormCollection) and each form (IForm). The dispatch objects name their form or collection
// by its identity and find it again at each call, so a script holding one after the form or
// collection is gone gets E_UNEXPECTED instead of reaching freed memory.
#pragma once

#include "platform/com/OaIdl.h"

class CQVMacroForm;
class CQVMacroFormCollection;

namespace qvcore {
extern const IID IID_IQVFormCollection;
extern const IID IID_IForm;

// A new dispatch object with one reference.
IDispatch* NewFormCollectionDispatch(CQVMacroFormCollection* pCollection);
// The form's own object (IForm, IQVMacroForm) with a reference for the caller.
IDispatch* NewFormDispatch(CQVMacroForm* pForm);
// Makes a form's object (the form keeps the one reference).
IUnknown* NewFormObject(CQVMacroForm* pForm);
} // namespace qvcore
