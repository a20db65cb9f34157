// The two-channel head's loop for vectors of Lanes::width doubles: included by
// one source file per instruction set inside an anonymous namespace (so
// nothing compiled for one instruction set is shared with another), after
// that file has defined Lanes: the vector type V, its width, and whether a
// tap's product and sum round once (fused) or twice, as that back-end's
// vDSP_convD_fused does. Blocks of four registers per channel; each output
// is one chain in tap order. The kernel windows past either end of the
// kernel hold zeros, whose products leave a finite sum as it is, so each
// output has the bits of vDSP_convD_fused's chain on the back-end.

constexpr unsigned kRegisters = 4; // per channel and block
constexpr unsigned kBlock = kRegisters * Lanes::width;

void runBlocks(const double* a0, const double* a1, const double* windows, unsigned length, double* c0, double* c1,
               unsigned n, unsigned from, unsigned to)
{
    using V = typename Lanes::V;
    // Outputs k0 + e take a[k0 + t]·h[length − 1 − t + e] over
    // t = 0 … length + 14: taps e of the window starting at u = length + 15 − t
    // (padded taps) for e < 8, of the one 8 further past that, one window back
    // per step. Only the steps whose input a[k0 + t] lies in [from, to) run.
    for (unsigned k0 = 0; k0 < n; k0 += kBlock)
    {
        const unsigned t0 = from > k0 ? from - k0 : 0;
        const unsigned end = to > k0 ? to - k0 : 0; // no std::min: nothing shared with generic code
        const unsigned t1 = end < length + 15 ? end : length + 15;
        V sum[2][kRegisters]; // channel, register
        for (auto& channel : sum)
            for (V& s : channel)
                s = Lanes::zero();
        const double* x0 = a0 + k0;
        const double* x1 = a1 + k0;
        const double* window = windows + 8 * (length + 15 - t0);
        for (unsigned t = t0; t < t1; ++t)
        {
            V h[kRegisters];
            for (unsigned r = 0; r < kRegisters; ++r)
            {
                const unsigned e = r * Lanes::width;
                h[r] = Lanes::load(e < 8 ? window + e : window + 64 + (e - 8));
                // In a register: GCC would otherwise load it twice, once into
                // each channel's multiply-add, and the loads bound the loop.
                asm("" : "+x"(h[r]));
            }
            const V s0 = Lanes::broadcast(x0 + t);
            const V s1 = Lanes::broadcast(x1 + t);
            for (unsigned r = 0; r < kRegisters; ++r)
            {
                sum[0][r] = Lanes::multiplyAdd(sum[0][r], s0, h[r]);
                sum[1][r] = Lanes::multiplyAdd(sum[1][r], s1, h[r]);
            }
            window -= 8;
        }
        for (unsigned r = 0; r < kRegisters; ++r)
        {
            Lanes::store(c0 + k0 + r * Lanes::width, sum[0][r]);
            Lanes::store(c1 + k0 + r * Lanes::width, sum[1][r]);
        }
    }
}
