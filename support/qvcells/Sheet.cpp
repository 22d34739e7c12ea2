#include "support/qvcells/Sheet.h"

#include "support/qvcells/Cell.h"
#include "support/qvcells/Formula.h"
#include "support/qvcells/internal/DepGraph.h"
#include "support/qvcells/internal/Recalc.h"

#include <algorithm>

namespace {

std::u16string Upper(std::u16string_view s)
{
    std::u16string u(s);
    for (char16_t& c : u)
        if (c >= u'a' && c <= u'z')
            c = char16_t(c - 32);
    return u;
}

} // namespace

CCSheet::CCSheet(std::u16string_view name) : m_name(name) {}

CCSheet::~CCSheet()
{
    CCDestroySheetEvent ev(this);
    FireEvent(ev);
    if (m_workbook)
        m_workbook->RemoveSheet(this);
}

BOOL CCSheet::IsValidSheetName(std::u16string_view name)
{
    if (name.empty() || name.size() > 31 || name[0] == u'\'' || name[0] == u'?')
        return FALSE;
    for (char16_t c : name)
        if (c == u'[' || c == u']' || c == u':' || c == u'*' || c == u'?' || c == u'/' || c == u'\\' || c == u'!' ||
            c < 0x20)
            return FALSE;
    return TRUE;
}

void CCSheet::OnRename(std::u16string_view newName)
{
    std::u16string old = m_name;
    m_name = newName;
    CCSheetRenameEvent ev(old, newName);
    FireEvent(ev);
    if (m_workbook)
        m_workbook->UpdateAllOnRename(old, newName);
}

CCRemoteRef* CCSheet::TranslateToSheetRef(const CCRef& ref) const
{
    return new CCRemoteRef(u"?" + m_name, ref.PrintText(nullptr));
}

// ---- CCWorkbook ----

CCWorkbook::CCWorkbook() = default;

CCWorkbook::~CCWorkbook()
{
    for (CCSheet* s : m_sheets)
        s->SetWorkbook(nullptr);
}

void CCWorkbook::AddSheet(CCSheet* sheet)
{
    if (!sheet || std::find(m_sheets.begin(), m_sheets.end(), sheet) != m_sheets.end())
        return;
    m_sheets.push_back(sheet);
    sheet->SetWorkbook(this);
    // Formulas that link to the sheet's name by now find it.
    for (CCSheet* s : m_sheets)
        if (s != sheet)
            cells::Recalculator::QueueDocItems(*s, DRT_NAME);
}

void CCWorkbook::RemoveSheet(CCSheet* sheet)
{
    auto it = std::find(m_sheets.begin(), m_sheets.end(), sheet);
    if (it == m_sheets.end())
        return;
    m_sheets.erase(it);
    sheet->SetWorkbook(nullptr);
}

CCSheet* CCWorkbook::GetSheet(int index) const
{
    return index >= 0 && size_t(index) < m_sheets.size() ? m_sheets[size_t(index)] : nullptr;
}

CCSheet* CCWorkbook::FindSheet(std::u16string_view name) const
{
    std::u16string key = Upper(name);
    for (CCSheet* s : m_sheets)
        if (Upper(s->GetSheetName()) == key)
            return s;
    return nullptr;
}

BOOL CCWorkbook::DefineName(std::u16string_view name, CCSheet* sheet, const CCRef& ref)
{
    return DefineName(name, sheet, std::vector<const CCRef*>{&ref});
}

BOOL CCWorkbook::DefineName(std::u16string_view name, CCSheet* sheet, const std::vector<const CCRef*>& areas)
{
    if (name.empty() || !sheet || areas.empty() ||
        std::any_of(areas.begin(), areas.end(), [](const CCRef* r) { return !r; }))
        return FALSE;
    Name& n = m_names[Upper(name)];
    n.sheet = sheet->GetId();
    n.refs.clear();
    for (const CCRef* r : areas)
        n.refs.emplace_back(r->Copy());
    for (CCSheet* s : m_sheets)
        cells::Recalculator::QueueDocItems(*s, DRT_NAME);
    return TRUE;
}

BOOL CCWorkbook::DeleteName(std::u16string_view name)
{
    if (!m_names.erase(Upper(name)))
        return FALSE;
    for (CCSheet* s : m_sheets)
        cells::Recalculator::QueueDocItems(*s, DRT_NAME);
    return TRUE;
}

CCRef* CCWorkbook::ResolveName(std::u16string_view name) const
{
    auto areas = ResolveNameAreas(name);
    return areas.empty() ? nullptr : areas.front().release();
}

std::vector<std::unique_ptr<CCRef>> CCWorkbook::ResolveNameAreas(std::u16string_view name) const
{
    std::vector<std::unique_ptr<CCRef>> out;
    auto it = m_names.find(Upper(name));
    if (it == m_names.end())
        return out;
    CCCellManager* m = CCCellManager::FromId(it->second.sheet);
    if (!m)
        return out;
    for (const auto& r : it->second.refs)
        out.push_back(std::make_unique<CCRemoteRef>(u"?" + m->GetSheetTitle(), r->PrintText(nullptr, 15)));
    return out;
}

BOOL CCWorkbook::Protect(LPCWSTR password)
{
    m_protected = TRUE;
    m_password = password ? password : u"";
    return TRUE;
}

BOOL CCWorkbook::UnProtect(LPCWSTR password)
{
    if (!m_protected)
        return TRUE;
    if (m_password != (password ? password : u""))
        return FALSE;
    m_protected = FALSE;
    m_password.clear();
    return TRUE;
}

void CCWorkbook::UpdateAllOnRename(std::u16string_view oldName, std::u16string_view newName)
{
    for (CCSheet* s : m_sheets) {
        cells::CTX& ctx = *s->ctx();
        std::vector<uint32_t> formulas(s->Graph().Formulas().begin(), s->Graph().Formulas().end());
        for (uint32_t key : formulas) {
            CCCell* cell = cells::Recalculator::FindCell(*s, key);
            if (!cell || !cell->GetFormula())
                continue;
            if (cell->GetFormula()->RenameSheet(oldName, newName)) {
                cell->RegisterFormula(ctx);
                s->InitFormulaRecalc(cell);
            }
        }
        s->UpdateOnRename(oldName, newName);
    }
}

BOOL CCWorkbook::TransportFile(std::u16string_view, CFile*)
{
    return FALSE;
}
