/*
 * Connects component events to the shared render record, whose destructor asks for the release of
 * any GL objects that still exist.
 */
#include "KelSkiaComponent.h"

#include "KelLayerNode.h"
#include "KelRenderTarget.h"

namespace juce
{
KelSkiaComponent::KelSkiaComponent() : scaffold(std::make_shared<Scaffold>())
{
    setOpaque(true);
}

KelSkiaComponent::~KelSkiaComponent() = default;

KelSkiaComponent::Scaffold::Scaffold() = default;

KelSkiaComponent::Scaffold::~Scaffold()
{
    if (const auto target = renderTarget.lock())
        target->requestRelease();
    renderTarget.reset();
    if (const auto layerTexture = texture.lock())
        layerTexture->requestRelease();
    texture.reset();
}

void KelSkiaComponent::setPainter(std::shared_ptr<PainterBase> painter)
{
    // The painter is stored before the flag is set, so a render thread that sees the flag finds
    // the new painter.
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

void KelSkiaComponent::colourChanged() { scaffold->markDirty(); }
} // namespace juce
