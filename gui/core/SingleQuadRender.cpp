/*
 * Draws a texture as one rectangle, using a shader program and a fixed four-corner mesh that the
 * constructor builds once. For each texture, draw works out the placement, texture region and
 * opacity as uniform values. While window quads are being recorded it offers them as a WindowQuad
 * and is done if that is accepted; otherwise it draws at once into the bound framebuffer. Both
 * steps need the GL context current.
 */
#include "SingleQuadRender.h"

#include "GLStateGuard.h"
#include "WindowQuads.h"

#include <algorithm>

using namespace juce::gl;

namespace
{
// Both sources begin with a line break and end with one followed by eight spaces.
const char* const vertexSource = R"(
        #version 330 core
        in vec3 position;
        in vec2 texcoord_in;
        out vec2 texcoord_from_vshader;

        uniform vec4 Loc;
        uniform vec2 ViewportSize;
        uniform vec2 TextureOffset;
        uniform vec3 TextureScale;

        void main()
        {
            vec2 tc = vec2(texcoord_in.x,  texcoord_in.y + TextureScale.z - 2.0 * texcoord_in.y * TextureScale.z);
            
            texcoord_from_vshader = (tc + TextureOffset) * TextureScale.xy;

            vec2 scaledPos = ((Loc.xy + (Loc.zw * position.xy)) / ViewportSize) * 2.0 - 1.0;

            gl_Position =  vec4(scaledPos.x, scaledPos.y, position.z, 1.0);
        }
        )";

// The pixels are premultiplied, so the extra opacity scales all four channels: (0.5, 0, 0, 0.5) at
// 0.5 becomes (0.25, 0, 0, 0.25).
const char* const fragmentSource = R"(
        #version 330 core
        in vec2 texcoord_from_vshader;
        out vec4 outColor;

        uniform sampler2D texSampler;
        uniform float ExtraAlpha;
        void main()
        {
            outColor = texture(texSampler, texcoord_from_vshader);
            outColor *= ExtraAlpha;
            //outColor.a *= ExtraAlpha; // use this for unpremul alpha
            //outColor.a = 1.0; // set with wireframe viewing
        }
        )";

// draw takes the locations in this order, one per glUniform call, so a change here needs the same
// change there.
constexpr const char* uniformNames[5] = {"Loc", "ViewportSize", "TextureOffset", "TextureScale", "ExtraAlpha"};

// Positions (x, y, z) of the four corners, then their texture coordinates (u, v).
constexpr float quadPositions[12] = {0, 0, 0, 1, -1, 0, 0, -1, 0, 1, 0, 0};
// Corner by corner, v grows from 0 to 1 while the position's y falls from 0 to -1, so the first
// row uploaded ends up at the top.
constexpr float quadTexCoords[8] = {0, 0, 1, 1, 0, 1, 1, 0};
// Two triangles sharing the diagonal from corner 0 to corner 1, both wound the same way.
constexpr GLuint quadIndices[6] = {0, 1, 2, 0, 3, 1};

// A shader that failed to compile is kept: the program then draws nothing,
// and failures are not reported further. The log is read so a debugger sees it.
GLuint compileShader(GLenum kind, const char* source)
{
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint status = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status == 0)
    {
        char log[512];
        glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
    }
    return shader;
}

GLuint linkProgram(const char* vertexSource, const char* fragmentSource)
{
    const GLuint vertexShader = compileShader(GL_VERTEX_SHADER, vertexSource);
    const GLuint fragmentShader = compileShader(GL_FRAGMENT_SHADER, fragmentSource);
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertexShader);
    glAttachShader(program, fragmentShader);
    glLinkProgram(program);
    GLint status = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &status);
    if (status == 0)
    {
        char log[512];
        glGetProgramInfoLog(program, sizeof(log), nullptr, log);
    }
    // A shader still attached is only marked here; GL frees it together with the program.
    glDeleteShader(vertexShader);
    glDeleteShader(fragmentShader);
    return program;
}
} // namespace

Shader::Shader()
{
    mCache.max_load_factor(1.0f);
}

GLint Shader::uniformLocation(const std::string& name)
{
    if (const auto found = mCache.find(name); found != mCache.end())
        return found->second;
    const GLint location = glGetUniformLocation(program, name.c_str());
    // A name the program does not use gives -1, which is kept like any other location; glUniform
    // calls ignore it.
    mCache.emplace(name, location);
    return location;
}

SingleQuadRender::SingleQuadRender() : shader(std::make_shared<Shader>())
{
    GLStateGuard guard{GL_VERTEX_ARRAY_BINDING, GL_ARRAY_BUFFER_BINDING, GL_ELEMENT_ARRAY_BUFFER_BINDING};

    shader->program = linkProgram(vertexSource, fragmentSource);
    for (size_t i = 0; i < shader->locations.size(); ++i)
        shader->locations[i] = shader->uniformLocation(uniformNames[i]);

    glGenBuffers(1, &indexBuffer);
    glGenBuffers(1, &vertexBuffer);
    glGenVertexArrays(1, &vertexArray);
    // The vertex array records the index buffer and the attribute layout set below, so it must be
    // bound first; draw then needs to bind nothing else of the mesh.
    glBindVertexArray(vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    // One buffer holds both tables: 48 bytes of positions, then 32 bytes of texture coordinates
    // starting at offset 48.
    glBufferData(GL_ARRAY_BUFFER, sizeof(quadPositions) + sizeof(quadTexCoords), nullptr, GL_STATIC_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof(quadPositions), quadPositions);
    glBufferSubData(GL_ARRAY_BUFFER, sizeof(quadPositions), sizeof(quadTexCoords), quadTexCoords);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(quadIndices), quadIndices, GL_STATIC_DRAW);

    const GLint position = glGetAttribLocation(shader->program, "position");
    // A missing attribute, as after a failed link, gives -1, which as an unsigned index would be
    // out of range.
    if (position >= 0)
    {
        glVertexAttribPointer(static_cast<GLuint>(position), 3, GL_FLOAT, GL_FALSE, 0, nullptr);
        glEnableVertexAttribArray(static_cast<GLuint>(position));
        const GLint texcoord = glGetAttribLocation(shader->program, "texcoord_in");
        if (texcoord >= 0)
        {
            glVertexAttribPointer(static_cast<GLuint>(texcoord), 2, GL_FLOAT, GL_FALSE, 0,
                                  reinterpret_cast<const void*>(sizeof(quadPositions)));
            glEnableVertexAttribArray(static_cast<GLuint>(texcoord));
        }
    }
}

void SingleQuadRender::draw(const KelTexture& t)
{
    Shader& s = *shader;
    const float viewportW = static_cast<float>(viewportWidth);
    const float viewportH = static_cast<float>(viewportHeight);
    WindowQuad quad;
    quad.program = s.program;
    quad.vertexArray = vertexArray;
    quad.texture = t.textureId;
    std::copy(s.locations.begin(), s.locations.end(), quad.locations);
    quad.loc[0] = t.offsetX - targetOffsetX;
    // Texture offsets run downwards but GL's y runs upwards, so this is the top edge measured from
    // the bottom. With a viewport height of 600, no target offset and an offset of 100, the top is
    // at 500; a content height of 50 then reaches down to 450, because the mesh's y goes to -1.
    quad.loc[1] = (targetOffsetY - t.offsetY) + viewportH;
    quad.loc[2] = t.contentWidth;
    quad.loc[3] = t.contentHeight;
    quad.viewport[0] = viewportW;
    quad.viewport[1] = viewportH;
    // A texture of no texels has no region to offset into.
    quad.textureOffset[0] = t.width > 0 ? t.sourceOffsetX / static_cast<float>(t.width) : 0.0f;
    // Texels become a fraction of the texture: 64 texels into a height of 256 is 0.25.
    quad.textureOffset[1] = t.height > 0 ? t.sourceOffsetY / static_cast<float>(t.height) : 0.0f;
    // With 1 the shader's v + 1 - 2v turns into 1 - v, which reverses the rows; with 0 v stays as
    // it is.
    quad.textureScale[2] = t.flipY ? 1.0f : 0.0f;
    quad.alpha = t.alpha;

    if (windowQuadsRecording())
    {
        // The window's quads are drawn later, where they changed (WindowQuads.h).
        quad.contentVersion = textureContentVersion(t.textureId);
        // The blend state is stored with the quad, since other drawing may have changed it by the
        // time the quad is drawn.
        quad.blend = glIsEnabled(GL_BLEND) == GL_TRUE;
        glGetIntegerv(GL_BLEND_SRC_RGB, &quad.blendSource[0]);
        glGetIntegerv(GL_BLEND_SRC_ALPHA, &quad.blendSource[1]);
        glGetIntegerv(GL_BLEND_DST_RGB, &quad.blendDestination[0]);
        glGetIntegerv(GL_BLEND_DST_ALPHA, &quad.blendDestination[1]);
        glGetIntegerv(GL_BLEND_EQUATION_RGB, &quad.blendEquation[0]);
        glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &quad.blendEquation[1]);
        if (recordWindowQuad(quad))
            return;
    }

    glUseProgram(s.program);
    // The counter starts over for each draw; without this the next texture would read past the
    // five uniforms.
    s.nextUniform = 0;
    const auto next = [&s] { return s.locations[s.nextUniform++]; };
    glUniform4f(next(), quad.loc[0], quad.loc[1], quad.loc[2], quad.loc[3]);
    glUniform2f(next(), viewportW, viewportH);
    glUniform2f(next(), quad.textureOffset[0], quad.textureOffset[1]);
    glUniform3f(next(), 1.0f, 1.0f, quad.textureScale[2]);
    glUniform1f(next(), t.alpha);

    // texSampler is not set here; a sampler uniform starts at 0 after linking, so the texture has
    // to be on unit 0.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, t.textureId);

    // Only the vertex array binding is put back afterwards; the program, active unit and bound
    // texture stay as this method set them.
    GLint previousVertexArray = 0;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &previousVertexArray);
    glBindVertexArray(vertexArray);
    // The null pointer is an offset of 0 into the index buffer that the vertex array holds.
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(static_cast<GLuint>(previousVertexArray));
}
