// Workbook.Forms: the workbook's own macro forms, as the dispatch object scripts use.
#include "apps/qvcalc/automation/AutoApp.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "libs/qvcore/macros/DocForMacros.h"
#include "libs/qvcore/macros/MacroForms.h"

#include "platform/com/OleAuto.h"

#include <gtest/gtest.h>

namespace {

LONG CountOf(IDispatch* forms)
{
    DISPPARAMS none{};
    VARIANT result;
    VariantInit(&result);
    EXPECT_EQ(forms->Invoke(1, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr), S_OK);
    EXPECT_EQ(result.vt, VT_I4);
    return result.vt == VT_I4 ? result.lVal : -1;
}

} // namespace

TEST(WorkbookForms, FormsAnswerTheWorkbooksOwnCollection)
{
    auto* book = new CSWorkbook;
    ASSERT_TRUE(book->OnNewDocument());
    CQVMacroFormCollection* own = book->GetMacroPart()->GetForms();
    ASSERT_NE(own, nullptr) << "a new workbook has an empty collection";
    calcauto::CSAutoWorkbook* object = calcauto::CSAutoWorkbook::Of(book);
    ASSERT_NE(object, nullptr);

    EXPECT_EQ(object->get_Forms(nullptr), E_POINTER);
    IDispatch* forms = nullptr;
    ASSERT_EQ(object->get_Forms(&forms), S_OK);
    ASSERT_NE(forms, nullptr);
    EXPECT_EQ(CountOf(forms), 0);
    // The object reads the collection at each call: a form added later counts.
    own->InternalAddForm(new CQVMacroForm(own));
    EXPECT_EQ(CountOf(forms), 1);

    object->AddRef();
    book->OnCloseDocument();
    // The workbook has gone: its object answers nothing more, and the collection's object
    // reports that its collection went.
    IDispatch* after = reinterpret_cast<IDispatch*>(1);
    EXPECT_EQ(object->get_Forms(&after), E_FAIL);
    EXPECT_EQ(after, nullptr);
    DISPPARAMS none{};
    VARIANT result;
    VariantInit(&result);
    EXPECT_EQ(forms->Invoke(1, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr), E_UNEXPECTED);
    forms->Release();
    object->Release();
}
