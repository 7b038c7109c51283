#pragma once
// The purchase suggestion views' SQL as it was before they grouped the day
// rows (or stock targets) by item first: the item master joined to every
// row, then grouped. The views must return the same rows, and the benchmark
// times it beside the view; both take it from here.

namespace testing_support {

// The average-sales suggestion (pm_d_safety_avgsmqty) over the day rows.
constexpr const char* kJoinFirstSales = R"(
  SELECT bi.item_clsno AS item_clsno, bi.item_no AS item_no, bi.item_subno AS item_subno,
         bi.unit_no AS unit_no, bi.item_name AS item_name,
         COALESCE((SELECT SUM(s.stock_qty) FROM ic_t_branch_stock s
                    WHERE s.item_no = bi.item_no AND s.branch_no LIKE :as_Bbranch ESCAPE '\'), 0) AS stock_qty,
         CASE WHEN :ad_days > 0 THEN SUM(week.out_qty) * 1.0 / :ad_days END AS price_4wk,
         0 AS po_cycle, 0 AS actual_qty, '1' AS check_flag, bi.sup_no AS sup_no,
         SUM(week.out_qty) AS sale_qty, :ad_days AS sale_days, NULL AS order_sheet
    FROM bi_t_item_info bi
    JOIN ic_t_jxc_daysum week ON week.item_no = bi.item_no
   WHERE week.branch_no LIKE :as_Bbranch ESCAPE '\' AND bi.item_clsno LIKE :as_clsno ESCAPE '\'
     AND bi.item_no LIKE :as_itemno ESCAPE '\' AND bi.sup_no LIKE :as_supno ESCAPE '\'
     AND julianday(:as_dateto) - julianday(substr(week.oper_date, 1, 10)) BETWEEN 0 AND :ad_days - 1
     AND week.oper_date >= COALESCE(date(:as_dateto, '-' || (CAST(:ad_days AS INTEGER) + 1) || ' days'), '')
     AND week.oper_date < COALESCE(date(:as_dateto, '+1 day'), '99999')
   GROUP BY bi.item_clsno, bi.item_no, bi.item_subno, bi.unit_no, bi.item_name, bi.sup_no
   ORDER BY bi.item_clsno, bi.item_no, bi.item_subno
)";

// The stock-target suggestion over the warehouses' targets.
constexpr const char* kJoinFirstTargets = R"(
  SELECT bi.item_clsno AS item_clsno, bi.item_no AS item_no, bi.item_subno AS item_subno,
         bi.unit_no AS unit_no, bi.item_name AS item_name,
         COALESCE((SELECT SUM(s.stock_qty) FROM ic_t_branch_stock s
                    WHERE s.item_no = bi.item_no AND s.branch_no LIKE :as_Bbranch ESCAPE '\'), 0) AS stock_qty,
         0 AS actual_qty, '1' AS check_flag, SUM(target.min_qty) AS min_qty, bi.sup_no AS sup_no,
         SUM(target.max_qty) AS max_qty, :as_min_max AS min_max_flag, NULL AS order_sheet
    FROM bi_t_item_info bi
    JOIN ic_t_branch_stock_target target ON target.item_no = bi.item_no
   WHERE target.branch_no LIKE :as_Bbranch ESCAPE '\' AND bi.item_clsno LIKE :as_clsno ESCAPE '\'
     AND bi.item_no LIKE :as_itemno ESCAPE '\' AND bi.sup_no LIKE :as_supno ESCAPE '\'
   GROUP BY bi.item_clsno, bi.item_no, bi.item_subno, bi.unit_no, bi.item_name, bi.sup_no
   ORDER BY bi.item_clsno, bi.item_no, bi.item_subno
)";

}  // namespace testing_support
