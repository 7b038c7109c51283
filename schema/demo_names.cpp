/*
 * Supplies fixed word lists for the demo data and builds names from them by index. The class tree
 * comes in two parts: upperClasses gives the two- and four-character codes, and leafClasses gives
 * six-character codes whose first four characters are a second-level code, so "010101" sits under
 * "0101" under "01". Each name function depends only on its index. It picks entries by remainder
 * and quotient over the fixed arrays, and once every combination is used it adds a round number
 * through numbered, so distinct indices give distinct names.
 */
#include "schema/demo_names.h"

#include <array>

namespace schema::demo {

// The table is built once, on the first call, as a function-local static, and the returned
// reference stays valid for the rest of the program. Each parent row comes before its children.
const std::vector<ClassRow>& upperClasses() {
    static const std::vector<ClassRow> rows = {
        {"01", "食品"},   {"0101", "饮料"},     {"0102", "休闲食品"}, {"0103", "粮油调味"},
        {"02", "日用品"}, {"0201", "洗护用品"}, {"0202", "家居清洁"}, {"03", "生鲜"},
        {"0301", "水果"}, {"0302", "蔬菜"},     {"04", "酒类"},       {"0401", "啤酒"},
        {"0402", "白酒"},
    };
    return rows;
}

namespace {

// The demo's item classes: their goods, sizes, units, purchase price range,
// pack size and whether they are weighed at the counter.
const std::vector<LeafClass> kLeafClasses = {
    {"010101",
     "碳酸饮料",
     {{"可乐", "KL"}, {"柠檬汽水", "NMQS"}, {"橙味汽水", "CWQS"}, {"苏打水", "SDS"}},
     {"330ml", "500ml", "1.25L", "2L"},
     {"瓶", "听"},
     1,
     6,
     24,
     false},
    {"010102",
     "果汁饮料",
     {{"橙汁", "CZ"}, {"苹果汁", "PGZ"}, {"葡萄汁", "PTZ"}, {"芒果汁", "MGZ"}},
     {"300ml", "450ml", "1L"},
     {"瓶"},
     2,
     12,
     12,
     false},
    {"010103",
     "茶饮料",
     {{"绿茶", "LC"}, {"红茶", "HC"}, {"乌龙茶", "WLC"}, {"茉莉花茶", "MLHC"}},
     {"500ml", "1L"},
     {"瓶"},
     2,
     5,
     15,
     false},
    {"010104",
     "饮用水",
     {{"矿泉水", "KQS"}, {"纯净水", "CJS"}, {"天然水", "TRS"}},
     {"550ml", "1.5L", "5L"},
     {"瓶", "桶"},
     1,
     10,
     24,
     false},
    {"010201",
     "饼干",
     {{"苏打饼干", "SDBG"}, {"夹心饼干", "JXBG"}, {"曲奇", "QQ"}, {"威化饼", "WHB"}},
     {"100g", "200g", "400g"},
     {"袋", "盒"},
     3,
     25,
     0,
     false},
    {"010202",
     "糖果",
     {{"奶糖", "NT"}, {"水果糖", "SGT"}, {"巧克力", "QKL"}, {"口香糖", "KXT"}},
     {"50g", "150g", "300g"},
     {"袋", "盒"},
     2,
     40,
     0,
     false},
    {"010203",
     "膨化食品",
     {{"薯片", "SP"}, {"虾条", "XT"}, {"爆米花", "BMH"}},
     {"45g", "75g", "150g"},
     {"袋"},
     2,
     10,
     0,
     false},
    {"010301",
     "大米",
     {{"东北大米", "DBDM"}, {"香米", "XM"}, {"糯米", "NM"}},
     {"2.5kg", "5kg", "10kg"},
     {"袋"},
     15,
     80,
     0,
     false},
    {"010302",
     "食用油",
     {{"花生油", "HSY"}, {"菜籽油", "CZY"}, {"玉米油", "YMY"}},
     {"900ml", "1.8L", "5L"},
     {"桶", "瓶"},
     15,
     120,
     6,
     false},
    {"010303",
     "调味品",
     {{"酱油", "JY"}, {"香醋", "XC"}, {"食盐", "SY"}, {"鸡精", "JJ"}},
     {"250g", "500ml", "1L"},
     {"瓶", "袋"},
     1,
     20,
     12,
     false},
    {"020101",
     "洗发水",
     {{"洗发水", "XFS"}, {"护发素", "HFS"}},
     {"200ml", "400ml", "750ml"},
     {"瓶"},
     10,
     60,
     0,
     false},
    {"020102",
     "沐浴露",
     {{"沐浴露", "MYL"}, {"香皂", "XZ"}},
     {"125g", "400ml", "720ml"},
     {"瓶", "块"},
     3,
     50,
     0,
     false},
    {"020103",
     "牙膏",
     {{"牙膏", "YG"}, {"牙刷", "YS"}},
     {"90g", "120g", "180g"},
     {"支"},
     3,
     30,
     0,
     false},
    {"020201",
     "洗衣用品",
     {{"洗衣液", "XYY"}, {"洗衣粉", "XYF"}, {"柔顺剂", "RSJ"}},
     {"1kg", "2kg", "3kg"},
     {"瓶", "袋"},
     8,
     60,
     6,
     false},
    {"020202",
     "纸品",
     {{"抽纸", "CZ"}, {"卷纸", "JZ"}, {"湿巾", "SJ"}},
     {"3包", "10卷", "80片"},
     {"提", "包"},
     5,
     40,
     0,
     false},
    {"030101", "苹果梨", {{"苹果", "PG"}, {"香梨", "XL"}}, {"散装"}, {"千克"}, 4, 15, 0, true},
    {"030102", "柑橘", {{"橙子", "CZ"}, {"橘子", "JZ"}}, {"散装"}, {"千克"}, 3, 12, 0, true},
    {"030201", "叶菜", {{"青菜", "QC"}, {"菠菜", "BC"}}, {"散装"}, {"千克"}, 1, 8, 0, true},
    {"030202", "根茎", {{"土豆", "TD"}, {"胡萝卜", "HLB"}}, {"散装"}, {"千克"}, 1, 6, 0, true},
    {"040101",
     "国产啤酒",
     {{"啤酒", "PJ"}, {"纯生啤酒", "CSPJ"}},
     {"330ml", "500ml"},
     {"听", "瓶"},
     2,
     8,
     24,
     false},
    {"040102",
     "精酿啤酒",
     {{"小麦啤酒", "XMPJ"}, {"黑啤", "HP"}},
     {"330ml", "500ml"},
     {"瓶"},
     6,
     25,
     24,
     false},
    {"040201",
     "浓香型白酒",
     {{"浓香白酒", "NXBJ"}, {"陈酿", "CN"}},
     {"250ml", "500ml"},
     {"瓶"},
     20,
     400,
     6,
     false},
    {"040202",
     "酱香型白酒",
     {{"酱香白酒", "JXBJ"}, {"窖藏", "JC"}},
     {"500ml"},
     {"瓶"},
     50,
     800,
     6,
     false},
};

}  // namespace

// Returns a reference to the namespace-scope table rather than a copy of it.
const std::vector<LeafClass>& leafClasses() {
    return kLeafClasses;
}

// A function-local static like upperClasses, holding 15 brands, each with its mnemonic letters.
const std::vector<Brand>& brands() {
    static const std::vector<Brand> list = {
        {"华泰", "HT"}, {"金穗", "JS"}, {"清源", "QY"}, {"绿野", "LY"}, {"鑫源", "XY"},
        {"佳美", "JM"}, {"康达", "KD"}, {"天润", "TR"}, {"福满", "FM"}, {"安心", "AX"},
        {"田园", "TY"}, {"嘉禾", "JH"}, {"瑞丰", "RF"}, {"山泉", "SQ"}, {"百味", "BW"},
    };
    return list;
}

namespace {

constexpr std::array<const char*, 20> kStreets = {
    "人民路店", "解放路店", "中山路店", "建设路店", "和平路店", "新华路店", "胜利路店",
    "滨江店",   "东城店",   "西城店",   "南湖店",   "北园店",   "光明路店", "文化路店",
    "长江路店", "黄河路店", "青年路店", "朝阳路店", "开发区店", "大学城店"};

constexpr std::array<const char*, 12> kCities = {"上海", "广州", "杭州", "南京", "成都", "武汉",
                                                 "青岛", "厦门", "天津", "长沙", "苏州", "宁波"};

constexpr std::array<const char*, 12> kFirms = {"华联",   "恒丰", "金源", "永兴", "瑞祥", "宏达",
                                                "新世纪", "百益", "信达", "富民", "利群", "德盛"};

constexpr std::array<const char*, 5> kFirmKinds = {"食品有限公司", "贸易有限公司", "日化有限公司",
                                                   "饮料有限公司", "商贸公司"};

constexpr std::array<const char*, 6> kCustomerKinds = {"超市", "便利店", "公司食堂",
                                                       "酒店", "批发部", "学校后勤处"};

constexpr std::array<const char*, 16> kPeople = {"张伟", "王芳", "李娜", "刘洋", "陈静", "杨帆",
                                                 "赵磊", "黄敏", "周杰", "吴婷", "徐明", "孙丽",
                                                 "马超", "朱红", "胡军", "郭燕"};

// Round 0 is left bare and later rounds are numbered from 2, so round 1 gives base + "(2)": the
// first repeat of a name reads as its second copy.
std::string numbered(const std::string& base, int round) {
    return round == 0 ? base : base + "(" + std::to_string(round + 1) + ")";
}

}  // namespace

// Index 0 is reserved, so the street names start at index 1. Index 1 takes kStreets[0] and index
// 20 takes kStreets[19]. Index 21 wraps to kStreets[0] with round 1, which adds the suffix "(2)".
std::string branchName(int index) {
    if (index == 0) return "总店";
    int i = index - 1;
    int n = static_cast<int>(kStreets.size());
    return numbered(kStreets[i % n], i / n);
}

std::string supplierName(int index) {
    int nc = static_cast<int>(kCities.size()), nf = static_cast<int>(kFirms.size()),
        nk = static_cast<int>(kFirmKinds.size());
    // City and firm together give 144 pairs. Because index % 12 and (index / 12) % 12 together fix
    // index % 144, indices 0 to 143 get distinct pairs whatever the kind suffix is.
    int combos = nc * nf;
    // For example, index 13 takes city 1, firm 1 and kind 13 % 5 = 3. Index 144 takes city 0, firm
    // 0 and kind 4, and gets round 1.
    std::string name =
        std::string(kCities[index % nc]) + kFirms[(index / nc) % nf] + kFirmKinds[index % nk];
    return numbered(name, index / combos);
}

std::string customerName(int index) {
    int nc = static_cast<int>(kCities.size()), nf = static_cast<int>(kFirms.size()),
        nk = static_cast<int>(kCustomerKinds.size());
    int combos = nc * nf;
    // Uses the same scheme as supplierName, with the city shifted by 5 and the firm by 3, so a
    // customer's city always differs from the supplier's city at the same index. Index 0 takes
    // city 5, firm 3 and customer kind 0.
    std::string name = std::string(kCities[(index + 5) % nc]) + kFirms[(index / nc + 3) % nf] +
                       kCustomerKinds[index % nk];
    return numbered(name, index / combos);
}

const char* personName(int index) {
    // The index is cast to size_t before taking the remainder, so index 16 wraps to the first
    // name; the names repeat every 16 indices.
    return kPeople[static_cast<size_t>(index) % kPeople.size()];
}

const char* cityName(int index) {
    // Wraps every 12 indices, over the same city list that supplierName and customerName draw
    // from.
    return kCities[static_cast<size_t>(index) % kCities.size()];
}

}  // namespace schema::demo
