// Dispatch of bound element objects to member functions of a handler class, by the object's type
// id or by a child element's local name. Each user keeps one table, built on its first dispatch
// from a list of registrations; a key registered twice keeps its last registration.
#pragma once

#include "support/xmlbind/DataObject.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace xmlbind::utils {

// One child element of a data object: its local name and its object.
struct child_ref {
    std::u16string_view local;
    impl::A_CT_base* object = nullptr;
};

// The child elements of an object in document order (members in schema order, items of lists
// and choice lists in the order they were read or added). Simple elements are included.
std::vector<child_ref> children_of(const impl::A_CT_base* object);

namespace detail {

template <class R, class H, class Key>
class dispatch_table {
public:
    struct wrap {
        virtual ~wrap() = default;
        virtual void call(R& out, H* handler, impl::A_CT_base* element) const = 0;
        virtual std::unique_ptr<wrap> clone() const = 0;
    };

    // A handler taking a T*; the object is checked to be of type T (or to extend it) first, and a
    // mismatch gives a default R without a call.
    template <class T>
    struct implwrap final : wrap {
        using method = R (H::*)(T*);
        explicit implwrap(method m) : fn(m) {}
        void call(R& out, H* handler, impl::A_CT_base* element) const override
        {
            T* typed = nullptr;
            if constexpr (std::is_same_v<T, impl::A_CT_base>)
                typed = element;
            else
                typed = element ? element->template as<T>() : nullptr;
            if (!typed || !fn) {
                out = R();
                return;
            }
            R result = (handler->*fn)(typed);
            out = result;
        }
        std::unique_ptr<wrap> clone() const override { return std::make_unique<implwrap>(fn); }
        method fn;
    };

    // Owns one wrap; copies clone it.
    class holder {
    public:
        holder() = default;
        explicit holder(std::unique_ptr<wrap> w) : w_(std::move(w)) {}
        holder(const holder& o) : w_(o.w_ ? o.w_->clone() : nullptr) {}
        holder& operator=(const holder& o)
        {
            if (this != &o)
                w_ = o.w_ ? o.w_->clone() : nullptr;
            return *this;
        }
        const wrap* get() const { return w_.get(); }

    private:
        std::unique_ptr<wrap> w_;
    };

    using registrations = std::vector<std::pair<Key, holder>>;

    template <class T>
    static void add(registrations& list, Key key, R (H::*fn)(T*))
    {
        implwrap<T> temporary(fn);
        list.emplace_back(std::move(key), holder(temporary.clone()));
    }

    explicit dispatch_table(const registrations& list)
    {
        for (const auto& [key, h] : list) {
            auto [it, inserted] = table_.try_emplace(key, holder(std::make_unique<implwrap<impl::A_CT_base>>(nullptr)));
            it->second = h;
        }
    }

    template <class K>
    bool dispatch(R& out, H* handler, const K& key, impl::A_CT_base* element) const
    {
        auto it = table_.find(key);
        if (it == table_.end() || !it->second.get())
            return false;
        R result{};
        it->second.get()->call(result, handler, element);
        out = std::move(result);
        return true;
    }

    std::size_t size() const { return table_.size(); }

private:
    std::map<Key, holder, std::less<>> table_;
};

} // namespace detail

// Keyed by the object's type id.
template <class R, class H>
class DISPATCH_BY_TYPE : public detail::dispatch_table<R, H, std::int32_t> {
    using base = detail::dispatch_table<R, H, std::int32_t>;

public:
    using typename base::registrations;
    using base::base;
    template <class T>
    static void add(registrations& list, std::uint32_t type_id, R (H::*fn)(T*))
    {
        base::add(list, static_cast<std::int32_t>(type_id), fn);
    }
    // True and `out` set when the type id is registered; false and `out` untouched otherwise.
    bool dispatch(R& out, H* handler, impl::A_CT_base* element) const
    {
        return element && base::dispatch(out, handler, static_cast<std::int32_t>(element->type_id()), element);
    }
};

// Keyed by a child element's local name, compared exactly; its namespace plays no part.
template <class R, class H>
class DISPATCH_BY_NAME : public detail::dispatch_table<R, H, std::u16string> {
    using base = detail::dispatch_table<R, H, std::u16string>;

public:
    using typename base::registrations;
    using base::base;
    template <class T>
    static void add(registrations& list, std::u16string_view name, R (H::*fn)(T*))
    {
        base::add(list, std::u16string(name), fn);
    }
    // True and `out` set when the name is registered (a default R when the object is not of
    // the registered class); false and `out` untouched otherwise.
    bool dispatch(R& out, H* handler, const child_ref& child) const
    {
        return base::dispatch(out, handler, child.local, child.object);
    }
};

} // namespace xmlbind::utils
