// The type library the program carries: what object browsers and script editors show of its
// members, and the colour list's end.
#include "apps/qvcalc/automation/AutoInterfaces.h"
#include "apps/qvcalc/automation/AutoObject.h"

#include "platform/com/OleAuto.h"
#include "platform/com/TypeLib.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::u16string Take(BSTR b)
{
    std::u16string s = b ? std::u16string(b, SysStringLen(b)) : std::u16string();
    SysFreeString(b);
    return s;
}

// The help string of the member of that name (MEMBERID_NIL for the interface's own).
std::u16string HelpOf(ITypeInfo* info, const char16_t* member)
{
    MEMBERID id = MEMBERID_NIL;
    if (member) {
        LPOLESTR names[] = {const_cast<LPOLESTR>(member)};
        if (FAILED(info->GetIDsOfNames(names, 1, &id)))
            return u"(no such member)";
    }
    BSTR doc = nullptr;
    if (FAILED(info->GetDocumentation(id, nullptr, &doc, nullptr, nullptr)))
        return u"(no documentation)";
    return Take(doc);
}

TEST(SpreadTypeLibrary, MembersAreDescribedAsPropertyOrMethod)
{
    ITypeInfo* app = calcauto::SpreadTypeInfo(qvcom::uuid_of<IQVSApplication>());
    ASSERT_NE(app, nullptr);
    const struct {
        const char16_t* member;
        const char16_t* help;
    } cases[] = {
        {nullptr, u"IApplication Interface"},
        {u"Visible", u"property Visible"},
        {u"Quit", u"method Quit"},
        {u"ActiveWorkbook", u"property ActiveWorkbook"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HelpOf(app, c.member), c.help) << (c.member ? "member" : "interface");
    app->Release();

    // The chart interfaces that no object serves are described the same way.
    const GUID chart = qvcom::ParseGuidLiteral("297902A0-69E5-11D3-8EA3-0080AD4012B8");
    ITypeInfo* info = calcauto::SpreadTypeInfo(chart);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(HelpOf(info, u"Update"), u"method Update");
    EXPECT_EQ(HelpOf(info, u"DataRange"), u"property DataRange");
    info->Release();
}

TEST(SpreadTypeLibrary, TheColourListEndsWithTheShortenedYellowGreen)
{
    ITypeInfo* any = calcauto::SpreadTypeInfo(qvcom::uuid_of<IQVSApplication>());
    ASSERT_NE(any, nullptr);
    ITypeLib* lib = nullptr;
    UINT index = 0;
    ASSERT_EQ(any->GetContainingTypeLib(&lib, &index), S_OK);
    any->Release();
    ITypeInfo* colours = nullptr;
    for (UINT i = 0; i < lib->GetTypeInfoCount() && !colours; ++i) {
        BSTR name = nullptr;
        lib->GetDocumentation(INT(i), &name, nullptr, nullptr, nullptr);
        if (Take(name) == u"QVColor")
            lib->GetTypeInfo(i, &colours);
    }
    lib->Release();
    ASSERT_NE(colours, nullptr);
    TYPEATTR* attr = nullptr;
    ASSERT_EQ(colours->GetTypeAttr(&attr), S_OK);
    EXPECT_EQ(attr->cVars, 141);
    const WORD count = attr->cVars;
    colours->ReleaseTypeAttr(attr);
    VARDESC* last = nullptr;
    ASSERT_EQ(colours->GetVarDesc(count - 1u, &last), S_OK);
    BSTR name = nullptr;
    colours->GetDocumentation(last->memid, &name, nullptr, nullptr, nullptr);
    EXPECT_EQ(Take(name), u"qvYELLOWGRE");
    ASSERT_NE(last->lpvarValue, nullptr);
    EXPECT_EQ(last->lpvarValue->lVal, 3329434);
    colours->ReleaseVarDesc(last);
    colours->Release();
}

} // namespace
