// Densifying and generalizing the points of an arc.
#pragma once

namespace vm {

// Inserts points evenly along every segment of the n (x, y) pairs so that
// none is longer than `dist`; out takes the result (room for `limit`
// pairs), nout its count. Status 0, or 1 when the result would pass the
// limit (out then holds nothing useful). A distance of 0 or less copies.
void ARCDEN(const double* xy, const int& n, const double& dist, const int& limit, double* out, int& nout, int& status);
// Generalizes the n pairs in place to the tolerance (the end points stay);
// kept, when given (room for n), receives the old indexes from 1.
void DWEED(double* xy, int& n, const double& tol, int* kept = nullptr);

}  // namespace vm
