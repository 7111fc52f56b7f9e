// The interpolators behind the surface session: the lattice layer (bilinear
// values in the cells of a lattice) and the TIN interpolators (linear, and
// the bounded quintic of Akima, 1978, with partial derivatives estimated at
// every vertex per sector). Every argument is passed by reference.
#pragma once

#include "vmbase/ftext.hpp"

namespace vok {

// Lattices.
void ZLAINI(vm::CFStr name, const int& method, int& status);
void ZLAWIN(double (&box)[4]);
float ZLAINT(const double& x, const double& y);
void ZLAEND();
void SPACNG(const int& n, const double& xmin, const double& ymin, const double& xmax, const double& ymax, int& ncols,
            int& nrows, double& cell);

// TIN interpolation on the current TIN.
void LININI(const int& flag);
float LININT(const double& x, const double& y);
void LINEND();
void BIVINI(const int& flag);
float BIVINT(const double& x, const double& y);
void BIVEND();
void AKZINT(const double& x, const double& y, const int& triangle, double& z);
void INIBIV();
void IDPTIP(const double& x, const double& y, double& z);
void OKFLAT(const double (&x)[3], const double (&y)[3], const double (&z)[3], const double (&pd)[15], int& flat);
// One soft breakline side: the vertices (x, y, z and their five
// derivatives each) taken in ORDER (vertex numbers 1 to 3, a permutation)
// so that the side runs from the new vertex 2 to the new vertex 3, then
// TROWEL's sub-triangle for the point (PX, PY).
void BRKONE(const double (&x)[3], const double (&y)[3], const double (&z)[3], const int (&order)[3],
            const double (&pd)[15], const double& px, const double& py, double (&xo)[3], double (&yo)[3],
            double (&zo)[3], double (&pdo)[15]);
// Two soft breakline sides meeting at the new vertex 1 of ORDER: CUTIN3's
// sub-triangle, or FOUND 1 and the corner's planar value ZV.
void BRKTWO(const double (&x)[3], const double (&y)[3], const double (&z)[3], const int (&order)[3],
            const double (&pd)[15], const double& px, const double& py, double (&xo)[3], double (&yo)[3],
            double (&zo)[3], double (&pdo)[15], int& found, double& zv);
void TROWEL(const double& x, const double& y, const double (&xv)[3], const double (&yv)[3], const double (&zv)[3],
            const double (&pd)[15], double (&xo)[3], double (&yo)[3], double (&zo)[3], double (&pdo)[15]);
void CUTIN3(const double& x, const double& y, const double (&xv)[3], const double (&yv)[3], const double (&zv)[3],
            const double (&pd)[15], double (&xo)[3], double (&yo)[3], double (&zo)[3], double (&pdo)[15], int& found,
            double& zv1);
void IDTIP(const double& x, const double& y, const double (&xv)[3], const double (&yv)[3], const double (&zv)[3],
           const double (&pd)[15], const int& force, double& z);
double ZLIMIT(const double& x, const double& y, const double& q);
double LINXYZ(const double& x1, const double& y1, const double& z1, const double& x2, const double& y2,
              const double& z2, const double& x3, const double& y3, const double& z3, const double& x, const double& y);

// Partial derivatives at the vertices of the current TIN.
void DERALL();
void DERIV1(const int& t, const int& i, double& zx, double& zy);
void DERIV2(const int& t, const int& i, double (&di)[5], const double (&dn)[2], const double (&dp)[2]);
void TRIDR1(const int (&nodes)[3], const int& i, double& nx, double& ny, double& nz);
void TRIDR2(const int (&nodes)[3], const int& i, const double (&di)[2], const double (&db)[2], const double (&dc)[2],
            double& a, double& b, double& e, double& d);
void CALDR1(const double& x1, const double& x2, const double& x3, const double& y1, const double& y2, const double& y3,
            const double& z1, const double& z2, const double& z3, double& nx, double& ny, double& nz);
void CALDR2(const double& x1, const double& x2, const double& x3, const double& y1, const double& y2, const double& y3,
            const double& f1, const double& f2, const double& f3, const double& g1, const double& g2, const double& g3,
            double& a, double& b, double& e, double& d);
void SIDIF(const int& t, double (&pd)[15]);

}  // namespace vok
