// Expressions of the system evaluated against one typed row: the forms the
// windows and data views use, the null rules, operators and built-ins.

#include <gtest/gtest.h>

#include "tests/host/expr/test_grid.h"

namespace host::expr::testing {
namespace {

// Every grid in the case table gets these columns; a column a case does not set stays null, which
// is how the null-rule cases such as "in_qty + 1" with an empty row get their null operands.
const std::vector<std::string> kColumns = {
    "item_no",    "item_clsno", "item_flag",     "branch_no",  "oper_date", "in_qty",
    "num1",       "orgi_price", "other2",        "other3",     "memo",      "real_qty",
    "stock_qty",  "valid_date", "order_status1", "sell_way",   "sale_qnty", "in_amt",
    "supcust_no", "tax",        "coin_rate",     "as_min_max", "max_qty",   "min_qty",
    "when_at",    "flag"};

// One evaluation: the expression text, the values of its single row, and the value it must
// produce.
struct Case {
    const char* expr;
    // Column name and value pairs written into row 1; a name not listed in kColumns is not
    // expected here.
    std::vector<std::pair<const char*, Value>> row;
    // Compared with sameValue, so a case's expected type matters alongside the value; for instance
    // "abs(-3)" expects Value(3) while "abs(-2.5)" expects a decimal.
    Value expected;
    // Text that gettext() returns for the case; left empty, gettext() yields null, as the
    // "isnull(gettext())" case checks.
    std::optional<std::string> edit = std::nullopt;
};

Value d(int y, int m, int day) {
    return Value(Date{y, m, day});
}
// Seconds are whole; the fractional part of the time is always zero here.
Value dt(int y, int m, int day, int h, int mi, int s) {
    return Value(DateTime{Date{y, m, day}, Time{h, mi, s, 0}});
}
Value t(int h, int mi, int s) {
    return Value(Time{h, mi, s, 0});
}
// A default Value is null; the compare test below shows Value() comparing to nothing.
const Value kNull;
const Value kTrue(true);
const Value kFalse(false);

// Trace for other2 "2", other3 "10": neither test is true, so the else branch gives dec(10)/dec(2)
// = 5. With other2 "" the blank converts to 0, so the price branch runs: 3 * num1 4 = 12. With
// other2 absent, isnull(other2) is true and the or is true despite the null from dec, so 3 * 1 =
// 3.
const char* kUnitPrice =
    "if (dec(other2) = 0 or isnull(other2) or dec(other3) = 0 or isnull(other3), "
    "orgi_price * if(num1 <= 0 or isnull(num1), 1, num1), dec(other3) / dec(other2))";
// With today() at 2024-03-15, RelativeDate(today(), -1) is 2024-03-14, so a valid_date of 03-14
// passes and 03-13 fails. date() truncates a datetime of 03-14 23:00 to 03-14 and parses the text
// "2024-03-20"; an absent valid_date makes the result null.
const char* kOrderFilter =
    "date(valid_date)  >= RelativeDate(today(), -1) and (order_status1 <> '全部进货')";
// The class code gets a trailing comma before the search, so '002' looks for '002,'. A stock_qty
// of exactly 5 fails the strict comparison, and an absent stock_qty makes "not isnull" false,
// which turns the whole conjunction false rather than null.
const char* kReplenishFilter =
    "POS('001,002,' , item_clsno + ',')>0 and  POS('0001,0002' , item_no)>0 and  (stock_qty > 5) "
    "and (not isnull(stock_qty))";
// The \r\n inside the text is only a separator. With as_min_max '1' the result is max_qty -
// stock_qty when positive, 10 - 3 = 7. Otherwise it is min_qty - stock_qty when stock is below
// min, 4 - 3 = 1, and 0 when it is not.
const char* kAdvice =
    "if(  as_min_max ='1' ,  if( max_qty - stock_qty > 0,  max_qty - stock_qty  ,  0) ,\r\n if( "
    "(stock_qty -  min_qty) < 0,  min_qty - stock_qty  ,  0) )";
// Nulls count as 0 on both sides, so a row with min_qty 0 and no stock gives 0 >= 0 and the empty
// text. Stock 3 under min 4 gives the mark.
const char* kProcessFlag =
    "if (if(isnull(stock_qty ), 0, stock_qty)  >=  if(isnull( min_qty ), 0,  min_qty )   ,'' , "
    "'√') ";

// Each entry runs on a fresh one-row grid whose clock the date cases show at 2024-03-15 10:20:30.
// Results such as daysafter from 03-10 to today() = 5, and "string(today(), 'yyyymm')", rest on
// that fixed moment.
const Case kCases[] = {
    // Validation rules on the typed text.
    {"number(gettext())>=0", {}, kTrue, "5"},
    {"number(gettext())>=0", {}, kFalse, "-0.01"},
    {"number(gettext())>=0", {}, kNull, "abc"},
    {"number( gettext() ) >= 0", {}, kTrue, "0"},
    {"number(gettext())>=0 and number(gettext())< 1", {}, kTrue, "0.17"},
    {"number(gettext())>=0 and number(gettext())< 1", {}, kFalse, "1"},
    {"number(gettext())>=0 and number(gettext())< 1", {}, kFalse, "-1"},
    {"number(gettext())>=0 and number(gettext())< 1", {}, kNull, "x"},
    {"isnull(gettext())", {}, kTrue},

    // The big-unit price of a document line.
    {kUnitPrice, {{"other2", "2"}, {"other3", "10"}, {"orgi_price", dec("3")}}, dec("5")},
    {kUnitPrice,
     {{"other2", "3"}, {"other3", "10"}, {"orgi_price", dec("3")}},
     dec("3.333333333333333333")},
    {kUnitPrice,
     {{"other2", ""}, {"other3", "10"}, {"orgi_price", dec("3")}, {"num1", dec("4")}},
     dec("12")},
    {kUnitPrice, {{"other3", "10"}, {"orgi_price", dec("3")}}, dec("3")},
    {kUnitPrice,
     {{"other2", "0"}, {"other3", "10"}, {"orgi_price", dec("3")}, {"num1", dec("-2")}},
     dec("3")},
    {"orgi_price * if (coin_rate <= 0 or isnull(coin_rate), 8.2, coin_rate)",
     {{"orgi_price", dec("2")}},
     dec("16.4")},
    {"in_qty * orgi_price / (1+tax)",
     {{"in_qty", dec("2")}, {"orgi_price", dec("5.85")}, {"tax", dec("0.17")}},
     dec("10")},

    // The purchase-order chooser's row filter.
    {kOrderFilter, {{"valid_date", d(2024, 3, 14)}, {"order_status1", "部分进货"}}, kTrue},
    {kOrderFilter, {{"valid_date", d(2024, 3, 13)}, {"order_status1", "部分进货"}}, kFalse},
    {kOrderFilter, {{"valid_date", d(2024, 4, 1)}, {"order_status1", "全部进货"}}, kFalse},
    {kOrderFilter, {{"valid_date", dt(2024, 3, 14, 23, 0, 0)}, {"order_status1", "未进货"}}, kTrue},
    {kOrderFilter, {{"valid_date", "2024-03-20"}, {"order_status1", "未进货"}}, kTrue},
    {kOrderFilter, {{"order_status1", "未进货"}}, kNull},

    // The re-check filter of a count sheet.
    {"len(memo)>0 and real_qty<>dec(memo)", {{"memo", "5"}, {"real_qty", dec("4")}}, kTrue},
    {"len(memo)>0 and real_qty<>dec(memo)", {{"memo", "5.00"}, {"real_qty", dec("5")}}, kFalse},
    {"len(memo)>0 and real_qty<>dec(memo)", {{"memo", ""}, {"real_qty", dec("5")}}, kFalse},
    {"len(memo)>0 and real_qty<>dec(memo)", {{"real_qty", dec("5")}}, kNull},

    // Finds and filters built by the windows.
    {"upper(item_no)='ABC01'", {{"item_no", "abC01"}}, kTrue},
    {"upper(item_no)='ABC01'", {{"item_no", "abc02"}}, kFalse},
    {"item_no='0001' and branch_no='01' and oper_date='20240315'",
     {{"item_no", "0001"}, {"branch_no", "01"}, {"oper_date", "20240315"}},
     kTrue},
    {"item_no='0001' and branch_no='01' and oper_date='20240315'",
     {{"item_no", "0001"}, {"branch_no", "01"}, {"oper_date", "20240316"}},
     kFalse},
    {"item_no='0001' and branch_no=\t'01'", {{"item_no", "0001"}, {"branch_no", "01"}}, kTrue},
    {"item_no='0001' and branch_no=\t'01'", {{"item_no", "0001"}, {"branch_no", "02"}}, kFalse},
    {"oper_date = '2024-03-15'", {{"oper_date", d(2024, 3, 15)}}, kTrue},
    {"oper_date = '2024-03-15'", {{"oper_date", dt(2024, 3, 15, 0, 0, 0)}}, kTrue},
    {"oper_date = '2024-03-15'", {{"oper_date", dt(2024, 3, 15, 8, 0, 0)}}, kFalse},
    {kReplenishFilter,
     {{"item_clsno", "002"}, {"item_no", "0002"}, {"stock_qty", dec("6")}},
     kTrue},
    {kReplenishFilter,
     {{"item_clsno", "003"}, {"item_no", "0002"}, {"stock_qty", dec("6")}},
     kFalse},
    {kReplenishFilter,
     {{"item_clsno", "001"}, {"item_no", "0003"}, {"stock_qty", dec("6")}},
     kFalse},
    {kReplenishFilter,
     {{"item_clsno", "001"}, {"item_no", "0001"}, {"stock_qty", dec("5")}},
     kFalse},
    {kReplenishFilter, {{"item_clsno", "001"}, {"item_no", "0001"}}, kFalse},
    {"(item_flag = '0') and (item_clsno like '01__')",
     {{"item_flag", "0"}, {"item_clsno", "0101"}},
     kTrue},
    {"(item_flag = '0') and (item_clsno like '01__')",
     {{"item_flag", "0"}, {"item_clsno", "011"}},
     kFalse},
    {"(item_flag = '0') and (item_clsno like '01__')",
     {{"item_flag", "0"}, {"item_clsno", "01012"}},
     kFalse},
    {"(item_flag = '0') and (item_clsno like '01__')",
     {{"item_flag", "0"}, {"item_clsno", "01中文"}},
     kTrue},
    {"(item_flag = '0') and (item_clsno like '01__')",
     {{"item_flag", "1"}, {"item_clsno", "0101"}},
     kFalse},
    {"1=2", {}, kFalse},
    {"if( sell_way = 'B', -1*sale_qnty, sale_qnty )",
     {{"sell_way", "B"}, {"sale_qnty", dec("5")}},
     dec("-5")},
    {"if( sell_way = 'B', -1*sale_qnty, sale_qnty )",
     {{"sell_way", "A"}, {"sale_qnty", dec("5")}},
     dec("5")},
    {"if( sell_way = 'B', -1*sale_qnty, sale_qnty )", {{"sale_qnty", dec("5")}}, dec("5")},

    // Computed fields of reports and the replenishment views.
    {"daysafter( valid_date , today())", {{"valid_date", d(2024, 3, 10)}}, Value(5)},
    {"daysafter( valid_date , today())", {{"valid_date", d(2024, 4, 1)}}, Value(-17)},
    {"round( in_amt / in_qty ,2 )", {{"in_amt", dec("10")}, {"in_qty", dec("3")}}, dec("3.33")},
    {"round( in_amt / in_qty ,2 )", {{"in_amt", dec("10")}, {"in_qty", dec("0")}}, kNull},
    {"round( in_amt / in_qty ,2 )", {{"in_amt", dec("4.01")}, {"in_qty", dec("2")}}, dec("2.01")},
    {"round( in_amt / in_qty ,2 )", {{"in_amt", dec("-4.01")}, {"in_qty", dec("2")}}, dec("-2.01")},
    {"lookupdisplay( supcust_no)", {{"supcust_no", "S01"}}, Value("name of S01")},
    {kAdvice, {{"as_min_max", "1"}, {"max_qty", dec("10")}, {"stock_qty", dec("3")}}, dec("7")},
    {kAdvice, {{"as_min_max", "0"}, {"min_qty", dec("4")}, {"stock_qty", dec("3")}}, dec("1")},
    {kAdvice, {{"as_min_max", "0"}, {"min_qty", dec("2")}, {"stock_qty", dec("3")}}, Value(0)},
    {kProcessFlag, {{"stock_qty", dec("3")}, {"min_qty", dec("4")}}, Value("√")},
    {kProcessFlag, {{"min_qty", dec("0")}}, Value("")},
    {"If ( if(isnull(stock_qty ), 0, stock_qty)  >=  if(isnull( max_qty *  min_qty  ), 0,  max_qty "
     "*  min_qty )   ,'', '√') ",
     {{"stock_qty", dec("1")}},
     Value("")},
    {"if(in_qty=0,0,in_amt/in_qty)  * ( in_qty - real_qty )",
     {{"in_qty", dec("4")}, {"in_amt", dec("10")}, {"real_qty", dec("1")}},
     dec("7.5")},
    {"if(in_qty=0,0,(in_amt/in_qty)*real_qty)", {{"in_qty", dec("0")}}, Value(0)},
    {"'单据小计：'", {}, Value("单据小计：")},
    {"  real_qty  *  orgi_price  ",
     {{"real_qty", dec("1.5")}, {"orgi_price", dec("2.25")}},
     dec("3.375")},

    // Null rules.
    {"in_qty + 1", {}, kNull},
    {"in_qty * 0", {}, kNull},
    {"in_qty = 1", {}, kNull},
    {"in_qty <> 1", {}, kNull},
    {"not (in_qty = 1)", {}, kNull},
    {"1 = 2 and in_qty = 1", {}, kFalse},
    {"in_qty = 1 and 1 = 2", {}, kFalse},
    {"1 = 1 and in_qty = 1", {}, kNull},
    {"1 = 1 or in_qty = 1", {}, kTrue},
    {"in_qty = 1 or 1 = 1", {}, kTrue},
    {"1 = 2 or in_qty = 1", {}, kNull},
    {"in_qty in (1, 2)", {}, kNull},
    {"1 in (2, in_qty)", {}, kNull},
    {"1 in (1, in_qty)", {}, kTrue},
    {"in_qty between 1 and 2", {}, kNull},
    {"item_no like 'a%'", {}, kNull},
    {"'a' + item_no", {}, kNull},
    {"isnull(in_qty + 1)", {}, kTrue},
    {"if(in_qty > 0, 'yes', 'no')", {}, Value("no")},

    // Arithmetic, exact.
    {"1 + 2 * 3", {}, Value(7)},
    {"(1 + 2) * 3", {}, Value(9)},
    {"1 - 2 - 3", {}, Value(-4)},
    {"2 * 3 ^ 2", {}, Value(18)},
    {"2 ^ 10", {}, Value(1024)},
    {"2 ^ -2", {}, dec("0.25")},
    {"2 ^ 0.5", {}, kNull},
    {"-2 ^ 2", {}, Value(4)},
    {"10 / 4", {}, dec("2.5")},
    {"1 / 3", {}, dec("0.333333333333333333")},
    {"1 / 0", {}, kNull},
    {"0.1 + 0.2 = 0.3", {}, kTrue},
    {"in_qty * orgi_price", {{"in_qty", dec("3")}, {"orgi_price", dec("0.1")}}, dec("0.3")},
    {"- in_qty", {{"in_qty", dec("2.5")}}, dec("-2.5")},
    {"+5", {}, Value(5)},
    {"1.5e3", {}, dec("1500")},
    {"123456789012345678901234567890 + 1", {}, dec("123456789012345678901234567891")},
    {"'ab' + 'cd'", {}, Value("abcd")},
    {"item_clsno + ','", {{"item_clsno", "01"}}, Value("01,")},
    {"1 + '2'", {}, Value(3)},
    {"'abc' + 1", {}, kNull},

    // Comparisons across types.
    {"'abc' < 'abd'", {}, kTrue},
    {"'B' > 'a'", {}, kFalse},
    {"5 = '5.0'", {}, kTrue},
    {"'10' > 9", {}, kTrue},
    {"'abc' > 5", {}, kTrue},
    {"2 = 2.00", {}, kTrue},
    {"in_qty >= 2", {{"in_qty", dec("2.0000")}}, kTrue},
    {"valid_date > '2024-03-13 23:59:59'", {{"valid_date", d(2024, 3, 14)}}, kTrue},
    {"valid_date < today()", {{"valid_date", dt(2024, 3, 14, 23, 0, 0)}}, kTrue},
    {"when_at > '10:00'", {{"when_at", t(10, 0, 1)}}, kTrue},
    {"TRUE and not false", {}, kTrue},
    {"flag = true", {{"flag", true}}, kTrue},
    {"3 between 1 and 3", {}, kTrue},
    {"4 not between 1 and 3", {}, kTrue},
    {"'b' in ('a', 'b')", {}, kTrue},
    {"'c' not in ('a', 'b')", {}, kTrue},
    {"'abc' not like 'a_c'", {}, kFalse},
    {"'a%c' like 'a%'", {}, kTrue},
    {"'ABC' like 'abc'", {}, kFalse},
    {"'x' != 'y'", {}, kTrue},
    {"not 1 = 2 and 2 = 2", {}, kTrue},
    {"1 = 1 or 1 = 2 and 1 = 2", {}, kTrue},

    // Names are case-insensitive, blanks and line breaks separate.
    {"IF(Item_No = 'A', 1, 2)", {{"item_no", "A"}}, Value(1)},
    {"ITEM_NO\r\nLIKE 'A%'", {{"item_no", "Ab"}}, kTrue},
    {"/* a note */ 1 + 1", {}, Value(2)},

    // String literals.
    {"'it''s'", {}, Value("it's")},
    {"'a~'b'", {}, Value("a'b")},
    {"\"x~\"y\"", {}, Value("x\"y")},
    {"\"say 'hi'\"", {}, Value("say 'hi'")},
    {"'~~'", {}, Value("~")},
    {"'a~nb'", {}, Value("a\nb")},
    {"''", {}, Value("")},

    // Text functions count characters, not bytes.
    {"len('中文ab')", {}, Value(4)},
    {"len(item_no)", {}, kNull},
    {"mid('中文ab', 2, 2)", {}, Value("文a")},
    {"mid('abcdef', 3)", {}, Value("cdef")},
    {"mid('abc', 5)", {}, Value("")},
    {"left('中文ab', 3)", {}, Value("中文a")},
    {"right('中文ab', 3)", {}, Value("文ab")},
    {"right('ab', 5)", {}, Value("ab")},
    {"pos('abcabc', 'c')", {}, Value(3)},
    {"pos('abcabc', 'c', 4)", {}, Value(6)},
    {"pos('中文abc', 'b')", {}, Value(4)},
    {"pos('abc', 'x')", {}, Value(0)},
    {"pos('abc', 'a', 9)", {}, Value(0)},
    {"replace('abcdef', 2, 3, 'XY')", {}, Value("aXYef")},
    {"fill('ab', 5)", {}, Value("ababa")},
    {"space(3)", {}, Value("   ")},
    {"trim('  a b  ')", {}, Value("a b")},
    {"ltrim('  a ')", {}, Value("a ")},
    {"rtrim('  a ')", {}, Value("  a")},
    {"upper(5)", {}, Value("5")},
    {"lower('ABC中')", {}, Value("abc中")},
    {"match('ABC123', '^[A-Z]+[0-9]+$')", {}, kTrue},
    {"match('abc', '^[0-9]')", {}, kFalse},
    {"match(item_no, item_clsno)", {{"item_no", "a1"}, {"item_clsno", "[0-9]"}}, kTrue},
    {"match(item_no, item_clsno)", {{"item_no", "a1"}, {"item_clsno", "["}}, kNull},

    // Text to number: blank is 0, non-numeric text is null.
    {"number('abc')", {}, kNull},
    {"number('')", {}, Value(0)},
    {"dec('  12.5 ')", {}, dec("12.5")},
    {"dec('1,234.5')", {}, dec("1234.5")},
    {"real(in_qty)", {{"in_qty", dec("2.5")}}, dec("2.5")},
    {"integer('3.7')", {}, Value(3)},
    {"long('-3.7')", {}, Value(-3)},
    {"int(-2.5)", {}, Value(-3)},
    {"isnumber('1.5')", {}, kTrue},
    {"isnumber('1.5x')", {}, kFalse},
    {"isnumber(in_qty)", {{"in_qty", dec("1")}}, kTrue},

    // Numbers.
    {"abs(-2.5)", {}, dec("2.5")},
    {"abs(-3)", {}, Value(3)},
    {"round(2.5, 0)", {}, dec("3")},
    {"round(-2.5, 0)", {}, dec("-3")},
    {"round(1234.5, -2)", {}, dec("1200")},
    {"truncate(2.789, 1)", {}, dec("2.7")},
    {"truncate(-2.789, 2)", {}, dec("-2.78")},
    {"mod(7, 3)", {}, Value(1)},
    {"mod(-7, 3)", {}, Value(-1)},
    {"mod(7.5, 2)", {}, dec("1.5")},
    {"mod(1, 0)", {}, kNull},
    {"ceiling(2.1)", {}, Value(3)},
    {"ceiling(-2.1)", {}, Value(-2)},
    {"floor(-2.1)", {}, Value(-3)},
    {"floor(2)", {}, Value(2)},
    {"sign(-3.5)", {}, Value(-1)},
    {"sign(0)", {}, Value(0)},
    {"max(3, 5.5)", {}, dec("5.5")},
    {"min('b', 'a')", {}, Value("a")},
    {"max(1, in_qty)", {}, kNull},
    {"rgb(255, 0, 0)", {}, Value(255)},
    {"rgb(0, 0, 255)", {}, Value(16711680)},

    // string() with formats.
    {"string(1234.5, '#,##0.00')", {}, Value("1,234.50")},
    {"string(-1234.567, '#,##0.00')", {}, Value("-1,234.57")},
    {"string(1234567, '#,##0')", {}, Value("1,234,567")},
    {"string(0.5, '0.00')", {}, Value("0.50")},
    {"string(0.5, '#,###.00')", {}, Value(".50")},
    {"string(0.1, '0.##')", {}, Value("0.1")},
    {"string(3, '0.##')", {}, Value("3")},
    {"string(-5, '0.00;(0.00)')", {}, Value("(5.00)")},
    {"string(0.25, '0%')", {}, Value("25%")},
    {"string(12)", {}, Value("12")},
    {"string(in_qty)", {}, kNull},
    {"string(valid_date, 'yyyy-mm-dd')", {{"valid_date", d(2024, 3, 5)}}, Value("2024-03-05")},
    {"string(valid_date, 'yyyymmdd')", {{"valid_date", d(2024, 3, 5)}}, Value("20240305")},
    {"string(valid_date, 'yyyy-mm-dd hh:mm:ss')",
     {{"valid_date", dt(2024, 3, 5, 8, 9, 10)}},
     Value("2024-03-05 08:09:10")},
    {"string(valid_date, 'yyyy/mm/dd hh:mm')",
     {{"valid_date", dt(2024, 3, 5, 8, 9, 10)}},
     Value("2024/03/05 08:09")},
    {"string(valid_date)", {{"valid_date", d(2024, 3, 5)}}, Value("2024-03-05")},
    {"string(today(), 'yyyymm')", {}, Value("202403")},

    // Dates and times.
    {"today()", {}, d(2024, 3, 15)},
    {"now()", {}, dt(2024, 3, 15, 10, 20, 30)},
    {"date('2024-03-05')", {}, d(2024, 3, 5)},
    {"date('20240305')", {}, d(2024, 3, 5)},
    {"date('2024-03-05 10:00:00')", {}, d(2024, 3, 5)},
    {"date('xx')", {}, kNull},
    {"date(2024, 2, 29)", {}, d(2024, 2, 29)},
    {"date(2023, 2, 29)", {}, kNull},
    {"datetime('2024-03-05')", {}, dt(2024, 3, 5, 0, 0, 0)},
    {"datetime(today(), time('08:30:00'))", {}, dt(2024, 3, 15, 8, 30, 0)},
    {"time('08:09:10')", {}, t(8, 9, 10)},
    {"time(now())", {}, t(10, 20, 30)},
    {"year(valid_date) * 10000 + month(valid_date) * 100 + day(valid_date)",
     {{"valid_date", d(2024, 3, 5)}},
     Value(20240305)},
    {"hour(now()) * 10000 + minute(now()) * 100 + second(now())", {}, Value(102030)},
    {"relativedate(valid_date, 30)", {{"valid_date", d(2024, 2, 15)}}, d(2024, 3, 16)},
    {"relativedate('2024-01-01', -1)", {}, d(2023, 12, 31)},
    {"relativetime(time('23:59:00'), 120)", {}, t(23, 59, 59)},
    {"relativetime(time('10:00:00'), 90)", {}, t(10, 1, 30)},
    {"relativetime(now(), 3600)", {}, dt(2024, 3, 15, 11, 20, 30)},
    {"secondsafter(time('10:00:00'), time('10:01:30'))", {}, Value(90)},
    {"daynumber(date('2024-03-17'))", {}, Value(1)},
    {"dayname(date('2024-03-16'))", {}, Value("Saturday")},
    {"isdate('2024-02-29')", {}, kTrue},
    {"isdate('2023-02-29')", {}, kFalse},
    {"isdate(valid_date)", {{"valid_date", d(2024, 3, 5)}}, kTrue},

    // case().
    {"case(item_flag when '0' then 'zero' when '1', '2' then 'some' else 'other')",
     {{"item_flag", "2"}},
     Value("some")},
    {"case(item_flag when '0' then 'zero' when '1', '2' then 'some' else 'other')",
     {{"item_flag", "9"}},
     Value("other")},
    {"case(in_qty when 1 to 5 then 'low' when is > 5 then 'high' else 'none')",
     {{"in_qty", dec("5")}},
     Value("low")},
    {"case(in_qty when 1 to 5 then 'low' when is > 5 then 'high' else 'none')",
     {{"in_qty", dec("7")}},
     Value("high")},
    {"case(in_qty when 1 to 5 then 'low' when is > 5 then 'high')", {}, kNull},

    // The grid.
    {"getrow()", {}, Value(1)},
    {"rowcount()", {}, Value(1)},
    {"currentrow()", {}, Value(1)},
};

// For each case the steps are: build a grid, fill row 1, parse, bind, evaluate, then check test()
// against the truth of the same value.
TEST(ExpressionEvaluate, CasesOfTheSystem) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.expr);
        // A new grid per case keeps values set by an earlier case out of later ones.
        TestGrid grid(kColumns);
        // The first row added is row 1, which the getrow(), rowcount() and currentrow() cases
        // expect.
        long row = grid.addRow();
        for (const auto& [name, value] : c.row) grid.set(row, name, value);
        // Assigned on every case, so a case without edit text resets gettext() to null.
        grid.edit = c.edit;
        // Parsing only builds the tree; column names are resolved later by bind, so an unknown
        // name would surface at bind, not here.
        auto parsed = Expression::parse(c.expr);
        ASSERT_TRUE(parsed) << parsed.message();
        // The assertion above guarantees a parsed value; nullptr is only the fallback of valueOr.
        auto e = parsed.valueOr(nullptr);
        {
            // bind must precede evaluate; it ties each column name to its position in this grid.
            const Status bound = e->bind(grid);
            ASSERT_TRUE(bound.ok()) << bound.message();
        }
        // The row number is passed explicitly, and evaluate reads that row rather than any current
        // row of the grid.
        Value got = e->evaluate(grid, row);
        EXPECT_TRUE(sameValue(got, c.expected))
            << "got " << show(got) << ", expected " << show(c.expected);
        // test() is true exactly when the value is true or a non-zero number.
        const bool isTrue = (got.type() == ValueType::Boolean && got.boolean()) ||
                            (got.isNumber() && Value::compare(got, Value(0)) != 0);
        // Checked for every case, including those whose value is text or a date, for which test()
        // must be false.
        EXPECT_EQ(e->test(grid, row), isTrue);
    }
}

// A column can be referenced simply by its name inside another expression, such as a computed
// amount column here.
TEST(ExpressionEvaluate, ComputedFieldReadsAnotherByName) {
    TestGrid grid({"orgi_price", "in_qty", "tax", "c_sub_amount"});
    long row = grid.addRow();
    // 11.7 * 0.17 / (1 + 0.17) = 1.989 / 1.17 = 1.7 exactly, since the arithmetic is decimal.
    grid.set(row, "c_sub_amount", dec("11.7"));
    grid.set(row, "tax", dec("0.17"));
    // compile parses and binds in one call against the given grid.
    auto e = Expression::compile("c_sub_amount * tax / (1+tax)", grid).valueOr(nullptr);
    ASSERT_TRUE(e);
    EXPECT_TRUE(sameValue(e->evaluate(grid, row), dec("1.7")));
}

// Functions such as getrow() report the row passed to evaluate or test, not a fixed one.
TEST(ExpressionEvaluate, RowArgumentSelectsTheRow) {
    TestGrid grid({"item_no"});
    // Rows 1, 2 and 3 hold A, B and C, so only row 2 satisfies both terms.
    for (const char* code : {"A", "B", "C"}) grid.set(grid.addRow(), "item_no", code);
    auto e = Expression::compile("item_no = 'B' and getrow() = 2", grid).valueOr(nullptr);
    ASSERT_TRUE(e);
    EXPECT_FALSE(e->test(grid, 1));
    EXPECT_TRUE(e->test(grid, 2));
    EXPECT_FALSE(e->test(grid, 3));
}

// referencedColumns lists each column once, in order of first appearance: in_qty, which appears
// twice, is listed once before orgi_price.
TEST(ExpressionEvaluate, ReferencedColumnsAndText) {
    TestGrid grid(kColumns);
    auto e = Expression::compile("in_qty * orgi_price + in_qty", grid).valueOr(nullptr);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->referencedColumns(),
              (std::vector<int>{grid.columnIndex("in_qty"), grid.columnIndex("orgi_price")}));
    // text() gives back the source exactly as given, spacing included.
    EXPECT_EQ(e->text(), "in_qty * orgi_price + in_qty");
    // No aggregate function appears in this expression, so hasAggregate must be false.
    EXPECT_FALSE(e->hasAggregate());
}

// Binding again replaces the column positions resolved by the earlier bind.
TEST(ExpressionEvaluate, RebindFollowsTheScope) {
    TestGrid first({"a", "b"});
    // The same names in the opposite order: "b" is column 1 in first and column 0 in second.
    TestGrid second({"b", "a"});
    first.set(first.addRow(), "b", Value(1));
    second.set(second.addRow(), "b", Value(2));
    auto e = Expression::compile("b", first).valueOr(nullptr);
    ASSERT_TRUE(e);
    EXPECT_TRUE(sameValue(e->evaluate(first, 1), Value(1)));
    // Without this rebind the expression would still read the position resolved against first and
    // so miss the "b" column of second.
    ASSERT_TRUE(e->bind(second).ok());
    EXPECT_TRUE(sameValue(e->evaluate(second, 1), Value(2)));
}

}  // namespace
}  // namespace host::expr::testing

namespace host::expr::testing {
namespace {

// The comparison a grid's find index relies on is the one `=` evaluates.
TEST(ExpressionCompare, AgreesWithTheOperators) {
    // a and b are compared once through compare() and once through "a = b" on a grid row; both
    // must agree.
    struct CompareCase {
        Value a, b;
        // The sign of the comparison, or nullopt when either side is null.
        std::optional<int> expected;
    } cases[] = {
        {dec("5.00"), Value(5), 0},
        {Value("5"), Value(5), 0},
        {Value(Date{2024, 3, 15}), Value("2024-03-15"), 0},
        {Value(Date{2024, 3, 15}), Value("20240316"), -1},
        {Value("b"), Value("a"), 1},
        {Value(), Value(1), std::nullopt},
        {Value(1), Value(), std::nullopt},
    };
    // A single row is reused; each case overwrites both cells before testing.
    TestGrid grid({"a", "b"});
    long row = grid.addRow();
    auto eq = Expression::compile("a = b", grid).valueOr(nullptr);
    ASSERT_TRUE(eq);
    for (const auto& c : cases) {
        SCOPED_TRACE(show(c.a) + " vs " + show(c.b));
        // The cases span all the outcomes: 5.00 equals 5 and "5", a date equals its text form, a
        // date is less than a later text date, "b" is greater than "a", and null against anything
        // gives no order.
        EXPECT_EQ(compare(c.a, c.b), c.expected);
        grid.set(row, "a", c.a);
        grid.set(row, "b", c.b);
        // A nullopt expectation is unequal to 0, so the null cases require test() to be false.
        EXPECT_EQ(eq->test(grid, row), c.expected == 0);
    }
}

}  // namespace
}  // namespace host::expr::testing
