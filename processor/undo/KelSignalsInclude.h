#pragma once
// The signal/slot library of the parameter model. Until that library is part
// of the build, a minimal stand-in with the same names serves the undo history
// and the preset store: exact-signature member connections, emission in
// connection order, and disconnection when either side is destroyed.

#if __has_include(<KelSignals.h>)
#include <KelSignals.h>
#else

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace KelSignals
{
namespace Lib
{
struct ConnectionBase
{
    virtual ~ConnectionBase() = default;
    virtual void disconnect() = 0;
};
} // namespace Lib

class Trackable
{
public:
    virtual ~Trackable()
    {
        for (auto& weak : connections)
            if (auto connection = weak.lock())
                connection->disconnect();
    }

    void track(const std::shared_ptr<Lib::ConnectionBase>& connection) { connections.push_back(connection); }

private:
    std::vector<std::weak_ptr<Lib::ConnectionBase>> connections;
};

template <typename Signature>
class Signal;

template <typename... Args>
class Signal<void(Args...)>
{
public:
    Signal() = default;
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;
    virtual ~Signal()
    {
        for (auto& slot : slots)
            slot->disconnect();
    }

    template <typename Receiver, typename Base>
    void connect(void (Base::*method)(Args...), Receiver* receiver)
    {
        auto slot = std::make_shared<Slot>();
        slot->call = [method, receiver](Args... args) { (receiver->*method)(args...); };
        receiver->track(slot);
        slots.push_back(std::move(slot));
    }

    void emit(Args... args)
    {
        for (size_t i = 0; i < slots.size(); ++i)
            if (auto call = slots[i]->call)
                call(args...);
    }

private:
    struct Slot : Lib::ConnectionBase
    {
        std::function<void(Args...)> call;
        void disconnect() override { call = nullptr; }
    };
    std::vector<std::shared_ptr<Slot>> slots;
};
} // namespace KelSignals

#endif
