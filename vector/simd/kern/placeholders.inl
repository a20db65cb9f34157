// Plain scalar bodies for the operation families whose vector kernels are not
// written yet: filters, convolution, tables, polynomials and sort. They compute the
// interface's formulas element by element with separately rounded operations,
// and already follow the library's decided edge rules (NaN-safe sort, empty
// polynomial, any filter stride, NaN table positions). When a family gets its
// kernels, its functions move out of here into the family's own file.

template <class T> MRV_AI int truncToInt(T x) // INT_MIN for NaN and out of range
{
    if constexpr (sizeof(T) == 4)
        return _mm_cvttss_si32(_mm_set_ss(x));
    else
        return _mm_cvttsd_si32(_mm_set_sd(x));
}

struct Placeholders
{
    // Transposed direct form II, section by section over the whole block.
    template <class T> static void vBiquadProcess(T* x, unsigned n, const T* c, T* state, unsigned sections)
    {
        for (unsigned s = 0; s < sections; ++s, c += 6, state += 2)
        {
            T z1 = state[0], z2 = state[1];
            for (unsigned i = 0; i < n; ++i)
            {
                const T in = x[i];
                const T y = c[0] * in + z1;
                z1 = (c[1] * in - c[4] * y) + z2;
                z2 = c[2] * in - c[5] * y;
                x[i] = y;
            }
            state[0] = z1;
            state[1] = z2;
        }
    }

    // Correlation with the filter read at j * strideF, for any stride.
    template <class T> static void vConv(const T* a, int, const T* f, int strideF, T* o, int, unsigned n, unsigned taps)
    {
        for (unsigned i = 0; i < n; ++i)
        {
            T s = 0;
            for (unsigned j = 0; j < taps; ++j)
                s = s + a[i + j] * f[long(j) * strideF];
            o[i] = s;
        }
    }

    template <class T> static void vDownsample(const T* x, int factor, const T* h, unsigned taps, T* o, unsigned n)
    {
        for (unsigned i = 0; i < n; ++i)
        {
            T s = 0;
            for (unsigned j = 0; j < taps; ++j)
                s = s + x[long(i) * factor + j] * h[j];
            o[i] = s;
        }
    }

    template <class T>
    static void vDownsample2(const T* x1, const T* x2, int factor, const T* h, unsigned taps, T* o1, T* o2, unsigned n)
    {
        vDownsample(x1, factor, h, taps, o1, n);
        vDownsample(x2, factor, h, taps, o2, n);
    }

    // Horner; the empty polynomial (m = 0) is +0.
    template <class T> static void vPoly(const T* x, const T* c, unsigned m, T* o, unsigned n)
    {
        for (unsigned i = 0; i < n; ++i)
        {
            T r = m == 0 ? T(0) : c[0];
            for (unsigned k = 1; k < m; ++k)
                r = r * x[i] + c[k];
            o[i] = r;
        }
    }

    // Parabola through T[k-1], T[k], T[k+1]; k = trunc(x) raised to 1 (a NaN
    // position converts to INT_MIN and so to 1).
    template <class T> static void vInterpQuad(const T* table, const T* x, T* o, unsigned n)
    {
        for (unsigned i = 0; i < n; ++i)
        {
            int k = truncToInt(x[i]);
            if (k < 1)
                k = 1;
            const T f = x[i] - T(k), f2 = f * f;
            o[i] = T(0.5) * ((f2 - f) * table[k - 1] + (f + f2) * table[k + 1]) + (T(1) - f2) * table[k];
        }
    }

    // Linear interpolation at x*scale + offset clamped to [0, N-1]; NaN gives T[N-1].
    template <class T> static void vTabi(const T* x, T scale, T offset, const T* table, unsigned N, T* o, unsigned n)
    {
        const T last = T(N - 1);
        for (unsigned i = 0; i < n; ++i)
        {
            const T p = x[i] * scale + offset;
            if (p < T(0))
                o[i] = table[0];
            else if (!(p < last))
                o[i] = table[N - 1];
            else
            {
                const int k = truncToInt(p);
                const T f = p - T(k);
                o[i] = table[k] + f * (table[k + 1] - table[k]);
            }
        }
    }

    // As vTabi, continuing the end slopes beyond the table; NaN gives NaN.
    template <class T>
    static void vTabiExtrp(const T* x, T scale, T offset, const T* table, unsigned N, T* o, unsigned n)
    {
        const T last = T(N - 1);
        for (unsigned i = 0; i < n; ++i)
        {
            const T p = x[i] * scale + offset;
            if (p < T(0))
                o[i] = table[0] + p * (table[1] - table[0]);
            else if (!(p < last))
                o[i] = table[N - 1] + (p - last) * (table[N - 1] - table[N - 2]);
            else
            {
                const int k = truncToInt(p);
                const T f = p - T(k);
                o[i] = table[k] + f * (table[k + 1] - table[k]);
            }
        }
    }

    // One implementation for every back-end, compiled for the baseline target.
    template <class T> static void vSortIndex(const T* a, int* index, unsigned n, bool ascending)
    {
        mrvSortIndex(a, index, n, ascending);
    }
};
