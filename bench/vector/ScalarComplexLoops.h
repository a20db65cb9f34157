#pragma once

// The partitioned convolution's complex multiply-accumulates as plain loops:
// the baseline the back-ends are measured against.

namespace mrvbench
{
template <class T>
void scalarMulAdd(const T* ar, const T* ai, const T* br, const T* bi, T* zr, T* zi, unsigned n);

template <class T>
void scalarMulAdd2(const T* ar, const T* ai, const T* br, const T* bi, const T* cr, const T* ci, T* z1r, T* z1i,
                   T* z2r, T* z2i, unsigned n);
} // namespace mrvbench
