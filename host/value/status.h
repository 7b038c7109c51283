#pragma once
// The one way a service tells how an operation went.
//
//   host::Status     success, or a failure carrying its kind (StatusCode),
//                    the message written where the failure happened (as the
//                    operator or the log reads it) and, when the database
//                    failed, the database's code;
//   host::Result<T>  a value, or the failure's Status instead of it.
//
// Both are [[nodiscard]]: a result nobody looks at does not compile. A caller
// passes a failure on unchanged (`return status;`, `return result.status();`)
// or adds what it was doing in front of the message (`withContext`), so that
// the message the operator finally reads names the first thing that failed.
//
// The system's own surfaces keep their numbers: sqlca's sqlcode (host/db
// names its values), the data window's row counts, and the integers and
// strings that windows, events and system functions (wf_*, ue_*, pub_f_*,
// gfunc) return. Those translate a Status at the edge; nothing below them
// returns 1/-1, "0"/"1"/"2" or a flag beside an out-parameter.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace host {

// What kind of outcome a Status is. The caller tells them apart by the code,
// never by the message's text.
enum class StatusCode : uint8_t {
    Ok,       // done
    Refused,  // a rule, the stored data or another workstation's change said
              // no: nothing was written, the message says why
    Busy,     // another workstation held the database past the busy timeout:
              // nothing was written, the same work can simply be tried again
    Failed,   // a statement, the database or its file failed
    // Refusals of their own kind, for a caller that answers them otherwise
    // than an ordinary refusal (isRefusal() is true for both):
    ChangedElsewhere,  // the stored document was changed (or approved) on
                       // another workstation since the window read it:
                       // nothing was written, and trying again would meet
                       // the same change; the message says what changed
    AlreadyTold,       // refused, and the operator has been told why already
                       // (a grid's own check): no message to show
};

class [[nodiscard]] Status {
  public:
    // Success.
    Status() = default;
    static Status success() { return {}; }
    // A failure (StatusCode::Failed): the message as it is to be shown, the
    // database's own error code when the database failed (0 when it was not
    // the database).
    static Status failure(std::string message, int64_t dbCode = 0) {
        return Status(StatusCode::Failed, std::move(message), dbCode);
    }
    // A refusal (StatusCode::Refused): nothing was written; the message says
    // why, as the operator reads it.
    static Status refusal(std::string message) {
        return Status(StatusCode::Refused, std::move(message), 0);
    }
    // The stored document changed on another workstation
    // (StatusCode::ChangedElsewhere): nothing was written; the message says
    // what changed, as the operator reads it.
    static Status changedElsewhere(std::string message) {
        return Status(StatusCode::ChangedElsewhere, std::move(message), 0);
    }
    // A refusal the operator has been told of already
    // (StatusCode::AlreadyTold): nothing was written, nothing more to show.
    static Status alreadyTold() { return Status(StatusCode::AlreadyTold, {}, 0); }
    // Another workstation held the database (StatusCode::Busy), with the
    // database's busy or locked code.
    static Status busy(std::string message, int64_t dbCode = 0) {
        return Status(StatusCode::Busy, std::move(message), dbCode);
    }

    [[nodiscard]] bool ok() const { return code_ == StatusCode::Ok; }
    explicit operator bool() const { return ok(); }
    [[nodiscard]] StatusCode code() const { return code_; }
    // Nothing was written because something said no: Refused,
    // ChangedElsewhere or AlreadyTold.
    [[nodiscard]] bool isRefusal() const {
        return code_ == StatusCode::Refused || code_ == StatusCode::ChangedElsewhere ||
               code_ == StatusCode::AlreadyTold;
    }
    [[nodiscard]] bool isBusy() const { return code_ == StatusCode::Busy; }
    // "" on success.
    [[nodiscard]] const std::string& message() const { return message_; }
    // The database's error code of a database failure; 0 otherwise.
    [[nodiscard]] int64_t dbCode() const { return dbCode_; }

    // The same failure with `prefix` put in front of its message (its code
    // and the database's code kept); success stays success.
    Status withContext(std::string_view prefix) const {
        if (ok()) return *this;
        return Status(code_, std::string(prefix) + message_, dbCode_);
    }

    friend bool operator==(const Status&, const Status&) = default;

  private:
    Status(StatusCode code, std::string message, int64_t dbCode)
        : code_(code), message_(std::move(message)), dbCode_(dbCode) {}

    StatusCode code_ = StatusCode::Ok;
    std::string message_;
    int64_t dbCode_ = 0;
};

template <class T>
class [[nodiscard]] Result {
    template <class U>
    static constexpr bool kIsValueArgument =
        std::is_constructible_v<T, U&&> && !std::is_same_v<std::remove_cvref_t<U>, Result> &&
        !std::is_same_v<std::remove_cvref_t<U>, Status>;

  public:
    static_assert(!std::is_same_v<std::remove_cv_t<T>, Status>, "use Status itself");
    static_assert(!std::is_reference_v<T>, "hold a pointer or a value");

    // A value (anything T is made from). kIsValueArgument keeps Result and
    // Status out, so this never hides the copy and move constructors.
    template <class U = T>
    // NOLINTNEXTLINE(google-explicit-constructor,bugprone-forwarding-reference-overload)
    requires kIsValueArgument<U> Result(U&& value)
        : value_(std::in_place, std::forward<U>(value)) {}
    // A failure. A Status that is a success has no value to hand over: it is
    // a mistake of the caller and throws std::logic_error.
    Result(Status failure)  // NOLINT(google-explicit-constructor): a failure is a result
        : status_(std::move(failure)) {
        if (status_.ok()) throw std::logic_error("host::Result made from a successful Status");
    }

    [[nodiscard]] bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }
    // Success, or the failure.
    [[nodiscard]] const Status& status() const { return status_; }
    // "" on success.
    [[nodiscard]] const std::string& message() const { return status_.message(); }

    // The value; std::logic_error (with the failure's message) when there is
    // none.
    T& value() & {
        checked();
        return *value_;
    }
    [[nodiscard]] const T& value() const& {
        checked();
        return *value_;
    }
    T&& value() && {
        checked();
        return std::move(*value_);
    }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T&& operator*() && { return std::move(*this).value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    // The value, or `fallback` on a failure.
    template <class U>
    [[nodiscard]] T valueOr(U&& fallback) const& {
        return ok() ? *value_ : static_cast<T>(std::forward<U>(fallback));
    }
    template <class U>
    T valueOr(U&& fallback) && {
        return ok() ? std::move(*value_) : static_cast<T>(std::forward<U>(fallback));
    }

  private:
    void checked() const {
        if (!value_) throw std::logic_error("host::Result has no value: " + status_.message());
    }

    std::optional<T> value_;
    Status status_;
};

}  // namespace host
