-- System: operators and their rights, system variables, sheet-number
-- counters, movement-letter names, saved grid layouts.

CREATE TABLE IF NOT EXISTS sa_t_operator_i (
    oper_id      varchar(4)  NOT NULL PRIMARY KEY,
    oper_name    varchar(10),
    oper_pw      text,        -- crypt(3) hash string, never the password itself
    branch_no    varchar(6),
    oper_status  varchar(1)     DEFAULT '1',  -- '1' enabled, '0' disabled
    memo         varchar(60)
);

-- Rights of an operator per window class; grant_flag '1' lets the window open.
CREATE TABLE IF NOT EXISTS sa_t_oper_grant (
    oper_id    varchar(4)  NOT NULL,
    win_name   varchar(40) NOT NULL,
    grant_flag varchar(1)     DEFAULT '1',
    PRIMARY KEY (oper_id, win_name)
);

-- System variables, read and written by name ("pd_stock", "day_settle", ...).
CREATE TABLE IF NOT EXISTS sys_t_system (
    var_name  varchar(40) NOT NULL PRIMARY KEY,
    var_value varchar(255),
    var_memo  varchar(60)
);

-- Sheet-number counters: the last number given per kind and prefix (the date
-- or the branch part of the number).
CREATE TABLE IF NOT EXISTS sys_t_sheet_no (
    sheet_kind varchar(2)     NOT NULL,
    prefix     varchar(12) NOT NULL DEFAULT '',
    last_no    integer     NOT NULL DEFAULT 0,
    PRIMARY KEY (sheet_kind, prefix)
);

-- Names of the movement letters.
CREATE TABLE IF NOT EXISTS sys_t_trans_code (
    trans_no   varchar(1)     NOT NULL PRIMARY KEY,
    trans_name varchar(20)
);

-- Saved grid layouts.
CREATE TABLE IF NOT EXISTS sys_t_sheet_master_info (
    main_name     varchar(40) NOT NULL,
    template_name varchar(40) NOT NULL,
    type_flag     varchar(1),
    memo          varchar(60),
    PRIMARY KEY (main_name, template_name)
);

CREATE TABLE IF NOT EXISTS sys_t_sheet_detail_info (
    main_name         varchar(40) NOT NULL,
    template_name     varchar(40) NOT NULL,
    column_code       varchar(40) NOT NULL,
    head_name         varchar(40),
    head_code         varchar(40),
    display_flag      varchar(1)     DEFAULT '1',
    x                 integer,
    y                 integer,
    width             integer,
    height            integer,
    print_flag        varchar(1)     DEFAULT '1',
    masterdetail_flag varchar(1),
    order_no          integer,
    font              varchar(40),
    fontsize          integer,
    other_property    varchar(255),
    PRIMARY KEY (main_name, template_name, column_code)
);

-- Version of this schema in the database, for migrations (one row).
CREATE TABLE IF NOT EXISTS sys_t_schema_version (
    id          integer NOT NULL PRIMARY KEY CHECK (id = 1),
    version     integer NOT NULL
);
