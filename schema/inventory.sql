-- Inventory: stock documents and their lines, the stock flow, branch stock,
-- count sheets and the branch stock backup, supplier receipt batches and the
-- monthly stock figures.

-- Header of every stock document ("PI", "GI", "RO", "RI", "JO", "KO", "OO", "IO").
CREATE TABLE IF NOT EXISTS ic_t_inout_store_master (
    sheet_no     varchar(14)    NOT NULL PRIMARY KEY,
    trans_no     varchar(1),
    db_no        varchar(1),
    voucher_no   varchar(14),
    supcust_no   varchar(8),
    total_amount numeric(16,4) DEFAULT 0,
    inout_amount numeric(16,4) DEFAULT 0,
    approve_flag varchar(1)     DEFAULT '0',
    oper_date    timestamp,
    oper_id      varchar(4),
    branch_no    varchar(6),
    d_branch_no  varchar(6),
    pay_date     timestamp,
    other1       varchar(20),
    other2       varchar(20),
    other3       varchar(20),
    display_flag varchar(1)     DEFAULT '1',
    work_date    timestamp,
    coin_no      varchar(3)  DEFAULT 'RMB',
    pay_way      varchar(2),
    tax_amount   numeric(16,4) DEFAULT 0,
    discount     numeric(16,4) DEFAULT 0,
    confirm_man  varchar(4),   -- operator who approved the document
    confirm_date timestamp      -- when it was approved
);
CREATE INDEX IF NOT EXISTS ix_ic_t_inout_store_master_date
    ON ic_t_inout_store_master (oper_date, trans_no);
CREATE INDEX IF NOT EXISTS ix_ic_t_inout_store_master_supcust
    ON ic_t_inout_store_master (supcust_no);

-- Lines of the stock documents, in order of entry (flow_id).
CREATE TABLE IF NOT EXISTS ic_t_inout_store_detail (
    flow_id     INTEGER PRIMARY KEY AUTOINCREMENT,
    sheet_no    varchar(14)    NOT NULL,
    item_no     varchar(13),
    unit_no     varchar(4),
    unit_factor numeric(16,2) DEFAULT 1,
    in_qty      numeric(16,4) DEFAULT 0,
    valid_price numeric(16,4) DEFAULT 0,
    orgi_price  numeric(16,4) DEFAULT 0,
    sub_amount  numeric(16,4) DEFAULT 0,
    tax         numeric(16,4) DEFAULT 0,
    is_tax      varchar(1)     DEFAULT '0',
    valid_date  timestamp,
    other1      varchar(20),
    other2      varchar(20),
    other3      varchar(20)
);
CREATE INDEX IF NOT EXISTS ix_ic_t_inout_store_detail_sheet
    ON ic_t_inout_store_detail (sheet_no, flow_id);
CREATE INDEX IF NOT EXISTS ix_ic_t_inout_store_detail_item
    ON ic_t_inout_store_detail (item_no, flow_id);

-- The stock flow: one row per movement of one item in one warehouse.
-- sheet_no is the row's own serial; voucher_no names the document.
CREATE TABLE IF NOT EXISTS ic_t_flow (
    sheet_no     INTEGER PRIMARY KEY AUTOINCREMENT,
    voucher_no   varchar(14),
    trans_no     varchar(1),
    db_no        varchar(1),
    branch_no    varchar(6),
    d_branch_no  varchar(6),
    supcust_no   varchar(8),
    item_no      varchar(13),
    oper_date    timestamp,
    real_qty     numeric(16,4) DEFAULT 0,
    in_price     numeric(16,4) DEFAULT 0,
    sale_price   numeric(16,4) DEFAULT 0,
    sheet_amount numeric(16,4) DEFAULT 0,
    memo         varchar(20),
    oper_id      varchar(4)
);
CREATE INDEX IF NOT EXISTS ix_ic_t_flow_branch_item_date ON ic_t_flow (branch_no, item_no, oper_date);
CREATE INDEX IF NOT EXISTS ix_ic_t_flow_voucher ON ic_t_flow (voucher_no);
CREATE INDEX IF NOT EXISTS ix_ic_t_flow_date_trans ON ic_t_flow (oper_date, trans_no);
CREATE INDEX IF NOT EXISTS ix_ic_t_flow_supcust_date ON ic_t_flow (supcust_no, oper_date);

-- Book stock and cost price per warehouse and item.
CREATE TABLE IF NOT EXISTS ic_t_branch_stock (
    branch_no    varchar(6)     NOT NULL,
    item_no      varchar(13) NOT NULL,
    stock_qty    numeric(16,4) DEFAULT 0,
    cost_price   numeric(16,4) DEFAULT 0,
    display_flag varchar(1)     DEFAULT '1',
    PRIMARY KEY (branch_no, item_no)
);
CREATE INDEX IF NOT EXISTS ix_ic_t_branch_stock_item ON ic_t_branch_stock (item_no, branch_no);

-- Count sheet header ("PD"); meno holds the batch of the count, trimmed of
-- every Unicode blank. count_no: the count the sheet belongs to
-- (ic_t_check_count, the number of the count's first sheet; null: stored
-- without one, it counts with the other sheets of its warehouse and batch
-- stored without one).
CREATE TABLE IF NOT EXISTS ic_t_check_master (
    sheet_no     varchar(14)    NOT NULL PRIMARY KEY,
    approve_flag varchar(1)     DEFAULT '0',
    oper_date    timestamp,
    oper_id      varchar(4),
    branch_no    varchar(6),
    meno         varchar(50),
    check_date   timestamp,
    confirm_man  varchar(4),
    confirm_date timestamp,
    count_no     varchar(14)
);
CREATE INDEX IF NOT EXISTS ix_ic_t_check_master_branch_meno ON ic_t_check_master (branch_no, meno);
CREATE INDEX IF NOT EXISTS ix_ic_t_check_master_count ON ic_t_check_master (count_no);
CREATE INDEX IF NOT EXISTS ix_ic_t_check_master_date ON ic_t_check_master (check_date);

-- Count sheet lines.
CREATE TABLE IF NOT EXISTS ic_t_check_detail (
    flow_id     INTEGER PRIMARY KEY AUTOINCREMENT,
    sheet_no    varchar(14)    NOT NULL,
    item_no     varchar(13),
    real_qty    numeric(16,4) DEFAULT 0,
    in_price    numeric(16,4) DEFAULT 0,
    sale_price  numeric(16,4) DEFAULT 0,
    stock_qty   numeric(16,4) DEFAULT 0,
    balance_qty numeric(16,4) DEFAULT 0,
    memo        varchar(40)
);
CREATE INDEX IF NOT EXISTS ix_ic_t_check_detail_sheet ON ic_t_check_detail (sheet_no, flow_id);
CREATE INDEX IF NOT EXISTS ix_ic_t_check_detail_item ON ic_t_check_detail (item_no);

-- One count: the count sheets of one warehouse and batch that the operator
-- counts together, named by the number of the sheet that began it.
-- begin_date: the count date of that sheet (the day the count began);
-- bak_date: when the count's backup of the warehouse's branch stock
-- (ic_t_check_bak) was taken, as the count began (null: the count has none,
-- it was begun by an earlier version or a later count of the warehouse took
-- its place); bak_flow: the last stock flow row (ic_t_flow.sheet_no) then,
-- so that every later row is a movement after the backup; restore_date: when
-- the restore undid the count (null: not restored), which ends it.
CREATE TABLE IF NOT EXISTS ic_t_check_count (
    count_no     varchar(14)    NOT NULL PRIMARY KEY,
    branch_no    varchar(6)     NOT NULL,
    meno         varchar(50),
    begin_date   timestamp,
    bak_date     timestamp,
    bak_flow     bigint,
    restore_date timestamp
);
CREATE INDEX IF NOT EXISTS ix_ic_t_check_count_branch ON ic_t_check_count (branch_no, begin_date);

-- A count's backup: the branch stock of its warehouse, quantity and cost
-- price (null: unknown), as it stood before the count began; the restore
-- puts it back. Only the latest count of a warehouse keeps its rows.
CREATE TABLE IF NOT EXISTS ic_t_check_bak (
    count_no   varchar(14)    NOT NULL,
    branch_no  varchar(6)     NOT NULL,
    item_no    varchar(13) NOT NULL,
    stock_qty  numeric(16,4) DEFAULT 0,
    cost_price numeric(16,4),
    PRIMARY KEY (count_no, item_no)
);
CREATE INDEX IF NOT EXISTS ix_ic_t_check_bak_branch ON ic_t_check_bak (branch_no);

-- Received batches of suppliers' items.
CREATE TABLE IF NOT EXISTS ic_t_sup_flow (
    flow_no     INTEGER PRIMARY KEY AUTOINCREMENT,
    sheet_no    varchar(14),
    supcust_no  varchar(8),
    branch_no   varchar(6),
    item_no     varchar(13),
    in_qty      numeric(16,4) DEFAULT 0,
    in_amount   numeric(16,4) DEFAULT 0,
    sale_qty    numeric(16,4) DEFAULT 0,
    sale_amount numeric(16,4) DEFAULT 0,
    oper_date   timestamp,
    valid_date  timestamp,
    oper_id     varchar(4),
    memo        varchar(20)
);
CREATE INDEX IF NOT EXISTS ix_ic_t_sup_flow_sup_date ON ic_t_sup_flow (supcust_no, oper_date);
CREATE INDEX IF NOT EXISTS ix_ic_t_sup_flow_item ON ic_t_sup_flow (branch_no, item_no);

-- Monthly stock figures per warehouse, item and month.
CREATE TABLE IF NOT EXISTS ic_t_stock_settle_info (
    branch_no       varchar(6)     NOT NULL,
    item_no         varchar(13) NOT NULL,
    year_month      varchar(6)     NOT NULL,
    settle_date     timestamp,
    ini_qty         numeric(16,2) DEFAULT 0,
    purchase_inqty  numeric(16,2) DEFAULT 0,
    cust_rtn_inqty  numeric(16,2) DEFAULT 0,
    sup_send_inqty  numeric(16,2) DEFAULT 0,
    other_inqty     numeric(16,2) DEFAULT 0,
    sales_outqty    numeric(16,2) DEFAULT 0,
    sup_rtn_outqty  numeric(16,2) DEFAULT 0,
    lingyong_outqty numeric(16,2) DEFAULT 0,
    baosun_outqty   numeric(16,2) DEFAULT 0,
    other_outqty    numeric(16,2) DEFAULT 0,
    redeploy_inqty  numeric(16,2) DEFAULT 0,
    check_qty       numeric(16,2) DEFAULT 0,
    avg_costprice   numeric(16,2) DEFAULT 0,
    PRIMARY KEY (branch_no, item_no, year_month)
);
CREATE INDEX IF NOT EXISTS ix_ic_t_stock_settle_info_date ON ic_t_stock_settle_info (settle_date);
