#pragma once
// A value that may be unset. Reading it unset is a programming error, reported
// with a fixed message rather than returning an arbitrary value.

#include <stdexcept>
#include <utility>

template <typename T>
struct MRVChecked
{
    T value{};
    bool valid = false;

    MRVChecked() = default;
    MRVChecked(T v) : value(std::move(v)), valid(true) {}

    MRVChecked& operator=(T v)
    {
        value = std::move(v);
        valid = true;
        return *this;
    }

    const T& get() const
    {
        if (!valid)
            throw std::runtime_error("MRVChecked: value not valid");
        return value;
    }

    void reset() { value = T{}; valid = false; }
    bool isValid() const { return valid; }
};
