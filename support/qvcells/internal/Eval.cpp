#include "support/qvcells/internal/Eval.h"

#include "support/qvcells/Cell.h"
#include "support/qvcells/CellManager.h"
#include "support/qvcells/Functions.h"
#include "support/qvcells/Parse.h"
#include "support/qvcells/internal/Decimal.h"
#include "support/qvcells/internal/Entry.h"

#include <algorithm>
#include <cmath>

namespace cells::eval {

namespace {

char16_t Lower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
}

int CompareText(std::u16string_view a, std::u16string_view b)
{
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        char16_t x = Lower(a[i]), y = Lower(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

const Operand kEmpty;

} // namespace

Operand Operand::Num(double v, unsigned char fmt)
{
    Operand o;
    if (!std::isfinite(v)) {
        o.kind = Error;
        o.err = EK_NUM;
        return o;
    }
    o.kind = Number;
    o.num = v == 0 ? 0.0 : v;
    o.fmt = fmt;
    return o;
}

Operand Operand::Str(std::u16string_view s)
{
    Operand o;
    o.kind = Text;
    o.text = CCText(s);
    return o;
}

Operand Operand::Boolean(bool b)
{
    Operand o;
    o.kind = Bool;
    o.num = b ? 1 : 0;
    return o;
}

Operand Operand::Err(int kind)
{
    Operand o;
    o.kind = Error;
    o.err = (unsigned char)kind;
    return o;
}

Operand Operand::Reference(const Area& a)
{
    Operand o;
    o.kind = Ref;
    o.area = a;
    return o;
}

bool NearlyEqual(double a, double b)
{
    if (a == b)
        return true;
    double scale = std::max(std::fabs(a), std::fabs(b));
    return std::fabs(a - b) <= scale * 3.552713678800501e-15; // 2^-48
}

int CompareValues(const Operand& a, const Operand& b)
{
    auto rank = [](const Operand& o) {
        switch (o.kind) {
        case Operand::Text: return 1;
        case Operand::Bool: return 2;
        default: return 0;
        }
    };
    bool ea = a.kind == Operand::Empty || a.kind == Operand::Missing;
    bool eb = b.kind == Operand::Empty || b.kind == Operand::Missing;
    if (ea && eb)
        return 0;
    if (ea || eb) {
        // Empty is 0, "" or FALSE: whatever the other side is.
        const Operand& other = ea ? b : a;
        int sign = ea ? 1 : -1;
        int c;
        if (other.kind == Operand::Text)
            c = other.text.empty() ? 0 : -1;
        else
            c = other.num > 0 ? -1 : (other.num < 0 ? 1 : 0);
        return c * sign;
    }
    int ra = rank(a), rb = rank(b);
    if (ra != rb)
        return ra < rb ? -1 : 1;
    if (ra == 1)
        return CompareText(a.text.view(), b.text.view());
    if (NearlyEqual(a.num, b.num))
        return 0;
    return a.num < b.num ? -1 : 1;
}

// ---- Evaluator ----

Evaluator::Evaluator(CTX& c) : ctx(c) {}
Evaluator::~Evaluator() = default;

void Evaluator::Eval(const CCFormula& f, Operand& out)
{
    if (++depth > CC_MAX_TREE_DEPTH + 16) {
        --depth;
        out = Operand::Err(EK_VALUE);
        return;
    }
    f.Evaluate(*this, out);
    --depth;
}

Operand Evaluator::CellValue(CCCellManager* mgr, int col, int row)
{
    CCCell* cell = mgr ? mgr->GetCellAt(BYTE(col), WORD(row)) : nullptr;
    if (!cell)
        return Operand();
    const CCCellValue& v = cell->GetValue();
    Operand o;
    switch (v.GetKind()) {
    case VK_NUMBER:
        if (v.IsLogical())
            return Operand::Boolean(v.GetDouble() != 0);
        o = Operand::Num(v.GetDouble(), v.GetSubKind());
        o.fmtSrc = &v.GetNumberFormat();
        return o;
    case VK_TEXT:
        o.kind = Operand::Text;
        o.text = v.GetText();
        return o;
    case VK_ERROR:
        return Operand::Err(v.GetError());
    case VK_CIRCULAR:
        return Operand::Err(EK_VALUE);
    default:
        return Operand();
    }
}

bool Evaluator::ResolveRef(const CCRef* ref, const CCRefFormula* holder, Area& out, int& err)
{
    CCCellManager* mgr = ctx.GetCellManager();
    if (!ref) {
        err = EK_REF;
        return false;
    }
    int c1, r1, c2, r2;
    switch (ref->GetType()) {
    case RK_CELL:
    case RK_REGION:
        ref->GetRect(c1, r1, c2, r2);
        out = {mgr, c1, r1, c2, r2};
        if (!mgr) {
            err = EK_REF;
            return false;
        }
        return true;
    case RK_REMOTE: {
        auto remote = static_cast<const CCRemoteRef*>(ref);
        if (!remote->IsSheetLink() || !mgr) {
            err = EK_REF;
            return false;
        }
        CCCellManager* target = mgr->FindSheet(remote->GetSheetName());
        const CCRef* inner = holder ? holder->GetTargetRef() : nullptr;
        std::unique_ptr<CCRef> parsed;
        if (!inner || inner == ref) {
            CTX plain(nullptr, &invariant_LCTX);
            std::u16string item = remote->GetItem().str();
            LPCWSTR p = item.c_str();
            CCRef* r = nullptr;
            int abs = 0;
            if (_EatSpreadRef(plain, p, &r, &abs) && *p == 0)
                parsed.reset(r);
            else
                delete r;
            inner = parsed.get();
        }
        if (!target || !inner || !inner->GetRect(c1, r1, c2, r2)) {
            err = EK_REF;
            return false;
        }
        out = {target, c1, r1, c2, r2};
        return true;
    }
    case RK_3D: {
        auto r3 = static_cast<const CCRef3D*>(ref);
        CCCellManager* target = CCCellManager::FromId(r3->GetSheetId());
        if (!target || !r3->GetRect(c1, r1, c2, r2)) {
            err = EK_REF;
            return false;
        }
        out = {target, c1, r1, c2, r2};
        return true;
    }
    case RK_NAME: {
        if (!mgr) {
            err = EK_NAME;
            return false;
        }
        std::unique_ptr<CCRef> target(mgr->ResolveName(static_cast<const CCNameRef*>(ref)->GetName().view()));
        if (!target || target->GetType() == RK_NAME) {
            err = EK_NAME;
            return false;
        }
        return ResolveRef(target.get(), nullptr, out, err);
    }
    default:
        err = EK_REF;
        return false;
    }
}

Operand Evaluator::Deref(const Operand& op)
{
    if (op.kind == Operand::Arr)
        return op.arr && !op.arr->v.empty() ? op.arr->v[0] : Operand::Err(EK_VALUE);
    if (op.kind != Operand::Ref)
        return op;
    if (op.more)
        return Operand::Err(EK_VALUE);
    const Area& a = op.area;
    if (a.Single())
        return CellValue(a.mgr, a.c1, a.r1);
    // Implicit intersection with the formula's row or column.
    if (a.c1 == a.c2 && curRow >= a.r1 && curRow <= a.r2 && a.mgr == ctx.GetCellManager())
        return CellValue(a.mgr, a.c1, curRow);
    if (a.r1 == a.r2 && curCol >= a.c1 && curCol <= a.c2 && a.mgr == ctx.GetCellManager())
        return CellValue(a.mgr, curCol, a.r1);
    return Operand::Err(EK_VALUE);
}

void Evaluator::ForEachCell(const Area& a, bool skipEmpty, const std::function<bool(int, int, const Operand&)>& fn)
{
    if (!a.mgr)
        return;
    if (skipEmpty) {
        // Cells in row-major order, as users read a region.
        std::vector<std::pair<long long, CCCell*>> cells;
        a.mgr->EnumCells(a.c1, a.r1, a.c2, a.r2, [&](CCCell* cell, int c, int r) {
            cells.emplace_back((long long)r * 256 + c, cell);
            return true;
        });
        std::sort(cells.begin(), cells.end(), [](auto& x, auto& y) { return x.first < y.first; });
        for (auto& [key, cell] : cells) {
            int r = int(key / 256), c = int(key % 256);
            Operand v = CellValue(a.mgr, c, r);
            if (v.kind == Operand::Empty)
                continue;
            if (!fn(c, r, v))
                return;
        }
        return;
    }
    for (int r = a.r1; r <= a.r2; ++r)
        for (int c = a.c1; c <= a.c2; ++c)
            if (!fn(c, r, CellValue(a.mgr, c, r)))
                return;
}

void Evaluator::ForEachArea(const Operand& ref, bool skipEmpty, const std::function<bool(int, int, const Operand&)>& fn)
{
    bool go = true;
    auto wrap = [&](int c, int r, const Operand& v) { return go = fn(c, r, v); };
    ForEachCell(ref.area, skipEmpty, wrap);
    if (ref.more)
        for (size_t i = 0; go && i < ref.more->size(); ++i)
            ForEachCell((*ref.more)[i], skipEmpty, wrap);
}

std::shared_ptr<Array> Evaluator::ToArray(const Operand& op)
{
    if (op.more)
        return nullptr;
    if (op.kind == Operand::Arr && op.arr)
        return op.arr;
    if (op.kind == Operand::Ref) {
        const Area& a = op.area;
        long long cells = (long long)a.Rows() * a.Cols();
        if (cells > 4'000'000)
            return nullptr;
        auto arr = std::make_shared<Array>(a.Rows(), a.Cols());
        if (a.mgr)
            a.mgr->EnumCells(a.c1, a.r1, a.c2, a.r2, [&](CCCell*, int c, int r) {
                arr->at(r - a.r1, c - a.c1) = CellValue(a.mgr, c, r);
                return true;
            });
        return arr;
    }
    auto arr = std::make_shared<Array>(1, 1);
    arr->v[0] = op;
    return arr;
}

bool Evaluator::ToNumber(const Operand& v, double& out, int& err)
{
    switch (v.kind) {
    case Operand::Number:
    case Operand::Bool:
        out = v.num;
        return true;
    case Operand::Empty:
    case Operand::Missing:
        out = 0;
        return true;
    case Operand::Text: {
        CCCellValue parsed;
        if (v.text.empty() || !ScanEntry(ctx.GetLCTX(), v.text.view(), parsed) || !parsed.IsNumber()) {
            err = EK_VALUE;
            return false;
        }
        out = parsed.GetDouble();
        return true;
    }
    case Operand::Error:
        err = v.err;
        return false;
    default: {
        Operand d = Deref(v);
        if (d.kind == Operand::Ref || d.kind == Operand::Arr) {
            err = EK_VALUE;
            return false;
        }
        return ToNumber(d, out, err);
    }
    }
}

std::u16string Evaluator::NumberText(double v)
{
    return dec::General(v, ctx.GetLCTX().DecimalSeparator());
}

bool Evaluator::ToText(const Operand& v, std::u16string& out, int& err)
{
    switch (v.kind) {
    case Operand::Text:
        out = v.text.str();
        return true;
    case Operand::Number:
        out = NumberText(v.num);
        return true;
    case Operand::Bool:
        out = v.num != 0 ? u"TRUE" : u"FALSE";
        return true;
    case Operand::Empty:
    case Operand::Missing:
        out.clear();
        return true;
    case Operand::Error:
        err = v.err;
        return false;
    default: {
        Operand d = Deref(v);
        if (d.kind == Operand::Ref || d.kind == Operand::Arr) {
            err = EK_VALUE;
            return false;
        }
        return ToText(d, out, err);
    }
    }
}

bool Evaluator::ToBool(const Operand& v, bool& out, int& err)
{
    switch (v.kind) {
    case Operand::Number:
    case Operand::Bool:
        out = v.num != 0;
        return true;
    case Operand::Empty:
    case Operand::Missing:
        out = false;
        return true;
    case Operand::Text:
        if (CompareText(v.text.view(), u"TRUE") == 0) {
            out = true;
            return true;
        }
        if (CompareText(v.text.view(), u"FALSE") == 0) {
            out = false;
            return true;
        }
        err = EK_VALUE;
        return false;
    case Operand::Error:
        err = v.err;
        return false;
    default: {
        Operand d = Deref(v);
        if (d.kind == Operand::Ref || d.kind == Operand::Arr) {
            err = EK_VALUE;
            return false;
        }
        return ToBool(d, out, err);
    }
    }
}

// ---- Call ----

Call::Call(Evaluator& e, const CCOpFormula& n, Operand& o)
    : ev(e), node(n), out(o), m_args(size_t(n.GetArgs().GetCount())), m_done(size_t(n.GetArgs().GetCount()), false)
{
}

bool Call::Omitted(int i) const
{
    if (i >= Count())
        return true;
    const CCFormula* f = node.GetArgs().GetAt(i);
    return f->GetType() == FK_CONST && static_cast<const CCConstFormula*>(f)->GetValue().IsEmpty();
}

const Operand& Call::Raw(int i)
{
    static const Operand kSeveralAreas = Operand::Err(EK_VALUE);
    const Operand& whole = RawAreas(i);
    return whole.more ? kSeveralAreas : whole;
}

const Operand& Call::RawAreas(int i)
{
    if (i < 0 || i >= Count())
        return kEmpty;
    if (!m_done[size_t(i)]) {
        bool saved = ev.arrayMode;
        if (node.GetFunc()->GetFlags() & FF_ARRAYARGS)
            ev.arrayMode = true;
        ev.Eval(*node.GetArgs().GetAt(i), m_args[size_t(i)]);
        ev.arrayMode = saved;
        m_done[size_t(i)] = true;
    }
    return m_args[size_t(i)];
}

Operand Call::Value(int i)
{
    if (Omitted(i)) {
        Operand m;
        m.kind = Operand::Missing;
        return m;
    }
    return ev.Deref(Raw(i));
}

bool Call::Num(int i, double& v)
{
    int err = 0;
    if (!ev.ToNumber(Value(i), v, err)) {
        SetErr(err);
        return false;
    }
    return true;
}

bool Call::NumOr(int i, double def, double& v)
{
    if (Omitted(i)) {
        v = def;
        return true;
    }
    return Num(i, v);
}

bool Call::Int(int i, long long& v)
{
    double d;
    if (!Num(i, d))
        return false;
    if (std::fabs(d) > 9e15) {
        SetErr(EK_NUM);
        return false;
    }
    v = (long long)std::trunc(d);
    return true;
}

bool Call::Str(int i, std::u16string& s)
{
    int err = 0;
    if (!ev.ToText(Value(i), s, err)) {
        SetErr(err);
        return false;
    }
    return true;
}

bool Call::Bool(int i, bool& b)
{
    int err = 0;
    if (!ev.ToBool(Value(i), b, err)) {
        SetErr(err);
        return false;
    }
    return true;
}

bool Call::BoolOr(int i, bool def, bool& b)
{
    if (Omitted(i)) {
        b = def;
        return true;
    }
    return Bool(i, b);
}

void Call::SetNum(double v, unsigned char fmt)
{
    out = Operand::Num(v, fmt);
}

void Call::SetStr(std::u16string_view s)
{
    if (s.size() > 32767) {
        out = Operand::Err(EK_VALUE);
        return;
    }
    out = Operand::Str(s);
}

void Call::SetBool(bool b)
{
    out = Operand::Boolean(b);
}

void Call::SetErr(int kind)
{
    out = Operand::Err(kind);
}

void Call::SetRef(const Area& a)
{
    out = Operand::Reference(a);
}

bool Call::CollectNumbers(std::vector<double>& values, int first, int last, bool countLogicalsInRefs)
{
    if (last < 0)
        last = Count() - 1;
    for (int i = first; i <= last; ++i) {
        const Operand& raw = RawAreas(i);
        if (raw.kind == Operand::Ref || raw.kind == Operand::Arr) {
            int err = 0;
            auto visit = [&](const Operand& v) {
                if (v.kind == Operand::Error) {
                    err = v.err;
                    return false;
                }
                if (v.kind == Operand::Number)
                    values.push_back(v.num);
                else if (countLogicalsInRefs && v.kind == Operand::Bool)
                    values.push_back(v.num);
                else if (countLogicalsInRefs && v.kind == Operand::Text)
                    values.push_back(0);
                return true;
            };
            if (raw.kind == Operand::Ref) {
                ev.ForEachArea(raw, true, [&](int, int, const Operand& v) { return visit(v); });
            } else if (raw.arr) {
                for (const Operand& v : raw.arr->v)
                    if (!visit(v))
                        break;
            }
            if (err) {
                SetErr(err);
                return false;
            }
            continue;
        }
        if (Omitted(i)) {
            values.push_back(0);
            continue;
        }
        double d;
        if (!Num(i, d))
            return false;
        values.push_back(d);
    }
    return true;
}

// ---- values of results ----

void OperandToValue(Evaluator& ev, const Operand& opIn, CCCellValue& out)
{
    Operand op = opIn;
    if (op.kind == Operand::Ref || op.kind == Operand::Arr)
        op = ev.Deref(op);
    switch (op.kind) {
    case Operand::Number: {
        if (op.fmtSrc) {
            out.Set(op.num, *op.fmtSrc);
            return;
        }
        CCNumberFormat f;
        switch (op.fmt) {
        case 2:
            f.SetDefault(NFT_CURRENCY, &ev.ctx.GetLCTX());
            break;
        case 3:
            f.SetDefault(NFT_PERCENT, &ev.ctx.GetLCTX());
            break;
        case 6:
            f.SetDefault(NFT_TIME, &ev.ctx.GetLCTX());
            break;
        case 7:
            f.SetDefault(NFT_DATE, &ev.ctx.GetLCTX());
            break;
        case 17:
            f.SetDefault(NFT_DATE, &ev.ctx.GetLCTX());
            f.setTime(TRUE);
            f.setTimeSeconds(FALSE);
            break;
        default:
            break;
        }
        out.Set(op.num, f);
        return;
    }
    case Operand::Bool:
        out.SetLogical(op.num != 0);
        return;
    case Operand::Text:
        out.SetText(op.text.view());
        return;
    case Operand::Error:
        out.SetError(op.err);
        return;
    default:
        out.Set(0.0);
        return;
    }
}

} // namespace cells::eval

// ---- node evaluation ----

using cells::eval::Evaluator;
using cells::eval::Operand;

void CCConstFormula::Evaluate(Evaluator&, Operand& out) const
{
    switch (m_value.GetKind()) {
    case VK_NUMBER:
        out = m_value.IsLogical() ? Operand::Boolean(m_value.GetDouble() != 0)
                                  : Operand::Num(m_value.GetDouble(), m_value.GetSubKind());
        break;
    case VK_TEXT:
        out = Operand();
        out.kind = Operand::Text;
        out.text = m_value.GetText();
        break;
    case VK_ERROR:
        out = Operand::Err(m_value.GetError());
        break;
    default:
        out = Operand();
        out.kind = Operand::Missing;
        break;
    }
}

void CCConstArrayFormula::Evaluate(Evaluator& ev, Operand& out) const
{
    auto arr = std::make_shared<cells::eval::Array>(m_rows, m_cols);
    for (int r = 0; r < m_rows; ++r)
        for (int c = 0; c < m_cols; ++c) {
            CCConstFormula item(GetAt(r, c));
            item.Evaluate(ev, arr->at(r, c));
        }
    out = Operand();
    out.kind = Operand::Arr;
    out.arr = arr;
}

void CCRefFormula::Evaluate(Evaluator& ev, Operand& out) const
{
    if (!m_ref) {
        out = Operand::Err(EK_REF);
        return;
    }
    if (m_ref->GetType() == RK_NAME) {
        // A named item of the manager (a document's field cell) first.
        CCCellManager* mgr = ev.ctx.GetCellManager();
        if (mgr) {
            if (CCItem* item = mgr->GetItem(m_ref.get()); item && item->GetCell()) {
                const CCCellValue& v = item->GetCell()->GetValue();
                CCCellValue copy = v;
                cells::eval::Operand o;
                CCConstFormula(copy).Evaluate(ev, o);
                if (o.kind == Operand::Missing)
                    o.kind = Operand::Empty;
                out = o;
                return;
            }
        }
    }
    if (m_ref->GetType() == RK_REMOTE && !static_cast<const CCRemoteRef*>(m_ref.get())->IsSheetLink()) {
        CCCellManager* mgr = ev.ctx.GetCellManager();
        CCCellValue v;
        if (!mgr || !mgr->DoRemoteGetValue(m_ref.get(), v, 0)) {
            out = Operand::Err(EK_REF);
            return;
        }
        CCConstFormula(v).Evaluate(ev, out);
        if (out.kind == Operand::Missing)
            out.kind = Operand::Empty;
        return;
    }
    if (m_ref->GetType() == RK_NAME) {
        // A name is one reference to all of its areas.
        CCCellManager* mgr = ev.ctx.GetCellManager();
        auto areas = mgr ? mgr->ResolveNameAreas(static_cast<const CCNameRef*>(m_ref.get())->GetName().view())
                         : std::vector<std::unique_ptr<CCRef>>();
        if (!areas.empty()) {
            std::vector<cells::eval::Area> resolved(areas.size());
            for (size_t i = 0; i < areas.size(); ++i) {
                int err = 0;
                if (!ev.ResolveRef(areas[i].get(), nullptr, resolved[i], err)) {
                    out = Operand::Err(err);
                    return;
                }
            }
            out = Operand::Reference(resolved.front());
            if (resolved.size() > 1)
                out.more = std::make_shared<const std::vector<cells::eval::Area>>(resolved.begin() + 1, resolved.end());
            return;
        }
    }
    cells::eval::Area area;
    int err = 0;
    if (!ev.ResolveRef(m_ref.get(), this, area, err)) {
        out = Operand::Err(err);
        return;
    }
    out = Operand::Reference(area);
}
