// Under an emulated processor (see run_emulated.sh) the back-end installed at
// start-up must be the one named in MRV_EXPECT_BACKEND: proof that detection
// and dispatch pick the right class on processors older than this one. Below
// SSE4.1 ("None") the library loads all the same, without a back-end, and
// keeps the error its start-up caught.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <typeinfo>

#include "MRVBackend.h"
#include "simd/MRVAVX.h"
#include "simd/MRVAVX2FMA.h"
#include "simd/MRVAVX512F.h"
#include "simd/MRVAVXFMA.h"
#include "simd/MRVSSE41.h"

namespace
{
TEST(EmulatedProcessor, InstallsTheExpectedBackend)
{
    const char* expected = std::getenv("MRV_EXPECT_BACKEND");
    if (expected == nullptr)
        GTEST_SKIP() << "MRV_EXPECT_BACKEND is not set (only the emulated runs set it)";
    if (std::string(expected) == "None")
    {
        EXPECT_FALSE(vMRV_hasBackend());
        EXPECT_STREQ(vMRV_startupError(), "vMRV: CPU does not support SSE3");
        return;
    }
    ASSERT_TRUE(vMRV_hasBackend());
    const struct
    {
        const char* name;
        const std::type_info& type;
    } classes[] = {{"SSE41", typeid(MRVSSE41)},
                   {"AVX", typeid(MRVAVX)},
                   {"AVXFMA", typeid(MRVAVXFMA)},
                   {"AVX2FMA", typeid(MRVAVX2FMA)},
                   {"AVX512F", typeid(MRVAVX512F)}};
    for (const auto& c : classes)
        if (std::string(expected) == c.name)
        {
            EXPECT_EQ(typeid(*vMRV_simd), c.type) << "expected " << c.name;
            return;
        }
    FAIL() << "unknown back-end name " << expected;
}
} // namespace
