#pragma once
// Four double-precision biquad cascades run side by side, one per vector
// lane: the two channels and the two slope banks of a variable-slope cut
// share each sample's instructions instead of running one after another.
// Each lane uses the coefficient and delay layout of vMRV_biquad::Biquad and
// the same transposed direct form II recurrence as the active vector
// back-end's vBiquadProcess, fused where that back-end fuses, so every lane's
// output and delays are bit for bit those of the back-end. Lanes with fewer
// sections pass through identity sections and keep the delays of their
// inactive sections untouched. Audio thread; allocates nothing; the caller
// owns every array.

struct MRVBiquadLane
{
    double* samples; // filtered in place
    const double* coefficients; // b0, b1, b2, a0 (unused), a1, a2 per section
    double* delays; // two per section
    unsigned sections; // at most MRVBiquadLanes::kMaxSections
};

namespace MRVBiquadLanes
{
constexpr unsigned kMaxSections = 4;

// Whether the active vector back-end rounds b·x + d as one fused operation
// (asked of the back-end itself, so a back-end a test installs is honoured).
bool backendFuses();

// Filters the four lanes over n samples, fused or not as the back-end is.
void process(const MRVBiquadLane (&lanes)[4], unsigned n, bool fused);

// The two flavours; each compiled for its own instruction set.
void processFused(const MRVBiquadLane (&lanes)[4], unsigned n);
void processUnfused(const MRVBiquadLane (&lanes)[4], unsigned n);
} // namespace MRVBiquadLanes
