/*
 * Names a macro by a module pointer and a macro name, and answers questions about it by asking the
 * module or the module's document. The pointer is not owned, so an address must not be used after
 * its module is destroyed. A null module is the uninitialised state, and the queries answer it
 * with 0, null or an empty text. In an archive the pointer is replaced by the module's name, which
 * Read looks up again in the global collection held by the macro manager.
 */
#include "libs/qvmcommon/macros/MacroAddress.h"

#include "libs/qvmcommon/macros/BaseDocForMacros.h"
#include "libs/qvmcommon/macros/MacroMgr.h"
#include "libs/qvmcommon/macros/MacroModule.h"
#include "libs/qvmcommon/macros/MacroModuleCollection.h"
#include "libs/qvmcommon/util/StringException.h"
#include "platform/mfc/Archive.h"
#include "platform/win/Module.h"
#include "platform/win/WString.h"

#include <map>

IMPLEMENT_DYNCREATE(CMFMacroAddress, CQVObject)

CMFMacroAddress::CMFMacroAddress() = default;
// A null name becomes the empty string, so the member can be compared and copied without a check.
CMFMacroAddress::CMFMacroAddress(CMFMacroModule* pModule, LPCTSTR macro) : m_strMacro(macro ? macro : u""), m_pModule(pModule) {}
CMFMacroAddress::CMFMacroAddress(const CMFMacroAddress& other)
    : CQVObject(), m_strMacro(other.m_strMacro), m_pModule(other.m_pModule)
{
}
CMFMacroAddress::~CMFMacroAddress() = default;

CMFMacroAddress& CMFMacroAddress::operator=(const CMFMacroAddress& other)
{
    m_strMacro = other.m_strMacro;
    m_pModule = other.m_pModule;
    return *this;
}

bool CMFMacroAddress::operator==(const CMFMacroAddress& other) const
{
    return m_pModule == other.m_pModule && m_strMacro.CompareNoCase(other.m_strMacro) == 0;
}

// The cast is unchecked: the source must really be a CMFMacroAddress.
void CMFMacroAddress::CopyClass(const CQVObject& source) { *this = static_cast<const CMFMacroAddress&>(source); }

CMFBaseDocForMacros* CMFMacroAddress::GetDoc() const { return m_pModule ? m_pModule->GetDocContext() : nullptr; }

int CMFMacroAddress::IsGlobalMacro() const
{
    CMFBaseDocForMacros* doc = GetDoc();
    return doc && doc->IsGlobal();
}

int CMFMacroAddress::IsMultiAppGlobalMacro() const
{
    CMFBaseDocForMacros* doc = GetDoc();
    return doc && doc->IsMultiAppGlobal();
}

int CMFMacroAddress::IsQuickMacro() const { return m_pModule ? m_pModule->IsQuickMacro(m_strMacro) : 0; }

CString CMFMacroAddress::GetDescription() const
{
    CString description;
    DWORD flags = 0;
    if (m_pModule)
        m_pModule->GetDescription(m_strMacro, description, flags);
    return description;
}

int CMFMacroAddress::ExecuteOnce() const { return m_pModule ? m_pModule->ExecuteMacroOnce(m_strMacro) : 0; }

int CMFMacroAddress::IsValidGlobalMacroAddress() const
{
    if (!m_pModule)
        return 0;
    CMFMacroModuleCollection* global = CMFMacroMgr::GetTheMFMacroMgr()->GetGlobalModuleCollection();
    // Ownership is tested first; the module is not asked about the macro unless the global
    // collection owns it.
    return global && global->IsOwnModule(m_pModule) && m_pModule->IsOwnMacro(m_strMacro);
}

// Accepts a non-empty name without the listed characters or a leading digit: "Macro2" passes,
// "2nd" fails on its first character and "My Macro" on the space.
int CMFMacroAddress::IsValidName(const CString& name)
{
    if (name.IsEmpty())
        return 0;
    static const char16_t kRefused[] = u" ')(*&^%$#@!~\";:><.,/?\\=-+][}{";
    for (int i = 0; i < name.GetLength(); ++i)
        for (const char16_t* c = kRefused; *c; ++c)
            if (name[i] == *c)
                return 0;
    return !(name[0] >= u'0' && name[0] <= u'9');
}

CString CMFMacroAddress::GetName(int kind) const
{
    if (kind == 0 || !m_pModule)
        return m_strMacro;
    if (kind == 1)
        return m_pModule->GetModuleName() + u"." + m_strMacro;
    CString prefix;
    if (IsGlobalMacro()) {
        char16_t path[260] = {};
        GetModuleFileNameW(nullptr, path, 260);
        CString exe = path;
        // For "C:\Apps\Tool.exe" the last slash is at 7, so Mid(8) leaves "Tool.exe"; the dot at 4
        // then cuts it to "Tool". Without a slash the index is -1 and Mid(0) keeps the whole text.
        int slash = std::max(exe.ReverseFind(u'\\'), exe.ReverseFind(u'/'));
        exe = exe.Mid(slash + 1);
        int dot = exe.ReverseFind(u'.');
        prefix = dot > 0 ? exe.Left(dot) : exe;
    } else {
        prefix = QvLoadString(IsMultiAppGlobalMacro() ? 1565 : 1567);
    }
    CMFMacroModuleCollection* collection = m_pModule->GetParentCollection();
    // The module name is added only when the collection has at least two modules: "Tool.Macro1"
    // for one, "Tool.Module1.Macro1" for more.
    if (!collection || collection->GetModuleCount() < 2)
        return prefix + u"." + m_strMacro;
    return prefix + u"." + m_pModule->GetModuleName() + u"." + m_strMacro;
}

int CMFMacroAddress::AddressToUniqueName(const CObArray& addresses, CStringArray& names)
{
    names.SetSize(addresses.GetSize());
    std::map<std::u16string, int> counts;
    // All names are counted before the first is written, since a later address can make an earlier
    // name ambiguous. For A, B, A the counts are 2 and 1: B stays short and both A entries get the
    // long form of GetName(2), at their own indexes.
    for (INT_PTR i = 0; i < addresses.GetSize(); ++i)
        ++counts[static_cast<CMFMacroAddress*>(addresses.GetAt(i))->m_strMacro.GetString()];
    for (INT_PTR i = 0; i < addresses.GetSize(); ++i) {
        auto* a = static_cast<CMFMacroAddress*>(addresses.GetAt(i));
        names.SetAt(i, counts[a->m_strMacro.GetString()] > 1 ? a->GetName(2) : a->m_strMacro);
    }
    return 1;
}

int CMFMacroAddress::Write(CArchive& ar) const
{
    // The flag tells Read whether two strings follow; for an address that is not global it is the
    // whole record.
    UINT global = (m_pModule && IsGlobalMacro()) ? 1 : 0;
    ar << global;
    if (global)
        ar << m_pModule->GetModuleName() << m_strMacro;
    return 1;
}

int CMFMacroAddress::Read(CArchive& ar)
{
    UINT global = 0;
    ar >> global;
    if (global == 0) {
        m_strMacro.Empty();
        m_pModule = nullptr;
        return 0;
    }
    CString module, macro;
    // Both strings are taken off the archive before the lookup, so whatever follows is read from
    // the right place even if the macro no longer exists.
    ar >> module >> macro;
    CMFMacroModuleCollection* collection = CMFMacroMgr::GetTheMFMacroMgr()->GetGlobalModuleCollection();
    CMFMacroModule* found = collection ? collection->FindModule(module) : nullptr;
    if (!found || !found->IsOwnMacro(macro))
        return 0;
    m_pModule = found;
    m_strMacro = macro;
    return 1;
}
