# Sources of this part of the 2D layer: target_sources(mrv_skia PRIVATE ...).
