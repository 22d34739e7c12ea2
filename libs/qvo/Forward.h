// Forward declarations of the drawing-object library's main types.
#pragma once

namespace qvo {
class result32;
class I_entity;
class ISmartPtr;
class O_entity_root;
class D_cdesc;
class I_ref_count;
class I_proc_pool;
struct proc_desc;
struct TRACKRC;
struct NORC;
struct null_type;
template <class I, class RC, class X>
class TPtr;
template <class T>
struct TDPoint;
template <class T>
struct TDRect;
namespace variant_impl {
class c_variant;
}
namespace ctx {
class c_ctx;
class I_container;
class I_iterator;
} // namespace ctx
} // namespace qvo
