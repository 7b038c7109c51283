-- Price change sheets ("PA").

CREATE TABLE IF NOT EXISTS pm_t_flow_main (
    sheet_no     varchar(14)    NOT NULL PRIMARY KEY,
    price_type   varchar(1),    -- '0' purchase, '1' wholesale, '2'/'3'/'5' retail, '4' member price
    branch_no    varchar(6),
    oper_date    timestamp,
    oper_id      varchar(4),
    approve_flag varchar(1)     DEFAULT '0',
    memo         varchar(60)
);
CREATE INDEX IF NOT EXISTS ix_pm_t_flow_main_date ON pm_t_flow_main (oper_date);

-- The table's name is kept as the system spells it.
CREATE TABLE IF NOT EXISTS pm_t_price_flow_detial (
    flow_id    INTEGER PRIMARY KEY AUTOINCREMENT,
    sheet_no   varchar(14)    NOT NULL,
    item_no    varchar(13),
    old_price  numeric(16,4) DEFAULT 0,
    new_price  numeric(16,4) DEFAULT 0,
    buy_qnty   numeric(16,4) DEFAULT 0,
    price_type varchar(1)
);
CREATE INDEX IF NOT EXISTS ix_pm_t_price_flow_detial_sheet ON pm_t_price_flow_detial (sheet_no);
CREATE INDEX IF NOT EXISTS ix_pm_t_price_flow_detial_item ON pm_t_price_flow_detial (item_no, sheet_no);
