#pragma once

// Base-2 logarithm of the smallest power of two not below n (0 for n <= 1).
inline unsigned log2Ceil(unsigned n)
{
    unsigned log2n = 0;
    while ((1ull << log2n) < n)
        ++log2n;
    return log2n;
}
