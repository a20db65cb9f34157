#include "KelSkiaComponent.h"

namespace juce
{
KelSkiaComponent::KelSkiaComponent() : scaffold(std::make_shared<Scaffold>())
{
    setOpaque(true);
}

KelSkiaComponent::~KelSkiaComponent() = default;

void KelSkiaComponent::setPainter(std::shared_ptr<PainterBase> painter)
{
    scaffold->painter.store(std::move(painter));
    scaffold->markDirty();
}

void KelSkiaComponent::visibilityChanged()
{
    scaffold->markDirty();
}

void KelSkiaComponent::alphaChanged()
{
    scaffold->markDirty();
}
} // namespace juce
