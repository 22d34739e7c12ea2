// The formula engine of the older shape definitions: items, functions, builder and calculator.
#pragma once

#include "libs/qvo/core/TPtr.h"

#include <string>
#include <vector>

namespace qvo::shp {

// Closes a counted class: the count starts at 0 and the last release deletes.
template <class T>
class FINAL_ref_count final : public T {
public:
    template <class... A>
    explicit FINAL_ref_count(A&&... args) : T(std::forward<A>(args)...)
    {
    }
    LONG add_ref() override { return ++m_refs; }
    LONG release() override
    {
        const LONG n = --m_refs;
        if (n == 0)
            delete this;
        return n;
    }

private:
    LONG m_refs = 0;
};

template <class T>
using ref = smart_pointer<T>;

// A sink of trace texts.
class A_trace {
public:
    virtual ~A_trace();
    virtual void write(const std::string& text) = 0;
};

class A_fmla : public I_ref_count {
public:
    virtual INT32 arity() const = 0;
    virtual INT32 query() const = 0;
    virtual const char* name() const = 0;
    virtual double compute(double x, double y, double z) const = 0;
};

class A_fmla_factory {
public:
    virtual ~A_fmla_factory();
    // Empty for a code outside the dialect's table.
    virtual ref<A_fmla> create(UINT32 code) = 0;
};

// The 2003 dialect (degrees, 17 functions) and the 2007 dialect (60000ths of a degree, 16).
A_fmla_factory& fmla_2003();
A_fmla_factory& fmla_2007();

class A_calc;

namespace imp {

enum item_kind : INT32 { item_variable = 1, item_constant = 2, item_formula = 3 };

class BASE_item : public I_ref_count {
public:
    BASE_item(INT32 kind, double value) : m_kind(kind), m_value(value) {}
    virtual ref<BASE_item> clone() const;
    virtual double evaluate(A_calc& calc);
    virtual void invalidate() {}
    virtual double trace(A_calc& calc, UINT32 position, A_trace& sink);

    INT32 kind() const { return m_kind; }
    double stored() const { return m_value; }
    void store(double v) { m_value = v; }

protected:
    INT32 m_kind;
    INT32 m_reserved = 0;
    double m_value;
};

class FMLA_item : public BASE_item {
public:
    FMLA_item(ref<A_fmla> fn, UINT32 x, UINT32 y, UINT32 z) : BASE_item(item_formula, 0), m_args{x, y, z}, m_fn(std::move(fn)) {}
    ref<BASE_item> clone() const override;
    double evaluate(A_calc& calc) override;
    void invalidate() override { m_cached = false; }
    double trace(A_calc& calc, UINT32 position, A_trace& sink) override;
    const UINT32* arguments() const { return m_args; }
    const A_fmla* function() const { return m_fn.get(); }

private:
    UINT32 m_args[3];
    double m_values[3] = {0, 0, 0};
    ref<A_fmla> m_fn;
    bool m_cached = false;
    bool m_busy = false; // set while evaluating: a cycle reads 0
};

// A sink that discards every text.
class IMP_trace final : public A_trace {
public:
    void write(const std::string&) override {}
};

} // namespace imp

class A_calc : public I_ref_count {
public:
    virtual ref<A_calc> clone() const = 0;
    // Only variables take a value; then every item is invalidated.
    virtual void set_value(UINT32 id, double value) = 0;
    // 0 for an id outside the calculator.
    virtual double value(UINT32 id) = 0;
    virtual double trace_fresh(A_trace& sink, UINT32 id) = 0;
    virtual double trace(A_trace& sink, UINT32 id) = 0;
    virtual UINT32 size() const = 0;
};

class A_build;

// Makes the dialect's built-in guides through a builder; -1 for an unknown key.
class A_pre_factory {
public:
    virtual ~A_pre_factory();
    virtual INT32 create(A_build& build, INT32 key) = 0;
};

class A_build : public I_ref_count {
public:
    virtual ref<A_calc> compile() = 0;
    virtual UINT32 add_constant(double value) = 0;
    virtual UINT32 add_variable(double value) = 0;
    virtual UINT32 add_formula(UINT32 code, UINT32 x, UINT32 y, UINT32 z) = 0;
    virtual INT32 builtin(INT32 key) = 0;
    virtual void mark_builtin(INT32 id, INT32 flag) = 0;
    virtual void set_wide_name(INT32 id, const std::u16string& name) = 0;
    virtual INT32 find_wide_name(const std::u16string& name) const = 0;
    virtual const std::u16string* wide_name(INT32 id) const = 0;
    virtual void set_name(INT32 id, const std::string& name) = 0;
    virtual INT32 find_name(const std::string& name) const = 0;
    virtual const std::string* name(INT32 id) const = 0;
    virtual UINT32 item_count() const = 0;
};

namespace imp {

// A builder over a function factory and a prefactory (which may be null: no built-ins).
ref<A_build> create_build(A_fmla_factory& functions, A_pre_factory* prefactory);

} // namespace imp
} // namespace qvo::shp
