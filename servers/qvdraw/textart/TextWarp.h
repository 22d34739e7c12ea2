// A text art's warp: one of the forty preset text warps, evaluated on the design frame into guide
// paths, handles and adjust values.
#pragma once

#include "servers/qvdraw/paths/PathRecords.h"

#include <memory>
#include <vector>

namespace qvdraw {

// The warp kind of a definition name ("textPlain" 136 ... "textCanDown" 175), or -1.
LONG WarpKindOfName(const char16_t* name);

class C_text_warp_shape {
public:
    explicit C_text_warp_shape(LONG kind);
    // The same kind, state, rectangle and handles; adjust values and guide paths start empty.
    C_text_warp_shape(const C_text_warp_shape& other);
    C_text_warp_shape& operator=(const C_text_warp_shape&) = delete;
    virtual ~C_text_warp_shape();

    virtual LONG GetKind() const;
    // Evaluates on (0, 0, x1 - x0, y1 - y0); set adjust values are applied first.
    virtual void SetRect(float x0, float y0, float x1, float y1);
    virtual void GetGuidePaths(std::vector<SSubpath*>& list) const;
    virtual LONG GetHandleCount() const;
    // False (nothing written or stored) for an index outside the handles.
    virtual bool GetHandle(LONG index, _tagPoint_i& point) const;
    virtual bool SetHandle(LONG index, const _tagPoint_i& point);
    virtual LONG GetAdjustCount();
    // False for an index outside the adjust values.
    virtual bool GetAdjust(LONG index, LONG& value);
    virtual bool SetAdjust(LONG index, LONG value);
    bool HasDefinition() const;

private:
    struct IMPL;
    std::unique_ptr<IMPL> m_impl;
};

} // namespace qvdraw
