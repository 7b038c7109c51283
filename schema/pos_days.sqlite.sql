-- Every change of a till line names its day in pos_t_changed_day, whatever
-- program wrote it: an added line its day, a deleted line its day, a line
-- whose figures, warehouse, item, kind or time changed the day before and
-- the day after. A line's day is the date its time begins with
-- ("yyyy-mm-dd ..."); a line whose time begins with no date is in no day.

CREATE TRIGGER IF NOT EXISTS pos_tr_saleflow_added AFTER INSERT ON pos_t_saleflow
WHEN date(substr(NEW.oper_date, 1, 10), '+1 day', '-1 day') = substr(NEW.oper_date, 1, 10)
BEGIN
    INSERT INTO pos_t_changed_day (oper_date, day_from, day_to)
    VALUES (replace(substr(NEW.oper_date, 1, 10), '-', ''), substr(NEW.oper_date, 1, 10),
            date(substr(NEW.oper_date, 1, 10), '+1 day'))
    ON CONFLICT (oper_date) DO NOTHING;
END;

CREATE TRIGGER IF NOT EXISTS pos_tr_saleflow_removed AFTER DELETE ON pos_t_saleflow
WHEN date(substr(OLD.oper_date, 1, 10), '+1 day', '-1 day') = substr(OLD.oper_date, 1, 10)
BEGIN
    INSERT INTO pos_t_changed_day (oper_date, day_from, day_to)
    VALUES (replace(substr(OLD.oper_date, 1, 10), '-', ''), substr(OLD.oper_date, 1, 10),
            date(substr(OLD.oper_date, 1, 10), '+1 day'))
    ON CONFLICT (oper_date) DO NOTHING;
END;

CREATE TRIGGER IF NOT EXISTS pos_tr_saleflow_changed
AFTER UPDATE OF branch_no, item_no, oper_date, sell_way, sale_price, source_price, sale_qnty,
                sale_money ON pos_t_saleflow
WHEN OLD.branch_no IS NOT NEW.branch_no OR OLD.item_no IS NOT NEW.item_no
     OR OLD.oper_date IS NOT NEW.oper_date OR OLD.sell_way IS NOT NEW.sell_way
     OR OLD.sale_price IS NOT NEW.sale_price OR OLD.source_price IS NOT NEW.source_price
     OR OLD.sale_qnty IS NOT NEW.sale_qnty OR OLD.sale_money IS NOT NEW.sale_money
BEGIN
    INSERT INTO pos_t_changed_day (oper_date, day_from, day_to)
    SELECT replace(d, '-', ''), d, date(d, '+1 day')
      FROM (SELECT substr(OLD.oper_date, 1, 10) AS d UNION SELECT substr(NEW.oper_date, 1, 10))
     WHERE date(d, '+1 day', '-1 day') = d
    ON CONFLICT (oper_date) DO NOTHING;
END;

-- A deleted line, and a line whose warehouse, item or day changed, marks the
-- day it left in pos_t_gone_key_day: a key of that day's sums may have no
-- line any more. An added line marks nothing.
CREATE TRIGGER IF NOT EXISTS pos_tr_saleflow_removed_key AFTER DELETE ON pos_t_saleflow
WHEN date(substr(OLD.oper_date, 1, 10), '+1 day', '-1 day') = substr(OLD.oper_date, 1, 10)
BEGIN
    INSERT INTO pos_t_gone_key_day (oper_date)
    VALUES (replace(substr(OLD.oper_date, 1, 10), '-', ''))
    ON CONFLICT (oper_date) DO NOTHING;
END;

CREATE TRIGGER IF NOT EXISTS pos_tr_saleflow_moved_key
AFTER UPDATE OF branch_no, item_no, oper_date ON pos_t_saleflow
WHEN (OLD.branch_no IS NOT NEW.branch_no OR OLD.item_no IS NOT NEW.item_no
      OR substr(OLD.oper_date, 1, 10) IS NOT substr(NEW.oper_date, 1, 10))
     AND date(substr(OLD.oper_date, 1, 10), '+1 day', '-1 day') = substr(OLD.oper_date, 1, 10)
BEGIN
    INSERT INTO pos_t_gone_key_day (oper_date)
    VALUES (replace(substr(OLD.oper_date, 1, 10), '-', ''))
    ON CONFLICT (oper_date) DO NOTHING;
END;
