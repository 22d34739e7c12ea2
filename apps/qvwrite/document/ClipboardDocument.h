// The application's hidden clipboard document: copying fills its main text and pasting reads
// it. The text engine treats it apart: pastes into it keep what they copy as it is, objects
// copied into it are not refreshed and share their pictures, and it never counts as modified.
#pragma once

class CWDocument;

// The application's clipboard document; null when it has none (or none is made yet).
CWDocument* GetClipboardDocument();
// Whether document is that one (false for null).
bool IsClipboardDocument(const CWDocument* document);
// Tests: document stands for the application's clipboard document; null gives it back.
void SetClipboardDocumentForTesting(CWDocument* document);
