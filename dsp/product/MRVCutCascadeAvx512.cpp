// The one-pass cascade, compiled with -mavx512f and without contraction, and
// called only where the instruction-set ceiling allows AVX-512 and the
// back-end fuses. Lanes 0-3 carry the first cut, lanes 4-7 the second eight
// samples behind it; the float rounding between the cuts is the one their
// separate passes make.
#include "MRVCutCascade.h"

#include <immintrin.h>

#include <algorithm>
#include <cstdint>

namespace MRVCutCascade
{
namespace
{
constexpr __mmask8 kFirst = 0x0F;
constexpr __mmask8 kSecond = 0xF0;

// Sample s of two converted chunks into lanes 0, 1 (channel 0) and 2, 3 (channel 1).
alignas(64) const int64_t kPickSample[8][8] = {
    {0, 0, 8, 8, 0, 0, 0, 0},  {1, 1, 9, 9, 0, 0, 0, 0},  {2, 2, 10, 10, 0, 0, 0, 0},
    {3, 3, 11, 11, 0, 0, 0, 0}, {4, 4, 12, 12, 0, 0, 0, 0}, {5, 5, 13, 13, 0, 0, 0, 0},
    {6, 6, 14, 14, 0, 0, 0, 0}, {7, 7, 15, 15, 0, 0, 0, 0},
};

unsigned sectionsOf(const MRVCutCascadeStage& stage)
{
    unsigned sections = 0;
    for (const MRVBiquadLane& lane : stage.lanes)
        sections = std::max(sections, lane.sections);
    return sections;
}

// Every lane's coefficients of each section. They live in memory and are
// read once a chunk, so the registers go to the delays of all sections first.
template <unsigned S>
struct Sections
{
    alignas(64) double b0[S][8], b1[S][8], b2[S][8], a1[S][8], a2[S][8];
};

template <unsigned S>
struct Delays
{
    __m512d z1[S], z2[S];
};

// One call's pass. The chunks that step all eight samples run in a function
// of their own whose only state is the delays, held in registers there: in
// one frame with the partial chunks' kept delays they lived in stack slots
// stored to at every step.
template <unsigned S, bool Blends, bool Uneven>
class Pass
{
public:
    Pass(const MRVCutCascadeStage& first, const MRVCutCascadeStage& second) : mStages{&first, &second}
    {
        const unsigned cutSections[2] = {sectionsOf(first), sectionsOf(second)};
        // Each lane's coefficients and delays come in as rows of a matrix and
        // leave as its columns, one vector per value across the lanes: a few
        // loads and shuffles in place of a scalar load and insert per lane and
        // value. A lane's values past its sections load as zeros, so within a
        // cut lanes with fewer sections run identity ones, as MRVBiquadLanes does.
        constexpr unsigned kGroups = (6 * S + 7) / 8; // of eight coefficients
        __m512d coefficients[kGroups][8], delays[8];
        __mmask8 active[S] = {}; // per section, the lanes that have it
        for (unsigned i = 0; i < 8; ++i)
        {
            const MRVBiquadLane& lane = this->lane(i);
            for (unsigned g = 0; g < kGroups; ++g)
                coefficients[g][i] = loadRow(lane.coefficients, 6 * lane.sections, 8 * g);
            delays[i] = loadRow(lane.delays, 2 * lane.sections, 0);
            for (unsigned k = 0; k < S && k < lane.sections; ++k)
                active[k] |= __mmask8(1u << i);
        }
        for (auto& group : coefficients)
            transpose(group);
        transpose(delays);
        const auto value = [&](unsigned k, unsigned index) {
            const unsigned at = 6 * k + index;
            return coefficients[at / 8][at % 8];
        };
#pragma GCC unroll 4
        for (unsigned k = 0; k < S; ++k)
        {
            mRuns[k] = 0;
            for (unsigned g = 0; g < 2; ++g)
                if (k < cutSections[g])
                    mRuns[k] |= g == 0 ? kFirst : kSecond;
            _mm512_store_pd(mSections.b0[k], _mm512_mask_mov_pd(_mm512_set1_pd(1.0), active[k], value(k, 0)));
            _mm512_store_pd(mSections.b1[k], value(k, 1));
            _mm512_store_pd(mSections.b2[k], value(k, 2));
            _mm512_store_pd(mSections.a1[k], value(k, 4));
            _mm512_store_pd(mSections.a2[k], value(k, 5));
            mDelays.z1[k] = delays[2 * k];
            mDelays.z2[k] = delays[2 * k + 1];
        }

        // The bank mix of each cut, as MRVVSButterworth mixes steady banks.
        alignas(64) double bWeight[8];
        for (unsigned g = 0; g < 2; ++g)
        {
            const double w = mStages[g]->weightA;
            const __mmask8 lanes = g == 0 ? kFirst : kSecond;
            if (w == 0.0)
                mTakeB |= lanes;
            else if (w != 1.0)
                mBlend |= lanes;
            std::fill_n(bWeight + 4 * g, 4, 1.0 - w);
        }
        mBWeights = _mm512_load_pd(bWeight);
        // Stored one by one: filled as one block it became a string store, slow to start.
#pragma GCC unroll 8
        for (__m512d& stashed : mStash)
            stashed = _mm512_setzero_pd();
    }

    // Chunk k's samples go through the first cut while chunk k − 1's go
    // through the second, on the first cut's mixes stashed a chunk before, so
    // no step waits on the step before it through both cuts.
    void run(float* const* x, unsigned n)
    {
        const unsigned chunks = (n + 7) / 8;
        // Chunk n / 8 runs in full too when it has no samples at all for the first cut.
        const unsigned full = n % 8 == 0 ? n / 8 + 1 : n / 8;
        if (full > 0)
            fullChunks(x, n, full);
        for (unsigned k = full; k <= chunks; ++k)
            edgeChunk(x, n, k);
        storeDelays();
    }

private:
    // Every per-section loop is unrolled, so the delays stay in registers.
    [[gnu::always_inline]] __m512d step(Delays<S>& d, const Sections<S>* c, __m512d v) const
    {
#pragma GCC unroll 4
        for (unsigned k = 0; k < S; ++k)
        {
            const __m512d b0 = _mm512_load_pd(c->b0[k]);
            const __m512d y =
                Uneven ? _mm512_mask_fmadd_pd(v, mRuns[k], b0, d.z1[k]) : _mm512_fmadd_pd(b0, v, d.z1[k]);
            d.z1[k] = _mm512_fnmadd_pd(_mm512_load_pd(c->a1[k]), y,
                                       _mm512_fmadd_pd(_mm512_load_pd(c->b1[k]), v, d.z2[k]));
            d.z2[k] = _mm512_fmsub_pd(_mm512_load_pd(c->b2[k]), v, _mm512_mul_pd(_mm512_load_pd(c->a2[k]), y));
            v = y;
        }
        return v;
    }

    // Each channel's mix lands in its bank A lane (0, 2, 4, 6).
    [[gnu::always_inline]] __m512d mix(__m512d y) const
    {
        const __m512d other = _mm512_maskz_permute_pd(0xFF, y, 0x55);
        __m512d m = _mm512_mask_blend_pd(mTakeB, y, other);
        if constexpr (Blends)
            m = _mm512_mask_blend_pd(mBlend, m, _mm512_add_pd(y, _mm512_mul_pd(mBWeights, _mm512_sub_pd(other, y))));
        return m;
    }

    // Sample s of chunk k through the first cut and of chunk k − 1 through the second.
    [[gnu::always_inline]] void stepAt(Delays<S>& d, const Sections<S>* c, const __m512d (&chunk)[2], unsigned s,
                                      float (&rows)[8][8])
    {
        // Channel c's first-cut mix into both of the second cut's lanes of that channel.
        const __m512i handOver = _mm512_set_epi64(2, 2, 0, 0, 0, 0, 0, 0);
        __m512d v = _mm512_permutex2var_pd(chunk[0], _mm512_load_si512(kPickSample[s]), chunk[1]);
        v = _mm512_mask_permutexvar_pd(v, kSecond, handOver, mStash[s]);
        const __m256 rounded = _mm512_maskz_cvtpd_ps(0xFF, mix(step(d, c, v)));
        mStash[s] = _mm512_maskz_cvtps_pd(0xFF, rounded);
        _mm256_store_ps(rows[s], rounded);
    }

    static void writeOut(float* const* x, unsigned k, const float (&rows)[8][8], unsigned behind)
    {
        for (unsigned s = 0; s < behind; ++s)
        {
            x[0][8 * (k - 1) + s] = rows[s][4];
            x[1][8 * (k - 1) + s] = rows[s][6];
        }
    }

    // Chunks 0 … to − 1, which step all eight samples: each has eight for both
    // cuts but chunk 0, where the second cut has none yet, and chunk n / 8 (n a
    // multiple of 8), where the first has none left. That cut steps over the
    // chunk and gets its delays back after it, as in edgeChunk.
    [[gnu::noinline]] void fullChunks(float* const* x, unsigned n, unsigned to)
    {
        Delays<S> d = mDelays;
        const Sections<S>* c = &mSections;
        alignas(32) float rows[8][8]; // each step's rounded mixes; lanes 4 and 6 are the output
        for (unsigned k = 0; k < to; ++k)
        {
            const __mmask8 idle = k == 0 ? kSecond : 8 * k == n ? kFirst : 0;
            if (idle != 0)
                mKept = d;
            __m512d chunk[2] = {_mm512_setzero_pd(), _mm512_setzero_pd()};
            if (8 * k < n)
                for (unsigned ch = 0; ch < 2; ++ch)
                    chunk[ch] = _mm512_maskz_cvtps_pd(0xFF, _mm256_loadu_ps(x[ch] + 8 * k));
            for (unsigned s = 0; s < 8; ++s)
                stepAt(d, c, chunk, s, rows);
            if (idle != 0)
                restore(d, mKept, idle);
            if (k > 0)
                writeOut(x, k, rows, 8);
        }
        mDelays = d;
    }

    static void restore(Delays<S>& d, const Delays<S>& kept, __mmask8 lanes)
    {
#pragma GCC unroll 4
        for (unsigned j = 0; j < S; ++j)
        {
            d.z1[j] = _mm512_mask_blend_pd(lanes, d.z1[j], kept.z1[j]);
            d.z2[j] = _mm512_mask_blend_pd(lanes, d.z2[j], kept.z2[j]);
        }
    }

    // The first and last chunks: one cut has fewer samples than steps. A cut
    // whose samples ran out keeps the delays it had then: its lanes step on
    // over padding and get them back at the chunk's end.
    void edgeChunk(float* const* x, unsigned n, unsigned k)
    {
        const unsigned chunks = (n + 7) / 8;
        const unsigned count = k < chunks ? std::min(8u, n - 8 * k) : 0;
        const unsigned behind = k > 0 ? std::min(8u, n - 8 * (k - 1)) : 0;
        __m512d chunk[2] = {_mm512_setzero_pd(), _mm512_setzero_pd()};
        for (unsigned ch = 0; ch < 2 && count > 0; ++ch)
        {
            alignas(32) float padded[8] = {};
            std::copy_n(x[ch] + 8 * k, count, padded);
            chunk[ch] = _mm512_maskz_cvtps_pd(0xFF, _mm256_load_ps(padded));
        }
        Delays<S>& d = mDelays;
        Delays<S> kept = d;
        const auto keep = [&](__mmask8 lanes) {
#pragma GCC unroll 4
            for (unsigned j = 0; j < S; ++j)
            {
                kept.z1[j] = _mm512_mask_blend_pd(lanes, kept.z1[j], d.z1[j]);
                kept.z2[j] = _mm512_mask_blend_pd(lanes, kept.z2[j], d.z2[j]);
            }
        };
        alignas(32) float rows[8][8];
        const unsigned steps = std::max(count, behind);
        for (unsigned s = 0; s < steps; ++s)
        {
            if (s == count)
                keep(kFirst);
            if (s == behind)
                keep(kSecond);
            stepAt(d, &mSections, chunk, s, rows);
        }
        restore(d, kept, __mmask8((count < steps ? kFirst : 0) | (behind < steps ? kSecond : 0)));
        writeOut(x, k, rows, behind);
    }

    void storeDelays() const
    {
        __m512d rows[8];
#pragma GCC unroll 4
        for (unsigned k = 0; k < S; ++k)
        {
            rows[2 * k] = mDelays.z1[k];
            rows[2 * k + 1] = mDelays.z2[k];
        }
        for (unsigned r = 2 * S; r < 8; ++r)
            rows[r] = _mm512_setzero_pd();
        transpose(rows);
        for (unsigned i = 0; i < 8; ++i)
        {
            const MRVBiquadLane& lane = this->lane(i);
            if (lane.sections > 0)
                _mm512_mask_storeu_pd(lane.delays, rowMask(2 * lane.sections, 0), rows[i]);
        }
    }

    // Lane i: lanes 0-3 of the first cut, then the second's.
    const MRVBiquadLane& lane(unsigned i) const { return mStages[i / 4]->lanes[i % 4]; }

    // The lanes of elements from … from + 7 of a row of count values.
    static __mmask8 rowMask(unsigned count, unsigned from)
    {
        return count <= from ? 0 : count - from >= 8 ? 0xFF : __mmask8((1u << (count - from)) - 1);
    }

    // Elements from … from + 7 of a row of count values, zeros past its end
    // (masked lanes are never read).
    static __m512d loadRow(const double* row, unsigned count, unsigned from)
    {
        const __mmask8 mask = rowMask(count, from);
        return mask == 0 ? _mm512_setzero_pd() : _mm512_maskz_loadu_pd(mask, row + from);
    }

    // m[r][c] becomes m[c][r]: a vector per row to a vector per column.
    static void transpose(__m512d (&m)[8])
    {
        const auto pick = [](int64_t a, int64_t b, int64_t c, int64_t d, int64_t e, int64_t f, int64_t g, int64_t h) {
            return _mm512_set_epi64(h, g, f, e, d, c, b, a);
        };
        // Pairs of rows, then pairs of pairs, then the halves: index j < 8
        // takes element j of the first operand, 8 + j of the second.
        const __m512i evens = pick(0, 8, 2, 10, 4, 12, 6, 14), odds = pick(1, 9, 3, 11, 5, 13, 7, 15);
        const __m512i low2 = pick(0, 1, 8, 9, 4, 5, 12, 13), high2 = pick(2, 3, 10, 11, 6, 7, 14, 15);
        const __m512i low4 = pick(0, 1, 2, 3, 8, 9, 10, 11), high4 = pick(4, 5, 6, 7, 12, 13, 14, 15);
        __m512d t[8], u[8];
        for (unsigned r = 0; r < 8; r += 2)
        {
            t[r] = _mm512_permutex2var_pd(m[r], evens, m[r + 1]);
            t[r + 1] = _mm512_permutex2var_pd(m[r], odds, m[r + 1]);
        }
        // u[4h + 0 … 3]: columns 0, 4 / 2, 6 / 1, 5 / 3, 7 of rows 4h … 4h + 3.
        for (unsigned h = 0; h < 2; ++h)
        {
            const __m512d* q = t + 4 * h;
            u[4 * h + 0] = _mm512_permutex2var_pd(q[0], low2, q[2]);
            u[4 * h + 1] = _mm512_permutex2var_pd(q[0], high2, q[2]);
            u[4 * h + 2] = _mm512_permutex2var_pd(q[1], low2, q[3]);
            u[4 * h + 3] = _mm512_permutex2var_pd(q[1], high2, q[3]);
        }
        m[0] = _mm512_permutex2var_pd(u[0], low4, u[4]);
        m[4] = _mm512_permutex2var_pd(u[0], high4, u[4]);
        m[2] = _mm512_permutex2var_pd(u[1], low4, u[5]);
        m[6] = _mm512_permutex2var_pd(u[1], high4, u[5]);
        m[1] = _mm512_permutex2var_pd(u[2], low4, u[6]);
        m[5] = _mm512_permutex2var_pd(u[2], high4, u[6]);
        m[3] = _mm512_permutex2var_pd(u[3], low4, u[7]);
        m[7] = _mm512_permutex2var_pd(u[3], high4, u[7]);
    }

    const MRVCutCascadeStage* mStages[2];
    Sections<S> mSections;
    __mmask8 mRuns[S]; // per section, the cuts that run it; the other's lanes pass the sample on untouched
    __mmask8 mTakeB = 0, mBlend = 0;
    __m512d mBWeights;
    Delays<S> mDelays;
    Delays<S> mKept; // fullChunks' delays before a chunk one cut steps over idle
    __m512d mStash[8];
};

template <unsigned S, bool Blends, bool Uneven>
void run(const MRVCutCascadeStage& first, const MRVCutCascadeStage& second, float* const* x, unsigned n)
{
    Pass<S, Blends, Uneven>(first, second).run(x, n);
}

template <unsigned S, bool Blends>
void runEvenOrNot(const MRVCutCascadeStage& first, const MRVCutCascadeStage& second, float* const* x, unsigned n)
{
    if (sectionsOf(first) == sectionsOf(second))
        run<S, Blends, false>(first, second, x, n);
    else
        run<S, Blends, true>(first, second, x, n);
}

template <bool Blends>
void runSections(unsigned sections, const MRVCutCascadeStage& first, const MRVCutCascadeStage& second,
                 float* const* x, unsigned n)
{
    switch (sections)
    {
    case 1: runEvenOrNot<1, Blends>(first, second, x, n); break;
    case 2: runEvenOrNot<2, Blends>(first, second, x, n); break;
    case 3: runEvenOrNot<3, Blends>(first, second, x, n); break;
    case 4: runEvenOrNot<4, Blends>(first, second, x, n); break;
    default: break;
    }
}
} // namespace

void processAvx512(const MRVCutCascadeStage& first, const MRVCutCascadeStage& second, float* const* channels,
                   unsigned n)
{
    if (n == 0)
        return;
    const unsigned sections = std::max(sectionsOf(first), sectionsOf(second));
    const auto blends = [](double w) { return w != 0.0 && w != 1.0; };
    if (blends(first.weightA) || blends(second.weightA))
        runSections<true>(sections, first, second, channels, n);
    else
        runSections<false>(sections, first, second, channels, n);
}
} // namespace MRVCutCascade
