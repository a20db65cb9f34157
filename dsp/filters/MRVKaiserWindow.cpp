#include "MRVKaiserWindow.h"

#include <cmath>

long double besselI0(double x)
{
    // sum over k = 0 .. 32 of ((x/2)^k / k!)^2; no early exit, so the result
    // does not depend on a convergence test.
    const long double halfX = static_cast<long double>(x) * 0.5L;
    long double term = 1.0L;
    long double sum = 1.0L;
    for (int k = 1; k <= 32; ++k)
    {
        term *= halfX / static_cast<long double>(k);
        sum += term * term;
    }
    return sum;
}

void kaiserWindow(double* out, unsigned count, bool half, double beta)
{
    const unsigned m = count - 1;
    const double denominator = static_cast<double>(besselI0(beta));
    const double scale = 2.0 * beta / static_cast<double>(m);
    for (unsigned i = 0; i <= m; ++i)
    {
        if (half)
        {
            // r (m - r) with r = i / 2 equals (m^2 - j^2) / 4 for j = m - i.
            const double r = 0.5 * static_cast<double>(i);
            const double x = scale * std::sqrt(r * (static_cast<double>(m) - r));
            out[m - i] = static_cast<double>(besselI0(x)) / denominator;
        }
        else
        {
            // i (m - i) is the same product for i and m - i: exactly symmetric.
            const double x = scale * std::sqrt(static_cast<double>(i) * static_cast<double>(m - i));
            out[i] = static_cast<double>(besselI0(x)) / denominator;
        }
    }
}
