// The text of a chart part: a decorator that reads the text and its character format from the
// attribute set of the part's drawing and draws it with GDI inside the part's box.
#pragma once

#include "libs/qvo/core/Variant.h"
#include "libs/qvo/objects/ObjectInterfaces.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/richedit/public/RichEdit.h"

#include <map>
#include <string>

namespace qvchart {

// Wrapping and alignment of a text: key 0 word wrap (unsigned), 1 vertical alignment (0 top,
// 1 centre, 2 bottom), 2 horizontal alignment (0 left, 1 centre, 2 right). A value of another
// kind under a key counts as absent.
class ALIGNMENT {
public:
    virtual ~ALIGNMENT();
    virtual void clear();
    virtual void assign(const ALIGNMENT& other);
    virtual bool has_wrap() const;
    virtual bool get_wrap(bool fallback) const;
    virtual void set_wrap(bool wrap);
    virtual bool has_vertical() const;
    virtual LONG get_vertical(LONG fallback) const;
    virtual void set_vertical(LONG value);
    virtual bool has_horizontal() const;
    virtual LONG get_horizontal(LONG fallback) const;
    virtual void set_horizontal(LONG value);

private:
    std::map<LONG, qvo::c_variant> m_values;
};

// The font of a character format at 96 dots per inch; the face only when the face flag is set.
LOGFONTW char_format_to_log_font(const CHARFORMAT2W& format);

// What the chart text offers beside the decorator, for its callers and tests.
class I_chart_text : public virtual qvo::I_decorator {
public:
    virtual const std::u16string& text() const = 0;
    // The format and font as the last draw (or update_format) left them.
    virtual const CHARFORMAT2W& char_format() const = 0;
    virtual const LOGFONTW& log_font() const = 0;
    virtual const ALIGNMENT& alignment() const = 0;
    // Rebuilds the format from the attribute set; nothing changes without one.
    virtual void update_format(qvo::ctx::c_ctx ctx) = 0;
};

// A detached decorator with an empty text; "charttext" is its name.
qvo::TPtr<qvo::I_entity> create_chart_text(qvo::ctx::c_ctx ctx);

} // namespace qvchart
