# The GPU layer and the layer compositor: textures, render targets, the quad
# renderer, GL state guard, the 2D layer's GPU surfaces, layer nodes and their
# hand-over, and the compositor.
target_sources(mrv_gui_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/GLCapabilities.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GLStateGuard.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GpuSurfaces.cpp
    ${CMAKE_CURRENT_LIST_DIR}/KelGPUContext.cpp
    ${CMAKE_CURRENT_LIST_DIR}/KelLayerCompositor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/KelLayerNode.cpp
    ${CMAKE_CURRENT_LIST_DIR}/KelRenderTarget.cpp
    ${CMAKE_CURRENT_LIST_DIR}/KelTexture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PaneBackgroundRender.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RetainedWindowFrame.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SingleQuadRender.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WindowQuads.cpp)
