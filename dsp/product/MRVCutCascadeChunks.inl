// The one-pass cut cascade in chunks, for vectors of four lanes: included by
// one source file per instruction set inside an anonymous namespace (so
// nothing compiled for one instruction set is shared with another), after
// that file has defined Lanes: the vector type V of four doubles, whether the
// recurrence is fused, and the operations below.
//
// A chunk of up to kChunk samples goes into a buffer of rows, sample s of
// channel c in lanes 2c and 2c + 1 (bank A, bank B). The first cut runs over
// the rows with its delays in registers and leaves each sample's bank mix,
// rounded to float, in both lanes of its channel; the second cut runs over
// them the same way; the rows' lanes 0 and 2 are then the output. Each lane
// follows MRVBiquadLanes' recurrence (fused or not as the back-end) and each
// mix MRVVSButterworth's steady mix, so output and delays are bit for bit
// those of the cuts run one after the other, without their passes over
// converted, copied and mixed arrays. Two cuts in one vector, as the AVX-512
// pass runs them, would need more registers than these sets have.

constexpr unsigned kChunk = 64;

struct Row
{
    alignas(32) double lane[4];
};

// One cut: every lane's coefficients per section (identity past a lane's
// sections), its delays, and its bank mix.
template <unsigned S>
struct Cut
{
    alignas(32) double b0[S][4], b1[S][4], b2[S][4], a1[S][4], a2[S][4];
    alignas(32) double z1[S][4], z2[S][4];
    bool takeB, blends;
    alignas(32) double bWeight[4];

    explicit Cut(const MRVCutCascadeStage& stage)
    {
        for (unsigned k = 0; k < S; ++k)
            for (unsigned l = 0; l < 4; ++l)
            {
                const MRVBiquadLane& lane = stage.lanes[l];
                const bool active = k < lane.sections;
                const double* c = lane.coefficients + 6 * k;
                b0[k][l] = active ? c[0] : 1.0;
                b1[k][l] = active ? c[1] : 0.0;
                b2[k][l] = active ? c[2] : 0.0;
                a1[k][l] = active ? c[4] : 0.0;
                a2[k][l] = active ? c[5] : 0.0;
                z1[k][l] = active ? lane.delays[2 * k] : 0.0;
                z2[k][l] = active ? lane.delays[2 * k + 1] : 0.0;
            }
        const double w = stage.weightA;
        takeB = w == 0.0;
        blends = w != 0.0 && w != 1.0;
        for (double& weight : bWeight)
            weight = 1.0 - w;
    }

    void storeDelays(const MRVCutCascadeStage& stage) const
    {
        for (unsigned k = 0; k < S; ++k)
            for (unsigned l = 0; l < 4; ++l)
            {
                const MRVBiquadLane& lane = stage.lanes[l];
                if (k < lane.sections)
                {
                    lane.delays[2 * k] = z1[k][l];
                    lane.delays[2 * k + 1] = z2[k][l];
                }
            }
    }
};

// The cut over rows [0, count): every per-section loop is unrolled, so the
// delays stay in registers for the whole chunk.
template <class L, unsigned S>
[[gnu::noinline]] void runCut(Cut<S>& cut, Row* rows, unsigned count)
{
    using V = typename L::V;
    V z1[S], z2[S];
#pragma GCC unroll 4
    for (unsigned k = 0; k < S; ++k)
    {
        z1[k] = L::load(cut.z1[k]);
        z2[k] = L::load(cut.z2[k]);
    }
    const V bWeight = L::load(cut.bWeight);
    for (unsigned s = 0; s < count; ++s)
    {
        V v = L::load(rows[s].lane);
#pragma GCC unroll 4
        for (unsigned k = 0; k < S; ++k)
        {
            const V b0 = L::load(cut.b0[k]), b1 = L::load(cut.b1[k]), b2 = L::load(cut.b2[k]);
            const V a1 = L::load(cut.a1[k]), a2 = L::load(cut.a2[k]);
            V y;
            if constexpr (L::fused)
            {
                y = L::fmadd(b0, v, z1[k]);
                z1[k] = L::fnmadd(a1, y, L::fmadd(b1, v, z2[k]));
                z2[k] = L::fmsub(b2, v, L::mul(a2, y));
            }
            else
            {
                y = L::add(L::mul(b0, v), z1[k]);
                z1[k] = L::sub(L::add(L::mul(b1, v), z2[k]), L::mul(a1, y));
                z2[k] = L::sub(L::mul(b2, v), L::mul(a2, y));
            }
            v = y;
        }
        // Each channel's mix into its bank A lane: a, b, or a + (1 − w)(b − a).
        const V other = L::swapPairs(v);
        V mix = cut.takeB ? other : v;
        if (cut.blends)
            mix = L::add(v, L::mul(bWeight, L::sub(other, v)));
        L::store(rows[s].lane, L::spreadEvenLanes(L::roundToFloat(mix)));
    }
#pragma GCC unroll 4
    for (unsigned k = 0; k < S; ++k)
    {
        L::store(cut.z1[k], z1[k]);
        L::store(cut.z2[k], z2[k]);
    }
}

unsigned sectionsOf(const MRVCutCascadeStage& stage)
{
    unsigned sections = 0;
    for (const MRVBiquadLane& lane : stage.lanes)
        sections = lane.sections > sections ? lane.sections : sections;
    return sections;
}

template <unsigned S1, unsigned S2>
void runCuts(const MRVCutCascadeStage& first, const MRVCutCascadeStage& second, float* const* x, unsigned n)
{
    Cut<S1> one(first);
    Cut<S2> two(second);
    Row rows[kChunk];
    for (unsigned start = 0; start < n; start += kChunk)
    {
        const unsigned count = n - start < kChunk ? n - start : kChunk;
        Lanes::loadRows(x[0] + start, x[1] + start, rows, count);
        runCut<Lanes>(one, rows, count);
        runCut<Lanes>(two, rows, count);
        Lanes::storeRows(rows, x[0] + start, x[1] + start, count);
    }
    one.storeDelays(first);
    two.storeDelays(second);
}

template <unsigned S1>
void runSecond(unsigned s2, const MRVCutCascadeStage& first, const MRVCutCascadeStage& second, float* const* x,
               unsigned n)
{
    switch (s2)
    {
    case 1: runCuts<S1, 1>(first, second, x, n); break;
    case 2: runCuts<S1, 2>(first, second, x, n); break;
    case 3: runCuts<S1, 3>(first, second, x, n); break;
    case 4: runCuts<S1, 4>(first, second, x, n); break;
    default: break;
    }
}

void runChunks(const MRVCutCascadeStage& first, const MRVCutCascadeStage& second, float* const* x, unsigned n)
{
    static_assert(MRVBiquadLanes::kMaxSections == 4);
    const unsigned s2 = sectionsOf(second);
    switch (sectionsOf(first))
    {
    case 1: runSecond<1>(s2, first, second, x, n); break;
    case 2: runSecond<2>(s2, first, second, x, n); break;
    case 3: runSecond<3>(s2, first, second, x, n); break;
    case 4: runSecond<4>(s2, first, second, x, n); break;
    default: break;
    }
}
