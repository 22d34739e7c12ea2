// CQVCell: the form field as a named cell of the cell engine (value, formula, data source,
// lookup list), its control's events, the formula bar and the field menu.
#include "libs/qvcore/items/QVOleRectItem.h"

#include "libs/qvcore/app/ModuleState.h"
#include "libs/qvcore/database/QVCellManager.h"
#include "libs/qvcore/database/QVDBManager.h"
#include "libs/qvcore/database/QVDataSourceRef.h"
#include "libs/qvcore/fields/FieldServices.h"
#include "libs/qvcore/fields/QVFieldPages.h"
#include "libs/qvcore/fields/QVFieldWizard.h"
#include "libs/qvcore/doc/QVDoc.h"
#include "libs/qvcore/doc/QVRWExchange.h"
#include "libs/qvcore/frame/QVMDIFrame.h"
#include "libs/qvcore/items/QVOleItem.h"
#include "libs/qvcore/prop/QVPropSheet.h"
#include "libs/qvcore/seams/Seams.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/MemFile.h"
#include "platform/mfcui/View.h"
#include "platform/mfcui/WinApp.h"
#include "platform/win/WString.h"
#include "support/qvcells/Cell.h"
#include "support/qvcells/CellManager.h"
#include "support/qvcells/CellValue.h"
#include "support/qvcells/Dialogs.h"
#include "support/qvcells/Functions.h"
#include "support/qvcells/Ref.h"
#include "support/qvcells/Text.h"
#include "support/qvdbcommon/DBCommon.h"
#include "support/qvtool/commandbars/CommandBar.h"
#include "support/qvtool/commandbars/CommandBars.h"
#include "support/qvtool/commandbars/Control.h"
#include "support/qvtool/commandbars/ControlEdit.h"
#include "support/qvtool/commandbars/Controls.h"
#include "support/qvtool/commandbars/ToolBar.h"

#include <algorithm>
#include <memory>

namespace {

constexpr UINT kFormulaBar = 23158;
constexpr int kFormulaEdit = 55262;
constexpr int kMaxLookupRecords = 200;

std::u16string_view View(const CString& s) { return std::u16string_view(s.GetString(), size_t(s.GetLength())); }

// The engine's side of a field cell: its changes refresh the field's control.
class CQVCellPart : public CCCell {
public:
    explicit CQVCellPart(CQVCell* owner) : m_owner(owner) {}
    void OnChange(cells::CTX&) override
    {
        if (m_owner)
            m_owner->RefreshFromEngine();
    }
    // A calculated value shows in the field as well.
    void Recalc(cells::CTX& ctx) override
    {
        const CCCellValue before = GetValue();
        CCCell::Recalc(ctx);
        if (!(GetValue() == before))
            OnChange(ctx);
    }
    // The cell is known to the engine by the field's name.
    const CCRef* GetRef() const override
    {
        if (!m_owner)
            return nullptr;
        m_ref.Set(View(m_owner->GetName()));
        return &m_ref;
    }

private:
    CQVCell* m_owner;
    mutable CCNameRef m_ref;
};

CCCellManager* Manager() { return QVGetModuleState()->m_pCellManager; }

cells::CTX* Context()
{
    CCCellManager* m = Manager();
    return m ? m->ctx() : nullptr;
}

CQVMDIFrame* MainFrame() { return dynamic_cast<CQVMDIFrame*>(AfxGetMainWnd()); }

CXTPControlEdit* FormulaEdit()
{
    CQVMDIFrame* frame = MainFrame();
    CXTPCommandBars* bars = frame ? frame->GetCommandBars() : nullptr;
    CXTPToolBar* bar = bars ? bars->GetToolBar(kFormulaBar) : nullptr;
    return bar ? dynamic_cast<CXTPControlEdit*>(bar->FindControl(kFormulaEdit)) : nullptr;
}

// The field menu and the menu-bar control that shows it, one for all field cells.
struct FieldMenu {
    std::unique_ptr<CMenu> menu;
    CXTPControl* control = nullptr;
    CXTPMenuBar* bar = nullptr;
};
FieldMenu& TheFieldMenu()
{
    static FieldMenu m;
    return m;
}

// A control's value as an engine value.
CCCellValue FromVariant(const VARIANT& v)
{
    CCCellValue out;
    VARIANT d;
    VariantInit(&d);
    switch (v.vt) {
    case VT_EMPTY:
    case VT_NULL:
        break;
    case VT_BOOL:
        out.SetLogical(v.boolVal != VARIANT_FALSE);
        break;
    case VT_BSTR:
        out.SetText(v.bstrVal ? std::u16string_view(v.bstrVal) : std::u16string_view());
        break;
    default:
        if (SUCCEEDED(VariantChangeType(&d, const_cast<VARIANT*>(&v), 0, VT_R8)))
            out.Set(d.dblVal);
        else
            out.SetError(EK_VALUE);
        break;
    }
    VariantClear(&d);
    return out;
}

bool IsNameChar(char16_t c) { return c == u'_' || (c >= u'0' && c <= u'9') || IsCharAlphaW(c); }

} // namespace

BEGIN_MESSAGE_MAP(CQVCell, CQVFieldItem)
    ON_COMMAND(45019, &CQVCell::OnFormulaSet)
    ON_COMMAND(45012, &CQVCell::OnFormulaCancel)
    ON_COMMAND(45017, &CQVCell::OnFieldFormulaDlg)
    ON_COMMAND(45018, &CQVCell::OnFieldProperties)
    ON_COMMAND(45013, &CQVCell::OnFieldColor)
    ON_COMMAND(45015, &CQVCell::OnFieldFont)
    ON_COMMAND(45011, &CQVCell::OnFieldBorder)
    ON_COMMAND(45009, &CQVCell::OnFieldAlignment)
    ON_COMMAND(45014, &CQVCell::OnFieldControl)
    ON_COMMAND(45010, &CQVCell::OnFieldAttributes)
    ON_COMMAND(45016, &CQVCell::OnFieldFormat)
END_MESSAGE_MAP()

CQVCell::CQVCell() : m_pCell(new CQVCellPart(this)) {}

CQVCell::CQVCell(CQVDoc* pDoc, CQVOleItem* pOleItem, const CCNameRef& name)
    : CQVFieldItem(pDoc, pOleItem), m_pCell(new CQVCellPart(this))
{
    m_strName = CString(std::u16string(name.GetName().view()).c_str());
    // The item joined the document before it was a cell: the document's index learns its name.
    if (CQVDoc* doc = GetQVDocument())
        doc->OnCellRenamed(this);
}

CQVCell::CQVCell(CQVDoc* pDoc, CQVOleItem* pOleItem, LPCWSTR name)
    : CQVFieldItem(pDoc, pOleItem), m_strName(name ? name : u""), m_pCell(new CQVCellPart(this))
{
    if (CQVDoc* doc = GetQVDocument())
        doc->OnCellRenamed(this);
}

CQVCell::~CQVCell()
{
    if (m_pCell) {
        if (cells::CTX* ctx = Context())
            m_pCell->Delete(*ctx);
    }
    delete m_pCell;
    if (CQVDoc* doc = GetQVDocument())
        doc->OnCellGone(this);
}

BOOL CQVCell::IsIt(LPCTSTR name) const { return name && lstrcmpiW(m_strName, name) == 0; }

CCNameRef CQVCell::GetRef() const { return CCNameRef(View(m_strName)); }

void CQVCell::SetName(LPCTSTR name)
{
    const CString next = name ? name : u"";
    {
        CQVDoc::CCalcEngine guard(GetQVDocument());
        cells::CTX* ctx = Context();
        if (m_pCell && ctx && !m_strName.IsEmpty())
            m_pCell->Move(*ctx, GetRef(), CCNameRef(View(next)), FALSE);
    }
    m_strName = next;
    if (CQVDoc* doc = GetQVDocument())
        doc->OnCellRenamed(this);
}

void CQVCell::SetCCCell(CCCell* cell)
{
    if (cell != m_pCell)
        delete m_pCell;
    m_pCell = cell;
}

CCRemoteRef CQVCell::GetDataSource() const { return CCRemoteRef(View(m_strDataSourceName), View(m_strDataSourceType)); }

void CQVCell::SetDataSource(const CCRemoteRef& ref)
{
    m_strDataSourceName = std::u16string(ref.GetName().view()).c_str();
    m_strDataSourceType = std::u16string(ref.GetItem().view()).c_str();
}

void CQVCell::ClearDataSource()
{
    m_strDataSourceName.Empty();
    m_strDataSourceType.Empty();
    m_strDataSourceItem.Empty();
    m_bBrowse = 0;
}

CCRemoteRef CQVCell::GetLookupDataSource() const { return CCRemoteRef(View(m_strLookupName), View(m_strLookupType)); }

void CQVCell::SetLookupDataSource(const CCRemoteRef& ref)
{
    m_strLookupName = std::u16string(ref.GetName().view()).c_str();
    m_strLookupType = std::u16string(ref.GetItem().view()).c_str();
    if (!m_strLookupName.IsEmpty())
        m_strLookupValues.Empty();
}

void CQVCell::ClearLookupDataSource()
{
    m_strLookupName.Empty();
    m_strLookupType.Empty();
    m_strLookupItem1.Empty();
    m_strLookupItem2.Empty();
}

void CQVCell::SetLookupDataSourceItems(LPCTSTR first, LPCTSTR second)
{
    m_strLookupItem1 = first ? first : u"";
    m_strLookupItem2 = second ? second : u"";
}

void CQVCell::SetLookupListValues(LPCTSTR values)
{
    m_strLookupValues = values ? values : u"";
    OnEventLookupListRefill();
}

void CQVCell::ClearLookupListValues()
{
    m_strLookupValues.Empty();
    LookupListReset();
}

BOOL CQVCell::IsEditSource() const { return m_pCell && m_pCell->GetFormat().IsEditSourceOn(); }

// ---- display ----

void CQVCell::RefreshFromEngine()
{
    if (!m_pCell)
        return;
    CQVDoc::CCalcEngine guard(GetQVDocument());
    cells::CTX* ctx = Context();
    if (!ctx)
        return;
    const std::u16string value = m_pCell->GetValueString(*ctx);
    SetCellValue(value.c_str());
    const std::u16string formula = m_pCell->GetFormulaString(*ctx);
    const std::u16string& input = IsEditSource() || formula.empty() ? value : formula;
    SendInputText(input.c_str(), FALSE);
    VARIANT v;
    VariantInit(&v);
    m_pCell->GetValue().Get(&v);
    SetCellValueVar(v);
    VariantClear(&v);
    Invalidate();
}

// ---- events ----

BOOL CQVCell::OnEvent(AFX_EVENT* pEvent, LCID)
{
    if (!pEvent)
        return FALSE;
    pEvent->m_hResult = S_OK;
    if (pEvent->m_eventKind != AFX_EVENT::event)
        return TRUE;
    DISPPARAMS* p = pEvent->m_pDispParams;
    const UINT count = p ? p->cArgs : 0;
    // Arguments arrive last first.
    auto arg = [&](UINT i) -> VARIANT* { return i < count ? &p->rgvarg[count - 1 - i] : nullptr; };
    auto outBool = [&](auto handler) {
        VARIANT* a = arg(0);
        BOOL value = FALSE;
        (this->*handler)(&value);
        if (a && a->vt == (VT_BYREF | VT_BOOL) && a->pboolVal)
            *a->pboolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
        else if (a && a->vt == (VT_BYREF | VT_I4) && a->plVal)
            *a->plVal = value;
    };
    auto longArg = [&](UINT i) -> LONG {
        VARIANT* a = arg(i);
        if (!a)
            return 0;
        VARIANT d;
        VariantInit(&d);
        LONG out = 0;
        if (SUCCEEDED(VariantChangeType(&d, a, 0, VT_I4)))
            out = d.lVal;
        return out;
    };
    switch (pEvent->m_dispid) {
    case 1:
        OnEventFormulaChanged();
        break;
    case 2:
        OnEventLookupListRefill();
        break;
    case 3:
        outBool(&CQVCell::OnEventProperties);
        break;
    case 4:
        outBool(&CQVCell::OnEventIsReadOnly);
        break;
    case 5:
        OnEventGetControlName();
        break;
    case 6:
        OnEventUpdateUIKeyDn(longArg(0), longArg(1), longArg(2));
        break;
    default: // 7 UpdateUIText and anything else: nothing to do
        break;
    }
    return TRUE;
}

void CQVCell::OnEventFormulaChanged()
{
    if (!m_pCell)
        return;
    CQVDoc* doc = GetQVDocument();
    CQVDoc::CCalcEngine guard(doc);
    cells::CTX* ctx = Context();
    if (!ctx)
        return;
    const LONG type = GetControlType();
    if (type == 0) {
        m_pCell->SetText(*ctx, GetFormulaText(), 0);
    } else if (type == 1) {
        VARIANT v = GetCellValueVar();
        m_pCell->SetValue(*ctx, FromVariant(v));
        VariantClear(&v);
    } else {
        m_pCell->SetText(*ctx, GetCellValue(), 0);
    }
    const std::u16string text = m_pCell->GetValueString(*ctx);
    if (!doc || !doc->IsActiveDataSource()) {
        SetCellValue(text.c_str());
    } else if (IsEditSource()) {
        SetCellValue(text.c_str());
        CCRemoteRef active(doc->GetActiveDataSource().GetName().view(), doc->GetActiveDataSource().GetItem().view());
        if (qvdsref::CompareParts(active, GetDataSource(), qvdsref::partPath | qvdsref::partTable)) {
            if (CCCellManager* m = Manager())
                m->OnRemoteSetValueInCompound(&active, m_strDataSourceItem, doc->GetActiveDataSourcePosition(),
                                              m_pCell->GetValue());
        }
    }
    VARIANT v;
    VariantInit(&v);
    m_pCell->GetValue().Get(&v);
    SetCellValueVar(v);
    VariantClear(&v);
    Invalidate();
}

void CQVCell::OnEventLookupListRefill()
{
    LookupListReset();
    if (!m_strLookupValues.IsEmpty()) {
        const std::u16string_view all = View(m_strLookupValues);
        size_t at = 0;
        while (at < all.size()) {
            const size_t end = all.find(u"\r\n", at);
            const std::u16string entry(all.substr(at, end == std::u16string_view::npos ? end : end - at));
            if (entry.empty())
                break;
            LookupListAdd(entry.c_str(), entry.c_str());
            if (end == std::u16string_view::npos)
                break;
            at = end + 2;
        }
        return;
    }
    CQVDoc* doc = GetQVDocument();
    CQVDoc::CCalcEngine guard(doc);
    CCCellManager* m = Manager();
    cells::CTX* ctx = Context();
    if (!m || !ctx)
        return;
    m->BeginSession();
    struct End {
        CCCellManager* m;
        ~End() { m->EndSession(); }
    } end{m};
    try {
        // A value-list column of the cell's own source gives its list.
        if (m_strLookupItem1.IsEmpty() && !m_strDataSourceItem.IsEmpty() && qvdsref::IsDatabase(m_strDataSourceName)) {
            CCRemoteRef source = GetDataSource();
            const WORD handle = m->DoRemoteOpenRef(&source);
            std::unique_ptr<CBColData> column;
            CBCommonQueryInfo* query = handle ? QVGetDBManager()->GetQueryInfo(handle) : nullptr;
            if (query && query->GetDBInfo())
                column.reset(query->GetDBInfo()->GetFieldInfo(qvdsref::GetTable(source), m_strDataSourceItem, 0));
            if (column && column->m_nKind == CBColData::kindValueList) {
                const std::u16string_view list = View(column->m_strValueList);
                size_t at = list.find(u'\n');
                while (at != std::u16string_view::npos) {
                    const size_t next = list.find(u'\n', at + 1);
                    std::u16string entry(list.substr(at + 1, next == std::u16string_view::npos ? next : next - at - 1));
                    if (!entry.empty() && entry.back() == u'\r')
                        entry.pop_back();
                    LookupListAdd(entry.c_str(), entry.c_str());
                    at = next;
                }
                return;
            }
        }
        CCRemoteRef lookup = GetLookupDataSource();
        CStringArray items;
        if (!m->DoRemoteGetItems(&lookup, items))
            return;
        int second = -1, first = -1;
        for (INT_PTR i = 0; i < items.GetSize(); ++i) {
            if (second < 0 && items[i] == m_strLookupItem2)
                second = int(i);
            if (first < 0 && items[i] == m_strLookupItem1)
                first = int(i);
        }
        if (second < 0 || first < 0)
            return;
        const WORD handle = m->DoRemoteOpenRef(&lookup);
        if (!handle)
            return;
        SIZE size{0, 0};
        CPtrArray values;
        if (m->DoRemoteRefSize(&lookup, handle, size) && m->DoRemoteGetFirstRecord(&lookup, handle, values)) {
            for (int n = 0; n < size.cy && n < kMaxLookupRecords; ++n) {
                if (std::max(first, second) >= values.GetSize()) {
                    FreeValueArray(values);
                    throw std::out_of_range("lookup record");
                }
                auto text = [&](int at) {
                    cells::CCWStream out;
                    if (auto* v = static_cast<CCCellValue*>(values[at]))
                        v->Print(*ctx, out, 0);
                    return std::u16string(out.str());
                };
                const std::u16string a = text(second), b = text(first);
                LookupListAdd(a.c_str(), b.c_str());
                FreeValueArray(values);
                if (n + 1 < size.cy && n + 1 < kMaxLookupRecords && !m->DoRemoteGetNextRecord(&lookup, handle, values))
                    break;
            }
        }
        FreeValueArray(values);
        Invalidate();
    } catch (CException* e) {
        e->Delete();
        AfxMessageBox(23403, MB_OK);
    } catch (...) {
        AfxMessageBox(23403, MB_OK);
    }
}

void CQVCell::OnEventProperties(BOOL* pResult)
{
    if (pResult)
        *pResult = -1;
    RunPropertySheet(0);
}

void CQVCell::OnEventIsReadOnly(BOOL* pResult)
{
    if (pResult)
        *pResult = IsEditSource() ? 1 : 0;
}

void CQVCell::OnEventGetControlName() { SetFieldName(m_strName); }

void CQVCell::OnEventUpdateUIKeyDn(LONG key, LONG, LONG)
{
    if (key == 13 || key == 27)
        Close();
}

// ---- formula bar, menu and sheets ----

void CQVCell::ShowFormulaBar(int)
{
    if (CXTPControlEdit* edit = FormulaEdit())
        edit->SetEditText(GetFormulaText());
}

void CQVCell::OnFormulaSet()
{
    CXTPControlEdit* edit = FormulaEdit();
    if (!edit || !m_pCell)
        return;
    CString text = edit->GetEditText();
    if (text.Find(u'=') < 0)
        text.Insert(0, u'=');
    CQVDoc::CCalcEngine guard(GetQVDocument());
    if (cells::CTX* ctx = Context())
        m_pCell->SetText(*ctx, text, 0);
}

void CQVCell::OnFormulaCancel()
{
    CXTPControlEdit* edit = FormulaEdit();
    if (!edit)
        return;
    edit->SetEditText(GetFormulaText());
    OnFormulaSet();
}

void CQVCell::OnFieldFormulaDlg()
{
    CView* view = GetActiveView();
    CCFunctionDialog dlg(view, Context());
    if (dlg.DoModal() != IDOK)
        return;
    if (CXTPControlEdit* edit = FormulaEdit())
        edit->SetEditText(CString(dlg.GetFunctionText().c_str()));
    OnFormulaSet();
}

void CQVCell::ShowFieldMenu(BOOL show)
{
    FieldMenu& fm = TheFieldMenu();
    if (show && !fm.menu) {
        CQVMDIFrame* frame = MainFrame();
        CXTPCommandBars* bars = frame ? frame->GetCommandBars() : nullptr;
        CXTPMenuBar* bar = bars ? bars->GetMenuBar() : nullptr;
        if (!bar)
            return;
        auto menu = std::make_unique<CMenu>();
        if (!menu->LoadMenu(23151))
            return;
        CString caption;
        menu->GetMenuString(0, caption, MF_BYPOSITION);
        CXTPControls* controls = bar->GetControls();
        CString window;
        window.LoadString(23479);
        const int count = controls->GetCount();
        int at = count - 3;
        for (int i = 0; i < count - 3; ++i)
            if (CXTPControl* c = controls->GetAt(i); c && c->GetCaption() == window) {
                at = i;
                break;
            }
        CXTPControl* control = controls->Add(xtpControlPopup, 0, nullptr, std::max(at, 0));
        if (!control)
            return;
        control->SetCaption(caption);
        if (HMENU sub = menu->GetSubMenuHandle(0)) {
            CMenu popup;
            popup.Attach(sub);
            control->SetCommandBar(&popup);
            popup.Detach();
        }
        fm.menu = std::move(menu);
        fm.control = control;
        fm.bar = bar;
    } else if (!show && fm.menu) {
        CQVMDIFrame* frame = MainFrame();
        CXTPCommandBars* bars = frame ? frame->GetCommandBars() : nullptr;
        // The bar may have gone with its frame: remove the control only from the bar it is in.
        if (bars && bars->GetMenuBar() == fm.bar && fm.bar && fm.bar->GetControls()->IndexOf(fm.control) >= 0)
            fm.bar->GetControls()->Remove(fm.control);
        fm.control = nullptr;
        fm.bar = nullptr;
        fm.menu.reset();
    }
}

BOOL CQVCell::IsFieldMenuShown() { return TheFieldMenu().menu != nullptr; }

void CQVCell::RunPropertySheet(int page)
{
    CQVPropSheet sheet(AfxGetMainWnd(), this, GetQVDocument(), page);
    sheet.DoModal();
}

BOOL CQVCell::OnPSNotify(UINT, CXPropSheetDialog*, CWnd*) { return TRUE; }

// ---- activation ----

void CQVCell::OnActivateUI()
{
    CQVFieldItem::OnActivateUI();
    ShowFormulaBar(1);
    ShowFieldMenu(TRUE);
    CQVDoc* doc = GetQVDocument();
    if (!doc)
        return;
    if (m_bBrowse && !doc->IsMailMerge()) {
        CCRemoteRef source = GetDataSource();
        doc->SetActiveDataSource(source);
        RefreshFromEngine();
        return;
    }
    CCRemoteRef remembered(doc->GetActiveDataSource().GetName().view(), doc->GetActiveDataSource().GetItem().view());
    const DWORD position = doc->GetActiveDataSourcePosition();
    if (!qvdsref::CompareParts(remembered, GetDataSource(), qvdsref::partPath | qvdsref::partTable)) {
        m_bBrowse = 1;
        CCRemoteRef source = GetDataSource();
        doc->SetActiveDataSource(source);
        RefreshFromEngine();
        m_bBrowse = 0;
        doc->SetActiveDataSource(remembered);
    }
    doc->ActiveDataSourceDoRecord(position);
}

void CQVCell::OnDeactivateUI(BOOL bUndoable)
{
    if (CQVDoc* doc = GetQVDocument(); doc && m_bBrowse && !doc->IsMailMerge() && doc->IsActiveDataSource())
        doc->CloseActiveDataSource();
    ShowFormulaBar(0);
    ShowFieldMenu(FALSE);
    CQVFieldItem::OnDeactivateUI(bUndoable);
}

BOOL CQVCell::DoFieldWizard(CQVDoc* pDoc)
{
    m_bBrowse = 1;
    return qvcore::seams::Get().fieldWizard(this, pDoc ? pDoc : GetQVDocument()) ? TRUE : FALSE;
}

// ---- copies ----

int CQVCell::CopyItemFrom(CQVOleRectItem* pSrc)
{
    if (!CQVFieldItem::CopyItemFrom(pSrc))
        return FALSE;
    auto* src = dynamic_cast<CQVCell*>(pSrc);
    if (!src)
        return TRUE;
    CQVDoc* doc = GetQVDocument();
    CMemFile file(1024);
    {
        CArchive ar(&file, CArchive::store, 4096);
        CQVRWExchange ex(0);
        ex.SetQVDoc(doc);
        ex.SetCurQVCell(src);
        ex.Begin(ar);
        ex.WriteQVCell(src);
        ex.End();
        ar.Close();
    }
    file.SeekToBegin();
    {
        CArchive ar(&file, CArchive::load, 4096);
        CQVRWExchange ex(0);
        ex.SetQVDoc(doc);
        ex.SetCurQVCell(this);
        ex.Begin(ar);
        ex.Read();
        ex.End();
        ar.Close();
    }
    m_strName.Empty();
    if (CQVDoc* own = GetQVDocument())
        own->OnCellRenamed(this);
    SetName(doc ? doc->GetNewCellName(src->m_strName) : src->m_strName);
    RefreshFromEngine();
    return TRUE;
}

CQVOleRectItem* CQVCell::CreateCopyItem(CQVOleItem* pOleItem, COleDocument* pDoc, LPCTSTR name)
{
    if (!pOleItem)
        pOleItem = new CQVOleItem;
    auto* doc = dynamic_cast<CQVDoc*>(pDoc ? pDoc : m_pDocument);
    auto* cell = new CQVCell(doc, pOleItem, name);
    if (!cell->CopyItemFrom(this)) {
        cell->Delete(TRUE);
        return nullptr;
    }
    return cell;
}

void CQVCell::ClearModifiedFlag()
{
    if (!IsModified() || !m_lpObject || !m_lpStorage) {
        SetModified(FALSE);
        return;
    }
    IPersistStorage* persist = nullptr;
    if (SUCCEEDED(m_lpObject->QueryInterface(IID_IPersistStorage, reinterpret_cast<void**>(&persist))) && persist) {
        if (SUCCEEDED(OleSave(persist, m_lpStorage, TRUE)))
            persist->SaveCompleted(m_lpStorage);
        persist->Release();
    }
    SetModified(FALSE);
}

// ---- names ----

BOOL CQVCell::IsValidName(const CString& name)
{
    CString n = name;
    n.Trim();
    if (n.IsEmpty())
        return FALSE;
    for (int i = 0; i < n.GetLength(); ++i)
        if (!IsNameChar(n[i]))
            return FALSE;
    if (IsFunction(View(n), 15))
        return FALSE;
    CQVDoc::CCalcEngine guard(GetQVDocument());
    auto* m = dynamic_cast<CQVCellManager*>(Manager());
    return !m || m->IsUniqueCellName(this, n);
}

CString CQVCell::MakeValidName(const CString& proposal)
{
    CString name = proposal.IsEmpty() ? m_strName : proposal;
    if (IsValidName(name))
        return name;
    CString kept;
    for (int i = 0; i < name.GetLength(); ++i)
        if (IsNameChar(name[i]))
            kept += name[i];
    CString suffix;
    suffix.LoadString(23418);
    kept += suffix;
    CQVDoc* doc = GetQVDocument();
    return doc ? doc->GetNewCellName(kept) : kept;
}

CQVCell* CQVCell::CreateFor(CQVDoc* pDoc, CQVOleItem* pOleItem, const CString& name)
{
    auto* cell = new CQVCell(pDoc, pOleItem, name);
    if (!cell->Create()) {
        cell->Delete(TRUE);
        return nullptr;
    }
    CString trimmed = cell->m_strName;
    trimmed.Trim();
    const CString valid = cell->MakeValidName(trimmed);
    if (valid != cell->m_strName)
        cell->SetName(valid);
    return cell;
}

namespace qvcore::services {
void InstallMailMergeDialogs(seams::Hooks& hooks); // database/MailMergeDlgs.cpp
} // namespace qvcore::services

namespace qvcore::seams {
void InstallFieldServices(Hooks& hooks)
{
    hooks.createCell = [](CQVDoc* doc, CQVOleItem* item, const CString& name) {
        return CQVCell::CreateFor(doc, item, name);
    };
    hooks.fieldWizard = [](CQVCell* cell, CQVDoc* doc) {
        CQVFieldWizard wizard(AfxGetMainWnd(), cell, doc);
        return wizard.DoModal() == IDOK;
    };
    hooks.createFieldPage = [](int role, CQVOleRectItem* item) { return services::CreateFieldPage(role, item); };
    services::InstallMailMergeDialogs(hooks);
}
} // namespace qvcore::seams
