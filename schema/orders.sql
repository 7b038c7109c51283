-- Purchase orders ("PO", trans_no 'P').

CREATE TABLE IF NOT EXISTS co_t_order_main (
    sheet_no     varchar(14)    NOT NULL PRIMARY KEY,
    trans_no     varchar(1)     DEFAULT 'P',
    sup_no       varchar(8),
    branch_no    varchar(6),
    total_amount numeric(16,4) DEFAULT 0,
    memo         varchar(60),
    approve_flag varchar(1)     DEFAULT '0',
    oper_date    timestamp,
    oper_id      varchar(4),
    valid_date   timestamp,
    order_status varchar(1)     DEFAULT '0',  -- '2' fully received, '1' partly received
    coin_code    varchar(3)  DEFAULT 'RMB',
    sale_way     varchar(1)     DEFAULT 'A',
    order_man    varchar(4),
    p_sheet_no   varchar(14),
    other1       varchar(20),
    confirm_man  varchar(4),
    confirm_date timestamp
);
CREATE INDEX IF NOT EXISTS ix_co_t_order_main_date ON co_t_order_main (oper_date, approve_flag);
CREATE INDEX IF NOT EXISTS ix_co_t_order_main_sup ON co_t_order_main (sup_no);

CREATE TABLE IF NOT EXISTS co_t_order_child (
    flow_id    INTEGER PRIMARY KEY AUTOINCREMENT,
    sheet_no   varchar(14)    NOT NULL,
    item_no    varchar(13),
    unit_no    varchar(4),
    order_qnty numeric(16,4) DEFAULT 0,
    in_price   numeric(16,4) DEFAULT 0,
    sub_amount numeric(16,4) DEFAULT 0,
    tax_rate   numeric(16,4) DEFAULT 0,
    other1     varchar(20),
    other2     varchar(20),
    other3     varchar(20)
);
CREATE INDEX IF NOT EXISTS ix_co_t_order_child_sheet ON co_t_order_child (sheet_no, flow_id);
