// What the tests of the framework services share besides FrameworkTestSupport.h: the
// framework's message boxes recorded.
#pragma once

#include "platform/mfc/Exceptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Records the framework's message boxes (AfxMessageBox, ReportError) for a scope; each answers
// its default button.
class MessageCapture {
public:
    MessageCapture()
    {
        Texts().clear();
        qvmfc::SetMessageBoxHook([](LPCWSTR text, UINT type, UINT) {
            Texts().emplace_back(text ? text : u"");
            return qvmfc::DefaultMessageBoxAnswer(type);
        });
    }
    ~MessageCapture() { qvmfc::SetMessageBoxHook(nullptr); }
    MessageCapture(const MessageCapture&) = delete;
    MessageCapture& operator=(const MessageCapture&) = delete;
    static std::vector<std::u16string>& Texts()
    {
        static std::vector<std::u16string> texts;
        return texts;
    }
};
