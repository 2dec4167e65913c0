// Double sums of a covariance template's squared deviations and of their roundings, for the bounds.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tremova {

/// Adds sum e_k^2 and sum eta_k^2 over k = 0 .. n - 1 to *squares and *etaSquares, eta_k = e_k - (t_k - mean)
/// (exact in double, as is each square of a float). Four sums side by side, so the additions do not wait on
/// each other: any order of non-negative terms stays within (n - 1) 2^-53 of the sum.
inline void AddCentredSquares(const float* e, const std::uint8_t* t, int n, double mean, double* squares,
                              double* etaSquares)
{
    double s[4] = {0.0, 0.0, 0.0, 0.0};
    double q[4] = {0.0, 0.0, 0.0, 0.0};
    int k = 0;
    for (; k + 4 <= n; k += 4) {
        for (int j = 0; j < 4; ++j) {
            const double ek = e[k + j];
            const double eta = ek - (static_cast<double>(t[k + j]) - mean);
            s[j] += ek * ek;
            q[j] += eta * eta;
        }
    }
    for (; k < n; ++k) {
        const double ek = e[k];
        const double eta = ek - (static_cast<double>(t[k]) - mean);
        s[0] += ek * ek;
        q[0] += eta * eta;
    }
    *squares += (s[0] + s[1]) + (s[2] + s[3]);
    *etaSquares += (q[0] + q[1]) + (q[2] + q[3]);
}

}  // namespace tremova
