#include "WindowVisibility.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace
{
// XCB's replies and events are the caller's to free.
template <class T>
std::unique_ptr<T, decltype(&std::free)> owned(T* value)
{
    return {value, &std::free};
}

// Deep enough for any host's nesting; stops a walk that would not end.
constexpr int maxAncestors = 64;
} // namespace

WindowVisibility::~WindowVisibility()
{
    if (mConnection != nullptr)
        xcb_disconnect(mConnection);
}

bool WindowVisibility::canBeSeen(uint32_t window)
{
    if (window == 0)
        return true;
    if (window != mWindow)
        watch(window);
    if (mConnection == nullptr || xcb_connection_has_error(mConnection) != 0)
        return true;
    readEvents();
    if (mTreeChanged)
        lookUpwards();
    return mViewable && !covered();
}

bool WindowVisibility::covered() const
{
    return std::any_of(mChain.begin(), mChain.end(), [this](uint32_t window) {
        return std::find(mObscured.begin(), mObscured.end(), window) != mObscured.end();
    });
}

void WindowVisibility::watch(uint32_t window)
{
    mWindow = window;
    mViewable = true;
    mObscured.clear();
    if (mConnection == nullptr && !mConnectionRefused)
    {
        mConnection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(mConnection) != 0)
        {
            xcb_disconnect(mConnection);
            mConnection = nullptr;
            mConnectionRefused = true;
        }
    }
    if (mConnection == nullptr)
        return;
    lookUpwards();
}

void WindowVisibility::readEvents()
{
    while (xcb_generic_event_t* raw = xcb_poll_for_event(mConnection))
    {
        const auto event = owned(raw);
        switch (event->response_type & 0x7f)
        {
        case XCB_VISIBILITY_NOTIFY:
        {
            const auto* visibility = reinterpret_cast<const xcb_visibility_notify_event_t*>(event.get());
            std::erase(mObscured, visibility->window);
            if (visibility->state == XCB_VISIBILITY_FULLY_OBSCURED)
                mObscured.push_back(visibility->window);
            break;
        }
        case XCB_MAP_NOTIFY:
        case XCB_UNMAP_NOTIFY:
        case XCB_REPARENT_NOTIFY:
        case XCB_DESTROY_NOTIFY: mTreeChanged = true; break;
        default:
            // Moves and resizes; errors for windows that went meanwhile.
            break;
        }
    }
}

void WindowVisibility::lookUpwards()
{
    mTreeChanged = false;
    // An unmapped window above ours hides it without telling it, and one
    // covered whole covers it: each one's events say when that happens (a
    // window already listened to is listened to again, harmlessly). Event
    // masks are per connection: this leaves the framework's own alone.
    const uint32_t mask = XCB_EVENT_MASK_VISIBILITY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    mChain.assign(1, mWindow);
    xcb_change_window_attributes(mConnection, mWindow, XCB_CW_EVENT_MASK, &mask);
    for (int depth = 0; depth < maxAncestors; ++depth)
    {
        const auto tree = owned(xcb_query_tree_reply(mConnection, xcb_query_tree(mConnection, mChain.back()), nullptr));
        if (tree == nullptr || tree->parent == XCB_NONE || tree->parent == tree->root)
            break;
        mChain.push_back(tree->parent);
        xcb_change_window_attributes(mConnection, tree->parent, XCB_CW_EVENT_MASK, &mask);
    }
    std::erase_if(mObscured,
                  [this](uint32_t window) { return std::find(mChain.begin(), mChain.end(), window) == mChain.end(); });
    const auto attributes =
        owned(xcb_get_window_attributes_reply(mConnection, xcb_get_window_attributes(mConnection, mWindow), nullptr));
    mViewable = attributes == nullptr || attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}
