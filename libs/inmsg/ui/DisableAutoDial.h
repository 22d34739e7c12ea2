// Switches the user's automatic dialling ("EnableAutodial") off for the guard's life and puts the
// value from before back. Guards may nest, in one thread or several: the value from before the
// outermost one is what comes back, when the last one ends. A missing value stays missing.
#pragma once

#include "platform/win/WinDef.h"

class CDisableAutoDial {
public:
    CDisableAutoDial();
    virtual ~CDisableAutoDial();
    CDisableAutoDial(const CDisableAutoDial&) = delete;
    CDisableAutoDial& operator=(const CDisableAutoDial&) = delete;

private:
    bool m_active = false;
};
