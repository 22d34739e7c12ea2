// CWPickerTarget: what an in-place picker tells its frame after a completed choice; the frame
// reads the picker's value back by the control id and applies it to the document.
#pragma once

#include "platform/win/WinDef.h"

class CWPickerTarget {
public:
    virtual ~CWPickerTarget();
    virtual void OnPickerApplied(UINT nID) = 0;
};
