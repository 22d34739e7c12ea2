/*
 * Lets scripts list, find, create, rename and delete the document's named styles. CAStyles works
 * on the document's table directly and hands out CAStyle objects, which hold a body and a table
 * index and reach the table through that body's document. Stored names carry a four-character
 * prefix that tells paragraph from character styles; scripts see names without it, and Key puts it
 * back for lookups and changes. New and SetName also set the document's styleListChanged.
 */
#include "apps/qvwrite/automation/AStyles.h"

#include "apps/qvwrite/automation/AObject.h"
#include "apps/qvwrite/automation/AFormat.h"
#include "apps/qvwrite/automation/AParagraphs.h"
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/text/TextBody.h"
#include "platform/com/Guid.h"
#include "platform/com/OleAuto.h"
#include "platform/mfc/Exceptions.h"
#include "platform/win/WString.h"

#include <algorithm>
#include <string>

const IID IID_IStyles = qvcom::ParseGuidLiteral("7AC7CEF1-0EAE-11D3-8B65-0080AD40126B");
const IID IID_IStyle = qvcom::ParseGuidLiteral("BF7F8B41-0935-11D3-B36D-0080AD4012B8");

namespace {

// A named style's name: a four-character kind prefix, then the name.
constexpr std::u16string_view ParaPrefix = u"(M) ", CharPrefix = u"(m) ";
// Key cuts a name to 27 characters, so a full key has at most 31.
constexpr size_t PrefixLength = 4, MaxName = 27;

// A null name gives the bare prefix. Lookups and new entries both come through here, so an
// over-long name is cut the same way and still finds its style.
std::u16string Key(std::u16string_view prefix, LPCTSTR name)
{
    std::u16string n = name ? std::u16string(name) : std::u16string();
    if (n.size() > MaxName)
        n.resize(MaxName);
    return std::u16string(prefix) + n;
}

// Whole names compared without regard to case; -1 for none.
int FindStyle(const CWDocument* doc, const std::u16string& key)
{
    // The two prefixes differ only in case, which this comparison ignores. A key made with either
    // prefix therefore finds a style of either kind: "(m) Title" matches "(M) title".
    for (size_t i = 0; i < doc->namedStyles.size(); ++i)
        if (lstrcmpiW(doc->namedStyles[i].name, key.c_str()) == 0)
            return int(i);
    return -1;
}

// An entry with nothing after its prefix has an empty short name. The result is a view, not a
// copy.
std::u16string_view ShortName(const NamedStyleEntry& entry)
{
    const std::u16string_view full = entry.Name();
    return full.size() > PrefixLength ? full.substr(PrefixLength) : std::u16string_view();
}

} // namespace

// ---- Styles ----

IMPLEMENT_DYNCREATE(CAStyles, CCmdTarget)

BEGIN_DISPATCH_MAP(CAStyles, CCmdTarget)
    DISP_PROPERTY_EX(CAStyles, "Count", GetCount, SetNotSupported, VT_I4)
    DISP_FUNCTION(CAStyles, "Item", Item, VT_DISPATCH, VTS_VARIANT)
    DISP_FUNCTION(CAStyles, "Delete", Delete, VT_EMPTY, VTS_BSTR)
    DISP_FUNCTION(CAStyles, "New", New, VT_I4, VTS_BSTR)
    DISP_FUNCTION_ID(CAStyles, "_NewEnum", DISPID_NEWENUM, NewEnum, VT_UNKNOWN, VTS_NONE)
    DISP_DEFVALUE(CAStyles, "Item")
END_DISPATCH_MAP()

CAStyles::CAStyles() { EnableAutomation(); }
CAStyles::~CAStyles() = default;

IDispatch* CAStyles::Create(CWDocument* document)
{
    if (!document)
        return nullptr;
    auto* styles = new CAStyles;
    styles->m_pDocument = document;
    return styles->GetIDispatch(FALSE);
}

IUnknown* CAStyles::GetInterfaceHook(const void* iid) { return qvwauto::AnswerOwn(this, iid, IID_IStyles); }

// Paragraph and character styles are counted together, and indexes run from 0 to Count - 1.
LONG CAStyles::GetCount() { return LONG(m_pDocument->namedStyles.size()); }

IDispatch* CAStyles::StyleAt(int index)
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    auto* style = new CAStyle;
    // The style object has no document pointer of its own; this body leads it there and is what
    // its font and paragraph objects are created over.
    style->m_pBody = m_pDocument->GetBodyByKind(-1);
    style->m_nIndex = index;
    return style->GetIDispatch(FALSE);
}

// A string is always taken as a name, even "2", and must match the short name exactly, case
// included. The first match wins and an unknown name gives null. Anything else is converted to a
// zero-based index; a value that cannot be converted raises a type mismatch in the script.
IDispatch* CAStyles::Item(const VARIANT& which)
{
    if (which.vt == VT_BSTR) {
        const std::u16string_view name = which.bstrVal ? which.bstrVal : u"";
        for (size_t i = 0; i < m_pDocument->namedStyles.size(); ++i)
            if (ShortName(m_pDocument->namedStyles[i]) == name)
                return StyleAt(int(i));
        return nullptr;
    }
    VARIANT index;
    VariantInit(&index);
    if (FAILED(VariantChangeType(&index, &which, 0, VT_I4)))
        AfxThrowOleException(DISP_E_TYPEMISMATCH);
    return StyleAt(int(index.lVal));
}

void CAStyles::Delete(LPCTSTR name)
{
    // Either prefix would do here, as FindStyle ignores case. An unknown name does nothing.
    const int index = FindStyle(m_pDocument, Key(CharPrefix, name));
    if (index >= 0)
        m_pDocument->DeleteNamedStyle(index);
}

// Returns the table index. A name already in use yields the existing style's index and adds
// nothing, so calling twice with one name is harmless.
LONG CAStyles::New(LPCTSTR name)
{
    const std::u16string key = Key(ParaPrefix, name);
    if (const int found = FindStyle(m_pDocument, key); found >= 0)
        return found;
    std::u16string plain = name ? std::u16string(name) : std::u16string();
    // The new style starts with copies of font style 0 and paragraph style 0. Both entries are
    // added first because the named style refers to them by the indexes those calls return.
    FontStyleEntry font;
    font.SetName(plain);
    font.value = m_pDocument->FontStyleAt(0);
    ParaStyleEntry para;
    para.SetName(plain);
    para.value = m_pDocument->ParaStyleAt(0);
    NamedStyleEntry style;
    style.SetName(key);
    style.font = m_pDocument->AddFontStyle(font, FALSE);
    style.para = m_pDocument->AddParaStyle(para, FALSE);
    const int index = m_pDocument->AddNamedStyle(style, FALSE);
    m_pDocument->styleListChanged = 1;
    return index;
}

IUnknown* CAStyles::NewEnum()
{
    return qvwauto::Enumerate(GetCount(), [&](LONG i) { return StyleAt(int(i)); });
}

// ---- Style ----

IMPLEMENT_DYNCREATE(CAStyle, CCmdTarget)

BEGIN_DISPATCH_MAP(CAStyle, CCmdTarget)
    DISP_PROPERTY_EX(CAStyle, "Name", GetName, SetName, VT_BSTR)
    DISP_PROPERTY_EX(CAStyle, "IsParaStyle", GetIsParaStyle, SetNotSupported, VT_BOOL)
    DISP_PROPERTY_EX(CAStyle, "Font", GetFont, SetNotSupported, VT_DISPATCH)
    DISP_PROPERTY_EX(CAStyle, "Paragraph", GetParagraph, SetNotSupported, VT_DISPATCH)
END_DISPATCH_MAP()

CAStyle::CAStyle() { EnableAutomation(); }
CAStyle::~CAStyle() = default;

IUnknown* CAStyle::GetInterfaceHook(const void* iid) { return qvwauto::AnswerOwn(this, iid, IID_IStyle); }

// The object keeps an index, not the entry, and the table can shrink while a script holds it. Each
// property therefore checks the index again before using it.
bool CAStyle::Valid() const
{
    return m_pBody && m_pBody->document && m_nIndex >= 0 && size_t(m_nIndex) < m_pBody->document->namedStyles.size();
}

BSTR CAStyle::GetName()
{
    if (!Valid())
        return SysAllocString(u"");
    // A string view has no c_str and need not end in a zero, hence the copy into a string.
    return SysAllocString(std::u16string(ShortName(m_pBody->document->namedStyles[size_t(m_nIndex)])).c_str());
}

void CAStyle::SetName(LPCTSTR name)
{
    if (!Valid())
        return;
    CWDocument* doc = m_pBody->document;
    // A copy is changed and handed to UpdateNamedStyle, so the table entry is not edited in place.
    NamedStyleEntry entry = doc->namedStyles[size_t(m_nIndex)];
    // The old prefix is kept, so a rename does not change the style's kind: "(M) Title" renamed to
    // "Head" becomes "(M) Head".
    const std::u16string prefix(entry.Name().substr(0, std::min(PrefixLength, entry.Name().size())));
    entry.SetName(Key(prefix, name));
    doc->UpdateNamedStyle(entry, m_nIndex);
    doc->styleListChanged = 1;
}

BOOL CAStyle::GetIsParaStyle()
{
    // Here case does count: it is all that separates "(M) " from "(m) ".
    return Valid() && m_pBody->document->namedStyles[size_t(m_nIndex)].Name().substr(0, PrefixLength) == ParaPrefix;
}

IDispatch* CAStyle::GetFont() { return Valid() ? CAFont::ForStyle(m_pBody, m_nIndex) : nullptr; }

IDispatch* CAStyle::GetParagraph()
{
    // A character style gives null. With a style index given, the position 0 selects no paragraph.
    return GetIsParaStyle() ? CAParagraph::Create(m_pBody, 0, m_nIndex) : nullptr;
}
