// Alignment, lane counts and the SSE control/status register (MXCSR).

struct Frame
{
    static unsigned getAlignment() { return Cfg::alignment; }
    static bool getIsAligned(const float* p) { return (reinterpret_cast<uintptr_t>(p) & (Cfg::alignment - 1)) == 0; }
    static bool getIsAligned(const double* p) { return (reinterpret_cast<uintptr_t>(p) & (Cfg::alignment - 1)) == 0; }
    static unsigned getNumParallel(const float*) { return Cfg::alignment / sizeof(float); }
    static unsigned getNumParallel(const double*) { return Cfg::alignment / sizeof(double); }

    static long getDAZFTZMask() { return 0x8040; }
    static long getCSR() { return long(uint32_t(_mm_getcsr())); }
    static void setCSR(long v) { _mm_setcsr(uint32_t(v)); }

    // Two read-modify-write cycles, denormals-are-zero first, then flush-to-zero.
    static void setDAZFTZ(bool on)
    {
        constexpr uint32_t daz = 0x40, ftz = 0x8000;
        _mm_setcsr(on ? (_mm_getcsr() | daz) : (_mm_getcsr() & ~daz));
        _mm_setcsr(on ? (_mm_getcsr() | ftz) : (_mm_getcsr() & ~ftz));
    }

    // The mean square is the back-end's own sum of squares, reached through the
    // interface, divided by n.
    template <class T> static void meanSq(const MRVSIMD& self, const T* a, T* out, unsigned n)
    {
        self.sumSq(a, out, n);
        *out = *out / T(n);
    }
};
