#pragma once

#include <string>
#include <utility>
#include <variant>

namespace quorvel {

// An error reported by a platform service. `localizedDescription` is the short
// message meant for a user; `description` is the full textual form that goes
// into log lines where the whole error is wanted.
struct PlatformError {
    std::string localizedDescription;
    std::string description;

    static PlatformError withMessage(std::string message) {
        PlatformError error{message, {}};
        error.description = std::move(message);
        return error;
    }
};

// A value or the error that prevented it.
template <typename T>
class Expected {
public:
    Expected(T value) : state_(std::move(value)) {}
    Expected(PlatformError error) : state_(std::move(error)) {}

    bool hasValue() const { return std::holds_alternative<T>(state_); }
    explicit operator bool() const { return hasValue(); }

    T& value() { return std::get<T>(state_); }
    const T& value() const { return std::get<T>(state_); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }

    const PlatformError& error() const { return std::get<PlatformError>(state_); }

private:
    std::variant<T, PlatformError> state_;
};

}  // namespace quorvel
