// Fuzz target of the data collector's file parser: any bytes (UTF-8, GBK or
// neither) are read into lines or refused with the number of the bad line.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "host/app/collector_import.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 20) return 0;
    (void)host::app::parseCollectorText(
        std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
