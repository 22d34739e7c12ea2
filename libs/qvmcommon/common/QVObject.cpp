/*
 * Supplies the do-nothing defaults of the object base and clones objects through their run-time
 * class.
 */
#include "libs/qvmcommon/common/QVObject.h"

IMPLEMENT_SERIAL(CQVObject, CObject, 1)

CQVObject::CQVObject() = default;
CQVObject::~CQVObject() = default;
void CQVObject::Serialize(CArchive&) {}
void CQVObject::AssertValid() const {}
void CQVObject::Dump(CDumpContext&) const {}
void CQVObject::CopyClass(const CQVObject&) {}

CQVObject* CopyObject(const CQVObject& source)
{
    CObject* made = source.GetRuntimeClass()->CreateObject();
    auto* copy = dynamic_cast<CQVObject*>(made);
    if (!copy) {
        // The class made something that is no CQVObject, or nothing at all; deleting null is
        // harmless.
        delete made;
        return nullptr;
    }
    copy->CopyClass(source);
    return copy;
}
