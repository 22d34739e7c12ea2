// The VBScript engine: the Active Scripting surface over the interpreter.
#include "platform/activescript/internal/Engines.h"

#include "platform/activescript/internal/ScriptDispatch.h"
#include "platform/activescript/vbs/Runtime.h"

namespace qvscript {
namespace {

// Joins the Active Scripting engine base to the VBScript interpreter. Text given to DoParse
// becomes a unit of the runtime, which runs at once if the engine has started and otherwise waits
// by index in m_pending until DoStart runs the waiting units in order. Callers reach script names
// through one ScriptDispatch, which calls back into GetDispId and Invoke here and so ends in the
// same runtime. DoReset replaces the runtime, so the dispatch and the waiting indexes go with it.
class VbsEngine final : public EngineBase, private ScriptDispatch::Target {
public:
    VbsEngine() : m_rt(std::make_unique<vbs::Runtime>(*this)) {}

private:
    ~VbsEngine() override { DropDispatch(); }

    const char16_t* LanguageName() const override { return u"VBScript"; }

    HRESULT DoParse(std::u16string_view code, DWORD_PTR context, ULONG startLine, DWORD flags, VARIANT* result,
                    EXCEPINFO* pexcepinfo) override
    {
        vbs::SyntaxError err;
        auto unit = vbs::Parse(code, (flags & SCRIPTTEXT_ISEXPRESSION) != 0, err);
        if (!unit) {
            ErrorRecord r;
            r.scode = ScriptScode(err.number);
            r.source = u"VBScript compilation error";
            r.description = vbs::ErrorText(err.number);
            r.context = context;
            r.line = startLine + ULONG(err.line);
            r.column = err.col;
            r.lineText = LineOf(code, err.line);
            return ReportError(r, pexcepinfo);
        }
        unit->startLine = startLine;
        unit->context = context;
        size_t index = m_rt->AddUnit(std::move(unit));
        if (Started())
            return m_rt->RunUnit(index, result, pexcepinfo);
        m_pending.push_back(index);
        return S_OK;
    }

    void DoStart() override
    {
        // Running a unit can execute script that leads to another DoParse; with the list swapped
        // out, such a push_back cannot disturb this loop.
        std::vector<size_t> pending;
        pending.swap(m_pending);
        for (size_t index : pending)
            m_rt->RunUnit(index, nullptr, nullptr);
    }

    HRESULT DoGetScriptDispatch(IDispatch** ppdisp) override
    {
        if (!m_dispatch)
            m_dispatch = new ScriptDispatch(this);
        m_dispatch->AddRef();
        *ppdisp = m_dispatch;
        return S_OK;
    }

    void DoReset() override
    {
        DropDispatch();
        m_pending.clear();
        m_rt = std::make_unique<vbs::Runtime>(*this);
    }

    void DropDispatch()
    {
        // Detach comes before Release because clients may hold references of their own, so the
        // dispatch can outlive this engine.
        if (m_dispatch) {
            m_dispatch->Detach();
            m_dispatch->Release();
            m_dispatch = nullptr;
        }
    }

    HRESULT GetDispId(const std::u16string& name, DISPID* id) override { return m_rt->GetDispId(name, id); }
    HRESULT Invoke(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* pexcepinfo) override
    {
        return m_rt->InvokeDispId(id, flags, params, result, pexcepinfo);
    }

    static std::u16string LineOf(std::u16string_view code, int line)
    {
        size_t b = 0;
        for (int i = 0; i < line && b < code.size(); ++i) {
            size_t e = code.find_first_of(u"\r\n", b);
            if (e == std::u16string_view::npos)
                return {};
            b = e + ((code[e] == u'\r' && e + 1 < code.size() && code[e + 1] == u'\n') ? 2 : 1);
        }
        size_t e = code.find_first_of(u"\r\n", b);
        return std::u16string(code.substr(b, e == std::u16string_view::npos ? std::u16string_view::npos : e - b));
    }

    std::unique_ptr<vbs::Runtime> m_rt;
    std::vector<size_t> m_pending;
    ScriptDispatch* m_dispatch = nullptr;
};

} // namespace

IActiveScript* CreateVbsEngine() { return new VbsEngine(); }

} // namespace qvscript
