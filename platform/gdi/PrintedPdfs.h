// Which PDFs the PDF printer wrote, and for which documents: the record that lets a print replace
// the PDF it made earlier for the same document and nothing else. Kept in the user's profile,
// $XDG_STATE_HOME/orvanta/printed-pdfs (~/.local/state/orvanta without the variable), one line a
// PDF: its absolute path, the absolute path of the document printed, the size and modification
// time it had when written. A missing or damaged record owns nothing.
#pragma once

#include <functional>
#include <string>

namespace qv::gdi {

// The record's file (it may not exist yet).
std::string PrintedPdfRecordPath();

// Empty when a print of `document` may write `pdf` (Linux paths; `pdf` does not exist, or the
// record says this document's print made it and it is still as written); else why not, a
// sentence naming the existing file.
std::string WhyPrintMayNotReplace(const std::string& pdf, const std::string& document);

// Under the record's lock, so that concurrent prints neither lose an entry nor replace each
// other's PDF: checks as above again, calls `place` to put the finished PDF at `pdf`, and records
// it for `document` when it did. False (with `why` filled, nothing placed) when the check fails;
// false with `why` empty when `place` did. A record that cannot be written is said on stderr and
// leaves the PDF in place, unrecorded.
bool PlacePrintedPdf(const std::string& pdf, const std::string& document, const std::function<bool()>& place,
                     std::string& why);

// Whether a print since the last call made no PDF and said why on standard error (a PDF that
// could not be written, or an existing one left as it is); the flag is cleared.
bool TakePrintFailureTold();

} // namespace qv::gdi
