/*
 * Gives the format pages guarded access to one attribute set and the messages to their parent
 * window. The page owns one reference from construction or SetAttributeSet until its destructor,
 * and access without a set does nothing.
 */
#include "libs/qvdialogs/format/FormatPage.h"

namespace QVComDlg {

CFormatPage::CFormatPage(UINT templateId, IAttributeSet* set, CWnd* parent) : CDialog(templateId, parent), m_pSet(set)
{
    if (m_pSet)
        m_pSet->AddRef();
}

CFormatPage::~CFormatPage()
{
    if (m_pSet)
        m_pSet->Release();
}

IAttributeSet* CFormatPage::GetAttributeSet() const
{
    if (m_pSet)
        m_pSet->AddRef();
    return m_pSet;
}

void CFormatPage::SetAttributeSet(IAttributeSet* set)
{
    // The new set is referenced before the old one is released, so passing the set already held
    // cannot destroy it in between.
    if (set)
        set->AddRef();
    if (m_pSet)
        m_pSet->Release();
    m_pSet = set;
}

bool CFormatPage::Read(LONG id, LONG_PTR& value, bool parents) const
{
    value = -1;
    if (!m_pSet)
        return false;
    const HRESULT hr = parents ? m_pSet->GetAttribute2(id, &value) : m_pSet->GetAttribute1(id, &value);
    // Other success codes count as absent too, and the value is reset in case the call changed it.
    if (hr != S_OK) {
        value = -1;
        return false;
    }
    return true;
}

bool CFormatPage::Write(LONG id, LONG_PTR value)
{
    if (!m_pSet)
        return false;
    m_pSet->SetAttribute(id, value);
    return true;
}

void CFormatPage::Changed()
{
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_QV_ATTRCHANGED, 0, 0);
}

LONG_PTR CFormatPage::Resolve(LONG id, LONG_PTR stored)
{
    LONG_PTR display = stored;
    QVCOLORRECORD record;
    record.attribute = id;
    record.stored = stored;
    // The record points at a local variable, which works because SendMessage returns only after
    // the host has handled it; a posted message would outlive it.
    record.display = &display;
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_QV_RESOLVECOLOR, 0, reinterpret_cast<LPARAM>(&record));
    return display;
}

void CFormatPage::ClearSet()
{
    if (m_pSet)
        m_pSet->Clear();
}

} // namespace QVComDlg
