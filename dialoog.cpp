#include "dialoog.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <istream>
#include <ostream>

// The mean and each deviation are rounded to float where they are stored, and the
// outliers are found by comparing those floats exactly. Wider intermediates (the
// x87 unit of 32-bit x86) would make the result depend on register allocation.
static_assert(FLT_EVAL_METHOD == 0, "float and double arithmetic must round to its own type");

const int N = 5;

void dialoog(std::istream& in, std::ostream& out)
{
    // 64 bits, so that five grades near the 32-bit bounds still give their true mean.
    std::int64_t summa = 0;
    // A read that meets the end of input before any grade leaves this value in every grade.
    int hinne = 0;
    int hinded[N];

    for (int j = 1; j <= N; j++) {
        out << "Sisesta " << j << ". hinne: ";
        in >> hinne;
        summa += hinne;
        hinded[j - 1] = hinne;
    }

    // The quotient is taken in double precision and only then rounded to float.
    float keskmine = static_cast<float>(static_cast<double>(summa) / N);
    out << "Keskmine = " << keskmine << std::endl;

    float erinevused[N];
    float max_erinevus = 0.0f;
    for (int j = 1; j <= N; j++) {
        // int - float would round the grade to float first; the difference is
        // taken in double precision from the stored float mean instead.
        float erinevus = static_cast<float>(static_cast<double>(hinded[j - 1]) - keskmine);
        out << j << ".\t" << hinded[j - 1] << "\t" << erinevus << std::endl;
        erinevus = std::fabs(erinevus);
        erinevused[j - 1] = erinevus;
        if (erinevus > max_erinevus)
            max_erinevus = erinevus;
    }

    out << "Max erinevus = " << max_erinevus << std::endl;
    if (max_erinevus > 0) {
        out << "Mustad lambad on ";
        for (int j = 1; j <= N; j++) {
            if (erinevused[j - 1] == max_erinevus)
                out << j << "  ";
        }
        out << std::endl;
    }
}
