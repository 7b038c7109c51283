/*
 * Maps the allocation principle to and from its stored key. Keys are trimmed and lowered first, so
 * " AVG " gives Avg, and any other key falls back to Fifo.
 */
#include "supplier/sup_options.h"

#include "host/value/ascii.h"

namespace supplier {

Principle principleFromKey(std::string_view key) {
    std::string k = host::asciiLower(host::trimBlanks(key));
    if (k == "avg") return Principle::Avg;
    if (k == "pi") return Principle::Pi;
    if (k == "low") return Principle::Low;
    return Principle::Fifo;
}

const char* principleKey(Principle p) {
    switch (p) {
        case Principle::Avg:
            return "avg";
        case Principle::Pi:
            return "pi";
        case Principle::Low:
            return "low";
        case Principle::Fifo:
            return "fifo";
    }
    return "fifo";
}

}  // namespace supplier
