#pragma once

#include <complex>
#include <vector>

/** The power spectra of two real frames of the same length from one complex
    FFT: the first frame goes in as the real part, the second as the
    imaginary part, and the two spectra are separated by their symmetry
    (A[k] = (Z[k] + conj Z[N−k]) / 2, B[k] = (Z[k] − conj Z[N−k]) / 2j).
    Half the work of transforming each frame on its own.

    An iterative radix-2 transform (Cooley and Tukey) with its twiddles and
    bit-reversed order computed once per size. */
class PairedFft
{
public:
    /** size: a power of two, 4 or more. */
    explicit PairedFft (int size);

    int size() const noexcept   { return n; }

    /** |A[k]|² and |B[k]|² for k = 0 .. size/2, of the frames a and b (size samples each). */
    void powerSpectra (const double* a, const double* b, double* powerA, double* powerB);

private:
    int n;
    std::vector<std::complex<double>> twiddles, work;
    std::vector<int> reversed;
};
