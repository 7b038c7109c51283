-- Point of sale: sale lines and current stock.

CREATE TABLE IF NOT EXISTS pos_t_saleflow (
    com_no       INTEGER PRIMARY KEY AUTOINCREMENT,
    flow_id      integer,
    flow_no      varchar(14),
    branch_no    varchar(6),
    item_no      varchar(13),
    source_price numeric(16,4) DEFAULT 0,
    sale_price   numeric(16,4) DEFAULT 0,
    sale_qnty    numeric(16,4) DEFAULT 0,
    sale_money   numeric(16,4) DEFAULT 0,
    sell_way     varchar(1)     DEFAULT 'A',  -- 'B' return, 'C' price difference counts as 0
    oper_id      varchar(4),
    sale_man     varchar(4),
    counter_no   varchar(4),
    oper_date    timestamp,
    remote_flag  varchar(1)     DEFAULT '0'
);
CREATE INDEX IF NOT EXISTS ix_pos_t_saleflow_date ON pos_t_saleflow (oper_date, branch_no, item_no);
CREATE INDEX IF NOT EXISTS ix_pos_t_saleflow_flow_no ON pos_t_saleflow (flow_no);

-- Point-of-sale day sums: one row per warehouse, item and day ("yyyymmdd").
CREATE TABLE IF NOT EXISTS pos_t_daysum (
    branch_no   varchar(6)     NOT NULL,
    item_no     varchar(13) NOT NULL,
    oper_date   varchar(8)     NOT NULL,
    sale_qnty   numeric(16,4) DEFAULT 0,
    ret_qnty    numeric(16,4) DEFAULT 0,
    giv_qnty    numeric(16,4) DEFAULT 0,
    sale_amount numeric(16,4) DEFAULT 0,
    ret_amount  numeric(16,4) DEFAULT 0,
    giv_amount  numeric(16,4) DEFAULT 0,
    -- The day first: a day's sums, which the till day-end writes and the
    -- settlement reads together, stand together in the key.
    PRIMARY KEY (oper_date, branch_no, item_no)
);

-- The days whose till lines were added, changed or deleted since the till
-- day-end last summed them, one row a day: the day as pos_t_daysum keys it
-- ("yyyymmdd"), its first moment and the next day's. The triggers on
-- pos_t_saleflow write them, whatever program writes the lines
-- (pos_days.sqlite.sql, pos_days.postgresql.sql); the day-end marks the days
-- it sums (`taken` 1) and removes them with its commit.
CREATE TABLE IF NOT EXISTS pos_t_changed_day (
    oper_date varchar(8) NOT NULL PRIMARY KEY,
    day_from  timestamp  NOT NULL,
    day_to    timestamp  NOT NULL,
    taken     integer    NOT NULL DEFAULT 0
);

-- The days whose stored day sums may hold a key (warehouse, item) that no
-- till line of the day has any more, one row a day ("yyyymmdd"): a line of
-- the day deleted, or moved to another warehouse, item or day (the triggers
-- on pos_t_saleflow), or sums of the day moved to another item code by the
-- item-code repair. A day whose lines were only added or changed in their
-- figures keeps every key it had. A mark alone has no day-end sum the day
-- again; the day-end that sums a marked day looks in it for sums whose key is
-- gone, marks those days (`taken` 1) and removes them with its commit.
CREATE TABLE IF NOT EXISTS pos_t_gone_key_day (
    oper_date varchar(8) NOT NULL PRIMARY KEY,
    taken     integer    NOT NULL DEFAULT 0
);
