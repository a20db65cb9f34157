#pragma once
// Draws one texture as one quad into the currently bound render target: the
// one shader program (premultiplied colour times an extra opacity) and the one
// unit quad that every layer of a GPU context is drawn with, and the cache of
// the program's uniform locations.
//
// Threads: the GL thread with the context current. Owned by its KelGPUContext,
// which deletes its GL objects and program (KelGPUContext::releaseGLObjects).

#include "KelTexture.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

class Shader
{
public:
    Shader();

    // The location of a uniform of the program, looked up once (-1 is cached too).
    GLint uniformLocation(const std::string& name);

    GLuint program = 0;
    // Index of the next of the five locations the draw sets, in their fixed order.
    uint32_t nextUniform = 0;
    // "Loc", "ViewportSize", "TextureOffset", "TextureScale", "ExtraAlpha".
    std::array<GLint, 5> locations{-1, -1, -1, -1, -1};

private:
    std::unordered_map<std::string, GLint> mCache;
};

class SingleQuadRender
{
public:
    // Compiles and links the program (failures leave a program that draws
    // nothing) and builds the quad.
    SingleQuadRender();
    SingleQuadRender(const SingleQuadRender&) = delete;
    SingleQuadRender& operator=(const SingleQuadRender&) = delete;

    // Draws the texture at its offset, relative to the current target's
    // offset; leaves the program and the texture bound.
    void draw(const KelTexture& texture);

    GLuint vertexArray = 0, vertexBuffer = 0, indexBuffer = 0;
    uint32_t viewportWidth = 0, viewportHeight = 0;
    std::shared_ptr<Shader> shader;
    // uiScale × renderScale, kept for the display scene; the draw does not read it.
    float scale = 1.0f;
    float targetOffsetX = 0, targetOffsetY = 0;
};
