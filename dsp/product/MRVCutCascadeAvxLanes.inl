// Four double lanes in one AVX register for MRVCutCascadeChunks.inl: the
// operations both AVX flavours share. Included inside an anonymous namespace
// of a file compiled for AVX.

struct AvxLanes
{
    using V = __m256d;
    static V load(const double* p) { return _mm256_load_pd(p); }
    static void store(double* p, V v) { _mm256_store_pd(p, v); }
    static V add(V a, V b) { return _mm256_add_pd(a, b); }
    static V sub(V a, V b) { return _mm256_sub_pd(a, b); }
    static V mul(V a, V b) { return _mm256_mul_pd(a, b); }
    // Lanes 1, 0, 3, 2: each bank's value beside the other's.
    static V swapPairs(V v) { return _mm256_permute_pd(v, 0x5); }
    static V roundToFloat(V v) { return _mm256_cvtps_pd(_mm256_cvtpd_ps(v)); }
    // Lanes 0, 0, 2, 2.
    static V spreadEvenLanes(V v) { return _mm256_permute_pd(v, 0x0); }

    // Rows of samples [0, count) of two channels: sample s of channel c in lanes 2c and 2c + 1.
    template <class Row>
    static void loadRows(const float* x0, const float* x1, Row* rows, unsigned count)
    {
        unsigned s = 0;
        for (; s + 4 <= count; s += 4)
        {
            const V a = _mm256_cvtps_pd(_mm_loadu_ps(x0 + s)), b = _mm256_cvtps_pd(_mm_loadu_ps(x1 + s));
            const V even = _mm256_unpacklo_pd(a, b), odd = _mm256_unpackhi_pd(a, b); // a0 b0 a2 b2, a1 b1 a3 b3
            store(rows[s].lane, _mm256_permute_pd(_mm256_permute2f128_pd(even, even, 0x00), 0xC));
            store(rows[s + 1].lane, _mm256_permute_pd(_mm256_permute2f128_pd(odd, odd, 0x00), 0xC));
            store(rows[s + 2].lane, _mm256_permute_pd(_mm256_permute2f128_pd(even, even, 0x11), 0xC));
            store(rows[s + 3].lane, _mm256_permute_pd(_mm256_permute2f128_pd(odd, odd, 0x11), 0xC));
        }
        for (; s < count; ++s)
            store(rows[s].lane, _mm256_setr_pd(x0[s], x0[s], x1[s], x1[s]));
    }

    // Lanes 0 and 2 of rows [0, count) to the channels, as floats (they hold floats already).
    template <class Row>
    static void storeRows(const Row* rows, float* x0, float* x1, unsigned count)
    {
        unsigned s = 0;
        for (; s + 4 <= count; s += 4)
        {
            const V first = _mm256_unpacklo_pd(load(rows[s].lane), load(rows[s + 1].lane));
            const V second = _mm256_unpacklo_pd(load(rows[s + 2].lane), load(rows[s + 3].lane));
            _mm_storeu_ps(x0 + s, _mm256_cvtpd_ps(_mm256_permute2f128_pd(first, second, 0x20)));
            _mm_storeu_ps(x1 + s, _mm256_cvtpd_ps(_mm256_permute2f128_pd(first, second, 0x31)));
        }
        for (; s < count; ++s)
        {
            x0[s] = float(rows[s].lane[0]);
            x1[s] = float(rows[s].lane[2]);
        }
    }
};
