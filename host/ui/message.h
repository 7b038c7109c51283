#pragma once
// The message object: what one window hands another. The opener puts the
// window parameter here; a host dialog or a response window puts its answer
// here.

#include <any>
#include <cstdint>
#include <string>

#include "host/value/value.h"

namespace host::ui {

struct Message {
    std::string stringParm;  // text parameter ("PI0001/PI"), chooser answers "a^b|c^d"
    Value numberParm;        // number parameter (Decimal), null when none
    int64_t longParm = 0;
    std::any objectParm;  // a structure handed over whole (e.g. a choice request)

    Message() = default;
    explicit Message(std::string text) : stringParm(std::move(text)) {}
};

}  // namespace host::ui
