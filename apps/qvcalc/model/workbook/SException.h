// CSException: the spreadsheet's error object, thrown by pointer: the text of a string id and
// whether the catcher deletes it after showing the text.
#pragma once

#include "platform/mfc/CString.h"

class CSException {
public:
    explicit CSException(UINT messageId, BOOL autoDelete = TRUE) : m_id(messageId), m_autoDelete(autoDelete)
    {
        m_text.LoadString(messageId);
    }
    UINT GetId() const { return m_id; }
    const CString& GetText() const { return m_text; }
    // Frees the object when its flag says so.
    void Delete()
    {
        if (m_autoDelete)
            delete this;
    }

private:
    UINT m_id;
    BOOL m_autoDelete;
    CString m_text;
};
