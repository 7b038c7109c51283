#include "settlement/engine.h"

#include "host/dataview/definition.h"
#include "host/value/ascii.h"
#include "settlement/pass_frame.h"

namespace settlement {

SettlementEngine::SettlementEngine(Form form, host::db::Transaction& tx,
                                   DefinitionLookup definitions, EngineHost& host)
    : tx_(tx), definitions_(std::move(definitions)), host_(host), buffer_(form) {}

void SettlementEngine::startRun() {
    buffer_.clear();
    nulls_ = 0;
    lastError_.clear();
}

std::shared_ptr<const host::dataview::Definition> SettlementEngine::definition(
    const std::string& name) {
    auto def = definitions_ ? definitions_(name) : nullptr;
    if (!def) lastError_ = "no data view definition " + name;
    return def;
}

int SettlementEngine::f_process_bar(std::string_view flag, std::string_view label,
                                    const host::Decimal& fraction) {
    const std::string f = host::asciiLower(flag);
    if (f == "init")
        host_.progressInit(std::string(label));
    else if (f == "process")
        host_.progressStep(std::string(label), fraction);
    else if (f == "stop")
        host_.progressStop();
    return 1;
}

int SettlementEngine::f_settle_jxc() {
    return form() == Form::Daily ? valueDaily() : valuePeriod();
}

}  // namespace settlement
