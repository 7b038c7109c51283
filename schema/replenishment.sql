-- Replenishment: stock targets and the current-stock view of the stock
-- reports.

-- Minimum and maximum stock per warehouse and item, kept by the stock target
-- form; read by the purchase suggestions and the stock reports.
CREATE TABLE IF NOT EXISTS ic_t_branch_stock_target (
    branch_no    varchar(6)     NOT NULL,
    item_no      varchar(13) NOT NULL,
    min_qty      numeric(16,4) DEFAULT 0,
    max_qty      numeric(16,4) DEFAULT 100,
    display_flag varchar(1)     DEFAULT '1',
    PRIMARY KEY (branch_no, item_no)
);
CREATE INDEX IF NOT EXISTS ix_ic_t_branch_stock_target_item ON ic_t_branch_stock_target (item_no);

-- Current stock per item and warehouse: the branch stock row as the
-- approvals keep it up to date (a missing quantity reads 0), with the item's
-- codes, names, class and brand. A stock row of an item missing from the item
-- master keeps its codes and quantity. The item master has one brand code,
-- which stands for both brand columns.
CREATE VIEW IF NOT EXISTS pos_v_stock_total AS
SELECT s.item_no                  AS v_item_no,
       i.item_subno               AS v_item_subno,
       s.branch_no                AS v_branch_no,
       COALESCE(s.stock_qty, 0)   AS v_stock_total,
       i.item_name                AS v_item_name,
       i.item_subname             AS v_item_subname,
       i.item_clsno               AS v_item_clsno,
       i.item_brand               AS v_item_brand,
       i.item_brand               AS v_item_brandname
  FROM ic_t_branch_stock s
  LEFT JOIN bi_t_item_info i ON i.item_no = s.item_no;
