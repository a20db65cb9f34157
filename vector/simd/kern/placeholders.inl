// Plain scalar bodies for the operation families whose vector kernels are not
// written yet: complex, selection/threshold/sign, filters,
// convolution, tables, polynomials, sort and triangle waves. They compute the
// interface's formulas element by element with separately rounded operations,
// and already follow the library's decided edge rules (NaN-safe sort, empty
// polynomial, any filter stride, NaN table positions). When a family gets its
// kernels, its functions move out of here into the family's own file.

template <class T> using BitsOf = std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>;

template <class T>
MRV_AI T nearestInt(T x) // round half to even, whatever MXCSR says
{
    constexpr int mode = _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC;
    using L = Lane<T>;
    T r;
    if constexpr (sizeof(T) == 4)
        L::store(&r, _mm_round_ss(L::set1(x), L::set1(x), mode));
    else
        L::store(&r, _mm_round_sd(L::set1(x), L::set1(x), mode));
    return r;
}

template <class T> MRV_AI T magnitude(T x)
{
    return __builtin_bit_cast(T, __builtin_bit_cast(BitsOf<T>, x) & __builtin_bit_cast(BitsOf<T>, magnitudeBits<T>()));
}

template <class T> MRV_AI T withSignOf(T m, T x)
{
    const BitsOf<T> sign = __builtin_bit_cast(BitsOf<T>, signBit<T>());
    return __builtin_bit_cast(T, (__builtin_bit_cast(BitsOf<T>, m) & ~sign) | (__builtin_bit_cast(BitsOf<T>, x) & sign));
}

template <class T> MRV_AI bool isNaN(T x) { return x != x; }

struct Placeholders
{
    template <class T> static void vComplexToReal(const T* z, T* re, T* im, unsigned n)
    {
        for (unsigned i = 0; i < n; ++i)
        {
            const T r = z[2 * i], j = z[2 * i + 1];
            re[i] = r;
            im[i] = j;
        }
    }

    template <class T> static void vComplexToReal(const MRVComplex<T>* z, T* re, T* im, unsigned n)
    {
        vComplexToReal(reinterpret_cast<const T*>(z), re, im, n);
    }

    // x if x > y, else y: the second operand on NaN, like the hardware.
    template <class T> static T larger(T x, T y) { return x > y ? x : y; }
    template <class T> static T smaller(T x, T y) { return x < y ? x : y; }

    template <class T> static void vClip(const T* a, T low, T high, T* o, unsigned n)
    {
        for (unsigned i = 0; i < n; ++i)
            o[i] = smaller(larger(a[i], low), high);
    }

    template <class T> static void vMax(const T* a, const T* b, T* o, unsigned n)
    {
        for (unsigned i = 0; i < n; ++i)
            o[i] = larger(a[i], b[i]);
    }

    template <class T> static void vMaxMag(const T* a, const T* b, T* o, unsigned n)
    {
        for (unsigned i = 0; i < n; ++i)
            o[i] = larger(magnitude(a[i]), magnitude(b[i]));
    }

    template <class T> static void vThreshold(const T* a, T t, T* o, unsigned n)
    {
        for (unsigned i = 0; i < n; ++i)
            o[i] = a[i] >= t ? a[i] : t;
    }

    template <class T> static void vThreshSignedConst(const T* a, T t, T c, T* o, unsigned n)
    {
        for (unsigned i = 0; i < n; ++i)
            o[i] = a[i] >= t ? c : -c;
    }

    // The larger of |x| and t, ignoring whichever is NaN, with x's sign.
    template <class T> static void vSignedThreshold(const T* a, T t, T* o, unsigned n)
    {
        for (unsigned i = 0; i < n; ++i)
        {
            const T m = magnitude(a[i]);
            const T r = isNaN(t) ? m : isNaN(m) ? t : larger(m, t);
            o[i] = withSignOf(r, a[i]);
        }
    }

    // positive = x where 0 <= x, else +0; negative = +0 where 0 <= x, else x (or -x).
    template <class T> static void vSignSplit(const T* a, T* p, T* q, unsigned n, bool negate)
    {
        for (unsigned i = 0; i < n; ++i)
        {
            const T x = a[i];
            const bool nonNegative = T(0) <= x;
            p[i] = nonNegative ? x : T(0);
            q[i] = nonNegative ? T(0) : (negate ? -x : x);
        }
    }

    template <class T> static void vTri(const T* x, T a, T b, T* o, unsigned n)
    {
        for (unsigned i = 0; i < n; ++i)
        {
            const T bx = b * x[i];
            o[i] = (T(2) * a) * magnitude(nearestInt(bx) - bx);
        }
    }

    template <class T> static void vTriNorm(const T* x, T* o, unsigned n)
    {
        for (unsigned i = 0; i < n; ++i)
            o[i] = T(2) * magnitude(x[i] - nearestInt(x[i]));
    }

    // One implementation for every back-end, compiled for the baseline target.
    template <class T> static void vSortIndex(const T* a, int* index, unsigned n, bool ascending)
    {
        mrvSortIndex(a, index, n, ascending);
    }

    template <class T>
    static void zvAdd(const T* ar, const T* ai, const T* br, const T* bi, T* zr, T* zi, unsigned n)
    {
        for (unsigned i = 0; i < n; ++i)
        {
            const T r = ar[i] + br[i], j = ai[i] + bi[i];
            zr[i] = r;
            zi[i] = j;
        }
    }

    template <class T> static void complexProduct(T ar, T ai, T br, T bi, T& zr, T& zi)
    {
        zr = ar * br - ai * bi;
        zi = ar * bi + ai * br;
    }

    template <class T>
    static void zvMul(const MRVComplex<T>* a, const MRVComplex<T>* b, MRVComplex<T>* z, unsigned n)
    {
        for (unsigned i = 0; i < n; ++i)
        {
            T r, j;
            complexProduct(a[i].real, a[i].imag, b[i].real, b[i].imag, r, j);
            z[i].real = r;
            z[i].imag = j;
        }
    }

    template <class T>
    static void zvMul(const MRVSplitComplex<T>* a, const MRVSplitComplex<T>* b, const MRVSplitComplex<T>* z, unsigned n)
    {
        const T *ar = a->realp, *ai = a->imagp, *br = b->realp, *bi = b->imagp;
        T *zr = z->realp, *zi = z->imagp;
        for (unsigned i = 0; i < n; ++i)
        {
            T r, j;
            complexProduct(ar[i], ai[i], br[i], bi[i], r, j);
            zr[i] = r;
            zi[i] = j;
        }
    }

    template <class T> static void zvMul(MRVSplitComplex<T>* io, const MRVSplitComplex<T>* b, unsigned n)
    {
        zvMul(static_cast<const MRVSplitComplex<T>*>(io), b, static_cast<const MRVSplitComplex<T>*>(io), n);
    }

    template <class T>
    static void zvMulAdd(const MRVComplex<T>* a, const MRVComplex<T>* b, MRVComplex<T>* z, unsigned n)
    {
        for (unsigned i = 0; i < n; ++i)
        {
            T r, j;
            complexProduct(a[i].real, a[i].imag, b[i].real, b[i].imag, r, j);
            z[i].real = z[i].real + r;
            z[i].imag = z[i].imag + j;
        }
    }

    template <class T>
    static void zvMulAdd(const T* ar, const T* ai, const T* br, const T* bi, T* zr, T* zi, unsigned n)
    {
        for (unsigned i = 0; i < n; ++i)
        {
            T r, j;
            complexProduct(ar[i], ai[i], br[i], bi[i], r, j);
            zr[i] = zr[i] + r;
            zi[i] = zi[i] + j;
        }
    }

    template <class T>
    static void zvMulAdd2(const T* ar, const T* ai, const T* br, const T* bi, const T* cr, const T* ci, T* z1r, T* z1i,
                          T* z2r, T* z2i, unsigned n)
    {
        zvMulAdd(ar, ai, cr, ci, z1r, z1i, n);
        zvMulAdd(br, bi, cr, ci, z2r, z2i, n);
    }
};
