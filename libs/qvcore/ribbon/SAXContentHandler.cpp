#include "libs/qvcore/ribbon/SAXContentHandler.h"

#include "platform/win/WString.h"

#include <algorithm>

namespace qvcore::ribbon {

namespace {

// One attribute of a record: its XML name, its presence bit and where its value goes.
template <class Record>
struct AttributeSpec {
    const char16_t* name;
    DWORD bit;
    std::u16string Record::*text = nullptr;
    int Record::*number = nullptr;
    bool Record::*flag = nullptr;
};

template <class Record>
AttributeSpec<Record> Text(const char16_t* name, DWORD bit, std::u16string Record::*member)
{
    return {name, bit, member, nullptr, nullptr};
}
template <class Record>
AttributeSpec<Record> Number(const char16_t* name, DWORD bit, int Record::*member)
{
    return {name, bit, nullptr, member, nullptr};
}
template <class Record>
AttributeSpec<Record> Flag(const char16_t* name, DWORD bit, bool Record::*member)
{
    return {name, bit, nullptr, nullptr, member};
}

using T = RibbonTabDef;
using G = RibbonGroupDef;
using C = RibbonControlDef;
using I = IconDef;

const AttributeSpec<T> kTabAttributes[] = {
    Text<T>(u"caption", T::aCaption, &T::caption),
    Text<T>(u"contextcaption", T::aContextCaption, &T::contextCaption),
    Text<T>(u"cmdids", T::aCmdIds, &T::cmdIds),
    Text<T>(u"contextcaptionids", T::aContextCaptionIds, &T::contextCaptionIds),
    Number<T>(u"contextcolor", T::aContextColor, &T::contextColor),
    Number<T>(u"cmdid", T::aCmdId, &T::cmdId),
    Number<T>(u"contextcaptionid", T::aContextCaptionId, &T::contextCaptionId),
};

const AttributeSpec<G> kGroupAttributes[] = {
    Text<G>(u"caption", 0, &G::caption),
    Text<G>(u"tt_caption", G::aTooltipCaption, &G::tooltipCaption),
    Text<G>(u"description", G::aDescription, &G::description),
    Text<G>(u"cmdids", G::aCmdIds, &G::cmdIds),
    Text<G>(u"icon16s", G::aIcon16s, &G::icon16s),
    Text<G>(u"optionids", G::aOptionIds, &G::optionIds),
    Text<G>(u"optiontts", G::aOptionTts, &G::optionTts),
    Number<G>(u"cmdid", G::aCmdId, &G::cmdId),
    Number<G>(u"icon16", G::aIcon16, &G::icon16),
    Number<G>(u"optionid", G::aOptionId, &G::optionId),
    Number<G>(u"optiontt", G::aOptionTt, &G::optionTt),
    Flag<G>(u"center_controls", G::aCenterControls, &G::centerControls),
    Flag<G>(u"option_button", G::aOptionButton, &G::optionButton),
    Flag<G>(u"group_controls", G::aGroupControls, &G::groupControls),
};

const AttributeSpec<C> kControlAttributes[] = {
    Text<C>(u"caption", C::aCaption, &C::caption),
    Text<C>(u"menus", C::aMenus, &C::menus),
    Text<C>(u"cmdids", C::aCmdIds, &C::cmdIds),
    Text<C>(u"tooltipcaption", C::aTooltipCaption, &C::tooltipCaption),
    Text<C>(u"description", C::aDescription, &C::description),
    Text<C>(u"icon16s", C::aIcon16s, &C::icon16s),
    Text<C>(u"icon32s", C::aIcon32s, &C::icon32s),
    Number<C>(u"type", C::aType, &C::type),
    Number<C>(u"style", C::aStyle, &C::style),
    Number<C>(u"iconsize", C::aIconSize, &C::iconSize),
    Number<C>(u"cmdid", C::aCmdId, &C::cmdId),
    Number<C>(u"menu", C::aMenu, &C::menu),
    Number<C>(u"width", C::aWidth, &C::width),
    Number<C>(u"ddwidth", C::aDdWidth, &C::ddWidth),
    Number<C>(u"flags", C::aFlags, &C::flags),
    Number<C>(u"icon16", C::aIcon16, &C::icon16),
    Number<C>(u"icon32", C::aIcon32, &C::icon32),
    Flag<C>(u"group", C::aGroup, &C::group),
    Flag<C>(u"colorpopup", C::aColorPopup, &C::colorPopup),
    Flag<C>(u"fontname", C::aFontName, &C::fontName),
    Flag<C>(u"fontsize", C::aFontSize, &C::fontSize),
    Flag<C>(u"noCreateColorPopupBar", C::aNoCreateColorPopupBar, &C::noCreateColorPopupBar),
    Flag<C>(u"spin", C::aSpin, &C::spin),
};

const AttributeSpec<I> kIconAttributes[] = {
    Text<I>(u"cmdids", I::aCmdIds, &I::cmdIds),   Number<I>(u"cmdid", I::aCmdId, &I::cmdId),
    Text<I>(u"icon16s", I::aIcon16s, &I::icon16s), Number<I>(u"icon16", I::aIcon16, &I::icon16),
    Text<I>(u"icon32s", I::aIcon32s, &I::icon32s), Number<I>(u"icon32", I::aIcon32, &I::icon32),
};

// Decimal after optional white space and a sign, up to the first other character; 0 without
// digits. Saturates at the 32-bit range.
int ParseNumber(const std::u16string& value)
{
    return int(wcstol(value.c_str(), nullptr, 10));
}

template <class Record, size_t N>
void Read(ISAXAttributes* attributes, Record& record, const AttributeSpec<Record> (&specs)[N])
{
    if (attributes == nullptr)
        return;
    int count = 0;
    if (FAILED(attributes->getLength(&count)))
        return;
    for (int i = 0; i < count; ++i) {
        const WCHAR* qname = nullptr;
        const WCHAR* text = nullptr;
        int nameLength = 0;
        int textLength = 0;
        if (FAILED(attributes->getQName(i, &qname, &nameLength)) ||
            FAILED(attributes->getValue(i, &text, &textLength)))
            continue;
        std::u16string_view name(qname ? qname : u"", qname ? size_t(nameLength) : 0);
        std::u16string value(text ? text : u"", text ? size_t(textLength) : 0);
        std::replace(value.begin(), value.end(), u'#', u'\n');
        for (const AttributeSpec<Record>& spec : specs) {
            if (name != spec.name)
                continue;
            if (spec.text)
                record.*spec.text = value;
            else if (spec.number)
                record.*spec.number = ParseNumber(value);
            else
                record.*spec.flag = value == u"true";
            record.present |= spec.bit;
            break;
        }
    }
}

} // namespace

void ReadAttributes(ISAXAttributes* attributes, RibbonTabDef& tab)
{
    Read(attributes, tab, kTabAttributes);
}
void ReadAttributes(ISAXAttributes* attributes, RibbonGroupDef& group)
{
    Read(attributes, group, kGroupAttributes);
}
void ReadAttributes(ISAXAttributes* attributes, RibbonControlDef& control)
{
    Read(attributes, control, kControlAttributes);
}
void ReadAttributes(ISAXAttributes* attributes, IconDef& icon)
{
    Read(attributes, icon, kIconAttributes);
}

} // namespace qvcore::ribbon

using qvcore::ribbon::ReadAttributes;

CSAXContentHandlerBase::CSAXContentHandlerBase(Ribbons& model)
    : m_model(&model), m_currentTab(int(model.tabs.size()) - 1)
{
    m_handlers[u"XTPRibbonTab"] = &CSAXContentHandlerBase::OnTab;
    m_handlers[u"XTPRibbonGroup"] = &CSAXContentHandlerBase::OnGroup;
    m_handlers[u"XTPRibbonControl"] = &CSAXContentHandlerBase::OnControl;
}

CSAXContentHandlerBase::CSAXContentHandlerBase() : m_model(nullptr), m_currentTab(-1) {}

CSAXContentHandlerBase::~CSAXContentHandlerBase()
{
    if (m_locator)
        m_locator->Release();
}

STDMETHODIMP CSAXContentHandlerBase::QueryInterface(REFIID riid, void** ppv)
{
    if (ppv == nullptr)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_ISAXContentHandler) {
        *ppv = static_cast<ISAXContentHandler*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CSAXContentHandlerBase::AddRef()
{
    return ++m_refs;
}

// The import owns the handler on its stack: a count reaching zero frees nothing.
STDMETHODIMP_(ULONG) CSAXContentHandlerBase::Release()
{
    return --m_refs;
}

STDMETHODIMP CSAXContentHandlerBase::putDocumentLocator(ISAXLocator* pLocator)
{
    if (pLocator)
        pLocator->AddRef();
    if (m_locator)
        m_locator->Release();
    m_locator = pLocator;
    return S_OK;
}

STDMETHODIMP CSAXContentHandlerBase::startDocument()
{
    return S_OK;
}

STDMETHODIMP CSAXContentHandlerBase::endDocument()
{
    if (m_locator) {
        m_locator->Release();
        m_locator = nullptr;
    }
    return S_OK;
}

STDMETHODIMP CSAXContentHandlerBase::startPrefixMapping(const WCHAR*, int, const WCHAR*, int)
{
    return S_OK;
}

STDMETHODIMP CSAXContentHandlerBase::endPrefixMapping(const WCHAR*, int)
{
    return S_OK;
}

STDMETHODIMP CSAXContentHandlerBase::startElement(const WCHAR*, int, const WCHAR* pwchLocalName, int cchLocalName,
                                                  const WCHAR*, int, ISAXAttributes* pAttributes)
{
    std::u16string localName;
    if (pwchLocalName && cchLocalName > 0)
        localName.assign(pwchLocalName, size_t(cchLocalName));
    OnElement(localName, pAttributes);
    return S_OK;
}

STDMETHODIMP CSAXContentHandlerBase::endElement(const WCHAR*, int, const WCHAR*, int, const WCHAR*, int)
{
    return S_OK;
}

STDMETHODIMP CSAXContentHandlerBase::characters(const WCHAR*, int)
{
    return S_OK;
}

STDMETHODIMP CSAXContentHandlerBase::ignorableWhitespace(const WCHAR*, int)
{
    return S_OK;
}

STDMETHODIMP CSAXContentHandlerBase::processingInstruction(const WCHAR*, int, const WCHAR*, int)
{
    return S_OK;
}

STDMETHODIMP CSAXContentHandlerBase::skippedEntity(const WCHAR*, int)
{
    return S_OK;
}

void CSAXContentHandlerBase::OnElement(const std::u16string& localName, ISAXAttributes* attributes)
{
    auto it = m_handlers.find(localName);
    if (m_model != nullptr && it != m_handlers.end())
        (this->*(it->second))(attributes);
}

void CSAXContentHandlerBase::OnTab(ISAXAttributes* attributes)
{
    RibbonTabDef tab;
    ReadAttributes(attributes, tab);
    m_model->tabs.push_back(std::move(tab));
    ++m_currentTab;
    m_currentGroup = -1;
}

// A group before the model's first tab is dropped; one at the start of a later import joins the
// last tab already read, and the controls that follow go into it.
void CSAXContentHandlerBase::OnGroup(ISAXAttributes* attributes)
{
    RibbonGroupDef group;
    ReadAttributes(attributes, group);
    if (m_currentTab < 0 || m_currentTab >= int(m_model->tabs.size()))
        return;
    auto& groups = m_model->tabs[size_t(m_currentTab)].groups;
    groups.push_back(std::move(group));
    m_currentGroup = int(groups.size()) - 1;
}

// A control before any group of the current tab is dropped.
void CSAXContentHandlerBase::OnControl(ISAXAttributes* attributes)
{
    RibbonControlDef control;
    ReadAttributes(attributes, control);
    if (m_currentTab < 0 || m_currentTab >= int(m_model->tabs.size()) || m_currentGroup < 0)
        return;
    auto& groups = m_model->tabs[size_t(m_currentTab)].groups;
    if (m_currentGroup >= int(groups.size()))
        return;
    groups[size_t(m_currentGroup)].controls.push_back(std::move(control));
}

CSAXIconContentHandler::CSAXIconContentHandler(Icons& icons) : m_icons(icons) {}

CSAXIconContentHandler::~CSAXIconContentHandler() = default;

void CSAXIconContentHandler::OnElement(const std::u16string& localName, ISAXAttributes* attributes)
{
    if (localName != u"XTPIcon")
        return;
    IconDef icon;
    ReadAttributes(attributes, icon);
    m_icons.icons.push_back(std::move(icon));
}
