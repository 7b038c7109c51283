#pragma once
// Word lists for the demo data: the item class tree with the goods of each
// leaf class, brands, warehouse, supplier, customer and person names.

#include <string>
#include <vector>

namespace schema::demo {

struct Goods {
    const char* name;  // e.g. "绿茶"
    const char* py;    // mnemonic letters of the name, e.g. "LC"
};

struct LeafClass {
    const char* code;  // 6 characters, e.g. "010101"
    const char* name;
    std::vector<Goods> goods;
    std::vector<const char*> sizes;
    std::vector<const char*> units;
    int minPrice;  // purchase price range in whole yuan
    int maxPrice;
    int packSize;  // units per big unit ("箱"); 0 when sold singly
    bool counter;  // weighed at the counter: a counter class
};

struct ClassRow {
    const char* code;
    const char* name;
};

// The upper two levels of the class tree ("01" 食品, "0101" 饮料, ...).
const std::vector<ClassRow>& upperClasses();
// The leaf classes (third level) with their goods.
const std::vector<LeafClass>& leafClasses();

struct Brand {
    const char* name;
    const char* py;
};
const std::vector<Brand>& brands();

// Name of warehouse number `index` (0 is the head office "总店").
std::string branchName(int index);
// Name of supplier / customer number `index`.
std::string supplierName(int index);
std::string customerName(int index);
// A person's name (contacts, operators).
const char* personName(int index);
// A city, for addresses.
const char* cityName(int index);

}  // namespace schema::demo
