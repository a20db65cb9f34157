#pragma once
// The quads a frame draws into the window, kept as a list instead of drawn at
// once, so the window can be composed into a retained image where only the
// part that changed since the last frame is drawn again (RetainedWindowFrame).
// On a software rasteriser each quad costs about a tenth of a millisecond
// whatever its size, and a window of ninety layers made a dragged control cost
// most of a core.
//
// A quad holds everything its draw depends on: program, vertex array, texture
// and the texture's content version, uniforms and blend state. Two equal quads
// at the same place in the list give the same pixels, so only the rectangles
// of quads that differ need drawing again.
//
// Threads: the GL thread with the context current. The recording scope and
// the content versions are per thread: each GL context has its own thread.

#include <juce_opengl/juce_opengl.h>

#include <cstdint>
#include <vector>

struct WindowQuad
{
    GLuint program = 0, vertexArray = 0, texture = 0;
    uint64_t contentVersion = 0;
    // "Loc", "ViewportSize", "TextureOffset", "TextureScale", "ExtraAlpha".
    GLint locations[5] = {-1, -1, -1, -1, -1};
    float loc[4] = {0, 0, 0, 0};
    float viewport[2] = {0, 0};
    float textureOffset[2] = {0, 0};
    float textureScale[3] = {1, 1, 0};
    float alpha = 1.0f;
    bool blend = false;
    GLint blendSource[2] = {juce::gl::GL_ONE, juce::gl::GL_ONE};
    GLint blendDestination[2] = {juce::gl::GL_ZERO, juce::gl::GL_ZERO};
    GLint blendEquation[2] = {juce::gl::GL_FUNC_ADD, juce::gl::GL_FUNC_ADD};

    bool operator==(const WindowQuad&) const = default;
};

// Whole window pixels, y upwards from the bottom row as GL counts them.
struct WindowArea
{
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const WindowArea&) const = default;
};

// The window pixels a quad can reach: its rectangle widened to whole pixels
// and one more each way for linear filtering at its edges.
WindowArea windowAreaOf(const WindowQuad& quad);

// The pixels two successive frames' lists differ on: the areas of quads that
// differ, matched from the front and the back of the lists, and of every
// quad in the unmatched middle, with areas that overlap or touch joined into
// their bounding area. Areas apart stay apart, so that a dragged control and
// the display it moves do not redraw everything between them. Empty when
// nothing differs.
std::vector<WindowArea> windowDamage(const std::vector<WindowQuad>& previous, const std::vector<WindowQuad>& current);

// Issues the quad's draw into the bound framebuffer, its state set as recorded.
void drawWindowQuad(const WindowQuad& quad);

// While one exists on a thread, the quads drawn there into the window's
// framebuffer (name 0) are appended to the list instead of drawn.
class ScopedWindowQuadRecording
{
public:
    explicit ScopedWindowQuadRecording(std::vector<WindowQuad>& quads);
    ~ScopedWindowQuadRecording();
    ScopedWindowQuadRecording(const ScopedWindowQuadRecording&) = delete;
    ScopedWindowQuadRecording& operator=(const ScopedWindowQuadRecording&) = delete;

private:
    std::vector<WindowQuad>* mPrevious;
};

// Whether a recording runs on this thread.
bool windowQuadsRecording();
// Appends the quad when a recording runs on this thread and the window's
// framebuffer is bound for drawing; false when it must be drawn now.
bool recordWindowQuad(const WindowQuad& quad);

// A texture's pixels changed (made, uploaded, rendered into): its quads
// differ from those of earlier frames.
void noteTextureContentChanged(GLuint texture);
uint64_t textureContentVersion(GLuint texture);
