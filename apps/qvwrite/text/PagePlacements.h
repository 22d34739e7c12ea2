// What the pages of each section were last placed from, kept for the layout of headers and
// footers: pages added later leave the pages before as they stand while it is unchanged.
#pragma once

class CWDocument;

// The document's contents go: nothing of its placements is kept.
void ForgetPagePlacements(const CWDocument* document);
