/*
 * Collects the quads of a frame, draws them on request and works out which window areas differ
 * between two frames' lists. A recording scope points a thread-local pointer at the caller's list,
 * and quads meant for framebuffer 0 are appended there while it is set. Texture content versions
 * are counted per thread, so a quad that carries one compares unequal once its texture was noted
 * as changed.
 */
#include "WindowQuads.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>

using namespace juce::gl;

namespace
{
thread_local std::vector<WindowQuad>* recording = nullptr;
thread_local std::unordered_map<GLuint, uint64_t> contentVersions;
thread_local uint64_t nextVersion = 0;

WindowArea unite(const WindowArea& a, const WindowArea& b)
{
    const int left = std::min(a.x, b.x), bottom = std::min(a.y, b.y);
    const int right = std::max(a.x + a.width, b.x + b.width), top = std::max(a.y + a.height, b.y + b.height);
    return {left, bottom, right - left, top - bottom};
}

bool overlapOrTouch(const WindowArea& a, const WindowArea& b)
{
    return a.x <= b.x + b.width && b.x <= a.x + a.width && a.y <= b.y + b.height && b.y <= a.y + a.height;
}

// Adds an area, joining it with every area it overlaps or touches, and the
// joined area again with the rest, until the areas are apart.
void addArea(std::vector<WindowArea>& areas, WindowArea area)
{
    if (area.width <= 0 || area.height <= 0)
        return;
    for (size_t i = 0; i < areas.size();)
        if (overlapOrTouch(areas[i], area))
        {
            area = unite(areas[i], area);
            areas.erase(areas.begin() + long(i));
            // The grown area may now reach areas already passed, so the search starts over. It
            // ends because each join removes an entry.
            i = 0;
        }
        else
            ++i;
    areas.push_back(area);
}
} // namespace

// The second loc value is the top edge and the height runs downwards from it. With loc {10.5, 50,
// 20, 30} the quad spans 10.5 to 30.5 and 20 to 50, which gives {9, 19, 23, 32}.
WindowArea windowAreaOf(const WindowQuad& q)
{
    const float left = std::min(q.loc[0], q.loc[0] + q.loc[2]);
    const float right = std::max(q.loc[0], q.loc[0] + q.loc[2]);
    const float bottom = std::min(q.loc[1], q.loc[1] - q.loc[3]);
    const float top = std::max(q.loc[1], q.loc[1] - q.loc[3]);
    if (!(right - left < 1.0e7f && top - bottom < 1.0e7f))
        return {-(1 << 24), -(1 << 24), 1 << 25, 1 << 25}; // no number: the whole window
    const int x0 = int(std::floor(left)) - 1, y0 = int(std::floor(bottom)) - 1;
    const int x1 = int(std::ceil(right)) + 1, y1 = int(std::ceil(top)) + 1;
    return {x0, y0, x1 - x0, y1 - y0};
}

std::vector<WindowArea> windowDamage(const std::vector<WindowQuad>& previous, const std::vector<WindowQuad>& current)
{
    // Looser than equality on purpose: a layer that moved, faded or was repainted still pairs with
    // its earlier self, and compare then finds the difference.
    const auto sameLayer = [](const WindowQuad& a, const WindowQuad& b) {
        return a.texture == b.texture && a.program == b.program;
    };
    size_t front = 0;
    const size_t shorter = std::min(previous.size(), current.size());
    while (front < shorter && sameLayer(previous[front], current[front]))
        ++front;
    // Stops at what the front match left over, so no quad is paired twice. From A B C to A X B C,
    // front is 1 and back is 2, and just X remains in the middle.
    size_t back = 0;
    while (back < shorter - front
           && sameLayer(previous[previous.size() - 1 - back], current[current.size() - 1 - back]))
        ++back;

    std::vector<WindowArea> damage;
    const auto compare = [&](const WindowQuad& a, const WindowQuad& b) {
        if (a == b)
            return;
        // Both places count: the old one has to show what lay beneath, the new one the quad
        // itself.
        addArea(damage, windowAreaOf(a));
        addArea(damage, windowAreaOf(b));
    };
    for (size_t i = 0; i < front; ++i)
        compare(previous[i], current[i]);
    for (size_t i = 1; i <= back; ++i)
        compare(previous[previous.size() - i], current[current.size() - i]);
    for (size_t i = front; i < previous.size() - back; ++i)
        addArea(damage, windowAreaOf(previous[i]));
    for (size_t i = front; i < current.size() - back; ++i)
        addArea(damage, windowAreaOf(current[i]));
    return damage;
}

// Puts back the vertex array binding it found, but leaves the quad's program, texture, active unit
// and blend state set.
void drawWindowQuad(const WindowQuad& q)
{
    if (q.blend)
        glEnable(GL_BLEND);
    else
        glDisable(GL_BLEND);
    glBlendFuncSeparate(GLenum(q.blendSource[0]), GLenum(q.blendDestination[0]), GLenum(q.blendSource[1]),
                        GLenum(q.blendDestination[1]));
    glBlendEquationSeparate(GLenum(q.blendEquation[0]), GLenum(q.blendEquation[1]));
    glUseProgram(q.program);
    glUniform4f(q.locations[0], q.loc[0], q.loc[1], q.loc[2], q.loc[3]);
    glUniform2f(q.locations[1], q.viewport[0], q.viewport[1]);
    glUniform2f(q.locations[2], q.textureOffset[0], q.textureOffset[1]);
    glUniform3f(q.locations[3], q.textureScale[0], q.textureScale[1], q.textureScale[2]);
    glUniform1f(q.locations[4], q.alpha);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, q.texture);
    GLint previousVertexArray = 0;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &previousVertexArray);
    glBindVertexArray(q.vertexArray);
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(static_cast<GLuint>(previousVertexArray));
}

// Remembers the list that was active, so a nested scope hands recording back to the outer one when
// it ends.
ScopedWindowQuadRecording::ScopedWindowQuadRecording(std::vector<WindowQuad>& quads)
    : mPrevious(std::exchange(recording, &quads))
{
}

ScopedWindowQuadRecording::~ScopedWindowQuadRecording() { recording = mPrevious; }

bool windowQuadsRecording() { return recording != nullptr; }

bool recordWindowQuad(const WindowQuad& quad)
{
    if (recording == nullptr)
        return false;
    // Starts at -1 so that a query that writes nothing is not taken for framebuffer 0.
    GLint framebuffer = -1;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
    if (framebuffer != 0)
        return false;
    recording->push_back(quad);
    return true;
}

// One counter serves all textures of the thread, so a texture name that is deleted and reused gets
// a number not given before, provided the new texture is noted too.
void noteTextureContentChanged(GLuint texture)
{
    if (texture != 0)
        contentVersions[texture] = ++nextVersion;
}

// Noted versions start at 1, so 0 stands for a texture not noted on this thread.
uint64_t textureContentVersion(GLuint texture)
{
    const auto found = contentVersions.find(texture);
    return found != contentVersions.end() ? found->second : 0;
}
