#include "support/qvcells/Exchange.h"

#include "platform/mfc/Archive.h"
#include "platform/mfc/Exceptions.h"
#include "platform/win/CodePage.h"
#include "support/qvcells/Cell.h"
#include "support/qvcells/CellManager.h"
#include "support/qvcells/Formula.h"

#include <cstring>

namespace {

// Little-endian field writers and a bounds-checked reader of a payload.
void Put16(std::vector<BYTE>& b, WORD v)
{
    b.push_back(BYTE(v));
    b.push_back(BYTE(v >> 8));
}

void PutF64(std::vector<BYTE>& b, double d)
{
    uint64_t v;
    std::memcpy(&v, &d, 8);
    for (int i = 0; i < 8; ++i)
        b.push_back(BYTE(v >> (8 * i)));
}

class Cursor {
public:
    Cursor(const BYTE* p, size_t n) : m_p(p), m_n(n) {}
    BYTE U8()
    {
        if (m_at + 1 > m_n)
            return Fail();
        return m_p[m_at++];
    }
    WORD U16()
    {
        if (m_at + 2 > m_n)
            return Fail();
        WORD v = WORD(m_p[m_at] | (m_p[m_at + 1] << 8));
        m_at += 2;
        return v;
    }
    double F64()
    {
        if (m_at + 8 > m_n) {
            Fail();
            return 0;
        }
        uint64_t v = 0;
        for (int i = 0; i < 8; ++i)
            v |= uint64_t(m_p[m_at + size_t(i)]) << (8 * i);
        m_at += 8;
        double d;
        std::memcpy(&d, &v, 8);
        return d;
    }
    const BYTE* Bytes(size_t n)
    {
        if (m_at + n > m_n) {
            Fail();
            return nullptr;
        }
        const BYTE* p = m_p + m_at;
        m_at += n;
        return p;
    }
    size_t Left() const { return m_n - m_at; }
    bool Ok() const { return m_ok; }

private:
    BYTE Fail()
    {
        m_ok = false;
        m_at = m_n;
        return 0;
    }
    const BYTE* m_p;
    size_t m_n;
    size_t m_at = 0;
    bool m_ok = true;
};

void PutNumberFormat(std::vector<BYTE>& b, const CCNumberFormat& f, const CCRWBase& x)
{
    BYTE packed[5];
    f.FillBuff(packed);
    b.insert(b.end(), packed, packed + 5);
    Put16(b, f.getSetMask());
    b.push_back(f.isCustomFormat() ? 1 : 0);
    if (f.isCustomFormat()) {
        std::vector<BYTE> t = x.TextBytes(f.getFormatString().view());
        Put16(b, WORD(t.size() > 0xFFFF ? 0xFFFF : t.size()));
        b.insert(b.end(), t.begin(), t.begin() + long(t.size() > 0xFFFF ? 0xFFFF : t.size()));
    }
}

bool GetNumberFormat(Cursor& c, CCNumberFormat& f, const CCRWBase& x)
{
    const BYTE* packed = c.Bytes(5);
    if (!packed)
        return false;
    if (packed[0] > NFT_BOOLEAN)
        return false;
    f = CCNumberFormat();
    f.ReadBuff(packed);
    WORD mask = c.U16();
    BYTE custom = c.U8();
    if (!c.Ok() || custom > 1)
        return false;
    if (custom) {
        WORD n = c.U16();
        const BYTE* t = c.Bytes(n);
        if (!t)
            return false;
        BYTE type = f.getType();
        f.setCustomFormat(x.TextFrom(t, n));
        f.setType(type);
    }
    f.setSetMask(mask);
    return true;
}

} // namespace

// ---- CCRWBase ----

CCRWBase::CCRWBase(int fileVersion) : m_fileVersion(fileVersion) {}
CCRWBase::~CCRWBase() = default;

void CCRWBase::Begin(CArchive& ar)
{
    m_ar = &ar;
    m_stop = false;
}

void CCRWBase::End()
{
    m_ar = nullptr;
    m_stop = false;
}

void CCRWBase::GrowDataBuffer(size_t size)
{
    if (m_data.size() < size)
        m_data.resize(size);
}

BOOL CCRWBase::ReadCommand(WORD& code, void*& data, WORD& length)
{
    if (!m_ar)
        return FALSE;
    BYTE head[4];
    UINT got = m_ar->Read(head, 4);
    if (got == 0)
        return FALSE;
    if (got < 4)
        AfxThrowArchiveException(CArchiveException::endOfFile);
    code = WORD(head[0] | (head[1] << 8));
    length = WORD(head[2] | (head[3] << 8));
    GrowDataBuffer(size_t(length) + 1);
    if (length)
        m_ar->EnsureRead(m_data.data(), length);
    m_data[length] = 0;
    data = m_data.data();
    return TRUE;
}

void CCRWBase::WriteCommand(WORD code, const void* data, WORD length)
{
    if (!m_ar)
        return;
    BYTE head[4] = {BYTE(code), BYTE(code >> 8), BYTE(length), BYTE(length >> 8)};
    m_ar->Write(head, 4);
    if (length)
        m_ar->Write(data, length);
}

void CCRWBase::WriteCountedCommand(WORD code, const void* data, WORD length)
{
    WriteCommand(code, data, length);
}

void CCRWBase::Read()
{
    m_stop = false;
    WORD code = 0, length = 0;
    void* data = nullptr;
    while (!m_stop && ReadCommand(code, data, length))
        OnCommand(code, data, length);
}

void CCRWBase::OnCommand(WORD, void*, WORD) {}

CCCell* CCRWBase::GetCurCell()
{
    return m_cell;
}
CCCellManager* CCRWBase::GetCellManager()
{
    return m_manager;
}
CCCellFormat* CCRWBase::GetCurFormat()
{
    return nullptr;
}
CCCellValue* CCRWBase::GetCurValue()
{
    CCCell* c = GetCurCell();
    return c ? const_cast<CCCellValue*>(&c->GetValue()) : nullptr;
}
CCCellFormat* CCRWBase::GetCurTargetFormat()
{
    return GetCurFormat();
}

std::vector<BYTE> CCRWBase::TextBytes(std::u16string_view text) const
{
    std::vector<BYTE> out;
    if (Is8BitStrings()) {
        if (text.empty())
            return out;
        int n = WideCharToMultiByte(CP_ACP, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
        out.resize(size_t(n > 0 ? n : 0));
        if (n > 0)
            WideCharToMultiByte(CP_ACP, 0, text.data(), int(text.size()), reinterpret_cast<LPSTR>(out.data()), n,
                                nullptr, nullptr);
        return out;
    }
    for (char16_t c : text)
        Put16(out, WORD(c));
    return out;
}

std::u16string CCRWBase::TextFrom(const BYTE* data, size_t length) const
{
    std::u16string out;
    if (Is8BitStrings()) {
        if (!length)
            return out;
        int n = MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<LPCSTR>(data), int(length), nullptr, 0);
        out.resize(size_t(n > 0 ? n : 0));
        if (n > 0)
            MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<LPCSTR>(data), int(length), out.data(), n);
        return out;
    }
    for (size_t i = 0; i + 1 < length; i += 2)
        out.push_back(char16_t(data[i] | (data[i + 1] << 8)));
    return out;
}

// ---- CCRWExchange ----

CCRWExchange::CCRWExchange(int fileVersion) : CCRWBase(fileVersion), m_format(std::make_unique<CCCellFormat>()) {}

CCRWExchange::~CCRWExchange() = default;

void CCRWExchange::WriteCell(CCCell* cell)
{
    if (!cell)
        return;
    const CCCellValue& v = cell->GetValue();
    std::vector<BYTE> b;
    switch (v.GetKind()) {
    case VK_NUMBER:
        PutF64(b, v.GetDouble());
        b.push_back(v.GetSubKind());
        PutNumberFormat(b, v.GetNumberFormat(), *this);
        WriteCountedCommand(CCCMD_VALUE_NUMBER, b.data(), WORD(b.size()));
        break;
    case VK_TEXT: {
        std::vector<BYTE> t = TextBytes(v.GetText().view());
        // A text longer than one command holds is cut at the command's limit.
        size_t n = std::min<size_t>(t.size(), Is8BitStrings() ? 0xFFFF : 0xFFFE);
        WriteCountedCommand(CCCMD_VALUE_TEXT, t.data(), WORD(n));
        break;
    }
    case VK_ERROR: {
        BYTE e = v.GetError();
        WriteCountedCommand(CCCMD_VALUE_ERROR, &e, 1);
        break;
    }
    default:
        WriteCountedCommand(CCCMD_VALUE_EMPTY, nullptr, 0);
        break;
    }
    if (const CCFormula* f = cell->GetFormula()) {
        std::vector<BYTE> bytes = FormulaToBytes(f);
        size_t at = 0;
        while (bytes.size() - at > 0xFFFF) {
            WriteCountedCommand(CCCMD_FORMULA_PART, bytes.data() + at, 0xFFFF);
            at += 0xFFFF;
        }
        WriteCountedCommand(CCCMD_FORMULA, bytes.data() + at, WORD(bytes.size() - at));
        BYTE circ = cell->IsFormulaCirc() ? 1 : 0;
        WriteCountedCommand(CCCMD_CIRCULAR, &circ, 1);
    }
    WriteFormat(cell->GetFormat());
}

void CCRWExchange::WriteFormat(const CCCellFormat& format)
{
    std::vector<BYTE> b;
    Put16(b, WORD(format.GetSetMask() & CF_ALL));
    b.push_back(format.GetAttributes());
    if (format.GetSetMask() & 0x00F)
        PutNumberFormat(b, format.GetNumberFormatW(), *this);
    WriteCountedCommand(CCCMD_FORMAT, b.data(), WORD(b.size()));
}

void CCRWExchange::WriteManager(CCCellManager* manager)
{
    CCCellManager* m = manager ? manager : GetCellManager();
    if (!m)
        return;
    std::vector<BYTE> b;
    b.push_back(1);
    b.push_back(BYTE((m->IsAutoCalc() ? 1 : 0) | (m->IsProtected() ? 2 : 0)));
    std::vector<BYTE> pw = TextBytes(m->GetPassword());
    size_t n = std::min<size_t>(pw.size(), 0xFF00);
    b.insert(b.end(), pw.begin(), pw.begin() + long(n));
    WriteCountedCommand(CCCMD_MANAGER, b.data(), WORD(b.size()));
}

void CCRWExchange::OnCommand(WORD code, void* data, WORD length)
{
    const BYTE* p = static_cast<const BYTE*>(data);
    Cursor c(p, length);
    CCCell* cell = GetCurCell();
    CCCellManager* mgr = GetCellManager();
    cells::CTX* ctx = mgr ? mgr->ctx() : nullptr;
    switch (code) {
    case CCCMD_VALUE_EMPTY:
    case CCCMD_VALUE_NUMBER:
    case CCCMD_VALUE_TEXT:
    case CCCMD_VALUE_ERROR: {
        m_formulaParts.clear();
        CCCellValue v;
        if (code == CCCMD_VALUE_NUMBER) {
            double d = c.F64();
            BYTE sub = c.U8();
            CCNumberFormat f;
            if (!GetNumberFormat(c, f, *this) || !c.Ok())
                return;
            v.Set(d, f);
            // A logical comes with the logical format and keeps its number; one without that
            // format (an older writer's) is 0 or 1.
            if (sub == NSK_LOGICAL && v.IsNumber() && !v.IsLogical())
                v.SetLogical(d != 0);
        } else if (code == CCCMD_VALUE_TEXT) {
            v.SetText(TextFrom(p, length));
        } else if (code == CCCMD_VALUE_ERROR) {
            BYTE e = c.U8();
            if (!c.Ok() || e < 1 || e > 7)
                return;
            v.SetError(e);
        }
        if (cell && ctx)
            cell->SetValue(*ctx, v);
        return;
    }
    case CCCMD_FORMULA_PART:
        if (m_formulaParts.size() + length <= (64u << 20))
            m_formulaParts.insert(m_formulaParts.end(), p, p + length);
        return;
    case CCCMD_FORMULA: {
        m_formulaParts.insert(m_formulaParts.end(), p, p + length);
        CCFormula* f = FormulaFromBytes(m_formulaParts.data(), m_formulaParts.size());
        m_formulaParts.clear();
        if (!f)
            return; // a damaged formula leaves the value standing
        if (cell && ctx) {
            cell->SetFormula(*ctx, f);
        } else {
            delete f;
        }
        return;
    }
    case CCCMD_CIRCULAR:
        if (cell && length >= 1)
            cell->SetFormulaCirc(p[0] != 0);
        return;
    case CCCMD_FORMAT: {
        WORD mask = c.U16();
        BYTE attr = c.U8();
        if (!c.Ok() || (mask & ~CF_ALL))
            return;
        CCCellFormat f;
        f.Clear(CF_ALL);
        if (mask & CF_LOCK)
            f.SetLock(attr & CFA_LOCK);
        if (mask & CF_HIDE)
            f.SetHide(attr & CFA_HIDE);
        if (mask & CF_EDITSOURCE)
            f.SetEditSource(attr & CFA_EDITSOURCE);
        if (mask & CF_HIDEERROR)
            f.SetHideError(attr & CFA_HIDEERROR);
        if (mask & CF_HIDEZERO)
            f.SetHideZero(attr & CFA_HIDEZERO);
        if (mask & 0x00F) {
            CCNumberFormat nf;
            if (!GetNumberFormat(c, nf, *this))
                return;
            f.SetNumberFormat(nf);
            f.Clear(WORD(0x00F & ~mask));
        }
        if (CCCellFormat* target = GetCurTargetFormat())
            target->Set(f);
        if (cell && ctx)
            cell->SetFormat(*ctx, f);
        return;
    }
    case CCCMD_MANAGER: {
        BYTE version = c.U8(), flags = c.U8();
        if (!c.Ok() || version != 1 || !mgr)
            return;
        mgr->SetAutoCalc(flags & 1);
        std::u16string pw = TextFrom(p + 2, size_t(length - 2));
        if (flags & 2)
            mgr->Protect(pw.c_str());
        else if (mgr->IsProtected())
            mgr->UnProtect(mgr->GetPassword().c_str());
        return;
    }
    default:
        return; // not the engine's: skipped
    }
}
