// An existing OpenGL texture described for the 2D layer, so that a surface can
// draw into it (SkSurface::MakeFromBackendTexture). The description does not
// own the texture.
#pragma once

#include "gpu/GrTypes.h"

struct GrGLTextureInfo {
    GrGLenum fTarget = 0; // GL_TEXTURE_2D
    GrGLuint fID = 0;     // texture name
    GrGLenum fFormat = 0; // sized internal format, GL_RGBA8
};

class GrBackendTexture {
public:
    GrBackendTexture() = default;
    GrBackendTexture(int width, int height, GrMipmapped mipmapped, const GrGLTextureInfo& info)
        : fWidth(width), fHeight(height), fMipmapped(mipmapped), fInfo(info) {}

    int width() const { return fWidth; }
    int height() const { return fHeight; }
    GrMipmapped mipmapped() const { return fMipmapped; }
    // A named 2D texture of positive size.
    bool isValid() const;
    bool getGLTextureInfo(GrGLTextureInfo* info) const {
        if (!isValid() || info == nullptr) return false;
        *info = fInfo;
        return true;
    }

private:
    int fWidth = 0;
    int fHeight = 0;
    GrMipmapped fMipmapped = GrMipmapped::kNo;
    GrGLTextureInfo fInfo;
};
