// The software extended type against the FPU on operands from the fuzzer:
// the three operations and the comparisons on two 80-bit values, the
// conversions, and the step and the mapping on four doubles. A difference
// aborts with both results.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "extended_cases.h"

namespace {

// Ten bytes as an extended value in the encodings the FPU itself produces:
// the integer bit set exactly when the exponent is not zero.
Bits takeext(const uint8_t* p) {
    Bits b;
    std::memcpy(&b.m, p, 8);
    std::memcpy(&b.se, p + 8, 2);
    const uint64_t top = uint64_t(1) << 63;
    b.m = (b.se & 0x7fff) ? b.m | top : b.m & ~top;
    return b;
}

double takedouble(const uint8_t* p) {
    uint64_t b;
    std::memcpy(&b, p, 8);
    return fromdbits(b);
}

template <typename V>
void same(const V& got, const V& want, const char* what, const std::string& operands) {
    if (got == want) return;
    std::fprintf(stderr, "%s of %s: software %s, FPU %s\n", what, operands.c_str(),
                 str(got).c_str(), str(want).c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 20) return 0;
    const Bits a = takeext(data), b = takeext(data + 10);
    const std::string operands = str(a) + ", " + str(b);
    const char* const names[] = {"sum", "difference", "product"};
    for (int op = 0; op < 3; op++)
        same(bitsof(softop(op, soft(a), soft(b))), bitsof(hardop(op, native(a), native(b))),
             names[op], operands);
    same(softcompare(soft(a), soft(b)), hardcompare(native(a), native(b)), "comparisons", operands);
    same(dbits(double(soft(a))), dbits(hardtodouble(native(a))), "double", operands);
    const double d = takedouble(data);
    same(bitsof(softext(d)), bitsof(hardfromdouble(d)), "extended", str(d));
    int32_t i;
    std::memcpy(&i, data + 12, 4);
    same(bitsof(softext(i)), bitsof(hardfromint(i)), "extended", str(i));
    if (size < 52) return 0;
    const CMPLX z = {takedouble(data + 20), takedouble(data + 28)};
    const CMPLX c = {quietened(takedouble(data + 36)), quietened(takedouble(data + 44))};
    const std::string point =
        str(z.real) + ", " + str(z.imag) + ", " + str(c.real) + ", " + str(c.imag);
    const CMPLX got = orbitsquare<softext>(z, c), want = hardsquare(z, c);
    same(dbits(got.real), dbits(want.real), "real part", point);
    same(dbits(got.imag), dbits(want.imag), "imaginary part", point);
    const IMAGE im = screenof(data[19] & 1);
    same(int(columnof<softext>(&im, z.real)), int(hardcolumn(&im, z.real)), "column", point);
    same(int(rowof<softext>(&im, z.imag)), int(hardrow(&im, z.imag)), "row", point);
    return 0;
}
