#pragma once
// The lists the replenishment windows' class / item / supplier buttons offer
// in the host's generic choice dialog (pub_f_choose_code). The item lookups'
// pick lists are the host's (host/services/item_choice_lists.h).

#include <string_view>

namespace replenishment {

// A list the class / item / supplier buttons offer: its statement, the key
// column and the column handed back.
struct ChoiceList {
    const char* code;  // "0", "1", "2" classes of that flag, "i" items, "s" suppliers
    const char* sql;
    const char* key;
    const char* ret;
};

// The list of `code`; nullptr for a code no button uses.
const ChoiceList* choiceList(std::string_view code);

}  // namespace replenishment
