#include "support/qvcells/Formula.h"

#include "platform/mfc/Archive.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfc/MemFile.h"
#include "support/qvcells/Functions.h"
#include "support/qvcells/Parse.h"
#include "support/qvcells/Sheet.h"
#include "support/qvcells/internal/Decimal.h"

#include <algorithm>

namespace {

char16_t Upper(char16_t c)
{
    return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c;
}

bool SameNoCase(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Upper(a[i]) != Upper(b[i]))
            return false;
    return true;
}

// Prints a constant value in formula syntax.
void PrintValue(const CCCellValue& v, const cells::LCTX& lc, cells::CCWStream& out)
{
    switch (v.GetKind()) {
    case VK_NUMBER:
        if (v.IsLogical())
            out << (v.GetDouble() != 0 ? u"TRUE" : u"FALSE");
        else
            out << cells::dec::Shortest(v.GetDouble(), lc.DecimalSeparator());
        break;
    case VK_TEXT:
        out << u'"';
        for (char16_t c : v.GetText().view()) {
            if (c == u'"')
                out << u'"';
            out << c;
        }
        out << u'"';
        break;
    case VK_ERROR:
        out << ErrorText(v.GetError());
        break;
    default:
        break;
    }
}

} // namespace

// ---- CCFunc ----

CCFunc::CCFunc(BYTE kind, const char16_t* text, BYTE precedence, DWORD id, cells::eval::EvalFn fn, signed char minArgs,
               signed char maxArgs, BYTE category, WORD flags)
    : m_kind(kind), m_text(text), m_precedence(precedence), m_id(id), m_fn(fn), m_minArgs(minArgs), m_maxArgs(maxArgs),
      m_category(category), m_flags(flags)
{
}

CCFunc::~CCFunc() = default;

CCDocumentFunc::CCDocumentFunc(const char16_t* text, DWORD id, int docType, cells::eval::EvalFn fn, signed char minArgs,
                               signed char maxArgs, WORD flags)
    : CCFunc(FNK_FUNCTION, text, 9, id, fn, minArgs, maxArgs, FC_DOCUMENT, flags), m_docType(docType)
{
}

// ---- CCFormula ----

CCFormula::~CCFormula() = default;

std::u16string CCFormula::PrintText(cells::CTX& ctx) const
{
    cells::CCWStream out;
    Print(ctx, out, 0);
    return out.str();
}

void CCFormula::CollectRefs(std::vector<const CCRef*>&) const {}

bool CCFormula::RenameSheet(std::u16string_view, std::u16string_view)
{
    return false;
}

bool CCFormula::HasSheetLinks() const
{
    std::vector<const CCRef*> refs;
    CollectRefs(refs);
    for (const CCRef* r : refs)
        if (r->GetType() == RK_REMOTE && static_cast<const CCRemoteRef*>(r)->IsSheetLink())
            return true;
    return false;
}

// ---- constants ----

void CCConstFormula::Print(cells::CTX& ctx, cells::CCWStream& out, int) const
{
    PrintValue(m_value, ctx.GetLCTX(), out);
}

CCConstArrayFormula::CCConstArrayFormula(int rows, int cols, std::vector<CCCellValue> values)
    : m_rows(rows), m_cols(cols), m_values(std::move(values))
{
    if (m_rows < 1 || m_cols < 1 || size_t(m_rows) * size_t(m_cols) != m_values.size()) {
        m_rows = m_cols = 1;
        m_values.assign(1, CCCellValue());
    }
}

void CCConstArrayFormula::Print(cells::CTX& ctx, cells::CCWStream& out, int) const
{
    const cells::LCTX& lc = ctx.GetLCTX();
    out << u'{';
    for (int r = 0; r < m_rows; ++r) {
        if (r)
            out << lc.ArrayRowSeparator();
        for (int c = 0; c < m_cols; ++c) {
            if (c)
                out << lc.ListSeparator();
            PrintValue(GetAt(r, c), lc, out);
        }
    }
    out << u'}';
}

// ---- references ----

CCRefFormula::CCRefFormula(CCRef* ref, int absFlags) : m_ref(ref), m_abs(absFlags & 15)
{
    BindTarget();
}

CCRefFormula::CCRefFormula(const CCRefFormula& o)
    : CCFormula(o), m_ref(o.m_ref ? o.m_ref->Copy() : nullptr), m_abs(o.m_abs),
      m_target(o.m_target ? o.m_target->Copy() : nullptr), m_targetAbs(o.m_targetAbs)
{
}

void CCRefFormula::BindTarget()
{
    m_target.reset();
    m_targetAbs = 0;
    if (!m_ref || m_ref->GetType() != RK_REMOTE)
        return;
    auto remote = static_cast<const CCRemoteRef*>(m_ref.get());
    if (!remote->IsSheetLink())
        return;
    cells::CTX plain(nullptr, &cells::invariant_LCTX);
    std::u16string item = remote->GetItem().str();
    LPCWSTR p = item.c_str();
    CCRef* ref = nullptr;
    int abs = 0;
    if (_EatSpreadRef(plain, p, &ref, &abs) && *p == 0) {
        m_target.reset(ref);
        m_targetAbs = abs;
    } else {
        delete ref;
    }
}

const CCRef* CCRefFormula::GetTargetRef() const
{
    return m_target ? m_target.get() : m_ref.get();
}

bool CCRefFormula::RetargetLink(const CCRef& target)
{
    if (!m_target)
        return false;
    auto remote = static_cast<CCRemoteRef*>(m_ref.get());
    remote->Set(remote->GetName().view(), target.PrintText(nullptr, m_targetAbs));
    BindTarget();
    return true;
}

void CCRefFormula::Print(cells::CTX& ctx, cells::CCWStream& out, int) const
{
    if (!m_ref) {
        out << u"#REF!";
        return;
    }
    m_ref->Print(&ctx, out, m_abs);
}

bool CCRefFormula::UpdateInPaste(int dCol, int dRow)
{
    if (!m_ref)
        return false;
    if (m_target) {
        std::unique_ptr<CCRef> moved(m_target->Copy());
        if (!moved->UpdateInPaste(dCol, dRow, m_targetAbs)) {
            m_ref.reset();
            m_target.reset();
            return false;
        }
        auto remote = static_cast<CCRemoteRef*>(m_ref.get());
        remote->Set(remote->GetName().view(), moved->PrintText(nullptr, m_targetAbs));
        BindTarget();
        return true;
    }
    if (!m_ref->UpdateInPaste(dCol, dRow, m_abs)) {
        m_ref.reset();
        return false;
    }
    return true;
}

void CCRefFormula::CollectRefs(std::vector<const CCRef*>& refs) const
{
    if (m_ref)
        refs.push_back(m_ref.get());
}

bool CCRefFormula::RenameSheet(std::u16string_view oldName, std::u16string_view newName)
{
    if (!m_ref || m_ref->GetType() != RK_REMOTE)
        return false;
    auto remote = static_cast<CCRemoteRef*>(m_ref.get());
    if (!remote->IsSheetLink() || !SameNoCase(remote->GetSheetName(), oldName))
        return false;
    remote->Set(u"?" + std::u16string(newName), remote->GetItem().view());
    return true;
}

// ---- operand lists ----

CCFormulaList::CCFormulaList(const CCFormulaList& o)
{
    Reserve(o.m_size);
    try {
        for (unsigned i = 0; i < o.m_size; ++i)
            Add(o.Data()[i]->Copy());
    } catch (...) {
        for (unsigned i = 0; i < m_size; ++i)
            delete Data()[i];
        ReleaseStorage();
        m_size = 0;
        throw;
    }
}

CCFormulaList& CCFormulaList::operator=(const CCFormulaList& o)
{
    if (this != &o) {
        CCFormulaList copy(o);
        std::swap(*this, copy);
    }
    return *this;
}

CCFormulaList& CCFormulaList::operator=(CCFormulaList&& o) noexcept
{
    if (this != &o) {
        ReleaseStorage();
        Take(o);
    }
    return *this;
}

CCFormulaList::~CCFormulaList()
{
    for (unsigned i = 0; i < m_size; ++i)
        delete Data()[i];
    ReleaseStorage();
}

void CCFormulaList::Add(CCFormula* f)
{
    if (m_size == m_cap)
        Reserve(m_cap * 2);
    Data()[m_size++] = f;
}

void CCFormulaList::SetAt(int i, CCFormula* f)
{
    delete Data()[size_t(i)];
    Data()[size_t(i)] = f;
}

CCFormula* CCFormulaList::RemoveAt(int i)
{
    CCFormula** items = Data();
    CCFormula* f = items[size_t(i)];
    std::copy(items + i + 1, items + m_size, items + i);
    --m_size;
    return f;
}

void CCFormulaList::Reserve(unsigned cap)
{
    if (cap <= m_cap)
        return;
    auto heap = std::make_unique<CCFormula*[]>(cap);
    std::copy(Data(), Data() + m_size, heap.get());
    ReleaseStorage();
    m_heap = heap.release();
    m_cap = cap;
}

void CCFormulaList::Take(CCFormulaList& o) noexcept
{
    m_size = o.m_size;
    m_cap = o.m_cap;
    if (o.m_cap == kInline)
        std::copy(o.m_inline, o.m_inline + o.m_size, m_inline);
    else
        m_heap = o.m_heap;
    o.m_size = 0;
    o.m_cap = kInline;
}

void CCFormulaList::ReleaseStorage() noexcept
{
    if (m_cap != kInline)
        delete[] m_heap;
    m_cap = kInline;
}

bool FormulaList2Item(const CCFormulaList& list)
{
    return list.GetCount() != 1;
}

// ---- operations ----

CCOpFormula::CCOpFormula(const CCFunc* func, CCFormulaList args) : m_func(func), m_args(std::move(args)) {}

void CCOpFormula::Print(cells::CTX& ctx, cells::CCWStream& out, int parentPrec) const
{
    const cells::LCTX& lc = ctx.GetLCTX();
    int q = m_func->GetPrecedence();
    int n = m_args.GetCount();
    switch (m_func->GetKind()) {
    case FNK_INFIX: {
        bool paren = q < parentPrec;
        if (paren)
            out << u'(';
        if (m_func == &FULLREFFunc && n == 2) {
            m_args.GetAt(0)->Print(ctx, out, 0);
            out << u'!';
            m_args.GetAt(1)->Print(ctx, out, q + 1);
        } else {
            for (int i = 0; i < n; ++i) {
                if (i)
                    out << m_func->GetText();
                // Left-associative: an equal operator on the right keeps its parentheses.
                m_args.GetAt(i)->Print(ctx, out, i == 0 ? q : q + 1);
            }
        }
        if (paren)
            out << u')';
        return;
    }
    case FNK_PREFIX:
    case FNK_POSTFIX: {
        bool paren = q < parentPrec;
        if (paren)
            out << u'(';
        if (m_func->GetKind() == FNK_PREFIX)
            out << m_func->GetText();
        bool listParens = FormulaList2Item(m_args);
        if (listParens)
            out << u'(';
        for (int i = 0; i < n; ++i) {
            if (i)
                out << lc.ListSeparator();
            m_args.GetAt(i)->Print(ctx, out, listParens ? 0 : q);
        }
        if (listParens)
            out << u')';
        if (m_func->GetKind() == FNK_POSTFIX)
            out << m_func->GetText();
        if (paren)
            out << u')';
        return;
    }
    default:
        if (m_func == &SheetRangeFunc && n == 1 && m_args.GetAt(0)->GetType() == FK_CONST) {
            // The sheet's name as it is written before "!": plain names as they are, others
            // quoted ('Q1 2024'!A1), so that the text parses again.
            std::u16string_view name = static_cast<const CCConstFormula*>(m_args.GetAt(0))->GetValue().GetText().view();
            if (_IsPlainSheetName(name)) {
                out << name;
                return;
            }
            out << u'\'';
            for (char16_t c : name) {
                if (c == u'\'')
                    out << u'\'';
                out << c;
            }
            out << u'\'';
            return;
        }
        out << m_func->GetText() << u'(';
        for (int i = 0; i < n; ++i) {
            if (i)
                out << lc.ListSeparator();
            m_args.GetAt(i)->Print(ctx, out, 0);
        }
        out << u')';
        return;
    }
}

bool CCOpFormula::UpdateInPaste(int dCol, int dRow)
{
    bool ok = true;
    for (int i = 0; i < m_args.GetCount(); ++i)
        ok = m_args.GetAt(i)->UpdateInPaste(dCol, dRow) && ok;
    return ok;
}

void CCOpFormula::CollectRefs(std::vector<const CCRef*>& refs) const
{
    for (int i = 0; i < m_args.GetCount(); ++i)
        m_args.GetAt(i)->CollectRefs(refs);
}

bool CCOpFormula::RenameSheet(std::u16string_view oldName, std::u16string_view newName)
{
    bool changed = false;
    for (int i = 0; i < m_args.GetCount(); ++i)
        changed = m_args.GetAt(i)->RenameSheet(oldName, newName) || changed;
    if (m_func == &SheetRangeFunc && m_args.GetCount() == 1 && m_args.GetAt(0)->GetType() == FK_CONST) {
        auto c = static_cast<const CCConstFormula*>(m_args.GetAt(0));
        if (SameNoCase(c->GetValue().GetText().view(), oldName)) {
            CCCellValue v;
            v.SetText(newName);
            m_args.SetAt(0, new CCConstFormula(v));
            changed = true;
        }
    }
    return changed;
}

int CCOpFormula::Depth() const
{
    int d = 0;
    for (int i = 0; i < m_args.GetCount(); ++i)
        d = std::max(d, m_args.GetAt(i)->Depth());
    return d + 1;
}

CCFormula* ConstructOpFormula(const CCFunc* func, CCFormulaList operands)
{
    switch (func->NodeKind()) {
    case FK_CHOOSE:
        return new CCChooseOpFormula(func, std::move(operands));
    case FK_REMOTE:
        return new CCRemoteOpFormula(func, std::move(operands));
    case FK_DOC:
        return new CCDocOpFormula(func, std::move(operands));
    case FK_REFOP:
        return new CCRefOpFormula(func, std::move(operands));
    default:
        return new CCOpFormula(func, std::move(operands));
    }
}

CCFormula* ConstructOpFormula(const CCFunc* func, CCFormula* operand)
{
    CCFormulaList list;
    list.Add(operand);
    return ConstructOpFormula(func, std::move(list));
}

CCFormula* ConstructOpFormula(const CCFunc* func, CCFormula* left, CCFormula* right)
{
    CCFormulaList list;
    list.Add(left);
    list.Add(right);
    return ConstructOpFormula(func, std::move(list));
}

// ---- stored form ----

namespace {

const CCFunc* const* Operators(int& count)
{
    static const CCFunc* const ops[] = {&ADDFunc, &SUBFunc, &MULFunc, &DIVFunc, &POWFunc, &CATFunc,
                                        &EQFunc,  &NEFunc,  &LTFunc,  &LEFunc,  &GTFunc,  &GEFunc,
                                        &NEGFunc, &PLUSFunc, &PCTFunc, &RANGEFunc, &FULLREFFunc, &SheetRangeFunc,
                                        &ISECTFunc};
    count = int(sizeof ops / sizeof ops[0]);
    return ops;
}

void WriteNode(CArchive& ar, const CCFormula* f)
{
    BYTE kind = BYTE(f->GetType());
    ar << kind;
    switch (kind) {
    case FK_CONST:
        static_cast<const CCConstFormula*>(f)->GetValue().Write(ar);
        break;
    case FK_ARRAY: {
        auto a = static_cast<const CCConstArrayFormula*>(f);
        ar << DWORD(a->GetRows()) << DWORD(a->GetCols());
        for (int r = 0; r < a->GetRows(); ++r)
            for (int c = 0; c < a->GetCols(); ++c)
                a->GetAt(r, c).Write(ar);
        break;
    }
    case FK_REF: {
        auto r = static_cast<const CCRefFormula*>(f);
        ar << BYTE(r->GetAbsFlags());
        WriteRef(ar, r->GetRef());
        break;
    }
    default: {
        auto op = static_cast<const CCOpFormula*>(f);
        const CCFunc* func = op->GetFunc();
        int count = 0;
        const CCFunc* const* ops = Operators(count);
        int index = -1;
        for (int i = 0; i < count; ++i)
            if (ops[i] == func)
                index = i;
        if (index >= 0)
            ar << BYTE(0) << BYTE(index);
        else
            ar << BYTE(1) << DWORD(func->GetId());
        ar << WORD(op->GetArgs().GetCount());
        for (int i = 0; i < op->GetArgs().GetCount(); ++i)
            WriteNode(ar, op->GetArgs().GetAt(i));
        break;
    }
    }
}

// A constant the formula text can hold: a number, a text without NUL, a logical or an error;
// an empty value only as an omitted argument of a function.
bool IsTextConstant(const CCCellValue& v, bool omittedArgument)
{
    switch (v.GetKind()) {
    case VK_NUMBER:
    case VK_ERROR:
        return true;
    case VK_TEXT:
        return v.GetText().view().find(u'\0') == std::u16string_view::npos;
    case VK_EMPTY:
        return omittedArgument;
    default:
        return false;
    }
}

// A reference to another sheet, "Sheet!A1": the sheet's name as a text constant the parser
// reads as one, then a cell or region.
bool IsSheetQualified(const CCFormulaList& args)
{
    if (args.GetCount() != 2 || args.GetAt(1)->GetType() != FK_REF)
        return false;
    const CCRef* ref = static_cast<const CCRefFormula*>(args.GetAt(1))->GetRef();
    const int type = ref ? ref->GetType() : 0; // #REF!
    if (type != RK_CELL && type != RK_REGION)
        return false;
    auto sheet = static_cast<const CCOpFormula*>(args.GetAt(0));
    if (sheet->GetArgs().GetCount() != 1 || sheet->GetArgs().GetAt(0)->GetType() != FK_CONST)
        return false;
    const CCCellValue& name = static_cast<const CCConstFormula*>(sheet->GetArgs().GetAt(0))->GetValue();
    return name.GetKind() == VK_TEXT && CCSheet::IsValidSheetName(name.GetText().view());
}

// sheetOperand: the node is the sheet before "!", which only a sheet's name can be.
CCFormula* ReadNode(CArchive& ar, int depth, bool argumentOfCall = false, bool sheetOperand = false)
{
    if (depth > CC_MAX_TREE_DEPTH)
        AfxThrowArchiveException(CArchiveException::badIndex);
    BYTE kind = 0;
    ar >> kind;
    if (sheetOperand && kind < FK_OP)
        AfxThrowArchiveException(CArchiveException::badIndex);
    switch (kind) {
    case FK_CONST: {
        CCCellValue v;
        v.Read(ar);
        if (!IsTextConstant(v, argumentOfCall))
            AfxThrowArchiveException(CArchiveException::badIndex);
        return new CCConstFormula(v);
    }
    case FK_ARRAY: {
        DWORD rows = 0, cols = 0;
        ar >> rows >> cols;
        if (rows == 0 || cols == 0 || rows > 65536 || cols > 256 || rows * cols > 65536)
            AfxThrowArchiveException(CArchiveException::badIndex);
        std::vector<CCCellValue> values;
        values.reserve(size_t(rows) * cols > 1024 ? 1024 : size_t(rows) * cols);
        for (DWORD i = 0; i < rows * cols; ++i) {
            CCCellValue v;
            v.Read(ar);
            if (!IsTextConstant(v, false))
                AfxThrowArchiveException(CArchiveException::badIndex);
            values.push_back(v);
        }
        return new CCConstArrayFormula(int(rows), int(cols), std::move(values));
    }
    case FK_REF: {
        BYTE abs = 0;
        ar >> abs;
        CCRef* ref = ReadRef(ar);
        if (!ref)
            AfxThrowArchiveException(CArchiveException::badIndex);
        return new CCRefFormula(ref, abs);
    }
    case FK_OP:
    case FK_CHOOSE:
    case FK_REMOTE:
    case FK_DOC:
    case FK_REFOP: {
        BYTE byId = 0;
        ar >> byId;
        const CCFunc* func = nullptr;
        if (byId == 1) {
            DWORD id = 0;
            ar >> id;
            func = FindBuiltInFunc(id);
        } else if (byId == 0) {
            BYTE index = 0;
            ar >> index;
            int count = 0;
            const CCFunc* const* ops = Operators(count);
            if (index < count)
                func = ops[index];
        }
        if (!func || (func == &SheetRangeFunc) != sheetOperand)
            AfxThrowArchiveException(CArchiveException::badIndex);
        WORD n = 0;
        ar >> n;
        if (n > 255 || n < func->GetMinArgs() || (func->GetMaxArgs() >= 0 && n > func->GetMaxArgs()))
            AfxThrowArchiveException(CArchiveException::badIndex);
        CCFormulaList args;
        for (WORD i = 0; i < n; ++i)
            args.Add(ReadNode(ar, depth + 1, func->GetKind() == FNK_FUNCTION, func == &FULLREFFunc && i == 0));
        if (func == &FULLREFFunc && !IsSheetQualified(args))
            AfxThrowArchiveException(CArchiveException::badIndex);
        return ConstructOpFormula(func, std::move(args));
    }
    default:
        AfxThrowArchiveException(CArchiveException::badIndex);
    }
}

} // namespace

void WriteFormula(CArchive& ar, const CCFormula* formula)
{
    if (!formula) {
        ar << BYTE(0);
        return;
    }
    ar << BYTE(1);
    WriteNode(ar, formula);
}

CCFormula* ReadFormula(CArchive& ar)
{
    BYTE present = 0;
    ar >> present;
    if (present == 0)
        return nullptr;
    if (present != 1)
        AfxThrowArchiveException(CArchiveException::badIndex);
    return ReadNode(ar, 0);
}

std::vector<BYTE> FormulaToBytes(const CCFormula* formula)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        WriteFormula(ar, formula);
        ar.Close();
    }
    std::vector<BYTE> bytes(size_t(file.GetLength()));
    file.SeekToBegin();
    if (!bytes.empty())
        file.Read(bytes.data(), UINT(bytes.size()));
    return bytes;
}

CCFormula* FormulaFromBytes(const BYTE* data, size_t length)
{
    if (!data || length == 0 || length > 0x7FFFFFFF)
        return nullptr;
    CMemFile file(const_cast<BYTE*>(data), UINT(length));
    CArchive ar(&file, CArchive::load);
    try {
        std::unique_ptr<CCFormula> f(ReadFormula(ar));
        // Every byte must belong to the formula.
        BYTE extra;
        if (ar.Read(&extra, 1) != 0)
            return nullptr;
        return f.release();
    } catch (CException* e) {
        e->Delete();
        return nullptr;
    }
}
