// Diagnostics of the message exchange, switched on by HKEY_LOCAL_MACHINE values under the
// messaging key: copies of the exchanged documents ("CommunicationDump") and schema checks of
// server answers and workflow definitions ("ValidateSchema", "SchemaLocation",
// "WorkflowSchemaLocation"), whose first error is shown in a message box. Neither changes what
// the exchange stores. Also the temporary answer file of each exchange.
#pragma once

#include "libs/inmsg/xml/KeyedString.h"

#include <string>

// A new empty file "srv....tmp" in the user's private temporary folder (or that folder's
// "ServerDump1.xml" when no unique name can be made).
std::u16string MakeResponseTempFile();
// True with the dump folder when "CommunicationDump" begins with "Enabled".
bool GetCommunicationDumpFolder(const std::u16string& keyPath, std::u16string& folder);
bool IsSchemaValidationEnabled(const std::u16string& keyPath);
// kind 0: server answers, 1: workflow definitions; the value or the installed schema beside the
// program; any other kind: empty.
std::u16string GetSchemaLocation(const std::u16string& keyPath, int kind);
bool IsVersion3Response(const std::u16string& answerFile);
// 4 when the schema cannot be used or the file does not match it (detail: code and reason).
KeyedString ValidateXMLFile(const std::u16string& file, const std::u16string& schemaLocation);
// False when validation is off or failed (with a message box), true when it ran and passed.
bool ValidateServerResponse(const std::u16string& answerFile, const std::u16string& keyPath);
bool ValidateWorkflowDefinition(const std::u16string& definitionFile, const std::u16string& keyPath);
