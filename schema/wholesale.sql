-- Wholesale sales sheets.

CREATE TABLE IF NOT EXISTS sm_t_salesheet (
    sheet_no     varchar(14)    NOT NULL PRIMARY KEY,
    trans_no     varchar(1)     DEFAULT 'I',
    cust_no      varchar(8),
    branch_no    varchar(6),
    oper_date    timestamp,
    total_amount numeric(16,4) DEFAULT 0,
    oper_id      varchar(4),
    approve_flag varchar(1)     DEFAULT '0',
    memo         varchar(60),
    confirm_man  varchar(4),
    confirm_date timestamp
);
CREATE INDEX IF NOT EXISTS ix_sm_t_salesheet_date ON sm_t_salesheet (oper_date, approve_flag);
CREATE INDEX IF NOT EXISTS ix_sm_t_salesheet_cust ON sm_t_salesheet (cust_no);

CREATE TABLE IF NOT EXISTS sm_t_salesheet_detail (
    flow_id    INTEGER PRIMARY KEY AUTOINCREMENT,
    sheet_no   varchar(14)    NOT NULL,
    item_no    varchar(13),
    unit_no    varchar(4),
    sale_qnty  numeric(16,4) DEFAULT 0,
    sale_price numeric(16,4) DEFAULT 0,
    real_price numeric(16,4) DEFAULT 0,
    sale_money numeric(16,4) DEFAULT 0
);
CREATE INDEX IF NOT EXISTS ix_sm_t_salesheet_detail_sheet ON sm_t_salesheet_detail (sheet_no, flow_id);
CREATE INDEX IF NOT EXISTS ix_sm_t_salesheet_detail_item ON sm_t_salesheet_detail (item_no);
