// Slide transitions: the 31 effect codes of the slide show against the transition elements.
#pragma once

#include <cstdint>
#include <optional>

struct CPAnimationSettings;
namespace xmlbind::impl {
class A_CT_base;
class CTSCOPE;
} // namespace xmlbind::impl

namespace msoxie {

// The effect code a transition element stands for; none for an element or direction without
// one (the slide then keeps its code).
std::optional<int> EffectFromTransition(const xmlbind::impl::A_CT_base* transition);
// Applies a CT_SlideTransition (null: only the show flag) and the show flag to settings.
void ApplyTransition(const xmlbind::impl::A_CT_base* transition, bool show, CPAnimationSettings& settings);
// A new CT_SlideTransition describing settings; codes outside 0-30 write no effect child.
xmlbind::impl::A_CT_base* BuildTransition(xmlbind::impl::CTSCOPE* scope, const CPAnimationSettings& settings);

} // namespace msoxie
