// Sending a file through the user's mail program (Simple MAPI): attached under a display name,
// or with its text as the message body.
#pragma once

#include "platform/mfc/CString.h"

// 1 when the mail program was reached (also when the user cancelled or the logon failed); 0
// when the mail library or its entry point is missing (message 61840 or 61841) or, in body
// mode, the file cannot be read (the file error is shown). Texts go over whole, in UTF-16.
int QVSendMail(CString path, CString displayName, int asBody);

// The mail library QVSendMail loads ("MAPI32.DLL"); tests name a missing one.
void QVSetMailLibraryForTesting(const CString& name);
