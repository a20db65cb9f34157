#pragma once
// Which view stands in front of the window's controls (none, the preset
// browser, a preset dialog or the message about a web address that could not
// be opened), with the request it was opened with and the
// views left on the way there, so that closing one returns to the one before.
// It decides where to go; showing a view is the window's part, through the
// function it is given.
//
// Threads: message thread; state() on any thread.
// Ownership: the editor owns the navigator; the navigator owns the state, the
// request and the history, and copies the show function.

#include <KelModalViewer.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

class ModalNavigator
{
public:
    enum State : int32_t
    {
        noModal = 0,
        presetBrowser = 1,
        presetDialog = 2,
        unopenedAddress = 3,
    };

    // Shows a view with its request in the window; false when it cannot (a
    // kind no view has), and then nothing changes.
    using ShowView = std::function<bool(State, const KelModalViewer::ModalSettings&)>;

    explicit ModalNavigator(ShowView showView) : mShowView(std::move(showView)) {}

    // Switches to a view unless it and the request are the current ones;
    // withHistory records the view left, for close().
    void set(State state, bool withHistory, const KelModalViewer::ModalSettings& request);
    // One view back: the last one recorded, else none.
    void close();

    State state() const { return mState.load(); }
    const KelModalViewer::ModalSettings& request() const { return mRequest; }
    // The views recorded, oldest first.
    std::vector<State> history() const;

private:
    struct Record
    {
        State state;
        KelModalViewer::ModalSettings request;
    };

    const ShowView mShowView;
    std::atomic<State> mState{noModal};
    KelModalViewer::ModalSettings mRequest;
    std::deque<Record> mHistory;
};
