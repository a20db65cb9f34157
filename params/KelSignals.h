#pragma once
// Signals and slots. An object announces something through a Signal member;
// listeners derive from Trackable and connect their member functions to it.
// Emission calls the connected functions synchronously, in connection order, on
// the emitting thread. A connection is owned by its signal and observed by its
// receiver, so destroying either side ends it. A connection that ended leaves
// both sides' lists at a later connect: each list drops its ended ones when it
// has doubled since it last did (16 at first), so it never holds more than
// twice the connections live then, however many came and went.
//
// Not thread-safe: a signal, its receivers and their destruction must be
// serialised by their owners. Emitting never allocates beyond copies of
// by-value arguments, and costs nothing until the first connection.
//
// A slot may connect new slots (they run later in the same emission) and
// disconnect others (a removed slot not yet reached is not called). A slot may
// also disconnect itself or destroy its own receiver or the emitting signal:
// the running link is kept alive by its reference count, and destroying the
// signal stops the emission.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace KelSignals
{
namespace Lib
{
// Placeholder N stands for the N-th argument of an emission in a bound call.
template <int N>
struct ArgPlaceholder
{
};
} // namespace Lib
} // namespace KelSignals

template <int N>
struct std::is_placeholder<KelSignals::Lib::ArgPlaceholder<N>> : std::integral_constant<int, N>
{
};

namespace KelSignals
{
class Trackable;

namespace Lib
{
template <typename Result>
struct CollectorDefault;

// Discards results and never stops an emission early.
template <>
struct CollectorDefault<void>
{
    using CollectorResult = void;
    void result() {}
};

template <typename Collector, typename Signature>
struct CollectorInvocation;

template <typename Collector, typename... Args>
struct CollectorInvocation<Collector, void(Args...)>
{
protected:
    static bool invoke(Collector&, const std::function<void(Args...)>& callback, std::add_lvalue_reference_t<Args>... args)
    {
        callback(args...);
        return true;
    }
};

// One node of a signal's circular, doubly linked ring of callbacks. The head
// is an empty sentinel. A node unlinked while an emission stands on it keeps
// its successor alive, so the emission can always step forward.
template <typename Signature>
struct SlotLink
{
    SlotLink* next = this;
    SlotLink* prev = this;
    std::function<Signature> callback;
    int32_t refCount = 1;
    bool linked = true;
    bool holdsNext = false;

    static void release(SlotLink* link)
    {
        while (link != nullptr && --link->refCount == 0)
        {
            SlotLink* held = link->holdsNext ? link->next : nullptr;
            delete link;
            link = held;
        }
    }

    // Removes the node from the ring and drops the ring's reference.
    static void unlink(SlotLink* link)
    {
        link->next->prev = link->prev;
        link->prev->next = link->next;
        link->linked = false;
        if (link->refCount > 1)
        {
            ++link->next->refCount;
            link->holdsNext = true;
        }
        release(link);
    }
};

class ConnectionBase
{
public:
    virtual ~ConnectionBase() = default;
    virtual void disconnect() = 0;
};

template <typename Signature>
class Connection final : public ConnectionBase
{
public:
    using Link = SlotLink<Signature>;

    Connection(Link** ring, Link* link) : mRing(ring), mLink(link) {}
    ~Connection() override { disconnect(); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool connected() const { return mRing != nullptr; }

    // Idempotent; unlinks only a link still found in the ring.
    void disconnect() override
    {
        if (mRing == nullptr)
            return;
        Link* head = *mRing;
        if (head != nullptr && head->next != nullptr && head->next != head)
        {
            for (Link* link = head->next; link != head; link = link->next)
            {
                if (link == mLink)
                {
                    Link::unlink(link);
                    break;
                }
            }
        }
        mRing = nullptr;
    }

private:
    Link** mRing;
    Link* mLink;
};

// The class and the number of parameters of a member function.
template <typename Method>
struct MethodTraits;
template <typename R, typename C, typename... A>
struct MethodTraits<R (C::*)(A...)>
{
    using Class = C;
    static constexpr size_t arity = sizeof...(A);
};
template <typename R, typename C, typename... A>
struct MethodTraits<R (C::*)(A...) const> : MethodTraits<R (C::*)(A...)>
{
};
template <typename R, typename C, typename... A>
struct MethodTraits<R (C::*)(A...) noexcept> : MethodTraits<R (C::*)(A...)>
{
};
template <typename R, typename C, typename... A>
struct MethodTraits<R (C::*)(A...) const noexcept> : MethodTraits<R (C::*)(A...)>
{
};

template <typename Signature, typename Collector = CollectorDefault<void>>
class ProtoSignal;

template <typename Collector, typename... Args>
class ProtoSignal<void(Args...), Collector> : private CollectorInvocation<Collector, void(Args...)>
{
    using Signature = void(Args...);
    using Link = SlotLink<Signature>;

public:
    ProtoSignal() = default;
    ProtoSignal(const ProtoSignal&) = delete;
    ProtoSignal& operator=(const ProtoSignal&) = delete;

    ~ProtoSignal()
    {
        for (EmitFrame* frame = mEmitFrames; frame != nullptr; frame = frame->outer)
            frame->alive = false;
        mConnections.clear(); // each Connection unlinks its own link
        if (mRingHead != nullptr)
        {
            while (mRingHead->next != mRingHead)
                Link::unlink(mRingHead->next);
            Link::release(mRingHead);
            Link::release(mRingHead);
        }
    }

    // Connects receiver->method. A method with k parameters receives the first
    // k arguments of each emission; with bound values given, the call is
    // std::bind(method, receiver, bound...) and may mix fixed values with
    // argument placeholders.
    template <typename Method, typename Receiver, typename... Bound>
    void connect(Method method, Receiver* receiver, Bound&&... bound)
    {
        static_assert(std::is_base_of_v<Trackable, Receiver>, "receivers derive from KelSignals::Trackable");
        if constexpr (sizeof...(Bound) == 0)
            connectCallable(bindLeadingArguments(method, receiver), receiver);
        else
            connectCallable(std::bind(method, receiver, std::forward<Bound>(bound)...), receiver);
    }

    void emit(Args... args)
    {
        Link* head = mRingHead;
        if (head == nullptr)
            return;

        EmitFrame frame{mEmitFrames};
        mEmitFrames = &frame;
        ++head->refCount;
        Walk walk{this, &frame, head};
        Collector collector;
        for (;;)
        {
            Link* link = walk.current;
            if (link->linked && link->callback)
            {
                const bool more = this->invoke(collector, link->callback, args...);
                if (!frame.alive || !more)
                    return; // the signal was destroyed by the slot
            }
            Link* next = link->next;
            ++next->refCount;
            walk.current = next;
            Link::release(link);
            if (next == head)
                return;
        }
    }

private:
    struct EmitFrame
    {
        EmitFrame* outer = nullptr;
        bool alive = true;
    };

    // Holds a reference on the link being visited; unwinds on return or exception.
    struct Walk
    {
        ProtoSignal* signal;
        EmitFrame* frame;
        Link* current;
        ~Walk()
        {
            if (frame->alive)
                signal->mEmitFrames = frame->outer;
            Link::release(current);
        }
    };

    template <typename Method, typename Receiver, size_t... I>
    static auto bindWith(Method method, Receiver* receiver, std::index_sequence<I...>)
    {
        using Class = typename MethodTraits<Method>::Class;
        return std::bind(method, static_cast<Class*>(receiver), ArgPlaceholder<int(I) + 1>{}...);
    }

    template <typename Method, typename Receiver>
    static auto bindLeadingArguments(Method method, Receiver* receiver)
    {
        constexpr size_t arity = MethodTraits<Method>::arity;
        static_assert(arity <= sizeof...(Args), "the handler takes more arguments than the signal has");
        return bindWith(method, receiver, std::make_index_sequence<arity>{});
    }

    template <typename Callable>
    void connectCallable(Callable&& callable, Trackable* receiver);

    Link* mRingHead = nullptr;
    EmitFrame* mEmitFrames = nullptr;
    std::vector<std::shared_ptr<Connection<Signature>>> mConnections;
    size_t mPruneAt = 16; // the list's size at which connect drops the disconnected ones
};
} // namespace Lib

// Base of every receiver: ends its connections when it is destroyed. A copy
// starts with no connections of its own.
class Trackable
{
public:
    Trackable() = default;
    Trackable(const Trackable&) {}
    Trackable& operator=(const Trackable&) { return *this; }

    virtual ~Trackable()
    {
        for (const auto& handle : mConnections)
            if (const auto connection = handle.lock())
                connection->disconnect();
    }

private:
    template <typename, typename>
    friend class Lib::ProtoSignal;

    std::vector<std::weak_ptr<Lib::ConnectionBase>> mConnections;
    size_t mPruneAt = 16; // the list's size at which a new connection drops the expired ones
};

template <typename Signature, typename Collector = Lib::CollectorDefault<void>>
class Signal : public Lib::ProtoSignal<Signature, Collector>
{
public:
    Signal() = default;
    virtual ~Signal() = default;
};

template <typename Collector, typename... Args>
template <typename Callable>
void Lib::ProtoSignal<void(Args...), Collector>::connectCallable(Callable&& callable, Trackable* receiver)
{
    auto link = std::make_unique<Link>();
    link->callback = std::function<Signature>(std::forward<Callable>(callable));
    if (mRingHead == nullptr)
    {
        mRingHead = new Link;
        mRingHead->refCount = 2;
    }
    auto connection = std::make_shared<Connection<Signature>>(&mRingHead, link.get());

    Link* inserted = link.release();
    inserted->prev = mRingHead->prev;
    inserted->next = mRingHead;
    mRingHead->prev->next = inserted;
    mRingHead->prev = inserted;

    // A long-lived signal whose receivers come and go (the preset store and
    // the browser's rows) or a receiver of short-lived signals would keep a
    // handle per connection ever made: each list drops its ended connections
    // whenever it has doubled since it last did, so it stays within twice
    // the live ones at an amortised constant cost per connection.
    if (mConnections.size() >= mPruneAt)
    {
        std::erase_if(mConnections, [](const auto& handle) { return !handle->connected(); });
        mPruneAt = std::max<size_t>(16, 2 * mConnections.size());
    }
    if (receiver->mConnections.size() >= receiver->mPruneAt)
    {
        std::erase_if(receiver->mConnections, [](const auto& handle) { return handle.expired(); });
        receiver->mPruneAt = std::max<size_t>(16, 2 * receiver->mConnections.size());
    }

    // From here a failure releases the Connection, which unlinks the new link again.
    receiver->mConnections.emplace_back(connection);
    mConnections.push_back(std::move(connection));
}
} // namespace KelSignals
