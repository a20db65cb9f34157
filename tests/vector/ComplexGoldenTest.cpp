// Known values for the complex family, independent of the model: no
// conjugation in any layout, fused and unfused product roundings, the block
// and tail groupings of the multiply-accumulates at each back-end's step, and
// the bit-exact conversion.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "BackendFixtures.h"
#include "TestData.h"

using namespace mrvtest;

namespace
{
class ComplexGolden : public PerBackend
{
protected:
    // z = a * b in every product form, for n copies of one value pair; the
    // imaginary result is checked by its bits (signs of zero included).
    template <class T>
    void expectProduct(T ar, T ai, T br, T bi, T wantRe, T wantIm, unsigned n = 19)
    {
        std::vector<MRVComplex<T>> a(n, {ar, ai}), b(n, {br, bi}), z(n);
        simd->zvMul(a.data(), b.data(), z.data(), n);
        for (unsigned i = 0; i < n; ++i)
            EXPECT_TRUE(sameBits(z[i].real, wantRe) && sameBits(z[i].imag, wantIm))
                << "interleaved, value " << i << ": " << z[i].real << " + " << z[i].imag << "i";

        std::vector<T> xr(n, ar), xi(n, ai), yr(n, br), yi(n, bi), zr(n), zi(n);
        const MRVSplitComplex<T> x{xr.data(), xi.data()}, y{yr.data(), yi.data()}, o{zr.data(), zi.data()};
        simd->zvMul(&x, &y, &o, n);
        for (unsigned i = 0; i < n; ++i)
            EXPECT_TRUE(sameBits(zr[i], wantRe) && sameBits(zi[i], wantIm))
                << "split, value " << i << ": " << zr[i] << " + " << zi[i] << "i";

        MRVSplitComplex<T> io{xr.data(), xi.data()};
        simd->zvMul(&io, &y, n);
        for (unsigned i = 0; i < n; ++i)
            EXPECT_TRUE(sameBits(xr[i], wantRe) && sameBits(xi[i], wantIm))
                << "split in place, value " << i << ": " << xr[i] << " + " << xi[i] << "i";
    }

    // z += a * b in every multiply-accumulate form (both sums of zvMulAdd2).
    template <class T>
    void expectAccumulate(T ar, T ai, T br, T bi, T zr0, T zi0, T wantRe, T wantIm, unsigned n = 19)
    {
        std::vector<MRVComplex<T>> a(n, {ar, ai}), b(n, {br, bi}), z(n, {zr0, zi0});
        simd->zvMulAdd(a.data(), b.data(), z.data(), n);
        for (unsigned i = 0; i < n; ++i)
            EXPECT_TRUE(z[i].real == wantRe && z[i].imag == wantIm) << "interleaved, value " << i;

        std::vector<T> xr(n, ar), xi(n, ai), yr(n, br), yi(n, bi), zr(n, zr0), zi(n, zi0), wr(n, zr0), wi(n, zi0);
        simd->zvMulAdd(xr.data(), xi.data(), yr.data(), yi.data(), zr.data(), zi.data(), n);
        for (unsigned i = 0; i < n; ++i)
            EXPECT_TRUE(zr[i] == wantRe && zi[i] == wantIm) << "split, value " << i;

        std::fill(zr.begin(), zr.end(), zr0);
        std::fill(zi.begin(), zi.end(), zi0);
        simd->zvMulAdd2(xr.data(), xi.data(), xr.data(), xi.data(), yr.data(), yi.data(), zr.data(), zi.data(),
                        wr.data(), wi.data(), n);
        for (unsigned i = 0; i < n; ++i)
            EXPECT_TRUE(zr[i] == wantRe && zi[i] == wantIm && wr[i] == wantRe && wi[i] == wantIm)
                << "zvMulAdd2, value " << i;
    }
};

TEST_P(ComplexGolden, ProductsAreNotConjugated)
{
    expectProduct<float>(0, 1, 0, 1, -1, 0);
    expectProduct<double>(0, 1, 0, 1, -1, 0);
    expectProduct<float>(2, 3, 5, 7, -11, 29); // a packed spectrum's element 0 is an ordinary value
    expectProduct<double>(1, 2, 3, 4, -5, 10);
    expectAccumulate<float>(0, 1, 0, 1, 1, 1, 0, 1);
    expectAccumulate<double>(0, 1, 0, 1, 1, 1, 0, 1);
    expectAccumulate<double>(1, 2, 3, 4, 10, 20, 5, 30);
    expectAccumulate<float>(0, 2, 0, 3, 0, 0, -6, 0);
}

// The products with the real part of a are fused, those with its imaginary part rounded first.
TEST_P(ComplexGolden, FusedProductsKeepTheRoundingErrorOfTheRealPartProducts)
{
    const bool fused = GetParam().fused;
    const float s = 1.0f + 0x1p-12f;
    expectProduct<float>(s, s, s, s, fused ? 0x1p-24f : 0.0f, 2.0009765625f);
    expectProduct<float>(s, s, -s, s, -2.0009765625f, fused ? 0x1p-24f : 0.0f);
    const double sd = 1.0 + 0x1p-27;
    expectProduct<double>(sd, sd, sd, sd, fused ? 0x1p-54 : 0.0, 2.0 + 0x1p-25);
}

// a = b = (big, big), z = 1: the blocks subtract ai*bi first and give 1, the tail
// adds ar*br first, rounds 2^24 + 1 (2^53 + 1) to even and gives 0. Which
// elements are in blocks follows each back-end's step W.
TEST_P(ComplexGolden, BlocksAndTailAccumulateInTheirOwnOrder)
{
    const Backend& b = GetParam();
    const bool sse = b.level == 5, avx512 = b.level == 9;
    struct Row
    {
        const char* form;
        unsigned n, wFloat, wDouble;
    };
    const Row rows[] = {
        {"interleaved", 5, sse ? 4u : 8u, sse ? 2u : 4u},
        {"interleaved", 12, sse ? 4u : 8u, sse ? 2u : 4u},
        {"split", 12, sse ? 4u : avx512 ? 16u : 8u, sse ? 4u : avx512 ? 16u : 8u},
        {"split", 17, sse ? 4u : avx512 ? 16u : 8u, sse ? 4u : avx512 ? 16u : 8u},
        {"zvMulAdd2", 12, sse ? 4u : avx512 ? 16u : 8u, sse ? 2u : avx512 ? 8u : 4u},
        {"zvMulAdd2", 7, sse ? 4u : avx512 ? 16u : 8u, sse ? 2u : avx512 ? 8u : 4u},
    };
    for (const Row& row : rows)
    {
        auto check = [&](auto big, auto big2, unsigned w) {
            using T = decltype(big);
            const unsigned n = row.n;
            std::vector<T> ar(n, big), ai(n, big), br(n, big2), bi(n, big2), zr(n, T(1)), zi(n, T(0));
            std::vector<T> z2r(n, T(1)), z2i(n, T(0));
            if (std::strcmp(row.form, "interleaved") == 0)
            {
                std::vector<MRVComplex<T>> a(n, {big, big}), bb(n, {big2, big2}), z(n, {T(1), T(0)});
                simd->zvMulAdd(a.data(), bb.data(), z.data(), n);
                for (unsigned i = 0; i < n; ++i)
                    zr[i] = z[i].real;
            }
            else if (std::strcmp(row.form, "split") == 0)
                simd->zvMulAdd(ar.data(), ai.data(), br.data(), bi.data(), zr.data(), zi.data(), n);
            else
                simd->zvMulAdd2(ar.data(), ai.data(), ar.data(), ai.data(), br.data(), bi.data(), zr.data(),
                                zi.data(), z2r.data(), z2i.data(), n);
            for (unsigned i = 0; i < n; ++i)
            {
                const T want = i < n / w * w ? T(1) : T(0);
                EXPECT_EQ(zr[i], want) << row.form << ", n " << n << ", value " << i;
                if (std::strcmp(row.form, "zvMulAdd2") == 0)
                {
                    EXPECT_EQ(z2r[i], want) << row.form << " second sum, n " << n << ", value " << i;
                }
            }
        };
        check(4096.0f, 4096.0f, row.wFloat);
        check(0x1p26, 0x1p27, row.wDouble);
    }
}

// The conversion moves bits: NaN payloads and signs of zero arrive unchanged.
TEST_P(ComplexGolden, ConversionMovesBits)
{
    const float in[4] = {1, 2, 3, 4};
    float re[2], im[2];
    simd->vComplexToReal(in, re, im, 2);
    EXPECT_EQ(re[0], 1);
    EXPECT_EQ(re[1], 3);
    EXPECT_EQ(im[0], 2);
    EXPECT_EQ(im[1], 4);

    const std::vector<double> specials = specialValues<double>();
    std::vector<double> src(specials.begin(), specials.end() - specials.size() % 2), r(src.size() / 2),
        j(src.size() / 2);
    simd->vComplexToReal(reinterpret_cast<const MRVComplex<double>*>(src.data()), r.data(), j.data(),
                         unsigned(r.size()));
    for (size_t i = 0; i < r.size(); ++i)
        EXPECT_TRUE(sameBits(r[i], src[2 * i]) && sameBits(j[i], src[2 * i + 1])) << i;

    // The real parts written over the input itself.
    std::vector<float> io = {1, 2, 3, 4, 5, 6};
    simd->vComplexToReal(io.data(), io.data(), im, 2);
    EXPECT_EQ(io[0], 1);
    EXPECT_EQ(io[1], 3);
    EXPECT_EQ(im[0], 2);
    EXPECT_EQ(im[1], 4);
}

MRV_INSTANTIATE_PER_BACKEND(ComplexGolden);
} // namespace
