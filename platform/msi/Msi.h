// The Windows Installer calls that custom actions make on their session: properties, feature
// states, standard actions and log messages. There is no installer engine here: a session is an
// in-memory set of properties and features that a test creates (MsiCreateSessionForTesting),
// hands to an action, and reads back afterwards together with the log and the actions run.
// The narrow (A) forms use the ANSI code page, 1252.
#pragma once

#include "platform/msi/Forward.h"
#include "platform/win/WinDef.h"

#include <string>
#include <vector>

typedef enum tagINSTALLSTATE {
    INSTALLSTATE_NOTUSED = -7,
    INSTALLSTATE_BADCONFIG = -6,
    INSTALLSTATE_INCOMPLETE = -5,
    INSTALLSTATE_SOURCEABSENT = -4,
    INSTALLSTATE_MOREDATA = -3,
    INSTALLSTATE_INVALIDARG = -2,
    INSTALLSTATE_UNKNOWN = -1,
    INSTALLSTATE_BROKEN = 0,
    INSTALLSTATE_ADVERTISED = 1,
    INSTALLSTATE_REMOVED = 1,
    INSTALLSTATE_ABSENT = 2,
    INSTALLSTATE_LOCAL = 3,
    INSTALLSTATE_SOURCE = 4,
    INSTALLSTATE_DEFAULT = 5,
} INSTALLSTATE;

typedef enum tagINSTALLMESSAGE {
    INSTALLMESSAGE_FATALEXIT = 0x00000000,
    INSTALLMESSAGE_ERROR = 0x01000000,
    INSTALLMESSAGE_WARNING = 0x02000000,
    INSTALLMESSAGE_USER = 0x03000000,
    INSTALLMESSAGE_INFO = 0x04000000,
} INSTALLMESSAGE;

#define ERROR_UNKNOWN_FEATURE 1606L
#define ERROR_INSTALL_FAILURE 1603L
#define ERROR_FUNCTION_NOT_CALLED 1626L

// Properties: a missing property reads as empty. *pcchValueBuf is the buffer's size in
// characters with the terminator; it returns the value's length without it. A buffer too small
// (or null) gives ERROR_MORE_DATA with the length and, when there is room, the value cut short.
UINT MsiGetPropertyW(MSIHANDLE hInstall, LPCWSTR szName, LPWSTR szValueBuf, DWORD* pcchValueBuf);
UINT MsiGetPropertyA(MSIHANDLE hInstall, LPCSTR szName, LPSTR szValueBuf, DWORD* pcchValueBuf);
// An empty or null value removes the property.
UINT MsiSetPropertyW(MSIHANDLE hInstall, LPCWSTR szName, LPCWSTR szValue);
UINT MsiSetPropertyA(MSIHANDLE hInstall, LPCSTR szName, LPCSTR szValue);

// Feature names compare exactly; an unknown feature gives ERROR_UNKNOWN_FEATURE.
UINT MsiGetFeatureStateW(MSIHANDLE hInstall, LPCWSTR szFeature, INSTALLSTATE* piInstalled, INSTALLSTATE* piAction);
UINT MsiGetFeatureStateA(MSIHANDLE hInstall, LPCSTR szFeature, INSTALLSTATE* piInstalled, INSTALLSTATE* piAction);
// Requests a state (the feature's action); only ABSENT, LOCAL, SOURCE and ADVERTISED are taken.
UINT MsiSetFeatureStateW(MSIHANDLE hInstall, LPCWSTR szFeature, INSTALLSTATE iState);
UINT MsiSetFeatureStateA(MSIHANDLE hInstall, LPCSTR szFeature, INSTALLSTATE iState);

// Runs a standard action: here it is recorded and answers what the test set (ERROR_SUCCESS).
UINT MsiDoActionW(MSIHANDLE hInstall, LPCWSTR szAction);
UINT MsiDoActionA(MSIHANDLE hInstall, LPCSTR szAction);

// Records carry the text of a message; field 0 is its format template.
MSIHANDLE MsiCreateRecord(UINT cParams);
UINT MsiRecordSetStringW(MSIHANDLE hRecord, UINT iField, LPCWSTR szValue);
UINT MsiRecordSetStringA(MSIHANDLE hRecord, UINT iField, LPCSTR szValue);
// Appends the record's text (field 0, else field 1) to the session's log with the message type;
// answers IDOK (1) for a sent message, -1 for a bad handle.
int MsiProcessMessage(MSIHANDLE hInstall, INSTALLMESSAGE eMessageType, MSIHANDLE hRecord);
UINT MsiCloseHandle(MSIHANDLE hAny);

// ---- the test side ----
struct MsiLogLine {
    INSTALLMESSAGE type;
    std::u16string text;
};

MSIHANDLE MsiCreateSessionForTesting();
// Adds or replaces a feature with its installed state and requested action.
void MsiSetFeatureForTesting(MSIHANDLE hInstall, const std::u16string& feature, INSTALLSTATE installed,
                             INSTALLSTATE action = INSTALLSTATE_UNKNOWN);
std::u16string MsiPropertyForTesting(MSIHANDLE hInstall, const std::u16string& name);
std::vector<MsiLogLine> MsiLogTakeForTesting(MSIHANDLE hInstall);
std::vector<std::u16string> MsiActionsTakeForTesting(MSIHANDLE hInstall);
// The answer of the next standard actions (ERROR_SUCCESS until set).
void MsiSetActionResultForTesting(MSIHANDLE hInstall, UINT result);
