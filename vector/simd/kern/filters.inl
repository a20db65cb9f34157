// Filters: the biquad cascade, correlation/convolution and filtered decimation.
//
// The biquad is a scalar recursion (each sample needs the previous state). The
// FIR kernels block over outputs: B outputs at a time, one vector accumulator
// per output, taps B at a time with a lane-wise multiply-add (lane l sums the
// taps p = l mod B); each accumulator's lanes are then summed as a balanced
// tree (512-bit ones folded to 256 bits first), the taps left over added one
// at a time. Outputs past the last whole block, and every output when there
// are fewer than B, are one sequential chain from +0. Block and tail therefore
// round differently when there are B taps or more; with fewer, they agree.

// Loops over the registers of a block are unrolled completely, so that the
// registers stay registers (-O2 does not unroll them by itself).
#define MRV_UNROLL _Pragma("GCC unroll 16")

// n with its low bits cleared, or 0 when that is negative as an int.
template <unsigned B>
MRV_AI unsigned wholeBlocks(unsigned n)
{
    const int m = int(n & ~(B - 1));
    return m > 0 ? unsigned(m) : 0u;
}

// sums[r] = the lane tree of acc[r] for the B = V::lanes accumulators of a
// block, with horizontal adds: each adds neighbouring lanes, so every sum is
// added in exactly the tree's order; 512-bit accumulators fold to 256 bits
// (lane l plus lane l + B/2) first; the halves are taken with vector-extension
// shuffles, since g++ 12's 512-to-256 casts warn of an undefined upper part.
template <class V>
MRV_AI void laneSums(const typename V::R* acc, typename V::T* sums)
{
    if constexpr (V::bytes == 16 && V::lanes == 4)
        _mm_storeu_ps(sums, _mm_hadd_ps(_mm_hadd_ps(acc[0], acc[1]), _mm_hadd_ps(acc[2], acc[3])));
    else if constexpr (V::bytes == 16)
        _mm_storeu_pd(sums, _mm_hadd_pd(acc[0], acc[1]));
#ifdef __AVX__
    else if constexpr (V::bytes == 32 && V::lanes == 8)
    {
        const __m256 q0 = _mm256_hadd_ps(_mm256_hadd_ps(acc[0], acc[1]), _mm256_hadd_ps(acc[2], acc[3]));
        const __m256 q1 = _mm256_hadd_ps(_mm256_hadd_ps(acc[4], acc[5]), _mm256_hadd_ps(acc[6], acc[7]));
        _mm256_storeu_ps(sums, _mm256_add_ps(_mm256_permute2f128_ps(q0, q1, 0x20), _mm256_permute2f128_ps(q0, q1, 0x31)));
    }
    else if constexpr (V::bytes == 32)
    {
        const __m256d h0 = _mm256_hadd_pd(acc[0], acc[1]), h1 = _mm256_hadd_pd(acc[2], acc[3]);
        _mm256_storeu_pd(sums, _mm256_add_pd(_mm256_permute2f128_pd(h0, h1, 0x20), _mm256_permute2f128_pd(h0, h1, 0x31)));
    }
#endif
#ifdef __AVX512F__
    else if constexpr (V::lanes == 16)
    {
        __m256 folded[16];
        for (unsigned r = 0; r < 16; ++r)
            folded[r] = _mm256_add_ps(__builtin_shufflevector(acc[r], acc[r], 0, 1, 2, 3, 4, 5, 6, 7),
                                      __builtin_shufflevector(acc[r], acc[r], 8, 9, 10, 11, 12, 13, 14, 15));
        laneSums<F256>(folded, sums);
        laneSums<F256>(folded + 8, sums + 8);
    }
    else
    {
        __m256d folded[8];
        for (unsigned r = 0; r < 8; ++r)
            folded[r] = _mm256_add_pd(__builtin_shufflevector(acc[r], acc[r], 0, 1, 2, 3),
                                      __builtin_shufflevector(acc[r], acc[r], 4, 5, 6, 7));
        laneSums<D256>(folded, sums);
        laneSums<D256>(folded + 4, sums + 4);
    }
#endif
}

struct Filters
{
    // Transposed direct form II. Up to four sections run together sample by
    // sample with their delays in registers; every section sees the same input
    // sequence, so grouping sections gives the same bits as any other order.
    template <class T> static void vBiquadProcess(T* x, unsigned n, const T* c, T* state, unsigned sections)
    {
        if (n == 0)
            return;
        unsigned k = 0;
        for (; k + 4 <= sections; k += 4)
            biquadGroup<4>(x, n, c + 6 * k, state + 2 * k);
        switch (sections - k)
        {
        case 3: biquadGroup<3>(x, n, c + 6 * k, state + 2 * k); break;
        case 2: biquadGroup<2>(x, n, c + 6 * k, state + 2 * k); break;
        case 1: biquadGroup<1>(x, n, c + 6 * k, state + 2 * k); break;
        default: break;
        }
    }

    // o[i] = sum over p < P of a[i + p] * f[p * strideF], for any filter stride.
    template <class T>
    static void vConv(const T* a, int, const T* f, int strideF, T* o, int, unsigned n, unsigned taps)
    {
        using V = typename Cfg::template Main<T>;
        using L = Lane<T>;
        constexpr unsigned B = V::lanes;
        const unsigned nb = wholeBlocks<B>(n), pb = wholeBlocks<B>(taps);
        const auto tap = [f, strideF](unsigned p) { return f[long(p) * strideF]; };
        for (unsigned i0 = 0; i0 < nb; i0 += B)
        {
            typename V::R acc[B];
            MRV_UNROLL
            for (unsigned r = 0; r < B; ++r)
                acc[r] = V::set1(T(0));
            for (unsigned t = 0; t < pb; t += B)
            {
                const typename V::R h = tapVector<V>(f, t, strideF);
                MRV_UNROLL
                for (unsigned r = 0; r < B; ++r)
                    acc[r] = madd<V>(V::template load<false>(a + i0 + r + t), h, acc[r]);
            }
            if (pb == taps)
            {
                laneSums<V>(acc, o + i0);
                continue;
            }
            alignas(64) T sums[B];
            laneSums<V>(acc, sums);
            MRV_UNROLL
            for (unsigned r = 0; r < B; ++r)
            {
                typename L::R s = L::set1(sums[r]);
                for (unsigned p = pb; p < taps; ++p)
                    s = madd<L>(L::load(a + i0 + r + p), L::set1(tap(p)), s);
                L::store(o + i0 + r, s);
            }
        }
        for (unsigned i = nb; i < n; ++i)
        {
            typename L::R s = L::set1(T(0));
            for (unsigned p = 0; p < taps; ++p)
                s = madd<L>(L::load(a + i + p), L::set1(tap(p)), s);
            L::store(o + i, s);
        }
    }

    // o[i] = sum over j < P of x[i * factor + j] * h[j].
    template <class T> static void vDownsample(const T* x, int factor, const T* h, unsigned taps, T* o, unsigned n)
    {
        const T* in[1] = {x};
        T* out[1] = {o};
        decimate<1>(in, factor, h, taps, out, n);
    }

    // Two channels sharing each tap load; each bit for bit as vDownsample.
    template <class T>
    static void vDownsample2(const T* x1, const T* x2, int factor, const T* h, unsigned taps, T* o1, T* o2, unsigned n)
    {
        const T* in[2] = {x1, x2};
        T* out[2] = {o1, o2};
        decimate<2>(in, factor, h, taps, out, n);
    }

private:
    template <unsigned G, class T> static void biquadGroup(T* x, unsigned n, const T* c, T* state)
    {
        using L = Lane<T>;
        using R = typename L::R;
        R b0[G], b1[G], b2[G], a1[G], a2[G], z1[G], z2[G];
        MRV_UNROLL
        for (unsigned k = 0; k < G; ++k)
        {
            b0[k] = L::set1(c[6 * k]);
            b1[k] = L::set1(c[6 * k + 1]);
            b2[k] = L::set1(c[6 * k + 2]);
            a1[k] = L::set1(c[6 * k + 4]);
            a2[k] = L::set1(c[6 * k + 5]);
            z1[k] = L::set1(state[2 * k]);
            z2[k] = L::set1(state[2 * k + 1]);
        }
        for (unsigned i = 0; i < n; ++i)
        {
            R v = L::load(x + i);
            MRV_UNROLL
            for (unsigned k = 0; k < G; ++k)
            {
                const R y = madd<L>(b0[k], v, z1[k]);
                z1[k] = nmadd<L>(a1[k], y, madd<L>(b1[k], v, z2[k]));
                z2[k] = msub<L>(b2[k], v, L::mul(a2[k], y));
                v = y;
            }
            L::store(x + i, v);
        }
        MRV_UNROLL
        for (unsigned k = 0; k < G; ++k)
        {
            L::store(state + 2 * k, z1[k]);
            L::store(state + 2 * k + 1, z2[k]);
        }
    }

    // Lane l holds f[(t + l) * stride]: one load for stride 1, else lane by lane.
    template <class V, class T> static typename V::R tapVector(const T* f, unsigned t, int stride)
    {
        if (stride == 1)
            return V::template load<false>(f + t);
        alignas(64) T lanes[V::lanes];
        for (unsigned l = 0; l < V::lanes; ++l)
            lanes[l] = f[long(t + l) * stride];
        return V::template load<true>(lanes);
    }

    template <unsigned C, class T>
    static void decimate(const T* const (&x)[C], int factor, const T* h, unsigned taps, T* const (&o)[C], unsigned n)
    {
        using V = typename Cfg::template Wide<T>;
        using L = Lane<T>;
        constexpr unsigned B = V::lanes;
        const unsigned nb = wholeBlocks<B>(n), pb = wholeBlocks<B>(taps);
        const auto window = [factor](unsigned i) { return long(i) * factor; };
        for (unsigned i0 = 0; i0 < nb; i0 += B)
        {
            typename V::R acc[C][B];
            MRV_UNROLL
            for (unsigned ch = 0; ch < C; ++ch)
                MRV_UNROLL
                for (unsigned k = 0; k < B; ++k)
                    acc[ch][k] = V::set1(T(0));
            for (unsigned t = 0; t < pb; t += B)
            {
                const typename V::R tap = V::template load<false>(h + t);
                MRV_UNROLL
                for (unsigned ch = 0; ch < C; ++ch)
                    MRV_UNROLL
                    for (unsigned k = 0; k < B; ++k)
                        acc[ch][k] = madd<V>(V::template load<false>(x[ch] + window(i0 + k) + t), tap, acc[ch][k]);
            }
            MRV_UNROLL
            for (unsigned ch = 0; ch < C; ++ch)
            {
                if (pb == taps)
                {
                    laneSums<V>(acc[ch], o[ch] + i0);
                    continue;
                }
                alignas(64) T sums[B];
                laneSums<V>(acc[ch], sums);
                MRV_UNROLL
                for (unsigned k = 0; k < B; ++k)
                {
                    typename L::R s = L::set1(sums[k]);
                    for (unsigned j = pb; j < taps; ++j)
                        s = madd<L>(L::load(x[ch] + window(i0 + k) + j), L::load(h + j), s);
                    L::store(o[ch] + i0 + k, s);
                }
            }
        }
        MRV_UNROLL
        for (unsigned ch = 0; ch < C; ++ch)
            for (unsigned i = nb; i < n; ++i)
            {
                typename L::R s = L::set1(T(0));
                for (unsigned j = 0; j < taps; ++j)
                    s = madd<L>(L::load(x[ch] + window(i) + j), L::load(h + j), s);
                L::store(o[ch] + i, s);
            }
    }
};
