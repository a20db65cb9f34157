/*
 * Passes a reset down a tree: resetAll() calls reset() on each entry, and the base reset()
 * continues into that object's own registry. The lists hold plain pointers, added by the
 * constructor and taken out by the destructor.
 */
#include "MRVResetter.h"

#include <algorithm>

void MRVResetter::add(MRVResettable* object)
{
    mObjects.push_back(object);
}

void MRVResetter::remove(MRVResettable* object)
{
    const auto it = std::find(mObjects.begin(), mObjects.end(), object);
    if (it != mObjects.end())
        mObjects.erase(it);
}

void MRVResetter::resetAll()
{
    // A reset() must not add to or remove from this list, which would invalidate the loop's
    // iterators.
    for (MRVResettable* object : mObjects)
        object->reset();
}

MRVResettable::MRVResettable(const std::shared_ptr<MRVResetter>& parentRegistry)
    : mParentRegistry(parentRegistry)
{
    if (parentRegistry)
        parentRegistry->add(this);
}

MRVResettable::~MRVResettable()
{
    // If the registry died first, lock() gives null and there is nothing to leave.
    if (const auto parent = mParentRegistry.lock())
        parent->remove(this);
}

void MRVResettable::reset()
{
    if (mOwnRegistry)
        mOwnRegistry->resetAll();
}

const std::shared_ptr<MRVResetter>& MRVResettable::ownRegistry()
{
    if (!mOwnRegistry)
        mOwnRegistry = std::make_shared<MRVResetter>();
    return mOwnRegistry;
}
