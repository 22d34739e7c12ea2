// The word processor's DOCX save route: what CWDocument::OnSaveDocument runs for a .docx once
// InstallDocxWriter has been called.
#pragma once

#include "platform/mfc/CString.h"
#include "platform/win/WinDef.h"

class CWDocument;

// Writes the document as a .docx at path, replacing the file only when the whole package was
// written; a failure shows one message and leaves the previous file. Objects that have no form
// in the package are named once after a good save.
BOOL SaveDocxDocument(CWDocument& document, const CString& path);

// Makes CWDocument::OnSaveDocument write .docx files through SaveDocxDocument. The program calls
// it once at start-up, beside InstallDocxReader.
void InstallDocxWriter();
