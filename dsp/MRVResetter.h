#pragma once
// The reset registry: every smoothing and filter object of a DSP node registers
// with the node's registry when it is built, so that the node resets them all
// with one call.

#include <memory>
#include <vector>

class MRVResettable;

class MRVResetter
{
public:
    void add(MRVResettable* object);
    // Removes the first entry that is this object; an unknown object is ignored.
    void remove(MRVResettable* object);
    // Resets every registered object, in registration order.
    void resetAll();

    const std::vector<MRVResettable*>& getObjects() const { return mObjects; }

private:
    std::vector<MRVResettable*> mObjects;
};

// Base of every object a registry can reset. Registration follows the object's
// lifetime: construction appends it to the parent registry (when one is
// given and still alive), destruction removes it again.
class MRVResettable
{
public:
    explicit MRVResettable(const std::shared_ptr<MRVResetter>& parentRegistry);
    virtual ~MRVResettable();

    // An object is registered by its address, so it is neither copied nor moved.
    MRVResettable(const MRVResettable&) = delete;
    MRVResettable& operator=(const MRVResettable&) = delete;

    // Base behaviour: resets every object registered in the own registry.
    virtual void reset();

    // The registry for sub-objects, created on first use (at construction time).
    const std::shared_ptr<MRVResetter>& ownRegistry();

protected:
    std::weak_ptr<MRVResetter> mParentRegistry;
    std::shared_ptr<MRVResetter> mOwnRegistry;
};
