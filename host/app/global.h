#pragma once
// gvar: the host's global object (type pub_u_global). The windows read it;
// only the login and the settings loader fill it.
//
// Where each field comes from:
//   operinfo, g_branch_no   the login (operator code and name, chosen warehouse)
//   initfile                the ini file the application was started with
//   every setting below     ini file, section "app_env", key of the field's name;
//                           when the key is missing there, the system variable of
//                           the same name; when both are missing, the default.
//
//   field                 type    default      meaning
//   apptitle              text    "进销存管理"   title of the message boxes
//   appname               text    "jxc"        title of two messages
//   appdir                text    ""           application directory
//   gs_cust_version       text    ""           client edition code ("vrlq" switches rules)
//   stock_check           bool    false        stock check on outgoing document lines
//   remove_pricetype      int     0            price source of a transfer's sending price
//   remove_pricetype1     int     0            price source of a transfer's receiving price
//   item_valid_day        int     0            days of validity of a new line (0: none)
//   query_day             int     30           look-back of the source document lists
//   numbermask            text    "#0.00"      display mask of quantities written as text
//   moneymask             text    "#0.00"      display mask of amounts written as text
//   gs_prompt_after_save  text    "0"          "1": no approve-now question after a save
//   gl_itm_cls_nolen      int     2            characters per level of an item class code
//
// Booleans read "1", "true", "yes", "y", "on" (any case) as true, anything else
// as false; a number that does not read keeps the default.

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace host::app {

struct pub_s_operinfo {
    std::string operid;
    std::string opername;
};

// Looks a setting up by name; nullopt when the store does not have it.
using SettingLookup = std::function<std::optional<std::string>(std::string_view name)>;

class Global {
  public:
    std::string apptitle = "进销存管理";
    std::string appname = "jxc";
    std::string appdir;
    std::string initfile;
    pub_s_operinfo operinfo;
    std::string g_branch_no;

    std::string gs_cust_version;
    bool stock_check = false;
    int remove_pricetype = 0;
    int remove_pricetype1 = 0;
    int item_valid_day = 0;
    int query_day = 30;
    std::string numbermask = "#0.00";
    std::string moneymask = "#0.00";
    std::string gs_prompt_after_save = "0";
    int gl_itm_cls_nolen = 2;

    // Reads every setting field through `lookups`, the first store that has a
    // key winning; fields no store has keep their current value.
    void applySettings(std::initializer_list<SettingLookup> lookups);
};

using pub_u_global = Global;

}  // namespace host::app
