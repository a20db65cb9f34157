#pragma once
// The tone curves of the product chain, one value per bin frequency: the bass
// and treble shelves as linear gains, the air curve in decibels and their sum
// in decibels. Pure functions over caller-owned arrays; nothing allocates.

// Treble shelf: T(f) = 1 + (A − 1)(1 − 1 / sqrt(1 + (f / freq)^p)); bass shelf:
// B(f) = 1 + (A − 1) / sqrt(1 + (f / freq)^p), with p = 2^(3·slope/100) and
// A = 10^(|gain|/20); a negative gain takes the reciprocal; off gives 1.
void makeShelfCurve(const double* frequencies, double* out, unsigned numBins, bool treble, bool on, double freq,
                    double gainDb, double slopePercent);

// The air table read at each frequency, scaled by k = (−air/100)(mix/100),
// lifted by 1.32·k dB when k > 0 and soft-limited above 9 dB.
void makeAirCurve(const double* frequencies, double* out, unsigned numBins, double airPercent, double mixPercent);

// total = 20·log10(bass · treble) · mix/100 + air, in decibels.
void makeTotalCurve(const double* bass, const double* treble, const double* air, double* total, unsigned numBins,
                    double mixPercent);
