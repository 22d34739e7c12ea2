// The closing template of counted objects that are not entities: the count lives after the
// class's own fields and is a plain integer, used by one thread at a time.
#pragma once

#include "libs/qvo/core/TPtr.h"

#include <utility>

namespace qvo {

template <class T>
class FINAL_ref_count final : public T {
public:
    template <class... A>
    explicit FINAL_ref_count(A&&... args) : T(std::forward<A>(args)...)
    {
    }
    LONG add_ref() override { return ++count_; }
    // Deletes the object when the count falls from 1 to 0; a release at 0 does nothing.
    LONG release() override
    {
        if (count_ <= 0)
            return 0;
        if (--count_ == 0) {
            delete this;
            return 0;
        }
        return count_;
    }

private:
    LONG count_ = 0;
};

// A new counted object with no reference yet: the first holder adds it.
template <class T, class... A>
FINAL_ref_count<T>* make_counted(A&&... args)
{
    return new FINAL_ref_count<T>(std::forward<A>(args)...);
}

} // namespace qvo
