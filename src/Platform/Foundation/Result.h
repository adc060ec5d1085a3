#pragma once

#include <utility>
#include <variant>

// The outcome of an operation that may fail with a typed error.
template <typename T, typename E> class Result {
public:
    static Result success(T value) { return Result(std::in_place_index<0>, std::move(value)); }
    static Result failure(E error) { return Result(std::in_place_index<1>, std::move(error)); }

    bool isSuccess() const { return state.index() == 0; }
    const T& value() const { return std::get<0>(state); }
    const E& error() const { return std::get<1>(state); }

private:
    template <std::size_t I, typename V>
    Result(std::in_place_index_t<I> index, V&& v) : state(index, std::forward<V>(v)) {}

    std::variant<T, E> state;
};
