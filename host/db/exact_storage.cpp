#include "host/db/exact_storage.h"

namespace host::db {

int writtenDigits(const Decimal& d) {
    // The coefficient without trailing zero places holds exactly the digits
    // the number is written with.
    int128 units = d.normalized().units();
    int digits = 0;
    for (; units != 0; units /= 10) ++digits;
    return digits;
}

}  // namespace host::db
