-- Settlement results: daily and period summaries per warehouse and item,
-- and the supplier settlement per supplier, period, warehouse and item.

-- Daily summary; oper_date is the day "yyyy-mm-dd". The key leads with the
-- day: a settlement's rows of a new day go to the end of the key index
-- instead of onto every page of it, and a range's stored keys are read from
-- the key index alone. Every reader reads a range of days; an index leading
-- with the item would take each new day's rows onto every one of its pages.
CREATE TABLE IF NOT EXISTS ic_t_jxc_daysum (
    branch_no       varchar(6)     NOT NULL,
    item_no         varchar(13) NOT NULL,
    oper_date       varchar(10)    NOT NULL,
    avg_inprice     numeric(16,4) DEFAULT 0,
    init_qty        numeric(16,4) DEFAULT 0,
    init_amt        numeric(16,4) DEFAULT 0,
    in_qty          numeric(16,4) DEFAULT 0,
    in_amt          numeric(16,4) DEFAULT 0,
    pi_qty          numeric(16,4) DEFAULT 0,
    pi_amt          numeric(16,4) DEFAULT 0,
    out_qty         numeric(16,4) DEFAULT 0,
    out_price       numeric(16,4) DEFAULT 0,
    out_amt         numeric(16,4) DEFAULT 0,
    pf_qty          numeric(16,4) DEFAULT 0,
    pf_amt          numeric(16,4) DEFAULT 0,
    ls_qty          numeric(16,4) DEFAULT 0,
    ls_amt          numeric(16,4) DEFAULT 0,
    deploy_qty      numeric(16,4) DEFAULT 0,
    deploy_amt      numeric(16,4) DEFAULT 0,
    settle_qty      numeric(16,4) DEFAULT 0,
    settle_amt      numeric(16,4) DEFAULT 0,
    sale_cost       numeric(16,4) DEFAULT 0,
    sale_profit_tax numeric(16,4) DEFAULT 0,
    sale_profit     numeric(16,4) DEFAULT 0,
    start_date      varchar(10),
    end_date        varchar(10),
    memo            varchar(30),
    other1          varchar(20),
    other2          varchar(20),
    other3          varchar(20),
    flag            varchar(1)     DEFAULT '0',
    check_qty       numeric(16,4) DEFAULT 0,
    check_amt       numeric(16,4) DEFAULT 0,
    sale_cost_tax   numeric(16,4),
    PRIMARY KEY (oper_date, branch_no, item_no)
);

-- Period summary; oper_date is the period "yyyymm", start_date and end_date
-- the settled range. The key leads with the period, as the daily summary's
-- with the day.
CREATE TABLE IF NOT EXISTS ic_t_total_inout_info (
    branch_no       varchar(6)     NOT NULL,
    item_no         varchar(13) NOT NULL,
    oper_date       varchar(10)    NOT NULL,
    avg_inprice     numeric(16,4) DEFAULT 0,
    init_qty        numeric(16,4) DEFAULT 0,
    init_amt        numeric(16,4) DEFAULT 0,
    in_qty          numeric(16,4) DEFAULT 0,
    in_amt          numeric(16,4) DEFAULT 0,
    pi_qty          numeric(16,4) DEFAULT 0,
    pi_amt          numeric(16,4) DEFAULT 0,
    out_qty         numeric(16,4) DEFAULT 0,
    out_price       numeric(16,4) DEFAULT 0,
    out_amt         numeric(16,4) DEFAULT 0,
    pf_qty          numeric(16,4) DEFAULT 0,
    pf_amt          numeric(16,4) DEFAULT 0,
    ls_qty          numeric(16,4) DEFAULT 0,
    ls_amt          numeric(16,4) DEFAULT 0,
    deploy_qty      numeric(16,4) DEFAULT 0,
    deploy_amt      numeric(16,4) DEFAULT 0,
    settle_qty      numeric(16,4) DEFAULT 0,
    settle_amt      numeric(16,4) DEFAULT 0,
    sale_cost       numeric(16,4) DEFAULT 0,
    sale_profit_tax numeric(16,4) DEFAULT 0,
    sale_profit     numeric(16,4) DEFAULT 0,
    start_date      varchar(10),
    end_date        varchar(10),
    memo            varchar(30),
    other1          varchar(20),
    other2          varchar(20),
    other3          varchar(20),
    flag            varchar(1)     DEFAULT '0',
    check_qty       numeric(16,4) DEFAULT 0,
    check_amt       numeric(16,4) DEFAULT 0,
    init_price      numeric(16,4),
    in_price        numeric(16,4),
    settle_price    numeric(16,4),
    cost_amt        numeric(16,4),
    ro_qty          numeric(16,4),
    ro_amt          numeric(16,4),
    sup_no          varchar(8),
    PRIMARY KEY (oper_date, branch_no, item_no)
);
CREATE INDEX IF NOT EXISTS ix_ic_t_total_inout_info_end ON ic_t_total_inout_info (end_date);
CREATE INDEX IF NOT EXISTS ix_ic_t_total_inout_info_item ON ic_t_total_inout_info (item_no, branch_no);

-- Supplier settlement; issue_date is the period "yyyymm"; sheet_no and
-- oper_date are stored as empty texts.
CREATE TABLE IF NOT EXISTS ic_t_fifo (
    sheet_no        varchar(14)    NOT NULL DEFAULT '',
    sup_no          varchar(8)  NOT NULL,
    branch_no       varchar(6)     NOT NULL,
    item_no         varchar(13) NOT NULL,
    issue_date      varchar(10)    NOT NULL,
    oper_date       varchar(10)    NOT NULL DEFAULT '',
    avg_inprice     numeric(16,4) DEFAULT 0,
    init_qty        numeric(16,4) DEFAULT 0,
    init_amt        numeric(16,4) DEFAULT 0,
    in_qty          numeric(16,4) DEFAULT 0,
    in_price        numeric(16,4) DEFAULT 0,
    in_amt          numeric(16,4) DEFAULT 0,
    rtn_qty         numeric(16,4) DEFAULT 0,
    rtn_amt         numeric(16,4) DEFAULT 0,
    out_qty         numeric(16,4) DEFAULT 0,
    out_price       numeric(16,4) DEFAULT 0,
    out_amt         numeric(16,4) DEFAULT 0,
    settle_qty      numeric(16,4) DEFAULT 0,
    settle_amt      numeric(16,4) DEFAULT 0,
    sale_cost       numeric(16,4) DEFAULT 0,
    sale_profit_tax numeric(16,4) DEFAULT 0,
    sale_profit     numeric(16,4) DEFAULT 0,
    start_date      varchar(10),
    end_date        varchar(10),
    memo            varchar(30),
    other1          varchar(20) DEFAULT '0',
    other2          varchar(20) DEFAULT '0',
    other3          varchar(20) DEFAULT '0',
    other1_qty      numeric(16,4) DEFAULT 0,
    other1_amt      numeric(16,4) DEFAULT 0,
    other2_qty      numeric(16,4) DEFAULT 0,
    other2_amt      numeric(16,4) DEFAULT 0,
    other3_qty      numeric(16,4) DEFAULT 0,
    other3_amt      numeric(16,4) DEFAULT 0,
    flag            varchar(1)     DEFAULT '0',
    PRIMARY KEY (sheet_no, sup_no, branch_no, item_no, issue_date, oper_date)
);
CREATE INDEX IF NOT EXISTS ix_ic_t_fifo_issue_sup ON ic_t_fifo (issue_date, sup_no);
CREATE INDEX IF NOT EXISTS ix_ic_t_fifo_end ON ic_t_fifo (end_date);

-- The settlement passes read the stock flow by movement letter and date
-- range (a period's stored rows are read by the key, which leads with the
-- period code).
CREATE INDEX IF NOT EXISTS ix_ic_t_flow_trans_date ON ic_t_flow (trans_no, oper_date);
