#pragma once
// The one place that talks to FFTW: out-of-place interleaved plans in single
// and double precision behind one interface, and the lock that serialises FFTW's
// planner.

#include <fftw3.h>

#include <cstddef>
#include <mutex>

namespace mrv::accelerate
{
// FFTW's planner (plan creation and destruction) is not thread-safe; executing
// plans is. Our planning takes this lock, and FFTW's own planner lock once it
// is installed (makeFftwPlannerThreadSafe) for the process's other users.
std::mutex& fftwPlannerMutex();
// Any thread, before the first plan; idempotent.
void makeFftwPlannerThreadSafe();

template <typename T>
struct Fftw;

template <>
struct Fftw<double>
{
    using Plan = fftw_plan;
    // Forward complex transform of n interleaved values.
    static Plan complex(int n, double* in, double* out, unsigned flags)
    {
        return fftw_plan_dft_1d(n, reinterpret_cast<fftw_complex*>(in), reinterpret_cast<fftw_complex*>(out),
                                FFTW_FORWARD, flags);
    }
    // n reals ↔ n/2 + 1 interleaved bins (the complex-to-real plan may overwrite its input).
    static Plan realToComplex(int n, double* in, double* out, unsigned flags)
    {
        return fftw_plan_dft_r2c_1d(n, in, reinterpret_cast<fftw_complex*>(out), flags);
    }
    static Plan complexToReal(int n, double* in, double* out, unsigned flags)
    {
        return fftw_plan_dft_c2r_1d(n, reinterpret_cast<fftw_complex*>(in), out, flags);
    }
    // New-array execution of the real plans on arrays aligned as the planned
    // ones (alignmentOf), out of place as they were.
    static void realToComplex(Plan p, const double* in, double* out)
    {
        fftw_execute_dft_r2c(p, const_cast<double*>(in), reinterpret_cast<fftw_complex*>(out));
    }
    static void complexToReal(Plan p, double* in, double* out)
    {
        fftw_execute_dft_c2r(p, reinterpret_cast<fftw_complex*>(in), out);
    }
    static int alignmentOf(const double* p) { return fftw_alignment_of(const_cast<double*>(p)); }
    static void execute(Plan p) { fftw_execute(p); }
    static void destroy(Plan p) { fftw_destroy_plan(p); }
    static double* allocate(std::size_t n) { return fftw_alloc_real(n); }
    static void release(double* p) { fftw_free(p); }
};

template <>
struct Fftw<float>
{
    using Plan = fftwf_plan;
    static Plan complex(int n, float* in, float* out, unsigned flags)
    {
        return fftwf_plan_dft_1d(n, reinterpret_cast<fftwf_complex*>(in), reinterpret_cast<fftwf_complex*>(out),
                                 FFTW_FORWARD, flags);
    }
    static Plan realToComplex(int n, float* in, float* out, unsigned flags)
    {
        return fftwf_plan_dft_r2c_1d(n, in, reinterpret_cast<fftwf_complex*>(out), flags);
    }
    static Plan complexToReal(int n, float* in, float* out, unsigned flags)
    {
        return fftwf_plan_dft_c2r_1d(n, reinterpret_cast<fftwf_complex*>(in), out, flags);
    }
    static void realToComplex(Plan p, const float* in, float* out)
    {
        fftwf_execute_dft_r2c(p, const_cast<float*>(in), reinterpret_cast<fftwf_complex*>(out));
    }
    static void complexToReal(Plan p, float* in, float* out)
    {
        fftwf_execute_dft_c2r(p, reinterpret_cast<fftwf_complex*>(in), out);
    }
    static int alignmentOf(const float* p) { return fftwf_alignment_of(const_cast<float*>(p)); }
    static void execute(Plan p) { fftwf_execute(p); }
    static void destroy(Plan p) { fftwf_destroy_plan(p); }
    static float* allocate(std::size_t n) { return fftwf_alloc_real(n); }
    static void release(float* p) { fftwf_free(p); }
};
} // namespace mrv::accelerate
