/* The anchor of the whole-program timing: e to N decimals with MPFR, the
 * arbitrary-precision floating-point library, as exp(1) at N + 10 decimals
 * (log2(10) bits a decimal, and 64 more), printed to standard output.
 *
 * Usage: mpfr_e N */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <mpfr.h>

int main(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s DECIMALS\n", argv[0]);
        return 2;
    }
    const long decimals = atol(argv[1]) + 10;
    if (decimals < 10) {
        fprintf(stderr, "%s: DECIMALS must be at least 0\n", argv[0]);
        return 2;
    }
    mpfr_t e;
    mpfr_init2(e, (mpfr_prec_t)ceil(decimals * 3.3219280948873623) + 64);
    mpfr_set_ui(e, 1, MPFR_RNDN);
    mpfr_exp(e, e, MPFR_RNDN);
    mpfr_printf("%.*Rf\n", (int)decimals, e);
    mpfr_clear(e);
    return fflush(stdout) == 0 ? 0 : 1;
}
