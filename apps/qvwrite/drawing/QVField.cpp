/*
 * Gives the field object its empty constructor and destructor, and registers or unregisters its
 * class through the shared registration helper.
 */
#include "apps/qvwrite/drawing/QVField.h"

#include "apps/qvwrite/drawing/ImpExRegistration.h"

CQVField::CQVField() = default;

CQVField::~CQVField() = default;

HRESULT WINAPI CQVField::UpdateRegistry(BOOL bRegister)
{
    return impex::UpdateClassRegistry(
        impex::ClassRegistration{&CLSID_QVField, u"QVField", u"QVWordImpEx.QVField.1", impex::LibQVWordImpEx, false,
                                 false},
        bRegister);
}
