// What the class browser hands its listeners: the kind of the member entered.
#pragma once

#include "platform/mfc/CString.h"
#include "platform/win/WinError.h"

// 0 property, 1 method, 2 event, 3 enumeration constant.
enum ELEMENT_TYPE : int { ELEMENT_PROPERTY = 0, ELEMENT_METHOD = 1, ELEMENT_EVENT = 2, ELEMENT_CONSTANT = 3 };

struct IMFClassBrowserNotify {
    virtual LONG OnEnterMemberFromBorwser(const CString& className, const CString& memberText, ELEMENT_TYPE& type) = 0;

protected:
    ~IMFClassBrowserNotify() = default;
};
