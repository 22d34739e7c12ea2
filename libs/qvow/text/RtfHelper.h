// A windowless text document that converts between plain text, RTF and lists of formatted
// runs, and applies formats or a change of case to the whole text.
#pragma once

#include "libs/qvo/ctx/Context.h"

struct CHARFORMAT2W;
struct PARAFORMAT2;

namespace qvo::arg {
class I_buff;
}

namespace qvo::rtf {

// Runs are {start, end (exclusive), CHARFORMAT2W or PARAFORMAT2}, little-endian 32-bit.
// Lists come back as {count, a record holding only its size, count runs, one spare run}.
inline constexpr UINT32 char_run_size = 124;
inline constexpr UINT32 para_run_size = 196;
inline constexpr UINT32 char_list_header = 4 + 116;
inline constexpr UINT32 para_list_header = 4 + 188;

class I_helper : public virtual I_entity {
public:
    virtual HRESULT last_result() = 0;
    // A null text leaves the text as it is.
    virtual void set_text(const arg::I_buff* text) = 0;
    // The text without its closing paragraph mark; null when the services give no text.
    virtual smart_pointer<arg::I_buff> get_text() = 0;
    // Damaged RTF leaves a failing last result.
    virtual void set_rtf(const arg::I_buff* rtf) = 0;
    virtual smart_pointer<arg::I_buff> get_rtf() = 0;
    virtual HRESULT set_default_char_format(const CHARFORMAT2W* cf) = 0;
    // Not kept: fills zeros, E_NOTIMPL.
    virtual void get_default_char_format(CHARFORMAT2W* cf) = 0;
    virtual HRESULT set_default_para_format(const PARAFORMAT2* pf) = 0;
    virtual void get_default_para_format(PARAFORMAT2* pf) = 0;
    virtual HRESULT set_char_format_all(const CHARFORMAT2W* cf) = 0;
    // runs: count runs of char_run_size bytes; later runs win where they overlap.
    virtual void set_char_format_runs(const void* runs, LONG count) = 0;
    virtual HRESULT set_para_format_all(const PARAFORMAT2* pf) = 0;
    virtual void set_para_format_runs(const void* runs, LONG count) = 0;
    virtual HRESULT get_char_format_all(CHARFORMAT2W* cf) = 0;
    virtual HRESULT get_char_format_of(void* run) = 0;
    virtual HRESULT get_para_format_all(PARAFORMAT2* pf) = 0;
    virtual HRESULT get_para_format_of(void* run) = 0;
    // One run covering the range when the text has none inside it.
    virtual smart_pointer<arg::I_buff> get_char_format_runs_in(LONG start, LONG end) = 0;
    // Null for a text without runs.
    virtual smart_pointer<arg::I_buff> get_char_format_runs() = 0;
    virtual smart_pointer<arg::I_buff> get_para_format_runs() = 0;
    virtual smart_pointer<arg::I_buff> get_paragraph_runs() = 0;
    // 0 lower, 1 upper, 2 title, 4 sentence, 5 toggle.
    virtual void change_case_all(LONG type) = 0;
};

// Empty when the text services cannot be created.
TPtr<I_helper> create_helper(ctx::c_ctx ctx);
// Exported for the hosts' own checks; does nothing.
void test();

} // namespace qvo::rtf
