// Runs of equal value over a text: each run starts where the previous ends, the first at 0,
// and neighbours never hold equal values.
#pragma once

#include "platform/win/WinDef.h"

#include <algorithm>
#include <vector>

namespace qvre {

template <class T>
struct Run {
    LONG start;
    T props;
};

template <class T>
class RunList {
public:
    RunList() = default;
    RunList(LONG length, const T& props) { Reset(length, props); }

    void Reset(LONG length, const T& props)
    {
        runs_.assign(1, Run<T>{0, props});
        length_ = length;
    }
    // Takes runs relative to 0 that cover [0, length).
    void Reset(LONG length, std::vector<Run<T>> runs)
    {
        runs_ = std::move(runs);
        length_ = length;
        Merge();
    }

    LONG Length() const { return length_; }
    const std::vector<Run<T>>& Runs() const { return runs_; }
    size_t Count() const { return runs_.size(); }
    LONG RunEnd(size_t i) const { return i + 1 < runs_.size() ? runs_[i + 1].start : length_; }

    // The run holding position pos (the last run for pos at or past the end).
    size_t IndexAt(LONG pos) const
    {
        auto it = std::upper_bound(runs_.begin(), runs_.end(), pos,
                                   [](LONG p, const Run<T>& r) { return p < r.start; });
        return it == runs_.begin() ? 0 : size_t(it - runs_.begin()) - 1;
    }
    const T& At(LONG pos) const { return runs_[IndexAt(pos)].props; }

    // Calls f(props) for every run over [from, to), split at both ends.
    template <class F>
    void Modify(LONG from, LONG to, F f)
    {
        if (from >= to)
            return;
        Split(from);
        Split(to);
        for (size_t i = IndexAt(from); i < runs_.size() && runs_[i].start < to; ++i)
            f(runs_[i].props);
        Merge();
    }

    // Inserts n positions at pos holding the runs of `frag` (relative to 0, covering [0, n)).
    void Insert(LONG pos, const std::vector<Run<T>>& frag, LONG n)
    {
        if (n <= 0 || frag.empty())
            return;
        Split(pos);
        size_t at = pos >= length_ ? runs_.size() : IndexAt(pos);
        for (size_t i = at; i < runs_.size(); ++i)
            runs_[i].start += n;
        std::vector<Run<T>> shifted;
        shifted.reserve(frag.size());
        for (const Run<T>& r : frag)
            shifted.push_back(Run<T>{r.start + pos, r.props});
        runs_.insert(runs_.begin() + std::ptrdiff_t(at), shifted.begin(), shifted.end());
        length_ += n;
        Merge();
    }
    // Inserts n positions at pos that take the value of the run holding pos.
    void Extend(LONG pos, LONG n)
    {
        if (n <= 0)
            return;
        size_t i = IndexAt(pos);
        for (size_t j = i + 1; j < runs_.size(); ++j)
            runs_[j].start += n;
        length_ += n;
    }

    void Erase(LONG from, LONG to)
    {
        if (from >= to)
            return;
        T keep = At(from);
        Split(from);
        Split(to);
        auto first = std::lower_bound(runs_.begin(), runs_.end(), from,
                                      [](const Run<T>& r, LONG p) { return r.start < p; });
        auto last = std::lower_bound(first, runs_.end(), to, [](const Run<T>& r, LONG p) { return r.start < p; });
        for (auto it = last; it != runs_.end(); ++it)
            it->start -= to - from;
        runs_.erase(first, last);
        length_ -= to - from;
        if (runs_.empty())
            runs_.push_back(Run<T>{0, keep});
        Merge();
    }

    // The runs over [from, to), relative to from.
    std::vector<Run<T>> Slice(LONG from, LONG to) const
    {
        std::vector<Run<T>> out;
        if (from >= to)
            return out;
        for (size_t i = IndexAt(from); i < runs_.size() && runs_[i].start < to; ++i)
            out.push_back(Run<T>{std::max(runs_[i].start, from) - from, runs_[i].props});
        return out;
    }

private:
    void Split(LONG pos)
    {
        if (pos <= 0 || pos >= length_)
            return;
        size_t i = IndexAt(pos);
        if (runs_[i].start == pos)
            return;
        runs_.insert(runs_.begin() + std::ptrdiff_t(i) + 1, Run<T>{pos, runs_[i].props});
    }
    // Drops empty runs and joins neighbours of equal value.
    void Merge()
    {
        std::vector<Run<T>> out;
        out.reserve(runs_.size());
        for (size_t i = 0; i < runs_.size(); ++i) {
            if (RunEnd(i) <= runs_[i].start)
                continue;
            if (!out.empty() && out.back().props == runs_[i].props)
                continue;
            out.push_back(runs_[i]);
        }
        if (out.empty())
            out.push_back(Run<T>{0, runs_.empty() ? T{} : runs_.back().props});
        out.front().start = 0;
        runs_ = std::move(out);
    }

    std::vector<Run<T>> runs_{Run<T>{0, T{}}};
    LONG length_ = 0;
};

} // namespace qvre
