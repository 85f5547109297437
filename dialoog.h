// The dialogue: asks for five grades on out and reads each from in, then writes
// their mean, each grade's deviation from it, the largest absolute deviation and
// the grades that lie that far away.

#ifndef HINDED_DIALOOG_H
#define HINDED_DIALOOG_H

#include <iosfwd>

void dialoog(std::istream& in, std::ostream& out);

#endif
