/*
 * Fills drop-down lists on a command bar from string arrays in the module state and writes the
 * chosen text back there. Each derived constructor points the base's list and text pointers at its
 * own pair of module-state members; the shared base code rebuilds the list through them, and the
 * Execute template stores the edit text. The pointers are borrowed, so the module state must
 * outlive the controls.
 */
#include "libs/qvcore/database/QVBarComboBox.h"

#include "libs/qvcore/app/ModuleState.h"

IMPLEMENT_DYNCREATE(CQVBarComboBox, CXTPControlComboBox)
IMPLEMENT_DYNCREATE(CQVActiveDSFieldComboBox, CQVBarComboBox)
IMPLEMENT_DYNCREATE(CQVSortComboBox, CQVBarComboBox)
IMPLEMENT_DYNCREATE(CQVFilterComboBox, CQVBarComboBox)

CQVBarComboBox::CQVBarComboBox() = default;
CQVBarComboBox::~CQVBarComboBox() = default;

void CQVBarComboBox::InitComboData()
{
    if (!m_pEntries || !m_pCurrent)
        return;
    ResetContent();
    int selected = -1;
    for (INT_PTR i = 0; i < m_pEntries->GetSize(); ++i) {
        const int at = AddString(m_pEntries->GetAt(i));
        // With repeated entries the first match wins. The kept index is the one AddString
        // returned, not i.
        if (selected < 0 && m_pEntries->GetAt(i) == *m_pCurrent)
            selected = at;
    }
    SetCurSel(selected);
}

BOOL CQVBarComboBox::OnUpdateControl()
{
    if (!HasFocus() && !IsPressed())
        InitComboData();
    return TRUE;
}

CXTPControl* CQVBarComboBox::Clone(BOOL bRecursive)
{
    // GetRuntimeClass is virtual, so a sort box clones as a sort box and its constructor binds the
    // pointers again.
    CObject* made = GetRuntimeClass()->CreateObject();
    auto* copy = dynamic_cast<CQVBarComboBox*>(made);
    if (!copy) {
        delete made;
        return nullptr;
    }
    copy->Copy(this, bRecursive);
    return copy;
}

CQVBarComboBox* CQVBarComboBox::CreateFor(UINT nId)
{
    CQVBarComboBox* combo = nullptr;
    switch (nId) {
    case 23170:
        combo = new CQVFilterComboBox;
        break;
    case 23171:
        combo = new CQVSortComboBox;
        break;
    case 23172:
        combo = new CQVActiveDSFieldComboBox;
        break;
    default:
        return nullptr;
    }
    combo->SetID(int(nId));
    combo->InitComboData();
    combo->SetDropDownWidth(150);
    combo->SetWidth(120);
    return combo;
}

namespace {
template <class Combo>
void Execute(Combo* combo)
{
    // The text is stored first, so whatever the base OnExecute sets off already reads the new
    // value.
    if (combo->m_pCurrent)
        *combo->m_pCurrent = combo->GetEditText();
    // The qualified call bypasses virtual dispatch, which would lead back into the derived
    // OnExecute and recurse.
    combo->CXTPControlComboBox::OnExecute();
}
} // namespace

CQVActiveDSFieldComboBox::CQVActiveDSFieldComboBox()
{
    CQV_MODULE_STATE* state = QVGetModuleState();
    m_pEntries = &state->m_dataSourceFields;
    m_pCurrent = &state->m_strActiveField;
}
void CQVActiveDSFieldComboBox::OnExecute() { Execute(this); }

CQVSortComboBox::CQVSortComboBox()
{
    CQV_MODULE_STATE* state = QVGetModuleState();
    m_pEntries = &state->m_sortEntries;
    m_pCurrent = &state->m_strSort;
}
void CQVSortComboBox::OnExecute() { Execute(this); }

CQVFilterComboBox::CQVFilterComboBox()
{
    CQV_MODULE_STATE* state = QVGetModuleState();
    m_pEntries = &state->m_filterEntries;
    m_pCurrent = &state->m_strFilter;
}
void CQVFilterComboBox::OnExecute() { Execute(this); }
