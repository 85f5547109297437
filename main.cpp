// hinded: asks for five grades, then writes their mean, each grade's deviation
// from it, the largest absolute deviation and the grades that lie that far away.

#include <iostream>

#include "console.h"
#include "dialoog.h"

int main()
{
    console_init();
    dialoog(std::cin, std::cout);
    return 0;
}
