/* The same dialogue in C stdio, as the benchmark's peer: the usual way to write
   it, linked the usual (dynamic) way. Its reals take the C library's exponent. */
#include <math.h>
#include <stdio.h>

#define N 5

int main(void)
{
    int summa = 0, hinne = 0, hinded[N], j;
    float keskmine, erinevus, erinevused[N], max_erinevus = 0.0f;

    for (j = 1; j <= N; j++) {
        printf("Sisesta %d. hinne: ", j);
        fflush(stdout);
        scanf("%d", &hinne);
        summa += hinne;
        hinded[j - 1] = hinne;
    }
    keskmine = (float)(summa / 5.0);
    printf("Keskmine = %g\n", keskmine);
    fflush(stdout);
    for (j = 1; j <= N; j++) {
        erinevus = (float)((double)hinded[j - 1] - keskmine);
        printf("%d.\t%d\t%g\n", j, hinded[j - 1], erinevus);
        fflush(stdout);
        erinevus = fabsf(erinevus);
        erinevused[j - 1] = erinevus;
        if (erinevus > max_erinevus)
            max_erinevus = erinevus;
    }
    printf("Max erinevus = %g\n", max_erinevus);
    fflush(stdout);
    if (max_erinevus > 0) {
        printf("Mustad lambad on ");
        for (j = 1; j <= N; j++)
            if (erinevused[j - 1] == max_erinevus)
                printf("%d  ", j);
        printf("\n");
        fflush(stdout);
    }
    return 0;
}
