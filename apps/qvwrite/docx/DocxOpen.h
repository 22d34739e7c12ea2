// The word processor's DOCX open route: what CWDocument::OnOpenDocument runs for a .docx once
// InstallDocxReader has been called.
#pragma once

#include "platform/mfc/CString.h"
#include "platform/win/WinDef.h"

class CWDocument;

// Resets the document, imports the package into it and shows the open's messages: 19164 for a
// package that holds no readable document, 61697 for a file that is no package, one warning
// naming the parts that could not be read. FALSE when the open fails (the document stays empty).
BOOL OpenDocxDocument(CWDocument& document, const CString& path);

// Makes CWDocument::OnOpenDocument open .docx files through OpenDocxDocument. The program calls
// it once at start-up.
void InstallDocxReader();
