#pragma once

#include <QObject>

#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

// Where the toolkit enters the program's code: a slot, an event handler, a
// model's data(). The toolkit's own frames do not allow for exceptions, so
// an error raised in the program's code stops here, at its edge, and goes
// to the error report instead of unwinding through the toolkit.
namespace Boundary {

// The error report, installed by the application. It is called with each
// error that reached the boundary while the toolkit's frames are still on
// the stack: it must show nothing there, and show the error from a queued
// call instead. Returns the report it replaces.
using Report = std::function<void(std::exception_ptr)>;
Report setReport(Report report);

// Hands the error being handled to the report; without one the program
// cannot go on and aborts, naming the error.
void handOver(std::exception_ptr error);

// Runs the program's code; what it raises is handed to the report.
template<class Run> void guard(Run &&run)
{
    try {
        std::forward<Run>(run)();
    } catch (const std::exception &) {
        handOver(std::current_exception());
    }
}

namespace detail {

// A member function with its object, callable with any arguments the
// function takes, so that the toolkit can count them as it does a slot's.
template<class Object, class Method> struct BoundMethod
{
    Object *object;
    Method method;

    template<class... Args>
    auto operator()(Args &&...args) const -> decltype(std::invoke(method, object, std::forward<Args>(args)...))
    {
        return std::invoke(method, object, std::forward<Args>(args)...);
    }
};

template<class Slot> struct GuardedSlot
{
    Slot slot;

    template<class... Args> auto operator()(Args &&...args) -> decltype(std::invoke(slot, std::forward<Args>(args)...), void())
    {
        guard([&] { std::invoke(slot, std::forward<Args>(args)...); });
    }
};

} // namespace detail

// QObject::connect for a slot that is the program's code: a member function
// of the receiver or a function object, run under guard().
template<class Sender, class Signal, class Receiver, class Slot>
QMetaObject::Connection connect(const Sender *sender, Signal signal, Receiver *receiver, Slot slot)
{
    if constexpr (std::is_member_function_pointer_v<Slot>)
        return QObject::connect(
            sender, signal, receiver, detail::GuardedSlot<detail::BoundMethod<Receiver, Slot>> {{receiver, slot}});
    else
        return QObject::connect(sender, signal, receiver, detail::GuardedSlot<Slot> {std::move(slot)});
}

} // namespace Boundary
