/*
 * Builds twiddle factors and a bit-reversal permutation once per size. Each powerSpectra call then
 * loads both frames into one complex buffer in bit-reversed order, runs in-place butterflies, and
 * splits the result into the two frames' power spectra by conjugate symmetry.
 */
#include "PairedFft.h"

#include <cmath>

PairedFft::PairedFft (int size)
    : n (size), twiddles ((size_t) size / 2), work ((size_t) size), reversed ((size_t) size)
{
    for (int k = 0; k < n / 2; ++k)
        twiddles[(size_t) k] = std::polar (1.0, -2.0 * 3.141592653589793 * k / n);

    int bits = 0;
    while ((1 << bits) < n)
        ++bits;

    for (int i = 0; i < n; ++i)
    {
        int r = 0;

        for (int b = 0; b < bits; ++b)
            r |= ((i >> b) & 1) << (bits - 1 - b);

        reversed[(size_t) i] = r;
    }
}

void PairedFft::powerSpectra (const double* a, const double* b, double* powerA, double* powerB)
{
    for (int i = 0; i < n; ++i)
        work[(size_t) reversed[(size_t) i]] = { a[i], b[i] };

    for (int half = 1; half < n; half *= 2)
    {
        const int stride = n / (2 * half);

        for (int start = 0; start < n; start += 2 * half)
            for (int j = 0; j < half; ++j)
            {
                auto& even = work[(size_t) (start + j)];
                auto& odd = work[(size_t) (start + j + half)];
                const auto t = twiddles[(size_t) (j * stride)] * odd;
                odd = even - t;
                even += t;
            }
    }

    for (int k = 0; k <= n / 2; ++k)
    {
        const auto z = work[(size_t) k];
        // (n − k) % n maps k = 0 onto itself rather than past the buffer; k = n/2 also pairs with
        // itself.
        const auto zc = std::conj (work[(size_t) ((n - k) % n)]);
        powerA[k] = std::norm (0.5 * (z + zc));
        powerB[k] = std::norm (0.5 * (z - zc));   // |x / 2j|² = |x / 2|²
    }
}
