// Fuzz target of the data view definition loader: any text is read as a
// definition file; it is loaded or refused with a message, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "host/dataview/definition_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    (void)host::dataview::loadDefinition(text, "fuzz.yaml");
    return 0;
}
