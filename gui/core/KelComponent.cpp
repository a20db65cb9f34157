/*
 * Carries visibility, enablement, layout and refresh through the component tree. Questions about
 * state walk up the parents, while resized, refresh and invalidateAll walk down. A container
 * reaches its children by two lists: the framework's, which holds all of them, and
 * childComponents, which holds just the owned KelComponents.
 */
#include "KelComponent.h"

namespace juce
{
namespace
{
// The framework's own rule: disabled when it or any ancestor is disabled.
bool enabledWithAncestors(const Component& component)
{
    for (const Component* c = &component; c != nullptr; c = c->getParentComponent())
        if (!c->isEnabled())
            return false;
    return true;
}
} // namespace

bool KelComponent::refresh(bool)
{
    return false;
}

bool KelComponent::showsInItsWindow() const
{
    const Component* c = this;
    for (; c->getParentComponent() != nullptr; c = c->getParentComponent())
        if (!c->isVisible())
            return false;
    return c->isVisible() && c->isOnDesktop();
}

void KelComponent::mouseDown(const MouseEvent& event)
{
    if (Component* parent = getParentComponent())
        parent->mouseDown(event);
}

void KelComponent::enablementChanged()
{
    const bool enabled = enabledWithAncestors(*this);
    setInterceptsMouseClicks(enabled, enabled);
    enablementSignal.emit();
}

KelMetaComponent::KelMetaComponent()
{
    setInterceptsMouseClicks(false, true);
}

void KelMetaComponent::addChild(std::shared_ptr<Component> child)
{
    if (child == nullptr)
        return;
    // A child of another type fails the cast and is not kept, so whoever passed it must keep it
    // alive while it is shown.
    if (auto own = std::dynamic_pointer_cast<KelComponent>(child))
        childComponents.push_back(std::move(own));
    child->setVisible(true);
    addChildComponent(child.get(), -1);
}

void KelMetaComponent::resized()
{
    for (Component* child : getChildren())
        child->resized();
}

bool KelMetaComponent::refresh(bool force)
{
    // A minimised window refreshes nothing, whatever it costs to ask.
    if (!force && !isShowing())
        return false;
    bool changed = false;
    // The call stands left of the || so that every child is refreshed; after it, the first change
    // would short-circuit the rest.
    for (const auto& child : childComponents)
        changed = child->refresh(false) || changed;
    return changed;
}

void KelMetaComponent::invalidateAll()
{
    for (const auto& child : childComponents)
    {
        // A nested container marks its own layer at the end of its own call, so only other
        // children are marked here.
        if (auto* container = dynamic_cast<KelMetaComponent*>(child.get()))
            container->invalidateAll();
        else
            child->scaffold->markDirty();
    }
    scaffold->markDirty();
}
} // namespace juce
