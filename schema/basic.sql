-- Basic information: items, item classes, bar codes, prices, warehouses,
-- currencies, suppliers and customers.

CREATE TABLE IF NOT EXISTS bi_t_item_cls (
    item_clsno   varchar(6)  NOT NULL,
    item_clsname varchar(20),
    item_flag    varchar(1)     NOT NULL DEFAULT '0',  -- '0' class tree, '1'/'2' further code lists
    counter_flag varchar(1),                           -- 'C' counter class
    cls_parent   varchar(6),                        -- parent class ('' at the top level)
    display_flag varchar(1)     DEFAULT '1',
    PRIMARY KEY (item_clsno, item_flag)
);

CREATE TABLE IF NOT EXISTS bi_t_item_info (
    item_no      varchar(13) NOT NULL PRIMARY KEY,
    item_subno   varchar(15),
    item_name    varchar(40),
    item_subname varchar(20),
    py_str       varchar(40),
    item_size    varchar(20),
    unit_no      varchar(4),
    item_clsno   varchar(6),
    item_brand   varchar(6),
    sup_no       varchar(20),
    price        numeric(16,4) DEFAULT 0,
    base_price   numeric(16,4) DEFAULT 0,
    sale_price   numeric(16,4) DEFAULT 0,
    vip_price    numeric(16,4) DEFAULT 0,
    num1         numeric(16,4) DEFAULT 0,
    num2         numeric(16,4) DEFAULT 0,
    product_area varchar(18),
    other1       varchar(20),
    other2       varchar(20),
    other3       varchar(20),
    display_flag varchar(1)     DEFAULT '1',
    build_date   timestamp
);
CREATE INDEX IF NOT EXISTS ix_bi_t_item_info_subno ON bi_t_item_info (item_subno);
CREATE INDEX IF NOT EXISTS ix_bi_t_item_info_clsno ON bi_t_item_info (item_clsno);
CREATE INDEX IF NOT EXISTS ix_bi_t_item_info_sup_no ON bi_t_item_info (sup_no);

CREATE TABLE IF NOT EXISTS bi_t_item_multi_barcode (
    item_barcode varchar(20) NOT NULL,
    item_no      varchar(13) NOT NULL,
    bar_flag     varchar(1)     DEFAULT '1',  -- '1' second code of one item, '2' one code of several items
    PRIMARY KEY (item_barcode, item_no)
);
CREATE INDEX IF NOT EXISTS ix_bi_t_item_multi_barcode_item ON bi_t_item_multi_barcode (item_no);

CREATE TABLE IF NOT EXISTS bi_t_item_price (
    branch_no  varchar(6)     NOT NULL,
    item_no    varchar(13) NOT NULL,
    sale_price numeric(16,4),
    vip_price  numeric(16,4),
    PRIMARY KEY (branch_no, item_no)
);

CREATE TABLE IF NOT EXISTS bi_t_cust_price (
    cust_id   varchar(8)  NOT NULL,
    item_no   varchar(13) NOT NULL,
    new_price numeric(16,4),
    discount  numeric(16,4),
    PRIMARY KEY (cust_id, item_no)
);

CREATE TABLE IF NOT EXISTS bi_t_branch_info (
    branch_no    varchar(6)     NOT NULL PRIMARY KEY,
    branch_name  varchar(30),
    branch_type  varchar(1)     DEFAULT '1',  -- '0' head office, '1' store, '2' warehouse
    branch_man   varchar(20),
    branch_tel   varchar(20),
    branch_addr  varchar(60),
    display_flag varchar(1)     DEFAULT '1'
);

CREATE TABLE IF NOT EXISTS bi_t_currency_info (
    coin_no   varchar(3)  NOT NULL PRIMARY KEY,
    coin_name varchar(20),
    coin_rate numeric(16,4) DEFAULT 1
);

CREATE TABLE IF NOT EXISTS bi_t_supcust_info (
    supcust_no     varchar(8)  NOT NULL PRIMARY KEY,
    supcust_flag   varchar(1)     NOT NULL DEFAULT 'S',  -- 'S' supplier, 'C' customer
    sup_name       varchar(30),
    sup_man        varchar(20),
    sup_addr       varchar(60),
    zip            varchar(10),
    sup_tel        varchar(20),
    sup_fax        varchar(20),
    check_out_flag varchar(1)     DEFAULT '0',  -- '0'/'3' on receipt, '1' after check_out_day days, '2' day check_out_date of next month
    check_out_date numeric(16,4) DEFAULT 0,
    check_out_day  numeric(16,4) DEFAULT 0,
    other1         varchar(20),
    other2         varchar(20),
    other3         varchar(20),  -- date of the last supplier settlement, yyyy-mm-dd
    display_flag   varchar(1)     DEFAULT '1'
);
CREATE INDEX IF NOT EXISTS ix_bi_t_supcust_info_flag ON bi_t_supcust_info (supcust_flag, supcust_no);
