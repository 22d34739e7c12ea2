// Simple MAPI, as far as the suite sends mail: MAPISendMail and MAPISendMailW of the library
// "MAPI32", loaded by name (so this header is header-only: callers include it without linking).
// A message becomes a MIME file (.eml) in the outbox of the user's mail, for the mail program to
// send: "$XDG_DATA_HOME/orvanta/Outbox" (else "~/.local/share/orvanta/Outbox"). Texts are in
// the ANSI code page (UTF-16 for MAPISendMailW); paths are Windows-style names.
#pragma once

#include "platform/win/WinDef.h"

typedef ULONG_PTR LHANDLE;
typedef ULONG FLAGS;

#define MAPI_ORIG 0
#define MAPI_TO 1
#define MAPI_CC 2
#define MAPI_BCC 3

#define MAPI_LOGON_UI 0x00000001
#define MAPI_DIALOG 0x00000008

#define SUCCESS_SUCCESS 0
#define MAPI_USER_ABORT 1
#define MAPI_E_FAILURE 2
#define MAPI_E_LOGON_FAILURE 3
#define MAPI_E_INSUFFICIENT_MEMORY 5
#define MAPI_E_ATTACHMENT_NOT_FOUND 11
#define MAPI_E_ATTACHMENT_OPEN_FAILURE 12
#define MAPI_E_BAD_RECIPTYPE 15
#define MAPI_E_INVALID_MESSAGE 17

typedef struct {
    ULONG ulReserved;
    ULONG flFlags;
    ULONG nPosition;   // (ULONG)-1: not placed in the note
    LPSTR lpszPathName; // the file to attach
    LPSTR lpszFileName; // the name it travels under (null: the file's own)
    LPVOID lpFileType;
} MapiFileDesc, *lpMapiFileDesc;

typedef struct {
    ULONG ulReserved;
    ULONG ulRecipClass; // MAPI_TO, MAPI_CC or MAPI_BCC
    LPSTR lpszName;
    LPSTR lpszAddress;  // "SMTP:" may lead
    ULONG ulEIDSize;
    LPVOID lpEntryID;
} MapiRecipDesc, *lpMapiRecipDesc;

typedef struct {
    ULONG ulReserved;
    LPSTR lpszSubject;
    LPSTR lpszNoteText;
    LPSTR lpszMessageType;
    LPSTR lpszDateReceived;
    LPSTR lpszConversationID;
    FLAGS flFlags;
    lpMapiRecipDesc lpOriginator;
    ULONG nRecipCount;
    lpMapiRecipDesc lpRecips;
    ULONG nFileCount;
    lpMapiFileDesc lpFiles;
} MapiMessage, *lpMapiMessage;

// The same in UTF-16 (MAPISendMailW): no code page stands between the caller and the message.
typedef struct {
    ULONG ulReserved;
    ULONG flFlags;
    ULONG nPosition;
    LPWSTR lpszPathName;
    LPWSTR lpszFileName;
    LPVOID lpFileType;
} MapiFileDescW, *lpMapiFileDescW;

typedef struct {
    ULONG ulReserved;
    ULONG ulRecipClass;
    LPWSTR lpszName;
    LPWSTR lpszAddress;
    ULONG ulEIDSize;
    LPVOID lpEntryID;
} MapiRecipDescW, *lpMapiRecipDescW;

typedef struct {
    ULONG ulReserved;
    LPWSTR lpszSubject;
    LPWSTR lpszNoteText;
    LPWSTR lpszMessageType;
    LPWSTR lpszDateReceived;
    LPWSTR lpszConversationID;
    FLAGS flFlags;
    lpMapiRecipDescW lpOriginator;
    ULONG nRecipCount;
    lpMapiRecipDescW lpRecips;
    ULONG nFileCount;
    lpMapiFileDescW lpFiles;
} MapiMessageW, *lpMapiMessageW;

// SUCCESS_SUCCESS only once the .eml is in the outbox. With MAPI_DIALOG the compose dialog
// ("New Message", answered by the headless script, Send by default) may cancel:
// MAPI_USER_ABORT, nothing written. A missing attachment gives MAPI_E_ATTACHMENT_NOT_FOUND, an
// unreadable one MAPI_E_ATTACHMENT_OPEN_FAILURE, an outbox that cannot be written
// MAPI_E_FAILURE; nothing is written then either.
typedef ULONG(WINAPI* LPMAPISENDMAIL)(LHANDLE lhSession, ULONG_PTR ulUIParam, lpMapiMessage lpMessage,
                                      FLAGS flFlags, ULONG ulReserved);
typedef ULONG(WINAPI* LPMAPISENDMAILW)(LHANDLE lhSession, ULONG_PTR ulUIParam, lpMapiMessageW lpMessage,
                                       FLAGS flFlags, ULONG ulReserved);
