// The scopes of the OOXML stack: every request names a type by its id, and the namespace part of
// the id picks the library that serves it. These exports are the library's only ones.
#pragma once

#include "support/xmlbind/Scopes.h"

namespace msox {

// Each returns a new scope that the caller frees through destroy; null when no memory is left.
xmlbind::impl::IOSCOPE* create_ioscope();
xmlbind::impl::STSCOPE* create_stscope();
xmlbind::impl::CTSCOPE* create_ctscope();
// An io scope of its own memory that shares the given one's catcher: cheap enough to make for
// every batch of a part read in batches.
xmlbind::impl::IOSCOPE* create_ioscope_like(xmlbind::impl::IOSCOPE* like);

} // namespace msox
