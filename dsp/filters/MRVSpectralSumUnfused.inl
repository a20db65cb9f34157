// The unfused flavours' loop, for the SSE4.1 and AVX back-ends: included by one
// source file per instruction set inside an anonymous namespace (so nothing
// compiled for one instruction set is shared with another), after that file
// has defined Lanes: the vector type V of Lanes::bins bins as (re, im) pairs
// and its operations. Each term adds its complex product to the running sums
// as the plain flavour does, a rounded (xr·hr − xi·hi, xr·hi + xi·hr) at a
// time, so the results are the plain flavour's bit for bit; the sums stay in
// registers across the terms.

constexpr unsigned kVectors = 4 / Lanes::bins; // registers of bins per channel and stretch: four bins

template <unsigned Channels, unsigned Vectors>
void stretch(double* const* acc, const Term* terms, unsigned numTerms, unsigned i)
{
    using V = typename Lanes::V;
    constexpr unsigned kStep = 2 * Lanes::bins; // values per register
    V sum[Channels][Vectors];
    for (unsigned c = 0; c < Channels; ++c)
        for (unsigned v = 0; v < Vectors; ++v)
            sum[c][v] = Lanes::load(acc[c] + i + kStep * v);
    for (unsigned t = 0; t < numTerms; ++t)
        for (unsigned v = 0; v < Vectors; ++v)
        {
            const V h = Lanes::load(terms[t].h + i + kStep * v);
            const V hSwapped = Lanes::swapPairs(h);
            for (unsigned c = 0; c < Channels; ++c)
            {
                const V x = Lanes::load(terms[t].x[c] + i + kStep * v);
                // (xr·hr, xi·hi) and (xr·hi, xi·hr) to (xr·hr − xi·hi, xr·hi + xi·hr)
                const V a = Lanes::mul(x, h), b = Lanes::mul(x, hSwapped);
                sum[c][v] = Lanes::add(sum[c][v], Lanes::subAdd(Lanes::firsts(a, b), Lanes::seconds(a, b)));
            }
        }
    for (unsigned c = 0; c < Channels; ++c)
        for (unsigned v = 0; v < Vectors; ++v)
            Lanes::store(acc[c] + i + kStep * v, sum[c][v]);
}

template <unsigned Channels>
void run(double* const* acc, const Term* terms, unsigned numTerms, unsigned numBins)
{
    constexpr unsigned kStep = 2 * Lanes::bins;
    const unsigned values = 2 * numBins;
    unsigned i = 0;
    for (; i + kStep * kVectors <= values; i += kStep * kVectors)
        stretch<Channels, kVectors>(acc, terms, numTerms, i);
    for (; i < values; i += kStep)
        stretch<Channels, 1>(acc, terms, numTerms, i);
}

void runChannels(double* const* acc, unsigned numChannels, const Term* terms, unsigned numTerms, unsigned numBins)
{
    if (numChannels == 2)
        run<2>(acc, terms, numTerms, numBins);
    else
        run<1>(acc, terms, numTerms, numBins);
}
