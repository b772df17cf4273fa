// An MPFR number that owns its storage: copied, assigned and freed as a
// value, so that views can be passed around like any other small type.
#pragma once

#include <mpfr.h>

class Real {
public:
    explicit Real(mpfr_prec_t precision = 64)
    {
        mpfr_init2(value_, precision);
        mpfr_set_zero(value_, 1);
    }
    Real(const Real &other)
    {
        mpfr_init2(value_, mpfr_get_prec(other.value_));
        mpfr_set(value_, other.value_, MPFR_RNDN);
    }
    Real &operator=(const Real &other)
    {
        if (this != &other) {
            mpfr_set_prec(value_, mpfr_get_prec(other.value_));
            mpfr_set(value_, other.value_, MPFR_RNDN);
        }
        return *this;
    }
    ~Real() { mpfr_clear(value_); }

    mpfr_ptr get() { return value_; }
    mpfr_srcptr get() const { return value_; }
    mpfr_prec_t precision() const { return mpfr_get_prec(value_); }

private:
    mpfr_t value_;
};
