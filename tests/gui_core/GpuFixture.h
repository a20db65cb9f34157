#pragma once
// A GL context on a 64 × 64 pbuffer with the window's GPU context built on
// it, and helpers to make textures of known pixels and read the window back.

#include "KelGPUContext.h"
#include "OffscreenGL.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

using namespace juce::gl;

using Rgba = std::array<uint8_t, 4>;

class GpuFixture : public ::testing::Test
{
protected:
    static constexpr int windowSize = 64;

    void SetUp() override
    {
        ASSERT_EQ(gl.failure(), "");
        // What earlier tests left bound does not leak into this one.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glBindVertexArray(0);
        glBindTexture(GL_TEXTURE_2D, 0);
        glActiveTexture(GL_TEXTURE0);
        glUseProgram(0);
        glDisable(GL_BLEND);
        glViewport(0, 0, windowSize, windowSize);
        context = std::make_unique<KelGPUContext>();
    }

    void TearDown() override
    {
        if (context)
            context->releaseGLObjects();
    }

    // A texture whose rows each hold one colour, top row first.
    static std::shared_ptr<KelTexture> makeRowsTexture(int width, const std::vector<Rgba>& rows)
    {
        auto texture = std::make_shared<KelTexture>(width, static_cast<int>(rows.size()));
        std::vector<uint8_t> pixels;
        for (const Rgba& row : rows)
            for (int x = 0; x < width; ++x)
                pixels.insert(pixels.end(), row.begin(), row.end());
        texture->upload(pixels.data(), 0, 0);
        return texture;
    }

    static std::shared_ptr<KelTexture> makeSolidTexture(int width, int height, Rgba colour)
    {
        return makeRowsTexture(width, std::vector<Rgba>(static_cast<size_t>(height), colour));
    }

    // Clears the whole window framebuffer to one colour (bytes).
    static void clearWindow(Rgba colour)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, windowSize, windowSize);
        glClearColor(colour[0] / 255.0f, colour[1] / 255.0f, colour[2] / 255.0f, colour[3] / 255.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    // One pixel of the bound framebuffer, (x, y) from the top-left corner.
    static Rgba pixelAt(int x, int y, int framebufferHeight = windowSize)
    {
        const auto p = mrvtest::readPixelsTopDown(framebufferHeight, x, y, 1, 1);
        return {p[0], p[1], p[2], p[3]};
    }

    mrvtest::OffscreenGL& gl = mrvtest::OffscreenGL::shared();
    std::unique_ptr<KelGPUContext> context;
};

inline void PrintTo(const Rgba& c, std::ostream* os)
{
    *os << "(" << int(c[0]) << ", " << int(c[1]) << ", " << int(c[2]) << ", " << int(c[3]) << ")";
}

// Channel by channel within a tolerance, for blending results.
inline ::testing::AssertionResult near(const Rgba& actual, const Rgba& expected, int tolerance)
{
    for (size_t i = 0; i < 4; ++i)
        if (std::abs(int(actual[i]) - int(expected[i])) > tolerance)
        {
            std::ostringstream os;
            PrintTo(actual, &os);
            os << " is not within " << tolerance << " of ";
            PrintTo(expected, &os);
            return ::testing::AssertionFailure() << os.str();
        }
    return ::testing::AssertionSuccess();
}
