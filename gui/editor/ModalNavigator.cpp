/*
 * Moves between views by asking the show function first and changing the current state and request
 * only once it agrees. Going back takes the same path as going forward, but records nothing.
 */
#include "ModalNavigator.h"

namespace
{
bool sameRequest(const KelModalViewer::ModalSettings& a, const KelModalViewer::ModalSettings& b)
{
    return a.dismissable == b.dismissable && a.entries == b.entries;
}
} // namespace

void ModalNavigator::set(State state, bool withHistory, const KelModalViewer::ModalSettings& request)
{
    if (state == mState.load() && sameRequest(request, mRequest))
        return;
    if (!mShowView(state, request))
        return;
    // Pushed before the members change, because the record is of the view being left.
    if (withHistory)
        mHistory.push_back({mState.load(), mRequest});
    mState = state;
    mRequest = request;
}

void ModalNavigator::close()
{
    if (mHistory.empty())
    {
        set(noModal, false, {});
        return;
    }
    // Copied, because pop_back destroys the record that set still needs.
    const Record back = mHistory.back();
    mHistory.pop_back();
    set(back.state, false, back.request);
}

std::vector<ModalNavigator::State> ModalNavigator::history() const
{
    std::vector<State> states;
    for (const Record& record : mHistory)
        states.push_back(record.state);
    return states;
}
