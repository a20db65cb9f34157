// The inline forwarders: routing to the back-end, what they add to it
// (enumerations, lane counts, alignment, the packed-spectrum fix-up), on every
// back-end.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "ApiBackends.h"
#include "MRVVectorAPI.h"

using mrvtest::OnEveryBackend;
using mrvtest::SpyScope;

namespace
{
// One row of the routing table. A row exercises a single overload, because the float and double
// forms of one function can take different routes.
struct Route
{
    // Serves only as a label in failure messages, so it may carry remarks such as "in place".
    const char* api;
    std::function<void()> call;
    const char* backendOp; // nullptr: computes without the back-end
};

// Operands shared by all rows. They have static storage and so begin at zero, but rows write to
// them and later rows see what earlier ones left. The routing test therefore looks at which
// operations were called and never at the numbers.
float fa[4], fb[4], fc[4], fd[4], fo[4], fp[4];
double da[4], db[4], dc[4], dd[4], dout[4], dp[4];
int ia[4], io[4];
MRVComplex<float> za[4], zb[4], zo[4];
// These records own no storage. They point into the double arrays above, so a row that writes
// through so changes dout and dp.
MRVSplitComplex<double> sa{da, db}, sb{dc, dd}, so{dout, dp};

// clang-format off
const Route kRoutes[] = {
    {"vAdd in place", [] { vMRV_vAdd(fa, fo, 4); }, "vAdd"},
    {"vAdd", [] { vMRV_vAdd(da, db, dout, 4); }, "vAdd"},
    {"vSub", [] { vMRV_vSub(fa, fb, fo, 4); }, "vSub"},
    {"vMul int", [] { vMRV_vMul(ia, fa, io, 4); }, "vMul"},
    {"vAddMul", [] { vMRV_vAddMul(fa, fb, fc, fo, 4); }, "vAddMul"},
    {"vSubMul", [] { vMRV_vSubMul(da, db, dc, dout, 4); }, "vSubMul"},
    {"vSubsMul", [] { vMRV_vSubsMul(fa, fb, 2.0f, fo, 4); }, "vSubsMul"},
    {"vMulAdd", [] { vMRV_vMulAdd(fa, fb, fc, fo, 4); }, "vMulAdd"},
    {"vMulSub", [] { vMRV_vMulSub(fa, fb, fc, fo, 4); }, "vMulSub"},
    {"vMulMul", [] { vMRV_vMulMul(fa, fb, fc, fo, 4); }, "vMulMul"},
    {"vMulMulAdd", [] { vMRV_vMulMulAdd(fa, fb, fc, fd, fo, 4); }, "vMulMulAdd"},
    {"vMulMulSub", [] { vMRV_vMulMulSub(da, db, dc, dd, dout, 4); }, "vMulMulSub"},
    {"vsAdd int", [] { vMRV_vsAdd(ia, 3, io, 4); }, "vsAdd"},
    {"vsMul int", [] { vMRV_vsMul(ia, 3, io, 4); }, "vsMul"},
    {"vsMulAdd", [] { vMRV_vsMulAdd(fa, 2.0f, fb, fo, 4); }, "vsMulAdd"},
    {"vsMulsMulAdd", [] { vMRV_vsMulsMulAdd(da, 2.0, db, 3.0, dout, 4); }, "vsMulsMulAdd"},
    {"svDiv", [] { vMRV_svDiv(1.0f, fa, fo, 4); }, "svDiv"},
    {"vRec", [] { vMRV_vRec(fa, fo, 4); }, "vRec"},
    {"vSq in place", [] { vMRV_vSq(fo, 4); }, "vSq"},
    {"vRad2Deg", [] { vMRV_vRad2Deg(fa, fo, 4); }, "vsMul"},
    {"vCrossfade", [] { vMRV_vCrossfade(fa, fb, fc, fo, 4); }, "vCrossfade"},
    {"vFill", [] { vMRV_vFill(dout, 1.0, 4); }, "vFill"},
    {"vSwap", [] { vMRV_vSwap(fa, fb, 4); }, "vSwap"},
    {"vTri", [] { vMRV_vTri(fa, 1.0f, 2.0f, fo, 4); }, "vTri"},
    {"vTriNorm", [] { vMRV_vTriNorm(fa, fo, 4); }, "vTriNorm"},
    {"vSignSplit", [] { vMRV_vSignSplit(fa, fo, fp, 4, true); }, "vSignSplit"},
    {"vSignedThreshold", [] { vMRV_vSignedThreshold(fa, 1.0f, fo, 4); }, "vSignedThreshold"},
    {"vThreshSignedConst double", [] { vMRV_vThreshSignedConst(da, 1.0, 2.0, dout, 4); }, "vThreshSignedConst"},
    {"vThreshSignedConst float", [] { vMRV_vThreshSignedConst(fa, 1.0f, 2.0f, fo, 4); }, nullptr},
    {"vDownsample", [] { vMRV_vDownsample(fa, 1, fb, 1, fo, 4); }, "vDownsample"},
    {"vDownsample2", [] { vMRV_vDownsample2(fa, fb, 1, fc, 1, fo, fp, 4); }, "vDownsample2"},
    {"vPoly", [] { vMRV_vPoly(fa, fb, 2, fo, 4); }, "vPoly"},
    {"vTabi double", [] { vMRV_vTabi(da, 1.0, 0.0, db, 4, dout, 4); }, "vTabi"},
    {"vTabi float", [] { vMRV_vTabi(fa, 1.0f, 0.0f, fb, 4, fo, 4); }, nullptr},
    {"vTabiExtrp range", [] { vMRV_vTabiExtrp(fa, MRVRange<float>{0, 1}, MRVRange<float>{0, 3}, fb, 4, fo, 4); }, "vTabiExtrp"},
    {"vBiquadProcess", [] { vMRV_vBiquadProcess(da, 4, db, dc, 1); }, "vBiquadProcess"},
    {"vComplexToReal", [] { vMRV_vComplexToReal(za, fo, fp, 4); }, "vComplexToReal"},
    {"zvAdd", [] { vMRV_zvAdd(fa, fb, fc, fd, fo, fp, 4); }, "zvAdd"},
    {"zvMul interleaved", [] { vMRV_zvMul(za, zb, zo, 4); }, "zvMul"},
    {"zvMul split double", [] { vMRV_zvMul(&sa, &sb, &so, 4); }, "zvMul"},
    {"zvMul split in place", [] { vMRV_zvMul(&so, &sb, 4); }, "zvMul"},
    {"zvMul split float", [] { vMRV_zvMul(fa, fb, fc, fd, fo, fp, 4); }, nullptr},
    {"zvMulAdd interleaved", [] { vMRV_zvMulAdd(za, zb, zo, 4); }, "zvMulAdd"},
    {"zvMulAdd2", [] { vMRV_zvMulAdd2(da, db, dc, dd, da, db, dout, dp, dc, dd, 4, false); }, "zvMulAdd2"},
    {"dotProduct", [] { vMRV_dotProduct(fa, fb, fo, 4); }, "dotProduct"},
    {"dotProduct2", [] { vMRV_dotProduct2(fa, fb, fc, fo, fp, 4); }, "dotProduct2"},
    {"meanSq", [] { vMRV_meanSq(fa, fo, 4); }, "meanSq"},
    {"sumSq", [] { vMRV_sumSq(fa, fo, 4); }, "sumSq"},
    {"setDAZFTZ", [] { vMRV_setDAZFTZ(false); }, "setDAZFTZ"},
    {"vsMul", [] { vMRV_vsMul(fa, 2.0f, fo, 4); }, "vsMul"},
    // These compute through the platform although the back-end has an operation of the same name.
    {"vAbs", [] { vMRV_vAbs(fa, fo, 4); }, nullptr},
    {"vDiv", [] { vMRV_vDiv(fa, fb, fo, 4); }, nullptr},
    {"vClip", [] { vMRV_vClip(fa, -1.0f, 1.0f, fo, 4); }, nullptr},
    {"vThreshold", [] { vMRV_vThreshold(fa, 1.0f, fo, 4, false); }, nullptr},
    {"vFrac", [] { vMRV_vFrac(fa, fo, 4); }, nullptr},
    {"vFloor", [] { vMRV_vFloor(fa, fo, 4); }, nullptr},
    {"vMax", [] { vMRV_vMax(fa, fb, fo, 4); }, nullptr},
    {"vNeg", [] { vMRV_vNeg(fa, fo, 4); }, nullptr},
    {"mean", [] { vMRV_mean(fa, fo, 4); }, nullptr},
    {"vConv", [] { vMRV_vConv(fa, 1, fb, 1, fo, 1, 2, 2); }, nullptr},
    {"vCopySign", [] { vMRV_vCopySign(fa, fb, fo, 4); }, nullptr},
    {"vsDiv", [] { vMRV_vsDiv(fa, 2.0f, fo, 4); }, nullptr},
    {"vsMulsAdd", [] { vMRV_vsMulsAdd(fa, 2.0f, 1.0f, fo, 4); }, nullptr},
};
// clang-format on
} // namespace

// Runs each row under its own spy and compares the recorded operation names with the row. Names
// need not agree: vRad2Deg must arrive as vsMul. Nor need the types agree: vTabi for double
// reaches the back-end while vTabi for float does not. A change of route in a forwarder has to be
// matched in the table.
TEST(VectorApiRouting, EachFunctionReachesExactlyItsBackendOperationOrNone)
{
    for (const Route& route : kRoutes)
    {
        // The spy is created inside the loop so that each row starts with an empty record and
        // cannot be credited with calls from the row before.
        SpyScope spy;
        route.call();
        // The streamed text is evaluated only when the expectation fails, so front() is never
        // applied to an empty list. In the other branch the comparison with a one-element list
        // also rejects a second call, whether to the same operation or to another.
        if (route.backendOp == nullptr)
            EXPECT_TRUE(spy.calls().empty()) << route.api << " reached " << spy.calls().front();
        else
            EXPECT_EQ(spy.calls(), std::vector<std::string>{route.backendOp}) << route.api;
    }
}

TEST(VectorApiRouting, BiquadProcessWithoutSectionsNeverCallsTheBackend)
{
    SpyScope spy;
    double x[3] = {1, 2, 3};
    const double coefficients[6] = {0.5, 0, 0, 1, 0, 0};
    double state[2] = {};
    // The last argument is the number of sections. At zero the samples must come back as they
    // were, although the first coefficient of 0.5 would change them if a section ran.
    vMRV_vBiquadProcess(x, 3, coefficients, state, 0);
    EXPECT_TRUE(spy.calls().empty());
    EXPECT_EQ(x[0], 1);
    EXPECT_EQ(x[2], 3);
}

// Unlike the routing tests, which run once, the TEST_P cases on this fixture are repeated by the
// instantiation at the end of the file and check computed values.
class VectorApiForwarding : public OnEveryBackend
{
};

TEST_P(VectorApiForwarding, MidSideEncodesOnlyForTheEncodeMode)
{
    const float left[2] = {3, 1}, right[2] = {1, 5};
    // The values 7 and -1 check that an unknown mode is treated as not encoding.
    for (int mode : {0, 1, 2, 7, -1})
    {
        float mid[2], side[2];
        vMRV_vMidSide(left, right, mid, side, 2, static_cast<vMRV_vMidSide_Mode>(mode));
        // Encoding halves the sum and the difference; other modes leave them whole. For left 3 and
        // right 1 the sum is 4 and the difference 2, so encoding gives 2 and 1. The second pair, 1
        // and 5, gives a negative side and so fixes the order as left minus right.
        const float scale = mode == vMRV_vMidSide_Encode ? 0.5f : 1.0f;
        EXPECT_EQ(mid[0], 4 * scale) << "mode " << mode;
        EXPECT_EQ(side[0], 2 * scale) << "mode " << mode;
        EXPECT_EQ(mid[1], 6 * scale) << "mode " << mode;
        EXPECT_EQ(side[1], -4 * scale) << "mode " << mode;
    }
}

TEST_P(VectorApiForwarding, SortIndexDescendsForAnyNonZeroType)
{
    const double a[4] = {2, 9, -1, 5};
    for (int type : {0, 1, 3})
    {
        int index[4];
        vMRV_vSortIndex(a, index, 4, static_cast<vMRV_vSortIndex_Type>(type));
        // The result lists positions, not values. In ascending order -1, 2, 5, 9 sit at 2, 0, 3,
        // 1; descending order is the reverse. Since index starts uninitialised, the function has
        // to supply the starting permutation itself.
        const std::vector<int> expected = type == 0 ? std::vector<int>{2, 0, 3, 1} : std::vector<int>{1, 3, 0, 2};
        EXPECT_EQ(std::vector<int>(index, index + 4), expected) << "type " << type;
    }
}

TEST_P(VectorApiForwarding, NumParallelIsAtLeastTheWidestBackendsLaneCount)
{
    // The pointers only select the overload by element type. They are null, so the function must
    // not read through them.
    const float* f = nullptr;
    const double* d = nullptr;
    // Sixteen floats and eight doubles both fill 64 bytes. The same numbers are expected whichever
    // back-end is active, so buffers sized from them do not depend on that choice.
    EXPECT_EQ(vMRV_getNumParallel(f), 16u);
    EXPECT_EQ(vMRV_getNumParallel(d), 8u);
}

TEST_P(VectorApiForwarding, AlignmentFollowsTheActiveBackend)
{
    // The block starts on a 64-byte boundary, so each offset below has exactly the alignment of
    // its own value: block + 16 is a multiple of 16 but not of 32.
    alignas(64) static char block[128];
    // Only the back-end of level 5 accepts 16-byte alignment. An offset of 32 passes where the
    // required alignment is below 64, and an offset of 8 fails on every one.
    const bool sse = GetParam().level == 5;
    EXPECT_TRUE(vMRV_isAligned(block));
    EXPECT_EQ(vMRV_isAligned(block + 16), sse);
    EXPECT_EQ(vMRV_isAligned(block + 32), vMRV_alignment() < 64);
    EXPECT_FALSE(vMRV_isAligned(block + 8));
}

TEST_P(VectorApiForwarding, RadiansToDegreesUsesTheStoredConstant)
{
    const float f = 1;
    const double d = 1;
    float fo = 0;
    double dout = 0;
    vMRV_vRad2Deg(&f, &fo, 1);
    vMRV_vRad2Deg(&d, &dout, 1);
    // An input of 1 returns the multiplier itself, so exact comparison tests the constant in each
    // precision. The float literal spells out the float nearest to 180/π, which differs from the
    // double value from the seventh digit on.
    EXPECT_EQ(fo, 57.295780181884766f);
    EXPECT_EQ(dout, 57.29577951308232);
}

TEST_P(VectorApiForwarding, ComplexToRealWritesTheArraysTheRecordNames)
{
    const MRVComplex<double> z[2] = {{1, 2}, {3, 4}};
    double re[2] = {}, im[2] = {};
    MRVSplitComplex<double> record{re, im};
    vMRV_vComplexToReal(z, &record, 2);
    // The record passes its pointers in, and the function must write through them without
    // replacing them. The values then show that real and imaginary parts reached the right arrays.
    EXPECT_EQ(record.realp, re);
    EXPECT_EQ(record.imagp, im);
    EXPECT_EQ(re[0], 1);
    EXPECT_EQ(im[0], 2);
    EXPECT_EQ(re[1], 3);
    EXPECT_EQ(im[1], 4);
}

TEST_P(VectorApiForwarding, SplitComplexMultiplyFromSixArrays)
{
    const double aRe[1] = {1}, aIm[1] = {2}, bRe[1] = {3}, bIm[1] = {4};
    double re[1], im[1];
    vMRV_zvMul(aRe, aIm, bRe, bIm, re, im, 1);
    // (1 + 2i)(3 + 4i) = (3 - 8) + (4 + 6)i = -5 + 10i.
    EXPECT_EQ(re[0], -5);
    EXPECT_EQ(im[0], 10);
}

// Element 0 of a packed real spectrum holds DC (real part) and Nyquist (imaginary
// part): a packed multiply-add treats them as two real products; the other
// elements stay ordinary complex products.
template <class T>
struct PackedCase
{
    const char* name;
    bool packed;
    int aliasing; // 0: separate output, 1: output is a, 2: output is b
    T re0, im0;   // expected element 0
};

// Runs one multiply-add on two elements and checks both. Element 0 depends on the packed flag;
// element 1 must be the same with or without it, which shows that the special treatment stops
// after the first element. The operands are local, so each call starts from fresh values even when
// the output overwrites an input.
template <class T>
void checkPackedMulAdd(const PackedCase<T>& c, bool viaRecords)
{
    // a = 2+3i, 1+1i, b = 5+7i, 2-1i; out starts at 1+1i, 0 when separate.
    T aRe[2] = {2, 1}, aIm[2] = {3, 1}, bRe[2] = {5, 2}, bIm[2] = {7, -1};
    T sepRe[2] = {0, 0}, sepIm[2] = {0, 0};
    // The output is redirected to a or b itself for the aliased cases. The operation accumulates,
    // so the old contents of that operand are then also the starting value of the sum.
    T* outRe = c.aliasing == 1 ? aRe : c.aliasing == 2 ? bRe : sepRe;
    T* outIm = c.aliasing == 1 ? aIm : c.aliasing == 2 ? bIm : sepIm;
    // Must be saved before the call, because with an aliased output the call overwrites these
    // values.
    const T oldRe1 = outRe[1], oldIm1 = outIm[1];
    // The record form and the six-array form must agree, so the caller runs every case through
    // both.
    if (viaRecords)
    {
        const MRVSplitComplex<T> a{aRe, aIm}, b{bRe, bIm};
        MRVSplitComplex<T> out{outRe, outIm};
        vMRV_zvMulAdd(&a, &b, &out, 2, c.packed);
    }
    else
    {
        vMRV_zvMulAdd(aRe, aIm, bRe, bIm, outRe, outIm, 2, c.packed);
    }
    EXPECT_EQ(outRe[0], c.re0) << c.name;
    EXPECT_EQ(outIm[0], c.im0) << c.name;
    // (1+i)(2−i) = 3+i added to the old element 1.
    EXPECT_EQ(outRe[1], oldRe1 + 3) << c.name;
    EXPECT_EQ(outIm[1], oldIm1 + 1) << c.name;
}

template <class T>
void checkAllPackedCases()
{
    // For element 0, packed means 2 * 5 = 10 and 3 * 7 = 21; unpacked means (2 + 3i)(5 + 7i) = -11
    // + 29i. Aliased rows add the operand's old value, so "out is a" expects 12 and 24 when
    // packed. Those numbers only come out if the products use element 0 as it was before the
    // output was written over it.
    const PackedCase<T> cases[] = {
        {"packed", true, 0, 10, 21},
        {"unpacked", false, 0, -11, 29},
        {"packed, out is a", true, 1, 2 + 10, 3 + 21},
        {"packed, out is b", true, 2, 5 + 10, 7 + 21},
        {"unpacked, out is a", false, 1, 2 - 11, 3 + 29},
    };
    for (const auto& c : cases)
    {
        checkPackedMulAdd(c, false);
        checkPackedMulAdd(c, true);
    }
}

TEST_P(VectorApiForwarding, PackedMulAddSeparatesDcAndNyquist)
{
    checkAllPackedCases<float>();
    checkAllPackedCases<double>();
}

TEST_P(VectorApiForwarding, PackedMulAdd2FixesElementZeroOfBothOutputs)
{
    // c = 5+7i shared; a = 2+3i, b = 1+2i; out2 is b itself.
    double aRe[1] = {2}, aIm[1] = {3}, bRe[1] = {1}, bIm[1] = {2};
    const double cRe[1] = {5}, cIm[1] = {7};
    double o1Re[1] = {1}, o1Im[1] = {1};
    // Each output accumulates its own product with the shared c. With one element, the packed rule
    // decides everything visible: the first output gains 2 * 5 and 3 * 7, the second 1 * 5 and 2 *
    // 7. As the second output is also an input, its old values 1 and 2 must be read before they
    // are replaced.
    vMRV_zvMulAdd2(aRe, aIm, bRe, bIm, cRe, cIm, o1Re, o1Im, bRe, bIm, 1, true);
    EXPECT_EQ(o1Re[0], 1 + 10);
    EXPECT_EQ(o1Im[0], 1 + 21);
    EXPECT_EQ(bRe[0], 1 + 5);
    EXPECT_EQ(bIm[0], 2 + 14);

    double uRe[1] = {0}, uIm[1] = {0}, vRe[1] = {0}, vIm[1] = {0};
    // Without the packed flag the same a and c give the ordinary complex product, -11 + 29i.
    // Passing a for both factors is allowed, since neither output overlaps it.
    vMRV_zvMulAdd2(aRe, aIm, aRe, aIm, cRe, cIm, uRe, uIm, vRe, vIm, 1, false);
    EXPECT_EQ(uRe[0], -11);
    EXPECT_EQ(uIm[0], 29);
}

// Binds the suite to the back-ends; the TEST_P cases above would not run without it.
MRV_INSTANTIATE_ON_EVERY_BACKEND(VectorApiForwarding);
