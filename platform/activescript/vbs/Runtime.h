// The VBScript interpreter: global variables and procedures of all parsed units, the call
// frames, evaluation, statements, and the calls into and out of IDispatch objects.
#pragma once

#include "platform/activescript/internal/EngineBase.h"
#include "platform/activescript/vbs/Ast.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace qvscript::vbs {

class Runtime;

// A language error on its way up: the error number (or an HRESULT for errors of called
// objects), its texts and, once known, the statement it stopped.
struct Fault {
    int number = 0;
    SCODE scode = 0; // set for HRESULTs that are not language errors
    std::u16string description;
    std::u16string source;
    const Unit* unit = nullptr;
    int line = -1;
    int col = 0;
};

[[noreturn]] void Raise(int number);
[[noreturn]] void RaiseText(int number, std::u16string description);

struct Builtin {
    const char16_t* upper;
    int minArgs;
    int maxArgs;
    Var (*fn)(Runtime& rt, std::vector<Var>& args);
};
// The built-in function or constant of an upper-case name; null when none.
const Builtin* FindBuiltin(const std::u16string& upper);
const Builtin& BuiltinAt(int index);
int BuiltinIndex(const Builtin* b);

// ---- values (Ops.cpp) ----
bool ToBool(const Var& v);
double ToDouble(const Var& v);
LONG ToLong(const Var& v);   // rounds half to even; overflow raises 6
SHORT ToShort(const Var& v);
std::u16string ToStr(const Var& v);
DATE ToDate(const Var& v);
// Arrays and objects are not numbers; strings are when they read as one.
bool IsNumericValue(const Var& v);
Var Arith(Op op, const Var& a, const Var& b);
Var UnaryOp(Op op, const Var& a);
// -1, 0, 1; Null makes isNull true.
int Compare(const Var& a, const Var& b, bool& isNull, bool textCompare = false);
Var CompareOp(Op op, const Var& a, const Var& b);
// A value made plain: a by-reference value followed, an object's default value fetched.
Var Plain(const Var& v);

struct Frame;

class Runtime {
public:
    explicit Runtime(EngineBase& host);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // Takes the unit; its procedures become callable at once.
    size_t AddUnit(std::unique_ptr<Unit> unit);
    // Runs the global code of a unit (or evaluates its expression into result). A language
    // error is reported to the site; the result is then the report's.
    HRESULT RunUnit(size_t index, VARIANT* result, EXCEPINFO* pexcepinfo);
    // Units added but not run yet, in order.
    size_t UnitCount() const { return m_units.size(); }

    // The dispatch of the global scope: procedures and global variables by name.
    HRESULT GetDispId(const std::u16string& name, DISPID* id);
    HRESULT InvokeDispId(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* pexcepinfo);

    EngineBase& Host() { return m_host; }
    // The Err object's state.
    struct ErrState {
        LONG number = 0;
        std::u16string description;
        std::u16string source;
        std::u16string helpFile;
        LONG helpContext = 0;
    };
    ErrState& Err() { return m_err; }
    IDispatch* ErrObject();
    void SetErrFromFault(const Fault& f);
    // Random numbers of Rnd and Randomize.
    float NextRandom(float arg);
    void Seed(double seed);

private:
    friend struct Exec;
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    EngineBase& m_host;
    std::vector<std::unique_ptr<Unit>> m_units;
    ErrState m_err;
    IDispatch* m_errObject = nullptr;
    unsigned m_rnd = 0x50000;
    float m_lastRnd = 0;
};

} // namespace qvscript::vbs
