// The slide-show settings of the presentation-properties part (showPr) against the document's.
#pragma once

class CPSlideShowSettings;
namespace xmlbind::impl {
class A_CT_base;
class CTSCOPE;
} // namespace xmlbind::impl

namespace msoxie {

// Applies a CT_ShowProperties to the settings, bit by bit; null changes nothing.
void ApplyShowProperties(const xmlbind::impl::A_CT_base* showPr, CPSlideShowSettings& settings);
// A new CT_ShowProperties describing the settings.
xmlbind::impl::A_CT_base* BuildShowProperties(xmlbind::impl::CTSCOPE* scope, const CPSlideShowSettings& settings);

} // namespace msoxie
