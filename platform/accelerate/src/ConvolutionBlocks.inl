// Direct FIR correlation/convolution kernel, included by one source file per
// instruction set inside an anonymous namespace (so nothing compiled for one
// instruction set is shared with another), after that file has defined
// FloatLanes and DoubleLanes: the vector type, its width and its operations.
//
// Unit-stride signal and output run in blocks: each block keeps its outputs in
// vector accumulators and walks the taps once, broadcasting one tap and
// multiplying it with the signal shifted by that tap. Every output is the sum
// over p in ascending order, starting from zero, with a rounded product and a
// rounded sum per tap, both in blocks and in the scalar tail, so the result
// depends neither on where an output falls nor on the instruction set.

// Vectors × width consecutive outputs starting at c.
template <typename L, int Vectors>
inline void block(const typename L::T* a, const typename L::T* f, vDSP_Stride fstride, typename L::T* c,
                  vDSP_Length taps)
{
    typename L::V acc[Vectors];
    for (int j = 0; j < Vectors; ++j)
        acc[j] = L::zero();
    for (vDSP_Length p = 0; p < taps; ++p)
    {
        const typename L::V tap = L::broadcast(f[vDSP_Stride(p) * fstride]);
        const typename L::T* x = a + p;
        for (int j = 0; j < Vectors; ++j)
            acc[j] = L::multiplyAdd(acc[j], L::load(x + j * L::width), tap);
    }
    for (int j = 0; j < Vectors; ++j)
        L::store(c + j * L::width, acc[j]);
}

template <typename T>
inline T output(const T* a, vDSP_Stride astride, const T* f, vDSP_Stride fstride, vDSP_Length taps)
{
    T sum = 0;
    for (vDSP_Length p = 0; p < taps; ++p)
        sum += a[vDSP_Stride(p) * astride] * f[vDSP_Stride(p) * fstride];
    return sum;
}

template <typename L>
void convolve(const typename L::T* a, vDSP_Stride ia, const typename L::T* f, vDSP_Stride ifs, typename L::T* c,
              vDSP_Stride ic, vDSP_Length n, vDSP_Length taps)
{
    vDSP_Length k = 0;
    if (ia == 1 && ic == 1)
    {
        constexpr int wide = 8;
        for (; k + wide * L::width <= n; k += wide * L::width)
            block<L, wide>(a + k, f, ifs, c + k, taps);
        for (; k + L::width <= n; k += L::width)
            block<L, 1>(a + k, f, ifs, c + k, taps);
    }
    for (; k < n; ++k)
        c[vDSP_Stride(k) * ic] = output(a + vDSP_Stride(k) * ia, ia, f, ifs, taps);
}
